// Helpers of the crash and bad-data runs: the whole program run from a key
// script in its own process, snapshots of a program directory, and the checks
// that every table and index in it can still be read.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editions/data_files.h"
#include "platform/table/dbf_header.h"
#include "platform/table/ndx_file.h"
#include "platform/table/table.h"

namespace reliability {

namespace fs = std::filesystem;

struct RunResult {
  bool killed = false;  // ended by SIGKILL (the kill point was reached)
  int status = -1;      // exit status when not killed by a signal
  int signal = 0;
  long changes = -1;  // file changes counted by the run (TH_COUNT_WRITES)
  std::string err;    // standard error: the last screen, sanitizer reports
  bool sanitizer_report() const {
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
  }
};

inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs talhnd_scripted over `dir` with `script`; kill_at > 0 kills the process
// at that file change. The run's last screen is kept in err (--screen).
inline RunResult run_program(const fs::path& dir, const std::string& script, long kill_at = 0) {
  RunResult r;
  const fs::path err_file = fs::temp_directory_path() / ("th_rel_err_" + std::to_string(::getpid()));
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) ::dup2(fd, 2);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::setenv("TH_COUNT_WRITES", "1", 1);
    if (kill_at > 0) ::setenv("TH_KILL_AT_WRITE", std::to_string(kill_at).c_str(), 1);
    const std::string d = dir.string();
    ::execl(TH_SCRIPTED, TH_SCRIPTED, d.c_str(), "--script", script.c_str(), "--screen",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  if (WIFSIGNALED(ws)) {
    r.signal = WTERMSIG(ws);
    r.killed = r.signal == SIGKILL;
  } else {
    r.status = WEXITSTATUS(ws);
  }
  r.err = read_text(err_file);
  fs::remove(err_file);
  const std::string tag = "file changes: ";
  std::size_t at = r.err.rfind(tag);
  if (at != std::string::npos) r.changes = std::strtol(r.err.c_str() + at + tag.size(), nullptr, 10);
  return r;
}

// Every file of a directory by name, with its bytes.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot snapshot(const fs::path& dir) {
  Snapshot s;
  for (const auto& e : fs::directory_iterator(dir))
    // The lock file holds the id of the last process that ran there.
    if (e.is_regular_file() && e.path().filename() != "TALHND.LCK")
      s[e.path().filename().string()] = read_text(e.path());
  return s;
}

inline bool is_table_name(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
  return ext == ".DBF" || ext == ".TOT" || ext == ".CFG" || ext == ".OLD";
}

inline bool is_index_name(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
  return ext == ".NDX";
}

// Makes `dir` the current directory for the life of the object.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// The table an index of this edition belongs to: the catalogue's display
// orders and the personal file's two orders.
inline std::string table_of_index(const std::string& ndx) {
  for (int order = 1; order <= 3; ++order)
    if (ndx == catalog_index_name(order)) return catalog_name();
  for (int order = 1; order <= 2; ++order)
    if (ndx == personal_index_name(order)) return personal_name();
  return "";
}

inline FieldList fields_of(const std::string& table_path) {
  std::string bytes = read_text(table_path);
  DbfLayout lay;
  dbf_parse_layout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                   static_cast<off_t>(bytes.size()), &lay);
  return lay.fields;
}

inline int32_t header_count(const std::string& table_path) {
  std::string b = read_text(table_path);
  if (b.size() < 8) return -1;
  return static_cast<int32_t>(dbf_get_u32(reinterpret_cast<const uint8_t*>(b.data()) + 4));
}

// Record numbers of an index in key order, as index_dump lists them.
inline std::vector<int32_t> index_dump_order(const fs::path& ndx) {
  std::vector<int32_t> out;
  std::string cmd = "index_dump '" + ndx.string() + "' X 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    std::size_t sp = s.rfind(' ');
    if (sp != std::string::npos) out.push_back(std::atoi(s.c_str() + sp + 1));
  }
  ::pclose(p);
  return out;
}

