/*
 * Drives a worksheet through growth, trimming, headings, searches, views, value widths and full
 * pools, then checks what the model holds. The fixture gives each of its tests a fresh model, and
 * its helpers grow the sheet before they store, because a cell outside it cannot be written.
 * Searches leave their answer in the sheet's one matches record, so the helpers copy it out before
 * the next search. The shortage tests use pools so small that a chosen call must fail, and check
 * that the earlier contents survive. The last test mixes random structural changes with writes and
 * compares two ways of reading the same cells.
 */
#include <gtest/gtest.h>

#include <optional>

#include "decimal/NumberFormat.h"
#include "model/Model.h"
#include "model/ReuseBuffer.h"
#include "model/Snapshot.h"

namespace {

using namespace model;
using decimal::parseDecimal;

struct SheetFixture : testing::Test {
    // The model must stay declared before sheet, which refers to a part of it.
    Model model{PoolSizes{}};
    Worksheet& sheet = model.sheet;

    // A failed ASSERT leaves just this helper, not the test that called it. Asking for less than
    // the sheet already has takes nothing away, so Heading can pass 0 columns on a sheet that has
    // some.
    void Grow(int rows, int columns) { ASSERT_TRUE(sheet.growTo(rows, columns, GrowPlace::CellArea)); }
    void Heading(int row, const std::string& typed) {
        Grow(row, 0);
        ASSERT_TRUE(sheet.storeRowHeading(row, typed));
    }
    std::vector<int> Rows(const std::string& reference) {
        // The last argument is the index of the final character, not a length: "Sales" is searched
        // from 0 to 4.
        sheet.findRows(reference, 0, int(reference.size()) - 1);
        return {sheet.matches.entries.begin(), sheet.matches.entries.begin() + sheet.matches.count};
    }
    std::vector<int> Columns(const std::string& reference, int limiting = 0) {
        // A limiting column of 0 searches all columns; another number restricts the search to the
        // group that column belongs to, if it has one.
        sheet.findColumns(reference, 0, int(reference.size()) - 1, limiting);
        return {sheet.matches.entries.begin(), sheet.matches.entries.begin() + sheet.matches.count};
    }
};

TEST_F(SheetFixture, ANewWorksheetHasOneRowAndNoColumns) {
    EXPECT_EQ(sheet.rowCount, 1);
    EXPECT_EQ(sheet.columnCount, 0);
    EXPECT_EQ(sheet.globalFormat, 0x30);
    EXPECT_EQ(sheet.minColumnWidth, 7);
    EXPECT_EQ(model.memory.percentFull(), 0);
}

TEST_F(SheetFixture, GrowingToACellMakesEveryCellUpToItBlank) {
    Grow(3, 2);
    EXPECT_EQ(sheet.rowCount, 3);
    EXPECT_EQ(sheet.columnCount, 2);
    // The display order follows the growth without a call to rebuildDisplayOrder.
    EXPECT_EQ(sheet.order.shownRows, 3);
    EXPECT_EQ(sheet.order.shownColumns, 2);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_TRUE(sheet.cellAt(r, c).isBlank());
    EXPECT_TRUE(sheet.setCell(3, 2, parseDecimal("5")));
    EXPECT_EQ(sheet.cellAt(3, 2), parseDecimal("5"));
}

TEST_F(SheetFixture, OutsideTheSheetEveryCellIsBlankAndCannotBeWritten) {
    Grow(3, 2);
    sheet.setCell(1, 1, parseDecimal("1"));
    // The first four pairs lie just past each edge of the 3 by 2 sheet; the other two test a
    // negative row and a place far outside.
    for (auto [r, c] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 3}, {-1, 1}, {300, 80}}) {
        EXPECT_TRUE(sheet.cellAt(r, c).isBlank()) << r << "," << c;
        EXPECT_FALSE(sheet.setCell(r, c, parseDecimal("9"))) << r << "," << c;
    }
}

