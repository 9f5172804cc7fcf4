/*
 * Builds, at compile time, the table that maps each character code to its folded form by applying
 * one rule to all 256 codes.
 */
#include "charset/Folding.h"

#include <array>

namespace charset {

namespace {

// Folding twice gives the same as folding once. Codes 130 and 144 both become 69, the plain E,
// while 129 becomes 154, an accented capital.
constexpr std::uint8_t FoldByRule(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return std::uint8_t(c - 'a' + 'A');
    switch (c) {
        case 129: return 154;
        case 130: return 69;
        case 131: return 65;
        case 132: return 142;
        case 133: return 65;
        case 134: return 143;
        case 135: return 128;
        case 136:
        case 137:
        case 138: return 69;
        case 139:
        case 140:
        case 141: return 73;
        case 144: return 69;
        case 145: return 146;
        case 147: return 79;
        case 148: return 153;
        case 149: return 79;
        case 150:
        case 151: return 85;
        case 152: return 89;
        case 160: return 65;
        case 161: return 73;
        case 162: return 79;
        case 163: return 85;
        case 164: return 165;
        case 239: return 238;
        default: return c;
    }
}

constexpr std::array<std::uint8_t, 256> MakeFolded() {
    std::array<std::uint8_t, 256> folded{};
    for (int c = 0; c < 256; ++c) folded[std::size_t(c)] = FoldByRule(std::uint8_t(c));
    return folded;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; without it constexpr
// would make it local to this file.
constexpr std::array<std::uint8_t, 256> FOLDED = MakeFolded();

}  // namespace charset
