#pragma once
// Case folding of the PC character set: letters become capitals and accented letters the capital
// they are read as. Menu fields read in upper case through it, and headings match through it.
#include <array>
#include <cstdint>

namespace charset {

// Every character's folded form, looked up in the innermost loop of matching headings.
extern const std::array<std::uint8_t, 256> FOLDED;

inline std::uint8_t FoldCharacter(std::uint8_t character) { return FOLDED[character]; }

}  // namespace charset
