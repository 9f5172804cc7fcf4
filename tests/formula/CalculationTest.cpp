/*
 * Evaluates single lines such as "2+3*4" through the formula code and checks the value or message.
 * The calculation borrows row 0 of the sheet, so the tests also check that this row is empty again
 * after success, a faulty line or a shortage of memory.
 */
#include <gtest/gtest.h>

#include "support/FormulaSheet.h"

namespace {

using decimal::parseDecimal;
using testsupport::FormulaSheet;

struct Calculation : FormulaSheet {
    // The small text pool is quickly filled by the shortage test.
    Calculation() : FormulaSheet(model::PoolSizes{900, 64}) {
        RowHeadings({"Sales"});
        ColumnHeadings({"Jan"});
    }
    bool ScratchIsClear() const {
        const model::RowEntry& scratch = sheet.rows[0];
        return scratch.formula == model::EMPTY_TEXT && scratch.formulaSource == model::EMPTY_TEXT &&
               scratch.lineKind == 0x80;
    }
};

TEST_F(Calculation, IsWorkedOutLeftToRightAndLeavesNothingBehind) {
    // Operators have no precedence: 2+3*4 is (2+3)*4 = 20, and only parentheses give 14.
    const std::pair<const char*, const char*> cases[] = {
        {"2+3*4", "20"}, {"2+(3*4)", "14"}, {"10/4", "2.5"}, {"200*50%", "100"}, {"1,000-1", "999"}, {"-3+1", "-2"},
    };
    for (const auto& [line, expected] : cases) {
        const formula::Formulas::Calculation result = formulas.calculate(line, 1, false);
        EXPECT_EQ(result.message, "") << line;
        EXPECT_EQ(result.value, parseDecimal(expected)) << line;
        EXPECT_TRUE(ScratchIsClear()) << line;
    }
}

TEST_F(Calculation, APlaceShownAsAPercentTakesTheResultTimesAHundred) {
    // 10%*2 is 0.2, which a percent place holds as 20.
    EXPECT_EQ(formulas.calculate("10%*2", 1, true).value, parseDecimal("20"));
}

TEST_F(Calculation, ErrorsAreThoseOfFormulas) {
    const formula::Formulas::Calculation result = formulas.calculate("2*(3", 1, false);
    EXPECT_EQ(result.message, "Parentheses used incorrectly");
    EXPECT_TRUE(ScratchIsClear());
}

TEST_F(Calculation, RunningOutOfMemoryLeavesNothingBehind) {
    std::vector<model::TextRef> blocks;
    // Fills the pool, then frees one block.
    for (model::TextRef b; (b = model.memory.text.allocate(20)) != model::EMPTY_TEXT;) blocks.push_back(b);
    model.memory.text.release(blocks.back());  // room for the line, not for its compiled record
    model.memory.flags.allocationOk = true;
    const formula::Formulas::Calculation result = formulas.calculate("1+2+3+4+5+6+7+8", 1, false);
    EXPECT_FALSE(result.memory);
    EXPECT_TRUE(ScratchIsClear());
    model.memory.flags.allocationOk = true;
    EXPECT_NE(model.memory.text.allocate(20), model::EMPTY_TEXT);  // the room is free again
}

}  // namespace
