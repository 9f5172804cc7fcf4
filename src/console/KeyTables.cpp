/*
 * Turns a BIOS keystroke into one of the program's one-byte key codes. InternalKeyCode sorts
 * strokes by their character: zero goes to a scan code table built at compile time, low codes to
 * ControlKey, high ones to TypedGraphic, and plain characters pass unchanged. What these do not
 * know becomes key::NONE. KeyName goes the other way, for the few keys that texts mention.
 */
#include "console/KeyTables.h"

#include <array>

#include "console/KeyCodes.h"
#include "platform/BiosKeys.h"

namespace console {
namespace {

constexpr int LAST_SCAN_CODE = 132;

constexpr std::array<std::uint8_t, LAST_SCAN_CODE + 1> MakeScanCodeTable() {
    std::array<std::uint8_t, LAST_SCAN_CODE + 1> table{};
    // The fill comes first: an entry left at zero would not be NONE, the code that callers ignore.
    for (auto& code : table) code = key::NONE;
    table[0x0F] = key::SHIFT_TAB;
    constexpr std::uint8_t functionKeys[10] = {key::F1, key::F2, key::F3, key::F4, key::F5,
                                               key::F6, key::F7, key::F8, key::F9, key::F10};
    // Scan codes 0x3B to 0x44 run in the order F1 to F10, so n = 9 puts F10 at 0x44.
    for (int n = 0; n < 10; ++n) table[0x3B + n] = functionKeys[n];
    table[0x47] = key::HOME;
    table[0x48] = key::UP;
    table[0x49] = key::PGUP;
    table[0x4B] = key::LEFT;
    table[0x4D] = key::RIGHT;
    table[0x4F] = key::END;
    table[0x50] = key::DOWN;
    table[0x51] = key::PGDN;
    table[0x52] = key::INS;
    table[0x53] = key::DEL;
    // Shift-F1 and Shift-F10 have no use and stay NONE.
    table[0x55] = key::SHIFT_F2;
    table[0x56] = key::SHIFT_F3;
    table[0x57] = key::SHIFT_F4;
    table[0x58] = key::SHIFT_F5;
    table[0x59] = key::SHIFT_F6;
    table[0x5A] = key::SHIFT_F7;
    table[0x5B] = key::SHIFT_F8;
    table[0x5C] = key::SHIFT_F9;
    table[0x73] = key::SHIFT_TAB;  // Ctrl-Left
    table[0x74] = key::TAB;        // Ctrl-Right
    table[0x75] = key::CTRL_END;
    table[0x76] = key::CTRL_PGDN;
    table[0x77] = key::CTRL_HOME;
    table[0x84] = key::CTRL_PGUP;
    return table;
}

constexpr auto SCAN_CODE_TABLE = MakeScanCodeTable();

// Control characters cannot pass as they are, because codes below 32 also stand for other keys:
// Ctrl-F arrives as 6, which is F8 inside the program, so it becomes 3.
std::uint8_t ControlKey(std::uint8_t character) {
    switch (character) {
        case 6: return key::CTRL_F;
        case 7: return key::CTRL_G;
        case 8: return key::BACKSPACE;
        case 9: return key::TAB;
        case 13: return key::ENTER;
        case 21: return key::CTRL_U;
        case 25: return key::CTRL_Y;
        case 26: return key::CTRL_Z;
        case 27: return key::ESC;
        default: return key::NONE;
    }
}

// Box characters typed with Alt and the numeric keypad become the internal codes 192 to 224.
// clang-format off
constexpr std::uint8_t TYPED_GRAPHICS[33] = {0xB3, 0xB4, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5,
                                             0xD9, 0xDA, 0xDB, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5,
                                             0xE6, 0xEB, 0xEC, 0xED, 0xEE, 0xF0, 0xF1, 0xF2, 0xF3,
                                             0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFE};
// clang-format on

std::uint8_t TypedGraphic(std::uint8_t character) {
    // The position gives the code: 0xB3 at 0 becomes 192 and 0xFE at 32 becomes 224. The order
    // must match LINE_DRAWING from 0xC0 on, or a typed character would show as another.
    for (int i = 0; i < 33; ++i)
        if (TYPED_GRAPHICS[i] == character) return std::uint8_t(192 + i);
    return key::NONE;
}

}  // namespace

std::uint8_t InternalKeyCode(platform::KeyStroke stroke) {
    const std::uint8_t c = stroke.character;
    // This test comes before the others, which would sort the stroke by its character alone.
    if (stroke == platform::bios::UNTYPABLE) return key::UNTYPABLE;
    if (c == 0) return stroke.scanCode > LAST_SCAN_CODE ? key::NONE : SCAN_CODE_TABLE[stroke.scanCode];
    if (c == 255 || c == 127) return key::NONE;
    if (c >= 176) return TypedGraphic(c);
    if (c < 32) return ControlKey(c);
    return c;
}

std::string KeyName(std::uint8_t code) {
    switch (code) {
        case key::F10: return "F10";
        // These are internal codes: DisplayCode turns 0xB1 into 0xC4 and 0xB4 into 0xD9.
        case key::ENTER_SYMBOL: return std::string{char(17), char(0xB1), char(0xB4)};
        case key::ESC: return "Esc";
        case key::F1: return "F1";
        case key::PGUP: return "PgUp";
        case key::PGDN: return "PgDn";
        case key::SHIFT_F4: return "Shift F4";
        case key::F3: return "F3";
        default: return {};
    }
}

}  // namespace console
