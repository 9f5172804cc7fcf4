#pragma once
// Number formats and the conversions between numbers and text.
#include <cstdint>
#include <string>
#include <string_view>

#include "decimal/Decimal.h"
#include "message/Messages.h"

namespace decimal {

// Bits 3-0 decimal places; 0x10 no decimal places (set explicitly); 0x20 thousands separators;
// 0x40 percent sign; 0x80 currency sign. 0 means "not set".
using FormatCode = std::uint8_t;

inline constexpr FormatCode FORMAT_PLACES = 0x0F;
inline constexpr FormatCode FORMAT_NO_PLACES = 0x10;
inline constexpr FormatCode FORMAT_SEPARATORS = 0x20;
inline constexpr FormatCode FORMAT_PERCENT = 0x40;
inline constexpr FormatCode FORMAT_CURRENCY = 0x80;
inline constexpr int MAXIMUM_PLACES = 7;

// Message number of "You may only show 7 decimal places".

// Characters the value needs under the format, with one trailing space; 0 for blank and error.
int valueWidth(const Decimal& value, FormatCode format);
// Exactly `width` characters: the value rounded to the format, right-aligned before the trailing
// space (cut on the right when it does not fit), or a field of "*" for an error.
std::string formatValue(const Decimal& value, FormatCode format, int width);
// The digits of a value as written, without the zeros a fraction does not need ("12.5", "-3").
std::string plainText(const Decimal& value);
Decimal parseDecimal(std::string_view text);
// A value typed with the marks of a format: its digits, and the format its text shows ("$" for
// currency, "%" percent, "," separators, the decimals typed as the places). A blank text keeps
// whatever format was there: `showsFormat` is false.
struct TypedValue {
    Decimal value;
    FormatCode format = 0;
    bool showsFormat = false;
};
TypedValue parseTypedValue(std::string_view text);
// The number whose integer digits are `integer` and whose `fractionDigits` decimals (at most 14)
// are `fraction`.
Decimal DecimalFromDigits(std::uint64_t integer, std::uint64_t fraction, int fractionDigits, bool negative);
// The format's short text ("2,$"), centred in `width` characters.
std::string formatText(FormatCode format, int width);

struct ParsedFormat {
    FormatCode format;
    message::Code message;  // none, or the message to show
};
ParsedFormat parseFormat(std::string_view text);
std::uint16_t numberFromText(std::string_view text);

}  // namespace decimal
