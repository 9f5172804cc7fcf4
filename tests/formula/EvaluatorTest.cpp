/*
 * Types formulas into a small sheet, recalculates and compares the cells as text, where an empty
 * cell reads "blank" and a failed one "error". Headings are set up first because formulas name
 * lines by them, then values, then the formula. The message that storing a formula returns is
 * checked before the recalculation, so a text that does not compile is told apart from a wrong
 * result. Rows and columns count from 1. Where a test loops over cases, they share one sheet, and
 * each formula replaces the one before it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "support/FormulaSheet.h"

namespace {

using testsupport::FormulaSheet;

struct Evaluation : FormulaSheet {
    // Names columns 1 to count. The list has six names and is indexed by c - 1, so count must not
    // exceed 6.
    void Months(int count) {
        const std::vector<std::string> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
        for (int c = 1; c <= count; ++c) ColumnHeading(c, names[std::size_t(c - 1)]);
    }
};

TEST_F(Evaluation, ArithmeticRunsLeftToRightWithParentheses) {
    RowHeadings({"A", "B", "Result"});
    Months(1);
    Values(1, {"6"});
    Values(2, {"4"});
    // With A = 6 and B = 4. No operator binds tighter than another: 2+3*4 is (2+3)*4 = 20, and
    // only parentheses give 14. Two leading minus signs negate once.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2+3*4", "20"},   {"2+(3*4)", "14"}, {"A-B", "2"},      {"--A", "-6"},  {"A/B", "1.5"},
        {"10/0", "error"}, {"0*A", "0"},      {"-(A+B)", "-10"}, {"A*50%", "3"}, {"(((A)))", "6"},
    };
    for (const auto& [text, expected] : cases) {
        // ASSERT stops at a text that does not compile, while the EXPECT below lets the remaining
        // cases run after a wrong result.
        ASSERT_EQ(RowFormula(3, text).message, "") << text;
        Recalculate();
        EXPECT_EQ(Cell(3, 1), expected) << text;
    }
}

TEST_F(Evaluation, BlanksTravelByPresence) {
    RowHeadings({"Sales", "Costs", "Result"});
    Months(2);
    Values(1, {"", "100"});  // Jan has no sales
    Values(2, {"", "40"});
    // In Jan both operands are blank and the result stays blank, even with 5 added: a constant
    // does not count as a value being present. In Feb both are there, so 100 * 40 gives 4000.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sales + Costs", "blank 140"},
        {"Sales * 1.1", "blank 110"},
        {"Sales + 5", "blank 105"},
        {"Sales * Costs", "blank 4000"},
    };
    for (const auto& [text, expected] : cases) {
        ASSERT_EQ(RowFormula(3, text).message, "") << text;
        Recalculate();
        EXPECT_EQ(RowCells(3), expected) << text;
    }
    // Costs blank beside Sales: counted as zero.
    Value(1, 1, "7");
    // One operand with a value is enough for a result: 7 + 0 = 7.
    ASSERT_EQ(RowFormula(3, "Sales + Costs").message, "");
    Recalculate();
    EXPECT_EQ(Cell(3, 1), "7");
}

TEST_F(Evaluation, ARowFormulaLeavesABareColumnBlank) {
    RowHeadings({"Rate"});
    Months(1);
    Grow(1, 3);  // columns 2 and 3 have no heading, format, formula or value
    // The heading alone makes column 3 count, so it receives 7 without holding any value before.
    ColumnHeading(3, "Mar");
    ASSERT_EQ(RowFormula(1, "5 + 2").message, "");
    Recalculate();
    EXPECT_EQ(RowCells(1), "7 blank 7");
}

TEST_F(Evaluation, GrowWithAndWithoutStartValues) {
    RowHeadings({"Sales"});
    Months(3);
    Value(1, 1, "100");
    // A percentage multiplies: 100 * 1.1 = 110, then 110 * 1.1 = 121.
    ASSERT_EQ(RowFormula(1, "@Grow by 10%").message, "");
    Recalculate();
    EXPECT_EQ(RowCells(1), "100 110 121");  // the first column keeps what was typed
    // A plain number is added instead. With a start value the first column is computed too, 50 +
    // 10 = 60, and its typed 100 is overwritten.
    ASSERT_EQ(RowFormula(1, "@Start 50; @Grow by 10").message, "");
    Recalculate();
    EXPECT_EQ(RowCells(1), "60 70 80");
    ASSERT_EQ(RowFormula(1, "@Start 50; @Grow by -10").message, "");
    Recalculate();
    EXPECT_EQ(RowCells(1), "40 30 20");
}

TEST_F(Evaluation, PrevReachesBackIntoTheStartValuesOfTheLineItNames) {
    RowHeadings({"Sales", "Earlier"});
    Months(3);
    ASSERT_EQ(RowFormula(1, "@Start 7 8 9; Sales").message, "Formula cannot use its own heading");
    ASSERT_EQ(RowFormula(1, "@Start 7 8 9; 1").message, "");
    Values(1, {"1", "2", "3"});
    // The start values 7 8 9 stand in front of Jan. Two back from Jan is 8, from Feb 9, and from
    // Mar it is the 1 of Jan itself.
    ASSERT_EQ(RowFormula(2, "@Prev 2 Sales").message, "");
    Recalculate();
    // The first counting column takes the second-to-last start value of the Sales formula.
    EXPECT_EQ(RowCells(2), "8 9 1");
}

TEST_F(Evaluation, ListKeywords) {
    RowHeadings({"A", "B", "C", "D", "Total"});
    Months(2);
    Values(1, {"4", "-2"});
    Values(4, {"8", "5"});
    // B and C are blank and left out of the count: the Jan average is (4 + 8) / 2 = 6, not 12 / 4,
    // and its minimum is 4, not 0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"@Total", "12 3"},
        {"@Avg", "6 1.5"},
        {"@Min", "4 -2"},
        {"@Max", "8 5"},
    };
    for (const auto& [text, expected] : cases) {
        ASSERT_EQ(RowFormula(5, text).message, "") << text;
        Recalculate();
        EXPECT_EQ(RowCells(5), expected) << text;
    }
}

TEST_F(Evaluation, TotalsOfTotalsAreNotCountedTwice) {
    // The leading spaces put East, West and the first Total below Sales; the last Total stands at
    // the outer level.
    RowHeadings({"Sales", "  East", "  West", "  Total", "Other", "Total"});
    Months(1);
    Values(2, {"10"});
    Values(3, {"20"});
    Values(5, {"5"});
    ASSERT_EQ(RowFormula(4, "@Total").message, "");  // East + West under Sales
    ASSERT_EQ(RowFormula(6, "@Total").message, "");  // the whole sheet, without the subtotal
    Recalculate();
    EXPECT_EQ(Cell(4, 1), "30");
    // 10 + 20 + 5 = 35. Adding the subtotal as well would give 65.
    EXPECT_EQ(Cell(6, 1), "35");
    ASSERT_EQ(RowFormula(6, "@Total Sales").message, "");
    Recalculate();
    EXPECT_EQ(Cell(6, 1), "30");
}

TEST_F(Evaluation, NpvFillsOnlyTheFirstCountingColumn) {
    RowHeadings({"Cash", "Value"});
    Months(3);
    Values(1, {"100", "110", "121"});
    // The first period is not discounted: 100 + 110 / 1.1 + 121 / 1.21 = 300.
    ASSERT_EQ(RowFormula(2, "@NPV of Cash at 10%").message, "");
    // The line kind is set when the formula is stored, so it can be checked before any
    // recalculation.
    EXPECT_EQ(sheet.rows[2].lineKind, formula::keyword::NPV);
    Recalculate();
    EXPECT_EQ(RowCells(2), "300 blank blank");
}

TEST_F(Evaluation, FutureValueAndCumulative) {
    RowHeadings({"Saving", "Balance", "Running"});
    Months(3);
    Values(1, {"100", "100", "100"});
    // Each balance earns interest before the next saving is added: 100 * 1.1 + 100 = 210, then 210
    // * 1.1 + 100 = 331.
    ASSERT_EQ(RowFormula(2, "@FV of Saving at 10%").message, "");
    ASSERT_EQ(RowFormula(3, "@Cum Saving").message, "");
    Recalculate();
    EXPECT_EQ(RowCells(2), "100 210 331");
    EXPECT_EQ(RowCells(3), "100 200 300");
}

TEST_F(Evaluation, PaymentOfALoan) {
    RowHeadings({"Payment"});
    Months(3);
    ASSERT_EQ(RowFormula(1, "@Payment on 1000 over 2 at 10%").message, "");
    Recalculate();
    // 1000 x 0.1 / (1 - 1 / 1.21), and nothing once the two periods are paid.
    EXPECT_EQ(Cell(1, 1).substr(0, 9), "576.19047");
    EXPECT_EQ(Cell(1, 2), Cell(1, 1));
    EXPECT_EQ(Cell(1, 3), "blank");
}

TEST_F(Evaluation, APercentCellCountsAsAHundredth) {
    RowHeadings({"Rate", "Amount", "Interest"});
    Months(1);
    Value(1, 1, "5");
    // The stored value stays 5; only reading it as an operand divides by 100, so 0.05 * 200 = 10.
    sheet.rows[1].format = decimal::FORMAT_PERCENT;
    Value(2, 1, "200");
    ASSERT_EQ(RowFormula(3, "Rate * Amount").message, "");
    Recalculate();
    EXPECT_EQ(Cell(3, 1), "10");
}

// A row shown as percent holds 100 for 100%; keywords walking along it read it as 1, as every
// operand does, and store their result scaled back.
TEST_F(Evaluation, KeywordsReadPercentLinesAsFractions) {
    RowHeadings({"Share", "Result"});
    Months(3);
    sheet.rows[1].format = decimal::FORMAT_PERCENT;
    sheet.rows[2].format = decimal::FORMAT_PERCENT;
    struct Case {
        std::string share;  // values of the Share row
        std::string typed;  // typed into Result before the formula
        std::string formula;
        std::string expected;  // Result as stored, in percent
    };
    // In the first case the typed 100 is read as 1, grows to 1.1 and is stored as 110. A result
    // that missed either scaling would be off by a factor of 100.
    const std::vector<Case> cases = {
        {"", "100", "@Grow by 10%", "100 110 121"},        {"", "", "@Start 100%; @Grow by 10%", "110 121 133.1"},
        {"10 20 30", "", "@Cum Share", "10 30 60"},        {"10 20 30", "", "@Prev Share", "blank 10 20"},
        {"10 20 30", "", "@FV of Share at 0", "10 30 60"}, {"50 20 30", "", "@NPV of Share at 0%", "100 blank blank"},
        {"10 20 30", "", "@Max Share", "10 20 30"},
    };
    for (const Case& c : cases) {
        // Both rows are blanked, so that no case sees the values or results of the one before.
        for (int column = 1; column <= 3; ++column) {
            sheet.setCell(1, column, decimal::BlankDecimal());
            sheet.setCell(2, column, decimal::BlankDecimal());
        }
        std::istringstream shares(c.share);
        std::string share;
        for (int column = 1; shares >> share; ++column) Value(1, column, share);
        if (!c.typed.empty()) Value(2, 1, c.typed);
        ASSERT_EQ(RowFormula(2, c.formula).message, "") << c.formula;
        Recalculate();
        EXPECT_EQ(RowCells(2), c.expected) << c.formula;
    }
    // A payment of constants copies the previous payment, which is read as a fraction too.
    ASSERT_EQ(RowFormula(2, "@Payment on 1000 over 2 at 10%").message, "");
    Recalculate();
    // 576.1904 as a fraction is 57619.04 in percent. The quotient does not end, so only its first
    // digits are compared.
    EXPECT_EQ(Cell(2, 1).substr(0, 8), "57619.04");
    EXPECT_EQ(Cell(2, 2), Cell(2, 1));
}

TEST_F(Evaluation, TheHigherPartClassWinsAndRowsWinTies) {
    RowHeadings({"Sales", "Costs", "Ratio"});
    ColumnHeadings({"Jan", "Feb", "Total"});
    Values(1, {"10", "30"});
    Values(2, {"5", "15"});
    // Both formulas cover column 3. Sales / Costs gives 40 / 20 = 2 there, while Jan + Feb along
    // the ratio row would give 4, so the cell shows which one won.
    ASSERT_EQ(RowFormula(3, "Sales / Costs").message, "");
    ASSERT_EQ(ColumnFormula(3, "Jan + Feb").message, "");
    Recalculate();
    EXPECT_EQ(RowCells(1), "10 30 40");
    EXPECT_EQ(RowCells(3), "2 2 2");  // the ratio row (47) wins over the total column (43)
    // In column 3 the row formula gives 40 - 20 - 1 = 19; the column formula would add 4 and 14.
    ASSERT_EQ(RowFormula(3, "Sales - Costs - 1").message, "");
    Recalculate();
    EXPECT_EQ(Cell(3, 3), "19");  // equal classes: the row formula (the column's would give 18)
}

TEST_F(Evaluation, AnUnknownReferenceMarksCellsAsErrorsOnce) {
    RowHeadings({"Sales", "Result"});
    Months(2);
    Values(1, {"1", "2"});
    ASSERT_EQ(RowFormula(2, "Sales + Nothing").message, "Unknown reference in formula ");
    formulas.evaluator().clearUnknownMet();
    Recalculate();
    EXPECT_EQ(RowCells(2), "error error");
    EXPECT_TRUE(formulas.evaluator().unknownMet());
    // The next run meets the same unknown name, yet the flag stays down after this reset.
    formulas.evaluator().clearUnknownMet();
    Recalculate();
    EXPECT_FALSE(formulas.evaluator().unknownMet());  // reported once
}

TEST_F(Evaluation, AFormulaInErrorMarksOnlyTheCellsItsClauseNames) {
    RowHeadings({"Sales", "Result"});
    Months(2);
    Values(1, {"1", "2"});
    // The clause is still honoured although the expression before it does not compile. Jan is
    // covered by no part and stays blank.
    ASSERT_EQ(RowFormula(2, "Sales * ) for Feb").message, "Error in formula");
    Recalculate();
    EXPECT_EQ(RowCells(2), "blank error");
}

TEST_F(Evaluation, FillRowsAndCommentCellsAreNotComputed) {
    RowHeadings({"Sales", "----", "Copy"});
    Months(2);
    Values(1, {"1", "2"});
    // A column formula is applied down the rows: in row 1, 1 * 10 replaces the typed 2.
    ASSERT_EQ(ColumnFormula(2, "Jan * 10").message, "");
    ASSERT_TRUE(sheet.addComment(3, 2, "note"));
    Recalculate();
    EXPECT_EQ(Cell(1, 2), "10");
    EXPECT_EQ(Cell(2, 2), "blank");
    EXPECT_EQ(Cell(3, 2), "blank");
}

}  // namespace
