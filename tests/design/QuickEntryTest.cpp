/*
 * Checks how quick entry works out the next heading or value from the one before. The
 * HeadingSeries tests learn a series from its first heading and step it without a sheet. The
 * QuickEntry tests play keys on a small sheet, where F2 starts the mode and a move on from an
 * entry fills the place arrived at. What was stored, shown or reported is compared once the keys
 * have run out.
 */
#include "design/QuickEntry.h"

#include <gtest/gtest.h>

#include "shell/FixedTables.h"
#include "support/EditedSheet.h"

namespace {

using decimal::parseDecimal;
using testing_support::EditedSheet;

design::MonthNames Months() {
    shell::FixedTables tables;
    shell::BuildFixedTables(tables);
    return tables.months;
}

// Each heading followed by the next ones of its series.
TEST(HeadingSeries, ContinuesAsTheFirstHeadingWasWritten) {
    // With a month in the heading, other numbers such as Q4 and 99 stay as they are; a year goes
    // up only when December gives way to January.
    const std::vector<std::vector<std::string>> cases = {
        {"Jan 1986", "Feb 1986", "Mar 1986"},
        {"Nov 1986", "Dec 1986", "Jan 1987"},
        {"JANUARY", "FEBRUARY", "MARCH"},
        {"december", "january"},
        {"Week 1", "Week 2", "Week 3"},
        {"1986 Q4 Oct", "1986 Q4 Nov", "1986 Q4 Dec", "1987 Q4 Jan"},
        {"Sept-99 sales", "Octo-99 sales"},
        {"Day 09", "Day 10"},
        {"Total", "Total"},
        {"Mayor 7", "Mayor 8"},  // not a month: another letter follows "May"
        {"Ju 1", "Ju 2"},        // two letters name no month
    };
    const design::MonthNames months = Months();
    for (const auto& series : cases) {
        design::HeadingSeries learned = design::AnalyseHeading(series[0], months, 3);
        // NextHeading moves the learned series on, so each call continues from the heading the
        // last one returned.
        for (std::size_t i = 1; i < series.size(); ++i)
            EXPECT_EQ(design::NextHeading(learned, months), series[i]) << series[0] << " step " << i;
    }
}

// "May" is both a full name and a three-letter form, so the heading alone cannot tell which is
// meant; the count passed in decides between June and Jun.
TEST(HeadingSeries, MayKeepsTheLetterCountOfTheHeadingBefore) {
    const design::MonthNames months = Months();
    design::HeadingSeries full = design::AnalyseHeading("May", months, design::HeadingSeries::FULL_NAME);
    EXPECT_EQ(design::NextHeading(full, months), "June");
    design::HeadingSeries shortened = design::AnalyseHeading("May", months, 3);
    EXPECT_EQ(design::NextHeading(shortened, months), "Jun");
}

struct QuickEntry : testing::Test, EditedSheet {
    QuickEntry() {
        Rows({"Sales", "Costs"});
        Columns({"Jan 1986"});
        Values(1, {"5"});
    }
    std::string ColumnHeading(int column) { return Text().text(Sheet().columns[std::size_t(column)].lines[0].text); }
};

TEST_F(QuickEntry, MonthsAndYearsContinueToTheRight) {
    Sheet().columns[1].lines[0].text = Text().store("Nov 1986");
    Edit("Up F2 Tab Tab Tab Tab");
    EXPECT_EQ(ColumnHeading(2), "Dec 1986");
    EXPECT_EQ(ColumnHeading(3), "Jan 1987");
    EXPECT_EQ(ColumnHeading(4), "Feb 1987");
    EXPECT_EQ(ColumnHeading(5), "Mar 1987");  // filled on arrival, stored as the keys ran out
}

TEST_F(QuickEntry, ATypedHeadingStartsTheSeriesDown) {
    // Two Downs pass the two headed rows, and Left enters the heading of row 3.
    Edit("Down Down Left F2 \"Week 1\" Down Down");
    EXPECT_EQ(Heading(3), "Week 1");
    EXPECT_EQ(Heading(4), "Week 2");
    EXPECT_EQ(Heading(5), "Week 3");
    EXPECT_EQ(Message(), "Type first entry and move to next row or column");
}

// Repeated whole: a format with fewer places shows it rounded but keeps every digit.
TEST_F(QuickEntry, AValueIsRepeatedAndShownInEachCellsFormat) {
    Sheet().growTo(1, 3, model::GrowPlace::CellArea);
    Sheet().columns[3].format = 0x02;  // two decimals
    Edit("F2 F6 \"2.5\" Tab Tab Tab");
    EXPECT_EQ(Cell(1, 2), parseDecimal("2.5"));
    EXPECT_EQ(Cell(1, 3), parseDecimal("2.5"));
    EXPECT_NE(run.Row(1).find("2.50"), std::string::npos);
}

TEST_F(QuickEntry, ArrivingAtACommentEndsIt) {
    // The first Tab fills column 2, the second lands on this comment and ends the mode, so column
    // 4 stays blank.
    Sheet().addComment(1, 3, "a note");
    Edit("F2 F6 \"7\" Tab Tab Tab");
    EXPECT_EQ(Cell(1, 2), parseDecimal("7"));
    EXPECT_FALSE(run.program->DesignEditor()->quickEntryMode().active());
    EXPECT_TRUE(Cell(1, 4).isBlank());
    EXPECT_EQ(Message(), "");
}

TEST_F(QuickEntry, F2AgainEndsIt) {
    // The 7 is still stored in its own cell; only the carrying over stops.
    Edit("F2 F6 \"7\" F2 Tab");
    EXPECT_EQ(Cell(1, 1), parseDecimal("7"));
    EXPECT_TRUE(Cell(1, 2).isBlank());
}

TEST_F(QuickEntry, DoesNotWorkOnCommentsGroupsOrFillRows) {
    Sheet().addComment(2, 1, "a note");
    Edit("Down F2");
    EXPECT_EQ(Message(), "Quick Entry does not work here");
}

}  // namespace
