#pragma once
// The fixed tables of the display: the nine colour sets and the line-drawing translation.
#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

// Byte 0 is the border colour, bytes 1 to 34 the attributes of indexes 1 to 34.
using ColourSet = std::array<std::uint8_t, 35>;

inline constexpr int MONOCHROME_SET = 0;  // sets 1 to 7 are the user's colour sets
inline constexpr int MACHINE_TYPE_3_SET = 8;
inline constexpr int HIGHEST_ATTRIBUTE_INDEX = 34;

const ColourSet& ColourSetBytes(int set);

// Shown characters of the internal codes B0 to E9.
inline constexpr std::array<std::uint8_t, 0xE9 - 0xB0 + 1> LINE_DRAWING = {{
    0xB3, 0xC4, 0xBF, 0xC0, 0xD9, 0xDA, 0xB4, 0xC1, 0xC2, 0xC3, 0xC5, 0xB5, 0xC6, 0xCD, 0xBA, 0xDB,  // B0-BF
    0xB3, 0xB4, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xD9, 0xDA, 0xDB, 0xE0, 0xE1, 0xE2, 0xE3,  // C0-CF
    0xE4, 0xE5, 0xE6, 0xEB, 0xEC, 0xED, 0xEE, 0xF0, 0xF1, 0xF2, 0xF3, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA,  // D0-DF
    0xFE, 0x15, 0xB8, 0xD5, 0xD1, 0xC9, 0xBB, 0xC8, 0xBC, 0xCB,                                      // E0-E9
}};

// Internal codes 176 and above are the program's line-drawing characters; this gives the code
// page 437 character that shows each code.
constexpr std::uint8_t DisplayCode(std::uint8_t code) {
    if (code < 0xB0 || code > 0xE9) return code;
    return LINE_DRAWING[std::size_t(code - 0xB0)];
}

// The internal code that shows as a code page 437 character, for characters from 176 up that
// only reach the screen as internal codes; -1 when none does.
int InternalCodeShowing(std::uint8_t shown);

// The substitution applied by WriteText when bit 7 of the attribute is set: it shows bytes that
// came from outside the program (file names, imported text) without letting a control code or an
// internal line-drawing code reach the screen as something else.
std::uint8_t SubstituteCode(std::uint8_t code);

}  // namespace console
