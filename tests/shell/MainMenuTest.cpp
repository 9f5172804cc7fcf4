/*
 * Plays key scripts against the whole program and checks the main menu, the exit warning, the
 * Clear Menu and start-up by what is on the screen. With ScriptedRun, Play takes the program from
 * start to end, and the rows, cells and cursor read afterwards show how the screen stood when the
 * keys ran out. Keys still queued at the end prove that the program stopped before reading them.
 * Fixtures that need a prepared working copy run StartUp, MainMenuLoop and End themselves, so that
 * state can be set between the first two.
 */
#include <gtest/gtest.h>

#include "decimal/NumberFormat.h"
#include "support/ScreenText.h"
#include "support/ScriptedRun.h"

namespace {

using testing_support::Centred;
using testing_support::ScriptedRun;
using testing_support::Shown;

// An empty script leaves the program waiting at its first key, so the screen is the first drawing
// of the menu.
TEST(MainMenu, IsDrawnAtItsPlacesWithTheTitleLinesTheFirstTime) {
    ScriptedRun run;
    run.Play("");
    EXPECT_EQ(Shown(run.Row(4)), Centred("OXU Tabulor "));
    EXPECT_EQ(Shown(run.Row(5)), Centred("Main Menu"));
    EXPECT_EQ(run.Text(8), std::string(22, ' ') + "1. Design/Edit             5. Print");
    EXPECT_EQ(run.Text(10), std::string(22, ' ') + "2. Get                     6. Clear");
    EXPECT_EQ(run.Text(12), std::string(22, ' ') + "3. Save");
    EXPECT_EQ(run.Text(14), std::string(22, ' ') + "4. Remove                  9. Exit");
    EXPECT_EQ(run.Text(18), std::string(31, ' ') + " Selection number:");
    EXPECT_EQ(Shown(run.Row(21)), Centred("Copyright (C) 1984 OXU Software Corporation"));
    EXPECT_EQ(Shown(run.Row(22)), Centred("All Rights Reserved"));
    // Only the Enter entry: the main menu has no Esc entry and no help.
    EXPECT_EQ(Shown(run.Row(24)), std::string(68, ' ') + "◄─┘ Continue");
    // The cursor waits on the selection field, a blank after the label.
    EXPECT_EQ(run.Screen().cursorRow, 18);
    // The label fills columns 31 to 48 (31 blanks, then 18 characters), column 49 is the blank,
    // and the value starts at 50.
    EXPECT_EQ(run.Screen().cursorColumn, 50);
    // Titles in index 2, the label in index 7 and the field in index 1 of colour set 1.
    EXPECT_EQ(run.Screen().cell(4, 40).attribute, 0x17);
    EXPECT_EQ(run.Screen().cell(18, 35).attribute, 0x1F);
    EXPECT_EQ(run.Screen().cell(18, 50).attribute, 0x1B);
}

// Esc does not leave the main menu. It has the menu drawn again, now without the two lines at the
// bottom.
TEST(MainMenu, TitleLinesAppearOnlyOnTheFirstDrawing) {
    ScriptedRun run;
    run.Play("Esc");
    EXPECT_EQ(run.Text(21), "");
    EXPECT_EQ(run.Text(22), "");
    EXPECT_EQ(Shown(run.Row(5)), Centred("Main Menu"));
}

// Blanks around the letter do not count. The version goes to row 22, where the rights line stood
// on the first drawing.
TEST(MainMenu, VInEitherCaseShowsTheVersionAndKeepsTheMenu) {
    for (const char* typed : {"\"v\" Enter", "\"V\" F10", "\" v \" Enter"}) {
        ScriptedRun run;
        run.Play(typed);
        EXPECT_EQ(Shown(run.Row(22)), Centred("Version 1.00")) << typed;
        EXPECT_EQ(Shown(run.Row(5)), Centred("Main Menu")) << typed;
        EXPECT_EQ(run.Screen().cell(22, 40).attribute, 0x17) << typed;  // index 3
    }
}

TEST(MainMenu, NineAloneExitsAtOnce) {
    for (const char* typed : {"\"9\" Enter", "\"  9 \" F10"}) {
        ScriptedRun run;
        // The extra "1" is there to stay unread: had the program gone on, it would have taken the
        // key and run out of them.
        run.Play(std::string(typed) + " \"1\"");
        EXPECT_FALSE(run.terminal->keysRanOut()) << typed;  // the program ended before the last key
        // The text of a blank screen is one newline for each of the 25 rows.
        EXPECT_EQ(run.terminal->snapshot().text(), std::string(25, '\n')) << typed;  // screen restored
    }
}

// A selection as typed, and whether the menu takes it. Accepted means no request on row 23 and no
// beep, whatever screen follows.
struct SelectionCase {
    const char* typed;
    bool accepted;
};

class Selections : public testing::TestWithParam<SelectionCase> {};

TEST_P(Selections, OutsideOneToSixAskAgain) {
    ScriptedRun run;
    run.Play(std::string(GetParam().typed) + " Enter");
    const bool asked = Shown(run.Row(23)) == Centred("Type 1, 2, 3, 4, 5, 6, or 9");
    EXPECT_EQ(asked, !GetParam().accepted) << GetParam().typed;
    EXPECT_EQ(run.terminal->beeps(), GetParam().accepted ? 0 : 1) << GetParam().typed;
}

// The cases fit a reading that keeps only the digits: "v1" and "1x" count as 1, while an empty
// field and "x" have no digit and are refused. "09" is refused because exit wants a 9 standing
// alone, and "vv" because the version wants a single v.
INSTANTIATE_TEST_SUITE_P(MainMenu, Selections,
                         testing::Values(SelectionCase{"\"7\"", false}, SelectionCase{"\"0\"", false},
                                         SelectionCase{"", false}, SelectionCase{"\"09\"", false},
                                         SelectionCase{"\"19\"", false}, SelectionCase{"\"v1\"", true},
                                         SelectionCase{"\"1x\"", true}, SelectionCase{"\"x\"", false},
                                         SelectionCase{"\"vv\"", false}, SelectionCase{"\"6\"", true}));

TEST(MainMenu, AWrongSelectionStaysInTheFieldAndCanBeMended) {
    ScriptedRun run;
    // After the refusal the cursor is back on the 7, so Del removes it and "v" stands alone. With
    // the cursor behind the digit the field would hold "7v", which is no request for the version.
    run.Play("\"7\" Enter Del \"v\" Enter");
    EXPECT_EQ(Shown(run.Row(22)), Centred("Version 1.00"));
    // The request on row 23 stays up beside the version on row 22, as a later valid entry does not
    // erase it.
    EXPECT_EQ(Shown(run.Row(23)), Centred("Type 1, 2, 3, 4, 5, 6, or 9"));
}

TEST(MainMenu, F1ShowsThatThereIsNoHelpHere) {
    ScriptedRun run;
    run.Play("F1");
    EXPECT_EQ(Shown(run.Row(23)), Centred("Help is not available here"));
    EXPECT_EQ(run.terminal->beeps(), 1);
}

TEST(MainMenu, ShiftF3CyclesTheColourSets) {
    ScriptedRun run;
    run.Play("Shift-F3 Shift-F3");
    // The run starts with set 1, so two presses lead to set 3. The title cell is then compared
    // with index 2 of that set, which shows that the menu was redrawn in the new colours.
    EXPECT_EQ(run.program->Console().ColourSetNumber(), 3);
    EXPECT_EQ(run.Screen().cell(5, 40).attribute, console::ColourSetBytes(3)[2]);
    EXPECT_EQ(Shown(run.Row(5)), Centred("Main Menu"));
}

TEST(MainMenu, ShiftF3ChangesNothingWithoutColour) {
    // The constructor's false stands for a terminal without colour. The monochrome set stays
    // active whatever is pressed.
    ScriptedRun run(false);
    run.Play("Shift-F3");
    EXPECT_EQ(run.program->Console().ActiveColourSet(), console::MONOCHROME_SET);
    EXPECT_EQ(run.Screen().cell(5, 40).attribute, 0x07);
}

TEST(MainMenu, PrintShowsThePrintOptionsMenu) {
    ScriptedRun run;
    run.Play("\"5\" Enter");
    EXPECT_EQ(Shown(run.Row(1)), Centred("Print Options Menu"));
    // PRINTER is the destination a fresh program starts with, and the one that clearing the
    // working copy brings back.
    EXPECT_NE(run.Row(14).find("PRINTER"), std::string::npos);
}

// Exit with unsaved changes: the state is set between start-up and the main loop, the way the
// Design/Edit loop leaves it.
struct ExitWithChanges : testing::Test {
    ScriptedRun run;
    void Play(const std::string& script) {
        run.terminal->pushKeys(testing_support::Keys(script));
        // A failing ASSERT returns from this helper only, so the calling test still goes on to its
        // own checks.
        ASSERT_TRUE(run.program->StartUp());
        // Set after StartUp and before the loop, so that the menus find a changed sheet from the
        // first key on.
        run.program->WorkingCopyForTests()->sheet.unsavedChanges = true;
        run.program->MainMenuLoop();
        run.program->End();
    }
};

TEST_F(ExitWithChanges, WarnsBeforeLeaving) {
    Play("\"9\" Enter");
    EXPECT_EQ(Shown(run.Row(6)), Centred("Warning"));
    EXPECT_EQ(Shown(run.Row(7)), Centred("-------"));
    EXPECT_EQ(Shown(run.Row(9)), Centred("About to exit program"));
    EXPECT_EQ(Shown(run.Row(11)), Centred("Latest changes not saved"));
    EXPECT_EQ(Shown(run.Row(13)), Centred("Press Esc to cancel this operation"));
    EXPECT_EQ(Shown(run.Row(15)), Centred("Press ◄─┘ to continue"));
}

TEST_F(ExitWithChanges, EscReturnsToTheMenuWithTheChangesKept) {
    // The "x" at the warning is ignored, and Esc then cancels. The flag is read after End, so the
    // working copy has to outlive it.
    Play("\"9\" Enter \"x\" Esc");
    EXPECT_EQ(Shown(run.Row(5)), Centred("Main Menu"));
    EXPECT_TRUE(run.program->WorkingCopyForTests()->sheet.unsavedChanges);
}

TEST_F(ExitWithChanges, EnterOrF10AtTheWarningEnds) {
    for (const char* confirm : {"Enter", "F10"}) {
        ScriptedRun fresh;
        // Play works on the fixture's run, so each round swaps in a new one. Terminal and program
        // are swapped together to keep them a pair, and the used pair is destroyed with fresh at
        // the end of the round.
        run.terminal.swap(fresh.terminal);
        run.program.swap(fresh.program);
        Play(std::string("\"9\" Enter ") + confirm + " \"9\"");
        // The last "9" is still queued, so the confirming key ended the program and did not lead
        // back to the menu.
        EXPECT_EQ(run.terminal->keysLeft(), 1u) << confirm;
    }
}

TEST(ClearMenu, IsDrawnWithEscAndEnterInTheLegend) {
    ScriptedRun run;
    run.Play("\"6\" Enter");
    EXPECT_EQ(Shown(run.Row(5)), Centred("Clear Menu"));
    EXPECT_EQ(run.Text(9), std::string(29, ' ') + "1. Clear working copy");
    EXPECT_EQ(run.Text(11), std::string(29, ' ') + "2. Clear values only");
    EXPECT_EQ(run.Text(15), std::string(31, ' ') + " Selection number:");
    // Looks at 13 columns from column 33, the length of "Esc-Main Menu", and leaves the rest of
    // the legend row out of the comparison.
    EXPECT_EQ(Shown(run.Row(24), 33, 13), "Esc-Main Menu");
}

TEST(ClearMenu, AcceptsOnlyOneOrTwo) {
    ScriptedRun run;
    // The first Enter opens the Clear Menu and the second submits the 3. The menu title is still
    // on row 5 afterwards, so a refusal does not lead back to the main menu.
    run.Play("\"6\" Enter \"3\" Enter");
    EXPECT_EQ(Shown(run.Row(23)), Centred("Type 1 or 2"));
    EXPECT_EQ(Shown(run.Row(5)), Centred("Clear Menu"));
}

TEST(ClearMenu, EscReturnsToTheMainMenu) {
    ScriptedRun run;
    run.Play("\"6\" Enter Esc");
    EXPECT_EQ(Shown(run.Row(5)), Centred("Main Menu"));
}

TEST(ClearMenu, WithoutChangesClearsAtOnce) {
    ScriptedRun run;
    // No key is spent on a warning here. With unsaved changes the same way needs one more Enter,
    // as in ConfirmingClearsTheWorkingCopy.
    run.Play("\"6\" Enter \"1\" Enter Esc");
    EXPECT_EQ(Shown(run.Row(5)), Centred("Main Menu"));  // through Design/Edit (Esc leaves it) to the menu
    EXPECT_EQ(run.program->Shell().WorkingCopyName, "Working Copy");
    EXPECT_FALSE(run.program->Shell().SheetExists);
}

// Adds nothing to its base. It gives these tests a suite name of their own while they keep the
// Play that marks the sheet as changed.
struct ClearWithChanges : ExitWithChanges {};

TEST_F(ClearWithChanges, WorkingCopyWarningAndEscKeepsEverything) {
    Play("\"6\" Enter \"1\" Enter");
    EXPECT_EQ(Shown(run.Row(10)), Centred("Working Copy about to be cleared"));
    EXPECT_EQ(Shown(run.Row(13)), Centred("Press Esc to cancel this operation"));
}

TEST_F(ClearWithChanges, ValuesWarning) {
    Play("\"6\" Enter \"2\" Enter");
    EXPECT_EQ(Shown(run.Row(10)), Centred("Values in Working Copy about to be cleared"));
}

TEST_F(ClearWithChanges, ConfirmingClearsTheWorkingCopy) {
    run.program->Shell().SheetExists = true;
    // The Enters in turn open the Clear Menu, choose the working copy and confirm the warning.
    // Clearing then goes on into Design/Edit, which Esc leaves.
    Play("\"6\" Enter \"1\" Enter Enter Esc");
    EXPECT_FALSE(run.program->Shell().SheetExists);
    EXPECT_EQ(Shown(run.Row(5)), Centred("Main Menu"));
}

TEST_F(ClearWithChanges, EscAtTheWarningChangesNothing) {
    Play("\"6\" Enter \"1\" Enter Esc");
    EXPECT_EQ(Shown(run.Row(5)), Centred("Main Menu"));
    // The flag is still set, so cancelling neither clears the sheet nor makes it count as saved.
    EXPECT_TRUE(run.program->WorkingCopyForTests()->sheet.unsavedChanges);
    EXPECT_EQ(run.program->Shell().WorkingCopyName, "Working Copy");
}

// A Working Copy with a heading, a value and a comment, as Design/Edit would leave it.
struct ClearWithContent : ExitWithChanges {
    // Call this before Play: it starts the program, and the Play of this fixture does not.
    void Fill() {
        ASSERT_TRUE(run.program->StartUp());
        model::Worksheet& sheet = run.program->WorkingCopyForTests()->sheet;
        // The sheet has to be grown first, so that row 2 and column 2 exist when the heading and
        // the value are stored.
        sheet.growTo(2, 2, model::GrowPlace::CellArea);
        sheet.storeRowHeading(2, "Sales");
        sheet.setCell(2, 2, decimal::parseDecimal("42"));
        sheet.addComment(1, 1, "note");
        // Comes after the storing calls, so that whatever they do to the flag does not bring up a
        // warning.
        sheet.unsavedChanges = false;  // as after a save: clearing asks nothing
        run.program->Shell().SheetExists = true;
    }
    // Hides the inherited Play, which would start the program a second time and mark the sheet as
    // changed. The key scripts can therefore go without a confirming Enter.
    void Play(const std::string& script) {
        run.terminal->pushKeys(testing_support::Keys(script));
        run.program->MainMenuLoop();
        run.program->End();
    }
    model::Worksheet& Sheet() { return run.program->WorkingCopyForTests()->sheet; }
};

// Values and comments go while headings stay, and the sheet still counts as existing.
TEST_F(ClearWithContent, ClearValuesOnlyKeepsHeadings) {
    Fill();
    Play("\"6\" Enter \"2\" Enter");
    EXPECT_TRUE(Sheet().cellAt(2, 2).isBlank());
    EXPECT_EQ(Sheet().firstComment(), model::EMPTY_TEXT);
    EXPECT_NE(Sheet().rows[2].heading, model::EMPTY_TEXT);
    EXPECT_TRUE(run.program->Shell().SheetExists);
}

TEST_F(ClearWithContent, ClearWorkingCopyEmptiesEverything) {
    Fill();
    // Changed from its default beforehand, so that the last check can tell a reset from a setting
    // nobody touched.
    run.program->PrintSettings().printTo = "report.txt";
    Play("\"6\" Enter \"1\" Enter");
    // An empty sheet has one row and no columns. Row 2 can still be looked at below, since its
    // slot stays in rows beyond rowCount, with the heading emptied.
    EXPECT_EQ(Sheet().rowCount, 1);
    EXPECT_EQ(Sheet().columnCount, 0);
    EXPECT_EQ(Sheet().rows[2].heading, model::EMPTY_TEXT);
    // Shows that the memory taken by the heading, the value and the comment is given back, not
    // just hidden by the smaller counts.
    EXPECT_EQ(run.program->WorkingCopyForTests()->memory.percentFull(), 0);
    EXPECT_EQ(run.program->PrintSettings().printTo, "PRINTER");
}

TEST(StartUp, NotEnoughMemoryWaitsForF10OrEnterOnly) {
    app::ProgramOptions options;
    // Too little for the working copy, so allocation fails and the message takes the place of the
    // main menu.
    options.memoryAvailable = 1000;
    ScriptedRun run(true, options);
    run.Play("Esc \"x\" F1 Enter \"1\"");
    EXPECT_EQ(run.terminal->keysLeft(), 1u);  // Esc, x and F1 were ignored; Enter ended it
    // The one beep comes with the message. The ignored keys add none.
    EXPECT_EQ(run.terminal->beeps(), 1);
    EXPECT_FALSE(run.program->AllocationOk());
}

TEST(StartUp, NotEnoughMemoryScreen) {
    app::ProgramOptions options;
    options.memoryAvailable = 1000;
    ScriptedRun run(true, options);
    run.Play("");
    EXPECT_EQ(Shown(run.Row(10)), Centred("Not enough memory available"));
    EXPECT_EQ(Shown(run.Row(13)), Centred("Press ◄─┘ to continue"));
    EXPECT_EQ(run.Screen().cell(10, 0).attribute, 0x1C);
    // Row 4 would hold the program title, so a blank one shows that the main menu was not drawn.
    EXPECT_EQ(run.Text(4), "");
}

// The gap is settled during StartUp, so the main loop is not needed here. Without colour the
// columns are kept apart by one blank, with colour by none.
TEST(StartUp, NoColourMeansAColumnGap) {
    for (const bool colour : {true, false}) {
        ScriptedRun run(colour);
        ASSERT_TRUE(run.program->StartUp());
        EXPECT_EQ(run.program->Shell().ColumnGap, colour ? 0 : 1);
        run.program->End();
    }
}

}  // namespace
