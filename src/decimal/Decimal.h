#pragma once
// Decimal numbers of 14 significant digits. `Decimal` is the 8-byte stored form (the form of every
// number in memory and on disk); arithmetic runs on the registers of a `DecimalStack`.
#include <array>
#include <bit>
#include <cstdint>

#include "decimal/Bcd.h"

namespace decimal {

inline constexpr std::uint8_t FLAG_ERROR = 0x80;
inline constexpr std::uint8_t FLAG_BLANK = 0x40;
inline constexpr std::uint8_t FLAG_ZERO = 0x20;
inline constexpr std::uint8_t FLAG_NEGATIVE = 0x10;
inline constexpr std::uint8_t SPECIAL_FLAGS = FLAG_ERROR | FLAG_BLANK | FLAG_ZERO;
inline constexpr int DIGITS = 14;

// Byte 0: the flags and the number of integer digits e (0..14). Bytes 1 to 7: the digits d1..d14
// as packed BCD, two per byte, high nibble first, d1 d2 in byte 7. The value is
// sign x 0.d1d2...d14 x 10^e. Zero, blank and error are byte 0 alone; the other bytes are then
// left as they were and mean nothing.
struct Decimal {
    std::array<std::uint8_t, 8> bytes{FLAG_BLANK, FLAG_BLANK, FLAG_BLANK, FLAG_BLANK,
                                      FLAG_BLANK, FLAG_BLANK, FLAG_BLANK, FLAG_BLANK};

    std::uint8_t flags() const { return bytes[0] & 0xF0; }
    int exponent() const { return bytes[0] & 0x0F; }
    bool isError() const { return (bytes[0] & FLAG_ERROR) != 0; }
    bool isBlank() const { return !isError() && (bytes[0] & FLAG_BLANK) != 0; }
    bool isZero() const { return (bytes[0] & SPECIAL_FLAGS) == FLAG_ZERO; }
    bool isNegative() const { return (bytes[0] & FLAG_NEGATIVE) != 0; }
    // Digit d1..d14 (index 1 to 14).
    int digit(int index) const {
        const std::uint8_t pair = bytes[8 - (index + 1) / 2];
        return index % 2 == 1 ? pair >> 4 : pair & 0x0F;
    }
    // As one word: a byte-wise compare would be a call of its own, and values are compared for
    // every cell a recalculation computes.
    bool operator==(const Decimal& other) const {
        return std::bit_cast<std::uint64_t>(bytes) == std::bit_cast<std::uint64_t>(other.bytes);
    }
};

// The stored digits: d14 is the low digit of byte 1 and d1 the high digit of byte 7. All eight
// bytes are read and byte 0 shifted out, which compilers turn into one load.
inline std::uint64_t StoredDigits(const Decimal& value) {
    const auto& b = value.bytes;
    const std::uint64_t all = std::uint64_t(b[0]) | std::uint64_t(b[1]) << 8 | std::uint64_t(b[2]) << 16 |
                              std::uint64_t(b[3]) << 24 | std::uint64_t(b[4]) << 32 | std::uint64_t(b[5]) << 40 |
                              std::uint64_t(b[6]) << 48 | std::uint64_t(b[7]) << 56;
    return all >> 8;
}

// Blank modes of a register: how the operand combines with blanks.
enum BlankMode : std::uint8_t {
    STRICT = 0x80,
    BLANK_AS_ZERO = 0x20,
    IS_BLANK = 0x40,
    BLANK_PENDING = 0x10,
};

// One slot of the stack. It holds any value with up to 14 integer and 14 decimal digits exactly, as
// two binary halves: the integer part, and the decimal part as a count of 10^-14 units, each below
// 10^14. Digit positions count from the 10^-14 digit (0) through the tenths (13) and the units
// (14) up to the 10^13 digit (27). Only storing reduces a value to 14 significant digits.
inline constexpr std::uint64_t HALF_LIMIT = bcd::POWER_OF_TEN[DIGITS];  // 10^14

struct DecimalRegister {
    std::uint8_t flags = FLAG_ZERO;  // the flag bits of byte 0
    std::uint8_t blankMode = STRICT;
    std::uint64_t integer = 0;
    std::uint64_t fraction = 0;

