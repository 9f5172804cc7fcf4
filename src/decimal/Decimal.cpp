#include "decimal/Decimal.h"

#include <cassert>

namespace decimal {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

using bcd::AllDecimal;
using bcd::BinaryOf;
using bcd::POWER_OF_TEN;
constexpr u64 LIMB = HALF_LIMIT;                    // 10^14: the integer or the decimal half of a register
constexpr u128 REGISTER_LIMIT = u128(LIMB) * LIMB;  // a register holds less than 10^28 units
constexpr auto WIDE_POWER_OF_TEN = bcd::PowersOfTen<u128, 39>();

// Packed BCD of 0..9999, four digits.
constexpr std::array<std::uint16_t, 10000> MakeBcdOfFour() {
    std::array<std::uint16_t, 10000> bcd{};
    for (int value = 0; value < 10000; ++value)
        bcd[std::size_t(value)] =
            std::uint16_t((value / 1000) << 12 | (value / 100 % 10) << 8 | (value / 10 % 10) << 4 | (value % 10));
    return bcd;
}
constexpr auto BCD_OF_FOUR = MakeBcdOfFour();

u64 BcdOfEight(std::uint32_t n) {  // n < 10^8
    return u64(BCD_OF_FOUR[n / 10000]) << 16 | BCD_OF_FOUR[n % 10000];
}

u64 BcdOf(u64 n) {  // n < 10^16
    return BcdOfEight(std::uint32_t(n / 100000000)) << 32 | BcdOfEight(std::uint32_t(n % 100000000));
}

// Decimal digits of a number below 10^19 (0 has none).
int DigitCount64(u64 value) {
    if (value == 0) return 0;
    const int estimate = (64 - __builtin_clzll(value)) * 1233 >> 12;
    return estimate + (value >= POWER_OF_TEN[std::size_t(estimate)] ? 1 : 0);
}

// A wide number divided by a divisor below 2^64, in one machine division when the number fits
// 64 bits (as most do).
u128 DivideWide(u128 value, u64 divisor) {
    if (u64(value >> 64) == 0) return u64(value) / divisor;
    return value / divisor;
}

DecimalRegister SpecialRegister(std::uint8_t flags, std::uint8_t blankMode) {
    DecimalRegister r;
    r.flags = flags;
    r.blankMode = blankMode;
    return r;
}

// A result of 15 or more integer digits is the error value; a result without digits is zero,
// never negative zero.
DecimalRegister HalvesResult(u64 integer, u64 fraction, bool negative, std::uint8_t blankMode) {
    assert(fraction < LIMB);
    if (integer >= LIMB) return SpecialRegister(FLAG_ERROR, blankMode);
    if (integer == 0 && fraction == 0) return SpecialRegister(FLAG_ZERO, blankMode);
    DecimalRegister r = SpecialRegister(negative ? FLAG_NEGATIVE : 0, blankMode);
    r.integer = integer;
    r.fraction = fraction;
    return r;
}

// The same for a count of 10^-14 units.
DecimalRegister WideResult(u128 units, bool negative, std::uint8_t mode) {
    if (units >= REGISTER_LIMIT) return SpecialRegister(FLAG_ERROR, mode);
    const u128 integer = DivideWide(units, LIMB);
    return HalvesResult(u64(integer), u64(units - integer * LIMB), negative, mode);
}

std::uint8_t AddBlankMode(std::uint8_t left, std::uint8_t right) {
    if (left == BLANK_AS_ZERO || right == BLANK_AS_ZERO) return BLANK_AS_ZERO;
    const std::uint8_t common = left & right;
    return common != 0 ? common : std::uint8_t(BLANK_PENDING);
}

bool IsZeroOrBlank(const DecimalRegister& r) { return (r.flags & (FLAG_ZERO | FLAG_BLANK)) != 0; }

DecimalRegister AddMagnitudes(const DecimalRegister& a, const DecimalRegister& b, bool negative, std::uint8_t mode) {
    u64 fraction = a.fraction + b.fraction;
    const bool carry = fraction >= LIMB;
    if (carry) fraction -= LIMB;
    return HalvesResult(a.integer + b.integer + (carry ? 1 : 0), fraction, negative, mode);
}

// |a| - |b|; the sign flips when b was larger.
DecimalRegister SubtractMagnitudes(const DecimalRegister& a, const DecimalRegister& b, bool negative,
                                   std::uint8_t mode) {
    const bool aSmaller = a.integer < b.integer || (a.integer == b.integer && a.fraction < b.fraction);
    const DecimalRegister& larger = aSmaller ? b : a;
    const DecimalRegister& smaller = aSmaller ? a : b;
    const bool borrow = larger.fraction < smaller.fraction;
    const u64 fraction = larger.fraction + (borrow ? LIMB : 0) - smaller.fraction;
    return HalvesResult(larger.integer - smaller.integer - (borrow ? 1 : 0), fraction, negative != aSmaller, mode);
}

// The exact product cut to units of 10^-14, the 10^-15 digit rounding half up, from the halves'
// products: integer x integer counts whole units of 10^0 (a product of 10^14 or more is already
// more than a register holds), the cross products count units of 10^-14, and fraction x fraction
// units of 10^-28, which alone are rounded.
DecimalRegister MultiplyMagnitudes(const DecimalRegister& a, const DecimalRegister& b, bool negative,
                                   std::uint8_t mode) {
    const u128 wholes = u128(a.integer) * b.integer;
    if (wholes >= LIMB) return SpecialRegister(FLAG_ERROR, mode);
    const u128 cross = u128(a.integer) * b.fraction + u128(a.fraction) * b.integer;
    const u128 smallest = u128(a.fraction) * b.fraction;
    const u128 rounded = DivideWide(smallest + LIMB / 2, LIMB);
    return WideResult(wholes * LIMB + cross + rounded, negative, mode);
}

u128 Magnitude(const DecimalRegister& r) { return r.units(); }

int BitLength(u128 value) {
    const u64 high = u64(value >> 64);
    if (high != 0) return 128 - __builtin_clzll(high);
    return value == 0 ? 0 : 64 - __builtin_clzll(u64(value));
}

// Decimal digits of a value below 10^38: the bit length gives the count or one less
// (1233 / 4096 is just above log10(2)).
int DigitCount(u128 value) {
    const int estimate = BitLength(value) * 1233 >> 12;
    return estimate + (value >= WIDE_POWER_OF_TEN[std::size_t(estimate)] ? 1 : 0);
}

// The quotient in units of 10^-14, developed as long division does: digit by digit from the
// place of the leading quotient digit, at most 29 digits and no further than 10^-16; a 10^-16
// digit of 5 or more adds one at 10^-15; everything below 10^-14 is then dropped.
u128 Quotient(u128 dividend, u128 divisor, int leadingPlace) {
    constexpr u64 HALF = 100000000;  // two steps of eight digits each give the 16 decimal places
    const u128 whole = dividend / divisor;
    u128 remainder = (dividend - whole * divisor) * HALF;
    const u128 high = remainder / divisor;
    remainder = (remainder - high * divisor) * HALF;
    const u128 low = remainder / divisor;
    const u128 places16 = (whole * HALF + high) * HALF + low;  // in units of 10^-16
    const bool sixteenthDeveloped = leadingPlace + 17 <= 29;
    u128 places15 = places16 / 10;
    if (sixteenthDeveloped && places16 % 10 >= 5) ++places15;
    return places15 / 10;
}

// The blank mode of a value that is not blank, pushed in mode 0 or 1; a blank has its own.
std::uint8_t ValueBlankMode(int mode) { return mode != 0 ? BLANK_AS_ZERO : STRICT; }
std::uint8_t PushedBlankMode(const Decimal& value, int mode) {
    return value.isBlank() ? std::uint8_t(IS_BLANK) : ValueBlankMode(mode);
}

}  // namespace

