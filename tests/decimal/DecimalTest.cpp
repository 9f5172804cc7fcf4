/*
 * Pins down the eight-byte stored form of a decimal and the arithmetic done on it. Values come
 * from parseDecimal, or from Bytes when a test needs a particular raw pattern; a DecimalStack
 * works on them, and the outcome is stored back and compared as hex text. Byte 0 settles the kind
 * of a value, so zero, blank and error results are judged by that byte alone. The last tests hold
 * DecimalSum, a second way to add, to the same outcome as the stack, on random input from fixed
 * seeds.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "decimal/NumberFormat.h"

namespace {

using decimal::Decimal;
using decimal::DecimalStack;
using decimal::parseDecimal;

// Bypasses parseDecimal, so that a test can combine flags and digits freely. The list may hold
// eight numbers at most, since each is written by index; bytes left out keep the 0x40 of a fresh
// Decimal.
Decimal Bytes(std::initializer_list<int> bytes) {
    Decimal d;
    int i = 0;
    for (int b : bytes) d.bytes[std::size_t(i++)] = std::uint8_t(b);
    return d;
}

std::string Hex(const Decimal& d) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : d.bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The low half of byte 0 counts the integer digits, and 0x10 marks a negative value. Fourteen
// digits are packed two to a byte with the leading pair in byte 7, so the pairs read backwards
// here: 1234.5 has count 4 and 12, 34, 50 in bytes 7, 6 and 5. A value below one has count 0 and
// keeps its leading zeros as digits.
TEST(StoredForm, BytesAreAsDesigned) {
    EXPECT_EQ(Hex(parseDecimal("1234.5")), "04 00 00 00 00 50 34 12");
    EXPECT_EQ(Hex(parseDecimal("-0.05")), "10 00 00 00 00 00 00 05");
    EXPECT_EQ(Hex(parseDecimal("0.000123")), "00 00 00 00 00 23 01 00");  // d4 d5 d6 = 1 2 3
    EXPECT_EQ(Hex(parseDecimal("99999999999999")), "0E 99 99 99 99 99 99 99");
    EXPECT_EQ(Hex(parseDecimal("0.00000000000001")), "00 01 00 00 00 00 00 00");
    EXPECT_EQ(Hex(Decimal{}), "40 40 40 40 40 40 40 40");  // a cell never written
}

// The destination keeps the digits of 1234.5 through all three stores, while byte 0 turns to 20
// for zero, 80 for error and 40 for blank. Comparing all eight bytes therefore makes sense only
// for ordinary values.
TEST(StoredForm, SpecialValuesWriteByteZeroAlone) {
    DecimalStack stack;
    Decimal destination = parseDecimal("1234.5");
    stack.pushDecimal(parseDecimal("0"), 0);
    stack.storeAndPop(destination);
    EXPECT_EQ(Hex(destination), "20 00 00 00 00 50 34 12");
    stack.pushDecimal(parseDecimal("*"), 0);
    stack.storeAndPop(destination);
    EXPECT_EQ(Hex(destination), "80 00 00 00 00 50 34 12");
    stack.pushDecimal(parseDecimal(""), 0);
    stack.storeAndPop(destination);
    EXPECT_EQ(Hex(destination), "40 00 00 00 00 50 34 12");
}

// Evaluate "a op b" on the stack, each pushed in the given mode, and store the result.
Decimal Compute(const Decimal& a, char op, const Decimal& b, int modeA = 0, int modeB = 0) {
    DecimalStack stack;
    stack.pushDecimal(a, modeA);
    // b goes on last, which makes the top register the right-hand operand: 3 - 5 must give -2.
    stack.pushDecimal(b, modeB);
    switch (op) {
        case '+': stack.addTop(); break;
        case '-': stack.subtractTop(); break;
        case '*': stack.multiplyTop(); break;
        default: stack.divideTop(); break;
    }
    Decimal result = parseDecimal("");
    stack.storeAndPop(result);
    // An operation turns two registers into one and the store removes that one, so a register left
    // over means an operand was not used up.
    EXPECT_EQ(stack.size(), 0);
    return result;
}

Decimal Compute(const char* a, char op, const char* b, int modeA = 0, int modeB = 0) {
    return Compute(parseDecimal(a), op, parseDecimal(b), modeA, modeB);
}

// Mode 1 on either operand lets a blank count as zero in a sum or difference: blank + 5 is blank
// under modes 0 and 0, but 5 under modes 0 and 1. In the products and quotients tried, a blank
// operand gives a blank whichever mode is used.
struct ArithmeticCase {
    const char* a;
    char op;
    const char* b;
    int modeA;
    int modeB;
    const char* expected;  // parsed the same way; "*" error, "" blank
};

class Arithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, FollowsTheDigitAndBlankRules) {
    const ArithmeticCase& c = GetParam();
    const Decimal result = Compute(c.a, c.op, c.b, c.modeA, c.modeB);
    const Decimal expected = parseDecimal(c.expected);
    // Byte 0 carries kind, sign and integer digit count, so it is compared in every case. The
    // digits are compared only for ordinary values, because a special result leaves the
    // destination's old digits in place.
    EXPECT_EQ(result.bytes[0], expected.bytes[0]) << c.a << ' ' << c.op << ' ' << c.b;
    if (!expected.isError() && !expected.isBlank() && !expected.isZero()) {
        EXPECT_EQ(Hex(result), Hex(expected)) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

// A stored value has room for fourteen digits, so 99999999999999 + 1 is an error and
// 12345678901234 + 0.5 loses its half. Quotients are cut off, 2 / 3 ending in 6, whereas a product
// is rounded: 0.00000015 * 0.0000001 ends in 2 at the fourteenth decimal. In mode 0 a blank
// outranks an error, so error + blank is blank; with mode 1 on the error it stays an error.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Arithmetic,
    testing::Values(ArithmeticCase{"99999999999999", '+', "1", 0, 0, "*"},
                    ArithmeticCase{"-99999999999999", '-', "1", 0, 0, "*"},
                    ArithmeticCase{"0.1", '+', "0.2", 0, 0, "0.3"}, ArithmeticCase{"1", '-', "1", 0, 0, "0"},
                    ArithmeticCase{"12345678901234", '+', "0.5", 0, 0, "12345678901234"},
                    ArithmeticCase{"-5", '+', "3", 0, 0, "-2"}, ArithmeticCase{"3", '-', "5", 0, 0, "-2"},
                    ArithmeticCase{"0", '-', "5", 0, 0, "-5"}, ArithmeticCase{"0", '-', "0", 0, 0, "0"},
                    ArithmeticCase{"1", '/', "3", 0, 0, "0.33333333333333"},
                    ArithmeticCase{"2", '/', "3", 0, 0, "0.66666666666666"}, ArithmeticCase{"1", '/', "0", 0, 0, "*"},
                    ArithmeticCase{"0", '/', "0", 0, 0, "*"}, ArithmeticCase{"0", '/', "5", 0, 0, "0"},
                    ArithmeticCase{"-7", '/', "2", 0, 0, "-3.5"},
                    ArithmeticCase{"1", '/', "0.00000000000001", 0, 0, "*"},
                    ArithmeticCase{"0.0000001", '*', "0.0000001", 0, 0, "0.00000000000001"},
                    ArithmeticCase{"0.0000001", '*', "0.00000001", 0, 0, "0"},
                    ArithmeticCase{"0.00000015", '*', "0.0000001", 0, 0, "0.00000000000002"},
                    ArithmeticCase{"10000000", '*', "10000000", 0, 0, "*"}, ArithmeticCase{"-3", '*', "4", 0, 0, "-12"},
                    ArithmeticCase{"-3", '*', "-4", 0, 0, "12"}, ArithmeticCase{"", '+', "5", 0, 0, ""},
                    ArithmeticCase{"", '+', "5", 0, 1, "5"}, ArithmeticCase{"5", '+', "", 1, 0, "5"},
                    ArithmeticCase{"5", '-', "", 0, 0, ""}, ArithmeticCase{"", '-', "5", 0, 1, "-5"},
                    ArithmeticCase{"", '+', "", 0, 0, ""}, ArithmeticCase{"", '*', "5", 0, 0, ""},
                    ArithmeticCase{"", '*', "5", 0, 1, ""}, ArithmeticCase{"5", '/', "", 1, 0, ""},
                    ArithmeticCase{"*", '+', "", 0, 0, ""}, ArithmeticCase{"*", '+', "5", 0, 0, "*"},
                    ArithmeticCase{"*", '*', "0", 0, 0, "*"}, ArithmeticCase{"5", '/', "0", 1, 0, "*"},
                    ArithmeticCase{"*", '+', "", 1, 0, "*"}));

// Storing between the two steps would cut 12345678901234.5 to 12345678901234, and the doubled
// result would end in 68 instead of 69.
TEST(Arithmetic, ARegisterHoldsMoreDigitsThanAStoredValue) {
    DecimalStack stack;
    stack.pushDecimal(parseDecimal("12345678901234"), 0);
    stack.pushDecimal(parseDecimal("0.5"), 0);
    stack.addTop();
    stack.pushDecimal(parseDecimal("2"), 0);
    stack.multiplyTop();  // the half survives in the register: 24691357802469
    Decimal result;
    stack.storeAndPop(result);
    EXPECT_EQ(Hex(result), Hex(parseDecimal("24691357802469")));
}

TEST(Arithmetic, NegateAndZeroTest) {
    DecimalStack stack;
    stack.pushDecimal(parseDecimal("2.5"), 0);
    stack.negateTop();
    // The zero test only looks at the top register, which must still be there for the store that
    // follows.
    EXPECT_FALSE(stack.topIsZero());
    Decimal result;
    stack.storeAndPop(result);
    EXPECT_EQ(Hex(result), Hex(parseDecimal("-2.5")));
    stack.pushDecimal(parseDecimal("0"), 0);
    EXPECT_TRUE(stack.topIsZero());
    stack.negateTop();
    stack.pushDecimal(parseDecimal("4"), 0);
    stack.addTop();  // a negated zero still behaves as zero
    stack.storeAndPop(result);
    EXPECT_EQ(Hex(result), Hex(parseDecimal("4")));
}

// If leftover digits were read, 0 + 7 would no longer be 7, and 7 / 0 would be an ordinary
// quotient. The blank is added with mode 1 on the 7, since otherwise the sum would be blank and
// say nothing about the digits.
TEST(Arithmetic, LeftoverDigitsOfSpecialValuesMeanNothing) {
    const Decimal dirtyZero = Bytes({0x20, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34});
    const Decimal dirtyBlank = Bytes({0x40, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99});
    const Decimal dirtyError = Bytes({0x80, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
    EXPECT_EQ(Hex(Compute(dirtyZero, '+', parseDecimal("7"))), Hex(parseDecimal("7")));
    EXPECT_EQ(Hex(Compute(dirtyBlank, '+', parseDecimal("7"), 0, 1)), Hex(parseDecimal("7")));
    EXPECT_EQ(Compute(dirtyError, '*', parseDecimal("7")).bytes[0], 0x80);
    EXPECT_EQ(Compute(parseDecimal("7"), '/', dirtyZero).bytes[0], 0x80);
}

TEST(Arithmetic, DigitsThatAreNotDecimalReadAsAnError) {
    // Byte 7 holds 1 and F, and F is no decimal digit, although the flags and the count of 2 are
    // ordinary.
    const Decimal garbage = Bytes({0x02, 0, 0, 0, 0, 0, 0, 0x1F});
    EXPECT_EQ(Compute(garbage, '+', parseDecimal("1")).bytes[0], 0x80);
    // Here the digits are decimal, but a count of 15 exceeds the fourteen digits a value can hold.
    const Decimal tooManyDigits = Bytes({0x0F, 0, 0, 0, 0, 0, 0, 0x10});
    EXPECT_EQ(Compute(tooManyDigits, '+', parseDecimal("1")).bytes[0], 0x80);
}

// A full stack must ignore further pushes, and operations on an empty one must do nothing, so the
// final store leaves the 3 in its destination.
TEST(Arithmetic, TheStackNeverGoesOutsideItsRegisters) {
    DecimalStack stack;
    for (int i = 0; i < 12; ++i) stack.pushDecimal(parseDecimal("1"), 0);
    EXPECT_EQ(stack.size(), DecimalStack::DEPTH);
    stack.resetStack();
    stack.addTop();
    stack.multiplyTop();
    Decimal untouched = parseDecimal("3");
    stack.storeAndPop(untouched);
    EXPECT_EQ(Hex(untouched), Hex(parseDecimal("3")));
}

// A binary sum, with the stack going on from it at the first value it refuses, must leave the
// register that adding every value on the stack leaves: digits, flags and blank mode.
TEST(Sum, AgreesWithAddingOnTheStack) {
    // The order matters: about three draws in four below come from the first seven values, the
    // ordinary ones, and the rest from the whole pool. Another ordinary value belongs in that
    // front group, with the 7 in the draw raised to match.
    const std::vector<Decimal> pool = {
        parseDecimal("1"),
        parseDecimal("-2.5"),
        parseDecimal("0.00000000000001"),
        parseDecimal("-0.12345678901234"),
        parseDecimal("12345678.901234"),
        parseDecimal("-99999999999999"),
        parseDecimal("99999999999999"),
        parseDecimal("0"),
        parseDecimal(""),
        decimal::ErrorDecimal(),
        Bytes({0x30, 0, 0, 0, 0, 0, 0, 0}),                       // a negative zero
        Bytes({0x20, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34}),  // a zero with leftover digits
        Bytes({0x02, 0, 0, 0, 0, 0, 0, 0x1F}),                    // digits that are no number
        Bytes({0x0F, 0, 0, 0, 0, 0, 0, 0x10}),                    // too many integer digits
        Bytes({0x03, 0, 0, 0, 0, 0, 0, 0}),                       // ordinary flags, no digits
    };
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        const int mode = round % 2;
        const int count = 1 + int(random() % 12);
        std::vector<Decimal> values;
        // Mostly plain values, so that runs reach the register's limit and the refusals come late.
        for (int i = 0; i < count; ++i) values.push_back(pool[random() % (random() % 4 == 0 ? pool.size() : 7)]);

        DecimalStack expected;
        for (int i = 0; i < count; ++i) {
            expected.pushDecimal(values[std::size_t(i)], mode);
            if (i > 0) expected.addTop();
        }
        // A refusal leaves i at the refused value. The stack takes over the sum so far and goes on
        // from that same index, so no value is lost or added twice.
        decimal::DecimalSum sum;
        int i = 0;
        while (i < count && sum.take(values[std::size_t(i)])) ++i;
        DecimalStack actual;
        // When the very first value is refused there is no sum to hand over; i is still 0, and the
        // loop pushes that value without an addition.
        if (sum.count() > 0) actual.pushRegister(sum.result(mode));
        for (; i < count; ++i) {
            actual.pushDecimal(values[std::size_t(i)], mode);
            if (i > 0) actual.addTop();
        }
        ASSERT_EQ(actual.size(), 1);
        // Registers are compared instead of stored values, since a store would cut digits beyond
        // the fourteenth and could hide a difference.
        const decimal::DecimalRegister want = expected.topRegister();
        const decimal::DecimalRegister got = actual.topRegister();
        ASSERT_EQ(got.flags, want.flags) << "round " << round;
        ASSERT_EQ(got.blankMode, want.blankMode) << "round " << round;
        if (want.isOrdinary()) {
            ASSERT_EQ(got.units(), want.units()) << "round " << round;
        }
    }
}

// A value kept unpacked gives a sum the same count of units as its stored bytes: for every kind of
// byte 0 and digits that are numbers or not.
TEST(Sum, AStoredValueAndItsRegisterGiveTheSameUnits) {
    std::mt19937_64 random(11);
    for (int round = 0; round < 200000; ++round) {
        Decimal value;
        for (auto& byte : value.bytes) byte = std::uint8_t(random());
        // Each half byte is reduced by itself, so 0xBF becomes 0x15. Odd rounds keep their raw
        // bytes and so try digits above 9 as well.
        if (round % 2 == 0)  // mostly numbers: the digits made decimal, the exponent within 14
            for (std::size_t b = 1; b < 8; ++b)
                value.bytes[b] = std::uint8_t((value.bytes[b] >> 4) % 10 << 4 | (value.bytes[b] & 0x0F) % 10);
        // Every fourth round also brings the digit count into 0 to 14. The other even rounds can
        // still carry 15, so decimal digits are tried with a count over the limit too.
        if (round % 4 == 0) value.bytes[0] = std::uint8_t((value.bytes[0] & 0xF0) | (value.bytes[0] & 0x0F) % 15);
        const __int128 stored = decimal::DecimalSum::UnitsOf(value);
        const __int128 unpacked = decimal::DecimalSum::UnitsOf(decimal::Unpack(value));
        ASSERT_TRUE(stored == unpacked) << Hex(value);
    }
}

}  // namespace
