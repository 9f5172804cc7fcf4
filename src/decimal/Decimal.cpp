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
constexpr u128 REGISTER_LIMIT = u128(LIMB) * LIMB;

// Packed BCD byte to its value 0..99, or 0xFF when a nibble is not a decimal digit.
constexpr std::array<std::uint8_t, 256> MakeBcdValues() {
    std::array<std::uint8_t, 256> values{};
    for (int byte = 0; byte < 256; ++byte)
        values[byte] = (byte >> 4) > 9 || (byte & 0x0F) > 9 ? 0xFF : std::uint8_t((byte >> 4) * 10 + (byte & 0x0F));
    return values;
}
constexpr auto BCD_VALUE = MakeBcdValues();

constexpr std::array<std::uint8_t, 100> MakeBcdBytes() {
    std::array<std::uint8_t, 100> bytes{};
    for (int value = 0; value < 100; ++value) bytes[value] = std::uint8_t((value / 10) << 4 | (value % 10));
    return bytes;
}
constexpr auto BCD_BYTE = MakeBcdBytes();

int DigitCount(u64 value) {
    int count = 0;
    while (count < 20 && value >= POWER_OF_TEN[count]) ++count;
    return count;
}

int DigitCount(u128 value) {
    if (value < POWER_OF_TEN[19]) return DigitCount(u64(value));
    int count = 19;
    for (u128 power = u128(POWER_OF_TEN[19]) * 10; count < 39 && value >= power; power *= 10) ++count;
    return count;
}

u128 Magnitude(const DecimalRegister& r) { return u128(r.integer) * LIMB + r.fraction; }

void SetMagnitude(DecimalRegister& r, u128 magnitude) {
    r.integer = u64(magnitude / LIMB);
    r.fraction = u64(magnitude % LIMB);
}

DecimalRegister SpecialRegister(std::uint8_t flags, std::uint8_t blankMode) {
    DecimalRegister r;
    r.flags = flags;
    r.blankMode = blankMode;
    return r;
}

// An exact result of 15 or more integer digits is the error value; a result without digits is
// zero, never negative zero.
DecimalRegister Result(u128 magnitude, bool negative, std::uint8_t blankMode) {
    if (magnitude >= REGISTER_LIMIT) return SpecialRegister(FLAG_ERROR, blankMode);
    if (magnitude == 0) return SpecialRegister(FLAG_ZERO, blankMode);
    DecimalRegister r = SpecialRegister(negative ? FLAG_NEGATIVE : 0, blankMode);
    SetMagnitude(r, magnitude);
    return r;
}

std::uint8_t AddBlankMode(std::uint8_t left, std::uint8_t right) {
    if (left == BLANK_AS_ZERO || right == BLANK_AS_ZERO) return BLANK_AS_ZERO;
    const std::uint8_t common = left & right;
    return common != 0 ? common : std::uint8_t(BLANK_PENDING);
}

bool IsZeroOrBlank(const DecimalRegister& r) { return (r.flags & (FLAG_ZERO | FLAG_BLANK)) != 0; }

// The quotient in units of 10^-14, developed as long division does: digit by digit from the
// place of the leading quotient digit, at most 29 digits and no further than 10^-16; a 10^-16
// digit of 5 or more adds one at 10^-15; everything below 10^-14 is then dropped.
u128 Quotient(u128 dividend, u128 divisor, int leadingPlace) {
    u128 whole = dividend / divisor;
    u128 remainder = dividend % divisor;
    constexpr u64 HALF = 100000000;  // two steps of eight digits each give the 16 decimal places
    remainder *= HALF;
    const u128 high = remainder / divisor;
    remainder = (remainder % divisor) * HALF;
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
    for (int byte = 7; byte >= 1; --byte) {
        const std::uint8_t pair = BCD_VALUE[value.bytes[byte]];
        if (pair == 0xFF || exponent > DIGITS) return SpecialRegister(FLAG_ERROR, STRICT);  // not a number
        digits = digits * 100 + pair;
    }
    if (digits == 0) return SpecialRegister(FLAG_ZERO, STRICT);
    // 0.d1..d14 x 10^e: the first e digits are the integer part.
    const u64 fractionScale = POWER_OF_TEN[DIGITS - exponent];
    r.integer = digits / fractionScale;
    r.fraction = (digits % fractionScale) * POWER_OF_TEN[exponent];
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
    const u64 digits = value.integer * POWER_OF_TEN[DIGITS - exponent] + value.fraction / POWER_OF_TEN[exponent];
    stored.bytes[0] = std::uint8_t((value.flags & 0xF0) | exponent);
    u64 rest = digits;
    for (int byte = 1; byte <= 7; ++byte) {
        stored.bytes[byte] = BCD_BYTE[rest % 100];
        rest /= 100;
    }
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
        const u128 a = Magnitude(left);
        const u128 b = Magnitude(right);
        if (leftNegative == rightNegative) {
            left = Result(a + b, leftNegative, mode);
        } else {
            left = a >= b ? Result(a - b, leftNegative, mode) : Result(b - a, !leftNegative, mode);
        }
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
    // (a1 L + a0)(b1 L + b0) / L with L = 10^14, the 10^-15 digit rounding half up.
    const u128 high = u128(left.integer) * right.integer;
    if (high >= LIMB) {
        left = SpecialRegister(FLAG_ERROR, mode);
        return;
    }
    const u128 low = u128(left.fraction) * right.fraction;
    u128 product = high * LIMB + u128(left.integer) * right.fraction + u128(left.fraction) * right.integer + low / LIMB;
    if (low % LIMB >= LIMB / 2) ++product;
    left = Result(product, negative, mode);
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
    left = Result(Quotient(dividend, divisor, leadingPlace), negative, mode);
}

}  // namespace decimal
