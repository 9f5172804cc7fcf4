/*
 * Tests the named views of a sheet, which leave out marked rows and columns: defining, showing and
 * removing them, and the messages for what a view does not allow. Some tests type the view on the
 * View screen, while others write it into the sheet with Define and only then play the keys. The
 * checks read the view records, the screen as text and the message line. The tables of cases build
 * a new sheet for each case, so that no view or message carries over.
 */
#include <gtest/gtest.h>

#include "support/EditedSheet.h"
#include "support/ScreenText.h"

namespace {

using testing_support::Shown;

using decimal::parseDecimal;
using testing_support::EditedSheet;

// Three rows and three columns of values.
struct ViewSheet : EditedSheet {
    ViewSheet() {
        Rows({"Sales", "Costs", "Profit"});
        Columns({"Jan", "Feb", "Mar"});
        Values(1, {"100", "110", "120"});
        Values(2, {"60", "70", "80"});
        Values(3, {"40", "40", "40"});
    }
    // Marks go by position: {0, OUT} leaves row 1 unmarked and excludes row 2, and rows beyond the
    // end of the list are not touched.
    void Define(int number, const std::string& name, std::vector<std::uint8_t> rowMarks,
                std::vector<std::uint8_t> columnMarks) {
        model::ViewRecord& view = Sheet().views[std::size_t(number)];
        view.setName(name);
        for (std::size_t r = 0; r < rowMarks.size(); ++r) view.setRowMark(int(r) + 1, rowMarks[r]);
        for (std::size_t c = 0; c < columnMarks.size(); ++c) view.setColumnMark(int(c) + 1, columnMarks[c]);
        // The count is raised but not lowered, so defining view 1 after view 3 leaves it at 3.
        Sheet().viewCount = std::max(Sheet().viewCount, number);
    }
    std::string Screen() {
        std::string all;
        // The line break after each row keeps a search from matching text that runs from one row
        // into the next.
        for (int r = 0; r < 25; ++r) all += run.Row(r) + "\n";
        return all;
    }
};

struct Views : testing::Test, ViewSheet {};

constexpr std::uint8_t IN = model::MARK_INCLUDED;
constexpr std::uint8_t OUT = model::MARK_EXCLUDED;

TEST_F(Views, MarksTypedOnTheViewScreenDefineTheView) {
    Edit("F3 \"d\" \"Short\" Enter Down \"-\" F10");
    ASSERT_EQ(Sheet().viewCount, 1);
    EXPECT_EQ(Sheet().views[1].name(), "Short");
    EXPECT_EQ(Sheet().views[1].rowMark(2), OUT);
    // Excluding one row leaves the others without a mark; they are not turned into included ones.
    EXPECT_EQ(Sheet().views[1].rowMark(1), 0);
    EXPECT_EQ(Sheet().lastView, 1);
    EXPECT_TRUE(Sheet().unsavedChanges);
}

TEST_F(Views, ANewViewWithoutMarksIsStillAChangeToSave) {
    // Cleared first, so that the check at the end sees only what the keys did.
    Sheet().unsavedChanges = false;
    Edit("F3 \"d\" \"Whole\" Enter F10");
    ASSERT_EQ(Sheet().viewCount, 1);
    EXPECT_EQ(Sheet().views[1].name(), "Whole");
    EXPECT_TRUE(Sheet().unsavedChanges);
}

TEST_F(Views, TheViewScreenListsTheViewsAndShowsTheMarks) {
    Define(1, "Short", {0, OUT}, {});
    Define(2, "Sums", {}, {IN});
    // The name is typed in small letters and still finds view 2, which the screen then shows as it
    // is stored.
    Edit("F3 \"d\" \"sums\" Enter");
    EXPECT_EQ(Shown(run.Row(0), 0, 24), "Currently defined views:");
    EXPECT_EQ(Shown(run.Row(1), 0, 25), "Short               Sums ");
    EXPECT_NE(run.Row(2).find("View to define/edit: Sums"), std::string::npos) << Screen();
    EXPECT_EQ(Message(), "Use \"+\" to include, or \"-\" to exclude, then press F10");
    EXPECT_NE(Screen().find("View"), std::string::npos);
}

TEST_F(Views, AShownViewDrawsOnlyItsRowsAndColumns) {
    Define(1, "Short", {0, OUT}, {0, OUT});
    Edit("F3 \"s\" \"short\" Enter Down");
    const std::string screen = Screen();
    EXPECT_EQ(screen.find("Costs"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Feb"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Profit"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Mar"), std::string::npos) << screen;
    EXPECT_EQ(testing_support::StatusOf(run.Row(24)).view, "View: Short");
    EXPECT_EQ(testing_support::StatusOf(run.Row(24)).row, "R2");  // the second shown row is Profit
    EXPECT_EQ(Message(), "To show entire spreadsheet, press F3");
    EXPECT_EQ(Sheet().lastView, 1);
}

TEST_F(Views, AValueTypedInAViewGoesToTheRowAndColumnShownThere) {
    Define(1, "Short", {0, OUT}, {0, OUT});
    // Down and Tab go to the second row and column shown. With sheet row 2 and column 2 left out
    // these are row 3 and column 3, so the 7 belongs there and the 70 at row 2, column 2 must
    // stay.
    Edit("F3 \"s\" \"Short\" Enter Down Tab F6 \"7\" Enter");
    EXPECT_EQ(Cell(3, 3), parseDecimal("7"));  // Profit, Mar
    EXPECT_EQ(Cell(2, 2), parseDecimal("70"));
}

TEST_F(Views, InAViewOnlyValuesChange) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"x\"", "Cannot type comments in a view"},
        {"Left \"x\"", "Cannot change this in a view"},
        {"Left F6", "Cannot change this in a view"},
        {"F7", "This function does not work in a view"},
    };
    // The keys of each case are played with the view already shown; besides the message, the
    // heading must be unchanged.
    for (const auto& [keys, message] : cases) {
        ViewSheet fresh;
        fresh.Define(1, "Short", {0, OUT}, {});
        fresh.Edit(std::string("F3 \"s\" \"Short\" Enter ") + keys);
        EXPECT_EQ(fresh.Message(), message) << keys;
        EXPECT_EQ(fresh.Heading(1), "Sales");
    }
}

