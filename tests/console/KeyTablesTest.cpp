/*
 * Checks two lookups of the console's key tables. The first turns a BIOS key stroke into the
 * program's one-byte internal code: each row of a table of KeyCase values becomes a test of its
 * own through the KeyTranslation fixture. The second, KeyName, goes from an internal code to the
 * text shown for that key, and is checked with plain assertions. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include "console/KeyCodes.h"
#include "console/KeyTables.h"
#include "platform/BiosKeys.h"

namespace {

using platform::KeyStroke;
namespace bios = platform::bios;

// One row of the table: the stroke goes in and the expected code must come out. The name is only
// printed when the check fails, so changing it changes no result.
struct KeyCase {
    const char* name;
    KeyStroke stroke;
    // Mostly written as a plain number, so renumbering a constant in KeyCodes.h does not silently
    // move the expectation with it; key::NONE is the exception.
    std::uint8_t expected;
};

class KeyTranslation : public testing::TestWithParam<KeyCase> {};

// GoogleTest numbers the instances by default, so the name streamed here is what tells which key
// failed.
TEST_P(KeyTranslation, GivesTheInternalCode) {
    EXPECT_EQ(console::InternalKeyCode(GetParam().stroke), GetParam().expected) << GetParam().name;
}

// The mapping is not one-to-one: Shift-Tab and Ctrl-Left both give 182, Tab and Ctrl-Right both
// give 9, so a code does not tell which key was pressed. Typed characters are checked at the edges
// of their ranges: 175 stays 175, 176 and 178 give key::NONE, 179 becomes 192, 254 becomes 224 and
// 255 gives key::NONE again. It is no fixed shift: 179 moves up by 13, 254 down by 30.
INSTANTIATE_TEST_SUITE_P(
    KeyTable, KeyTranslation,
    testing::Values(KeyCase{"letter a", bios::Typed('a'), 'a'}, KeyCase{"blank", bios::Typed(' '), ' '},
                    KeyCase{"tilde", bios::Typed('~'), '~'}, KeyCase{"e acute", bios::Typed(130), 130},
                    KeyCase{"char 175", bios::Typed(175), 175}, KeyCase{"char 127", bios::Typed(127), key::NONE},
                    KeyCase{"char 255", bios::Typed(255), key::NONE}, KeyCase{"Backspace", bios::BACKSPACE, 8},
                    KeyCase{"Tab", bios::TAB, 9}, KeyCase{"Enter", bios::ENTER, 13}, KeyCase{"Esc", bios::ESC, 27},
                    KeyCase{"Ctrl-U", bios::Ctrl('U'), 225}, KeyCase{"Ctrl-A", bios::Ctrl('A'), key::NONE},
                    KeyCase{"Ctrl-J", bios::Ctrl('J'), key::NONE}, KeyCase{"Ctrl-F", bios::Ctrl('F'), 3},
                    KeyCase{"Ctrl-G", bios::Ctrl('G'), 5}, KeyCase{"Shift-Tab", bios::SHIFT_TAB, 182},
                    KeyCase{"Ctrl-Left", bios::CTRL_LEFT, 182}, KeyCase{"Ctrl-Right", bios::CTRL_RIGHT, 9},
                    KeyCase{"Home", bios::HOME, 185}, KeyCase{"End", bios::END, 186}, KeyCase{"PgUp", bios::PGUP, 183},
                    KeyCase{"PgDn", bios::PGDN, 184}, KeyCase{"Up", bios::UP, 30}, KeyCase{"Down", bios::DOWN, 31},
                    KeyCase{"Left", bios::LEFT, 29}, KeyCase{"Right", bios::RIGHT, 28}, KeyCase{"Ins", bios::INS, 188},
                    KeyCase{"Del", bios::DEL, 189}, KeyCase{"F1", bios::F(1), 187}, KeyCase{"F2", bios::F(2), 1},
                    KeyCase{"F3", bios::F(3), 16}, KeyCase{"F4", bios::F(4), 4}, KeyCase{"F5", bios::F(5), 14},
                    KeyCase{"F6", bios::F(6), 2}, KeyCase{"F7", bios::F(7), 11}, KeyCase{"F8", bios::F(8), 6},
                    KeyCase{"F9", bios::F(9), 18}, KeyCase{"F10", bios::F(10), 177},
                    KeyCase{"Shift-F1", bios::ShiftF(1), key::NONE}, KeyCase{"Shift-F2", bios::ShiftF(2), 17},
                    KeyCase{"Shift-F3", bios::ShiftF(3), 178}, KeyCase{"Shift-F4", bios::ShiftF(4), 15},
                    KeyCase{"Shift-F5", bios::ShiftF(5), 190}, KeyCase{"Shift-F6", bios::ShiftF(6), 24},
                    KeyCase{"Shift-F7", bios::ShiftF(7), 12}, KeyCase{"Shift-F8", bios::ShiftF(8), 7},
                    KeyCase{"Shift-F9", bios::ShiftF(9), 19}, KeyCase{"Shift-F10", bios::ShiftF(10), key::NONE},
                    KeyCase{"Ctrl-F1", bios::CtrlF(1), key::NONE}, KeyCase{"Alt-F10", bios::AltF(10), key::NONE},
                    KeyCase{"Alt-X", bios::Alt('X'), key::NONE}, KeyCase{"Ctrl-Home", bios::CTRL_HOME, 20},
                    KeyCase{"Ctrl-End", bios::CTRL_END, 21}, KeyCase{"Ctrl-PgUp (scan 132)", bios::CTRL_PGUP, 22},
                    KeyCase{"Ctrl-PgDn", bios::CTRL_PGDN, 23}, KeyCase{"F11 (scan above 132)", bios::F11, key::NONE},
                    KeyCase{"unknown key", bios::UNKNOWN, key::NONE}, KeyCase{"Alt+179", bios::Typed(179), 192},
                    KeyCase{"Alt+180", bios::Typed(180), 193}, KeyCase{"Alt+254", bios::Typed(254), 224},
                    KeyCase{"Alt+176", bios::Typed(176), key::NONE}, KeyCase{"Alt+178", bios::Typed(178), key::NONE}));

TEST(KeyNames, NameTheKeysOfTheMessageTexts) {
    EXPECT_EQ(console::KeyName(key::F10), "F10");
    EXPECT_EQ(console::KeyName(key::ESC), "Esc");
    EXPECT_EQ(console::KeyName(key::F1), "F1");
    EXPECT_EQ(console::KeyName(key::PGUP), "PgUp");
    EXPECT_EQ(console::KeyName(key::PGDN), "PgDn");
    EXPECT_EQ(console::KeyName(key::SHIFT_F4), "Shift F4");
    EXPECT_EQ(console::KeyName(key::F3), "F3");
    EXPECT_EQ(console::KeyName(key::ENTER_SYMBOL), std::string("\x11\xB1\xB4"));
    // ENTER and ENTER_SYMBOL are separate codes: only the symbol has a text, while the key's own
    // code gives an empty string, as a typed character does.
    EXPECT_EQ(console::KeyName(key::ENTER), "");
    EXPECT_EQ(console::KeyName('a'), "");
}

}  // namespace
