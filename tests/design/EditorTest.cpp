/*
 * Types scripted keys into Design/Edit by way of the main menu, then checks the character screen,
 * the editor's position and the worksheet behind it. Screen lines and columns count from 0,
 * worksheet rows and columns from 1. An entry is stored when the cursor leaves it, which is why
 * many scripts end in one more movement key. Later groups cover the formats screen (Shift-F2), the
 * variables area (Shift-F9), the formulas screen (F9), entry limits and the display without
 * colour.
 */
#include <gtest/gtest.h>

#include "decimal/NumberFormat.h"
#include "support/ScreenText.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

using decimal::parseDecimal;
using testing_support::ScriptedRun;
using testing_support::Shown;

// Later groups derive from this only to put their tests under a name of their own. Play already
// supplies the keys that enter Design/Edit, so a test that spells out its whole route through the
// main menu calls run.Play itself.
struct DesignEdit : testing::Test {
    ScriptedRun run;
    // Enters Design/Edit from the main menu, then types the script.
    void Play(const std::string& script) { run.Play("\"1\" Enter " + script); }
    model::Worksheet& Sheet() { return run.program->WorkingCopyForTests()->sheet; }
    testing_support::StatusFields Status() { return testing_support::StatusOf(run.Row(24)); }
};

TEST_F(DesignEdit, ANewWorksheetShowsTheCornerAndTheStatusLine) {
    Play("");
    EXPECT_EQ(run.Text(0), "Headings");
    EXPECT_EQ(run.Text(1), "");
    EXPECT_EQ(Status().help, "F1-Help");
    EXPECT_EQ(Status().name, "Working Copy");
    EXPECT_EQ(Status().mode, "Replacing");
    EXPECT_EQ(Status().full, "0% Full");
    EXPECT_EQ(Status().row, "R1");
    EXPECT_EQ(Status().column, "C1");
    EXPECT_EQ(run.Screen().cursorRow, 1);
    EXPECT_EQ(run.Screen().cursorColumn, 9);
}

TEST_F(DesignEdit, TypedValuesAreStoredWhenTheCursorLeaves) {
    Play("\"1234.5\" Down \"-7\" Down");
    EXPECT_EQ(Sheet().cellAt(1, 1), parseDecimal("1234.5"));
    EXPECT_EQ(Sheet().cellAt(2, 1), parseDecimal("-7"));
    // The sheet keeps 1234.5, while the default format shows it rounded to a whole number with a
    // comma. A default slot is seven characters and a bar, hence the width of 8.
    EXPECT_EQ(Shown(run.Row(1), 9, 8), " 1,235 │");
    EXPECT_EQ(Shown(run.Row(2), 9, 8), "    -7 │");
    EXPECT_EQ(Status().row, "R3");
}

TEST_F(DesignEdit, AValueBeingTypedWidensItsColumn) {
    Play("\"1234567890123\"");
    // Thirteen digits do not fit a seven-character column, so it grows while they are typed; the
    // commas appear only once the value is stored.
    EXPECT_EQ(Shown(run.Row(1), 9, 14), "1234567890123 ");
    EXPECT_EQ(run.Screen().cursorColumn, 9 + 13);
}

TEST_F(DesignEdit, AStoredValueKeepsItsColumnWideEnough) {
    Play("\"1234567890123\" Down");
    // With its commas the value takes 17 characters; a blank and the bar make 19.
    EXPECT_EQ(Shown(run.Row(1), 9, 19), "1,234,567,890,123 │");
}

TEST_F(DesignEdit, ACommentBeingTypedRunsOverTheFollowingSlots) {
    Play("\"hello wonderful world\"");
    EXPECT_EQ(Shown(run.Row(1), 9, 21), "hello wonderful world");
}

TEST_F(DesignEdit, ALongCommentRunsOnTheNextLinesWhileTyped) {
    const std::string comment(100, 'c');  // 71 characters fit from column 9 to the edge
    Play("\"" + comment + "\"");
    EXPECT_EQ(run.program->DesignEditor()->editLine(), comment);
    EXPECT_EQ(Shown(run.Row(1), 9, 71), std::string(71, 'c'));
    EXPECT_EQ(Shown(run.Row(2), 9, 29), std::string(29, 'c'));
    // The 29 characters left over from the first line start at column 9 again, under the cell and
    // not under the row heading.
    EXPECT_EQ(run.Screen().cursorRow, 2);
    EXPECT_EQ(run.Screen().cursorColumn, 9 + 29);
}