    bool isOrdinary() const { return (flags & SPECIAL_FLAGS) == 0; }
    int digit(int position) const {
        return position >= DIGITS ? int(integer / bcd::POWER_OF_TEN[std::size_t(position - DIGITS)] % 10)
                                  : int(fraction / bcd::POWER_OF_TEN[std::size_t(position)] % 10);
    }
    // The digits alone, as a count of 10^-14 units.
    unsigned __int128 units() const { return static_cast<unsigned __int128>(integer) * HALF_LIMIT + fraction; }
};

// The integer digits (positions 14 to 27) and the decimal digits (positions 0 to 13, as a count of
// 10^-14 units) of a register as binary numbers, and a register made from them.
inline std::uint64_t IntegerPart(const DecimalRegister& r) { return r.integer; }
inline std::uint64_t FractionPart(const DecimalRegister& r) { return r.fraction; }
DecimalRegister MakeRegister(std::uint64_t integer, std::uint64_t fraction, bool negative);
// A register from its digits in packed BCD: 14 integer digits, and 14 decimal digits with the
// 10^-1 digit in the top place.
DecimalRegister RegisterOfDigits(std::uint64_t integerBcd, std::uint64_t fractionBcd, bool negative);

class DecimalStack {
public:
    static constexpr int DEPTH = 8;

    void resetStack() { size_ = 0; }
    // Mode 0: a blank elsewhere makes the result blank; mode 1: blanks count as zero.
    void pushDecimal(const Decimal& value, int mode);
    void storeAndPop(Decimal& destination);
    void addTop() { addOrSubtract(false); }
    void subtractTop() { addOrSubtract(true); }
    void multiplyTop();
    void divideTop();
    void negateTop() { top().flags ^= FLAG_NEGATIVE; }
    bool topIsZero() const { return (top().flags & FLAG_ZERO) != 0; }

    int size() const { return size_; }
    const DecimalRegister& top() const { return registers_[std::size_t(size_ - 1)].value; }
    // The top register by value (to carry it to another stack).
    DecimalRegister topRegister() const { return top(); }
    // Push a register as it is (for callers that build values digit by digit).
    void pushRegister(const DecimalRegister& value) {
        if (size_ == DEPTH) --size_;
        registers_[std::size_t(size_++)].value = value;
    }

private:
    DecimalRegister& top() { return at(size_ - 1); }
    DecimalRegister& at(int place) { return registers_[std::size_t(place)].value; }
    void addOrSubtract(bool subtract);
    static void AddWithSpecialValue(DecimalRegister& left, DecimalRegister right, bool subtract, std::uint8_t mode);
    static bool ProductDecided(DecimalRegister& left, const DecimalRegister& right, bool division, std::uint8_t& mode);

    // A register above the top is never read, so a new stack leaves its places unset: a stack is
    // made for every cell computed, and clearing eight registers would cost more than using one.
    union Place {
        Place() {}  // NOLINT(modernize-use-equals-default): a defaulted one would set the register
        DecimalRegister value;
    };
    std::array<Place, DEPTH> registers_;
    int size_ = 0;
};

// The sum of a run of stored values, each pushed in blank mode `mode` and added to the one before,
// worked out in one accumulator: a value becomes a count of 10^-14 units, where the stack would
// push it as a register and combine its blank mode and halves at every step. Register addition
// is exact, so the two agree. It takes ordinary values and zeros; a blank, an error, a negative zero, digits that are
// no number and a step the register could not hold are refused, and the caller goes on from `result()` with the stack,
// which gives the same value from there.
class DecimalSum {
public:
    // What `UnitsOf` gives for a value the stack must take instead.
    static constexpr __int128 REFUSED = -(__int128(1) << 126);

