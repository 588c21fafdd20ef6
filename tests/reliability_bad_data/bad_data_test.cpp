// Broken editions: the demo collection with one of the rules an edition must
// keep broken in turn (segments past a table's end, a set as large as
// MAXCARDS, name numbers outside the name table, over-long names, players out
// of order, a short stars table, numeric fields holding asterisks or NUL bytes,
// a truncated quantity table, a corrupt index). Every main-menu screen is run
// over each in its own process (under the sanitizers): it must not crash, must
// write only the files its own work touches, and where it cannot go on its
// last screen must say what is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>

#include "program_fixture.h"
#include "reliability_support.h"

namespace {

using namespace reliability;

// ---- breaking the edition ------------------------------------------------------

void set_number(const std::string& table, int32_t recno, const char* field, double value) {
  ASSERT_GE(tbl_open(table), 0) << table;
  ASSERT_EQ(tbl_go(recno), kTblOk) << table << " " << recno;
  EXPECT_EQ(fld_replace(fld_ref(field), value), 0);
  ASSERT_EQ(tbl_write(recno), 0);
  tbl_close();
}

void set_text(const std::string& table, int32_t recno, const char* field, const std::string& value) {
  ASSERT_GE(tbl_open(table), 0) << table;
  ASSERT_EQ(tbl_go(recno), kTblOk) << table << " " << recno;
  EXPECT_EQ(fld_replace(fld_ref(field), value), 0);
  ASSERT_EQ(tbl_write(recno), 0);
  tbl_close();
}

// Overwrites a field of a record with raw bytes, as a foreign tool might leave it.
void poke(const std::string& table, int32_t recno, const char* field, char fill) {
  std::string bytes = read_text(table);
  ASSERT_GE(bytes.size(), 12u);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t header = dbf_get_u16(b + 8), rec_len = dbf_get_u16(b + 10);
  for (const FieldInfo& f : fields_of(table)) {
    if (f.name != field) continue;
    const size_t at = header + static_cast<size_t>(recno - 1) * rec_len + static_cast<size_t>(f.offset);
    ASSERT_LE(at + static_cast<size_t>(f.width), bytes.size());
    std::memset(bytes.data() + at, fill, static_cast<size_t>(f.width));
    std::ofstream(table, std::ios::binary | std::ios::trunc) << bytes;
    return;
  }
  FAIL() << field << " not in " << table;
}

// The current set's first segment, as the work file holds it.
struct Segment {
  int32_t value_first, quantity_first, count;
};
Segment current_segment() {
  Record r = read_record(edition_config_name());
  return {std::stoi(r["BEG_NO1"]), std::stoi(r["BEG_CARDS1"]), std::stoi(r["NO_CARDS1"])};
}

// The work file and the catalogue record of the current set, both changed.
void set_current_segments(const std::map<std::string, double>& config) {
  static const std::map<std::string, std::string> in_catalogue = {
      {"BEG_NO1", "SETBEG1"}, {"BEG_CARDS1", "SETBEGCRD1"}, {"NO_CARDS1", "SETNOCARD1"},
      {"BEG_NO2", "SETBEG2"}, {"BEG_CARDS2", "SETBEGCRD2"}, {"NO_CARDS2", "SETNOCARD2"}};
  const std::string set = read_record(edition_config_name())["FILENAME"];
  int32_t catalogue_rec = 0;
  ASSERT_GE(tbl_open(catalog_name()), 0);
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1))
    if (fld_str(fld_ref("FILENAME")).rfind(set.substr(0, set.find_last_not_of(' ') + 1), 0) == 0) {
      catalogue_rec = tbl_recno();
      break;
    }
  tbl_close();
  ASSERT_GT(catalogue_rec, 0);
  for (const auto& [field, value] : config) {
    set_number(edition_config_name(), 1, field.c_str(), value);
    set_number(catalog_name(), catalogue_rec, in_catalogue.at(field).c_str(), value);
  }
}

struct Breakage {
  const char* name;
  std::function<void()> apply;  // run in the program directory
  // Screens that cannot go on over this breakage: the keys that reach the
  // point where they stop, and what the screen must say there.
  std::map<std::string, std::pair<std::string, std::string>> stops = {};
};

