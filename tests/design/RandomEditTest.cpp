// Random editing in Design/Edit: after every key the screen must be what drawing it afresh from a
// blank screen gives (so nothing stale is left behind), above the message line and on the
// status line, and nothing may crash or corrupt memory (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <random>

#include "platform/BiosKeys.h"
#include "support/ScriptedRun.h"

namespace {

namespace bios = platform::bios;

std::vector<platform::KeyStroke> EditingKeys(std::uint64_t seed, int count) {
    std::mt19937_64 random(seed);
    const platform::KeyStroke moves[] = {
        bios::ENTER,     bios::TAB,       bios::SHIFT_TAB, bios::BACKSPACE, bios::HOME,  bios::END,  bios::PGUP,
        bios::PGDN,      bios::UP,        bios::DOWN,      bios::LEFT,      bios::RIGHT, bios::INS,  bios::DEL,
        bios::CTRL_HOME, bios::CTRL_END,  bios::CTRL_PGUP, bios::CTRL_PGDN, bios::F(5),  bios::F(6), bios::F(9),
        bios::F(10),     bios::ShiftF(2), bios::ShiftF(9), bios::UP,        bios::DOWN,  bios::LEFT, bios::RIGHT,
    };
    // Headings, values, formulas and formats are all made of these.
    const std::string typed = "0123456789 +-*/()$%,.@ABCGTabcgnotvwlr=_\"";
    const std::vector<std::string> words = {"@Total ", "@Grow by 5% ", "@Start 1 2; ", "Sales ", " IN ", " for ",
                                            "@Prev ",  "@Cum ",        "@NPV of ",     "  ",     "----"};
    std::vector<platform::KeyStroke> keys;
    while (int(keys.size()) < count) {
        const auto pick = random() % 10;
        if (pick < 4) {
            keys.push_back(moves[random() % std::size(moves)]);
        } else if (pick < 5) {
            for (const char c : words[random() % words.size()]) keys.push_back(bios::Typed(std::uint8_t(c)));
        } else {
            keys.push_back(bios::Typed(std::uint8_t(typed[random() % typed.size()])));
        }
    }
    return keys;
}

TEST(RandomEditing, TheScreenAlwaysMatchesAFreshDrawing) {
    constexpr int MESSAGE_LINE = console::SCREEN_ROWS - 2;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        testing_support::ScriptedRun run(seed % 2 == 0);
        run.terminal->pushKeys({bios::Typed('1'), bios::ENTER});
        run.terminal->pushKeys(EditingKeys(seed, 1500));
        int checked = 0;
        int differences = 0;
        run.terminal->setBeforeEachKey([&] {
            design::Editor* editor = run.program->DesignEditor();
            if (editor == nullptr || !editor->WaitingForKey()) return;
            const platform::ScreenSnapshot seen = run.terminal->snapshot();
            editor->RedrawFromBlank();
            const platform::ScreenSnapshot fresh = run.terminal->snapshot();
            // The message line is not redrawn: it goes back as it was.
            for (int column = 0; column < console::SCREEN_COLUMNS; ++column)
                run.terminal->putCell(MESSAGE_LINE, column, seen.cell(MESSAGE_LINE, column));
            ++checked;
            for (int row = 0; row < console::SCREEN_ROWS; ++row) {
                if (row == MESSAGE_LINE) continue;
                if (differences < 5 && seen.rowText(row) != fresh.rowText(row)) {
                    ++differences;
                    ADD_FAILURE() << "seed " << seed << " key " << checked << " row " << row
                                  << "\nseen:  " << seen.rowText(row) << "\nfresh: " << fresh.rowText(row);
                }
            }
            if (seen.cursorRow != fresh.cursorRow || seen.cursorColumn != fresh.cursorColumn) ++differences;
        });
        EXPECT_EQ(run.program->Run(), 0) << "seed " << seed;
        EXPECT_GT(checked, 1000) << "seed " << seed;
        EXPECT_EQ(differences, 0) << "seed " << seed;
    }
}

}  // namespace
