#include <gtest/gtest.h>

#include "support/FormulaSheet.h"

namespace {

using testsupport::FormulaSheet;

struct Recalculation : FormulaSheet {
    std::vector<std::pair<std::string, bool>> warnings;
    int announced = 0;
    int waits = 0;
    std::uint32_t clock = 0;
    std::uint32_t tickStep = 0;  // ticks that pass during one recalculation

    Recalculation() { Listen(true); }
    // The clock moves on at every look; without the wait hook it is looked at only at the start
    // and at the end of a run.
    void Listen(bool wait) {
        formula::RecalcFeedback feedback;
        feedback.ticks = [this] {
            const std::uint32_t now = clock;
            clock += tickStep;
            return now;
        };
        feedback.showRecalculating = [this] { ++announced; };
        if (wait) feedback.pleaseWait = [this] { ++waits; };
        feedback.circularWarning = [this](const std::string& text, bool beep) { warnings.emplace_back(text, beep); };
        formulas.recalculator().setFeedback(feedback);
    }
};

TEST_F(Recalculation, WalkingRowFormulasCalculateColumnsFirstAndAWalkingColumnSwitchesBack) {
    RowHeadings({"Sales", "Grown"});
    ColumnHeadings({"Jan", "Feb", "Cum"});
    ASSERT_EQ(RowFormula(2, "@Grow by 10%").message, "");
    formulas.recalculator().rebuildOrder();
    EXPECT_EQ(formulas.recalculator().direction(), 1);
    ASSERT_EQ(ColumnFormula(3, "@Cum Feb").message, "");
    formulas.recalculator().rebuildOrder();
    EXPECT_EQ(formulas.recalculator().direction(), 0);
}

TEST_F(Recalculation, ReorderingRowsWhileColumnsWalkWarns) {
    RowHeadings({"Profit", "Sales"});
    ColumnHeadings({"Jan", "Feb", "Cum"});
    ASSERT_EQ(ColumnFormula(3, "@Cum Feb").message, "");
    ASSERT_EQ(RowFormula(1, "Sales * 2").message, "");
    formulas.recalculator().rebuildOrder();
    EXPECT_EQ(formulas.recalculator().direction(), 0);
    EXPECT_EQ(formulas.recalculator().rowAt(2), 1);  // Profit moved after Sales
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first.substr(37, 7), "row   1");
}

TEST_F(Recalculation, LinesAreOrderedAfterTheLinesTheyRead) {
    RowHeadings({"Profit", "Sales", "Costs"});
    ColumnHeadings({"Jan"});
    Values(2, {"10"});
    ASSERT_EQ(RowFormula(1, "Sales - Costs").message, "");
    ASSERT_EQ(RowFormula(3, "Sales / 2").message, "");
    Recalculate();
    EXPECT_EQ(Cell(1, 1), "5");  // Costs was computed before Profit
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Recalculation, AListIsTotalledAfterTheMembersAFormulaComputes) {
    RowHeadings({"Sum", "Items", "  A", "  B"});
    ColumnHeadings({"Jan", "Feb"});
    Values(3, {"1", "2"});
    ASSERT_EQ(RowFormula(1, "@Total Items").message, "");
    ASSERT_EQ(RowFormula(4, "A * 10").message, "");
    Recalculate();  // once: B must be computed before the total that lists it
    EXPECT_EQ(RowCells(1), "11 22");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Recalculation, ACycleWarnsOncePerRebuildAndBeepsOnlyTheFirstTime) {
    RowHeadings({"A", "B"});
    ColumnHeadings({"Jan"});
    ASSERT_EQ(RowFormula(1, "B + 1").message, "");
    ASSERT_EQ(RowFormula(2, "A + 1").message, "");
    Recalculate();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first.substr(0, 41), "Possible circular formulas involving row ");
    EXPECT_EQ(warnings[0].first.substr(44), ", you may recalculate using F5");
    EXPECT_TRUE(warnings[0].second);
    Recalculate();  // the counter is still above 0: the order is built again and warns again
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_FALSE(warnings[1].second);
}

TEST_F(Recalculation, ASingleNpvIsComputedInTwoPasses) {
    RowHeadings({"Cash", "Value"});
    ColumnHeadings({"Y1", "Y2"});
    ASSERT_EQ(RowFormula(2, "@NPV of Cash at 10%").message, "");
    EXPECT_EQ(sheet.rows[2].lineKind, formula::keyword::NPV);
    Values(1, {"100", "110"});
    const long before = formulas.evaluator().cellsComputed();
    Recalculate();
    EXPECT_EQ(formulas.evaluator().cellsComputed() - before, 4);  // two cells of the row, twice
    EXPECT_EQ(Cell(2, 1), "200");
    EXPECT_EQ(Cell(2, 2), "blank");
    ASSERT_EQ(RowFormula(2, "@NPV of Cash at 10% + 1").message, "");
    const long oneFormula = formulas.evaluator().cellsComputed();
    Recalculate();
    EXPECT_EQ(formulas.evaluator().cellsComputed() - oneFormula, 2);  // no longer a lone "@NPV"
}

