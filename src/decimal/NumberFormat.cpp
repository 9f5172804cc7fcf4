/*
 * Turns decimal values into fixed-width text and typed text back into values, and does the same
 * for the one-byte format codes. On the way out, formatValue unpacks the stored digits into a
 * register, rounds its integer and fraction parts as binary numbers and writes the characters from
 * right to left. On the way in, parseDecimal gathers digits as packed BCD and packs them, and
 * parseTypedValue adds the format that the typed marks show. The functions keep no state between
 * calls.
 */
#include "decimal/NumberFormat.h"

#include <algorithm>
#include <array>

namespace decimal {
namespace {

using u64 = std::uint64_t;

using bcd::POWER_OF_TEN;
constexpr u64 LIMB = POWER_OF_TEN[DIGITS];

constexpr char POINT = '.';
constexpr char SEPARATOR = ',';
constexpr char CURRENCY = '$';
constexpr char PERCENT = '%';
constexpr char ZERO_MARK = '0';

// The explicit no-places flag wins over the count in the low four bits; a code with neither also
// gives 0.
int Places(FormatCode format) { return (format & FORMAT_NO_PLACES) ? 0 : format & FORMAT_PLACES; }

std::string ErrorField(int width) {
    if (width <= 0) return {};
    return std::string(std::size_t(width - 1), '*') + ' ';
}

}  // namespace

// Counts the characters from the stored digits without building the text, so a change to the marks
// formatValue writes needs a matching change here.
int valueWidth(const Decimal& value, FormatCode format) {
    if (value.isError() || value.isBlank()) return 0;
    const int places = Places(format);
    int width = 0;
    if (value.isZero()) {
        width = 1;
    } else {
        const int integerDigits = std::max(value.exponent(), 1);
        const int shown = std::min(integerDigits + places, DIGITS);
        // A number of 1 or more gains an integer digit in rounding when its shown digits are all 9
        // and the next is at least 5: 99.95 at one place shows 9, 9, 9 before a 5, becomes 100.0
        // and needs width 6 with the trailing space.
        bool allNines = true;
        for (int i = 1; i <= shown && allNines; ++i) allNines = value.digit(i) == 9;
        // With 14 digits shown there is no next digit, and digit(15) would read the flag byte.
        const bool carries = allNines && shown < DIGITS && value.digit(shown + 1) >= 5;
        const int digits = integerDigits + (carries ? 1 : 0);
        width = digits;
        if (format & FORMAT_SEPARATORS) width += (digits - 1) / 3;
        if (value.isNegative()) width += 1;
    }
    if (format & FORMAT_CURRENCY) width += 1;
    if (places != 0) width += places + 1;
    if (format & FORMAT_PERCENT) width += 1;
    return width + 1;
}

std::string formatValue(const Decimal& value, FormatCode format, int width) {
    if (width <= 0) return {};
    if (value.isError()) return ErrorField(width);
    std::string field(std::size_t(width), ' ');
    if (value.isBlank()) return field;
    int first = 0;  // the room for the number: first..last, 0-based
    int last = width - 2;
    if (format & FORMAT_CURRENCY) {
        field[0] = CURRENCY;
        first = 1;
    }
    if ((format & FORMAT_PERCENT) && width >= 2) {
        field[std::size_t(width - 2)] = PERCENT;
        last = width - 3;
    }
    const int places = Places(format);
    const bool zero = value.isZero();
    DecimalRegister r = zero ? DecimalRegister{} : Unpack(value);
    // A zero skips this test because its empty register carries FLAG_ZERO, which isOrdinary
    // rejects.
    if (!zero && !r.isOrdinary()) return ErrorField(width);  // digits that are not a number
    // Round half up on the single digit below the last shown place.
    u64 integer = IntegerPart(r);
    const u64 fraction = FractionPart(r);
    u64 shownFraction = 0;
    if (places >= DIGITS) {
        shownFraction = fraction;
    } else {
        // The fraction counts 10^-14 units, so two places divide by 10^12 and the digit below is
        // at position 11. For 1.996 that gives 99 and a 6; the count reaches 100, so the fraction
        // returns to 0 and the integer becomes 2. With no places the limit is 1, so rounding up
        // goes straight into the integer.
        shownFraction = fraction / POWER_OF_TEN[std::size_t(DIGITS - places)];
        const int below = r.digit(DIGITS - 1 - places);
        if (below >= 5 && ++shownFraction == POWER_OF_TEN[std::size_t(places)]) {
            shownFraction = 0;
            ++integer;
        }
    }
    if (integer >= LIMB) return ErrorField(width);
    // The number, written from its last character back into a buffer long enough for 14 digits,
    // their separators, a sign, the point and 15 places.
    std::array<char, 40> text{};
    char* const end = text.data() + text.size();
    char* start = end;
    if (places != 0) {
        // The value holds at most 14 decimals; further places show as 0.
        const int held = std::min(places, DIGITS);
        for (int place = places; place > held; --place) *--start = '0';
        for (int place = 0; place < held; ++place, shownFraction /= 10) *--start = char('0' + shownFraction % 10);
        *--start = POINT;
    }
    const bool separators = (format & FORMAT_SEPARATORS) != 0;
    // The first pass runs even for 0, so 0.5 keeps its leading zero. A separator is written only
    // when another digit follows it.
    for (int count = 0; count == 0 || integer != 0; ++count, integer /= 10) {
        if (separators && count > 0 && count % 3 == 0) *--start = SEPARATOR;
        *--start = char('0' + integer % 10);
    }
    if (value.isNegative() && !zero) *--start = '-';
    const int room = last - first + 1;
    if (room <= 0) return field;
    const int length = std::min(int(end - start), room);  // too long: the leading part shows
    std::copy_n(start, length, field.begin() + (last + 1 - length));
    return field;
}

// The digits are gathered as packed BCD, the form they are stored in: the integer digits from the
// right, the decimals from the 10^-1 digit down.
TypedValue parseTypedValue(std::string_view text) {
    // A percent sign sets the format but does not scale the number: "12%" gives 12.
    TypedValue typed;
    typed.value = parseDecimal(text);
    if (text.find_first_not_of(' ') == std::string_view::npos) return typed;
    typed.showsFormat = true;
    if (text.find('$') != std::string_view::npos) typed.format |= FORMAT_CURRENCY;
    if (text.find('%') != std::string_view::npos) typed.format |= FORMAT_PERCENT;
    if (text.find(',') != std::string_view::npos) typed.format |= FORMAT_SEPARATORS;
    if (const auto point = text.find('.'); point != std::string_view::npos) {
        int places = 0;
        for (std::size_t i = point + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++places;
        // The cap keeps the count within its four bits; 16 would set FORMAT_NO_PLACES instead.
        typed.format |= FormatCode(std::min(places, 15));
    }
    return typed;
}

// Characters with no meaning here are skipped, so "$1,234.50" reads as 1234.50, and a minus sign
// counts wherever it stands. A "*" or a fifteenth integer digit, leading zeros included, gives an
// error; text without digits gives a blank. Decimals after the fourteenth are dropped.
Decimal parseDecimal(std::string_view text) {
    u64 integer = 0;
    u64 fraction = 0;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool negative = false;
    bool afterPoint = false;
    bool anyDigit = false;
    for (char c : text) {
        if (c == '*') return ErrorDecimal();
        if (c == '-') negative = true;
        if (c == POINT) afterPoint = true;
        if (c < '0' || c > '9') continue;
        anyDigit = true;
        if (!afterPoint) {
            if (++integerDigits > DIGITS) return ErrorDecimal();
            integer = integer << 4 | u64(c - '0');
        } else if (fractionDigits < DIGITS) {
            ++fractionDigits;
            fraction |= u64(c - '0') << (4 * (DIGITS - fractionDigits));
        }
    }
    if (!anyDigit) return BlankDecimal();
    return Pack(RegisterOfDigits(integer, fraction, negative));
}

// Scales the fraction to 10^-14 units: 1.05 comes as 1, 5 and 2 digits, and 5 becomes 5 x 10^12.
// The digit count indexes the power table, so it must be 0 to 14.
Decimal DecimalFromDigits(std::uint64_t integer, std::uint64_t fraction, int fractionDigits, bool negative) {
    return Pack(MakeRegister(integer, fraction * POWER_OF_TEN[std::size_t(DIGITS - fractionDigits)], negative));
}

std::string formatText(FormatCode format, int width) {
    std::string text;
    const int places = format & FORMAT_PLACES;
    if (places != 0) text += std::to_string(places);
    if (format & FORMAT_NO_PLACES) text += ZERO_MARK;
    if (format & FORMAT_SEPARATORS) text += SEPARATOR;
    if (format & FORMAT_PERCENT) text += PERCENT;
    if (format & FORMAT_CURRENCY) text += CURRENCY;
    if (width <= 0) return {};
    std::string field(std::size_t(width), ' ');
    const int length = std::min(int(text.size()), width);
    field.replace(std::size_t((width - length) / 2), std::size_t(length), text, 0, std::size_t(length));
    return field;
}

ParsedFormat parseFormat(std::string_view text) {
    ParsedFormat parsed{0, {}};
    int places = numberFromText(text);
    if (places > MAXIMUM_PLACES) {
        parsed.message = message::Message::SevenPlacesAtMost;
        places = MAXIMUM_PLACES;
    }
    parsed.format = FormatCode(places);
    // The zero mark counts only when the number read is 0; in "10" the zero belongs to a number,
    // which is cut to 7.
    if (places == 0 && text.find(ZERO_MARK) != std::string_view::npos) parsed.format |= FORMAT_NO_PLACES;
    if (text.find(SEPARATOR) != std::string_view::npos) parsed.format |= FORMAT_SEPARATORS;
    if (text.find(PERCENT) != std::string_view::npos) parsed.format |= FORMAT_PERCENT;
    if (text.find(CURRENCY) != std::string_view::npos) parsed.format |= FORMAT_CURRENCY;
    return parsed;
}

// Joins the digits up to the first point or minus sign, skipping other characters: "2,$" gives 2
// and "-5" gives 0. The result wraps at 65536.
std::uint16_t numberFromText(std::string_view text) {
    std::uint16_t number = 0;
    for (char c : text) {
        if (c == POINT || c == '-') break;
        if (c >= '0' && c <= '9') number = std::uint16_t(number * 10 + (c - '0'));
    }
    return number;
}

std::string plainText(const Decimal& value) {
    // Fourteen places show the whole fraction without rounding, and 40 characters hold the longest
    // such number. A blank trims to an empty string and an error to a run of stars.
    std::string text = formatValue(value, 0x0E, 40);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    // Zeros are stripped only when there is a point, which stops the stripping at the integer
    // part: 100 keeps its zeros.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace decimal
