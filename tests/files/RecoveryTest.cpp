// Recovery copies of unsaved work, through the whole program on the in-memory terminal: the keys
// running out stand for a terminal that went away, which keeps the copy as a hang-up does; the
// next start on the file offers it back. Each test keeps its copies in a state folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/Recovery.h"
#include "formats/Blocks.h"
#include "formats/SpreadsheetFile.h"
#include "platform/BiosKeys.h"
#include "support/BudgetFolder.h"
#include "support/ScriptedRun.h"

namespace {

using testing_support::ScriptedRun;

struct Recovering : testing::Test, testing_support::BudgetFolder {
    app::ProgramOptions Options(const std::string& startFile) const {
        app::ProgramOptions options;
        options.startFile = startFile;
        options.recovery = {.enabled = true, .folder = state};
        return options;
    }
    // What a run left: its sheet as a file holds it, its screen, and the Working Copy's state.
    struct Outcome {
        std::vector<std::uint8_t> sheet;
        std::string shown;
        bool unsaved = false;
        std::string name;
    };
    // A run on the file with the keys typed; the keys running out end it as a hang-up would. The
    // program is gone when it returns, as a process that ended is.
    Outcome Run(const std::string& keys, const std::string& startFile = "") const {
        ScriptedRun run(true, Options(startFile.empty() ? budget : startFile));
        run.Play(keys);
        return {run.SavedSheet(), run.Screen().text(), run.program->WorkingCopyForTests()->sheet.unsavedChanges,
                run.program->Shell().WorkingCopyName};
    }
    std::vector<std::string> Copies() const {
        std::vector<std::string> names;
        if (!std::filesystem::exists(state)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(state))
            if (entry.path().extension() == ".recovery") names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST(RecoveryCopies, HoldTheSheetAndSayWhatTheyBelongTo) {
    files::RecoveryCopy copy;
    copy.file = "/home/ann/BUDGET.TAB";
    copy.writtenSeconds = 1798000000;
    copy.fileWhenGot = platform::FileStamp{1536, 1797999000123456789};
    copy.sheet = {1, 2, 3, 0, 10, 255};
    const std::vector<std::uint8_t> bytes = files::EncodeRecoveryCopy(copy);
    files::RecoveryCopy read;
    ASSERT_TRUE(files::DecodeRecoveryCopy(bytes, read));
    EXPECT_EQ(read.file, copy.file);
    EXPECT_EQ(read.writtenSeconds, copy.writtenSeconds);
    EXPECT_EQ(read.fileWhenGot, copy.fileWhenGot);
    EXPECT_EQ(read.sheet, copy.sheet);
    // A copy cut short, or grown, or of another kind is damaged: never read half.
    for (const auto& damaged : {std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1),
                                std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30),
                                std::vector<std::uint8_t>{'T', 'A', 'B'}, std::vector<std::uint8_t>{}}) {
        files::RecoveryCopy none;
        EXPECT_FALSE(files::DecodeRecoveryCopy(damaged, none)) << damaged.size();
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(files::DecodeRecoveryCopy(longer, read));
}

// Changes left unsaved when the terminal goes away come back, byte for byte, when taken.
TEST_F(Recovering, UnsavedWorkIsKeptAndTakenBackAsItWas) {
    const Outcome first = Run("Ctrl-Home F6 \"4321\" Enter Down F6 \"77\" Enter");
    ASSERT_EQ(Copies().size(), 1U);
    EXPECT_EQ(std::filesystem::status(state).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(state + "/" + Copies()[0]).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const Outcome second = Run("");
    EXPECT_NE(second.shown.find("Recovery copy"), std::string::npos) << second.shown;
    EXPECT_NE(second.shown.find("Changes to BUDGET.TAB that were never saved were kept"), std::string::npos);
    EXPECT_EQ(second.shown.find("The file has changed since"), std::string::npos);

    const Outcome taken = Run("\"y\"");
    EXPECT_TRUE(taken.sheet == first.sheet);
    EXPECT_TRUE(taken.unsaved);
    EXPECT_EQ(taken.name, budget);
    EXPECT_NE(taken.shown.find("4,321"), std::string::npos) << taken.shown;
}

TEST_F(Recovering, NothingIsKeptForASheetWithoutUnsavedChanges) {
    Run("Ctrl-Home Down Down");
    EXPECT_TRUE(Copies().empty());
}

// Declining asks once more before the copy goes; Esc keeps it for later.
TEST_F(Recovering, DecliningAsksAgainAndEscKeepsTheCopy) {
    Run("Ctrl-Home F6 \"4321\" Enter");
    ASSERT_EQ(Copies().size(), 1U);
    const Outcome kept = Run("Esc");
    EXPECT_EQ(Copies().size(), 1U);
    EXPECT_FALSE(kept.unsaved);  // the file was got
    const Outcome notSure = Run("\"n\"");
    EXPECT_NE(notSure.shown.find("Remove the recovery copy for good"), std::string::npos) << notSure.shown;
    Run("\"n\" \"n\"");
    EXPECT_EQ(Copies().size(), 1U);
    const Outcome removed = Run("\"n\" \"y\"");
    EXPECT_TRUE(Copies().empty());
    EXPECT_NE(removed.shown.find("Profit"), std::string::npos);  // the file itself is got
}

TEST_F(Recovering, ACopyOlderThanItsFileSaysSo) {
    Run("Ctrl-Home F6 \"4321\" Enter");
    std::ofstream(budget, std::ios::app | std::ios::binary) << std::string(512, '\0');
    const Outcome offered = Run("");
    EXPECT_NE(offered.shown.find("The file has changed since."), std::string::npos) << offered.shown;
}

TEST_F(Recovering, ADamagedCopyIsNamedAndKept) {
    Run("Ctrl-Home F6 \"4321\" Enter");
    ASSERT_EQ(Copies().size(), 1U);
    const std::string copy = state + "/" + Copies()[0];
    const auto cut = std::filesystem::file_size(copy) - 10;
    std::filesystem::resize_file(copy, cut);
    const Outcome run = Run("");
    EXPECT_NE(run.shown.find("Recovery copy " + Copies()[0] + " is damaged: it is kept"), std::string::npos)
        << run.shown;
    EXPECT_EQ(std::filesystem::file_size(copy), cut);
}

// A save of the sheet leaves nothing to recover; a DIF file, which keeps no formulas, does not.
TEST_F(Recovering, ASaveRemovesTheCopy) {
    Run("Ctrl-Home F6 \"4321\" Enter Esc \"3\" Enter \"2\" Tab \"" + (dir / "budget.dif") + "\" Enter");
    EXPECT_EQ(Copies().size(), 1U);
    const Outcome saved = Run("\"y\" Esc \"3\" Enter \"1\" Tab F6 \"" + budget + "\" Enter Enter");
    EXPECT_FALSE(saved.unsaved) << saved.shown;
    EXPECT_TRUE(Copies().empty());
}

TEST_F(Recovering, ClearAndExitOverUnsavedChangesGiveTheWorkUp) {
    Run("Ctrl-Home F6 \"4321\" Enter");
    ASSERT_EQ(Copies().size(), 1U);
    Run("Esc Ctrl-Home F6 \"4321\" Enter Esc \"6\" Enter \"1\" Enter Enter");
    EXPECT_TRUE(Copies().empty());
    Run("Ctrl-Home F6 \"4321\" Enter");
    ASSERT_EQ(Copies().size(), 1U);
    Run("Esc Ctrl-Home F6 \"4321\" Enter Esc \"9\" Enter Enter");
    EXPECT_TRUE(Copies().empty());
}

// While one program works on a file, a second one started on it is told so and never takes the
// first one's copy for a recovery.
TEST_F(Recovering, ASecondProgramOnTheSameFileIsTold) {
    Run("Ctrl-Home F6 \"4321\" Enter");
    ScriptedRun first(true, Options(budget));
    first.terminal->pushKeys(testing_support::Keys("Esc"));  // keeps the copy, holds its lock
    ASSERT_TRUE(first.program->StartUp());
    first.program->FileMenusForTests().GetAtStart(budget);
    const Outcome second = Run("");
    EXPECT_EQ(second.shown.find("Recovery copy"), std::string::npos);
    EXPECT_NE(
        second.shown.find("is being edited by another program (process " + std::to_string(platform::ProcessId()) + ")"),
        std::string::npos)
        << second.shown;
    first.program->End();
}

TEST_F(Recovering, AStateFolderThatCannotBeWrittenIsSaidOnceAndEditingGoesOn) {
    dir.write("state", "a file where the folder should be");
    const Outcome told = Run("");
    EXPECT_NE(told.shown.find("Cannot keep recovery copies in"), std::string::npos) << told.shown;
    const Outcome edited = Run("Ctrl-Home F6 \"4321\" Enter");
    EXPECT_NE(edited.shown.find("4,321"), std::string::npos) << edited.shown;
    EXPECT_TRUE(edited.unsaved);
}

// A character the program's characters do not hold is not dropped without a word.
TEST(UntypableCharacters, AreRefusedWithAMessage) {
    ScriptedRun run;
    run.terminal->pushKeys(testing_support::Keys("\"1\" Enter Ctrl-Home \"12\""));
    run.terminal->pushKeys({platform::bios::UNTYPABLE});
    run.Play("");
    EXPECT_NE(run.Text(23).find("Cannot type that character"), std::string::npos) << run.Text(23);
    EXPECT_EQ(run.terminal->beeps(), 1);
    EXPECT_EQ(run.program->DesignEditor()->editLine(), "12");
    ScriptedRun menu;
    menu.terminal->pushKeys({platform::bios::UNTYPABLE});
    menu.Play("");
    EXPECT_NE(menu.Text(23).find("Cannot type that character"), std::string::npos) << menu.Text(23);
}

}  // namespace
