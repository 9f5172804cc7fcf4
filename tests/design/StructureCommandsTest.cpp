/*
 * Plays scripted keys on a small budget sheet to check inserting (F7), deleting (Shift-F7),
 * copying (F8) and reusing (Shift-F8) rows, columns, heading lines and variables. A deleted or
 * copied item goes into the editor's reuse buffer, from which Shift-F8 inserts it at the cursor.
 * Sheets are set up before Edit plays the keys, and the results are read afterwards from the
 * model, the buffer, the message and the screen. Where a command must change nothing, or must
 * equal a sheet built by hand, whole contents are compared. Row, column and variable numbers start
 * at 1.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "decimal/NumberFormat.h"
#include "support/EditedSheet.h"
#include "support/ScreenText.h"

namespace {

using decimal::parseDecimal;
using testing_support::EditedSheet;

// A budget: values in three months, a total column and rows computed from their headings.
struct Budget : testing::Test, EditedSheet {
    Budget() { Build(*this); }
    // Static and given the sheet to fill, so that tests without the fixture, and those needing a
    // second sheet, can build the same budget.
    static void Build(EditedSheet& f) {
        f.Rows({"Sales", "Costs", "Junk", "Rent", "Profit"});
        f.Columns({"Jan", "Feb", "Mar", "Total"});
        f.Values(1, {"100", "110", "120"});
        f.Values(2, {"30", "35", "40"});
        f.Values(3, {"5", "5", "5"});
        f.Values(4, {"20", "20", "20"});
        // Profit comes to 50, 55 and 60 for the three months. Junk is named in no formula, so its
        // row can be deleted without breaking one.
        f.RowFormula(5, "Sales - Costs - Rent");
        f.ColumnFormula(4, "@Total");
    }
};

TEST_F(Budget, DeletingARowKeepsEveryFormulaOnItsHeadings) {
    // The cursor starts in the cell at row 1, column 1; Left moves it to the row headings and two
    // Downs to Junk.
    Edit("Left Down Down Shift-F7 \"r\" \"y\"");
    EXPECT_EQ(Sheet().rowCount, 4);
    EXPECT_EQ(Heading(3), "Rent");
    EXPECT_EQ(Heading(4), "Profit");
    EXPECT_EQ(Cell(4, 1), parseDecimal("50"));
    EXPECT_EQ(Cell(4, 4), parseDecimal("165"));  // 50 + 55 + 60
    EXPECT_EQ(Cell(3, 4), parseDecimal("60"));
    // The deleted row is kept whole for a later Shift-F8, so the buffer now holds its heading.
    EXPECT_EQ(run.program->DesignEditor()->reuseBuffer().row.heading, "Junk");
    EXPECT_TRUE(Sheet().unsavedChanges);
    EXPECT_EQ(testing_support::Shown(run.Row(3), 0, 17), "Rent         20 │");
}

TEST(StructureQuestions, AnyOtherAnswerChangesNothing) {
    EditedSheet untouched;
    Budget::Build(untouched);
    // An empty script still recalculates the sheet. Without it the computed cells would differ
    // from those of a sheet that has been through Edit.
    untouched.Edit("");
    // The scripts back out at different points: at the confirmation, at the first question, or
    // with a letter that is neither R nor C.
    for (const char* keys :
         {"Shift-F7 \"r\" \"n\"", "Shift-F7 Esc", "F7 \"x\"", "Shift-F7 \"c\" Esc", "F8 F1 Esc Esc"}) {
        EditedSheet sheet;
        Budget::Build(sheet);
        sheet.Edit(keys);
        EXPECT_EQ(sheet.Contents(), untouched.Contents()) << keys;
        // The buffer must be untouched as well, or a cancelled delete or copy could be put in by
        // the next Shift-F8.
        EXPECT_EQ(sheet.run.program->DesignEditor()->reuseBuffer().state, model::ReuseBuffer::State::Nothing) << keys;
    }
}

TEST(StructureQuestions, AreAskedOnTheMessageLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"F7", "Insert before cursor, Row or Column (R/C):"},
        {"Shift-F7", "Delete Row or Column (R/C):"},
        {"Shift-F7 \"r\"", "Are you sure (Y/N)?"},
        {"F8", "Copy Row or Column (R/C):"},
        {"F8 \"r\"", "Move cursor to new location, then use Reuse function."},
    };
    for (const auto& [keys, shown] : cases) {
        EditedSheet sheet;
        Budget::Build(sheet);
        sheet.Edit(keys);
        // The script ends while the question is still open, so its text is looked for on the
        // screen itself, anywhere in the row.
        EXPECT_EQ(sheet.run.Screen().rowText(23).find(shown) != std::string::npos, true) << keys;
    }
}

TEST_F(Budget, ViewMarksAndCommentsFollowTheirRows) {
    Sheet().viewCount = 1;
    Sheet().views[1].setName("Short");
    Sheet().views[1].setRowMark(4, model::MARK_INCLUDED);
    Sheet().views[1].setColumnMark(3, model::MARK_EXCLUDED);
    Sheet().addComment(5, 2, "final");
    // The row goes in before row 2, which takes the mark from row 4 to 5 and the comment from row
    // 5 to 6. Two Tabs then reach column 3, which is deleted; the comment in column 2 lies before
    // it and keeps its column.
    Edit("Down F7 \"r\" Tab Tab Shift-F7 \"c\" \"y\"");
    EXPECT_EQ(Sheet().views[1].rowMark(4), 0);
    EXPECT_EQ(Sheet().views[1].rowMark(5), model::MARK_INCLUDED);
    EXPECT_EQ(Sheet().views[1].columnMark(3), 0);  // went with the deleted column
    EXPECT_EQ(Sheet().commentRow(Sheet().firstComment()), 6);
    EXPECT_EQ(Sheet().commentColumn(Sheet().firstComment()), 2);
}

TEST_F(Budget, WithoutAutomaticRecalculationALostHeadingIsReported) {
    Sheet().autoRecalc = false;
    // Three Downs reach Rent, which Profit's formula names. The missing heading has to be reported
    // by the delete itself, since no automatic recalculation follows to find it.
    Edit("Down Down Down Shift-F7 \"r\" \"y\"");
    EXPECT_EQ(Heading(4), "Profit");
    EXPECT_EQ(Message(), "Unknown reference in formula");
}

TEST_F(Budget, AnInsertedRowIsEmptyAndTheRowsBelowMoveDown) {
    Edit("Down Down F7 \"r\"");
    EXPECT_EQ(Sheet().rowCount, 6);
    EXPECT_EQ(Heading(3), "");
    EXPECT_TRUE(Cell(3, 1).isBlank());
    EXPECT_EQ(Heading(4), "Junk");
    // Profit has moved from row 5 to row 6 and still gives 100 - 30 - 20, because its formula
    // follows the headings and not the row numbers.
    EXPECT_EQ(Cell(6, 1), parseDecimal("50"));
    EXPECT_EQ(testing_support::Shown(run.Row(3), 0, 9), std::string(9, ' '));
    EXPECT_EQ(testing_support::Shown(run.Row(4), 0, 4), "Junk");
}

TEST_F(Budget, ADeletedRowBeyondTheSheetReusedInsertsAnEmptyRow) {
    // Ctrl-PgDn goes to row 5, the last, and three Downs to row 8, where the sheet has nothing.
    // The delete removes no row but still fills the buffer, so the reuse at the top makes 5 rows
    // into 6.
    Edit("Ctrl-PgDn Down Down Down Shift-F7 \"r\" \"y\" Ctrl-Home Shift-F8");
    EXPECT_EQ(run.program->DesignEditor()->reuseBuffer().state, model::ReuseBuffer::State::EmptyItem);
    EXPECT_EQ(Heading(1), "");
    EXPECT_EQ(Heading(2), "Sales");
    EXPECT_EQ(Sheet().rowCount, 6);
}

TEST_F(Budget, ACopiedRowReusedTwiceMakesTwoCopies) {
    // A reuse leaves the buffer filled and the cursor in place, so the second copy goes in at row
    // 4 above the first, and Rent moves from row 4 to row 6.
    Edit("F8 \"r\" Down Down Down Shift-F8 Shift-F8");
    EXPECT_EQ(Sheet().rowCount, 7);
    EXPECT_EQ(Heading(1), "Sales");
    EXPECT_EQ(Heading(4), "Sales");
    EXPECT_EQ(Heading(5), "Sales");
    EXPECT_EQ(Cell(5, 3), parseDecimal("120"));
    EXPECT_EQ(Heading(6), "Rent");
}

TEST_F(Budget, AMovedRowComputesWhereItLands) {
    // Cut the computed row and put it first.
    Edit("Ctrl-PgDn Shift-F7 \"r\" \"y\" Ctrl-Home Shift-F8");
    EXPECT_EQ(Heading(1), "Profit");
    // The formula's text is unchanged by the move, though the rows it names now lie below it: 110
    // - 35 - 20 gives 55 in the second column.
    EXPECT_EQ(Text().text(Sheet().rows[1].formulaSource), "Sales - Costs - Rent");
    EXPECT_EQ(Cell(1, 2), parseDecimal("55"));
}

TEST(StructureRefusals, LeaveTheSheetAsItWas) {
    // The refusals cover an empty buffer, a copied column taken to the variables, a row asked for
    // where there are only variables, and the sheet's single line of column headings.
    const std::pair<const char*, const char*> cases[] = {
        {"Shift-F8", "Nothing deleted or copied yet"},
        {"F8 \"c\" Shift-F9 Shift-F8", "Selected function does not work here"},
        {"Shift-F9 F7 \"r\"", "Selected function does not work here"},
        {"F9 Left Left F7 \"r\"", "Selected function does not work here"},
        {"F9 Up Up Up F7", "Selected function does not work here"},
        {"Up Shift-F7 \"r\" \"y\"", "To delete these headings, use F6"},
    };
    EditedSheet untouched;
    Budget::Build(untouched);
    untouched.Edit("");
    for (const auto& [keys, shown] : cases) {
        EditedSheet sheet;
        Budget::Build(sheet);
        sheet.Edit(keys);
        EXPECT_EQ(sheet.Message(), shown) << keys;
        EXPECT_EQ(sheet.Contents(), untouched.Contents()) << keys;
    }
}

TEST(StructureLimits, AFullSheetTakesNoMoreRowsColumnsOrVariables) {
    const std::pair<const char*, const char*> cases[] = {
        {"F7 \"r\"", "Cannot insert more rows"},
        {"F7 \"c\"", "Cannot insert more columns"},
        {"Shift-F9 F7 \"c\"", "Cannot insert more variables"},
        {"F8 \"r\" Shift-F8", "Cannot insert more rows"},
    };
    for (const auto& [keys, shown] : cases) {
        EditedSheet sheet;
        // The sheet is brought to its limits directly in the model, with content in the last row
        // and the last column, so that there is no room left for one more.
        sheet.Sheet().growTo(model::MAX_ROWS, model::MAX_COLUMNS, model::GrowPlace::CellArea);
        sheet.Values(model::MAX_ROWS, {"1"});
        sheet.Sheet().storeColumnHeadings(model::MAX_COLUMNS, {"Last", "", ""});
        sheet.Sheet().variableCount = model::MAX_VARIABLES;
        // Variables are numbered from 1, so the last one has the number MAX_VARIABLES itself.
        for (int v = 1; v <= model::MAX_VARIABLES; ++v)
            sheet.Sheet().variables[std::size_t(v)].value = parseDecimal("1");
        sheet.Edit(keys);
        EXPECT_EQ(sheet.Message(), shown) << keys;
        // The counts are checked for every script, so a refused insert of one kind cannot have
        // changed another.
        EXPECT_EQ(sheet.Sheet().rowCount, model::MAX_ROWS) << keys;
        EXPECT_EQ(sheet.Sheet().columnCount, model::MAX_COLUMNS) << keys;
        EXPECT_EQ(sheet.Sheet().variableCount, model::MAX_VARIABLES) << keys;
    }
}

TEST_F(Budget, DeletingAColumnMovesTheCommentsAfterItLeft) {
    Sheet().addComment(3, 3, "check");
    Edit("Tab Shift-F7 \"c\" \"y\"");
    EXPECT_EQ(Sheet().commentColumn(Sheet().firstComment()), 2);
    EXPECT_EQ(Sheet().columnCount, 3);
    EXPECT_EQ(Sheet().lineText(3, 1), "Total");
    // Total has moved to column 3 and now adds only January and March: 100 + 120.
    EXPECT_EQ(Cell(1, 3), parseDecimal("220"));
    EXPECT_EQ(run.program->DesignEditor()->reuseBuffer().column.lines[0].text, "Feb");
}

TEST_F(Budget, AColumnInsertedInsideAGroupJoinsItAndBeforeItDoesNot) {
    ASSERT_TRUE(Sheet().storeGroupHeading(2, 1, 3, "-- Quarter --", nullptr));
    const model::TextRef group = Sheet().columns[1].lines[1].group;
    // The first insert, at column 2, falls inside the group and stretches it from 1-3 to 1-4. The
    // second, at column 1, falls before it and only shifts it to 2-5. The column that joined the
    // group is column 3 by then, and Total has gone from 4 to 6.
    Edit("Tab F7 \"c\" Home F7 \"c\"");
    EXPECT_EQ(Sheet().columns[1].lines[1].group, model::EMPTY_TEXT);
    EXPECT_EQ(Sheet().columns[3].lines[1].group, group);
    EXPECT_EQ(Sheet().groupFirst(group), 2);
    EXPECT_EQ(Sheet().groupLast(group), 5);
    EXPECT_EQ(Sheet().lineText(6, 1), "Total");
}

TEST_F(Budget, AGroupOfTwentyFiveColumnsTakesNoMore) {
    Sheet().growTo(1, 26, model::GrowPlace::CellArea);
    ASSERT_TRUE(Sheet().storeGroupHeading(2, 1, 25, "-- Year --", nullptr));
    Edit("");
    // This sheet gives the expected contents; the keys are played on a second one built in the
    // same way.
    const std::string before = Contents();
    EditedSheet sheet;
    Budget::Build(sheet);
    sheet.Sheet().growTo(1, 26, model::GrowPlace::CellArea);
    ASSERT_TRUE(sheet.Sheet().storeGroupHeading(2, 1, 25, "-- Year --", nullptr));
    // Column 2 lies inside the group, so an insert there would make it 26 columns wide.
    sheet.Edit("Tab F7 \"c\"");
    EXPECT_EQ(sheet.Message(), "Column group can only have 25 columns");
    EXPECT_EQ(sheet.Contents(), before);
}

// The new line goes above the cursor's; Enter then takes the cursor down to line 1, which is
// copied and put in above it.
TEST_F(Budget, AHeadingLineIsInsertedCopiedAndReused) {
    Edit("Up F7 \"r\" \"2027\" Tab \"2028\" Enter F8 \"r\" Shift-F8 F7 \"r\"");
    EXPECT_EQ(Message(), "Cannot insert more column headings");
    EXPECT_EQ(Sheet().headingLineCount, 3);
    EXPECT_EQ(Sheet().lineText(1, 1), "Jan");
    EXPECT_EQ(Sheet().lineText(1, 2), "Jan");
    EXPECT_EQ(Sheet().lineText(2, 2), "Feb");
    EXPECT_EQ(Sheet().lineText(1, 3), "2027");
    EXPECT_EQ(Sheet().lineText(2, 3), "2028");
    EXPECT_EQ(testing_support::Shown(run.Row(0), 9, 16), " 2027  │ 2028  │");  // headings are centred
}

TEST_F(Budget, ADeletedHeadingLineTakesItsGroupsAlong) {
    ASSERT_TRUE(Sheet().storeGroupHeading(2, 1, 3, "-- Quarter --", nullptr));
    Sheet().storeColumnHeadings(4, {"Total", "", "Year"});
    Sheet().headingLineCount = 3;
    Edit("Up Up Shift-F7 \"r\" \"y\"");
    EXPECT_EQ(Sheet().headingLineCount, 2);
    EXPECT_EQ(Sheet().columns[1].lines[1].group, model::EMPTY_TEXT);
    EXPECT_EQ(Sheet().lineText(4, 2), "Year");
    // The buffer keeps the group's name without the dashes it was entered with.
    EXPECT_EQ(run.program->DesignEditor()->reuseBuffer().line.groups, std::vector<std::string>{"Quarter"});
}

TEST_F(Budget, AnInsertedVariableMovesTheOthersOn) {
    Sheet().variableCount = 1;
    Sheet().variables[1].name = Text().store("Rate");
    Sheet().variables[1].value = parseDecimal("2");
    // Junk's values give way to a formula on a variable: Rent 20 times Rate 2 gives 40. It must
    // still find Rate once that has become variable 2.
    RowFormula(3, "Rent * Rate");
    // Shift-F9 moves to the variables, where a variable is inserted by answering C for column.
    Edit("Shift-F9 F7 \"c\"");
    EXPECT_EQ(Sheet().variableCount, 2);
    EXPECT_EQ(Text().text(Sheet().variables[2].name), "Rate");
    EXPECT_EQ(Cell(3, 1), parseDecimal("40"));
}

TEST_F(Budget, AVariableInsertedAndDeletedLeavesTheFormulasComputing) {
    Sheet().variableCount = 1;
    Sheet().variables[1].name = Text().store("Rate");
    Sheet().variables[1].value = parseDecimal("2");
    RowFormula(3, "Rent * Rate");
    // The delete takes out the empty variable just inserted at the cursor, which brings Rate back
    // from 2 to 1.
    Edit("Shift-F9 F7 \"c\" Shift-F7 \"c\" \"y\"");
    EXPECT_EQ(Sheet().variableCount, 1);
    EXPECT_EQ(Text().text(Sheet().variables[1].name), "Rate");
    EXPECT_EQ(Cell(3, 2), parseDecimal("40"));
}

// The sheet after a command and the same sheet built directly in its new shape, each recalculated:
// the same headings, formulas and values.
struct SameAsBuilt : testing::TestWithParam<std::pair<const char*, std::function<void(EditedSheet&)>>> {};

// The first half of the parameter is the script for the budget, the second builds the expected
// sheet from nothing. A formula left with stale references by the command would show up as a
// different value.
TEST_P(SameAsBuilt, AfterTheCommand) {
    EditedSheet changed;
    Budget::Build(changed);
    changed.Edit(GetParam().first);
    EditedSheet built;
    GetParam().second(built);
    built.Edit("");
    EXPECT_EQ(changed.Contents(), built.Contents());
}

INSTANTIATE_TEST_SUITE_P(Commands, SameAsBuilt,
                         testing::Values(std::make_pair("Down Down Shift-F7 \"r\" \"y\"",
                                                        std::function<void(EditedSheet&)>([](EditedSheet& f) {
                                                            // Junk is deleted, and the rows below it move up by
                                                            // one.
                                                            f.Rows({"Sales", "Costs", "Rent", "Profit"});
                                                            f.Columns({"Jan", "Feb", "Mar", "Total"});
                                                            f.Values(1, {"100", "110", "120"});
                                                            f.Values(2, {"30", "35", "40"});
                                                            f.Values(3, {"20", "20", "20"});
                                                            f.RowFormula(4, "Sales - Costs - Rent");
                                                            f.ColumnFormula(4, "@Total");
                                                        })),
                                         std::make_pair("Tab Shift-F7 \"c\" \"y\" Home F8 \"c\" Tab Tab Tab Shift-F8",
                                                        std::function<void(EditedSheet&)>([](EditedSheet& f) {
                                                            // Feb is deleted, then Jan is copied and reused at
                                                            // column 4, just past the three columns left. The
                                                            // empty strings skip the Total column, whose values
                                                            // come from its formula.
                                                            f.Rows({"Sales", "Costs", "Junk", "Rent", "Profit"});
                                                            f.Columns({"Jan", "Mar", "Total", "Jan"});
                                                            f.Values(1, {"100", "120", "", "100"});
                                                            f.Values(2, {"30", "40", "", "30"});
                                                            f.Values(3, {"5", "5", "", "5"});
                                                            f.Values(4, {"20", "20", "", "20"});
                                                            f.RowFormula(5, "Sales - Costs - Rent");
                                                            f.ColumnFormula(3, "@Total");
                                                        })),
                                         std::make_pair("Ctrl-PgDn Shift-F7 \"r\" \"y\" Up Up F7 \"r\" Down Shift-F8",
                                                        std::function<void(EditedSheet&)>([](EditedSheet& f) {
                                                            // Profit is cut from row 5, and two Ups lead to Junk
                                                            // in row 3. An empty row goes in there, Down returns
                                                            // to Junk, now in row 4, and Profit is put in above
                                                            // it. Row 3 is given no values because it is the
                                                            // empty one.
                                                            f.Rows({"Sales", "Costs", "", "Profit", "Junk", "Rent"});
                                                            f.Columns({"Jan", "Feb", "Mar", "Total"});
                                                            f.Values(1, {"100", "110", "120"});
                                                            f.Values(2, {"30", "35", "40"});
                                                            f.Values(5, {"5", "5", "5"});
                                                            f.Values(6, {"20", "20", "20"});
                                                            f.RowFormula(4, "Sales - Costs - Rent");
                                                            f.ColumnFormula(4, "@Total");
                                                        }))));

}  // namespace

namespace {

// Copying Costs and putting it back makes two rows named Costs: Profit's formula no longer names
// one row, and the user is told which formula it is.
TEST_F(Budget, AFormulaMadeAmbiguousByAReuseIsReported) {
    Edit("Left Down F8 \"r\" Shift-F8");
    EXPECT_EQ(Heading(2), "Costs");
    EXPECT_EQ(Heading(3), "Costs");
    // The row reported is the formula's new one: the copy has pushed Profit from row 5 to row 6.
    EXPECT_EQ(Message(), "Ambiguous heading in formula at R    6") << run.Text(23);
}

// A comment typed over values blanks them, and what is computed from them follows at once.
TEST_F(Budget, ACommentTypedOverValuesRecalculatesTheirTotals) {
    Edit("Tab F6 \"hello world\" Down");
    EXPECT_TRUE(Cell(1, 2).isBlank());
    // The comment is entered in column 2 but is long enough to cover column 3 too, so both values
    // go and only January's 100 is left in the total.
    EXPECT_TRUE(Cell(1, 3).isBlank());
    EXPECT_EQ(Cell(1, 4), parseDecimal("100"));
}

}  // namespace
