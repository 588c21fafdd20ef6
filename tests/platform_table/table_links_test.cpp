// Tables and indexes reached through symbolic links: every rewrite (pack,
// removal of records, creation, index build and rebuild) replaces the file the
// link leads to and leaves the link a link, so that a collection kept
// elsewhere and linked in goes on receiving the changes.
#include <functional>

#include "table_test_util.h"

namespace {

namespace fs = std::filesystem;
using table_test::read_bytes;
using table_test::TableTest;

using TableLinks = TableTest;

std::vector<std::string> names_in_order() {
  std::vector<std::string> out;
  for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1)) {
    std::string n = fld_str(0);
    out.push_back(n.substr(0, n.find_last_not_of(' ') + 1));
  }
  return out;
}

// Files whose names end in ".$$$" anywhere under the folder.
std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".$$$") out.push_back(e.path().string());
  return out;
}

TEST_F(TableLinks, RewritesReplaceTheLinksTargetAndKeepTheLink) {
  struct LinkCase {
    const char* what;
    int hops;  // links between the name used and the file: 1, or 2 for a link to a link
    std::function<void(const std::string& table)> rewrite;
    std::vector<std::string> after;  // NAME of the records afterwards, in record order
  };
  const LinkCase cases[] = {
      {"pack",
       1,
       [](const std::string&) {
         ASSERT_EQ(tbl_delete(2), 0);
         ASSERT_EQ(tbl_pack(), 0);
       },
       {"card 1", "card 3", "card 4"}},
      {"removal of records", 1, [](const std::string&) { ASSERT_EQ(tbl_remove_range(1, 3), 0); }, {"card 4"}},
      {"pack through a link to a link",
       2,
       [](const std::string&) {
         ASSERT_EQ(tbl_delete(4), 0);
         ASSERT_EQ(tbl_pack(), 0);
       },
       {"card 1", "card 2", "card 3"}},
      {"creation over the table",
       1,
       [](const std::string& table) {
         tbl_close();
         ASSERT_EQ(tbl_create(table, {{"NAME", 'C', 12}}), 0);
         ASSERT_GE(tbl_open(table), 0);
       },
       {}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(path("kept"));
    // The table lives in kept/; the program's folder holds a relative link to it.
    const std::string real = make_cards("kept/CARDS.DBF", 4);
    const std::string table = path("CARDS.DBF");
    if (c.hops == 2) {
      fs::create_symlink("CARDS.DBF", path("kept/ALIAS.DBF"));
      fs::create_symlink("kept/ALIAS.DBF", table);
    } else {
      fs::create_symlink("kept/CARDS.DBF", table);
    }
    const fs::path link_text = fs::read_symlink(table);
    ASSERT_GE(tbl_open(table), 0) << all_messages();
    ASSERT_GE(idx_create(path("NAMES.NDX"), "NAME", 0, 0), 0) << all_messages();
    c.rewrite(table);
    if (HasFatalFailure()) return;
    EXPECT_EQ(names_in_order(), c.after);
    tbl_close();

    EXPECT_TRUE(fs::is_symlink(table));
    EXPECT_EQ(fs::read_symlink(table), link_text);
    if (c.hops == 2) {
      EXPECT_TRUE(fs::is_symlink(path("kept/ALIAS.DBF")));
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
    // The target holds the new content: read through its own name, not the link.
    ASSERT_GE(tbl_open(real), 0);
    EXPECT_EQ(names_in_order(), c.after);
    tbl_close();
    EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
    EXPECT_TRUE(messages_.empty()) << all_messages();
  }
}

// An index that is a link, also one whose file is not there yet (the program
// builds the personal file's indexes afresh): the build and the rebuild after
// a pack land in the target.
TEST_F(TableLinks, IndexBuildsAndRebuildsReplaceTheLinksTarget) {
  fs::create_directories(path("kept"));
  const std::string table = make_cards("CARDS.DBF", 4);
  const std::string index = path("NAMES.NDX");
  const std::string real = path("kept/NAMES.NDX");
  fs::create_symlink("kept/NAMES.NDX", index);  // dangling until the first build
  ASSERT_GE(tbl_open(table), 0);
  ASSERT_GE(idx_create(index, "NAME", 0, 0), 0) << all_messages();
  EXPECT_TRUE(fs::is_symlink(index));
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
  const std::vector<uint8_t> built = read_bytes(real);

  ASSERT_EQ(tbl_delete(1), 0);
  ASSERT_EQ(tbl_pack(), 0);
  EXPECT_TRUE(fs::is_symlink(index));
  EXPECT_NE(read_bytes(real), built);  // three entries now, in the target
  tbl_close();

  ASSERT_GE(tbl_open(table), 0);
  ASSERT_GE(idx_open(real), 0) << all_messages();
  EXPECT_EQ(names_in_order(), (std::vector<std::string>{"card 2", "card 3", "card 4"}));
  EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
}

}  // namespace