// Leading blanks become the row's indent, and a heading of equal signs turns the row into a line
// of them, recorded in lineKind. The last Down is needed to store the third heading.
TEST_F(DesignEdit, RowHeadingsAreTypedLeftOfTheCells) {
    Play("Left \"Sales\" Down \"  East\" Down \"=====\" Down");
    EXPECT_EQ(Shown(run.Row(1), 0, 9), "Sales    ");
    EXPECT_EQ(Shown(run.Row(2), 0, 9), "  East   ");
    EXPECT_EQ(Sheet().rows[3].lineKind, '=');
    EXPECT_EQ(Sheet().rows[2].indent, 2);
}

TEST_F(DesignEdit, LettersInACellMakeAComment) {
    Play("\"checked twice\" Down");
    EXPECT_EQ(Sheet().commentText(Sheet().firstComment()), "checked twice");
    EXPECT_EQ(Shown(run.Row(1), 9, 13), "checked twice");
}

TEST_F(DesignEdit, AColumnHeadingIsTypedAboveTheCells) {
    Play("Up \"Jan\" Down");
    EXPECT_EQ(Shown(run.Row(0), 9, 8), "  Jan  │");
    EXPECT_EQ(Sheet().columnCount, 1);
}

// The typed text has 20 characters. Two default columns offer 7 + 1 + 7 = 15 and three offer 23,
// so the group covers columns 1 to 3, and the dashes are laid out afresh to fill all 23 before the
// bar.
TEST_F(DesignEdit, AGroupHeadingTypedWithDashesSpansTheColumnsItNeeds) {
    Play("Up \"------- 1985 -------\" Down");
    const model::TextRef group = Sheet().columns[1].lines[0].group;
    // The lookups below take this reference, so the test stops here if no group was made.
    ASSERT_NE(group, model::EMPTY_TEXT);
    EXPECT_EQ(Sheet().groupText(group), "1985");
    EXPECT_EQ(Sheet().groupFirst(group), 1);
    EXPECT_EQ(Sheet().groupLast(group), 3);
    EXPECT_EQ(Sheet().columns[3].lines[0].group, group);
    EXPECT_EQ(Shown(run.Row(0), 9, 24), "-------- 1985 ---------│");
}

TEST_F(DesignEdit, OperatorsInValuesAreRefused) {
    Play("\"12-\"");
    EXPECT_NE(run.Text(23).find("Operators not allowed in values"), std::string::npos);
    // Only the refused key is dropped; the digits typed before it stay in the edit line.
    EXPECT_EQ(run.program->DesignEditor()->editLine(), "12");
    EXPECT_EQ(run.terminal->beeps(), 1);
}

TEST_F(DesignEdit, AnEntryStopsAtItsLength) {
    Play("\"" + std::string(26, '9') + "\"");
    EXPECT_NE(run.Text(23).find("This is maximum length"), std::string::npos);
    EXPECT_EQ(run.program->DesignEditor()->editLine(), std::string(25, '9'));
}

TEST_F(DesignEdit, TheNextKeyClearsTheMessage) {
    Play("\"1*\" Right");
    EXPECT_EQ(run.Text(23), "");
}

TEST_F(DesignEdit, DownOnTheLastRowSaysSo) {
    // A page moves 21 rows, so twelve pages reach row 253. The thirteenth and the Downs after it
    // must stop at row 255 instead of running past the end.
    Play("PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn Down Down Down");
    EXPECT_EQ(run.program->DesignEditor()->row(), 255);
    EXPECT_NE(run.Text(23).find("This is last row"), std::string::npos);
}

