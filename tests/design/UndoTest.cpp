// Ctrl-Z and Ctrl-Y in Design/Edit: every kind of change taken back and made again, checked by
// saving the Working Copy at points of a key script and comparing the files.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <filesystem>
#include <random>

#include "formats/SpreadsheetFile.h"
#include "platform/BiosKeys.h"
#include "formats/Blocks.h"
#include "support/EditedSheet.h"
#include "support/TempDir.h"

namespace {

namespace bios = platform::bios;
// Counted from 0, so this is the last line but one; the line below it is the status line.
constexpr int MESSAGE_LINE = console::SCREEN_ROWS - 2;

// The Working Copy as Save would write it, leaving the sheet as it was.
std::string Saved(app::Program& program) {
    model::Worksheet& sheet = program.WorkingCopyForTests()->sheet;
    // Play reads unsavedChanges right after calling Saved, so the flag goes back to what the keys
    // left, whatever the writing does to it.
    const bool unsaved = sheet.unsavedChanges;
    formats::MemoryBlocks blocks;
    EXPECT_EQ(formats::WriteSpreadsheet(blocks, {sheet, program.PrintSettings()}), message::Code());
    sheet.unsavedChanges = unsaved;
    return {blocks.bytes().begin(), blocks.bytes().end()};
}

// Two saved files compared without printing them whole: where they first differ.
testing::AssertionResult Same(const std::string& a, const std::string& b) {
    if (a == b) return testing::AssertionSuccess();
    // When one file is the beginning of the other, the loop stops at the shorter size: "abc"
    // against "abcd" differ from byte 3.
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return testing::AssertionFailure() << "the files differ from byte " << at << " (sizes " << a.size() << " and "
                                       << b.size() << ")";
}

std::string Trimmed(std::string text) {
    // For an all-blank text find_first_not_of gives npos, which min turns into the text's size, so
    // the whole text is erased.
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    // On a text that is now empty, find_last_not_of gives npos; adding 1 wraps it to 0, and
    // erase(0) is valid there.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A small budget, entered as after a Get; the script is played in parts, and after each part
// the file Save would write, the message line and the history's length are kept.
struct Undoing : testing::Test {
    testing_support::EditedSheet sheet;
    // This vector and the five after it run in parallel: index i in each describes the moment when
    // part i of the script had been handled. Play appends to them without clearing, so the indexes
    // match the parts as long as a test calls Play once.
    std::vector<std::string> files;
    std::vector<std::string> messages;
    std::vector<std::size_t> undoable;
    std::vector<bool> unsaved;
    std::vector<int> views;
    std::vector<std::string> places;
    std::function<void(std::size_t part)> afterPart;  // run where each part ends

    // The sheet every test starts from. Row 3 holds a formula over rows 1 and 2, so a change to
    // their values also changes row 3. Row 4 stands outside the formula and has a value in its
    // first column alone.
    Undoing() {
        sheet.Rows({"Sales", "Costs", "Profit", "Other"});
        sheet.Columns({"Jan", "Feb", "Mar"});
        sheet.Values(1, {"100", "120", "130"});
        sheet.Values(2, {"60", "70", "75"});
        sheet.Values(4, {"7"});
        sheet.RowFormula(3, "Sales - Costs");
    }
    app::Program& Program() { return *sheet.run.program; }

    // Pushes the keys of all parts at once and runs the program a single time, so the history
    // carries over from part to part. The records are taken between keys, from the callback that
    // the terminal runs before each key.
    void Play(const std::vector<std::string>& parts) {
        std::vector<std::size_t> marks;
        std::size_t total = 0;
        for (const std::string& part : parts) {
            const std::vector<platform::KeyStroke> keys = testing_support::Keys(part);
            sheet.run.terminal->pushKeys(keys);
            total += keys.size();
            // Marks are running totals of keys. For the parts "", F6 "5" Enter, Ctrl-Z, "",
            // Ctrl-Y, "" they are 0, 3, 4, 4, 5, 5.
            marks.push_back(total);
        }
        std::size_t taken = 0;
        std::size_t next = 0;
        // The callback holds references to marks, taken and next, which are locals of Play, so it
        // must be taken off the terminal before Play returns.
        sheet.run.terminal->setBeforeEachKey([&] {
            // taken grows by one a call, so no mark is skipped. The loop, rather than a plain
            // test, lets parts without keys, which share a mark with the part before, get records
            // of their own. The last mark equals the total and is met when the program asks for a
            // key beyond the script.
            for (; next < marks.size() && taken == marks[next]; ++next) {
                files.push_back(Saved(Program()));
                messages.push_back(Trimmed(sheet.run.terminal->snapshot().rowText(MESSAGE_LINE)));
                undoable.push_back(Program().History().undoableChanges());
                unsaved.push_back(sheet.Sheet().unsavedChanges);
                views.push_back(sheet.Sheet().currentView);
                places.push_back(std::to_string(Program().DesignEditor()->row()) + "," +
                                 std::to_string(Program().DesignEditor()->column()));
                // Runs after the records of the part are made and before the next key is handled,
                // so what it alters shows from the next part on. The argument counts parts from 0.
                if (afterPart) afterPart(next);
            }
            ++taken;
        });
        sheet.Edit("");
        sheet.run.terminal->setBeforeEachKey(nullptr);
    }
};

// One row of the table below. The setup keys are played before the first file is taken, so changes
// they make belong to the starting point and are not counted in steps.
struct Change {
    const char* setup;
    const char* keys;
    int steps;         // the changes the keys make
    const char* name;  // what the message line calls the last of them
};

struct EveryChange : Undoing, testing::WithParamInterface<Change> {};

// Files 0 and 1 are the sheet before and after the keys, 2 after the first undo, 3 after all of
// them, 4 after the first redo and 5 after all of those.
TEST_P(EveryChange, IsUndoneAndRedoneExactly) {
    const Change& change = GetParam();
    std::string undo;
    std::string redo;
    for (int i = 0; i < change.steps; ++i) {
        undo += "Ctrl-Z ";
        redo += "Ctrl-Y ";
    }
    // The first undo and the first redo are parts of their own so that their messages can be read
    // before later ones replace them. "Ctrl-Z " has 7 characters, so substr(7) leaves the other
    // steps: two of them for 3 steps, an empty part for 1. With 0 steps substr would throw, so
    // steps must be at least 1.
    Play({change.setup, change.keys, "Ctrl-Z", undo.substr(7), "Ctrl-Y", redo.substr(7)});
    ASSERT_EQ(files.size(), 6U);
    // A difference is taken because the setup may have recorded changes too, as where it defines a
    // view.
    EXPECT_EQ(undoable[1] - undoable[0], std::size_t(change.steps)) << change.keys;
    // Without this check, keys that do nothing would pass the two file comparisons below.
    EXPECT_FALSE(Same(files[1], files[0])) << "the keys changed nothing";
    EXPECT_EQ(messages[2], std::string("Undone: ") + change.name);
    EXPECT_TRUE(Same(files[3], files[0])) << "undone";
    // Redoing begins with the earliest step, while name belongs to the last one, so with several
    // steps the two may differ and just the prefix is compared.
    EXPECT_EQ(messages[4].substr(0, 8), "Redone: ");
    EXPECT_TRUE(Same(files[5], files[1])) << "redone";
}

// The name must match the message after "Undone: " to the letter. Where the keys make several
// steps it is the last step's: entering "Rate" and then "7.5" makes two, and the value is named.
INSTANTIATE_TEST_SUITE_P(Design, EveryChange,
                         testing::Values(Change{"", "F6 \"5\" Enter", 1, "value at R 1 C 1"},
                                         Change{"Down Tab", "F6 \"note\" Enter", 1, "comment at R 2 C 2"},
                                         Change{"", "Left F6 \"Income\" Enter", 1, "heading of R 1"},
                                         Change{"", "Up F6 \"January\" Enter", 1, "heading of C 1"},
                                         Change{"", "F9 Left Left \"Sales * 2\" Down", 1, "formula of R 1"},
                                         Change{"Up", "F9 Up \"@Total\" Down", 1, "formula of C 1"},
                                         Change{"", "Shift-F2 Left Left \"2\" Down", 1, "format of R 1"},
                                         Change{"", "F9 Up Up Up \"n\" Down", 1, "recalculation setting"},
                                         Change{"", "Shift-F9 \"Rate\" Down \"7.5\" Up", 2, "value of variable 1"},
                                         Change{"F3 \"d\" \"Short\" Enter", "Down \"-\" F10", 1, "view mark"},
                                         Change{"", "Down F7 \"r\"", 1, "insert"},
                                         Change{"", "Down Shift-F7 \"r\" \"y\"", 1, "delete"},
                                         Change{"Down F8 \"r\"", "Down Down Shift-F8", 1, "reuse"},
                                         Change{"", "F2 F6 \"7\" Tab Tab Tab", 3, "quick entry"},
                                         Change{"", "F4 \"*1.5\" Enter Esc Down", 1, "value at R 1 C 1"},
                                         Change{"Down Down", "Shift-F4 F6 \"100\" F10 Up F10", 1, "target solution"},
                                         Change{"", "Esc \"6\" Enter \"2\" Enter Enter Up", 1, "clear values"}));

TEST_F(Undoing, AConsolidationIsOneStepUndoneBackInDesignEdit) {
    testing_support::TempDir dir;
    const std::string path = dir / "same.tab";
    // The sheet is saved first and then consolidated with its own file. The first part ends after
    // the saving, so file 0 is the sheet as it stood before the consolidation.
    Play({"Esc \"3\" Enter \"1\" Tab \"" + path + "\" Enter", "\"2\" Enter \"2\" Tab \"" + path + "\" Enter Enter",
          "Ctrl-Z", "Ctrl-Y"});
    ASSERT_EQ(files.size(), 4U);
    EXPECT_FALSE(Same(files[1], files[0])) << "the values were added";
    EXPECT_EQ(messages[2], "Undone: consolidation");
    EXPECT_TRUE(Same(files[2], files[0]));
    EXPECT_TRUE(Same(files[3], files[1]));
}

TEST_F(Undoing, AHundredChangesAreUndoneInOneGoAndNoMore) {
    std::string changes;
    std::string undo;
    for (int i = 1; i <= 100; ++i) {
        // Each entry types a different number, so that it counts as a change.
        changes += "F6 \"" + std::to_string(i) + "\" " + (i % 3 == 0 ? "Down " : "Tab ");
        undo += "Ctrl-Z ";
    }
    // From the row below the formula row on, where every value typed stays as typed.
    Play({"Down Down Down", changes, undo, "Ctrl-Z", "Ctrl-Y Ctrl-Y"});
    ASSERT_EQ(files.size(), 5U);
    EXPECT_EQ(undoable[1], 100U);
    EXPECT_TRUE(Same(files[2], files[0])) << "a hundred changes undone give the sheet before them";
    EXPECT_EQ(undoable[2], 0U);
    // The count covers the whole run: the one beep belongs to the extra Ctrl-Z, and the two redos
    // after it beep no more. They bring the history to 2, so the failed undo did not cost the
    // changes that could be redone.
    EXPECT_EQ(sheet.run.terminal->beeps(), 1) << "nothing more to undo beeps";
    EXPECT_EQ(undoable[4], 2U);
}

TEST_F(Undoing, ANewChangeAfterUndoDropsWhatCouldBeRedone) {
    // The history goes 2, 1 and, with the new value, 2 again. The value 2 that was undone can no
    // longer come back, so Ctrl-Y beeps and leaves the file as it is.
    Play({"Down Down Down", "F6 \"1\" Tab F6 \"2\" Tab", "Ctrl-Z", "F6 \"3\" Tab", "Ctrl-Y"});
    EXPECT_EQ(sheet.run.terminal->beeps(), 1);
    EXPECT_TRUE(Same(files[4], files[3]));
    EXPECT_EQ(undoable[3], 2U);
}

TEST_F(Undoing, TypingNotYetStoredIsUndoneOnItsOwn) {
    Play({"", "F6 \"5\" Enter", "\"99\"", "Ctrl-Z", "Down Ctrl-Z"});
    EXPECT_EQ(messages[3], "Undone: typing");
    // The first Ctrl-Z drops the 99 and leaves the stored 5; the second reaches the entry of the 5
    // itself.
    EXPECT_TRUE(Same(files[3], files[1]));
    EXPECT_EQ(messages[4], "Undone: value at R 1 C 1");
    EXPECT_TRUE(Same(files[4], files[0]));
}

TEST_F(Undoing, AChangeRefusedForWantOfMemoryIsNotAStep) {
    // Once the formula is typed, the next allocation fails: the formula is refused and rolled
    // back, so Ctrl-Z takes back the value before it.
    afterPart = [this](std::size_t part) {
        // Part 2 ends with the formula typed but not stored. Its file has been written by then, so
        // the failure is left for the Down that stores the formula.
        if (part == 2) Program().WorkingCopyForTests()->memory.flags.failAllocation = 1;
    };
    Play({"", "F6 \"5\" Enter", "F9 Left Left \"Sales * 2\"", "Down", "Ctrl-Z", "Ctrl-Y"});
    ASSERT_EQ(files.size(), 6U);
    EXPECT_EQ(messages[3], "Not enough memory available");
    EXPECT_TRUE(Same(files[3], files[2])) << "the formula was refused";
    EXPECT_EQ(messages[4], "Undone: value at R 1 C 1");
    EXPECT_TRUE(Same(files[4], files[0]));
    EXPECT_EQ(messages[5], "Redone: value at R 1 C 1");
    // The redo restores the value 5 and not the formula, which never entered the history.
    EXPECT_TRUE(Same(files[5], files[2]));
}

TEST_F(Undoing, SavingKeepsTheHistoryAndGettingStartsANewOne) {
    testing_support::TempDir dir;
    const std::string path = dir / "kept.tab";
    // The second part saves, returns to editing and undoes, which works because saving leaves the
    // history alone. The last part gets the same file and tries to undo again.
    Play({"F6 \"5\" Enter", "Esc \"3\" Enter \"1\" Tab \"" + path + "\" Enter \"1\" Enter Ctrl-Z",
          "Esc \"2\" Enter \"1\" Tab \"" + path + "\" Enter Enter Ctrl-Z"});
    EXPECT_EQ(messages[1], "Undone: value at R 1 C 1");
    EXPECT_EQ(undoable[2], 0U);
    EXPECT_EQ(sheet.run.terminal->beeps(), 1) << "a got spreadsheet has nothing to undo";
    EXPECT_TRUE(unsaved[1]) << "the undone sheet differs from the file saved";
}

// As in any editor: undoing back to what was saved leaves nothing unsaved; redoing changes it again.
TEST_F(Undoing, UndoingBackToTheSavedSheetLeavesItUnchanged) {
    testing_support::TempDir dir;
    const std::string path = dir / "saved.tab";
    // The changes that can be undone number 1 at the saving, then 2, 1, 2, 1 and 0. The sheet
    // counts as unchanged just where the number is 1 again.
    Play({"F6 \"5\" Enter", "Esc \"3\" Enter \"1\" Tab \"" + path + "\" Enter \"1\" Enter", "F6 \"6\" Enter", "Ctrl-Z",
          "Ctrl-Y", "Ctrl-Z", "Ctrl-Z"});
    ASSERT_EQ(unsaved.size(), 7U);
    EXPECT_FALSE(unsaved[1]);
    EXPECT_TRUE(unsaved[2]);
    EXPECT_FALSE(unsaved[3]) << "back to what was saved";
    EXPECT_TRUE(unsaved[4]);
    EXPECT_FALSE(unsaved[5]);
    EXPECT_TRUE(unsaved[6]) << "before what was saved";
}

TEST_F(Undoing, ClearingTheWorkingCopyStartsANewHistory) {
    // Clearing with answer "1" ends the history, unlike "clear values" in the table above, which
    // answers "2" and is a step that can be undone.
    Play({"F6 \"5\" Enter", "Esc \"6\" Enter \"1\" Enter Enter Ctrl-Z"});
    EXPECT_EQ(undoable[1], 0U);
    EXPECT_EQ(sheet.run.terminal->beeps(), 1);
}

TEST_F(Undoing, TheCursorAndTheViewShownStayWhereTheyWere) {
    // The view leaves out row 2, whose heading is then changed; the view is shown and the change
    // undone.
    Play({"F3 \"d\" \"Short\" Enter Down \"-\" F10 F6 \"Spare\" Enter", "F3 \"s\" \"Short\" Enter Tab", "Ctrl-Z"});
    EXPECT_EQ(messages[2], "Undone: heading of R 2");
    EXPECT_EQ(views[1], 1);
    EXPECT_EQ(views[2], 1) << "the view shown stays";
    // The heading undone is on a row that the view leaves out, so the cursor must not be taken to
    // the place of the change.
    EXPECT_EQ(places[2], places[1]) << "and so does the cursor";
}

// Random editing with undo and redo among the keys: each time the history moves, the Working
// Copy must be exactly the one it was when the history was last at that place.
TEST(RandomUndo, EveryStateComesBackAsItWas) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        testing_support::ScriptedRun run;
        std::mt19937_64 random(seed);
        // These two keys open Design/Edit from the menu. The vector is kept for the whole run, as
        // the callback looks up in it the key handled last.
        std::vector<platform::KeyStroke> keys = testing_support::Keys("\"1\" Enter");
        const std::string typed = "0123456789 +-*/()$%,.@ABCGTabcgnotvwlr=_\"";
        // The letters r and y are here to answer the questions that F7 and Shift-F7 ask, so that
        // rows do get inserted and deleted.
        const platform::KeyStroke others[] = {bios::ENTER,     bios::TAB,       bios::DOWN, bios::UP,
                                              bios::LEFT,      bios::F(6),      bios::F(9), bios::F(10),
                                              bios::ShiftF(2), bios::ShiftF(9), bios::F(7), bios::Typed('r'),
                                              bios::ShiftF(7), bios::Typed('y')};
        while (keys.size() < 1200) {
            const auto pick = random() % 10;
            if (pick < 2)
                keys.push_back(random() % 3 == 0 ? bios::Ctrl('Y') : bios::Ctrl('Z'));
            else if (pick < 5)
                keys.push_back(others[random() % std::size(others)]);
            else
                keys.push_back(bios::Typed(std::uint8_t(typed[random() % typed.size()])));
        }
        run.terminal->pushKeys(keys);
        // states[n] is the file with n changes left to undo, and entries beyond the current place
        // are those a redo would reach.
        std::deque<std::string> states;  // the file at each place of the history, oldest first
        std::size_t taken = 0;
        std::size_t recorded = 0;
        std::size_t before = 0;
        int checked = 0;
        run.terminal->setBeforeEachKey([&] {
            ++taken;
            design::Editor* editor = run.program->DesignEditor();
            if (taken < 2 || editor == nullptr || !editor->WaitingForKey()) return;
            const model::UndoHistory& history = run.program->History();
            // The callback runs before a key is taken: at call n, keys[n - 1] is about to be
            // handled and keys[n - 2] has just been.
            const platform::KeyStroke last = keys[taken - 2];
            if (states.empty() || history.recorded() < recorded) {
                // A count of recorded changes that has fallen means a history started afresh, so
                // the present sheet becomes its place 0.
                states.assign(1, Saved(*run.program));
            } else if (history.recorded() > recorded) {
                // A new change after undos cuts off the states that could be redone. With 5
                // changes undone back to 3, the 6 states shrink to 4 and the new one becomes
                // states[4].
                states.resize(before + 1);
                // One state is added however far the count rose, so this relies on at most one
                // change between two looks. When the history has dropped its oldest change, the
                // loop below drops the oldest state too, which keeps the indexes in step.
                states.push_back(Saved(*run.program));
                while (states.size() > history.undoable() + 1) states.pop_front();
            } else if (last.character == 25 || last.character == 26) {
                // 25 and 26 are the control characters of Ctrl-Y and Ctrl-Z. A press that finds
                // nothing to undo or redo is checked as well: the place is the same, and so must
                // the file be.
                ++checked;
                EXPECT_TRUE(Same(Saved(*run.program), states[history.undoable()]))
                    << "seed " << seed << " key " << taken;
            }
            recorded = history.recorded();
            // Kept after undos and redos too, so that it is the place from which the next change
            // starts.
            before = history.undoable();
        });
        EXPECT_EQ(run.program->Run(), 0);
        // The callback returns early while the editor is not waiting for a key, so this makes sure
        // that enough comparisons were made.
        EXPECT_GT(checked, 50) << "seed " << seed;
    }
}

}  // namespace