TEST_F(SheetFixture, OnlyTheCellAreaAndTheRightSideGrow) {
    // Growing elsewhere reports success although nothing is added, so a true result does not prove
    // that the cell exists.
    EXPECT_TRUE(sheet.growTo(5, 5, GrowPlace::Elsewhere));
    EXPECT_EQ(sheet.rowCount, 1);
    sheet.growTo(5, 5, GrowPlace::RowSide);
    EXPECT_EQ(sheet.rowCount, 5);
    EXPECT_EQ(sheet.columnCount, 0);
    // Growing at the column side ignores the row asked for: 9 is passed, yet the sheet keeps its 5
    // rows.
    sheet.growTo(9, 4, GrowPlace::ColumnSide);
    EXPECT_EQ(sheet.rowCount, 5);
    EXPECT_EQ(sheet.columnCount, 4);
    // Sizes beyond the limits are cut down to them rather than refused.
    sheet.growTo(999, 999, GrowPlace::CellArea);
    EXPECT_EQ(sheet.rowCount, MAX_ROWS);
    EXPECT_EQ(sheet.columnCount, MAX_COLUMNS);
}

TEST_F(SheetFixture, ChainsHoldSixteenRowsABlock) {
    Grow(16, 3);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(sheet.blocksInChain(c), 1);
    const std::size_t top = model.memory.blocks.top();
    Grow(17, 3);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(sheet.blocksInChain(c), 2);
    // The top falls as blocks are carved, so the older value is the larger one.
    EXPECT_EQ(top - model.memory.blocks.top(), 3u);  // exactly one more block per column
    sheet.setCell(17, 2, parseDecimal("17"));
    EXPECT_EQ(sheet.cellAt(17, 2), parseDecimal("17"));
}

TEST_F(SheetFixture, TrimmingDropsEmptyRowsDownToOneAndColumnsDownToNone) {
    Grow(20, 3);
    sheet.setCell(18, 1, parseDecimal("1"));
    sheet.trimEmpty();
    EXPECT_EQ(sheet.rowCount, 18);
    EXPECT_EQ(sheet.columnCount, 1);
    // Row 18 is the second row of the second block, so the chain has to keep both blocks.
    EXPECT_EQ(sheet.blocksInChain(1), 2);
    // An empty entry parses to a blank value, which leaves nothing to hold the rows and columns.
    sheet.setCell(18, 1, parseDecimal(""));
    sheet.trimEmpty();
    EXPECT_EQ(sheet.rowCount, 1);
    EXPECT_EQ(sheet.columnCount, 0);
    EXPECT_EQ(model.memory.blocks.top(), model.memory.blocks.count() + 1);  // every block came back
}

TEST_F(SheetFixture, TrimmingKeepsRowsWithHeadingsFormatsOrViewMarks) {
    Grow(4, 1);
    sheet.rows[4].format = 0x02;
    sheet.trimEmpty();
    EXPECT_EQ(sheet.rowCount, 4);
    // The format is cleared before the mark is set, so the second result rests on the view mark
    // alone.
    sheet.rows[4].format = 0;
    sheet.viewCount = 1;
    sheet.views[1].setRowMark(4, MARK_EXCLUDED);
    sheet.trimEmpty();
    EXPECT_EQ(sheet.rowCount, 4);
}

TEST(SheetShortage, AFailedGrowthKeepsWhatWasAddedAndReportsIt) {
    // Five blocks are enough for one row of five columns. The first growth takes one, so the eight
    // columns asked for below run out of blocks on the way.
    Model model{PoolSizes{2000, 5}};
    Worksheet& sheet = model.sheet;
    sheet.growTo(1, 1, GrowPlace::CellArea);
    sheet.setCell(1, 1, parseDecimal("1"));
    sheet.storeRowHeading(1, "Top");
    EXPECT_FALSE(sheet.growTo(1, 8, GrowPlace::CellArea));
    EXPECT_FALSE(model.memory.flags.allocationOk);
    EXPECT_EQ(sheet.columnCount, 1);  // the empty columns added were trimmed again
    EXPECT_EQ(sheet.cellAt(1, 1), parseDecimal("1"));
    model.memory.flags.allocationOk = true;
    // Six blocks hold 96 rows, so row 100 needs a seventh.
    EXPECT_FALSE(sheet.growTo(100, 1, GrowPlace::CellArea));  // 7 blocks needed, 5 in the pool
    EXPECT_EQ(sheet.rowCount, 1);                             // the chain is cut back to the rows there are
    EXPECT_EQ(sheet.blocksInChain(1), 1);
}

