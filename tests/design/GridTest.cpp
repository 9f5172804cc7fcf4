#include <gtest/gtest.h>

#include "decimal/NumberFormat.h"
#include "design/Grid.h"
#include "support/ScriptedRun.h"

namespace {

using decimal::parseDecimal;

struct GridFixture : testing::Test {
    testing_support::ScriptedRun run;
    model::Worksheet* sheet = nullptr;
    std::unique_ptr<design::Grid> grid;

    // A colour display has no gap column; one without colour has.
    explicit GridFixture(bool colour = true) : run(colour) {}
    void SetUp() override {
        ASSERT_TRUE(run.program->StartUp());
        sheet = &run.program->WorkingCopy()->sheet;
        sheet->columnGap = run.program->Shell().ColumnGap;
        sheet->newWorksheet();
        grid = std::make_unique<design::Grid>(run.program->Console(), run.program->Tables(), *sheet);
    }
    void TearDown() override { run.program->End(); }
    std::string Line(int line) { return run.terminal->rowText(line); }
    void Value(int row, int column, const char* text, decimal::FormatCode format = 0) {
        sheet->growTo(row, column, model::GrowPlace::CellArea);
        if (format) sheet->columns[std::size_t(column)].format = format;
        const decimal::Decimal value = parseDecimal(text);
        sheet->setCell(row, column, value);
        sheet->noteValueWidthChanged(row, column, decimal::valueWidth(value, sheet->effectiveFormat(row, column)));
    }
};

TEST_F(GridFixture, ANewWorksheetShowsOnlyTheHeadingsCorner) {
    grid->FullRedraw(1, 1);
    EXPECT_EQ(Line(0), "Headings" + std::string(72, ' '));
    EXPECT_EQ(Line(1), std::string(80, ' '));
    EXPECT_EQ(Line(5), std::string(80, ' '));  // slots past the sheet are laid out but blank
    EXPECT_EQ(grid->lastShownColumn(), 8);
    EXPECT_EQ(grid->lastShownRow(), 22);
}

TEST_F(GridFixture, RowsHeadingsValuesAndBars) {
    sheet->growTo(2, 2, model::GrowPlace::CellArea);
    sheet->storeRowHeading(1, "Sales");
    sheet->storeRowHeading(2, "  East");
    Value(2, 1, "1234.5");
    grid->FullRedraw(1, 1);
    EXPECT_EQ(Line(1).substr(0, 9), "Sales    ");
    EXPECT_EQ(Line(2).substr(0, 9), "  East   ");
    // Column 1: minimum width 7, the value 1,235 right-aligned before its space, then the bar.
    EXPECT_EQ(Line(2).substr(9, 8), " 1,235 \xB3");
    EXPECT_EQ(Line(1).substr(9, 8), std::string(7, ' ') + "\xB3");
    EXPECT_EQ(run.terminal->cellAt(2, 9 + 7).attribute, console::ColourSetBytes(1)[28]);
}

TEST_F(GridFixture, AValueOfTwelveCharactersMakesASlotOfThirteen) {
    Value(1, 1, "12345678901", 0x10);
    Value(1, 2, "5");
    grid->FullRedraw(1, 1);
    EXPECT_EQ(grid->slotColumn(2) - grid->slotColumn(1), 13);
    EXPECT_EQ(Line(1).substr(9, 13), "12345678901 \xB3");
}

TEST_F(GridFixture, HeadingLinesAndAGroupOverThreeColumns) {
    sheet->growTo(1, 3, model::GrowPlace::CellArea);
    sheet->storeColumnHeadings(1, {"Jan", "", ""});
    sheet->storeColumnHeadings(2, {"Feb", "", ""});
    sheet->storeColumnHeadings(3, {"Mar", "", ""});
    sheet->storeGroupHeading(2, 1, 3, "-1985-", nullptr);
    sheet->headingLineCount = 2;
    grid->FullRedraw(1, 1);
    const std::string top = Line(0).substr(9, 24);
    EXPECT_EQ(top, "-------- 1985 ---------\xB3");
    EXPECT_EQ(Line(1).substr(0, 9), "Headings ");
    EXPECT_EQ(Line(1).substr(9, 8), "  Jan  \xB3");
    EXPECT_EQ(grid->firstCellLine(), 2);
}

TEST_F(GridFixture, FillRowsAndCommentsCoverTheirSlots) {
    sheet->growTo(3, 3, model::GrowPlace::CellArea);
    sheet->storeRowHeading(2, "----");
    Value(3, 2, "9");
    sheet->addComment(3, 1, "a note over slots");
    grid->FullRedraw(1, 1);
    EXPECT_EQ(Line(2).substr(0, 33), std::string(33, '-'));
    EXPECT_EQ(Line(3).substr(9, 24), "a note over slots      \xB3");
}

TEST_F(GridFixture, TheCursorRowIsKeptOnTheScreen) {
    grid->FullRedraw(40, 1);
    EXPECT_EQ(grid->lastShownRow(), 40);
    EXPECT_EQ(grid->firstShownRow(), 19);
    grid->FullRedraw(41, 1);  // one row further scrolls by exactly one row
    EXPECT_EQ(grid->firstShownRow(), 20);
    grid->FullRedraw(5, 1);
    EXPECT_EQ(grid->firstShownRow(), 5);
}

TEST_F(GridFixture, TheCursorColumnIsKeptOnTheScreen) {
    sheet->growTo(1, 30, model::GrowPlace::CellArea);
    grid->FullRedraw(1, 1);
    EXPECT_EQ(grid->lastShownColumn(), 8);  // 9 + 8 slots of 8 = 73; a ninth would end at 81
    grid->FullRedraw(1, 12);
    EXPECT_EQ(grid->lastShownColumn(), 12);
    EXPECT_EQ(grid->firstShownColumn(), 5);
}

struct MonochromeGrid : GridFixture {
    MonochromeGrid() : GridFixture(false) {}
};

TEST_F(MonochromeGrid, TheGapPutsABlankLineAndColumnBeforeTheCells) {
    sheet->growTo(1, 1, model::GrowPlace::CellArea);
    sheet->storeRowHeading(1, "Sales");
    grid->FullRedraw(1, 1);
    EXPECT_EQ(grid->firstCellLine(), 2);
    EXPECT_EQ(Line(1), std::string(80, ' '));
    EXPECT_EQ(Line(2).substr(0, 10), "Sales     ");
    EXPECT_EQ(grid->slotColumn(1), 10);
}

}  // namespace