    // A stored value as a count of 10^-14 units: a zero is 0; a blank, an error, a negative zero
    // and digits that are no number are REFUSED.
    static __int128 UnitsOf(const Decimal& value) {
        const std::uint8_t head = value.bytes[0];
        if ((head & 0xF0) == FLAG_ZERO) return 0;
        if ((head & SPECIAL_FLAGS) != 0) return REFUSED;
        const std::uint64_t stored = StoredDigits(value);
        const int exponent = head & 0x0F;
        if (exponent > DIGITS || !bcd::AllDecimal(stored)) return REFUSED;
        const __int128 units = __int128(bcd::BinaryOf(stored)) * bcd::POWER_OF_TEN[std::size_t(exponent)];
        return (head & FLAG_NEGATIVE) != 0 ? -units : units;
    }
    // The same for a stored value already unpacked to its register, which keeps the flags of a
    // special value and turns digits that are no number into the error value.
    static __int128 UnitsOf(const DecimalRegister& unpacked) {
        if (unpacked.flags == FLAG_ZERO) return 0;
        if ((unpacked.flags & SPECIAL_FLAGS) != 0) return REFUSED;
        const auto units = __int128(unpacked.units());
        return (unpacked.flags & FLAG_NEGATIVE) != 0 ? -units : units;
    }
    // Adds the value; false (and nothing added) when it is one the stack must take.
    bool take(const Decimal& value) { return takeUnits(UnitsOf(value)); }
    // The same for a value `UnitsOf` gave. A zero adds nothing but its count: a zero register
    // gives way to the next value.
    bool takeUnits(__int128 units) {
        return takeEach(1, [units](int) { return units; }) == 1;
    }
    // Takes the values `unitsAt(0)`, `unitsAt(1)`... (as `UnitsOf` gives them) up to `count` while
    // they can be taken; how many it took. The sum is held in locals meanwhile, out of memory
    // that the values' own lookups might touch.
    template <typename UnitsAt>
    int takeEach(int count, UnitsAt unitsAt) {
        __int128 units = units_;
        int taken = 0;
        for (; taken < count; ++taken) {
            const __int128 value = unitsAt(taken);
            const __int128 next = units + value;
            if (!Holds(value, next)) break;
            units = next;
        }
        units_ = units;
        count_ += taken;
        return taken;
    }
    int count() const { return count_; }
    // The register the stack would hold after the values taken (at least one).
    DecimalRegister result(int mode) const;

private:
    // A register holds less than 10^28 units.
    static constexpr __int128 LIMIT = __int128(bcd::POWER_OF_TEN[DIGITS]) * __int128(bcd::POWER_OF_TEN[DIGITS]);
    // Whether the sum `next` that adding `value` gives can be taken. Most sums are far below the
    // limit: one within 2^92 either side of zero (10^28 is about 2^93) is told by its high word
    // alone. A REFUSED value puts any sum far beyond it.
    static bool Holds(__int128 value, __int128 next) {
        const auto high = static_cast<std::uint64_t>(static_cast<unsigned __int128>(next) >> 64);
        return high + (std::uint64_t(1) << 28) < (std::uint64_t(1) << 29) ||
               (value != REFUSED && next < LIMIT && next > -LIMIT);
    }
    __int128 units_ = 0;
    int count_ = 0;
};

// The register a stored value unpacks to, and the stored form of a register (cut, not rounded, to
// 14 significant digits).
DecimalRegister Unpack(const Decimal& value);
Decimal Pack(const DecimalRegister& value, const Decimal& previous = Decimal{});

inline Decimal BlankDecimal() { return Decimal{}; }
inline Decimal ZeroDecimal() {
    Decimal d;
    d.bytes[0] = FLAG_ZERO;
    return d;
}
inline Decimal ErrorDecimal() {
    Decimal d;
    d.bytes[0] = FLAG_ERROR;
    return d;
}

}  // namespace decimal
