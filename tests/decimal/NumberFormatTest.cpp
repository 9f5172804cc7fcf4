/*
 * Checks the text side of the decimal values: laying a number out in a field of fixed width,
 * reading typed numbers, and reading and showing format codes. Tables hold the hand-worked cases.
 * For formatting there is also a second implementation, FieldFromDigits, which rounds and groups
 * on strings of digits and is compared with formatValue over random numbers, formats and widths.
 * Numbers enter through parseDecimal, so a parsing error can also show up as a formatting failure.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "decimal/NumberFormat.h"

namespace {

using namespace decimal;

struct FormatCase {
    const char* value;
    FormatCode format;
    int width;          // field width for formatValue
    // Does not depend on the field width above: it is the room the whole value needs, or 0 for a
    // blank or an error.
    int expectedWidth;  // valueWidth
    const char* shown;  // formatValue, exactly `width` characters
};

class Formatting : public testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, WidthAndText) {
    const FormatCase& c = GetParam();
    const Decimal value = parseDecimal(c.value);
    EXPECT_EQ(valueWidth(value, c.format), c.expectedWidth) << c.value;
    EXPECT_EQ(formatValue(value, c.format, c.width), c.shown) << c.value;
}

// The needed width includes one blank at the end: 1,234,567.89 has 12 characters and needs 13.
// Rounding comes before grouping, so 999.995 with two places grows to 1,000.00 and needs 9. A
// field that is too narrow keeps the leading characters, so 123,456 in width 4 shows 123. A minus
// stays even when the number rounds to zero.
INSTANTIATE_TEST_SUITE_P(
    Values, Formatting,
    testing::Values(FormatCase{"1234567.891", 0x22, 14, 13, " 1,234,567.89 "},
                    FormatCase{"1234567.891", 0x22, 10, 13, "1,234,567 "},
                    FormatCase{"999.995", 0x02, 9, 8, " 1000.00 "}, FormatCase{"999.995", 0x22, 9, 9, "1,000.00 "},
                    FormatCase{"9999999999999.5", 0x00, 16, 15, " 10000000000000 "},
                    FormatCase{"0.5", 0x00, 3, 2, " 1 "}, FormatCase{"0.4", 0x00, 3, 2, " 0 "},
                    FormatCase{"-0.4", 0x00, 3, 3, "-0 "}, FormatCase{"-0.004", 0x02, 7, 6, " -0.00 "},
                    FormatCase{"0", 0x02, 6, 5, " 0.00 "}, FormatCase{"0", 0x30, 3, 2, " 0 "},
                    FormatCase{"12", 0x80, 8, 4, "$    12 "}, FormatCase{"5", 0x40, 6, 3, "   5% "},
                    FormatCase{"-1234", 0xE1, 11, 11, "$-1,234.0% "}, FormatCase{"", 0x22, 5, 0, "     "},
                    FormatCase{"*", 0x22, 5, 0, "**** "}, FormatCase{"99999999999999", 0x00, 8, 15, "9999999 "},
                    FormatCase{"1.5", 0x10, 4, 2, "  2 "}, FormatCase{"0.125", 0x07, 11, 10, " 0.1250000 "},
                    FormatCase{"123456", 0x20, 4, 8, "123 "}, FormatCase{"7", 0x00, 1, 2, " "}));

TEST(Formatting, FieldsAlwaysHaveTheAskedWidth) {
    for (const char* value : {"1", "-99999999999999", "0.00000000000001", "", "*"})
        for (int format : {0x00, 0x07, 0x10, 0x27, 0xE7, 0xFF})
            for (int width : {0, 1, 2, 3, 5, 25, 40})
                EXPECT_EQ(int(formatValue(parseDecimal(value), FormatCode(format), width).size()), width);
}

// A field worked out from the value's digits as text: rounding by carrying through the digit
// string, grouping by counting from the right.
std::string FieldFromDigits(const Decimal& value, FormatCode format, int width) {
    if (width <= 0) return "";
    if (value.isError()) return std::string(std::size_t(width - 1), '*') + ' ';
    std::string field(std::size_t(width), ' ');
    if (value.isBlank()) return field;
    // Inclusive bounds for the number itself; the last column is kept blank, and the currency and
    // percent signs each take one more column.
    int first = 0, last = width - 2;
    if (format & FORMAT_CURRENCY) field[0] = '$', first = 1;
    if ((format & FORMAT_PERCENT) && width >= 2) field[std::size_t(width - 2)] = '%', last = width - 3;
    const int places = (format & FORMAT_NO_PLACES) ? 0 : format & FORMAT_PLACES;
    std::string digits(14, '0');
    if (!value.isZero())
        for (int i = 1; i <= 14; ++i) digits[std::size_t(i - 1)] = char('0' + value.digit(i));
    const int e = value.isZero() ? 0 : value.exponent();
    std::string whole = "0" + digits.substr(0, std::size_t(e));  // a leading 0 takes a carry
    // The padding makes this 30 characters for any exponent, so reading up to the largest number
    // of places stays inside the string.
    std::string decimals = digits.substr(std::size_t(e)) + std::string(std::size_t(e) + 16, '0');
    std::string shown = whole + decimals.substr(0, std::size_t(places));
    if (places < 14 && decimals[std::size_t(places)] >= '5') {
        int i = int(shown.size()) - 1;
        // The 0 put in front of the integer part stops this loop at the latest. 999.995 with two
        // places starts as 099999; the 9s turn to 0 and the front 0 to 1, giving 100000, which
        // splits into 1000 and 00.
        for (; shown[std::size_t(i)] == '9'; --i) shown[std::size_t(i)] = '0';
        ++shown[std::size_t(i)];
    }
    std::string integer = shown.substr(0, whole.size());
    // The minimum keeps one digit when the integer part is all zeros, so 0.4 still shows a 0.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
    if (integer.size() > 14) return std::string(std::size_t(width - 1), '*') + ' ';
    std::string text;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 before the 2 and the 5.
        if ((format & FORMAT_SEPARATORS) && i > 0 && (integer.size() - i) % 3 == 0) text += ',';
        text += integer[i];
    }
    if (value.isNegative() && !value.isZero()) text = "-" + text;
    if (places != 0) text += "." + shown.substr(whole.size());
    const int room = last - first + 1;
    if (room <= 0) return field;
    // Cutting drops characters from the right, and what remains is then aligned to end at last.
    text.resize(std::min(text.size(), std::size_t(room)));
    field.replace(std::size_t(last + 1) - text.size(), text.size(), text);
    return field;
}

TEST(Formatting, AgreesWithRoundingTheDigitsAsText) {
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        std::string typed = random() % 3 == 0 ? "-" : "";
        const int integerDigits = int(random() % 15), decimals = int(random() % 15);
        // Extra 9s make long carries common; at most 14 integer digits keep the number in range.
        for (int i = 0; i < integerDigits; ++i) typed += char('0' + (random() % 4 == 0 ? 9 : random() % 10));
        typed += '.';
        for (int i = 0; i < decimals; ++i) typed += char('0' + (random() % 4 == 0 ? 9 : random() % 10));
        const Decimal value = parseDecimal(typed);
        const FormatCode format = FormatCode(random() % 256);
        const int width = int(random() % 30);
        ASSERT_EQ(formatValue(value, format, width), FieldFromDigits(value, format, width))
            << typed << " format " << int(format) << " width " << width;
    }
}

struct ParseCase {
    const char* text;
    const char* expected;  // what the value shows with 14 places, or "blank" / "error"
};

std::string Shown(const Decimal& d) {
    if (d.isBlank()) return "blank";
    if (d.isError()) return "error";
    // Fourteen places show each stored decimal, and 40 columns leave room for the longest number,
    // so nothing is rounded or cut before the blanks are trimmed.
    std::string text = formatValue(d, 0x0E, 40);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class Parsing : public testing::TestWithParam<ParseCase> {};

TEST_P(Parsing, ReadsTypedNumbers) {
    EXPECT_EQ(Shown(parseDecimal(GetParam().text)), GetParam().expected) << GetParam().text;
}

// A minus counts wherever it stands, so 12-3 is -123; a second point is skipped, and so are
// brackets, which do not make a number negative. Text without digits is blank, and a star makes an
// error. Leading zeros count towards the 14 integer digits, so fifteen characters ending in 1 fail
// where fourteen give 1. Decimals beyond the 14 digits are cut: nine integer digits leave room for
// five.
INSTANTIATE_TEST_SUITE_P(
    Texts, Parsing,
    testing::Values(ParseCase{"12-3", "-123.00000000000000"}, ParseCase{"1.2.3", "1.23000000000000"},
                    ParseCase{"abc", "blank"}, ParseCase{"", "blank"}, ParseCase{"12*", "error"},
                    ParseCase{"$1,234.50", "1234.50000000000000"}, ParseCase{"5%", "5.00000000000000"},
                    ParseCase{"(7)", "7.00000000000000"}, ParseCase{"-0", "0.00000000000000"},
                    ParseCase{"000000000000001", "error"}, ParseCase{"00000000000001", "1.00000000000000"},
                    ParseCase{"0.123456789012345678", "0.12345678901234"},
                    ParseCase{"123456789.123456789", "123456789.12345000000000"},
                    ParseCase{"99999999999999", "99999999999999.00000000000000"}, ParseCase{".5", "0.50000000000000"}));

TEST(Parsing, NegativeZeroIsZero) {
    const Decimal zero = parseDecimal("-0.000");
    // Comparing the whole byte shows that the sign bit is not set beside the zero flag.
    EXPECT_EQ(zero.bytes[0], FLAG_ZERO);
}

struct FormatTextCase {
    FormatCode format;
    int width;
    const char* text;
};

class FormatTexts : public testing::TestWithParam<FormatTextCase> {};

TEST_P(FormatTexts, AreCentred) { EXPECT_EQ(formatText(GetParam().format, GetParam().width), GetParam().text); }

// 0x30 shows its 0 because the 0x10 bit marks zero places as chosen; 0x00 lacks that bit and shows
// nothing. 0xE7 also asks for the currency sign, but three columns are full after the percent
// sign.
INSTANTIATE_TEST_SUITE_P(Formats, FormatTexts,
                         testing::Values(FormatTextCase{0x30, 6, "  0,  "}, FormatTextCase{0xA2, 7, "  2,$  "},
                                         FormatTextCase{0x00, 4, "    "}, FormatTextCase{0x47, 4, " 7% "},
                                         FormatTextCase{0xE7, 3, "7,%"}, FormatTextCase{0x10, 0, ""}));

struct ParseFormatCase {
    const char* text;
    FormatCode format;
    message::Code message;
};

class ParseFormats : public testing::TestWithParam<ParseFormatCase> {};

TEST_P(ParseFormats, ReadTypedFormats) {
    const ParsedFormat parsed = parseFormat(GetParam().text);
    EXPECT_EQ(parsed.format, GetParam().format) << GetParam().text;
    EXPECT_EQ(parsed.message, GetParam().message) << GetParam().text;
}

// More than seven places gives 7 together with a message. A typed 0 sets the 0x10 bit, so 0$ is
// 0x90, while % alone, with no number, is just 0x40.
INSTANTIATE_TEST_SUITE_P(Formats, ParseFormats,
                         testing::Values(ParseFormatCase{"12", 7, message::Message::SevenPlacesAtMost},
                                         ParseFormatCase{"0$", 0x90, {}},
                                         ParseFormatCase{"10", 7, message::Message::SevenPlacesAtMost},
                                         ParseFormatCase{"", 0, {}}, ParseFormatCase{"2,$", 0xA2, {}},
                                         ParseFormatCase{"%", 0x40, {}}, ParseFormatCase{"0,", 0x30, {}},
                                         ParseFormatCase{"7", 7, {}}));

// Other characters are skipped, so 1x2 reads as 12, while a leading minus ends the reading at once
// with 0. 65537 is 65536 + 1 and wraps to 1.
TEST(NumberFromText, StopsAtAPointOrAMinusAndWrapsAt16Bits) {
    EXPECT_EQ(numberFromText("12"), 12);
    EXPECT_EQ(numberFromText("1x2"), 12);
    EXPECT_EQ(numberFromText("3.9"), 3);
    EXPECT_EQ(numberFromText("4-5"), 4);
    EXPECT_EQ(numberFromText("-5"), 0);
    EXPECT_EQ(numberFromText("65537"), 1);
    EXPECT_EQ(numberFromText(""), 0);
}

}  // namespace
