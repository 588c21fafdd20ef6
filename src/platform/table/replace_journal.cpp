#include "platform/table/replace_journal.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/dos/file_io.h"
#include "platform/table/dbf_replace_file.h"

namespace {

constexpr const char* kHeading = "TALLYHOUND REPLACE JOURNAL 1";
constexpr const char* kCopySuffix = ".new";

std::string reason(const std::string& step) { return step + ": " + std::strerror(errno); }

bool exists(const std::string& host) {
  struct stat st {};
  return ::lstat(host.c_str(), &st) == 0;
}

// Copies `from` to a fresh file `to`, synced.
bool copy_file(const std::string& from, const std::string& to, std::string* why) {
  const int in = file_open_host(from, O_RDONLY);
  if (in < 0) {
    *why = reason("cannot open " + from);
    return false;
  }
  struct stat st {};
  mode_t mode = 0644;
  if (::fstat(in, &st) == 0) mode = st.st_mode & 07777;
  const int out = file_open_host(to, O_RDWR | O_CREAT | O_TRUNC, mode);
  if (out < 0) {
    *why = reason("cannot create " + to);
    file_close(in);
    return false;
  }
  std::vector<char> buf(1 << 20);
  off_t at = 0;
  bool ok = true;
  for (;;) {
    std::size_t got = 0;
    if (!file_pread(in, buf.data(), buf.size(), at, &got)) {
      *why = reason("cannot read " + from);
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!file_pwrite(out, buf.data(), got, at)) {
      *why = reason("cannot write " + to);
      ok = false;
      break;
    }
    at += static_cast<off_t>(got);
    if (got < buf.size()) break;
  }
  if (ok && !file_sync(out)) {
    *why = reason("cannot sync " + to);
    ok = false;
  }
  file_close(in);
  file_close(out);
  return ok;
}

struct Parsed {
  bool committed = false;
  std::vector<std::pair<std::string, std::string>> pairs;  // copy, target
};

// The journal is read from a folder that may have come from elsewhere (a
// collection on removable media), so a pair is acted on only when it is one
// this code writes: a table or index file and its copy beside it under the
// same name with ".new" added. Any other pair could name a file of the user's
// to delete or to overwrite.
bool names_a_replacement(const std::string& copy, const std::string& target) {
  if (target.empty() || copy != target + kCopySuffix) return false;
  const std::size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = base.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == "DBF" || ext == "NDX" || ext == "CFG" || ext == "TOT";
}

// A journal that does not read as one is left alone: it is not ours to judge.
bool parse_journal(const std::string& path, Parsed* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  if (!std::getline(in, line) || line != kHeading) return false;
  while (std::getline(in, line)) {
    if (line == "COMMIT") {
      out->committed = true;
      continue;
    }
    if (line.rfind("FILE\t", 0) != 0) return false;
    const std::size_t tab = line.find('\t', 5);
    if (tab == std::string::npos) return false;
    std::string copy = line.substr(5, tab - 5), target = line.substr(tab + 1);
    if (!names_a_replacement(copy, target)) return false;
    out->pairs.emplace_back(std::move(copy), std::move(target));
  }
  return true;
}

}  // namespace

ReplaceJournal::ReplaceJournal(std::string journal) : journal_(std::move(journal)) {}

ReplaceJournal::~ReplaceJournal() {
  if (!done_) abandon();
}

std::string ReplaceJournal::copy_of(const std::string& host) const {
  const std::string target = beside_target(dos_find_case(host));
  for (const Entry& e : entries_)
    if (e.target == target) return e.copy;
  return "";
}

bool ReplaceJournal::write_journal(bool committed, std::string* why) {
  std::string text = std::string(kHeading) + "\n";
  for (const Entry& e : entries_) text += "FILE\t" + e.copy + "\t" + e.target + "\n";
  if (committed) text += "COMMIT\n";
  BesideFile f;
  if (!beside_create(journal_, 0644, &f, why)) return false;
  if (!file_pwrite(f.fd, text.data(), text.size(), 0)) {
    *why = reason("cannot write the journal");
    beside_abandon(f);
    return false;
  }
  bool renamed = false;
  const bool ok = beside_commit(f, &renamed, why);
  if (!ok && !renamed) {
    beside_abandon(f);
  } else {
    file_close(f.fd);
  }
  return ok;
}

bool ReplaceJournal::stage(const std::string& host, std::string* copy, std::string* why) {
  const std::string found = dos_find_case(host);
  const std::string target = beside_target(found);
  if (std::string known = copy_of(found); !known.empty()) {
    *copy = known;
    return true;
  }
  const std::string path = target + kCopySuffix;
  // The journal names the copy before the copy exists, so a kill from here on
  // leaves nothing the next start does not know to remove.
  entries_.push_back({path, target});
  if (!write_journal(false, why) || !copy_file(target, path, why)) {
    file_remove(path);
    entries_.pop_back();
    return false;
  }
  *copy = path;
  return true;
}

bool ReplaceJournal::commit(std::string* why) {
  if (entries_.empty()) {
    done_ = true;
    file_remove(journal_);
    return true;
  }
  // Every copy is complete on disk before the journal says so.
  for (const Entry& e : entries_) {
    const int fd = file_open_host(e.copy, O_RDWR);
    const bool synced = fd >= 0 && file_sync(fd);
    if (fd >= 0) file_close(fd);
    if (!synced) {
      *why = reason("cannot sync " + e.copy);
      return false;
    }
  }
  if (!write_journal(true, why)) return false;
  done_ = true;
  // From here the change happens, now or at the next start.
  for (const Entry& e : entries_) {
    if (!file_rename(e.copy, e.target)) {
      *why = reason("cannot put " + e.copy + " in place") + "; the next start completes it";
      return false;
    }
    file_sync_dir(e.target);
  }
  if (!file_remove(journal_)) {
    *why = reason("cannot remove the journal");
    return false;
  }
  file_sync_dir(journal_);
  return true;
}

void ReplaceJournal::abandon() {
  for (const Entry& e : entries_) file_remove(e.copy);
  entries_.clear();
  file_remove(journal_);
  done_ = true;
}

JournalOutcome complete_replace_journal(const std::string& journal, std::string* why) {
  // A journal being rewritten when the run ended is only a leftover.
  file_remove(beside_temp_path(journal));
  if (!exists(journal)) return JournalOutcome::kNone;
  Parsed p;
  if (!parse_journal(journal, &p)) {
    *why = journal +
           " is not a journal of this program; it is left as it is. Move it away if no import was under way.";
    return JournalOutcome::kFailed;
  }
  for (const auto& [copy, target] : p.pairs) {
    if (!exists(copy)) continue;  // already in place, or never made
    const bool ok = p.committed ? file_rename(copy, target) : file_remove(copy);
    if (!ok) {
      *why = reason(std::string(p.committed ? "cannot put " : "cannot remove ") + copy);
      return JournalOutcome::kFailed;
    }
    if (p.committed) file_sync_dir(target);
  }
  if (!file_remove(journal)) {
    *why = reason("cannot remove " + journal);
    return JournalOutcome::kFailed;
  }
  file_sync_dir(journal);
  return p.committed ? JournalOutcome::kCompleted : JournalOutcome::kRolledBack;
}