TEST_F(Views, F3AgainShowsTheWholeSheet) {
    Define(1, "Short", {0, OUT}, {});
    Edit("F3 \"s\" \"Short\" Enter Down F3");
    EXPECT_EQ(Sheet().currentView, 0);
    EXPECT_NE(Screen().find("Costs"), std::string::npos);
    EXPECT_EQ(Message(), "");
    // The cursor is back on row 1 and does not stay where Down had put it in the view.
    EXPECT_EQ(run.program->DesignEditor()->row(), 1);
}

TEST_F(Views, RemovingTheSecondOfThreeMovesTheThirdDown) {
    Define(1, "One", {OUT}, {});
    Define(2, "Two", {0, OUT}, {});
    // Each view excludes a different row, so a name and a mark together show that the whole record
    // moved down.
    Define(3, "Three", {0, 0, OUT}, {});
    Sheet().lastView = 3;
    Edit("F3 \"r\" F6 \"two\" Enter");
    ASSERT_EQ(Sheet().viewCount, 2);
    EXPECT_EQ(Sheet().views[2].name(), "Three");
    EXPECT_EQ(Sheet().views[2].rowMark(3), OUT);
    // The last view used was number 3, and its number has to follow the record to 2.
    EXPECT_EQ(Sheet().lastView, 2);
    EXPECT_EQ(Message(), "The view has been removed");
}

TEST_F(Views, AViewThatLeavesNoRowCannotBeLeft) {
    // The sheet has three rows, and all of them are excluded before F10.
    Edit("F3 \"d\" \"None\" Enter \"-\" Down \"-\" Down \"-\" F10");
    EXPECT_EQ(Message(), "Views need at least 1 row and column");
    EXPECT_EQ(Shown(run.Row(0), 0, 24), "Currently defined views:");  // still on the View screen
    EXPECT_EQ(Sheet().viewCount, 0);                                  // and, the keys having run out, never counted
}

TEST_F(Views, FourViewsAtMost) {
    for (int v = 1; v <= 4; ++v) Define(v, "V" + std::to_string(v), {}, {});
    Edit("F3 \"d\" \"Fifth\" Enter");
    EXPECT_EQ(Message(), "You can define only 4 views");
}

TEST_F(Views, NameFieldMessages) {
    const std::pair<const char*, const char*> cases[] = {
        {"F3 \"s\" \"Nothing\" Enter", "View is not defined"},
        {"F3 \"r\" \"Nothing\" Enter", "View is not defined"},
        {"F3 \"s\" Down", "Enter view name"},
    };
    for (const auto& [keys, message] : cases) {
        ViewSheet fresh;
        fresh.Edit(keys);
        EXPECT_EQ(fresh.Message(), message) << keys;
    }
}

TEST_F(Views, EscOnTheNameFieldLeavesWithoutActing) {
    Define(1, "Short", {0, OUT}, {});
    // The name typed is a valid one, so Enter would have shown the view; Esc must drop it.
    Edit("F3 \"s\" \"Short\" Esc");
    EXPECT_EQ(Sheet().currentView, 0);
    EXPECT_EQ(run.program->DesignEditor()->screen(), design::Screen::Normal);
}

}  // namespace
