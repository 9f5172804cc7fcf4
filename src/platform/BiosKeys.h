#pragma once
// The keystroke pairs a PC BIOS returned for the keys both backends can produce.
#include <cstdint>

#include "platform/Terminal.h"

namespace platform::bios {

inline constexpr KeyStroke ESC{27, 0x01};
inline constexpr KeyStroke BACKSPACE{8, 0x0E};
inline constexpr KeyStroke TAB{9, 0x0F};
inline constexpr KeyStroke ENTER{13, 0x1C};
inline constexpr KeyStroke SHIFT_TAB{0, 0x0F};
inline constexpr KeyStroke HOME{0, 0x47};
inline constexpr KeyStroke UP{0, 0x48};
inline constexpr KeyStroke PGUP{0, 0x49};
inline constexpr KeyStroke LEFT{0, 0x4B};
inline constexpr KeyStroke RIGHT{0, 0x4D};
inline constexpr KeyStroke END{0, 0x4F};
inline constexpr KeyStroke DOWN{0, 0x50};
inline constexpr KeyStroke PGDN{0, 0x51};
inline constexpr KeyStroke INS{0, 0x52};
inline constexpr KeyStroke DEL{0, 0x53};
inline constexpr KeyStroke CTRL_LEFT{0, 0x73};
inline constexpr KeyStroke CTRL_RIGHT{0, 0x74};
inline constexpr KeyStroke CTRL_END{0, 0x75};
inline constexpr KeyStroke CTRL_PGDN{0, 0x76};
inline constexpr KeyStroke CTRL_HOME{0, 0x77};
inline constexpr KeyStroke CTRL_PGUP{0, 0x84};
inline constexpr KeyStroke F11{0, 0x85};
inline constexpr KeyStroke F12{0, 0x86};
inline constexpr KeyStroke UNKNOWN{0, NO_SCAN_CODE};
// A character the terminal sent that code page 437 has no code for (the euro sign, most letters
// outside Western Europe): no key of the PC keyboard, but one the user must be told was refused.
inline constexpr KeyStroke UNTYPABLE{0, 0xFE};

// Function keys 1 to 10, plain and with Shift, Ctrl or Alt.
constexpr KeyStroke F(int n) { return {0, std::uint8_t(0x3B + n - 1)}; }
constexpr KeyStroke ShiftF(int n) { return {0, std::uint8_t(0x54 + n - 1)}; }
constexpr KeyStroke CtrlF(int n) { return {0, std::uint8_t(0x5E + n - 1)}; }
constexpr KeyStroke AltF(int n) { return {0, std::uint8_t(0x68 + n - 1)}; }

// Scan code of a letter key A to Z.
constexpr std::uint8_t LetterScanCode(char upper) {
    constexpr std::uint8_t codes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return codes[upper - 'A'];
}
constexpr KeyStroke Ctrl(char upper) { return {std::uint8_t(upper - 'A' + 1), LetterScanCode(upper)}; }
constexpr KeyStroke Alt(char upper) { return {0, LetterScanCode(upper)}; }
// A character typed as itself (or with Alt and the numeric keypad).
constexpr KeyStroke Typed(std::uint8_t character) { return {character, 0}; }

}  // namespace platform::bios