DecimalRegister MakeRegister(std::uint64_t integer, std::uint64_t fraction, bool negative) {
    return HalvesResult(integer + fraction / LIMB, fraction % LIMB, negative, STRICT);
}

DecimalRegister RegisterOfDigits(std::uint64_t integerBcd, std::uint64_t fractionBcd, bool negative) {
    constexpr u64 STORED_MASK = (u64(1) << (4 * DIGITS)) - 1;  // 14 digits
    return HalvesResult(BinaryOf(integerBcd & STORED_MASK), BinaryOf(fractionBcd & STORED_MASK), negative, STRICT);
}

DecimalRegister Unpack(const Decimal& value) {
    DecimalRegister r;
    r.flags = value.flags();
    if (!r.isOrdinary()) return r;
    const u64 stored = StoredDigits(value);
    const int exponent = value.exponent();
    if (exponent > DIGITS || !AllDecimal(stored)) return SpecialRegister(FLAG_ERROR, STRICT);  // not a number
    if (stored == 0) return SpecialRegister(FLAG_ZERO, STRICT);
    // 0.d1..d14 x 10^e: the first e digits are the integer part.
    const u64 digits = BinaryOf(stored);
    const u64 split = POWER_OF_TEN[std::size_t(DIGITS - exponent)];
    r.integer = digits / split;
    r.fraction = digits % split * POWER_OF_TEN[std::size_t(exponent)];
    return r;
}