TEST_F(DesignEdit, MovingDownScrollsByOneRow) {
    std::string keys;
    for (int i = 0; i < 22; ++i) keys += "Down ";
    Play(keys);
    EXPECT_EQ(run.program->DesignEditor()->row(), 23);
    EXPECT_EQ(Status().row, "R23");
    EXPECT_EQ(run.Screen().cursorRow, 22);  // the cursor row is the last line of the grid
}

TEST_F(DesignEdit, PageDownStartsAtTheFormerLastRow) {
    Play("Down Down PgDn");
    EXPECT_EQ(run.program->DesignEditor()->row(), 22 + 2);  // first shown row 22, three rows down
    EXPECT_EQ(run.Screen().cursorRow, 3);
}

TEST_F(DesignEdit, PageUpShowsTheScreenfulAboveTheFirstRow) {
    Play("PgDn PgDn PgUp");  // first rows 22, then 43; back to the 22 rows ending at 42
    // The page up ends at row 42, just above the first row shown, and 42 - 22 + 1 = 21. It is
    // therefore not the exact reverse of a page down, which would give 22.
    EXPECT_EQ(run.program->DesignEditor()->row(), 21);
    EXPECT_EQ(run.Screen().cursorRow, 1);
}

TEST_F(DesignEdit, ViewsNeedASpreadsheet) {
    Play("F3 \"d\"");
    EXPECT_NE(run.Text(23).find("Create a spreadsheet first"), std::string::npos);
}

TEST_F(DesignEdit, LeavingWithChangesMakesTheSheetExistAndExitWarns) {
    // Esc both stores the 5 and returns to the main menu, where 9 asks to leave the program.
    run.Play("\"1\" Enter \"5\" Esc \"9\" Enter");
    EXPECT_TRUE(run.program->Shell().SheetExists);
    EXPECT_TRUE(run.program->WorkingCopyForTests()->sheet.unsavedChanges);
    EXPECT_NE(run.Row(9).find("About to exit program"), std::string::npos);
}

TEST_F(DesignEdit, TheWorksheetIsStillThereWhenDesignEditIsEnteredAgain) {
    run.Play("\"1\" Enter \"5\" Esc \"1\" Enter");
    EXPECT_EQ(Sheet().cellAt(1, 1), parseDecimal("5"));
    EXPECT_EQ(Shown(run.Row(1), 9, 8), "     5 │");
}

TEST_F(DesignEdit, EnteringWithoutASpreadsheetStartsAfresh) {
    run.Play("\"1\" Enter Esc \"1\" Enter");
    // Nothing was typed before the Esc, so no sheet came into being, and the second visit must
    // find no columns left from the first.
    EXPECT_FALSE(run.program->Shell().SheetExists);
    EXPECT_EQ(Sheet().columnCount, 0);
}

}  // namespace