TEST_F(Recalculation, WithoutFormulasNothingIsComputed) {
    RowHeadings({"A"});
    ColumnHeadings({"Jan"});
    Value(1, 1, "3");
    Recalculate();
    EXPECT_EQ(sheet.formulasExist, 0);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(Cell(1, 1), "3");
}

TEST_F(Recalculation, ASlowRunAnnouncesTheNext) {
    RowHeadings({"A", "B"});
    ColumnHeadings({"Jan"});
    ASSERT_EQ(RowFormula(2, "A * 2").message, "");
    Listen(false);
    const std::vector<std::pair<std::uint32_t, bool>> cases = {{18, false}, {19, true}};
    for (const auto& [ticks, slow] : cases) {
        tickStep = ticks;
        formulas.recalculate(true, true);
        EXPECT_EQ(formulas.recalculator().lastRunSlow(), slow) << ticks;
        tickStep = 0;
        announced = 0;
        sheet.recalcNeeded = true;
        formulas.recalculate(false, true);
        EXPECT_EQ(announced, slow ? 1 : 0) << ticks;
    }
}

TEST_F(Recalculation, ARunLongerThanASecondAsksTheUserToWait) {
    RowHeadings({"A", "B", "C"});
    ColumnHeadings({"Jan"});
    ASSERT_EQ(RowFormula(2, "A * 2").message, "");
    Recalculate();
    EXPECT_EQ(waits, 0);
    tickStep = 10;  // every look at the clock finds 10 more ticks
    Recalculate();
    EXPECT_GT(waits, 0);
}

TEST_F(Recalculation, AnIntersectionReadsACellComputedByAColumnFormula) {
    RowHeadings({"Rate", "Sales", "Taxed"});
    ColumnHeadings({"Jan", "Feb", "Base"});
    Values(2, {"100", "200"});
    ASSERT_EQ(ColumnFormula(3, "Jan * 2").message, "");  // Base column: 2 x Jan
    ASSERT_EQ(RowFormula(3, "Sales * Rate IN Base").message, "");
    Value(1, 1, "0.5");
    Recalculate();
    EXPECT_EQ(Cell(1, 3), "1");
    EXPECT_EQ(RowCells(3), "100 200 200");  // the ratio row wins over the Base column
}

// A formula with a clause is chosen cell by cell, one without it once for its whole line; in the
// total column the column's formula wins over each of them.
TEST_F(Recalculation, PartsWithClausesAreChosenForEachCell) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sales * 2 for Jan, Feb; Sales", "20 40 30 51"},
        {"Sales * 2 except Feb; Sales", "20 20 60 81"},
        {"Sales * 2", "20 40 60 81"},
    };
    RowHeadings({"Sales", "Double"});
    ColumnHeadings({"Jan", "Feb", "Mar", "Total"});
    Values(1, {"10", "20", "30"});
    ASSERT_EQ(ColumnFormula(4, "Jan + Mar + 1").message, "");
    for (const auto& [text, expected] : cases) {
        ASSERT_EQ(RowFormula(2, text).message, "") << text;
        Recalculate();
        EXPECT_EQ(RowCells(1), "10 20 30 41") << text;
        EXPECT_EQ(RowCells(2), expected) << text;
    }
}

// Column after column, the rows' different rates take turns: each keeps its own.
TEST_F(Recalculation, PercentRatesTakingTurnsKeepTheirValues) {
    RowHeadings({"A", "B", "C"});
    ColumnHeadings({"Jan", "Feb", "Mar"});
    Values(1, {"100"});
    Values(2, {"100"});
    ASSERT_EQ(RowFormula(1, "@Grow by 10%").message, "");
    ASSERT_EQ(RowFormula(2, "@Grow by 20%").message, "");
    ASSERT_EQ(RowFormula(3, "A * 5% + B * 20%").message, "");
    for (int run = 0; run < 2; ++run) {
        Recalculate();
        EXPECT_EQ(RowCells(1), "100 110 121");
        EXPECT_EQ(RowCells(2), "100 120 144");
        EXPECT_EQ(RowCells(3), "21 25.1 30.01");  // (A * 5% + B) * 20%, strictly left to right
    }
}

}  // namespace
