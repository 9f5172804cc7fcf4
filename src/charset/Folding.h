#pragma once
// Case folding of the PC character set: letters become capitals and accented letters the capital
// they are read as. Menu fields read in upper case through it, and headings match through it.
#include <cstdint>

namespace charset {

std::uint8_t FoldCharacter(std::uint8_t character);

}  // namespace charset