namespace {

struct FormatsScreen : DesignEdit {};

TEST_F(FormatsScreen, ShowsItsSettingsStripsAndTitle) {
    Play("\"1234.5\" Down Shift-F2");
    EXPECT_EQ(Shown(run.Row(0), 10, 26), "Minimum column width:  7  ");
    EXPECT_EQ(Shown(run.Row(0), 44, 19), "Global format:   0,");
    EXPECT_EQ(Shown(run.Row(2), 0, 7), "Formats");
    EXPECT_EQ(Shown(run.Row(3), 4, 8), "Headings");
    EXPECT_EQ(Shown(run.Row(4), 13, 8), " 1,235 │");  // the cells move right of the row strip
}

TEST_F(FormatsScreen, EscGoesBackToTheNormalScreenAndOnlyThenLeaves) {
    // This Esc closes only the formats screen; the editor itself stays open.
    Play("Shift-F2 Esc");
    EXPECT_EQ(run.program->DesignEditor()->screen(), design::Screen::Normal);
    EXPECT_EQ(run.Text(0), "Headings");
}

TEST_F(FormatsScreen, AColumnFormatIsTypedInTheColumnStrip) {
    // The first Down left the cursor on row 2, so the three Ups pass row 1 and the column heading
    // and reach the column strip.
    Play("\"1234.5678\" Down Shift-F2 Up Up Up \"2,\" Down");
    // The low half of a format is the number of decimals and 0x20 asks for commas, so "2," is
    // 0x22.
    EXPECT_EQ(Sheet().columns[1].format, 0x22);
    EXPECT_EQ(Shown(run.Row(4), 13, 10), "1,234.57 │");
}

TEST_F(FormatsScreen, ARowFormatIsTypedInTheRowStrip) {
    // From a cell, the first Left goes to the row heading and the second to the row strip beside
    // it.
    Play("\"2.25\" Shift-F2 Left Left \"1\" Down");
    EXPECT_EQ(Sheet().rows[1].format, 0x01);
    EXPECT_EQ(Shown(run.Row(4), 13, 8), "   2.3 │");
}

TEST_F(FormatsScreen, TheMinimumWidthIsClampedWithAMessage) {
    Play("Shift-F2 Up Up Up \"2\" Right");
    // The 2 is raised to the least width allowed, not rejected, so the setting changes even though
    // a message appears.
    EXPECT_EQ(Sheet().minColumnWidth, 3);
    EXPECT_NE(run.Text(23).find("Columns are at least 3 characters wide"), std::string::npos);
}

TEST_F(FormatsScreen, AWiderMinimumWidthWidensEverySlot) {
    Play("\"1\" Shift-F2 Up Up Up \"12\" Right Down");
    EXPECT_EQ(Sheet().minColumnWidth, 12);
    // Twelve characters for the value and one for the bar.
    EXPECT_EQ(Shown(run.Row(4), 13, 13), "          1 │");
}

TEST_F(FormatsScreen, TheGlobalFormatAppliesWhereNothingElseDoes) {
    Play("\"1234.5\" Shift-F2 Up Up Up Right Right \"2,$\" Down");
    // The dollar sign adds 0x80 to the 0x20 for commas and the 2 decimals. Neither the row nor the
    // column has a format here, so the global one shows.
    EXPECT_EQ(Sheet().globalFormat, 0xA2);
    EXPECT_NE(run.Row(4).find("$"), std::string::npos);
    EXPECT_NE(run.Row(4).find("1,234.50"), std::string::npos);
}

}  // namespace

namespace {

struct VariablesArea : DesignEdit {};

TEST_F(VariablesArea, ShiftF9ShowsTheAreaAboveTheGrid) {
    Play("Shift-F9");
    EXPECT_EQ(run.Text(0), "Variables");
    EXPECT_EQ(Shown(run.Row(1), 0, 6), "Name: ");
    EXPECT_EQ(Shown(run.Row(2), 0, 7), "Value: ");
    // The area takes three lines, its title, the names and the values, and pushes the grid down by
    // as many.
    EXPECT_EQ(run.Text(3), "Headings");
    EXPECT_EQ(Status().place, "Var #1");
}

TEST_F(VariablesArea, ThreeVariablesWithNamesAndValues) {
    // For each variable, Down goes from name to value, Up returns to the name and Tab moves on to
    // the next variable. The closing Up stores the last value.
    Play("Shift-F9 \"Rate\" Down \"7.5%\" Up Tab \"Years\" Down \"30\" Up Tab \"Price\" Down \"$1,250\" Up");
    EXPECT_EQ(Sheet().variableCount, 3);
    EXPECT_EQ(run.program->WorkingCopyForTests()->memory.text.text(Sheet().variables[1].name), "Rate");
    // A percent sign typed with a value affects its format, not its number: 7.5 is stored, not
    // 0.075. The format 0x41 is 0x40 for percent plus one decimal, and 0xA0 below stands for a
    // dollar sign and commas without decimals.
    EXPECT_EQ(Sheet().variables[1].value, parseDecimal("7.5"));
    EXPECT_EQ(Sheet().variables[1].format, 0x41);
    EXPECT_EQ(Sheet().variables[3].format, 0xA0);
    EXPECT_EQ(Shown(run.Row(1), 7, 24), "Rate   │Years  │Price  │");
    EXPECT_NE(run.Row(2).find("7.5%"), std::string::npos);
    EXPECT_NE(run.Row(2).find("$1,250"), std::string::npos);
    EXPECT_EQ(Status().place, "Var #3");
}

TEST_F(VariablesArea, EnterStoresAValueAndStays) {
    Play("Shift-F9 \"Rate\" Down \"7.5%\" Enter");
    EXPECT_EQ(Sheet().variables[1].value, parseDecimal("7.5"));
    EXPECT_NE(run.Row(2).find("7.5%"), std::string::npos);
    EXPECT_EQ(run.Screen().cursorRow, 2);  // still on the value line, not in the grid
    EXPECT_EQ(Status().place, "Var #1");
}

TEST_F(VariablesArea, AValueTakesNoLetters) {
    Play("Shift-F9 Down \"x\"");
    EXPECT_NE(run.Text(23).find("Cannot type comments here"), std::string::npos);
}

TEST_F(VariablesArea, TwentyVariablesAtMost) {
    std::string keys = "Shift-F9";
    // Nineteen Tabs lead from variable 1 to variable 20; the twentieth has nowhere to go and
    // brings the message.
    for (int i = 0; i < 20; ++i) keys += " Tab";
    Play(keys);
    EXPECT_EQ(run.program->DesignEditor()->variable(), 20);
    EXPECT_NE(run.Text(23).find("This is last variable"), std::string::npos);
}

TEST_F(VariablesArea, EscHidesTheAreaThenLeaves) {
    Play("Shift-F9 Esc");
    EXPECT_EQ(run.Text(0), "Headings");
    EXPECT_EQ(run.program->DesignEditor()->place(), design::Place::Cell);
}

TEST_F(VariablesArea, DownFromAValueGoesToTheGridBelowIt) {
    // The first variable's value stands above the row headings, so Down lands on a row heading and
    // not on a cell.
    Play("Shift-F9 Down Down");
    EXPECT_EQ(run.program->DesignEditor()->place(), design::Place::RowHeading);
}

}  // namespace