const Breakage kBreakages[] = {
    {"segment past the value table's end",
     [] {
       ASSERT_GE(tbl_open(value_file_name('1')), 0);
       const double end = tbl_reccount();
       tbl_close();
       set_current_segments({{"BEG_NO1", end - 20}});
     }},
    {"segment past the quantity table's end",
     [] {
       ASSERT_GE(tbl_open(quantity_name(false)), 0);
       const double end = tbl_reccount();
       tbl_close();
       set_current_segments({{"BEG_CARDS2", end - 10}});
     }},
    {"set as large as MAXCARDS",
     [] {
       set_current_segments({{"NO_CARDS1", 1524}, {"NO_CARDS2", 200}});
     }},
    {"name numbers outside the name table",
     [] {
       const Segment s = current_segment();
       set_number(value_file_name('1'), s.value_first, "PLAYER", 99999);
       set_number(value_file_name('1'), s.value_first + 1, "PLAYER", 0);
       set_number(value_file_name('1'), s.value_first + 2, "PLAYER", -7);
     }},
    {"names filling their fields",
     [] {
       ASSERT_GE(tbl_open(value_file_name('1')), 0);
       const Segment s = current_segment();
       tbl_go(s.value_first);
       const int32_t player = static_cast<int32_t>(fld_double(fld_ref("PLAYER")));
       tbl_close();
       set_text(player_table_name(), player, "FNAME", std::string(15, 'F'));
       set_text(player_table_name(), player, "LNAME", std::string(20, 'L'));
       set_text(player_table_name(), player, "SCARDNO", "1234");
       set_text(player_table_name(), 1, "FNAME", std::string(15, 'W'));
       set_text(player_table_name(), 1, "LNAME", std::string(20, 'Z'));
     }},
    {"players out of order",
     [] {
       set_text(player_table_name(), 1, "LNAME", "Zzyzx");
       set_text(player_table_name(), 40, "LNAME", "Aaron");
     }},
    {"stars table short",
     [] {
       ASSERT_GE(tbl_open(stars_table_name()), 0);
       ASSERT_EQ(tbl_remove_range(4, tbl_reccount()), 0);
       tbl_close();
     }},
    {"numeric fields holding asterisks",
     [] {
       const Segment s = current_segment();
       poke(quantity_name(false), s.quantity_first, "MINT", '*');
       poke(quantity_name(false), s.quantity_first + 1, "GOOD", '*');
       poke(value_file_name('1'), s.value_first, "BASE", '*');
       poke(value_file_name('1'), s.value_first + 1, "PLAYER", '*');
       poke(catalog_name(), 1, "TOTALVALUE", '*');
       poke(personal_name(), 1, "QUANTITY", '*');
       poke(personal_name(), 2, "TOT_VALUE", '*');
     }},
    {"numeric fields holding NUL bytes",
     [] {
       const Segment s = current_segment();
       poke(quantity_name(false), s.quantity_first, "MINT", '\0');
       poke(value_file_name('1'), s.value_first, "BASE", '\0');
       poke(value_file_name('1'), s.value_first + 1, "PLAYER", '\0');
       poke(catalog_name(), 2, "SETNOCARD1", '\0');
       poke(personal_name(), 1, "QUANTITY", '\0');
     }},
    {"quantity table cut short",
     [] {
       const std::string name = quantity_name(false);
       fs::resize_file(name, fs::file_size(name) / 2 + 7);
     }},
    {"catalogue index overwritten",
     [] {
       const std::string name = catalog_index_name(1);
       std::string bytes = read_text(name);
       for (size_t i = 512; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5 ^ i);
       std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
     },
     {{"change of work file", {"Enter", "Could not open index file."}},
      {"summary report", {"Down Down Down Enter Down Enter Enter", "Could not open index file."}}}},
};

// ---- the screens ---------------------------------------------------------------

struct Visit {
  const char* name;
  std::string keys;
  std::vector<std::string> may_change;  // files the visit's own work writes
};

// A data-drive name ("C:FBTEMP.DBF") as the file is called on disk.
std::string plain(const std::string& name) { return name.substr(name.find(':') + 1); }