Decimal Pack(const DecimalRegister& value, const Decimal& previous) {
    Decimal stored = previous;
    if (value.blankMode == BLANK_PENDING) {
        stored.bytes[0] = FLAG_BLANK;
        return stored;
    }
    if (!value.isOrdinary()) {
        stored.bytes[0] = value.flags & 0xF0;
        return stored;
    }
    // Fourteen digits from the leading one (at least the tenths) down; the rest are cut off.
    const int exponent = DigitCount64(value.integer);
    const u64 digits = exponent == 0 ? value.fraction
                                     : value.integer * POWER_OF_TEN[std::size_t(DIGITS - exponent)] +
                                           value.fraction / POWER_OF_TEN[std::size_t(exponent)];
    // Byte 0 and the seven digit bytes, least significant first, as one word.
    const u64 word = BcdOf(digits) << 8 | u64((value.flags & 0xF0) | exponent);
    for (std::size_t byte = 0; byte < 8; ++byte) stored.bytes[byte] = std::uint8_t(word >> (8 * byte));
    return stored;
}

void DecimalStack::pushDecimal(const Decimal& value, int mode) {
    if (size_ == DEPTH) --size_;  // beyond the contract: keep within the stack rather than overrun it
    DecimalRegister r = Unpack(value);
    r.blankMode = PushedBlankMode(value, mode);
    at(size_++) = r;
}

void DecimalStack::storeAndPop(Decimal& destination) {
    if (size_ == 0) return;
    destination = Pack(top(), destination);
    --size_;
}

void DecimalStack::addOrSubtract(bool subtract) {
    if (size_ < 2) return;
    DecimalRegister& left = at(size_ - 2);
    const DecimalRegister& right = at(--size_);  // the popped place: nothing below writes it
    const std::uint8_t mode = AddBlankMode(left.blankMode, right.blankMode);
    if (((left.flags | right.flags) & SPECIAL_FLAGS) != 0 || mode == IS_BLANK) {
        AddWithSpecialValue(left, right, subtract, mode);
        return;
    }
    const bool leftNegative = (left.flags & FLAG_NEGATIVE) != 0;
    const bool rightNegative = ((right.flags & FLAG_NEGATIVE) != 0) != subtract;
    left = leftNegative == rightNegative ? AddMagnitudes(left, right, leftNegative, mode)
                                         : SubtractMagnitudes(left, right, leftNegative, mode);
}