struct MatchCase {
    const char* reference;
    const char* heading;
    int result;  // position after the match, or 255
};

class HeadingMatch : public testing::TestWithParam<MatchCase> {};

// The result is the position where the next heading could start. In "Sales East" against "Sales"
// the blank after the word is consumed too, which gives 6 rather than 5.
TEST_P(HeadingMatch, FollowsTheWordRules) {
    const std::string reference = GetParam().reference;
    EXPECT_EQ(Worksheet::MatchText(reference, 0, int(reference.size()) - 1, GetParam().heading), GetParam().result)
        << '"' << GetParam().reference << "\" against \"" << GetParam().heading << '"';
}

// Case and the number of blanks between words do not matter, and blanks around the heading's words
// are ignored. The whole heading must be matched and must end where a word of the reference ends,
// so "Sal" and "SalesEast" both fail against "Sales". A blank heading matches nothing. Byte 0x82
// matches a plain E, but 0x84 matches 0x8E and not a plain A.
INSTANTIATE_TEST_SUITE_P(Rules, HeadingMatch,
                         testing::Values(MatchCase{"Sales East", "Sales East", 10},
                                         MatchCase{"sales   east", "Sales East", 12}, MatchCase{"  Sales", "Sales", 7},
                                         MatchCase{"Sal", "Sales", 255}, MatchCase{"Sales Eastern", "Sales East", 255},
                                         MatchCase{"Sales East", "Sales", 6}, MatchCase{"SalesEast", "Sales", 255},
                                         MatchCase{"Sales", "", 255}, MatchCase{"Sales", "   ", 255},
                                         MatchCase{"Sales", "Sales  ", 5}, MatchCase{"\x82t\x82", "Ete", 3},
                                         MatchCase{"\x84pfel",
                                                   "\x8E"
                                                   "PFEL",
                                                   5},
                                         MatchCase{"\x84pfel", "Apfel", 255},
                                         MatchCase{"Net Income", "net income", 10}));

TEST_F(SheetFixture, RowsAreFoundThroughTheOutline) {
    Heading(1, "Sales");
    Heading(2, "  East");
    Heading(3, "  West");
    Heading(4, "Costs");
    Heading(5, "  East");
    // Leading blanks become the indent, and the indent makes the outline: rows 2 and 3 belong to
    // row 1, row 5 to row 4.
    EXPECT_EQ(sheet.rows[2].indent, 2);
    EXPECT_EQ(Rows("Sales East"), std::vector<int>({2}));
    EXPECT_EQ(Rows("Costs   east"), std::vector<int>({5}));
    // A reference may leave out the parent heading; it then finds each row that fits, here one
    // under Sales and one under Costs.
    EXPECT_EQ(Rows("East"), std::vector<int>({2, 5}));
    EXPECT_EQ(Rows("Sales"), std::vector<int>({1}));
    // West and East have the same indent, so neither is the parent of the other and the path does
    // not exist.
    EXPECT_EQ(Rows("West East"), std::vector<int>());
    EXPECT_EQ(Rows("Profit"), std::vector<int>());
}

