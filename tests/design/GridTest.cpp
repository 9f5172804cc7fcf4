/*
 * Checks how a worksheet is drawn, and how a block of a screen image is moved. The drawing tests
 * start the program on a scripted terminal, change its working sheet directly, call a full redraw
 * for a cursor row and column, and then read back the terminal's text and the grid's slot
 * positions. The scrolling tests need no program: they fill a bare screen image with letters and
 * compare the rectangle after each move.
 */
#include <gtest/gtest.h>

#include "decimal/NumberFormat.h"
#include "design/Grid.h"
#include "support/ScriptedRun.h"
#include "support/ScreenText.h"

namespace {

using testing_support::Shown;

using decimal::parseDecimal;

struct GridFixture : testing::Test {
    // The sheet belongs to the program, so it can be fetched and the grid built on it only after
    // StartUp has succeeded.
    testing_support::ScriptedRun run;
    model::Worksheet* sheet = nullptr;
    std::unique_ptr<design::Grid> grid;

    // A colour display has no gap column; one without colour has.
    explicit GridFixture(bool colour = true) : run(colour) {}
    void SetUp() override {
        ASSERT_TRUE(run.program->StartUp());
        sheet = &run.program->WorkingCopyForTests()->sheet;
        // The gap follows the display chosen in the constructor; slot and line positions in the
        // tests depend on it.
        sheet->columnGap = run.program->Shell().ColumnGap;
        sheet->newWorksheet();
        grid = std::make_unique<design::Grid>(run.program->Console(), run.program->Tables(), *sheet);
    }
    void TearDown() override { run.program->End(); }
    std::string Line(int line) { return run.terminal->rowText(line); }
    // Grows the sheet to reach the cell first. A nonzero format is set on the whole column, while
    // 0 leaves the column's format alone.
    void Value(int row, int column, const char* text, decimal::FormatCode format = 0) {
        sheet->growTo(row, column, model::GrowPlace::CellArea);
        if (format) sheet->columns[std::size_t(column)].format = format;
        sheet->writeCell(row, column, parseDecimal(text));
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
    EXPECT_EQ(Shown(Line(1), 0, 9), "Sales    ");
    EXPECT_EQ(Shown(Line(2), 0, 9), "  East   ");
    // Column 1: minimum width 7, the value 1,235 right-aligned before its space, then the bar.
    EXPECT_EQ(Shown(Line(2), 9, 8), " 1,235 │");
    EXPECT_EQ(Shown(Line(1), 9, 8), std::string(7, ' ') + "│");
    // Slot 1 starts at screen column 9 and is 8 wide, so column 16 holds its bar.
    EXPECT_EQ(run.terminal->cellAt(2, 9 + 7).attribute, console::ColourSetBytes(1)[28]);
}

TEST_F(GridFixture, AValueOfTwelveCharactersMakesASlotOfThirteen) {
    // Eleven digits and the space after them make twelve characters; the bar is the thirteenth.
    Value(1, 1, "12345678901", 0x10);
    Value(1, 2, "5");
    grid->FullRedraw(1, 1);
    EXPECT_EQ(grid->slotColumn(2) - grid->slotColumn(1), 13);
    EXPECT_EQ(Shown(Line(1), 9, 13), "12345678901 │");
}

TEST_F(GridFixture, HeadingLinesAndAGroupOverThreeColumns) {
    sheet->growTo(1, 3, model::GrowPlace::CellArea);
    sheet->storeColumnHeadings(1, {"Jan", "", ""});
    sheet->storeColumnHeadings(2, {"Feb", "", ""});
    sheet->storeColumnHeadings(3, {"Mar", "", ""});
    sheet->storeGroupHeading(2, 1, 3, "-1985-", nullptr);
    sheet->headingLineCount = 2;
    grid->FullRedraw(1, 1);
    const std::string top = Shown(Line(0), 9, 24);
    EXPECT_EQ(top, "-------- 1985 ---------│");
    EXPECT_EQ(Shown(Line(1), 0, 9), "Headings ");
    EXPECT_EQ(Shown(Line(1), 9, 8), "  Jan  │");
    EXPECT_EQ(grid->firstCellLine(), 2);
}

TEST_F(GridFixture, FillRowsAndCommentsCoverTheirSlots) {
    sheet->growTo(3, 3, model::GrowPlace::CellArea);
    sheet->storeRowHeading(2, "----");
    // This value must not show: the 17-character comment starts in slot 1 and runs over slot 2
    // into slot 3.
    Value(3, 2, "9");
    sheet->addComment(3, 1, "a note over slots");
    grid->FullRedraw(1, 1);
    // The fill covers the 9 heading characters and three slots of 8, bars included.
    EXPECT_EQ(Shown(Line(2), 0, 33), std::string(33, '-'));
    EXPECT_EQ(Shown(Line(3), 9, 24), "a note over slots      │");
}

TEST_F(GridFixture, TheCursorRowIsKeptOnTheScreen) {
    // The redraws build on each other, as the grid keeps its first row between them. With 22 rows
    // shown, row 40 at the bottom puts 40 - 22 + 1 = 19 at the top; a cursor above the window
    // becomes its first row.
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
    EXPECT_EQ(Shown(Line(2), 0, 10), "Sales     ");
    EXPECT_EQ(grid->slotColumn(1), 10);
}

}  // namespace

namespace {

// A 4x3 rectangle at lines 2-4, columns 10-13 holding the letters a..l row by row.
struct ScrollFixture : testing::Test {
    console::ScreenImage image{};
    void SetUp() override {
        std::fill(image.characters.begin(), image.characters.end(), std::uint8_t('.'));
        char letter = 'a';
        for (int row = 2; row <= 4; ++row)
            for (int column = 10; column <= 13; ++column)
                image.characters[std::size_t(image.at(row, column))] = std::uint8_t(letter++);
    }
    // Reads the rectangle back line by line, ending each with a slash, so blanks at a line's end
    // stay visible in a comparison.
    std::string Rect() {
        std::string text;
        for (int row = 2; row <= 4; ++row) {
            for (int column = 10; column <= 13; ++column)
                text += char(image.characters[std::size_t(image.at(row, column))]);
            text += '/';
        }
        return text;
    }
};

TEST_F(ScrollFixture, MovesTheRectangleInEachDirection) {
    struct Case {
        design::ScrollDirection direction;
        int n;
        const char* expected;
    };
    // A count of 0 changes nothing, and 9, more than the width of 4, blanks the whole rectangle.
    const Case cases[] = {
        {design::ScrollDirection::Up, 1, "efgh/ijkl/    /"},   {design::ScrollDirection::Down, 2, "    /    /abcd/"},
        {design::ScrollDirection::Left, 1, "bcd /fgh /jkl /"}, {design::ScrollDirection::Right, 3, "   a/   e/   i/"},
        {design::ScrollDirection::Up, 0, "abcd/efgh/ijkl/"},   {design::ScrollDirection::Left, 9, "    /    /    /"},
    };
    for (const Case& c : cases) {
        // Each case needs fresh letters, because the previous one scrolled the same image.
        SetUp();
        design::ScrollRectangle(image, c.direction, c.n, 2, 4, 10, 13, 7);
        EXPECT_EQ(Rect(), c.expected) << int(c.direction) << " by " << c.n;
        EXPECT_EQ(image.characters[std::size_t(image.at(2, 9))], '.');  // outside stays
    }
}

TEST_F(ScrollFixture, UncoveredCellsTakeTheFillAttribute) {
    design::ScrollRectangle(image, design::ScrollDirection::Up, 1, 2, 4, 10, 13, 7);
    EXPECT_EQ(image.attributes[std::size_t(image.at(4, 11))], 7);
    EXPECT_EQ(image.attributes[std::size_t(image.at(2, 11))], 0);
}

}  // namespace
