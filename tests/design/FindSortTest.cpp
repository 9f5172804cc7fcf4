// Find (Ctrl-F), go to (Ctrl-G) and sort (Shift-F6), driven through the real program loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "support/EditedSheet.h"

namespace {

using decimal::parseDecimal;
using design::Place;
using testing_support::EditedSheet;

// A budget: Sales shown with thousands separators, a comment, a row formula, a column total, a
// variable.
void Budget(EditedSheet& f) {
    f.Rows({"Sales", "Costs", "Rent", "Profit"});
    f.Columns({"Jan", "Feb", "Mar", "Total"});
    f.Values(1, {"1200", "1350", "1280"});
    f.Values(2, {"800", "840", "910"});
    f.Values(3, {"100", "100", "100"});
    f.RowFormula(4, "Sales - Costs - Rent");
    f.ColumnFormula(4, "@Total");
    f.Sheet().rows[1].format = decimal::FORMAT_SEPARATORS | decimal::FORMAT_NO_PLACES;
    f.Sheet().addComment(2, 4, "check rent");
    f.Sheet().variableCount = 1;
    f.Sheet().variables[1].name = f.Text().store("Growth");
    f.Sheet().variables[1].value = parseDecimal("5");
}

struct Where {
    Place place;
    int row;
    int column;
    std::string message;  // what the message line says ("" for nothing)
};

// Where the cursor is when the keys have run out (the Esc that then ends the program peels the
// layers a find or go to may have opened).
Where EditAndSee(EditedSheet& sheet, const std::string& keys) {
    Where where{};
    sheet.run.terminal->setBeforeEachKey([&] {
        if (sheet.run.terminal->keysRanOut()) return;
        const design::Editor& editor = *sheet.run.program->DesignEditor();
        where = {editor.place(), editor.row(), editor.column(), ""};
    });
    sheet.Edit(keys);
    where.message = sheet.Message();
    return where;
}

Where After(const std::string& keys) {
    EditedSheet sheet;
    Budget(sheet);
    return EditAndSee(sheet, keys);
}

void Expect(const std::string& keys, const Where& expected) {
    const Where got = After(keys);
    EXPECT_EQ(got.place, expected.place) << keys;
    EXPECT_EQ(got.row, expected.row) << keys;
    EXPECT_EQ(got.column, expected.column) << keys;
    EXPECT_EQ(got.message, expected.message) << keys;
}

TEST(Find, GoesToTheNextPlaceThatShowsTheText) {
    const std::vector<std::pair<std::string, Where>> cases = {
        {"Ctrl-F \"rent\" Enter", {Place::Cell, 2, 4, ""}},                     // a comment
        {"Ctrl-F \"RENT\" Enter Ctrl-F Enter", {Place::RowHeading, 3, 1, ""}},  // the text offered again
        {"Down Ctrl-F \"1,350\" Enter", {Place::Cell, 1, 2, "Search went on from the top"}},
        {"Down Ctrl-F \"1350\" Enter", {Place::Cell, 1, 2, "Search went on from the top"}},  // as 1,350 shows
        {"Ctrl-F \"910\" Enter", {Place::Cell, 2, 3, ""}},
        {"Ctrl-F \"mar\" Enter", {Place::ColumnHeading, 1, 3, "Search went on from the top"}},
        {"Ctrl-F \"grow\" Enter", {Place::VariableName, 1, 1, ""}},
        {"Down Ctrl-F \"nowhere\" Enter", {Place::Cell, 2, 1, "Text not found"}},
        {"Down Ctrl-F \"rent\" Esc", {Place::Cell, 2, 1, ""}},
        // On the Formulas screen the formulas' texts are found too.
        {"F9 Ctrl-F \"- rent\" Enter", {Place::RowStrip, 4, 1, ""}},
        {"Ctrl-F \"- rent\" Enter", {Place::Cell, 1, 1, "Text not found"}},
    };
    for (const auto& [keys, where] : cases) Expect(keys, where);
}

TEST(Find, ThePromptShowsTheTextBeingTyped) {
    EditedSheet sheet;
    Budget(sheet);
    std::string shown;
    sheet.run.terminal->setBeforeEachKey([&] {
        const std::string line = sheet.run.terminal->screenText();
        if (line.find("Find: ren") != std::string::npos) shown = line;
    });
    sheet.Edit("Ctrl-F \"ren\" \"t\" Enter");
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(sheet.run.program->DesignEditor()->row(), 2);  // the comment "check rent"
}

TEST(Find, InsideAViewSearchesWhatTheViewShows) {
    EditedSheet sheet;
    Budget(sheet);
    sheet.Sheet().viewCount = 1;
    sheet.Sheet().views[1].setName("Short");
    sheet.Sheet().views[1].setRowMark(3, model::MARK_EXCLUDED);
    const Where found = EditAndSee(sheet, "F3 \"s\" \"Short\" Enter Down Ctrl-F \"rent\" Enter");
    // Not the Rent row, which the view leaves out: the comment, found again from the top (the
    // view's standing message stays on the message line).
    EXPECT_EQ(found.place, Place::Cell);
    EXPECT_EQ(found.row, 2);
    EXPECT_EQ(found.column, 4);
}

// A found place far down the sheet is scrolled into view, in the design's screen and in a larger one.
TEST(Find, TheFoundPlaceIsShown) {
    for (const platform::ScreenSize size : {platform::ScreenSize{80, 25}, platform::ScreenSize{132, 43}}) {
        EditedSheet sheet;
        sheet.run.terminal->resize(size);
        std::vector<std::string> headings;
        for (int r = 1; r <= 200; ++r) headings.push_back("Item " + std::to_string(r));
        sheet.Rows(headings);
        sheet.Columns({"Amount"});
        sheet.Edit("Ctrl-F \"item 170\" Enter");
        EXPECT_EQ(sheet.run.program->DesignEditor()->row(), 170);
        EXPECT_NE(sheet.run.Screen().text().find("Item 170"), std::string::npos) << size.rows;
    }
}

TEST(GoTo, TakesTheCursorWhereTheNameSays) {
    const std::vector<std::pair<std::string, Where>> cases = {
        {"Ctrl-G \"profit\" Enter", {Place::RowHeading, 4, 1, ""}},
        {"Ctrl-G \"Mar\" Enter", {Place::ColumnHeading, 1, 3, ""}},
        {"Ctrl-G \"Costs IN Feb\" Enter", {Place::Cell, 2, 2, ""}},
        {"Ctrl-G \"r3 c2\" Enter", {Place::Cell, 3, 2, ""}},
        {"Ctrl-G \"R 4\" Enter", {Place::RowHeading, 4, 1, ""}},
        {"Ctrl-G \"growth\" Enter", {Place::VariableValue, 1, 1, ""}},
        {"Down Ctrl-G \"nowhere\" Enter", {Place::Cell, 2, 1, "Unknown reference in formula"}},
        {"Down Ctrl-G \"Sales IN Apr\" Enter", {Place::Cell, 2, 1, "Error in formula"}},
        {"Ctrl-G \"profit\" Esc", {Place::Cell, 1, 1, ""}},
    };
    for (const auto& [keys, where] : cases) Expect(keys, where);
}

TEST(GoTo, AnAmbiguousNameIsRefusedAsAFormulaRefusesIt) {
    EditedSheet sheet;
    sheet.Rows({"East", "  Misc", "West", "  Misc"});
    sheet.Columns({"Jan"});
    sheet.Edit("Ctrl-G \"misc\" Enter");
    EXPECT_EQ(sheet.Message(), "Ambiguous heading in formula");
    EXPECT_EQ(sheet.run.program->DesignEditor()->row(), 1);
    EditedSheet outline;
    outline.Rows({"East", "  Misc", "West", "  Misc"});
    outline.Columns({"Jan"});
    outline.Edit("Ctrl-G \"west misc\" Enter");
    EXPECT_EQ(outline.run.program->DesignEditor()->row(), 4);
}

// ----- sort -----

std::vector<std::string> Headings(EditedSheet& sheet) {
    std::vector<std::string> headings;
    for (int r = 1; r <= sheet.Sheet().rowCount; ++r) headings.push_back(sheet.Heading(r));
    return headings;
}

// Four regions by their sales, one blank and two the same.
void Regions(EditedSheet& f) {
    f.Rows({"North", "South", "East", "West", "Middle"});
    f.Columns({"Sales", "Costs"});
    f.Values(1, {"300", "1"});
    f.Values(2, {"", "2"});
    f.Values(3, {"500", "3"});
    f.Values(4, {"300", "4"});
    f.Values(5, {"-20", "5"});
}

TEST(Sort, PutsTheRowsInTheOrderOfTheCursorsColumn) {
    using Headings_ = std::vector<std::string>;
    const std::vector<std::pair<std::string, Headings_>> cases = {
        {"Shift-F6 \"a\"", {"Middle", "North", "West", "East", "South"}},  // ties keep their order, blanks last
        {"Shift-F6 \"D\"", {"East", "North", "West", "Middle", "South"}},
        {"Left Shift-F6 \"a\"", {"East", "Middle", "North", "South", "West"}},  // by the headings
        {"Left Shift-F6 \"d\"", {"West", "South", "North", "Middle", "East"}},
        {"Shift-F6 Esc", {"North", "South", "East", "West", "Middle"}},
        {"Shift-F6 \"a\" Ctrl-Z", {"North", "South", "East", "West", "Middle"}},  // one undo puts it back
    };
    for (const auto& [keys, expected] : cases) {
        EditedSheet sheet;
        Regions(sheet);
        sheet.Edit(keys);
        EXPECT_EQ(Headings(sheet), expected) << keys;
    }
}

// Rows move whole: values, formula, format and comments with them; formulas go on naming the same
// headings; the sheet has changes to save.
TEST(Sort, RowsMoveWholeAndFormulasFollowTheirHeadings) {
    EditedSheet sheet;
    Regions(sheet);
    sheet.Sheet().unsavedChanges = false;
    sheet.Rows({"North", "South", "East", "West", "Middle", "Twice"});
    sheet.RowFormula(6, "North * 2");
    sheet.Sheet().rows[1].format = decimal::FORMAT_SEPARATORS | 2;
    sheet.Sheet().addComment(2, 1, "best");
    sheet.Sheet().viewCount = 1;
    sheet.Sheet().views[1].setName("North");
    sheet.Sheet().views[1].setRowMark(1, model::MARK_INCLUDED);
    sheet.Edit("Tab Shift-F6 \"d\"");
    // By Costs, descending: Twice computes 2, as South has, and comes after it.
    EXPECT_EQ(Headings(sheet), (std::vector<std::string>{"Middle", "West", "East", "South", "Twice", "North"}));
    EXPECT_EQ(sheet.Cell(6, 1), parseDecimal("300"));
    EXPECT_EQ(sheet.Cell(6, 2), parseDecimal("1"));
    EXPECT_EQ(sheet.Sheet().rows[6].format, decimal::FORMAT_SEPARATORS | 2);
    EXPECT_EQ(sheet.Sheet().commentRow(sheet.Sheet().firstComment()), 4);  // with South
    EXPECT_EQ(sheet.Sheet().views[1].rowMark(6), model::MARK_INCLUDED);    // with North
    EXPECT_EQ(sheet.Sheet().views[1].rowMark(1), 0);
    EXPECT_EQ(sheet.Cell(5, 1), parseDecimal("600"));  // still North * 2
    EXPECT_NE(sheet.Sheet().rows[5].formulaSource, model::EMPTY_TEXT);
    EXPECT_TRUE(sheet.Sheet().unsavedChanges);
}

// Inside a group only the group's rows are sorted; its total stays last, the rows around it stay.
TEST(Sort, InsideAGroupOnlyItsRowsMove) {
    EditedSheet sheet;
    sheet.Rows({"Sales", "  North", "  South", "  East", "  Total", "Costs"});
    sheet.Columns({"Q1"});
    sheet.Values(2, {"300"});
    sheet.Values(3, {"100"});
    sheet.Values(4, {"200"});
    sheet.Values(6, {"5"});
    sheet.RowFormula(5, "@Total");
    sheet.Edit("Down Down Shift-F6 \"a\"");
    EXPECT_EQ(Headings(sheet), (std::vector<std::string>{"Sales", "South", "East", "North", "Total", "Costs"}));
    EXPECT_EQ(sheet.Cell(5, 1), parseDecimal("600"));
    // At the top level, the group moves as one block, its heading row and all.
    EditedSheet top;
    top.Rows({"Sales", "  North", "  South", "Costs"});
    top.Columns({"Q1"});
    top.Values(1, {"9"});
    top.Values(4, {"5"});
    top.Edit("Shift-F6 \"a\"");
    EXPECT_EQ(Headings(top), (std::vector<std::string>{"Costs", "Sales", "North", "South"}));
}

// A column formula that walks down the rows is warned of; N leaves the rows as they were.
TEST(Sort, FormulasThatWalkDownTheRowsAreWarnedOf) {
    for (const auto& [answer, first] : {std::pair{"\"n\"", "North"}, std::pair{"\"y\"", "Middle"}}) {
        EditedSheet sheet;
        Regions(sheet);
        sheet.Columns({"Sales", "Costs", "Running"});
        sheet.ColumnFormula(3, "@Cum Costs");
        std::string asked;
        sheet.run.terminal->setBeforeEachKey([&] {
            if (sheet.run.terminal->screenText().find("Formulas walk down the rows") != std::string::npos)
                asked = "asked";
        });
        sheet.Edit(std::string("Shift-F6 \"a\" ") + answer);
        EXPECT_EQ(asked, "asked");
        EXPECT_EQ(Headings(sheet).front(), first) << answer;
    }
}

TEST(Sort, WorksOnlyOnACellOrARowHeading) {
    EditedSheet sheet;
    Regions(sheet);
    sheet.Edit("Up Shift-F6");
    EXPECT_EQ(sheet.Message(), "Sort works on a cell or a row heading");
    EXPECT_EQ(Headings(sheet).front(), "North");
}

}  // namespace
