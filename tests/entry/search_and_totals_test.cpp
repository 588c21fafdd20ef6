// F2 and F3 during full-screen entry: the page and line a search lands on,
// what it answers when it finds nothing, and the totals window.
#include "entry/full_screen_entry.h"

#include "entry_fixture.h"

namespace {

class SearchTest : public EntryTest {
 protected:
  // Keys in braces, typed text as it stands: "{F2}{Enter}21{Enter}".
  bool run(const std::string& script) {
    session_->push_script(script);
    return run_screen(full_screen_entry);
  }
  std::string first_number() { return number_at(0); }
};

const char* const kToCard45 = "{PgDn}{PgDn}{Up}";
const char* const kByNumber = "{F2}{Enter}";
const char* const kByName = "{F2}{Down}{Enter}";

// Each case: first card number, keys, then the page's first number, the
// cursor row and the bells rung.
TEST_F(SearchTest, SearchByNumberLandsOnTheCardOrAnswers) {
  const struct {
    int first;
    std::string keys;
    const char* page;
    int row, bells;
  } cases[] = {
      {1, kByNumber + std::string("21{Enter}"), "   21", 0, 0},
      {1, kByNumber + std::string("45{Enter}"), "   41", 4, 0},
      {1, kByNumber + std::string("2{Enter}"), "    1", 1, 0},
      {1, "{PgDn}" + std::string(kByNumber) + "7{Enter}", "    1", 6, 0},
      {1, "{Down}{Down}" + std::string(kByNumber) + "{Enter}", "    1", 0, 0},  // nothing typed: row 0
      {1, "{PgDn}{Down}" + std::string(kByNumber) + "{Enter}", "   21", 0, 0},
      {1, kByNumber + std::string("46{Enter}x"), "    1", 0, 1},  // FIRSTCARD + N
      {1, "{Down}" + std::string(kByNumber) + "0{Enter}x", "    1", 0, 1},
      {1, kByNumber + std::string("ab{Enter}x"), "    1", 0, 1},  // no number at all
      {1, kByNumber + std::string("2x{Enter}"), "    1", 1, 0},   // the number the text starts with
      {1, "{Down}{F2}{Esc}", "    1", 1, 0},                      // the menu left alone
      {101, kByNumber + std::string("121{Enter}"), "  121", 0, 0},
      {101, kByNumber + std::string("145{Enter}"), "  141", 4, 0},
      {101, kByNumber + std::string("146{Enter}x"), "  101", 0, 1},
      {101, kByNumber + std::string("100{Enter}x"), "  101", 0, 1},
  };
  for (const auto& c : cases) {
    make_set(45, c.first);
    EXPECT_FALSE(run(c.keys));
    SCOPED_TRACE(c.keys + "\n" + session_->screen_text());
    EXPECT_EQ(first_number(), c.page);
    EXPECT_EQ(highlighted_row(), c.row);
    EXPECT_EQ(bells(), c.bells);
    tbl_close_all();
  }
}

TEST_F(SearchTest, SearchWindowsShowTheirTexts) {
  make_set();
  EXPECT_FALSE(run("{F2}"));
  EXPECT_TRUE(shows("  Search For Player By:"));
  EXPECT_TRUE(shows(" ───────────────────────"));  // the rule under the heading, in UTF-8
  EXPECT_TRUE(shows(" Card Number ") && shows(" Player Name "));
  tbl_close_all();

  make_set();
  EXPECT_FALSE(run(std::string(kByNumber) + "12"));
  EXPECT_EQ(session_->text(12, 29, 19), "  CARD NUMBER: 12__");
  tbl_close_all();

  make_set();
  EXPECT_FALSE(run(std::string(kByNumber) + "46{Enter}"));
  EXPECT_EQ(session_->text(12, 23, 30), "Invalid card # - press any key");
  tbl_close_all();

  make_set();
  EXPECT_FALSE(run(std::string(kByName) + "orr"));
  EXPECT_EQ(session_->text(12, 14, 43), "Enter any portion of the player's name: orr");
}

// A typed mark is applied before the search moves the cursor.
TEST_F(SearchTest, SearchCommitsTheCursorLineFirst) {
  make_set();
  EXPECT_TRUE(run("g" + std::string(kByNumber) + "30{Enter}{Esc}"));
  EXPECT_EQ(stored(1), (Counts5{1, 0, 0, 0, 0}));
  EXPECT_EQ(stored(30), (Counts5{0, 0, 0, 0, 0}));
}

// Each case: keys that place the cursor, the text, then where it lands.
TEST_F(SearchTest, SearchByNameIsCaseBlindAndCircular) {
  const struct {
    std::string before;
    const char* text;
    const char* page;
    int row, bells;
  } cases[] = {
      {"", "gretzky", "   21", 12, 0},  // on another page
      {"", "GrEtZkY", "   21", 12, 0},
      {"", "orr", "   41", 4, 0},           // lower case finds "ORR"
      {"", "bobby", "   41", 4, 0},         // the current card is looked at last
      {kToCard45, "bobby", "    1", 0, 0},  // from the last card on to card 1
      {kToCard45, "hull", "    1", 0, 0},
      {kToCard45, "orr", "   41", 4, 0},              // only the current card holds it
      {"{PgDn}{Down}", "skater no2", "   21", 2, 0},  // from card 22 the next holder is card 23
      {"{Down}{Down}", "zzz", "    1", 2, 1},         // nothing found: the cursor stays
      {"{Down}{Down}", "", "    1", 2, 1},            // blanks match nothing
  };
  for (const auto& c : cases) {
    make_set();
    // A search that finds nothing waits for a key.
    EXPECT_FALSE(run(c.before + kByName + c.text + (c.bells ? "{Enter}x" : "{Enter}")));
    SCOPED_TRACE(c.before + " / " + c.text + "\n" + session_->screen_text());
    EXPECT_EQ(first_number(), c.page);
    EXPECT_EQ(highlighted_row(), c.row);
    EXPECT_EQ(bells(), c.bells);
    tbl_close_all();
  }
}

TEST_F(SearchTest, NameNotFoundIsSaid) {
  make_set();
  EXPECT_FALSE(run(std::string(kByName) + "zzz{Enter}"));
  EXPECT_EQ(session_->text(12, 13, 30), "  Matching name not found...  ");
  EXPECT_EQ(bells(), 1);
}

TEST_F(SearchTest, TotalsCountEveryCopyAndShowDollars) {
  make_set();
  EXPECT_FALSE(run("{F3}"));
  EXPECT_EQ(session_->text(11, 24, 32), "   Total cards owned:          5");
  EXPECT_EQ(session_->text(12, 24, 32), "Value of cards owned:      49.68");
  tbl_close_all();

  // The cursor line is applied first, and the row is kept.
  make_set();
  EXPECT_FALSE(run("{Down}{Down}{Down}{Down}m{F3}"));
  EXPECT_EQ(session_->text(11, 24, 32), "   Total cards owned:          6");
  EXPECT_EQ(session_->text(12, 24, 32), "Value of cards owned:      52.03");  // card 5 in mint: + 235 cents
  tbl_close_all();

  make_set();
  EXPECT_FALSE(run("{Down}{Down}{Down}{Down}m{F3}x"));
  EXPECT_EQ(highlighted_row(), 4);
  EXPECT_EQ(session_->char_at(6, 22), 'M');
}

}  // namespace
