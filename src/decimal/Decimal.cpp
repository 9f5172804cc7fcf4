#include "decimal/Decimal.h"

#include <algorithm>

namespace decimal {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

using bcd::AllDecimal;
using bcd::BinaryOf;
using bcd::POWER_OF_TEN;
constexpr u64 LIMB = POWER_OF_TEN[DIGITS];  // 10^14: the integer or the decimal half of a register
constexpr u64 SEVEN = POWER_OF_TEN[7];      // the limbs of a product
constexpr auto WIDE_POWER_OF_TEN = bcd::PowersOfTen<u128, 39>();

constexpr u128 Repeat(u64 nibble, int count) {
    u128 value = 0;
    for (int i = 0; i < count; ++i) value = value << 4 | nibble;
    return value;
}
constexpr u128 SIXES = Repeat(6, 31);          // the top digit never carries out
constexpr u128 NINES = Repeat(9, 2 * DIGITS);  // the largest register
constexpr u128 DIGIT_MASK = Repeat(0xF, 2 * DIGITS);
constexpr u128 NIBBLE_LOW_BITS = Repeat(1, 32);
constexpr u64 STORED_MASK = (u64(1) << (4 * DIGITS)) - 1;  // 14 digits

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

// Sum of two registers' digits, decimal digit by digit: add 6 to every digit so that decimal
// carries become binary ones, then take the 6 back out of the digits that did not carry.
u128 AddDigits(u128 a, u128 b, u128 carryIn = 0) {
    const u128 biased = a + SIXES;
    const u128 sum = biased + b + carryIn;
    const u128 carries = sum ^ biased ^ b;
    const u128 noCarry = ~carries & (NIBBLE_LOW_BITS << 4);
    return sum - ((noCarry >> 2) | (noCarry >> 3));
}

int LeadingPosition(u128 digits) {  // of a non-zero register
    const u64 high = u64(digits >> 64);
    const int bit = high != 0 ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(u64(digits));
    return bit / 4;
}

// Shifts by fewer than 64 bits, written out so that no general 128-bit shift is needed.
u128 ShiftUp(u64 value, int bits) { return u128((value >> 1) >> (63 - bits)) << 64 | (value << bits); }
u64 ShiftDown(u128 value, int bits) { return (u64(value) >> bits) | ((u64(value >> 64) << 1) << (63 - bits)); }

DecimalRegister SpecialRegister(std::uint8_t flags, std::uint8_t blankMode) {
    DecimalRegister r;
    r.flags = flags;
    r.blankMode = blankMode;
    return r;
}

// A result of 15 or more integer digits is the error value; a result without digits is zero,
// never negative zero.
DecimalRegister Result(u128 digits, bool negative, std::uint8_t blankMode) {
    if ((digits & ~DIGIT_MASK) != 0) return SpecialRegister(FLAG_ERROR, blankMode);
    if (digits == 0) return SpecialRegister(FLAG_ZERO, blankMode);
    DecimalRegister r = SpecialRegister(negative ? FLAG_NEGATIVE : 0, blankMode);
    r.digits = digits;
    return r;
}

DecimalRegister BinaryResult(u64 integer, u64 fraction, bool negative, std::uint8_t blankMode) {
    if (integer >= LIMB) return SpecialRegister(FLAG_ERROR, blankMode);
    return Result(u128(BcdOf(integer)) << (4 * DIGITS) | BcdOf(fraction), negative, blankMode);
}

std::uint8_t AddBlankMode(std::uint8_t left, std::uint8_t right) {
    if (left == BLANK_AS_ZERO || right == BLANK_AS_ZERO) return BLANK_AS_ZERO;
    const std::uint8_t common = left & right;
    return common != 0 ? common : std::uint8_t(BLANK_PENDING);
}

bool IsZeroOrBlank(const DecimalRegister& r) { return (r.flags & (FLAG_ZERO | FLAG_BLANK)) != 0; }

// |a| - |b| by adding the ten's complement of the smaller; the sign flips when b was larger.
DecimalRegister SubtractMagnitudes(const DecimalRegister& a, const DecimalRegister& b, bool negative,
                                   std::uint8_t mode) {
    const bool aSmaller = a.digits < b.digits;  // digit strings compare as their numbers do
    const u128 larger = aSmaller ? b.digits : a.digits;
    const u128 smaller = aSmaller ? a.digits : b.digits;
    return Result(AddDigits(larger, NINES - smaller, 1) & DIGIT_MASK, negative != aSmaller, mode);
}

DecimalRegister WideResult(u128 units, bool negative, std::uint8_t mode) {
    if (u64(units >> 64) == 0) return BinaryResult(u64(units) / LIMB, u64(units) % LIMB, negative, mode);
    if (units >= u128(LIMB) * LIMB) return SpecialRegister(FLAG_ERROR, mode);
    const u128 integer = units / LIMB;
    return BinaryResult(u64(integer), u64(units - integer * LIMB), negative, mode);
}

int TrailingPosition(u128 digits) {  // of a non-zero register: the lowest non-zero digit
    const u64 low = u64(digits);
    const int bit = low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(u64(digits >> 64));
    return bit / 4;
}

// The significant digits of a register (at most 16 of them) as a binary number, and the position
// of the lowest; false when the register has more.
bool Significand(const DecimalRegister& r, u64& value, int& lowest) {
    if (r.digits == 0) return false;
    lowest = TrailingPosition(r.digits);
    if (LeadingPosition(r.digits) - lowest >= 16) return false;
    value = BinaryOf(u64(r.digits >> (4 * lowest)));
    return true;
}

// A wide number cut to units of 10^places, the digit below them rounding half up; in 64 bits
// where the number fits them.
u128 RoundedToPlace(u128 value, int places) {
    if (places > 38) return 0;
    const int below = places - 1;
    if (u64(value >> 64) == 0 && below < 20) {
        const u64 toBelow = u64(value) / POWER_OF_TEN[std::size_t(below)];
        return toBelow / 10 + (toBelow % 10 >= 5 ? 1 : 0);
    }
    const u128 toBelow = value / WIDE_POWER_OF_TEN[std::size_t(below)];
    return toBelow / 10 + (u64(toBelow % 10) >= 5 ? 1 : 0);
}

// The product when both operands have at most 16 significant digits, which is the usual case (a
// stored value times a rate or a constant): the same cut and rounding as below, worked on one
// binary product. False when an operand has more.
bool ShortProduct(const DecimalRegister& a, const DecimalRegister& b, bool negative, std::uint8_t mode,
                  DecimalRegister& result) {
    u64 x = 0, y = 0;
    int xLowest = 0, yLowest = 0;
    if (!Significand(a, x, xLowest) || !Significand(b, y, yLowest)) return false;
    const u128 product = u128(x) * y;
    // The product is `product` units of 10^(scale - 14).
    const int scale = xLowest + yLowest - DIGITS;
    if (scale >= 0) {  // a whole number of units: exact, or more than a register holds
        const bool fits = scale <= 2 * DIGITS && product < WIDE_POWER_OF_TEN[std::size_t(2 * DIGITS - scale)];
        result = fits ? WideResult(product * WIDE_POWER_OF_TEN[std::size_t(scale)], negative, mode)
                      : SpecialRegister(FLAG_ERROR, mode);
        return true;
    }
    // Cut to units of 10^-14, the 10^-15 digit rounding half up.
    result = WideResult(RoundedToPlace(product, -scale), negative, mode);
    return true;
}

// The exact product in limbs of seven digits, which are exactly four runs of seven BCD digits
// of a register, then cut to units of 10^-14 with the 10^-15 digit rounding half up.
DecimalRegister MultiplyMagnitudes(const DecimalRegister& a, const DecimalRegister& b, bool negative,
                                   std::uint8_t mode) {
    constexpr u64 CHUNK = (u64(1) << 28) - 1;
    u64 x[4];
    u64 y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = BinaryOf(u64(a.digits >> (28 * i)) & CHUNK);
        y[i] = BinaryOf(u64(b.digits >> (28 * i)) & CHUNK);
    }
    u64 limbs[8] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) limbs[i + j] += x[i] * y[j];
    u64 carry = 0;
    for (u64& limb : limbs) {
        limb += carry;
        carry = limb / SEVEN;
        limb %= SEVEN;
    }
    // Limbs 0 and 1 lie below 10^-14; limb 1 starts with the 10^-15 digit.
    if (limbs[1] >= SEVEN / 2) {
        for (int i = 2; i < 8 && ++limbs[i] == SEVEN; ++i) limbs[i] = 0;
    }
    if (limbs[6] != 0 || limbs[7] != 0) return SpecialRegister(FLAG_ERROR, mode);
    u128 digits = 0;
    for (int i = 5; i >= 2; --i) digits = digits << 28 | BcdOfEight(std::uint32_t(limbs[i]));
    return Result(digits, negative, mode);
}

