// Thousands of random keystrokes through the real program loop: nothing may crash or go outside
// its buffers (the sanitizer build checks that), and the screen must stay a proper 80x25 image.
#include <gtest/gtest.h>

#include <random>

#include "platform/BiosKeys.h"
#include "support/ScriptedRun.h"

namespace {

namespace bios = platform::bios;

std::vector<platform::KeyStroke> RandomKeys(std::uint64_t seed, int count) {
    std::mt19937_64 random(seed);
    const platform::KeyStroke specials[] = {
        bios::ESC,       bios::ENTER,     bios::TAB,       bios::SHIFT_TAB, bios::BACKSPACE,  bios::HOME,
        bios::END,       bios::PGUP,      bios::PGDN,      bios::UP,        bios::DOWN,       bios::LEFT,
        bios::RIGHT,     bios::INS,       bios::DEL,       bios::CTRL_LEFT, bios::CTRL_RIGHT, bios::F(1),
        bios::F(10),     bios::ShiftF(3), bios::Ctrl('U'), bios::UNKNOWN,   bios::ShiftF(2),  bios::ShiftF(9),
        bios::F(5),      bios::F(6),      bios::F(7),      bios::CTRL_HOME, bios::CTRL_END,   bios::CTRL_PGUP,
        bios::CTRL_PGDN, bios::ShiftF(4),
    };
    std::vector<platform::KeyStroke> keys;
    for (int i = 0; i < count; ++i) {
        switch (random() % 4) {
            case 0: keys.push_back(specials[random() % std::size(specials)]); break;
            case 1: keys.push_back({std::uint8_t(random()), std::uint8_t(random())}); break;
            default: {
                // Mostly menu choices other than 9, so that runs get far before anyone exits.
                const char typed[] = "1111234567800vVx -=$%,.abc";
                keys.push_back(bios::Typed(std::uint8_t(typed[random() % (sizeof typed - 1)])));
            }
        }
    }
    return keys;
}

TEST(RandomKeys, NeverUpsetTheProgram) {
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        testing_support::ScriptedRun run(seed % 3 != 0);
        run.terminal->pushKeys(RandomKeys(seed, 4000));
        EXPECT_EQ(run.program->Run(), 0) << "seed " << seed;
        const platform::ScreenSnapshot screen =
            run.terminal->keysRanOut() ? run.terminal->screenWhenKeysRanOut() : run.terminal->snapshot();
        for (int row = 0; row < console::SCREEN_ROWS; ++row)
            EXPECT_EQ(screen.rowText(row).size(), std::size_t(console::SCREEN_COLUMNS)) << "seed " << seed;
        EXPECT_GE(screen.cursorRow, 0);
        EXPECT_LT(screen.cursorRow, console::SCREEN_ROWS);
        EXPECT_GE(screen.cursorColumn, 0);
        EXPECT_LT(screen.cursorColumn, console::SCREEN_COLUMNS);
    }
}

}  // namespace
