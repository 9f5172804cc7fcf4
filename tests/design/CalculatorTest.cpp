/*
 * Drives the calculator that F4 opens on a cell or a variable, by playing scripted keys and then
 * reading the edit line, the message and the stored value. The line opens holding the current
 * value, so "*1.5" on 100 makes 150. Enter computes and shows the result, and the cell receives it
 * once the cursor leaves.
 */
#include <gtest/gtest.h>

#include "support/EditedSheet.h"

namespace {

using decimal::parseDecimal;
using testing_support::EditedSheet;

// Kept apart from the test fixture so that loops can build a fresh sheet for each case. The cursor
// starts on the 100, and row 3 is computed, which gives the refusal cases a cell they may not
// change.
struct CalculatorSheet : EditedSheet {
    CalculatorSheet() {
        Rows({"Price", "Units", "Revenue"});
        Columns({"Jan"});
        Values(1, {"100"});
        Values(2, {"3"});
        RowFormula(3, "Price * Units");
    }
};

struct Calculator : testing::Test, CalculatorSheet {};

TEST_F(Calculator, TheResultReplacesTheValueWhenTheCursorLeaves) {
    Edit("F4 \"*1.5\" Enter");
    EXPECT_EQ(run.program->DesignEditor()->editLine(), "150");
    EXPECT_EQ(run.Text(24).substr(0, 3), "150");  // the calculator line shows it
    EXPECT_EQ(Message(), "Type a calculation, then press \x11\xC4\xD9");
    EXPECT_EQ(Cell(1, 1), parseDecimal("150"));  // stored when the keys ran out and the cursor left
}

// The calculations the manual and the calculator's help page show, key for key, on a cell that
// holds 800: the line opens holding the value, so a calculation typed at once goes on from it,
// and F6 starts afresh.
TEST(CalculatorExamples, GiveWhatTheManualShows) {
    const std::pair<const char*, const char*> examples[] = {
        {"F4 \"* 8\" Enter", "6400"},
        {"F4 F6 \"12.5 * 8\" Enter", "100"},
        {"F4 F6 \"(350 + 410) / 2\" Enter", "380"},
        {"F4 F6 \"1200 * 115%\" Enter", "1380"},
        {"F4 F6 \"2 + 3 * 4\" Enter", "20"},
    };
    for (const auto& [keys, result] : examples) {
        SCOPED_TRACE(keys);
        CalculatorSheet sheet;
        sheet.Values(1, {"800"});
        sheet.Edit(std::string(keys) + " Esc Down");
        EXPECT_EQ(sheet.Cell(1, 1), parseDecimal(result));
    }
}

// 2 + 3 is taken first and the parentheses give 3, so the result is 5 * 3 = 15; the usual
// precedence would give 11.
TEST_F(Calculator, EvaluatesStrictlyFromLeftToRightWithParentheses) {
    Edit("F4 F6 \"2+3*(4-1)\" Enter Esc Down");
    EXPECT_EQ(Cell(1, 1), parseDecimal("15"));
}

TEST_F(Calculator, ResultsTakeTheCellsFormat) {
    // The format's low digit is the number of decimals, so 10/3 comes out as 3.33.
    Sheet().rows[1].format = 0x02;
    Edit("F4 F6 \"10/3\" Enter");
    EXPECT_EQ(run.program->DesignEditor()->editLine(), "3.33");
}

TEST_F(Calculator, APercentOperandCountsAHundredth) {
    Edit("F4 F6 \"200*50%\" Enter");
    EXPECT_EQ(run.program->DesignEditor()->editLine(), "100");
}

TEST_F(Calculator, WorksOnAVariablesValue) {
    Sheet().variableCount = 1;
    Sheet().variables[1].name = Text().store("Rate");
    Sheet().variables[1].value = parseDecimal("4");
    Edit("Shift-F9 Down F4 \"+1\" Enter F4");
    EXPECT_EQ(Sheet().variables[1].value, parseDecimal("5"));
}

TEST_F(Calculator, RefusesWhatIsNotAPlainValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"Down Down F4", "Calculator does not work here"},  // computed by a formula
        {"Left F4", "Calculator does not work here"},       // a heading
        {"F4 \"x\"", "Use only numbers and operators"},    {"F4 F6 \"2*(3\" Enter", "Parentheses used incorrectly"},
        {"F4 Up", "Selected function does not work here"},
    };
    for (const auto& [keys, message] : cases) {
        // A new sheet for each case keeps the cursor, the message and the value of one refusal out
        // of the next.
        CalculatorSheet fresh;
        fresh.Edit(keys);
        EXPECT_EQ(fresh.Message(), message) << keys;
        EXPECT_EQ(fresh.Cell(1, 1), parseDecimal("100")) << keys;
    }
}

TEST_F(Calculator, EscLeavesWithoutAResultAndNothingStays) {
    const int before = run.program->WorkingCopy()->memory.percentFull();
    Edit("F4 \"*2\" Esc Down");
    EXPECT_EQ(Cell(1, 1), parseDecimal("100"));
    // Worksheet rows are numbered from 1, so row 0 is none of the sheet's lines. No formula may
    // remain there, and memory use must return to the figure taken before the keys.
    EXPECT_EQ(Sheet().rows[0].formula, model::EMPTY_TEXT);
    EXPECT_EQ(Sheet().rows[0].formulaSource, model::EMPTY_TEXT);
    EXPECT_EQ(run.program->WorkingCopy()->memory.percentFull(), before);
}

}  // namespace
