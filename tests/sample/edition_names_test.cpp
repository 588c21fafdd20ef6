// The edition constants and the file names the program and its tools agree on.
#include "sample_fixture.h"

namespace sample_test {
namespace {

// There are four editions, numbered 1 to 4. Each row pins an edition's program name, file-name
// stems, player table, personal-file stem and number of value tables.
TEST(Editions, OneRecordPerSportWithHockeyBuiltByDefault) {
  struct Case {
    int number;
    const char *program, *value_stem, *quantity_stem, *players, *personal;
    int value_tables;
  };
  const Case cases[] = {
      {1, "TALHNDB", "BBVAL", "BBCARD", "BBPLAYER.DBF", "BPERSON", 3},
      {2, "TALHNDF", "FBVAL", "FBCARD", "FBPLAYER.DBF", "FPERSON", 2},
      {3, "TALHNDH", "HKVAL", "HKCARD", "HKPLAYER.DBF", "HPERSON", 1},
      {4, "TALHNDK", "BKVAL", "BKCARD", "BKPLAYER.DBF", "KPERSON", 1},
  };
  // Checking the size first ensures that no edition exists beyond the four rows below.
  ASSERT_EQ(all_editions().size(), 4u);
  for (const Case& c : cases) {
    const Edition* e = find_edition(c.number);
    ASSERT_NE(e, nullptr) << c.number;
    EXPECT_STREQ(e->program_name, c.program);
    EXPECT_STREQ(e->value_stem, c.value_stem);
    EXPECT_STREQ(e->quantity_stem, c.quantity_stem);
    EXPECT_STREQ(e->player_table, c.players);
    EXPECT_STREQ(e->personal_stem, c.personal);
    EXPECT_EQ(e->value_tables, c.value_tables);
    // Only hockey's colour is pinned, to 5. The other editions are only required to differ from
    // it.
    if (c.number != 3) {
      EXPECT_NE(e->edition_colour, 5) << "each edition has its own colour";
    }
  }
  // Numbers just outside the range 1 to 4 must give nullptr, not an edition.
  EXPECT_EQ(find_edition(0), nullptr);
  EXPECT_EQ(find_edition(5), nullptr);
  EXPECT_EQ(current_edition().number, 3);
  EXPECT_EQ(current_edition().edition_colour, 5);
}

// Without an edition argument the name functions give the hockey names. A drive letter argument
// adds a prefix, so 'D' turns TALHNDH.TOT into D:TALHNDH.TOT.
TEST(DataFiles, HockeyNamesInPlainAndDataDriveForm) {
  const std::pair<std::string, std::string> cases[] = {
      {user_config_name(), "TALHND.CFG"},
      {control_program_name(), "TALHND.EXE"},
      {program_file_name(), "TALHNDH.EXE"},
      {edition_config_name(), "TALHNDH.CFG"},
      {catalog_name(), "TALHNDH.TOT"},
      {catalog_name('D'), "D:TALHNDH.TOT"},
      {catalog_index_name(1), "TALHNDH1.NDX"},
      {catalog_index_name(2), "TALHNDH2.NDX"},
      {catalog_index_name(3), "TALHNDH3.NDX"},
      {catalog_index_name(0), "TALHNDH1.NDX"},  // any other order is the first
      {catalog_index_name(4), "TALHNDH1.NDX"},
      {value_file_name('1'), "HKVAL1.DBF"},
      {value_file_name('C'), "HKVALC.DBF"},
      {value_old_name(), "HKVALC.OLD"},
      {quantity_name(false), "HKCARDS.DBF"},
      {quantity_name('A', true), "A:HKCARDC.DBF"},
      {quantity_old_name(), "HKCARDC.OLD"},
      {player_table_name(), "HKPLAYER.DBF"},
      {set_name_table_name(), "HKSETS.DBF"},
      {stars_table_name(), "HKSTARS.DBF"},
      {personal_name(), "HPERSON.DBF"},
      {personal_name('C'), "C:HPERSON.DBF"},
      {personal_index_name(1), "HPERSON1.NDX"},
      {personal_index_name(2), "HPERSON2.NDX"},
      {personal_index_name(0), "HPERSON2.NDX"},
      {personal_totals_name('B'), "B:HPERSON.TOT"},
      {scratch_name('C'), "C:FBTEMP.DBF"},
  };
  // Each got string was computed when the array was built; here it is only compared with the name
  // it must equal.
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

// Each field layout must make a valid table. Each index key must then compile against the table
// whose fields it names.
TEST(DataFiles, EveryLayoutMakesATableAndEveryKeyCompiles) {
  TempDir dir;
  const std::vector<FieldSpec>* layouts[] = {
      &user_config_fields(),     &edition_config_fields(),  &set_catalog_fields(),
      &value_file_fields(false), &value_file_fields(true),  &quantity_file_fields(),
      &player_table_fields(),    &set_name_table_fields(),  &stars_table_fields(),
      &personal_file_fields(),   &personal_totals_fields(), &scratch_fields()};
  // Tables are named T0, T1 and so on in array order. T2.DBF is therefore the set catalogue and
  // T9.DBF the personal file.
  int n = 0;
  for (const auto* layout : layouts) {
    std::string path = dir / ("T" + std::to_string(n++) + ".DBF");
    ASSERT_EQ(tbl_create(path, *layout), 0) << path;
  }
  // The three catalogue sort orders are compiled against the catalogue layout, T2.DBF.
  ASSERT_GE(tbl_open(dir / "T2.DBF"), 0);
  for (int order = 1; order <= 3; ++order)
    EXPECT_GE(idx_create(dir / ("C" + std::to_string(order) + ".NDX"), catalog_index_key(order), 0, 0), 0)
        << order;
  tbl_close();
  // The two personal-file orders are compiled against T9.DBF, the personal-file layout.
  ASSERT_GE(tbl_open(dir / "T9.DBF"), 0);
  for (int order = 1; order <= 2; ++order)
    EXPECT_GE(idx_create(dir / ("P" + std::to_string(order) + ".NDX"), personal_index_key(order), 0, 0), 0)
        << order;
  tbl_close();
}

}  // namespace
}  // namespace sample_test
