// The program itself in a pseudo-terminal, as a user runs it, ended while it holds unsaved work:
// by a hang-up or a termination at once (the work is kept as it ends), and by a kill after the
// keyboard was idle (the copy written while idle survives). The next start on the file offers the
// copy, and taking it gives the sheet byte for byte as the keys made it.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/Blocks.h"
#include "formats/SpreadsheetFile.h"
#include "support/BudgetFolder.h"
#include "support/ScriptedRun.h"

namespace {

using namespace std::chrono_literals;

// The keys typed, as the in-memory terminal takes them and as an xterm sends them.
const std::string KEYS = "Ctrl-Home F6 \"4321\" Enter";
const std::string XTERM_KEYS = "\033[1;5H\033[17~4321\r";

class RunningProgram {
public:
    RunningProgram(const std::string& file, const std::string& state) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("XDG_STATE_HOME", state.c_str(), 1);
            setenv("TERM", "xterm-256color", 1);
            unsetenv("TABULOR_NO_RECOVERY");
            // The pseudo-terminal's own size, not one another test left in the environment.
            unsetenv("LINES");
            unsetenv("COLUMNS");
            if (file.empty())
                execl(TABU_PROGRAM_FILE, "tabupgm", nullptr);
            else
                execl(TABU_PROGRAM_FILE, "tabupgm", file.c_str(), nullptr);
            _exit(127);
        }
    }
    ~RunningProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0 && master_ >= 0; }
    // Reads what the program wrote until it has drawn the text, or the time ran out.
    bool Shows(const std::string& text, std::chrono::milliseconds within = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            Drain(50);
            if (seen_.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void Type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // The signal, then the end of the process; its exit status.
    int EndWith(int signalNumber) {
        kill(pid_, signalNumber);
        int status = -1;
        // Up to ten seconds. Once the program has closed its terminal the reads return at once,
        // while its end (a sanitizer's large memory given back) may take a while yet.
        for (int i = 0; i < 1000; ++i) {
            const pid_t ended = waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) break;
            if (ended < 0 && errno != EINTR) {
                ADD_FAILURE() << "waitpid: " << std::strerror(errno);
                break;
            }
            Drain(5);
            std::this_thread::sleep_for(5ms);
        }
        pid_ = -1;
        return status;
    }

private:
    void Drain(int milliseconds) {
        pollfd output{master_, POLLIN, 0};
        if (poll(&output, 1, milliseconds) <= 0) return;
        char buffer[4096];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) seen_.append(buffer, std::size_t(got));
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string seen_;
};

struct HangUp : testing::TestWithParam<int>, testing_support::BudgetFolder {
    std::size_t Copies() const {
        std::size_t count = 0;
        if (std::filesystem::exists(state + "/tabulor"))
            for (const auto& entry : std::filesystem::directory_iterator(state + "/tabulor"))
                count += entry.path().extension() == ".recovery";
        return count;
    }
    // The sheet a run on the in-memory terminal leaves, with recovery copies kept in `folder`.
    std::vector<std::uint8_t> SheetAfter(const std::string& keys, const std::string& folder) const {
        app::ProgramOptions options;
        options.startFile = budget;
        options.recovery = {.enabled = !folder.empty(), .folder = folder};
        testing_support::ScriptedRun run(true, std::move(options));
        run.Play(keys);
        return run.SavedSheet();
    }
};

TEST_P(HangUp, LeavesTheWorkToBeTakenBack) {
    const int signalNumber = GetParam();
    {
        RunningProgram program(budget, state);
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.Shows("Profit"));
        program.Type(XTERM_KEYS);
        ASSERT_TRUE(program.Shows("4,321"));
        if (signalNumber == SIGKILL) {
            // Nothing can be written at a kill: the copy made once the keyboard was idle is what is left.
            for (int i = 0; i < 100 && Copies() == 0; ++i) std::this_thread::sleep_for(50ms);
            ASSERT_EQ(Copies(), 1U) << "no copy once the keyboard was idle";
        }
        const int status = program.EndWith(signalNumber);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
    }
    ASSERT_EQ(Copies(), 1U);
    const std::vector<std::uint8_t> typed = SheetAfter(KEYS, "");
    EXPECT_TRUE(SheetAfter("\"y\"", state + "/tabulor") == typed);
}

// A sheet begun from nothing, never saved and never named, is copied too once the keyboard is idle,
// and offered back when the program next starts without a file.
TEST_F(HangUp, ANewSheetSurvivesAKillAndIsOfferedAtTheStart) {
    {
        RunningProgram program("", state);
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.Shows("Selection"));
        program.Type("1\r");
        ASSERT_TRUE(program.Shows("Replacing"));
        program.Type("77\r");
        ASSERT_TRUE(program.Shows("77"));
        for (int i = 0; i < 100 && Copies() == 0; ++i) std::this_thread::sleep_for(50ms);
        ASSERT_EQ(Copies(), 1U) << "no copy once the keyboard was idle";
        program.EndWith(SIGKILL);
    }
    app::ProgramOptions options;
    options.recovery = {.enabled = true, .folder = state + "/tabulor"};
    testing_support::ScriptedRun offered(true, std::move(options));
    offered.Play("\"y\"");
    EXPECT_EQ(offered.program->WorkingCopyForTests()->sheet.cellAt(1, 1), decimal::parseDecimal("77"));
    EXPECT_TRUE(offered.program->WorkingCopyForTests()->sheet.unsavedChanges);
}

INSTANTIATE_TEST_SUITE_P(Signals, HangUp, testing::Values(SIGHUP, SIGTERM, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGHUP ? "HangUp" : info.param == SIGTERM ? "Termination" : "Kill";
                         });

}  // namespace