TEST_F(SheetFixture, HeadingIndentLooksForTheNearestHeading) {
    Heading(1, "Sales");
    Heading(3, "    Detail");
    // Rows 4 and 5 are added without headings, so a downward search from there finds nothing.
    Grow(5, 0);
    EXPECT_EQ(sheet.headingIndent(0, true), 0);
    EXPECT_EQ(sheet.headingIndent(2, true), 4);   // down to row 3
    EXPECT_EQ(sheet.headingIndent(2, false), 0);  // up to row 1
    EXPECT_EQ(sheet.headingIndent(4, true), 4);   // past the last row the search turns upward
    // A row beyond the sheet is accepted as a start and also ends at row 3.
    EXPECT_EQ(sheet.headingIndent(9, true), 4);
}

struct FillCase {
    const char* typed;
    std::uint8_t lineKind;
};

// SheetFixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class FillRows : public SheetFixture, public testing::WithParamInterface<FillCase> {};

TEST_P(FillRows, AreMadeFromDashesEqualsAndUnderscores) {
    Grow(2, 2);
    sheet.setCell(2, 1, parseDecimal("3"));
    sheet.addComment(2, 2, "note");
    Heading(2, GetParam().typed);
    EXPECT_EQ(sheet.rows[2].lineKind, GetParam().lineKind) << GetParam().typed;
    // One condition settles all four results. A row typed as a single fill character, with or
    // without blanks, loses its heading text, its values and its comment; any other text, such as
    // "- a", leaves the values and the comment in place.
    const bool fill = GetParam().lineKind != ORDINARY_LINE;
    EXPECT_EQ(sheet.rows[2].heading == EMPTY_TEXT, fill) << GetParam().typed;
    EXPECT_EQ(sheet.cellAt(2, 1).isBlank(), fill) << GetParam().typed;
    EXPECT_EQ(sheet.firstComment() == EMPTY_TEXT, fill) << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(Headings, FillRows,
                         testing::Values(FillCase{"-----", '-'}, FillCase{" =", '='}, FillCase{"__ __", '_'},
                                         FillCase{"- a", ORDINARY_LINE}, FillCase{"Total", ORDINARY_LINE}));

TEST_F(SheetFixture, AHeadingTypedOverAFillRowMakesItOrdinaryAndBlankHasNoIndent) {
    Heading(1, "====");
    Heading(1, "   Net");
    EXPECT_EQ(sheet.rows[1].lineKind, ORDINARY_LINE);
    EXPECT_EQ(sheet.rows[1].indent, 3);
    Heading(1, "    ");
    EXPECT_EQ(sheet.rows[1].heading, EMPTY_TEXT);
    EXPECT_EQ(sheet.rows[1].indent, 0);
}

TEST_F(SheetFixture, TheWidestRowHeadingIsTracked) {
    Heading(1, "Sales");
    Heading(2, "    Eastern region");
    // The field holds a row number, not a width. Row 2 leads with 4 + 14 = 18 characters against
    // 5.
    EXPECT_EQ(sheet.widestRowHeading, 2);
    Heading(2, "E");
    // Shortening the widest heading means looking at the other rows again, as row 1 has not been
    // touched since.
    EXPECT_EQ(sheet.widestRowHeading, 1);
}

TEST(SheetShortage, ARowHeadingThatDoesNotFitLeavesTheRowAsItWas) {
    Model model{PoolSizes{20, 4}};
    Worksheet& sheet = model.sheet;
    ASSERT_TRUE(sheet.storeRowHeading(1, "  Sales"));
    // A text of 25 cannot fit in a heap of 20 bytes. The old text must still be readable
    // afterwards, so it may not be given up before the new one is stored, and the indent must stay
    // 2 as well.
    EXPECT_FALSE(sheet.storeRowHeading(1, std::string(25, 'x')));
    EXPECT_EQ(model.memory.text.text(sheet.rows[1].heading), "Sales");
    EXPECT_EQ(sheet.rows[1].indent, 2);
    EXPECT_EQ(sheet.rows[1].lineKind, ORDINARY_LINE);
}

// Columns 1-3 with own texts Jan, Feb, Mar on line 1 under the group heading 1985 on line 2,
// column 4 with own texts Sales on line 2 and Jan on line 1.
struct ColumnFixture : SheetFixture {
    void SetUp() override {
        Grow(1, 4);
        sheet.storeColumnHeadings(1, {"Jan", "", ""});
        sheet.storeColumnHeadings(2, {"Feb", "", ""});
        sheet.storeColumnHeadings(3, {"Mar", "", ""});
        sheet.storeColumnHeadings(4, {"Jan", "Sales", ""});
        ASSERT_TRUE(sheet.storeGroupHeading(2, 1, 3, "--- 1985 ---", nullptr));
        sheet.headingLineCount = 2;
    }
};

TEST_F(ColumnFixture, ColumnsAreFoundThroughTheirGroupHeadings) {
    EXPECT_EQ(Columns("1985 Jan"), std::vector<int>({1, 1}));
    EXPECT_EQ(Columns("Jan"), std::vector<int>({1, 1}));  // column 4's own Sales does not match
    // A reference has to name the higher line first, so the same two words in reverse order find
    // nothing.
    EXPECT_EQ(Columns("Jan 1985"), std::vector<int>());
    EXPECT_EQ(Columns("1985"), std::vector<int>({2, 1}));  // the group once, at its first column
    EXPECT_EQ(Columns("Sales Jan"), std::vector<int>({1, 4}));
    EXPECT_EQ(Columns("Mar", 2), std::vector<int>({1, 3}));  // searched within the group of column 2
    EXPECT_EQ(Columns("Jan", 4), std::vector<int>({1, 1}));  // column 4 has no group: all columns
}

TEST_F(ColumnFixture, GroupTextsAreStoredWithoutDashesAndSpacesAndShared) {
    const TextRef group = sheet.columns[2].lines[1].group;
    EXPECT_EQ(sheet.groupText(group), "1985");
    EXPECT_EQ(sheet.groupFirst(group), 1);
    EXPECT_EQ(sheet.groupLast(group), 3);
    // The columns of a group hold the same reference, so a change to the record is seen by all
    // three.
    EXPECT_EQ(sheet.columns[3].lines[1].group, group);
    EXPECT_EQ(sheet.lineText(1, 2), "1985");
    // "Jan" has 3 characters and gives 4; "1985" would have given 5.
    EXPECT_EQ(sheet.columns[1].headingWidth, 4);  // group texts do not count
}

TEST_F(ColumnFixture, OneColumnGetsOwnTextUnlessTheEntryStartsWithADash) {
    // Without a leading dash the text goes to the column itself, and the blank before it is
    // dropped.
    ASSERT_TRUE(sheet.storeGroupHeading(3, 4, 4, " Q1", nullptr));
    EXPECT_EQ(sheet.columns[4].lines[2].group, EMPTY_TEXT);
    EXPECT_EQ(model.memory.text.text(sheet.columns[4].lines[2].text), "Q1");
    ASSERT_TRUE(sheet.storeGroupHeading(3, 4, 4, "-Q1", nullptr));
    EXPECT_NE(sheet.columns[4].lines[2].group, EMPTY_TEXT);
    // lineText gives the text whether it is the column's own or comes from a group.
    EXPECT_EQ(sheet.lineText(4, 3), "Q1");
}

TEST_F(ColumnFixture, TheWindowShrinksWhileTheTextFitsWithoutItsLastColumn) {
    // A display where each slot is 10 wide: "Q" needs one slot.
    const auto fits = [](int first, int last, int length) { return (last - first + 1) * 10 >= length; };
    ASSERT_TRUE(sheet.storeGroupHeading(3, 1, 3, "--Q--", fits));
    const TextRef group = sheet.columns[1].lines[2].group;
    // The first column stays and the last one moves in from 3 to 1. With nullptr in place of the
    // callback, the fixture's group keeps the full range it was given.
    EXPECT_EQ(sheet.groupLast(group), 1);
    EXPECT_EQ(sheet.columns[2].lines[2].group, EMPTY_TEXT);
}

// Three columns refer to one record. Releasing it once for each column would put the same block on
// the free list again, so the release has to be tied to the group and not to the column.
TEST_F(ColumnFixture, AGroupReplacedOverAllItsColumnsIsReleasedOnce) {
    const std::size_t freeBefore = model.memory.text.freeBlocks().size();
    ASSERT_TRUE(sheet.storeGroupHeading(2, 1, 3, "-- 1986 --", nullptr));
    EXPECT_EQ(sheet.lineText(3, 2), "1986");
    EXPECT_LE(model.memory.text.freeBlocks().size(), freeBefore + 2);  // the old record and its text
    // Repeated storing makes the heap use its free blocks again, which would bring out a list
    // damaged by the replacement.
    for (int i = 0; i < 50; ++i) sheet.storeRowHeading(1, "heading " + std::to_string(i));
    EXPECT_TRUE(model.memory.flags.allocationOk);
}

TEST(SheetShortage, AGroupHeadingThatDoesNotFitLeavesTheOldGroup) {
    Model model{PoolSizes{60, 8}};
    Worksheet& sheet = model.sheet;
    sheet.growTo(1, 3, GrowPlace::CellArea);
    ASSERT_TRUE(sheet.storeGroupHeading(1, 1, 3, "-Year-", nullptr));
    const TextRef before = sheet.columns[2].lines[0].group;
    // The 60 letters need a length byte as well, so they exceed the 60 bytes of the heap even
    // without the old group. The columns must not be changed before the new text is stored.
    EXPECT_FALSE(sheet.storeGroupHeading(1, 1, 3, "-" + std::string(60, 'L') + "-", nullptr));
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(sheet.columns[std::size_t(c)].lines[0].group, before);
    EXPECT_EQ(sheet.groupText(before), "Year");
}

TEST_F(SheetFixture, ViewsShowIncludedRowsOrAllButExcludedOnes) {
    Grow(6, 4);
    sheet.viewCount = 2;
    // One included row is enough to turn the view into a list of included rows, so the excluded
    // mark on row 4 makes no difference. The second view has exclusions alone and shows the rest.
    sheet.views[1].setRowMark(3, MARK_INCLUDED);
    sheet.views[1].setRowMark(5, MARK_INCLUDED);
    sheet.views[1].setRowMark(4, MARK_EXCLUDED);
    sheet.views[2].setRowMark(2, MARK_EXCLUDED);
    sheet.views[2].setColumnMark(1, MARK_EXCLUDED);
    sheet.rebuildDisplayOrder(1);
    EXPECT_EQ(sheet.order.shownRows, 2);
    EXPECT_EQ(sheet.order.rowAt[1], 3);
    EXPECT_EQ(sheet.order.rowAt[2], 5);
    EXPECT_EQ(sheet.order.rowPosition[5], 2);
    // Positions count from 1, and 0 means that the row is not shown.
    EXPECT_EQ(sheet.order.rowPosition[4], 0);
    // Rows and columns are judged separately: this view has no column marks, so all four columns
    // stay.
    EXPECT_EQ(sheet.order.shownColumns, 4);
    sheet.rebuildDisplayOrder(2);
    EXPECT_EQ(sheet.order.shownRows, 5);
    EXPECT_EQ(sheet.order.rowAt[2], 3);
    EXPECT_EQ(sheet.order.shownColumns, 3);
    EXPECT_EQ(sheet.order.columnAt[1], 2);
    EXPECT_EQ(sheet.currentView, 2);
    // View 0 is the whole sheet, whatever the marks in the other views say.
    sheet.rebuildDisplayOrder(0);
    EXPECT_EQ(sheet.currentView, 0);
    EXPECT_EQ(sheet.order.rowAt[4], 4);
}

TEST_F(SheetFixture, ACommentHidesTheValuesItOverlays) {
    Grow(2, 4);
    for (int c = 1; c <= 4; ++c) sheet.setCell(2, c, parseDecimal("1"));
    ASSERT_TRUE(sheet.addComment(2, 2, "a remark of twelve"));  // 19 wide: three columns of 7
    // The 18 characters need 19 places; two columns give 14 and three give 21, so the comment
    // covers columns 2 to 4.
    EXPECT_EQ(sheet.coveredColumns(sheet.firstComment()), 3);
    // The values under the comment are checked after the display order is rebuilt; column 1, to
    // the left of the comment, keeps its value.
    sheet.rebuildDisplayOrder(0);
    EXPECT_FALSE(sheet.cellAt(2, 1).isBlank());
    EXPECT_TRUE(sheet.cellAt(2, 2).isBlank());
    EXPECT_TRUE(sheet.cellAt(2, 4).isBlank());
}

TEST_F(SheetFixture, ClearValuesBlanksCellsVariablesAndCommentsButKeepsHeadings) {
    Heading(2, "Sales");
    Grow(2, 2);
    sheet.writeCell(2, 2, parseDecimal("7"));
    // Variables count from 1, and raising the count brings the first one into use.
    sheet.variableCount = 1;
    sheet.variables[1].value = parseDecimal("3");
    sheet.variables[1].valueWidth = 2;
    sheet.addComment(1, 1, "hello");
    sheet.clearValues();
    EXPECT_TRUE(sheet.cellAt(2, 2).isBlank());
    EXPECT_EQ(sheet.columns[2].valueWidth, 0);
    EXPECT_TRUE(sheet.variables[1].value.isBlank());
    EXPECT_EQ(sheet.variables[1].valueWidth, 0);
    EXPECT_EQ(sheet.firstComment(), EMPTY_TEXT);
    EXPECT_EQ(Rows("Sales"), std::vector<int>({2}));
}

TEST_F(SheetFixture, EffectiveFormatIsColumnThenRowThenGlobal) {
    Grow(2, 2);
    EXPECT_EQ(sheet.effectiveFormat(1, 1), 0x30);
    EXPECT_EQ(sheet.effectiveFormat(0, 1), 0x10);  // the scratch row falls back to no places
    sheet.rows[1].format = 0x02;
    EXPECT_EQ(sheet.effectiveFormat(1, 1), 0x02);
    // The column's format wins although row 1 has one too; column 2 has none, so the row's format
    // still applies there.
    sheet.columns[1].format = 0x44;
    EXPECT_EQ(sheet.effectiveFormat(1, 1), 0x44);
    EXPECT_EQ(sheet.effectiveFormat(1, 2), 0x02);
}

TEST_F(SheetFixture, TheWidestValueOfAColumnIsKept) {
    Grow(4, 1);
    // The result is false for a width of 4, below the minimum column width of 7, and true for 10,
    // which is above it. The seven digits of the next value take 2 separators and one more place
    // to make 10.
    EXPECT_FALSE(sheet.writeCell(1, 1, parseDecimal("123")));     // width 4 under 0x30
    EXPECT_TRUE(sheet.writeCell(2, 1, parseDecimal("1234567")));  // width 10
    EXPECT_EQ(sheet.columns[1].valueWidth, 10);
    EXPECT_EQ(sheet.columns[1].widestRow, 2);
    EXPECT_TRUE(sheet.writeCell(2, 1, parseDecimal("1")));  // shrinks: the other rows are rescanned
    EXPECT_EQ(sheet.columns[1].valueWidth, 4);
    EXPECT_EQ(sheet.columns[1].widestRow, 1);
    sheet.rows[3].format = 0x27;  // separators and seven places: 27 characters
    // Fourteen digits, 4 separators, the point, 7 places and one more character make 27, which is
    // over the limit of 25.
    EXPECT_TRUE(sheet.writeCell(3, 1, parseDecimal("12345678901234")));
    EXPECT_EQ(sheet.columns[1].valueWidth, 25);  // capped
    EXPECT_EQ(sheet.displayedWidth(1), 25);
    EXPECT_EQ(sheet.displayedWidth(71), 25);
}

TEST_F(SheetFixture, VariablesAndViewsAreFoundByName) {
    sheet.variableCount = 2;
    sheet.variables[1].name = model.memory.text.store("Rate");
    sheet.variables[2].name = model.memory.text.store("Growth rate");
    sheet.findVariables("rate", 0, 3);
    // "Growth rate" is not found, because a match has to begin at the first word of the name. A
    // variable takes one entry in matches, unlike a column.
    ASSERT_EQ(sheet.matches.count, 1);
    EXPECT_EQ(sheet.matches.entries[0], 1);
    sheet.viewCount = 2;
    sheet.views[1].setName("Summary");
    sheet.views[2].setName("Detail view");
    EXPECT_EQ(sheet.findView("detail  VIEW"), 2);
    // No match is reported as one more than the number of views, here 2 + 1, so a caller must
    // compare the result with viewCount before using it as an index.
    EXPECT_EQ(sheet.findView("Sum"), 3);
}

// Cells are reached through an index of each column's blocks, made as they are read; whatever
// relinks the chains (growing, trimming, inserting and deleting rows and columns, a snapshot put
// back) must leave every cell where a walk along the chain finds it.
TEST(SheetCells, StayWhereTheChainsSayAfterEveryChangeOfThem) {
    model::Model model{model::PoolSizes{}};
    model::Worksheet& sheet = model.sheet;
    // The fixed starting value repeats the same sequence on each run, so a failing step can be
    // reproduced.
    std::uint64_t seed = 7;
    const auto next = [&seed](int below) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. The result runs from 0 to below - 1.
        return int((seed >> 33) % std::uint64_t(below));
    };
    // Reading the cells here also fills the index, so the next change of the chains meets entries
    // that could have gone stale.
    const auto everyCellAsTheChainsHoldIt = [&sheet](int step) {
        for (int c = 1; c <= sheet.columnCount; ++c) {
            const std::vector<decimal::Decimal> walked = sheet.columnValues(c);
            // The walked values start at 0 and the rows at 1, hence r - 1.
            for (int r = 1; r <= sheet.rowCount; ++r)
                ASSERT_EQ(sheet.cellAt(r, c), walked[std::size_t(r - 1)]) << "step " << step << " R" << r << "C" << c;
        }
    };
    std::optional<model::Snapshot> kept;
    for (int step = 0; step < 400; ++step) {
        const int row = 1 + next(model::MAX_ROWS);
        const int column = 1 + next(model::MAX_COLUMNS);
        switch (next(8)) {
            case 0: sheet.growTo(row, column, model::GrowPlace::CellArea); break;
            case 1: sheet.trimEmpty(); break;
            case 2: sheet.insertRow(std::min(row, sheet.rowCount)); break;
            case 3: sheet.deleteRow(std::min(row, sheet.rowCount)); break;
            case 4:
                // Trimming or deleting can leave no columns, and std::min would then pass column
                // 0. Rows need no such check before the clamp, as trimming leaves at least one.
                if (sheet.columnCount > 0) sheet.insertColumn(std::min(column, sheet.columnCount));
                break;
            case 5:
                if (sheet.columnCount > 0) sheet.deleteColumn(std::min(column, sheet.columnCount));
                break;
            case 6: kept.emplace(model); break;
            // Only 7 is left for this branch, and a third of those steps restore, so about one
            // step in 24 goes back to a snapshot once there is one.
            default:
                if (kept && next(3) == 0) kept->restore(model);
                break;
        }
        // The values differ for every write, since i stays below 100: step 3 with i = 7 writes
        // 307. A cell read from the wrong block therefore shows a wrong number and not an equal
        // one by chance.
        for (int i = 0; i < 20 && sheet.columnCount > 0; ++i)
            sheet.writeCell(1 + next(sheet.rowCount), 1 + next(sheet.columnCount),
                            decimal::parseDecimal(std::to_string(step * 100 + i)));
        everyCellAsTheChainsHoldIt(step);
        // The ASSERT inside the lambda ends just the lambda, so the test has to stop itself here.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