// The blank rules decide before the error rule, and a zero or blank operand gives the other.
void DecimalStack::AddWithSpecialValue(DecimalRegister& left, DecimalRegister right, bool subtract, std::uint8_t mode) {
    if (mode == IS_BLANK) return;  // both blank: the left operand stands
    if (((left.flags | right.flags) & FLAG_ERROR) != 0) {
        left = SpecialRegister(FLAG_ERROR, mode);
        return;
    }
    if ((right.flags & FLAG_BLANK) == 0 && IsZeroOrBlank(left)) {
        // Negating a zero would make a negative zero, which arithmetic never gives.
        if (subtract && (right.flags & FLAG_ZERO) == 0) right.flags ^= FLAG_NEGATIVE;
        left = right;
    }
    // Otherwise the right operand is blank or zero and the left operand stands as it is.
    left.blankMode = mode;
}

// The rules that decide a product or quotient before any digit work: a blank makes it blank,
// then an error (or, dividing, a zero divisor) makes it an error, then a zero or a blank that
// counts as zero makes it zero. True when they decided, with the result in `left`.
bool DecimalStack::ProductDecided(DecimalRegister& left, const DecimalRegister& right, bool division,
                                  std::uint8_t& mode) {
    const auto blank = [](const DecimalRegister& r) { return r.blankMode == IS_BLANK || r.blankMode == BLANK_PENDING; };
    if (blank(left) || blank(right)) {
        left = SpecialRegister(FLAG_BLANK, IS_BLANK);
        return true;
    }
    mode = left.blankMode == BLANK_AS_ZERO || right.blankMode == BLANK_AS_ZERO ? BLANK_AS_ZERO : STRICT;
    if (((left.flags | right.flags) & FLAG_ERROR) != 0 || (division && (right.flags & FLAG_ZERO) != 0)) {
        left = SpecialRegister(FLAG_ERROR, mode);
        return true;
    }
    if (IsZeroOrBlank(left) || IsZeroOrBlank(right)) {
        left = SpecialRegister(FLAG_ZERO, mode);
        return true;
    }
    return false;
}

void DecimalStack::multiplyTop() {
    if (size_ < 2) return;
    DecimalRegister& left = at(size_ - 2);
    const DecimalRegister& right = at(--size_);  // the popped place: nothing below writes it
    std::uint8_t mode = STRICT;
    if (ProductDecided(left, right, false, mode)) return;
    const bool negative = ((left.flags ^ right.flags) & FLAG_NEGATIVE) != 0;
    left = MultiplyMagnitudes(left, right, negative, mode);
}

void DecimalStack::divideTop() {
    if (size_ < 2) return;
    DecimalRegister& left = at(size_ - 2);
    const DecimalRegister& right = at(--size_);  // the popped place: nothing below writes it
    std::uint8_t mode = STRICT;
    if (ProductDecided(left, right, true, mode)) return;
    const bool negative = ((left.flags ^ right.flags) & FLAG_NEGATIVE) != 0;
    const u128 dividend = Magnitude(left);
    const u128 divisor = Magnitude(right);
    const int leadingPlace = DigitCount(dividend) - DigitCount(divisor);
    if (leadingPlace < -15) {
        left = SpecialRegister(FLAG_ZERO, mode);
        return;
    }
    if (leadingPlace > 15) {
        left = SpecialRegister(FLAG_ERROR, mode);
        return;
    }
    left = WideResult(Quotient(dividend, divisor, leadingPlace), negative, mode);
}

DecimalRegister DecimalSum::result(int mode) const {
    const bool negative = units_ < 0;
    const u128 magnitude = u128(negative ? -units_ : units_);
    return WideResult(magnitude, negative, ValueBlankMode(mode));
}

}  // namespace decimal