namespace {

struct FormulasScreen : DesignEdit {};

TEST_F(FormulasScreen, ShowsTheRecalculationSettingAndTheStrips) {
    Play("F9");
    EXPECT_EQ(Shown(run.Row(0), 12, 36), "Recalculate automatically (Y/N):  Y ");
    EXPECT_EQ(Shown(run.Row(2), 0, 8), "Formulas");
    EXPECT_EQ(Shown(run.Row(3), 9, 8), "Headings");
}

TEST_F(FormulasScreen, ARowFormulaIsKeptAsTyped) {
    Play("F9 Left Left \"Sales - Costs\" Down");
    // The source text is kept exactly as typed, blanks included, because it is what the strip
    // shows again.
    EXPECT_EQ(run.program->WorkingCopyForTests()->memory.text.text(Sheet().rows[1].formulaSource), "Sales - Costs");
    EXPECT_EQ(Shown(run.Row(4), 0, 13), "Sales - Costs");
    // The formula has 13 characters and the strip adds one blank.
    EXPECT_EQ(Sheet().stripWidths[0], 14);  // the strip grew to the formula
}

TEST_F(FormulasScreen, ALongFormulaMakesItsRowTaller) {
    const std::string formula = "11+11+11+11+11+11+11+11+11+11+11+11+11+11+11+11+11+11+11+111";
    Play("F9 Left Left \"" + formula + "\" Down");
    ASSERT_EQ(formula.size(), 60u);
    EXPECT_EQ(Shown(run.Row(4), 0, 25), formula.substr(0, 25));
    EXPECT_EQ(Shown(run.Row(5), 0, 25), formula.substr(25, 25));
    EXPECT_EQ(Shown(run.Row(6), 0, 10), formula.substr(50, 10));
    EXPECT_EQ(run.program->DesignEditor()->row(), 2);
    EXPECT_EQ(run.Screen().cursorRow, 7);  // row 2 starts below the three lines of row 1
}

TEST_F(FormulasScreen, AColumnFormulaWidensItsColumn) {
    Play("Up \"Jan\" F9 Up \"@Total Sales\" Down");
    EXPECT_EQ(run.program->WorkingCopyForTests()->memory.text.text(Sheet().columns[1].formulaSource), "@Total Sales");
    // Twelve characters and a blank are counted in formulaWidth; the bar drawn after them makes
    // the 14 compared below.
    EXPECT_EQ(Sheet().columns[1].formulaWidth, 13);
    EXPECT_EQ(Shown(run.Row(2), 18, 14), "@Total Sales │");
}

TEST_F(FormulasScreen, TheRecalculationSettingTakesYOrAnythingElse) {
    Play("F9 Up Up Up \"n\" Down");
    EXPECT_FALSE(Sheet().autoRecalc);
    EXPECT_EQ(Shown(run.Row(0), 45, 3), " N ");
}

TEST_F(FormulasScreen, AScreenWithoutRoomForItsStripIsRefused) {
    // The steps of a run are called one by one here, because the worksheet has to be changed after
    // StartUp and before the menu reads its keys. That also makes the closing End this test's own
    // task.
    run.terminal->pushKeys(testing_support::Keys("\"1\" Enter Shift-F9 F9"));
    ASSERT_TRUE(run.program->StartUp());
    // Sixteen lines of strip on top of the open variables area leave too little room for the grid,
    // so F9 must be refused and the normal screen kept.
    Sheet().stripHeights[0] = 16;             // a column formula of many lines
    run.program->Shell().SheetExists = true;  // so that Design/Edit keeps this worksheet
    run.program->MainMenuLoop();
    EXPECT_NE(run.Text(23).find("Your screen is full"), std::string::npos);
    EXPECT_EQ(run.program->DesignEditor()->screen(), design::Screen::Normal);
    run.program->End();
}

TEST_F(FormulasScreen, EscReturnsToTheNormalScreen) {
    Play("F9 Esc");
    EXPECT_EQ(run.program->DesignEditor()->screen(), design::Screen::Normal);
    EXPECT_EQ(run.Text(0), "Headings");
}

}  // namespace