u128 Magnitude(const DecimalRegister& r) { return u128(IntegerPart(r)) * LIMB + FractionPart(r); }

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

std::uint64_t IntegerPart(const DecimalRegister& r) { return BinaryOf(u64(r.digits >> (4 * DIGITS)) & STORED_MASK); }
std::uint64_t FractionPart(const DecimalRegister& r) { return BinaryOf(u64(r.digits) & STORED_MASK); }

DecimalRegister MakeRegister(std::uint64_t integer, std::uint64_t fraction, bool negative) {
    return BinaryResult(integer, fraction, negative, STRICT);
}

DecimalRegister RegisterOfDigits(std::uint64_t integerBcd, std::uint64_t fractionBcd, bool negative) {
    return Result(u128(integerBcd & STORED_MASK) << (4 * DIGITS) | (fractionBcd & STORED_MASK), negative, STRICT);
}

DecimalRegister Unpack(const Decimal& value) {
    DecimalRegister r;
    r.flags = value.flags();
    if (!r.isOrdinary()) return r;
    const u64 stored = StoredDigits(value);
    const int exponent = value.exponent();
    if (exponent > DIGITS || !AllDecimal(stored)) return SpecialRegister(FLAG_ERROR, STRICT);  // not a number
    if (stored == 0) return SpecialRegister(FLAG_ZERO, STRICT);
    // 0.d1..d14 x 10^e: d14 stands at position e.
    r.digits = ShiftUp(stored, 4 * exponent);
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
    const int top = value.digits == 0 ? DIGITS - 1 : std::max(LeadingPosition(value.digits), DIGITS - 1);
    const int exponent = top - (DIGITS - 1);
    const u64 digits = ShiftDown(value.digits, 4 * exponent) & STORED_MASK;
    stored.bytes[0] = std::uint8_t((value.flags & 0xF0) | exponent);
    for (int byte = 1; byte <= 7; ++byte) stored.bytes[byte] = std::uint8_t(digits >> (8 * (byte - 1)));
    return stored;
}

