// The formula computing a cell, as a cell formula of a workbook: written only where it computes the
// very value the cell holds when blanks count as zero, left to right as ours computes.
#include "formula/CellFormulas.h"

#include <gtest/gtest.h>

#include "support/FormulaSheet.h"

namespace {

using testsupport::FormulaSheet;

struct CellFormulasTest : FormulaSheet {
    CellFormulasTest() {
        RowHeadings({"A", "B", "Blank", "Result"});
        ColumnHeadings({"Jan", "Feb", "Mar"});
        Values(1, {"6", "8", "10"});
        Values(2, {"4", "2", "5"});
    }

    // What the cell gets: its formula, "value" or "none".
    std::string Translated(int row, int column) {
        const formula::CellNaming naming{
            [](int r, int c, bool fixed) {
                return std::string(fixed ? "$" : "") + "r" + std::to_string(r) + "c" + std::to_string(c);
            },
            [](int variable) { return "v" + std::to_string(variable); },
        };
        formula::CellFormulas cellFormulas(model, formulas.evaluator(), naming);
        std::string text;
        switch (cellFormulas.translate(row, column, text)) {
            case formula::Translation::Formula: return text;
            case formula::Translation::Value: return "value";
            case formula::Translation::None: return "none";
        }
        return "";
    }
};

TEST_F(CellFormulasTest, OperatorsKeepTheOrderOursComputesIn) {
    Variable(1, "Rate", "5", decimal::FORMAT_PERCENT);
    Variable(2, "Empty");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A+B*2", "(r1c2+r2c2)*2"},
        {"A-(B-1)", "r1c2-(r2c2-1)"},
        {"A*(B+1)", "r1c2*(r2c2+1)"},
        {"A/B/2", "r1c2/r2c2/2"},
        {"-A*B", "-r1c2*r2c2"},
        {"A*-B", "r1c2*(-r2c2)"},
        {"A-(-B)", "r1c2-(-r2c2)"},
        {"A*50%", "r1c2*(50/100)"},
        {"A*Rate", "r1c2*v1"},
        {"A IN Mar + B", "$r1c3+r2c2"},
        {"A + Blank", "r1c2+r3c2"},    // a blank beside a value counts as zero in both
        {"@Total", "SUM(r1c2:r3c2)"},  // the rows above, blank or not
        {"@Avg", "AVERAGE(r1c2:r3c2)"},
        {"@Max", "MAX(r1c2:r3c2)"},
        {"@Prev A", "r1c1"},
        {"@Cum B", "SUM(r2c1:r2c2)"},
        {"@Grow by 10%", "r4c1+r4c1*(10/100)"},
        {"@Grow by B", "r4c1+r2c2"},
        {"A for Feb; B", "r1c2"},
        {"A for Jan; B", "r2c2"},
        // Where ours gives what no cell formula over these cells gives, the value is written.
        {"(Blank + 5) + A", "r3c2+5+r1c2"},
        {"(Blank + 5) * A + B", "value"},  // a product with a blank is blank in ours, 40 there
        {"@NPV of A at 10%", "none"},      // only its first column holds a value
        {"A*Empty + B", "value"},          // a variable without a value has no name
    };
    Value(4, 1, "1");  // the first column's value, for the keywords that walk back to it
    for (const auto& [text, expected] : cases) {
        ASSERT_EQ(RowFormula(4, text).message, "") << text;
        Recalculate();
        if (text.starts_with("@Grow")) Value(4, 1, "1");  // a grow leaves its first column as typed
        Recalculate();
        EXPECT_EQ(Translated(4, 2), expected) << text;
    }
}

TEST_F(CellFormulasTest, APercentResultIsShownAHundredTimes) {
    sheet.rows[4].format = decimal::FORMAT_PERCENT;
    ASSERT_EQ(RowFormula(4, "B/A").message, "");
    Recalculate();
    EXPECT_EQ(Cell(4, 2), "25");
    EXPECT_EQ(Translated(4, 2), "r2c2/r1c2*100");
    // A percent cell is read as its hundredth part.
    ASSERT_EQ(RowFormula(3, "Result * 2").message, "");
    Recalculate();
    EXPECT_EQ(Translated(3, 2), "r4c2/100*2");
}

TEST_F(CellFormulasTest, CellsNoFormulaComputesGetNothing) {
    ASSERT_EQ(RowFormula(4, "@Grow by 10%").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 1), "none");  // left as typed (blank): no start value
    EXPECT_EQ(Translated(1, 2), "none");  // a typed value
    ASSERT_EQ(RowFormula(4, "Blank * 2").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 2), "none");  // blank: nothing to write
    ASSERT_EQ(RowFormula(4, "A / 0").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 2), "none");  // an error is written as one
}

TEST_F(CellFormulasTest, ColumnFormulasAndTheStrongerOfTwo) {
    ColumnHeading(4, "Total");
    ASSERT_EQ(ColumnFormula(4, "@Total").message, "");
    ASSERT_EQ(RowFormula(4, "A - B").message, "");
    Recalculate();
    EXPECT_EQ(Translated(1, 4), "SUM(r1c1:r1c3)");
    // The row's subtraction (class 43) and the column's total (43): the row wins the tie.
    EXPECT_EQ(Translated(4, 4), "r1c4-r2c4");
}

TEST_F(CellFormulasTest, APresentValueTakesItsFirstCashValueUndiscounted) {
    ASSERT_EQ(RowFormula(4, "@NPV of A at 10%").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 1), "r1c1+NPV(10/100,r1c2:r1c3)");
    ASSERT_EQ(RowFormula(4, "@NPV of A at B").message, "");  // a rate that changes along the row
    Recalculate();
    EXPECT_EQ(Translated(4, 1), "value");
}

TEST_F(CellFormulasTest, APaymentIsTheStandardFunctionsAndRepeatsAlongTheLine) {
    ASSERT_EQ(RowFormula(4, "@Payment on 1000 over 2 at 10%").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 1), "PMT(10/100,2,-1000)");
    EXPECT_EQ(Translated(4, 2), "r4c1");
    EXPECT_EQ(Translated(4, 3), "none");  // paid after two periods: blank
}

}  // namespace
