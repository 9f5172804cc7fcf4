/*
 * Tests which rows and columns are marked for compiling again when a value or heading is entered,
 * and what compiling or storing then leaves behind. The marking tests call setCompileLevels with a
 * cursor place, add markRowHeading or markColumnHeadings where a heading changes, and read the
 * marks from the sheet's level arrays. The others go through the formula and heading stores and
 * look at states, cells, record bytes and dependents lists, also after a refused store.
 */
#include <gtest/gtest.h>

#include "support/FormulaSheet.h"

namespace {

using formula::Axis;
using formula::CursorPlace;
using testsupport::FormulaSheet;

// A line counts as marked at any level above zero, so the tests hold whichever level it was given.
struct CompileLevels : FormulaSheet {
    std::vector<int> MarkedRows() const {
        std::vector<int> rows;
        for (int r = 1; r <= sheet.rowCount; ++r)
            if (sheet.rowCompileLevel[std::size_t(r)] > 0) rows.push_back(r);
        return rows;
    }
    std::vector<int> MarkedColumns() const {
        std::vector<int> columns;
        for (int c = 1; c <= sheet.columnCount; ++c)
            if (sheet.columnCompileLevel[std::size_t(c)] > 0) columns.push_back(c);
        return columns;
    }
    // The tests pass 0 for the coordinate a heading's place doesn't have, and set headingEdit when
    // a heading rather than a cell is being typed.
    CursorPlace At(CursorPlace::Side side, int row, int column, bool headingEdit = false) {
        CursorPlace place;
        place.side = side;
        place.row = row;
        place.column = column;
        place.headingEdit = headingEdit;
        return place;
    }
};

// Row 4's formula, A * 2, names a row but holds no list, so it stays unmarked in all three cases.
// The third case expects no marks, so none may be left over from the two before it.
TEST_F(CompileLevels, AValueInTheLastRowMarksTheRowListFormulas) {
    RowHeadings({"A", "B", "Total", "Other"});
    ColumnHeadings({"Jan", "Sum"});
    ASSERT_EQ(RowFormula(3, "@Total").message, "");
    ASSERT_EQ(RowFormula(4, "A * 2").message, "");
    ASSERT_EQ(ColumnFormula(2, "@Total").message, "");
    const std::vector<std::tuple<int, int, std::vector<int>, std::vector<int>>> cases = {
        {4, 1, {3}, {}},  // last row: the row formula with a list
        {1, 2, {}, {2}},  // last column: the column formula with a list
        {2, 1, {}, {}},   // neither
    };
    for (const auto& [row, column, rows, columns] : cases) {
        formulas.levels().setCompileLevels(false, At(CursorPlace::Side::Cells, row, column));
        EXPECT_EQ(MarkedRows(), rows) << row << "," << column;
        EXPECT_EQ(MarkedColumns(), columns) << row << "," << column;
        model.log.commitEntry();
    }
}

// In both cases the marked rows are the unbroken run that shared the edited row's old indent. In
// the first sheet all four rows stand at 0; in the second only rows 2 to 4 stand at 2, so Sales
// and Total are left alone.
TEST_F(CompileLevels, IndentChangesMarkTheOutlineBlock) {
    RowHeadings({"Sales", "East", "West", "Total"});
    formulas.levels().setCompileLevels(false, At(CursorPlace::Side::Rows, 2, 0, true));
    formulas.levels().markRowHeading(2, "  East", 2, false);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(sheet.rows[2].indent, 0);  // put back until the heading is stored
    model.log.commitEntry();

    sheet.newWorksheet();
    RowHeadings({"Sales", "  East", "  West", "  North", "Total"});
    formulas.levels().setCompileLevels(false, At(CursorPlace::Side::Rows, 3, 0, true));
    formulas.levels().markRowHeading(3, "    West", 4, false);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{2, 3, 4}));
    model.log.commitEntry();
}