void DecimalStack::pushDecimal(const Decimal& value, int mode) {
    if (size_ == DEPTH) --size_;  // beyond the contract: keep within the stack rather than overrun it
    DecimalRegister r = Unpack(value);
    r.blankMode = PushedBlankMode(value, mode);
    registers_[size_++] = r;
}

void DecimalStack::storeAndPop(Decimal& destination) {
    if (size_ == 0) return;
    destination = Pack(top(), destination);
    --size_;
}

void DecimalStack::addTop() { addOrSubtract(false); }
void DecimalStack::subtractTop() { addOrSubtract(true); }

void DecimalStack::addOrSubtract(bool subtract) {
    if (size_ < 2) return;
    DecimalRegister& left = registers_[size_ - 2];
    const DecimalRegister right = registers_[--size_];
    const std::uint8_t mode = AddBlankMode(left.blankMode, right.blankMode);
    if (((left.flags | right.flags) & SPECIAL_FLAGS) != 0 || mode == IS_BLANK) {
        AddWithSpecialValue(left, right, subtract, mode);
        return;
    }
    const bool leftNegative = (left.flags & FLAG_NEGATIVE) != 0;
    const bool rightNegative = ((right.flags & FLAG_NEGATIVE) != 0) != subtract;
    left = leftNegative == rightNegative ? Result(AddDigits(left.digits, right.digits), leftNegative, mode)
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
    DecimalRegister& left = registers_[size_ - 2];
    const DecimalRegister right = registers_[--size_];
    std::uint8_t mode = STRICT;
    if (ProductDecided(left, right, false, mode)) return;
    const bool negative = ((left.flags ^ right.flags) & FLAG_NEGATIVE) != 0;
    DecimalRegister product;
    left =
        ShortProduct(left, right, negative, mode, product) ? product : MultiplyMagnitudes(left, right, negative, mode);
}

void DecimalStack::divideTop() {
    if (size_ < 2) return;
    DecimalRegister& left = registers_[size_ - 2];
    const DecimalRegister right = registers_[--size_];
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
