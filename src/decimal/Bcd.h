#pragma once
// Digit strings in packed BCD (one decimal digit to four bits) held in 64-bit words, and the powers
// of ten. Inline, as they sit in the innermost loops of a recalculation.
#include <array>
#include <cstdint>

namespace decimal::bcd {

template <typename Number, std::size_t COUNT>
constexpr std::array<Number, COUNT> PowersOfTen() {
    std::array<Number, COUNT> powers{};
    Number power = 1;
    for (auto& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}
inline constexpr auto POWER_OF_TEN = PowersOfTen<std::uint64_t, 20>();

// Whether every digit is 0 to 9.
inline bool AllDecimal(std::uint64_t digits) {
    constexpr std::uint64_t NIBBLES = 0x0F0F0F0F0F0F0F0FULL;
    constexpr std::uint64_t SIX = 0x0606060606060606ULL;
    return (((digits & NIBBLES) + SIX) & ~NIBBLES) == 0 && ((((digits >> 4) & NIBBLES) + SIX) & ~NIBBLES) == 0;
}

// Up to 16 digits to binary, eight digits side by side at a time.
inline std::uint64_t BinaryOf(std::uint64_t digits) {
    std::uint64_t x = ((digits >> 4) & 0x0F0F0F0F0F0F0F0FULL) * 10 + (digits & 0x0F0F0F0F0F0F0F0FULL);
    x = ((x >> 8) & 0x00FF00FF00FF00FFULL) * 100 + (x & 0x00FF00FF00FF00FFULL);
    x = ((x >> 16) & 0x0000FFFF0000FFFFULL) * 10000 + (x & 0x0000FFFF0000FFFFULL);
    return (x >> 32) * 100000000ULL + (x & 0xFFFFFFFFULL);
}

}  // namespace decimal::bcd