std::vector<Visit> visits() {
  const std::vector<std::string> entry = {quantity_name(false), quantity_name(true), catalog_name()};
  const std::string reports = "Down Down Down Enter ";
  return {
      {"change of work file", "Enter Down Down Enter Enter", {edition_config_name()}},
      {"full-screen entry", "Down Enter g Down v Down PgDn m Down PgDn PgUp Up n Esc", entry},
      {"quick entry", "Down Down Enter 1 Enter g x 1 Enter 2 Enter m x 2 Enter 0 Enter Esc", entry},
      // Reports that read cards first pad a quantity table shorter than its
      // catalogue needs; the player report keeps the players picked in PRINT.
      {"checklist", reports + "Enter Enter Enter Space Space Esc Esc Esc", {quantity_name(false)}},
      {"summary report", reports + "Down Enter Enter Space Esc Esc Esc", {quantity_name(false)}},
      {"player report",
       reports + "Down Down Enter Enter Space Down Space F3 Space Esc Esc Esc",
       {plain(scratch_name('C')), player_table_name(), quantity_name(false)}},
      {"personal file report", reports + "Down Down Down Enter Space Esc Esc", {personal_index_name(1)}},
      {"personal file editor",
       "Down Down Down Down Enter F6 PgDn F5 Down F5 Esc",
       {personal_name(), personal_index_name(1), personal_index_name(2), personal_totals_name()}},
      {"rising and falling stars", "Down Down Down Down Down Enter PgDn Down Esc", {}},
      {"update of all data files",
       "Up Up Up Enter",
       {catalog_name(), quantity_name(true), quantity_name(false), value_file_name('C'), value_old_name(),
        quantity_old_name(), personal_totals_name()}},
  };
}

// Files whose bytes differ between two snapshots (either side missing counts).
std::set<std::string> changed_files(const Snapshot& before, const Snapshot& after) {
  std::set<std::string> out;
  for (const auto& [name, bytes] : after) {
    auto it = before.find(name);
    if (it == before.end() || it->second != bytes) out.insert(name);
  }
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) out.insert(name);
  return out;
}

// Scratch files of a table or index rewrite and the lock files are no
// finding; the scratch must not outlive the run, though (checked apart).
bool bookkeeping(const std::string& name) {
  const std::string ext = fs::path(name).extension().string();
  return ext == ".LCK";
}

class BadDataTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("th_bad_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "broken");
  }
  void TearDown() override {
    tbl_close_all();
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_P(BadDataTest, EveryScreenOverTheBrokenEdition) {
  const Breakage& breakage = kBreakages[GetParam()];
  SCOPED_TRACE(breakage.name);
  const fs::path broken = root_ / "broken";
  std::string why;
  ASSERT_TRUE(make_sample(broken.string(), 1, true, &why)) << why;
  std::ofstream(broken / "TALHNDH.EXE") << "MZ";
  std::ofstream(broken / "TALHND.EXE") << "MZ";
  {
    InDirectory in(broken);
    breakage.apply();
  }
  ASSERT_FALSE(HasFatalFailure());

  for (const Visit& visit : visits()) {
    SCOPED_TRACE(visit.name);
    const fs::path work = root_ / "work";
    fs::remove_all(work);
    fs::copy(broken, work);
    const Snapshot before = snapshot(work);
    auto stop = breakage.stops.find(visit.name);
    const bool stops = stop != breakage.stops.end();
    const RunResult run = run_program(work, stops ? stop->second.first : visit.keys);
    ASSERT_EQ(run.signal, 0) << run.err;
    EXPECT_FALSE(run.sanitizer_report()) << run.err;
    for (const std::string& name : changed_files(before, snapshot(work))) {
      if (bookkeeping(name)) continue;
      const bool allowed =
          std::find(visit.may_change.begin(), visit.may_change.end(), name) != visit.may_change.end();
      EXPECT_TRUE(allowed) << name << " was written\n" << run.err;
    }
    // 0: back to the control program, 3: the keys ran out with the program
    // still waiting on a screen. Anything else is the program giving up,
    // which it must explain on its last screen.
    if (stops) {
      EXPECT_NE(run.err.find(stop->second.second), std::string::npos)
          << "expected " << stop->second.second << "\n"
          << run.err;
      continue;
    }
    if (run.status != 0 && run.status != 3)
      ADD_FAILURE() << "stopped with status " << run.status << "\n" << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Breakages, BadDataTest, ::testing::Range<size_t>(0, std::size(kBreakages)),
                         [](const ::testing::TestParamInfo<size_t>& param_info) {
                           std::string n = kBreakages[param_info.param].name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