// Record numbers of an index in key order, as our reader walks it; the
// structural check's finding (or the reason it would not open) in *problem.
inline std::vector<int32_t> our_index_order(const fs::path& ndx, std::string* problem) {
  std::vector<int32_t> out;
  const std::string table = table_of_index(ndx.filename().string());
  if (table.empty()) return out;
  std::string error;
  auto file = NdxFile::open(ndx.string(), fields_of((ndx.parent_path() / table).string()), &error);
  if (!file) {
    *problem = error;
    return out;
  }
  *problem = file->check();
  for (int32_t r = file->first(); r != 0; r = file->next()) out.push_back(r);
  return out;
}

// Everything that must hold of a directory after any crash: each table opens
// with our layer and reads to its end, dbfread agrees with every header's
// count, each index opens, passes the structural check, lists the same order
// through index_dump and, when the program opens it as it is, covers every
// record of its table.
inline std::vector<std::string> check_directory(const fs::path& dir) {
  std::vector<std::string> problems;
  std::string reported;
  tbl_set_reporter([&](const std::string& m) { reported += m + " "; });
  {
    InDirectory in(dir);
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (!is_table_name(name)) continue;
      reported.clear();
      if (tbl_open(name) < 0) {
        problems.push_back(name + ": our layer refuses it: " + reported);
        continue;
      }
      int32_t seen = 0;
      for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) ++seen;
      if (seen != tbl_reccount()) problems.push_back(name + ": read " + std::to_string(seen) + " records");
      tbl_close();
    }
  }
  tbl_set_reporter(nullptr);
  const std::string py = "/usr/bin/python3 '" TH_SOURCE_DIR "/tests/reliability_crash/check_tables.py' '" +
                         dir.string() + "' 2>&1";
  if (FILE* p = ::popen(py.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) problems.push_back(std::string("dbfread: ") + line);
    if (::pclose(p) != 0 && problems.empty()) problems.push_back("dbfread check failed without a message");
  }
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (!is_index_name(name) || table_of_index(name).empty()) continue;
    std::string problem;
    std::vector<int32_t> ours = our_index_order(e.path(), &problem);
    if (!problem.empty()) {
      problems.push_back(name + ": " + problem);
      continue;
    }
    // The personal file's indexes are built afresh each time the program uses
    // them, so one left behind by a pack cut short may still list the records
    // before the pack; the catalogue's are opened as they are and must match.
    const bool rebuilt_before_use = table_of_index(name) == personal_name();
    if (!rebuilt_before_use &&
        static_cast<int32_t>(ours.size()) != header_count((dir / table_of_index(name)).string()))
      problems.push_back(name + ": " + std::to_string(ours.size()) + " entries for the table's records");
    if (index_dump_order(e.path()) != ours) problems.push_back(name + ": index_dump lists another order");
  }
  return problems;
}

// The differences between two directories that ran the same operation: the
// same files, tables byte for byte (the header's date of last change aside),
// indexes in the same order. Lock files name the process that held them and
// differ from run to run.
inline std::vector<std::string> compare_directories(const fs::path& got, const fs::path& want) {
  std::vector<std::string> diffs;
  Snapshot a = snapshot(got), b = snapshot(want);
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) diffs.push_back(name + " is missing");
  for (auto& [name, bytes] : a) {
    if (fs::path(name).extension() == ".LCK") continue;
    auto it = b.find(name);
    if (it == b.end()) {
      diffs.push_back(name + " should not be there");
      continue;
    }
    if (is_index_name(name)) {
      std::string p1, p2;
      if (our_index_order(got / name, &p1) != our_index_order(want / name, &p2))
        diffs.push_back(name + " order differs");
      continue;
    }
    std::string other = it->second;
    if (is_table_name(name) && bytes.size() >= 4 && other.size() >= 4) {
      bytes.replace(1, 3, "...");
      other.replace(1, 3, "...");
    }
    if (bytes != other) diffs.push_back(name + " differs");
  }
  return diffs;
}

inline std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace reliability
