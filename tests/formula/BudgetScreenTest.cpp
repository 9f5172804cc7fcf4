#include <gtest/gtest.h>

#include "support/ScriptedRun.h"
#include "support/ScreenText.h"

namespace {

using testing_support::ScriptedRun;

// Builds a small budget in Design/Edit, entry by entry; each stage is played afresh and the
// screen is read when its keys ran out.
struct BudgetScreen : testing::Test {
    const std::string headings =
        "Left \"Sales\" Down \"Costs\" Down \"Profit\" Down \"Growth\" "
        "Ctrl-Home Up \"Jan\" Tab \"Feb\" Tab \"Total\" ";
    const std::string values = "Ctrl-Home \"100\" Tab \"120\" Down \"70\" Shift-Tab \"60\" Down Down \"200\" Down ";
    const std::string profit = "F9 Ctrl-Home Down Down Left Left \"Sales - Costs\" Down ";
    const std::string growth = "\"@Grow by 5%\" Down ";
    const std::string total = "Ctrl-Home Tab Tab Up Up \"@Total\" Down F9 ";

    std::unique_ptr<ScriptedRun> run;
    void Play(const std::string& script) {
        run = std::make_unique<ScriptedRun>();
        run->Play("\"1\" Enter " + script);
    }
    // The screen row of a worksheet row on the normal screen, without the row heading.
    std::string Cells(int row) const { return testing_support::Shown(run->Text(row), 9); }
};

TEST_F(BudgetScreen, EachStoreShowsTheComputedValues) {
    Play(headings + values);
    EXPECT_EQ(Cells(1), "   100 │   120 │       │");
    EXPECT_EQ(Cells(3), "       │       │       │");

    Play(headings + values + profit + "F9 ");
    EXPECT_EQ(Cells(3), "    40 │    50 │       │");

    // The growth row goes on into the Total column until that column has its own formula.
    Play(headings + values + profit + growth + "F9 ");
    EXPECT_EQ(Cells(4), "   200 │   210 │   221 │");

    Play(headings + values + profit + growth + total);
    EXPECT_EQ(Cells(1), "   100 │   120 │   220 │");
    EXPECT_EQ(Cells(2), "    60 │    70 │   130 │");
    EXPECT_EQ(Cells(3), "    40 │    50 │    90 │");
    EXPECT_EQ(Cells(4), "   200 │   210 │   410 │");

    // A changed value is carried through every formula at once.
    Play(headings + values + profit + growth + total + "Ctrl-Home \"150\" Down");
    EXPECT_EQ(Cells(1), "   150 │   120 │   270 │");
    EXPECT_EQ(Cells(3), "    90 │    50 │   140 │");
}

TEST_F(BudgetScreen, AFormulaErrorKeepsTheCursorAtTheError) {
    Play(headings + values + "F9 Ctrl-Home Down Down Left Left \"Sales - Cost\" Down");
    EXPECT_EQ(run->Text(23), std::string(25, ' ') + "Unknown reference in formula");
    EXPECT_EQ(run->Text(6), "Sales - Cost Profit          \xB3       \xB3       \xB3");
    // The cursor stays on the Profit row's formula, at the name in error.
    EXPECT_EQ(run->Screen().cursorRow, 6);
    EXPECT_EQ(run->Screen().cursorColumn, 8);
}

TEST_F(BudgetScreen, WithAutomaticRecalculationOffOnlyF5Computes) {
    const std::string manual = "F9 Ctrl-Home Up Up Up \"N\" Down F9 ";
    Play(headings + values + manual + profit + "F9 ");
    EXPECT_EQ(Cells(3), "       │       │       │");
    Play(headings + values + manual + profit + "F9 F5 ");
    EXPECT_EQ(Cells(3), "    40 │    50 │       │");
}

}  // namespace

namespace {

TEST(FillRowHeading, TakesAwayTheRowsFormula) {
    testing_support::ScriptedRun run;
    run.Play(
        "\"1\" Enter Left \"Sales\" Down \"Copy\" Ctrl-Home Up \"Jan\" Ctrl-Home \"5\" Down "
        "F9 Ctrl-Home Down Left Left \"Sales * 2\" Down F9 Ctrl-Home Down Left F6 \"----\" Up");
    const model::Worksheet& sheet = run.program->WorkingCopy()->sheet;
    EXPECT_TRUE(sheet.rows[2].isFill());
    EXPECT_EQ(sheet.rows[2].formula, model::EMPTY_TEXT);
    EXPECT_EQ(sheet.rows[2].formulaSource, model::EMPTY_TEXT);
    EXPECT_EQ(sheet.rows[1].dependents, model::EMPTY_TEXT);  // nobody reads Sales any more
    EXPECT_TRUE(sheet.cellAt(2, 1).isBlank());
}

}  // namespace

namespace {

TEST(CircularFormulas, WarnAndLetTheCursorMoveOn) {
    testing_support::ScriptedRun run;
    run.Play(
        "\"1\" Enter Left \"A\" Down \"B\" Ctrl-Home Up \"Jan\" Ctrl-Home \"1\" Down "
        "F9 Ctrl-Home Left Left \"B + 1\" Down \"A + 1\" Down");
    EXPECT_EQ(run.Text(23).substr(run.Text(23).find_first_not_of(' ')),
              "Possible circular formulas involving row   2, you may recalculate using F5");
    EXPECT_EQ(run.Text(24).substr(72), "R3");
    EXPECT_EQ(run.terminal->beeps(), 1);

    // F5 builds the order again: the warning comes back, not covered by "Recalculating".
    testing_support::ScriptedRun again;
    again.Play(
        "\"1\" Enter Left \"A\" Down \"B\" Ctrl-Home Up \"Jan\" Ctrl-Home \"1\" Down "
        "F9 Ctrl-Home Left Left \"B + 1\" Down \"A + 1\" Down F5");
    EXPECT_EQ(again.Text(23).substr(again.Text(23).find_first_not_of(' ')),
              "Possible circular formulas involving row   2, you may recalculate using F5");
}

}  // namespace
