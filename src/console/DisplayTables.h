#pragma once
// The fixed tables of the display: the nine colour sets and the line-drawing translation.
#include <array>
#include <cstdint>

namespace console {

// Byte 0 is the border colour, bytes 1 to 34 the attributes of indexes 1 to 34.
using ColourSet = std::array<std::uint8_t, 35>;

inline constexpr int MONOCHROME_SET = 0;  // sets 1 to 7 are the user's colour sets
inline constexpr int MACHINE_TYPE_3_SET = 8;
inline constexpr int HIGHEST_ATTRIBUTE_INDEX = 34;

const ColourSet& ColourSetBytes(int set);

// Internal codes 176 and above are the program's line-drawing characters; this gives the code
// page 437 character that shows each code.
std::uint8_t DisplayCode(std::uint8_t code);

// The internal code that shows as a code page 437 character, for characters from 176 up that
// only reach the screen as internal codes; -1 when none does.
int InternalCodeShowing(std::uint8_t shown);

// The substitution applied by WriteText when bit 7 of the attribute is set: it shows bytes that
// came from outside the program (file names, imported text) without letting a control code or an
// internal line-drawing code reach the screen as something else.
std::uint8_t SubstituteCode(std::uint8_t code);

}  // namespace console
