#include "decimal/Decimal.h"

namespace decimal {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr std::array<u64, 20> MakePowersOfTen() {
    std::array<u64, 20> powers{};
    u64 power = 1;
    for (auto& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}
constexpr auto POWER_OF_TEN = MakePowersOfTen();
constexpr u64 LIMB = POWER_OF_TEN[DIGITS];  // 10^14: one half of a register
constexpr u64 SEVEN = POWER_OF_TEN[7];       // the limbs of a product

// Division by 10^k of a number below 2^47 as a multiplication: q = (x * m) >> (64 + s) with
// s = floor(k log2 10) and m = floor(2^(64+s) / 10^k) + 1, exact for every such x.
struct Reciprocal {
    u64 multiplier;
    int shift;
};

constexpr std::array<Reciprocal, DIGITS + 1> MakeReciprocals() {
    std::array<Reciprocal, DIGITS + 1> table{};
    table[0] = {0, 0};
    for (int k = 1; k <= DIGITS; ++k) {
        int shift = 0;
        while ((u128(1) << (shift + 1)) <= POWER_OF_TEN[k]) ++shift;  // floor(log2 10^k)
        table[k] = {u64((u128(1) << (64 + shift)) / POWER_OF_TEN[k] + 1), shift};
    }
    return table;
}
constexpr auto RECIPROCAL = MakeReciprocals();

inline u64 DividePowerOfTen(u64 x, int k) {
    if (k == 0) return x;
    return u64((u128(x) * RECIPROCAL[k].multiplier) >> 64) >> RECIPROCAL[k].shift;
}

// Packed BCD byte to its value 0..99.
constexpr std::array<std::uint8_t, 100> MakeBcdBytes() {
    std::array<std::uint8_t, 100> bytes{};
    for (int value = 0; value < 100; ++value) bytes[value] = std::uint8_t((value / 10) << 4 | (value % 10));
    return bytes;
}
constexpr auto BCD_BYTE = MakeBcdBytes();

// Digits d1..d14 (bytes 1 to 7, d1 d2 in byte 7) as a 14-digit number, eight BCD digits at a time;
// false when a nibble is not a decimal digit.
bool DigitsOf(const Decimal& value, u64& digits) {
    const auto& b = value.bytes;
    const u64 packed = u64(b[1]) | u64(b[2]) << 8 | u64(b[3]) << 16 | u64(b[4]) << 24 | u64(b[5]) << 32 |
                       u64(b[6]) << 40 | u64(b[7]) << 48;
    constexpr u64 NIBBLES = 0x0F0F0F0F0F0F0F0FULL;
    const u64 low = packed & NIBBLES;
    const u64 high = (packed >> 4) & NIBBLES;
    if (((low + 0x0606060606060606ULL) | (high + 0x0606060606060606ULL)) & 0xF0F0F0F0F0F0F0F0ULL) return false;
    u64 x = high * 10 + low;                                                        // base 100 per byte
    x = (x & 0x00FF00FF00FF00FFULL) + ((x >> 8) & 0x00FF00FF00FF00FFULL) * 100;     // base 10^4 per 16 bits
    x = (x & 0x0000FFFF0000FFFFULL) + ((x >> 16) & 0x0000FFFF0000FFFFULL) * 10000;  // base 10^8 per 32 bits
    digits = (x & 0xFFFFFFFFULL) + (x >> 32) * 100000000ULL;
    return true;
}

void StoreDigits(u64 digits, Decimal& stored) {
    const auto high = std::uint32_t(digits / 1000000);  // d1..d8
    const auto low = std::uint32_t(digits % 1000000);   // d9..d14
    const std::uint32_t h1 = high / 10000, h2 = high % 10000, l1 = low / 10000, l2 = low % 10000;
    stored.bytes[7] = BCD_BYTE[h1 / 100];
    stored.bytes[6] = BCD_BYTE[h1 % 100];
    stored.bytes[5] = BCD_BYTE[h2 / 100];
    stored.bytes[4] = BCD_BYTE[h2 % 100];
    stored.bytes[3] = BCD_BYTE[l1];
    stored.bytes[2] = BCD_BYTE[l2 / 100];
    stored.bytes[1] = BCD_BYTE[l2 % 100];
}

int DigitCount(u64 value) {
    if (value == 0) return 0;
    const int bits = 64 - __builtin_clzll(value);
    int count = (bits * 1233) >> 12;  // floor(bits * log10 2), one short at most
    if (count < 20 && value >= POWER_OF_TEN[count]) ++count;
    return count;
}

int DigitCount(u128 value) {
    const u64 high = u64(value >> 64);
    if (high == 0) return DigitCount(u64(value));
    int count = 19;
    for (u128 power = u128(POWER_OF_TEN[19]) * 10; count < 39 && value >= power; power *= 10) ++count;
    return count;
}

u128 Magnitude(const DecimalRegister& r) { return u128(r.integer) * LIMB + r.fraction; }

void SetMagnitude(DecimalRegister& r, u128 magnitude) {
    r.integer = u64(magnitude / LIMB);
    r.fraction = u64(magnitude - u128(r.integer) * LIMB);
}

DecimalRegister SpecialRegister(std::uint8_t flags, std::uint8_t blankMode) {
    DecimalRegister r;
    r.flags = flags;
    r.blankMode = blankMode;
    return r;
}

// A result of 15 or more integer digits is the error value; a result without digits is zero,
// never negative zero.
DecimalRegister Result(u64 integer, u64 fraction, bool negative, std::uint8_t blankMode) {
    if (integer >= LIMB) return SpecialRegister(FLAG_ERROR, blankMode);
    if (integer == 0 && fraction == 0) return SpecialRegister(FLAG_ZERO, blankMode);
    DecimalRegister r = SpecialRegister(negative ? FLAG_NEGATIVE : 0, blankMode);
    r.integer = integer;
    r.fraction = fraction;
    return r;
}

std::uint8_t AddBlankMode(std::uint8_t left, std::uint8_t right) {
    if (left == BLANK_AS_ZERO || right == BLANK_AS_ZERO) return BLANK_AS_ZERO;
    const std::uint8_t common = left & right;
    return common != 0 ? common : std::uint8_t(BLANK_PENDING);
}

bool IsZeroOrBlank(const DecimalRegister& r) { return (r.flags & (FLAG_ZERO | FLAG_BLANK)) != 0; }

// |left| + |right| and |left| - |right| on the two halves of the registers.
DecimalRegister AddMagnitudes(const DecimalRegister& a, const DecimalRegister& b, bool negative, std::uint8_t mode) {
    u64 fraction = a.fraction + b.fraction;
    u64 integer = a.integer + b.integer;
    if (fraction >= LIMB) {
        fraction -= LIMB;
        ++integer;
    }
    return Result(integer, fraction, negative, mode);
}

DecimalRegister SubtractMagnitudes(const DecimalRegister& a, const DecimalRegister& b, bool negative, std::uint8_t mode) {
    const bool aSmaller = a.integer < b.integer || (a.integer == b.integer && a.fraction < b.fraction);
    const DecimalRegister& larger = aSmaller ? b : a;
    const DecimalRegister& smaller = aSmaller ? a : b;
    u64 integer = larger.integer - smaller.integer;
    u64 fraction = larger.fraction - smaller.fraction;
    if (larger.fraction < smaller.fraction) {
        fraction += LIMB;
        --integer;
    }
    return Result(integer, fraction, negative != aSmaller, mode);
}

// The exact product in limbs of seven digits, then cut to units of 10^-14 with the 10^-15 digit
// rounding half up.
DecimalRegister MultiplyMagnitudes(const DecimalRegister& a, const DecimalRegister& b, bool negative, std::uint8_t mode) {
    const u64 x[4] = {a.fraction % SEVEN, a.fraction / SEVEN, a.integer % SEVEN, a.integer / SEVEN};
    const u64 y[4] = {b.fraction % SEVEN, b.fraction / SEVEN, b.integer % SEVEN, b.integer / SEVEN};
    u64 limbs[8] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) limbs[i + j] += x[i] * y[j];
    u64 carry = 0;
    for (u64& limb : limbs) {
        limb += carry;
        carry = limb / SEVEN;
        limb %= SEVEN;
    }
    if (limbs[6] != 0 || limbs[7] != 0) return SpecialRegister(FLAG_ERROR, mode);
    u64 fraction = limbs[3] * SEVEN + limbs[2];
    u64 integer = limbs[5] * SEVEN + limbs[4];
    if (limbs[1] >= SEVEN / 2 && ++fraction == LIMB) {
        fraction = 0;
        ++integer;
    }
    return Result(integer, fraction, negative, mode);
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

}  // namespace

Decimal BlankDecimal() { return Decimal{}; }

Decimal ZeroDecimal() {
    Decimal d;
    d.bytes[0] = FLAG_ZERO;
    return d;
}

Decimal ErrorDecimal() {
    Decimal d;
    d.bytes[0] = FLAG_ERROR;
    return d;
}

DecimalRegister Unpack(const Decimal& value) {
    DecimalRegister r;
    r.flags = value.flags();
    if (!r.isOrdinary()) return r;
    const int exponent = value.exponent();
    u64 digits = 0;
    if (exponent > DIGITS || !DigitsOf(value, digits)) return SpecialRegister(FLAG_ERROR, STRICT);  // not a number
    if (digits == 0) return SpecialRegister(FLAG_ZERO, STRICT);
    // 0.d1..d14 x 10^e: the first e digits are the integer part.
    r.integer = DividePowerOfTen(digits, DIGITS - exponent);
    r.fraction = (digits - r.integer * POWER_OF_TEN[DIGITS - exponent]) * POWER_OF_TEN[exponent];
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
    // Fourteen digits from the leading one down; the rest are cut off.
    const int exponent = DigitCount(value.integer);
    const u64 digits = value.integer * POWER_OF_TEN[DIGITS - exponent] + DividePowerOfTen(value.fraction, exponent);
    stored.bytes[0] = std::uint8_t((value.flags & 0xF0) | exponent);
    StoreDigits(digits, stored);
    return stored;
}

void DecimalStack::pushDecimal(const Decimal& value, int mode) {
    if (size_ == DEPTH) --size_;  // beyond the contract: keep within the stack rather than overrun it
    DecimalRegister r = Unpack(value);
    r.blankMode = value.isBlank() ? IS_BLANK : mode != 0 ? BLANK_AS_ZERO : STRICT;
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
    DecimalRegister right = registers_[--size_];
    const std::uint8_t mode = AddBlankMode(left.blankMode, right.blankMode);
    if (mode == IS_BLANK) return;  // both blank: the left operand stands
    if (((left.flags | right.flags) & FLAG_ERROR) != 0) {
        left = SpecialRegister(FLAG_ERROR, mode);
        return;
    }
    if ((right.flags & FLAG_BLANK) == 0 && IsZeroOrBlank(left)) {
        // Negating a zero would make a negative zero, which arithmetic never gives.
        if (subtract && (right.flags & FLAG_ZERO) == 0) right.flags ^= FLAG_NEGATIVE;
        left = right;
    } else if (!right.isOrdinary()) {
        // A blank or zero right operand leaves the left operand as it is.
    } else {
        const bool leftNegative = (left.flags & FLAG_NEGATIVE) != 0;
        const bool rightNegative = ((right.flags & FLAG_NEGATIVE) != 0) != subtract;
        left = leftNegative == rightNegative ? AddMagnitudes(left, right, leftNegative, mode)
                                             : SubtractMagnitudes(left, right, leftNegative, mode);
        return;
    }
    left.blankMode = mode;
}

void DecimalStack::multiplyTop() {
    if (size_ < 2) return;
    DecimalRegister& left = registers_[size_ - 2];
    const DecimalRegister right = registers_[--size_];
    if (left.blankMode == IS_BLANK || left.blankMode == BLANK_PENDING || right.blankMode == IS_BLANK ||
        right.blankMode == BLANK_PENDING) {
        left = SpecialRegister(FLAG_BLANK, IS_BLANK);
        return;
    }
    const std::uint8_t mode = left.blankMode == BLANK_AS_ZERO || right.blankMode == BLANK_AS_ZERO ? BLANK_AS_ZERO : STRICT;
    if (((left.flags | right.flags) & FLAG_ERROR) != 0) {
        left = SpecialRegister(FLAG_ERROR, mode);
        return;
    }
    if (IsZeroOrBlank(left) || IsZeroOrBlank(right)) {
        left = SpecialRegister(FLAG_ZERO, mode);
        return;
    }
    const bool negative = ((left.flags ^ right.flags) & FLAG_NEGATIVE) != 0;
    left = MultiplyMagnitudes(left, right, negative, mode);
}

void DecimalStack::divideTop() {
    if (size_ < 2) return;
    DecimalRegister& left = registers_[size_ - 2];
    const DecimalRegister right = registers_[--size_];
    if (left.blankMode == IS_BLANK || left.blankMode == BLANK_PENDING || right.blankMode == IS_BLANK ||
        right.blankMode == BLANK_PENDING) {
        left = SpecialRegister(FLAG_BLANK, IS_BLANK);
        return;
    }
    const std::uint8_t mode = left.blankMode == BLANK_AS_ZERO || right.blankMode == BLANK_AS_ZERO ? BLANK_AS_ZERO : STRICT;
    if (((left.flags | right.flags) & FLAG_ERROR) != 0 || (right.flags & FLAG_ZERO) != 0) {
        left = SpecialRegister(FLAG_ERROR, mode);
        return;
    }
    if (IsZeroOrBlank(left) || IsZeroOrBlank(right)) {
        left = SpecialRegister(FLAG_ZERO, mode);
        return;
    }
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
    DecimalRegister quotient = left;
    SetMagnitude(quotient, Quotient(dividend, divisor, leadingPlace));
    left = Result(quotient.integer, quotient.fraction, negative, mode);
}

}  // namespace decimal