namespace {

struct EntryLimits : DesignEdit {};

TEST_F(EntryLimits, AFillRowRefusesTypingInItsFormulaStrip) {
    // The dashes typed as a heading make row 1 a fill row. Ctrl-Home returns to the start of the
    // sheet, and the two Lefts lead to that row's formula strip.
    Play("Left \"----\" Down F9 Ctrl-Home Left Left \"1\"");
    // Messages are centred on the 80-column line: this one has 36 characters, so 22 blanks come
    // before it.
    EXPECT_EQ(run.Text(23), std::string(22, ' ') + "Change dashes in row headings region");
    EXPECT_EQ(run.program->WorkingCopyForTests()->sheet.rows[1].formulaSource, model::EMPTY_TEXT);
}

TEST_F(EntryLimits, ACommentInTheLastColumnEndsAtItsEdge) {
    std::string tabs;
    // One Tab fewer than there are columns, since the cursor starts in column 1.
    for (int c = 1; c < model::MAX_COLUMNS; ++c) tabs += "Tab ";
    Play(tabs + "\"abcdefgh\"");
    EXPECT_EQ(run.program->DesignEditor()->column(), 70);
    // Elsewhere a comment runs on over the following slots, but the last column has none after it,
    // so the eighth letter is refused.
    EXPECT_EQ(run.program->DesignEditor()->editLine(), "abcdefg");  // the 7 characters of a 7-wide column
    EXPECT_EQ(run.Text(23), std::string(29, ' ') + "This is maximum length");
}

}  // namespace

namespace {

TEST(EnteringDesignEdit, StartsWithAnEmptyMessageLine) {
    const char* const menuMessages[] = {"\"7\" Enter", "F1"};
    for (const char* keys : menuMessages) {
        ScriptedRun run;
        run.Play(std::string(keys) + " \"1\" Enter");
        EXPECT_EQ(run.Text(23), "") << keys;
    }
}

TEST(FormulaEntry, TakesTheTwoHundredThirtyCharactersOfTheEditLine) {
    std::string formula;
    while (formula.size() < 230) formula += "1+";
    formula.resize(230);
    ScriptedRun fits;
    fits.Play("\"1\" Enter F9 Left Left \"" + formula + "\"");
    EXPECT_EQ(fits.Text(23), "");
    ScriptedRun over;
    // The same 230 characters and one more; only the extra one may bring the message.
    over.Play("\"1\" Enter F9 Left Left \"" + formula + "1\"");
    EXPECT_EQ(over.Text(23).substr(over.Text(23).find_first_not_of(' ')), "This is maximum length");
}

}  // namespace

