/*
 * Looks for the input that brings a formula cell to a wanted value, and checks both the result
 * code and what the search leaves in the sheet. The input is either a cell, given by row and
 * column, or a variable, given by its number with row and column 0. The solver writes trial values
 * into the input itself and moves on by secant steps. Depending on the outcome, the input ends up
 * holding the solution, the last trial or its former value. Hooks for a waiting key and for the
 * clock let a test cut the search short.
 */
#include <gtest/gtest.h>

#include "formula/Target.h"
#include "support/FormulaSheet.h"

namespace {

using decimal::parseDecimal;
using formula::TargetInput;
using Result = formula::TargetSolver::Result;

struct Solving : testsupport::FormulaSheet {
    // Base classes are constructed before members, so the model and formulas of the fixture exist
    // when the solver receives them.
    formula::TargetSolver solver{model, formulas};
    formula::TargetSolver::Hooks hooks;

    Result Solve(int row, int column, const decimal::Decimal& target, const TargetInput& input) {
        return solver.solve(row, column, target, input, hooks);
    }
};

TEST_F(Solving, PriceTimesUnitsHitsTheTargetOnTheFirstSecantStep) {
    RowHeadings({"Price", "Units", "Revenue"});
    Value(1, 1, "12.5");
    Value(2, 1, "10");
    ASSERT_EQ(RowFormula(3, "Price * Units").message, "");
    // Revenue is 0 at 0 units and 12.5 at 1. The line through both reaches 500 at 500 / 12.5 = 40,
    // exactly, because the formula is linear.
    EXPECT_EQ(Solve(3, 1, parseDecimal("500"), {2, 1, 0}), Result::Matched);
    EXPECT_EQ(Cell(2, 1), "40");
    EXPECT_EQ(Cell(3, 1), "500");
    EXPECT_EQ(solver.trials(), 3);  // at 0, at 1, and the secant step
}

TEST_F(Solving, AnInputTheTargetDoesNotReadGetsItsValueBack) {
    RowHeadings({"Price", "Units", "Revenue", "Other"});
    Values(1, {"12.5"});
    Values(2, {"10"});
    Values(4, {"7"});
    ASSERT_EQ(RowFormula(3, "Price * Units").message, "");
    // Revenue stays at 125 whatever is tried in row 4, so there is no slope to follow.
    EXPECT_EQ(Solve(3, 1, parseDecimal("500"), {4, 1, 0}), Result::Unrelated);
    EXPECT_EQ(Cell(4, 1), "7");
    EXPECT_EQ(Cell(3, 1), "125");
}

TEST_F(Solving, DividingByTheInputSkipsTheErrorAtZero) {
    RowHeadings({"Cost", "Units", "Per unit"});
    Values(1, {"1000"});
    Values(2, {"3"});
    ASSERT_EQ(RowFormula(3, "Cost / Units").message, "");
    // The answer is 1000 / 25 = 40, but the formula is not a line and the steps only close in on
    // it. Both result codes are accepted, and the value is compared with two decimals.
    const Result result = Solve(3, 1, parseDecimal("25"), {2, 1, 0});
    EXPECT_TRUE(result == Result::Matched || result == Result::NoExactMatch)
        << int(result) << " " << Cell(2, 1) << " " << Cell(3, 1) << " " << Cell(1, 5) << " trials " << solver.trials();
    EXPECT_EQ(decimal::formatValue(sheet.cellAt(2, 1), 0x02, 10), "    40.00 ");
}

// The payment of the third period is blank until the loan runs three periods: the input is raised
// by one until it has a value, and the secant step from there lands on four periods.
TEST_F(Solving, ATargetBlankForSmallInputsIsRaisedUntilItHasAValue) {
    RowHeadings({"Payment"});
    ColumnHeadings({"1", "2", "3", "4", "5"});
    Variable(1, "Years", "4", 0x10);
    ASSERT_EQ(RowFormula(1, "@Payment on 1000 over Years at 10%").message, "");
    Recalculate();
    // Copied before the variable changes, since the trials overwrite this cell.
    const decimal::Decimal paymentOverFour = sheet.cellAt(1, 3);
    // Starts away from 4, so that an untouched input cannot pass for a solution.
    sheet.variables[1].value = parseDecimal("9");
    EXPECT_EQ(Solve(1, 3, paymentOverFour, {0, 0, 1}), Result::Matched);
    EXPECT_EQ(decimal::plainText(sheet.variables[1].value), "4");
}

TEST_F(Solving, AGrowthChainIsSolvedForItsRate) {
    RowHeadings({"Sales"});
    ColumnHeadings({"1", "2", "3", "4", "5"});
    Value(1, 1, "100");
    Variable(1, "Rate", "", 0x42);
    ASSERT_EQ(RowFormula(1, "@Grow by Rate").message, "");
    // Four growth steps lie between columns 1 and 5: 100 * (1 + r)^4 = 200 gives r = 0.189207,
    // which the variable holds as 18.9207.
    const Result result = Solve(1, 5, parseDecimal("200"), {0, 0, 1});
    EXPECT_TRUE(result == Result::Matched || result == Result::NoExactMatch)
        << int(result) << " " << Cell(2, 1) << " " << Cell(3, 1) << " " << Cell(1, 5) << " trials " << solver.trials();
    EXPECT_EQ(decimal::formatValue(sheet.cellAt(1, 5), 0x02, 10), "   200.00 ");
    EXPECT_EQ(decimal::formatValue(sheet.variables[1].value, 0x04, 10), "  18.9207 ");  // 2 ^ (1/4) - 1
}

TEST_F(Solving, AKeyStopsTheSearchAfterTheCurrentTrial) {
    RowHeadings({"Price", "Units", "Revenue"});
    Values(1, {"12.5"});
    Values(2, {"10"});
    ASSERT_EQ(RowFormula(3, "Price * Units").message, "");
    // A key is waiting from the start, yet the first trial, at 0, is still carried out.
    hooks.keyWaiting = [] { return true; };
    EXPECT_EQ(Solve(3, 1, parseDecimal("500"), {2, 1, 0}), Result::KeyPressed);
    EXPECT_EQ(solver.trials(), 1);
    EXPECT_EQ(Cell(2, 1), "0");  // the last trial stays
}

TEST_F(Solving, ASearchWithoutAnExactMatchStopsAtTheTimeBound) {
    RowHeadings({"Side", "Area"});
    Values(1, {"1"});
    // The solution, near 1.27, has no finite decimal form, so no trial can match exactly and the
    // clock has to end the search.
    ASSERT_EQ(RowFormula(2, "Side * Side * Side + Side").message, "");
    std::uint32_t clock = 0;
    hooks.ticks = [&clock] { return clock += 40; };  // a second passes every other look
    EXPECT_EQ(Solve(2, 1, parseDecimal("3.3"), {1, 1, 0}), Result::NoExactMatch);
    EXPECT_LT(solver.trials(), 10);
    EXPECT_NE(Cell(1, 1), "1");  // left at its last trial, not put back
}

TEST_F(Solving, TheFormatOfASolvedVariableFollowsTheKeywordArgument) {
    RowHeadings({"Payment", "Sales"});
    ColumnHeadings({"1", "2"});
    Variable(1, "Loan", "1000");
    Variable(2, "Years", "3");
    Variable(3, "Rate", "10");
    Variable(4, "Other", "1");
    Value(2, 1, "100");
    ASSERT_EQ(RowFormula(1, "@Payment on Loan over Years at Rate").message, "");
    ASSERT_EQ(RowFormula(2, "@Grow by Rate").message, "");
    // The first two arguments give the cell whose formula is looked at, the third the variable.
    // The place in the keyword decides the format, so the four variables, set up alike, get
    // different answers.
    EXPECT_EQ(solver.formatForVariable(1, 1, 1), 162);
    EXPECT_EQ(solver.formatForVariable(1, 1, 2), 16);
    EXPECT_EQ(solver.formatForVariable(1, 1, 3), 66);
    EXPECT_EQ(solver.formatForVariable(1, 1, 4), 2);  // not an argument
    // A rate gets the same format under @Grow as under @Payment.
    EXPECT_EQ(solver.formatForVariable(2, 2, 3), 66);
}

}  // namespace

namespace {

// X / (X * X + 1) never reaches 1: the search ends on an error, and what the user had typed
// comes back instead of the error.
TEST_F(Solving, ASearchThatEndsOnAnErrorPutsTheInputBack) {
    RowHeadings({"X", "Y"});
    Values(1, {"3"});
    ASSERT_EQ(RowFormula(2, "X / (X * X + 1)").message, "");
    // The formula peaks at 0.5, where X is 1, so a target of 1 is out of reach.
    EXPECT_EQ(Solve(2, 1, parseDecimal("1"), {1, 1, 0}), Result::NoSolution);
    EXPECT_EQ(Cell(1, 1), "3");
    // The formula cell is computed again from the restored input: 3 / (9 + 1) = 0.3.
    EXPECT_EQ(Cell(2, 1), "0.3");
}

}  // namespace
