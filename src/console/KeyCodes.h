#pragma once
// The program's internal key codes: one byte per key, as ReadKey returns them.
#include <cstdint>

namespace key {

inline constexpr std::uint8_t NONE = 176;  // no usable key; every caller ignores it
// A character typed that the program's characters do not hold: ReadKey says so and goes on.
inline constexpr std::uint8_t UNTYPABLE = 179;
inline constexpr std::uint8_t BACKSPACE = 8;
inline constexpr std::uint8_t TAB = 9;  // also Ctrl-Right
inline constexpr std::uint8_t ENTER = 13;
inline constexpr std::uint8_t ESC = 27;
inline constexpr std::uint8_t CTRL_U = 225;
inline constexpr std::uint8_t CTRL_Y = 25;      // redo
inline constexpr std::uint8_t CTRL_Z = 26;      // undo
inline constexpr std::uint8_t CTRL_F = 3;       // find
inline constexpr std::uint8_t CTRL_G = 5;       // go to
inline constexpr std::uint8_t SHIFT_F6 = 24;    // sort
inline constexpr std::uint8_t SHIFT_F5 = 190;   // chart
inline constexpr std::uint8_t SHIFT_TAB = 182;  // also Ctrl-Left
inline constexpr std::uint8_t HOME = 185;
inline constexpr std::uint8_t END = 186;
inline constexpr std::uint8_t PGUP = 183;
inline constexpr std::uint8_t PGDN = 184;
inline constexpr std::uint8_t UP = 30;
inline constexpr std::uint8_t DOWN = 31;
inline constexpr std::uint8_t LEFT = 29;
inline constexpr std::uint8_t RIGHT = 28;
inline constexpr std::uint8_t INS = 188;
inline constexpr std::uint8_t DEL = 189;
inline constexpr std::uint8_t F1 = 187;
inline constexpr std::uint8_t F2 = 1;
inline constexpr std::uint8_t F3 = 16;
inline constexpr std::uint8_t F4 = 4;
inline constexpr std::uint8_t F5 = 14;
inline constexpr std::uint8_t F6 = 2;
inline constexpr std::uint8_t F7 = 11;
inline constexpr std::uint8_t F8 = 6;
inline constexpr std::uint8_t F9 = 18;
inline constexpr std::uint8_t F10 = 177;
inline constexpr std::uint8_t SHIFT_F2 = 17;
inline constexpr std::uint8_t SHIFT_F3 = 178;
inline constexpr std::uint8_t SHIFT_F4 = 15;
inline constexpr std::uint8_t SHIFT_F7 = 12;
inline constexpr std::uint8_t SHIFT_F8 = 7;
inline constexpr std::uint8_t SHIFT_F9 = 19;
inline constexpr std::uint8_t CTRL_HOME = 20;
inline constexpr std::uint8_t CTRL_END = 21;
inline constexpr std::uint8_t CTRL_PGUP = 22;
inline constexpr std::uint8_t CTRL_PGDN = 23;
// Never returned by ReadKey: it names the Enter key in texts and legends.
inline constexpr std::uint8_t ENTER_SYMBOL = 180;

// Codes that stand for characters typed into an entry rather than for command keys.
inline constexpr bool IsCharacter(std::uint8_t code) { return (code >= 32 && code <= 175) || code >= 192; }

}  // namespace key
