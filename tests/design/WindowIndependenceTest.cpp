// The same keys make the same sheet in any window: what an entry is, and where Enter, Up and Down
// go, are decided as on the 80x25 screen. Only the keys that move by a screenful (Tab and
// Shift-Tab by the columns shown, PgUp and PgDn by the rows shown) are left out: they are meant
// to follow the window. TABU_WINDOW_KEY_RUNS sets how many random key scripts are tried (3 unless
// told).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/BiosKeys.h"
#include "support/RandomSheet.h"
#include "support/ScriptedRun.h"

namespace {

namespace bios = platform::bios;
using testing_support::ScriptedRun;

const platform::ScreenSize WINDOWS[] = {{80, 25}, {132, 43}, {200, 60}};

// The Working Copy the keys leave, as a saved spreadsheet holds it.
std::vector<std::uint8_t> SheetAfter(const std::vector<platform::KeyStroke>& keys, platform::ScreenSize window) {
    app::ProgramOptions options;
    options.startFile = std::string(TABU_SAMPLES_DIR) + "BUDGET.TAB";
    ScriptedRun run(true, std::move(options), window);
    run.terminal->pushKeys(keys);
    run.program->Run();
    return run.SavedSheet();
}

void ExpectTheSameSheetInEveryWindow(const std::vector<platform::KeyStroke>& keys, const std::string& what) {
    const std::vector<std::uint8_t> classic = SheetAfter(keys, WINDOWS[0]);
    for (const platform::ScreenSize window : WINDOWS)
        EXPECT_TRUE(SheetAfter(keys, window) == classic) << what << " at " << window.columns << "x" << window.rows;
}

// A comment that runs past the right edge of the 80x25 screen is an entry of several lines there:
// Down moves within it, in a wide window as well, and the value typed next lands in the same row.
TEST(WindowIndependence, ACommentIsTheSameEntryInEveryWindow) {
    const std::string script =
        "Ctrl-End \"A remark that is longer than the room to the edge\" Enter Up Down \"5\" Enter";
    ExpectTheSameSheetInEveryWindow(testing_support::Keys(script), script);
}

std::vector<platform::KeyStroke> RandomKeys(std::uint64_t seed, int count) {
    std::mt19937_64 random(seed);
    const platform::KeyStroke moves[] = {
        bios::ENTER,     bios::BACKSPACE, bios::HOME,      bios::END,       bios::UP,    bios::DOWN,
        bios::LEFT,      bios::RIGHT,     bios::INS,       bios::DEL,       bios::UP,    bios::DOWN,
        bios::CTRL_HOME, bios::CTRL_END,  bios::F(5),      bios::F(6),      bios::F(9),  bios::ShiftF(2),
        bios::ShiftF(9), bios::F(2),      bios::Ctrl('Z'), bios::Ctrl('Y'), bios::RIGHT, bios::LEFT,
    };
    const std::vector<std::string> words = {"a comment that runs on and on over the cells",
                                            "Sales - Costs ",
                                            "@Total ",
                                            "1200 ",
                                            "-5 ",
                                            "Extra ",
                                            "12.5 ",
                                            "----"};
    std::vector<platform::KeyStroke> keys;
    while (int(keys.size()) < count) {
        if (random() % 3 == 0) {
            for (const char c : words[random() % words.size()]) keys.push_back(bios::Typed(std::uint8_t(c)));
        } else {
            keys.push_back(moves[random() % std::size(moves)]);
        }
    }
    return keys;
}

TEST(WindowIndependence, RandomKeysMakeTheSameSheetInEveryWindow) {
    const int runs = testsupport::SheetsToTry("TABU_WINDOW_KEY_RUNS", 3);
    for (int seed = 1; seed <= runs; ++seed)
        ExpectTheSameSheetInEveryWindow(RandomKeys(std::uint64_t(seed), 400), "seed " + std::to_string(seed));
}

}  // namespace