namespace {

// Without colour every slot holds one blank column before its bar, so that neighbouring values
// never touch; the widths the sheet keeps (and saves) are the same as with colour.
struct MonochromeDesignEdit : testing::Test {
    ScriptedRun run{false};
    void Play(const std::string& script) { run.Play("\"1\" Enter " + script); }
    model::Worksheet& Sheet() { return run.program->WorkingCopyForTests()->sheet; }
};

TEST_F(MonochromeDesignEdit, EverySlotHoldsItsValueAndOneBlankMore) {
    // The closing Tab stores the -7, so that all three slots are shown as stored values.
    Play("\"1234.5\" Tab \"1234567890123\" Tab \"-7\" Tab");
    const std::string line = run.Row(2);  // the gap line comes first
    // The first slot starts at column 10 instead of 9, one blank column after the row headings,
    // and each slot is one wider than with colour.
    EXPECT_EQ(Shown(line, 10, 9), " 1,235  │");
    EXPECT_EQ(Shown(line, 19, 20), "1,234,567,890,123  │");
    EXPECT_EQ(Shown(line, 39, 9), "    -7  │");
    // The kept width is 17 characters and one blank, as with colour. The extra column belongs to
    // the display only and must not be added here.
    EXPECT_EQ(Sheet().columns[2].valueWidth, 18);
}

TEST_F(MonochromeDesignEdit, TheMinimumWidthReadsAsTyped) {
    Play("\"1\" Shift-F2 Up Up Up \"10\" Right Down");
    EXPECT_EQ(Sheet().minColumnWidth, 10);
    EXPECT_EQ(Shown(run.Row(0), 10, 25), "Minimum column width:  10");
    // The slot after the row strip and the headings: ten for the value, the gap and the bar.
    EXPECT_EQ(Shown(run.Row(6), 15, 12), "        1  │");
}

TEST_F(MonochromeDesignEdit, AVariableValueIsShownWhole) {
    Play("Shift-F9 \"Price\" Down \"$1,234,567.25\" Up");
    // Two blanks before the bar show that the gap column was added and did not take a character
    // from the value.
    EXPECT_NE(Shown(run.Row(2)).find("$1,234,567.25  │"), std::string::npos);
}

// The same keys give the same file whichever display they were typed on.
TEST(ColumnGap, LeavesNoTraceInTheSavedFile) {
    testing_support::TempDir dir;
    // The script makes values, a comment, a heading, a minimum width, a variable and a column
    // formula, so that each kind of kept width reaches the file. It ends inside an open quote,
    // which the loop below closes after typing the file name.
    const std::string keys =
        "\"1\" Enter \"1234.5\" Tab \"1234567890123\" Tab \"hello there world\" Down Up Up \"Plan\" Down "
        "Shift-F2 Up Up Up \"10\" Right Down Shift-F2 "
        "Shift-F9 \"Price\" Down \"$1,234,567.25\" Up Shift-F9 "
        "F9 Up \"@Total\" Down F9 Esc \"3\" Enter \"1\" Tab \"";
    for (const bool colour : {true, false}) {
        ScriptedRun run(colour);
        run.Play(keys + (dir / (colour ? "colour.tab" : "mono.tab")) + "\" Enter");
    }
    const std::string colour = dir.read("colour.tab");
    const std::string mono = dir.read("mono.tab");
    // Two empty texts would compare as equal, so an absent or empty first file has to stop the
    // test here.
    ASSERT_NE(colour, "");
    // The comparison below steps through the second file by the length of the first, so equal
    // sizes must be certain before it runs.
    ASSERT_EQ(colour.size(), mono.size());
    const auto differ = std::mismatch(colour.begin(), colour.end(), mono.begin());
    EXPECT_EQ(differ.first, colour.end()) << "first difference at byte " << (differ.first - colour.begin());
}

}  // namespace
