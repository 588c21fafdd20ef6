// Add and Modify: the eight-field form, the save question, what is stored.
#include "personal_fixture.h"

namespace {

// Fields 3 to 6 of a form, each ended with Enter.
std::string middle(const std::string& no, const std::string& first, const std::string& last,
                   const std::string& qty) {
  return no + "{Enter}" + first + "{Enter}" + last + "{Enter}" + qty + "{Enter}";
}

TEST_F(PersonalTest, TwoAddsRememberYearAndCardTypeAndStoreExactTotals) {
  setup({});
  // The second form is only confirmed in its first two fields: they start
  // with what the first Add typed there.
  std::string script = "{F3}1991{Enter}Topps{Enter}" + middle("5", "Wayne", "Gretzky", "2") +
                       "m{Enter}7.50{Enter}{Enter}" + "{F3}{Enter}{Enter}" +
                       middle("12", "Mario", "Lemieux", "1") + "N{Enter}2.25{Enter}{Enter}{Esc}";
  ASSERT_TRUE(run(script)) << session_->screen_text();
  auto recs = records();
  ASSERT_EQ(recs.size(), 2u);
  const struct {
    const char* year;
    const char* no;
    const char* last;
    const char* qty;
    const char* cond;
    const char* value;
  } want[] = {{"1991", "   5", "Gretzky      ", " 2", "M", "   7.50"},
              {"1991", "  12", "Lemieux      ", " 1", "N", "   2.25"}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(recs[i]["YEAR"], want[i].year);
    EXPECT_EQ(recs[i]["CARD_TYPE"], "Topps              ");
    EXPECT_EQ(recs[i]["CARD_NO"], want[i].no);
    EXPECT_EQ(recs[i]["LNAME"], want[i].last);
    EXPECT_EQ(recs[i]["QUANTITY"], want[i].qty);
    EXPECT_EQ(recs[i]["CONDITION"], want[i].cond);
    EXPECT_EQ(recs[i]["TOT_VALUE"], want[i].value);
  }
  Record t = totals();
  EXPECT_EQ(trim(t["TOTALVALUE"]), "975");
  EXPECT_EQ(trim(t["TOTALCARDS"]), "3");
  EXPECT_EQ(session_->bells(), 0);
}

TEST_F(PersonalTest, AddFormShowsRememberedFieldsAndTheYearSearched) {
  setup({{1988, "OPC", 1, "A", "B", 1, "G", 1.0}, {1992, "OPC", 2, "C", "D", 1, "G", 1.0}});
  ASSERT_FALSE(run("{F3}1987{Enter}Pro Set{Enter}{Esc}{F3}"));
  EXPECT_EQ(session_->text(6, 32, 16), " ADD NEW RECORD ");
  EXPECT_EQ(session_->attr_at(6, 32), 23 | 8);
  EXPECT_EQ(form_field(0, 4), "1987");
  EXPECT_EQ(form_field(1, 7), "Pro Set");
  EXPECT_EQ(session_->text(7 + 2, 22 + 2, 12), "Card Number:");
  EXPECT_NE(session_->text(24).find("ESC-Abandon Add"), std::string::npos);
  // The year search uses Year's text: the next Add starts with the year searched for.
  ASSERT_FALSE(run("{F3}1987{Enter}{Esc}{F2}1990{Enter}{F3}"));
  EXPECT_EQ(form_field(0, 4), "1990");
  EXPECT_EQ(year_at(0), "1992");  // the search's page is still behind the form
}

TEST_F(PersonalTest, ConditionLetters) {
  const struct {
    const char* typed;   // keys in the condition field
    const char* stored;  // "" when the form was abandoned
    int bells;
  } cases[] = {
      {"m{Enter}", "M", 0},
      {"V{Enter}", "V", 0},
      {" {Enter}", " ", 0},
      {"x{Enter}{Backspace}e{Enter}", "E", 1},  // refused, then a good one
      {"x{Down}{Backspace}g{Enter}", "G", 1},   // Down does not get past it either
      {"x{Enter}{Esc}", "", 1},                 // Esc abandons even after an x
      {"{Esc}", "", 0},
  };
  for (const auto& c : cases) {
    setup({});
    std::string script = std::string("{F3}1990{Enter}T{Enter}") + middle("1", "A", "B", "1") + c.typed;
    if (*c.stored) script += "1.00{Enter}{Enter}";
    script += "{Esc}";
    int bells_before = session_->bells();
    ASSERT_TRUE(run(script)) << c.typed << "\n" << session_->screen_text();
    EXPECT_EQ(session_->bells() - bells_before, c.bells) << c.typed;
    auto recs = records();
    if (*c.stored) {
      ASSERT_EQ(recs.size(), 1u) << c.typed;
      EXPECT_EQ(recs[0]["CONDITION"], c.stored) << c.typed;
    } else {
      EXPECT_TRUE(recs.empty()) << c.typed;
    }
  }
}

TEST_F(PersonalTest, FieldKeysAndTheSaveQuestion) {
  // Up goes back a field (not above the first), Tab stays, No edits again
  // from the first field with the values kept, Esc in the question abandons.
  const struct {
    const char* script;
    int added;
    const char* card_no;
  } cases[] = {
      {"{F3}{Up}1990{Tab}{Enter}T{Up}{Enter}{Enter}7{Enter}A{Enter}B{Enter}1{Enter}G{Enter}1{Enter}{Enter}{"
       "Esc}",
       1, "   7"},
      {"{F3}1990{Enter}T{Enter}7{Enter}A{Enter}B{Enter}1{Enter}G{Enter}1{Enter}{Down}{Enter}"
       "{Enter}{Enter}8{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}",
       1, "   8"},
      {"{F3}1990{Enter}T{Enter}7{Enter}A{Enter}B{Enter}1{Enter}G{Enter}1{Enter}{Esc}{Esc}", 0, ""},
  };
  for (const auto& c : cases) {
    setup({});
    ASSERT_TRUE(run(c.script)) << c.script << "\n" << session_->screen_text();
    auto recs = records();
    ASSERT_EQ(static_cast<int>(recs.size()), c.added) << c.script;
    if (c.added) {
      EXPECT_EQ(recs[0]["YEAR"], "1990");
      EXPECT_EQ(recs[0]["CARD_NO"], c.card_no) << c.script;
    }
  }
}

TEST_F(PersonalTest, ModifyFillsTheFormAndTheLineMovesInTheOrder) {
  setup({{1985, "OPC", 10, "Mike", "Bossy", 1, "E", 3.5},
         {1990, "Score", 20, "Brett", "Hull", 2, "N", 4.0},
         {1995, "Upper Deck", 30, "Jaromir", "Jagr", 3, "M", 12.25}});
  ASSERT_FALSE(run("{F4}"));
  EXPECT_EQ(form_field(0, 4), "1985");
  EXPECT_EQ(form_field(1, 19), "OPC                ");
  EXPECT_EQ(form_field(2, 4), "  10");
  EXPECT_EQ(form_field(5, 2), " 1");
  EXPECT_EQ(form_field(6, 1), "E");
  EXPECT_EQ(form_field(7, 7), "   3.50");
  EXPECT_EQ(session_->attr_at(7 + 7, 37), 30);  // emphasis colour
  EXPECT_EQ(session_->text(6, 32, 15), " MODIFY RECORD ");

  ASSERT_FALSE(run("{F4}1999{Enter}{Enter}{Enter}{Enter}{Enter}5{Enter}{Enter}{Enter}{Enter}"));
  // The page is read again from the changed line, now the last in year order.
  EXPECT_EQ(year_at(0), "1999");
  EXPECT_EQ(list_row(1), std::string(74, ' '));
  auto recs = records();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0]["YEAR"], "1999");
  EXPECT_EQ(recs[0]["QUANTITY"], " 5");
  EXPECT_EQ(recs[0]["TOT_VALUE"], "   3.50");
  EXPECT_EQ(recs[0]["LNAME"], "Bossy        ");
  ASSERT_FALSE(run("{PgUp}"));
  EXPECT_EQ(year_at(0), "1990");
  EXPECT_EQ(year_at(2), "1999");
}

}  // namespace
