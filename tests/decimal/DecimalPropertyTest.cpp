// Random operands through the register stack, compared with a reference that works on plain
// decimal digit strings, exactly, and applies the stated blank, rounding and truncation rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "decimal/Decimal.h"

namespace {

using decimal::Decimal;

// A non-negative whole number as decimal digits, least significant first, no leading zeros.
class Digits {
public:
    // Zero is the empty digit string. The arithmetic trims its results to keep this form, because
    // isZero and Compare look at the length and would misjudge a number with zeros at its top.
    Digits() = default;
    static Digits Of(unsigned long long value) {
        Digits d;
        for (; value != 0; value /= 10) d.digits_.push_back(int(value % 10));
        return d;
    }
    static Digits PowerOfTen(int n) { return Of(1).Shifted(n); }

    int length() const { return int(digits_.size()); }
    bool isZero() const { return digits_.empty(); }
    // Positions outside the number read as 0, so loops may run past the shorter operand and
    // callers may ask for a rounding digit a small number does not have.
    int at(int position) const { return position >= 0 && position < length() ? digits_[std::size_t(position)] : 0; }

    // The places must not be negative unless the number is zero. Zero comes back unchanged, since
    // padding it would create a number made of zeros that is no longer empty.
    Digits Shifted(int places) const {  // times 10^places
        if (isZero()) return *this;
        Digits d;
        d.digits_.assign(std::size_t(places), 0);
        d.digits_.insert(d.digits_.end(), digits_.begin(), digits_.end());
        return d;
    }
    friend int Compare(const Digits& a, const Digits& b) {
        if (a.length() != b.length()) return a.length() < b.length() ? -1 : 1;
        for (int i = a.length() - 1; i >= 0; --i)
            if (a.at(i) != b.at(i)) return a.at(i) < b.at(i) ? -1 : 1;
        return 0;
    }
    friend Digits operator+(const Digits& a, const Digits& b) {
        Digits sum;
        int carry = 0;
        // The loop goes on while a carry is left, which lets the sum grow by a digit: 95 + 7 gives
        // 2 carry 1, then 0 carry 1, then 1, so 102.
        for (int i = 0; i < std::max(a.length(), b.length()) || carry; ++i) {
            const int digit = a.at(i) + b.at(i) + carry;
            sum.digits_.push_back(digit % 10);
            carry = digit / 10;
        }
        sum.Trim();
        return sum;
    }
    friend Digits operator-(const Digits& a, const Digits& b) {  // a >= b
        Digits difference;
        int borrow = 0;
        for (int i = 0; i < a.length(); ++i) {
            // A digit below zero takes ten from the next place: 102 - 7 gives 5, 9 and 0, trimmed
            // to 95. With a < b the last borrow would be lost and the result wrong.
            int digit = a.at(i) - b.at(i) - borrow;
            borrow = digit < 0 ? 1 : 0;
            difference.digits_.push_back(digit + 10 * borrow);
        }
        difference.Trim();
        return difference;
    }
    friend Digits operator*(const Digits& a, const Digits& b) {
        Digits product;
        product.digits_.assign(std::size_t(a.length() + b.length() + 1), 0);
        for (int i = 0; i < a.length(); ++i) {
            int carry = 0;
            for (int j = 0; j < b.length() || carry; ++j) {
                int& cell = product.digits_[std::size_t(i + j)];
                // The largest value here is 9 + 81 + 9 = 99, so the carry stays a single digit.
                const int value = cell + a.at(i) * b.at(j) + carry;
                cell = value % 10;
                carry = value / 10;
            }
        }
        product.Trim();
        return product;
    }
    // The digits at positions `from` and up, as a number (dividing by 10^from).
    Digits From(int from) const {
        Digits d;
        for (int i = from; i < length(); ++i) d.digits_.push_back(at(i));
        d.Trim();
        return d;
    }

private:
    void Trim() {
        while (!digits_.empty() && digits_.back() == 0) digits_.pop_back();
    }
    std::vector<int> digits_;
};

constexpr std::uint8_t ERROR = 0x80, BLANK = 0x40, ZERO = 0x20, NEGATIVE = 0x10;
// Modes are separate bits because addition combines them with AND: two equal modes keep their bit,
// while STRICT with IS_BLANK gives 0, which becomes BLANK_PENDING.
constexpr std::uint8_t STRICT = 0x80, BLANK_AS_ZERO = 0x20, IS_BLANK = 0x40, BLANK_PENDING = 0x10;

// A register of the reference: flags, blank mode, and the exact magnitude in units of 10^-14.
struct Value {
    std::uint8_t flags = ZERO;
    std::uint8_t mode = STRICT;
    Digits magnitude;
    bool special() const { return (flags & (ERROR | BLANK | ZERO)) != 0; }
    bool negative() const { return (flags & NEGATIVE) != 0; }
};

const Digits LIMIT = Digits::PowerOfTen(28);  // 10^14 in units of 10^-14

Value Special(std::uint8_t flags, std::uint8_t mode) { return Value{flags, mode, {}}; }

// Turns an exact magnitude into a register value. Overflow becomes an error and zero loses its
// sign, so no result is a negative zero or a number of more than 28 digits.
Value Number(const Digits& magnitude, bool negative, std::uint8_t mode) {
    if (Compare(magnitude, LIMIT) >= 0) return Special(ERROR, mode);
    if (magnitude.isZero()) return Special(ZERO, mode);
    return Value{std::uint8_t(negative ? NEGATIVE : 0), mode, magnitude};
}

// Error takes precedence over blank, and a blank ignores the mode argument. For special values the
// digits are not read, so leftovers in the other bytes have no effect.
Value Push(const Decimal& d, int mode) {
    Value v;
    v.flags = d.bytes[0] & 0xF0;
    const bool blank = (d.bytes[0] & BLANK) != 0 && (d.bytes[0] & ERROR) == 0;
    v.mode = blank ? IS_BLANK : mode ? BLANK_AS_ZERO : STRICT;
    if (v.special()) return v;
    Digits digits;  // 0.d1..d14 x 10^e is d1..d14 x 10^e units of 10^-14
    for (int i = 1; i <= 14; ++i) digits = digits.Shifted(1) + Digits::Of(unsigned(d.digit(i)));
    // With digits 125 and eleven zeros and exponent 1, the shift gives 125000000000000 units of
    // 10^-14, which is 1.25.
    v.magnitude = digits.Shifted(d.exponent());
    return v;
}

// Takes the old destination because special values replace byte 0 alone and leave the other seven
// bytes as they were; the expected result has to show the same leftovers.
Decimal Store(const Value& v, Decimal destination) {
    // This test comes before the flags, so a pending blank is stored as blank even if the register
    // holds a number or an error.
    if (v.mode == BLANK_PENDING) {
        destination.bytes[0] = BLANK;
        return destination;
    }
    if (v.special()) {
        destination.bytes[0] = v.flags;
        return destination;
    }
    // Position of the first digit kept. A magnitude of 15 digits has top 14 and exponent 1; one of
    // 14 or fewer keeps top 13, exponent 0 and its leading zeros. Digits below the fourteen kept
    // are cut off, not rounded.
    const int top = std::max(v.magnitude.length() - 1, 13);
    destination.bytes[0] = std::uint8_t(v.flags | (top - 13));
    for (int i = 0; i < 14; ++i) {
        const int digit = v.magnitude.at(top - i);
        std::uint8_t& byte = destination.bytes[std::size_t(7 - i / 2)];
        // The high digit is assigned first, which clears the old byte, and the low digit is then
        // merged in. Digit pairs run from byte 7 down to byte 1.
        byte = i % 2 == 0 ? std::uint8_t(digit << 4) : std::uint8_t(byte | digit);
    }
    return destination;
}

Value AddOrSubtract(Value left, Value right, bool subtract) {
    std::uint8_t mode;
    // One operand in BLANK_AS_ZERO mode is enough to settle the mode, even against a pending
    // blank. So strict 5 plus a blank is pending but keeps the 5, and adding 2 in BLANK_AS_ZERO
    // mode then gives 7.
    if (left.mode == BLANK_AS_ZERO || right.mode == BLANK_AS_ZERO)
        mode = BLANK_AS_ZERO;
    else if ((left.mode & right.mode) != 0)
        mode = left.mode & right.mode;
    else
        mode = BLANK_PENDING;
    if (mode == IS_BLANK) return left;
    if ((left.flags | right.flags) & ERROR) return Special(ERROR, mode);
    Value result;
    if (right.flags & BLANK) {
        result = left;
    } else if (left.flags & (ZERO | BLANK)) {
        result = right;
        // Zero or blank minus a number is the number with its sign flipped. A zero on the right is
        // left alone so that it does not pick up a sign.
        if (subtract && !(right.flags & ZERO)) result.flags ^= NEGATIVE;
    } else if (right.flags & ZERO) {
        result = left;
    } else {
        // Subtraction is addition with the right sign reversed: 3 - (-5) has equal signs and adds
        // to 8, while 3 - 5 has unlike signs, takes 3 from 5 and reverses the left sign, giving
        // -2.
        const bool rightNegative = right.negative() != subtract;
        if (left.negative() == rightNegative) {
            result = Number(left.magnitude + right.magnitude, left.negative(), mode);
        } else if (Compare(left.magnitude, right.magnitude) >= 0) {
            result = Number(left.magnitude - right.magnitude, left.negative(), mode);
        } else {
            result = Number(right.magnitude - left.magnitude, !left.negative(), mode);
        }
    }
    // The copied operands still carry their own mode, so the combined one must be set last.
    result.mode = mode;
    return result;
}

// The common start of multiplication and division; true when it decided the result.
bool ProductBlankRules(const Value& left, const Value& right, bool division, Value& result) {
    auto pendingOrBlank = [](const Value& v) { return v.mode == IS_BLANK || v.mode == BLANK_PENDING; };
    // Blank operands are tested before errors, so blank times error is blank. Unlike addition, a
    // pending operand makes the result blank whatever the other mode is.
    if (pendingOrBlank(left) || pendingOrBlank(right)) {
        result = Special(BLANK, IS_BLANK);
        return true;
    }
    const std::uint8_t mode = left.mode == BLANK_AS_ZERO || right.mode == BLANK_AS_ZERO ? BLANK_AS_ZERO : STRICT;
    // A zero divisor is tested before the zero rule below, so 0 / 0 is an error and not zero.
    if (((left.flags | right.flags) & ERROR) || (division && (right.flags & ZERO))) {
        result = Special(ERROR, mode);
        return true;
    }
    if ((left.flags | right.flags) & (ZERO | BLANK)) {
        result = Special(ZERO, mode);
        return true;
    }
    result.mode = mode;
    return false;
}

Value Multiply(const Value& left, const Value& right) {
    Value result;
    if (ProductBlankRules(left, right, false, result)) return result;
    const Digits product = left.magnitude * right.magnitude;  // units of 10^-28
    Digits kept = product.From(14);
    // Rounds half up on the magnitude, whatever the sign. For 1.5 times 10^-14 the product is
    // 150000000000000, so 1 is kept, digit 13 is 5 and the result is 2 units.
    if (product.at(13) >= 5) kept = kept + Digits::Of(1);
    return Number(kept, left.negative() != right.negative(), result.mode);
}

// Long division as described: digits from the place of the leading quotient digit downward until
// the remainder is zero, 29 digits, or the 10^-16 digit.
Value Divide(const Value& left, const Value& right) {
    Value result;
    if (ProductBlankRules(left, right, true, result)) return result;
    // The quotient lies between 10^(leading-1) and 10^(leading+1). Above 15 it must overflow, and
    // below -15 it is under 10^-15 and vanishes, so both cases end early.
    const int leading = left.magnitude.length() - right.magnitude.length();
    if (leading > 15) return Special(ERROR, result.mode);
    if (leading < -15) return Special(ZERO, result.mode);
    Digits remainder = left.magnitude.Shifted(16);  // everything in units of 10^-30
    std::vector<std::pair<int, int>> quotient;      // (place, digit)
    // The first digit may be 0, as in 1 / 3, and still counts towards the 29. The 10^-16 digit is
    // therefore reached only when leading is 12 or less.
    for (int place = leading; place >= -16 && int(quotient.size()) < 29; --place) {
        const Digits step = right.magnitude.Shifted(place + 16);
        int digit = 0;
        // The remainder is always below ten times the step, so repeated subtraction gives a digit
        // from 0 to 9.
        while (Compare(remainder, step) >= 0) {
            remainder = remainder - step;
            ++digit;
        }
        quotient.emplace_back(place, digit);
        if (remainder.isZero()) break;
    }
    Digits units15;  // the quotient in units of 10^-15
    bool roundUp = false;
    for (auto [place, digit] : quotient) {
        if (place == -16)
            roundUp = digit >= 5;
        else
            units15 = units15 + Digits::Of(unsigned(digit)).Shifted(place + 15);
    }
    // The 10^-16 digit rounds the 10^-15 digit, which From(1) then cuts off. So 2 / 3 ends in 6,
    // not 7; the rounding shows only when it carries through a 9, as 69 becomes 70 and then 7.
    if (roundUp) units15 = units15 + Digits::Of(1);
    return Number(units15.From(1), left.negative() != right.negative(), result.mode);
}

Value Apply(const Value& left, char op, const Value& right) {
    switch (op) {
        case '+': return AddOrSubtract(left, right, false);
        case '-': return AddOrSubtract(left, right, true);
        case '*': return Multiply(left, right);
        default: return Divide(left, right);
    }
}

void Apply(decimal::DecimalStack& stack, char op) {
    switch (op) {
        case '+': stack.addTop(); break;
        case '-': stack.subtractTop(); break;
        case '*': stack.multiplyTop(); break;
        default: stack.divideTop(); break;
    }
}

// Operands of every kind: all exponents, runs of 9s and 0s, short and full digit strings, both
// signs, and zero, blank and error values with leftover digits.
Decimal RandomDecimal(std::mt19937_64& random) {
    Decimal d;
    // All bytes are filled first so that the special values below keep random digits behind their
    // flag byte.
    for (auto& byte : d.bytes) byte = std::uint8_t(random());
    const int kind = int(random() % 16);
    if (kind == 0) return d.bytes[0] = ZERO, d;
    if (kind == 1) return d.bytes[0] = BLANK, d;
    if (kind == 2) return d.bytes[0] = ERROR, d;
    const int exponent = int(random() % 15);
    const int length = 1 + int(random() % 14);
    const int style = int(random() % 4);
    int digits[15] = {};
    for (int i = 1; i <= length; ++i) digits[i] = style == 0 ? 9 : style == 1 ? (i == 1 ? 1 : 0) : int(random() % 10);
    // A number with an exponent above 0 gets a nonzero first digit; leading zeros are left to
    // exponent 0, the form Store produces.
    if (digits[1] == 0 && exponent > 0) digits[1] = 1 + int(random() % 9);
    bool any = false;
    for (int i = 1; i <= 14; ++i) any = any || digits[i] != 0;
    // Digits that are all zero would make a zero without its ZERO flag, so a 5 is put in the last
    // place used.
    if (!any) digits[length] = 5;
    d.bytes[0] = std::uint8_t(exponent | (random() % 2 ? NEGATIVE : 0));
    for (int byte = 1; byte <= 7; ++byte) {
        const int high = digits[(8 - byte) * 2 - 1];
        const int low = digits[(8 - byte) * 2];
        d.bytes[std::size_t(byte)] = std::uint8_t(high << 4 | low);
    }
    return d;
}

std::string Show(const Decimal& d) {
    std::string text;
    for (int i = 0; i < 8; ++i) text += std::to_string(d.bytes[std::size_t(i)]) + ' ';
    return text;
}

constexpr char OPERATIONS[] = {'+', '-', '*', '/'};

// How many random trials a test makes: TABU_DECIMAL_TRIALS for a long run, else the test command's.
int Trials(int usual) {
    const char* told = std::getenv("TABU_DECIMAL_TRIALS");
    // Text that is not a number reads as 0 and is raised to one trial, so the loop never runs
    // empty.
    return told != nullptr ? std::max(1, std::atoi(told)) : usual;
}

TEST(DecimalProperty, SingleOperationsMatchTheReference) {
    // The fixed seed repeats the same operands on each run, so a failure can be reproduced, and a
    // longer run begins with the same trials.
    std::mt19937_64 random(20261216);
    for (int trial = 0, trials = Trials(40000); trial < trials; ++trial) {
        const Decimal a = RandomDecimal(random), b = RandomDecimal(random);
        const int modeA = int(random() % 2), modeB = int(random() % 2);
        const char op = OPERATIONS[trial % 4];
        Decimal destination = RandomDecimal(random);
        decimal::DecimalStack stack;
        stack.pushDecimal(a, modeA);
        stack.pushDecimal(b, modeB);
        Apply(stack, op);
        // Must be worked out before storeAndPop changes the destination, whose random old bytes
        // show whether leftovers are kept as expected.
        const Decimal expected = Store(Apply(Push(a, modeA), op, Push(b, modeB)), destination);
        stack.storeAndPop(destination);
        ASSERT_EQ(Show(destination), Show(expected))
            << Show(a) << "(mode " << modeA << ") " << op << ' ' << Show(b) << "(mode " << modeB << ")";
    }
}

TEST(DecimalProperty, ChainsOfOperationsOnFullRegistersMatchTheReference) {
    std::mt19937_64 random(1984);
    for (int trial = 0, trials = Trials(15000); trial < trials; ++trial) {
        const Decimal a = RandomDecimal(random), b = RandomDecimal(random), c = RandomDecimal(random);
        const int modes[3] = {int(random() % 2), int(random() % 2), int(random() % 2)};
        const char first = OPERATIONS[random() % 4], second = OPERATIONS[random() % 4];
        decimal::DecimalStack stack;
        stack.pushDecimal(a, modes[0]);
        stack.pushDecimal(b, modes[1]);
        Apply(stack, first);
        stack.pushDecimal(c, modes[2]);
        Apply(stack, second);
        // The first result goes on as a Value without passing through Store, so the second
        // operation sees up to 28 digits and any pending blank, not a value cut to 14 digits.
        const Value reference = Apply(Apply(Push(a, modes[0]), first, Push(b, modes[1])), second, Push(c, modes[2]));
        Decimal destination, expected;
        expected = Store(reference, expected);
        stack.storeAndPop(destination);
        ASSERT_EQ(Show(destination), Show(expected))
            << "(" << Show(a) << first << ' ' << Show(b) << ") " << second << ' ' << Show(c);
    }
}

}  // namespace