TEST_F(CompileLevels, AGroupHeadingMarksEachColumnAndItsIntersectionDependents) {
    RowHeadings({"Sales", "Pick"});
    ColumnHeadings({"A", "B", "C", "D", "E", "F"});
    ASSERT_EQ(RowFormula(2, "Sales IN D").message, "");
    formulas.levels().setCompileLevels(false, At(CursorPlace::Side::Columns, 0, 3, true));
    // Column D is column 4, inside the 3 to 6 that the group heading covers, so the row formula
    // reading it is marked as well.
    formulas.levels().markColumnHeadings(3, 6, "Quarter");
    EXPECT_EQ(MarkedColumns(), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(MarkedRows(), (std::vector<int>{2}));  // it reads an intersection in column D
    model.log.commitEntry();
}

TEST_F(CompileLevels, AnUnknownHeadingResolvesOnceItIsTyped) {
    RowHeadings({"Sales", "Result"});
    ColumnHeadings({"Jan"});
    Value(1, 1, "3");
    ASSERT_EQ(RowFormula(2, "Sales + Costs").message, "Unknown reference in formula ");
    // Storing a heading compiles formulas in error again.
    Grow(3, 0);
    ASSERT_TRUE(formulas.storeRowHeading(At(CursorPlace::Side::Rows, 3, 0, true), 3, "Costs"));
    // Row 2 was not typed again: its failed formula was kept and now finds Costs. With 3 in Sales
    // and 4 in Costs it gives 7.
    EXPECT_EQ(State(Axis::Row, 2), formula::state::COMPILED);
    Value(3, 1, "4");
    Recalculate();
    EXPECT_EQ(Cell(2, 1), "7");
}

TEST_F(CompileLevels, AListReachingBelowItsRowIsCompiledTwiceAfterAGet) {
    RowHeadings({"Total", "A", "B"});
    ColumnHeadings({"Jan"});
    Values(2, {"1"});
    Values(3, {"2"});
    // As a file leaves it: the text only.
    sheet.rows[1].formulaSource = model.memory.text.store("@Total");
    int compiled = 0;
    // The sheet has a single formula, so a count of 2 means it was compiled twice. Its list is
    // rows 2 and 3, which gives 1 + 2 = 3.
    formulas.compileAll([&](int) { ++compiled; });
    EXPECT_EQ(compiled, 2);  // pass 1, then pass 2 because the list ends below row 1
    Recalculate();
    EXPECT_EQ(Cell(1, 1), "3");
}

TEST_F(CompileLevels, RenamingAHeadingCompilesTheIntersectionsAgain) {
    RowHeadings({"Sales", "Costs", "Pick"});
    ColumnHeadings({"Jan", "Copy"});
    Values(1, {"5"});
    Values(2, {"9"});
    ASSERT_EQ(ColumnFormula(2, "Sales IN Jan").message, "");
    Recalculate();
    // An intersection gives the same cell in every row: row 3 has no value of its own in Jan, yet
    // shows the 5 of Sales.
    EXPECT_EQ(Cell(3, 2), "5");
    // Row 2 takes the name: the column formula now finds two rows of that name.
    ASSERT_TRUE(formulas.storeRowHeading(At(CursorPlace::Side::Rows, 2, 0, true), 2, "Sales"));
    EXPECT_EQ(State(Axis::Column, 2), formula::state::ERROR);  // ambiguous now
}

TEST_F(CompileLevels, AHeadingMarksRowsMatchedAtEveryStepOfItsOutlinePath) {
    RowHeadings({"Region", "  East", "    Cash", "Other"});
    ColumnHeadings({"Jan", "Pick"});
    ASSERT_EQ(ColumnFormula(2, "Region East IN Jan").message, "");  // reads row 2
    formulas.levels().setCompileLevels(false, At(CursorPlace::Side::Rows, 4, 0, true));
    EXPECT_TRUE(MarkedColumns().empty());
    // "Region East Cash" passes through row 2 on its way to row 3.
    formulas.levels().markRowHeading(4, "Region East Cash", 0, false);
    EXPECT_EQ(MarkedColumns(), (std::vector<int>{2}));
    model.log.commitEntry();
}

struct SmallMemory : FormulaSheet {
    SmallMemory() : FormulaSheet(model::PoolSizes{900, 64}) {}
};

TEST_F(SmallMemory, RunningOutWhileStoringAFormulaKeepsThePreviousOne) {
    RowHeadings({"Sales", "Costs", "Profit"});
    ColumnHeadings({"Jan"});
    ASSERT_EQ(RowFormula(3, "Sales - Costs").message, "");
    std::vector<std::uint8_t> before = RecordBytes(Axis::Row, 3);
    // Fill the text heap, then try a longer formula.
    while (model.memory.text.allocate(20) != model::EMPTY_TEXT) {}
    // The loop ends on a refused allocation, so the flag is set back to true and the failure
    // reported next is the store's own.
    model.memory.flags.allocationOk = true;
    const formula::StoreOutcome outcome = RowFormula(3, "Sales - Costs - Sales - Costs - Sales * 2");
    EXPECT_FALSE(outcome.stored);
    EXPECT_EQ(outcome.message, "Not enough memory available");
    std::vector<std::uint8_t> after = RecordBytes(Axis::Row, 3);
    before[5] = after[5] = 0;  // the compile count starts again with every entry
    EXPECT_EQ(after, before);
    EXPECT_EQ(model.memory.text.text(sheet.rows[3].formulaSource), "Sales - Costs");
    // Row 1 still lists row 3 once, although the refused formula names Sales three times.
    EXPECT_EQ(Pairs(formula::Owner::Row, 1), (std::vector<std::pair<int, int>>{{0, 3}}));
}

TEST_F(CompileLevels, AFullDependentsListRefusesTheFormula) {
    // 126 pairs fill a list: 126 row formulas all naming the same row.
    std::vector<std::string> headings = {"Base"};
    for (int r = 2; r <= 128; ++r) headings.push_back("R" + std::to_string(r));
    RowHeadings(headings);
    ColumnHeadings({"Jan"});
    for (int r = 2; r <= 127; ++r) ASSERT_EQ(RowFormula(r, "Base + 1").message, "") << r;
    // Rows 2 to 127 have filled the list of row 1. Row 128 first gets a formula that works, naming
    // row 2, so that there is something to keep when the 127th pair is refused.
    ASSERT_EQ(RowFormula(128, "R2").message, "");
    const formula::StoreOutcome outcome = RowFormula(128, "Base * 2");
    EXPECT_FALSE(outcome.stored);
    EXPECT_EQ(outcome.message, "Variable or heading used too many times");
    EXPECT_EQ(model.memory.text.text(sheet.rows[128].formulaSource), "R2");
    EXPECT_EQ(Pairs(formula::Owner::Row, 1).size(), 126u);
    EXPECT_EQ(Pairs(formula::Owner::Row, 2), (std::vector<std::pair<int, int>>{{0, 128}}));
}

}  // namespace
