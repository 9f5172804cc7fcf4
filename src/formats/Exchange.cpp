#include "formats/Exchange.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "charset/CodePage437.h"
#include "decimal/NumberFormat.h"

namespace formats {
namespace {

constexpr int SIGNIFICANT = decimal::DIGITS;

// Walks from lead byte to lead byte; the lead's top bits tell how many continuation bytes must
// follow.
bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // A byte from 0x80 to 0xBF can only continue a sequence, so meeting one here gives -1 and
        // refuses the text.
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        // The last continuation byte would stand at i + extra, so that index must lie inside the
        // text. A lone 0xC3 at the end of the text fails here.
        if (extra < 0 || (extra > 0 && i + std::size_t(extra) >= bytes.size())) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + std::size_t(k)]) & 0xC0) != 0x80) return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}

// Whether any byte passes `byteTest`, looked at eight bytes at a time through `wordTest` (which
// says whether any of a word's bytes would pass): exchange files are large and mostly plain ASCII.
template <typename WordTest, typename ByteTest>
bool AnyByte(std::string_view bytes, WordTest wordTest, ByteTest byteTest) {
    // The position outlives the loop because the last bytes, fewer than eight, are left for the
    // byte test.
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= bytes.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        // Copied rather than read through a cast pointer, since the text may start at an address
        // not aligned for a 64-bit word.
        std::memcpy(&word, bytes.data() + at, sizeof word);
        if (wordTest(word)) return true;
    }
    return std::any_of(bytes.begin() + std::ptrdiff_t(at), bytes.end(), byteTest);
}

// Multiplying this by a byte value repeats that value in each of the eight bytes, as HIGH_BITS
// does with 0x80.
constexpr std::uint64_t EVERY_BYTE = 0x0101'0101'0101'0101;
constexpr std::uint64_t HIGH_BITS = EVERY_BYTE * 0x80;

bool HighByteIn(std::uint64_t word) { return (word & HIGH_BITS) != 0; }
// Taking 1 from a zero byte borrows and sets its high bit, while ~word rules out bytes whose high
// bit was already set. A borrow can also mark a byte of 1 above a zero byte, but only when a real
// zero exists, so the yes or no is exact.
bool ZeroByteIn(std::uint64_t word) { return ((word - EVERY_BYTE) & ~word & HIGH_BITS) != 0; }

bool HasHighBytes(std::string_view bytes) {
    return AnyByte(bytes, HighByteIn, [](char c) { return c < 0; });
}

// Zero, code 21 and codes from 128 on are the bytes a line cannot be written with as it stands.
bool NeedsTranslation(std::string_view line) {
    // XOR with this word turns a byte of 21 into zero, so the zero test finds it.
    constexpr std::uint64_t CODE_21 = EVERY_BYTE * 21;
    return AnyByte(
        line, [](std::uint64_t word) { return HighByteIn(word) || ZeroByteIn(word) || ZeroByteIn(word ^ CODE_21); },
        [](char c) { return c <= 0 || c == 21; });
}

}  // namespace

// ----- the grid -----

ExchangeGrid::ExchangeGrid(const model::Worksheet& sheet) : sheet_(sheet), rowHeadingWidth_(sheet.rowHeadingsWidth()) {
    // Columns count from 1 here as in the worksheet, which leaves entry 0 unused; within a column
    // the values count from 0, so row r is at r - 1.
    cells_.resize(std::size_t(sheet.columnCount) + 1);
    for (int c = 1; c <= sheet.columnCount; ++c) cells_[std::size_t(c)] = sheet.columnValues(c);
}

// Grid places count from 1. Grid rows 1 to 3 are heading lines and grid column 1 holds the row
// headings, so the value of sheet row 1, column 1 is at grid row 4, column 2.
ExchangeGrid::Datum ExchangeGrid::at(int gridRow, int gridColumn) const {
    if (gridRow <= EXCHANGE_HEADING_ROWS)
        return {false,
                gridColumn == 1 ? std::string() : headingLine(gridColumn - 1, EXCHANGE_HEADING_ROWS + 1 - gridRow)};
    const int row = gridRow - EXCHANGE_HEADING_ROWS;
    if (gridColumn == 1) return {false, rowHeading(row)};
    const int column = gridColumn - 1;
    const model::RowEntry& entry = sheet_.rows[std::size_t(row)];
    // A fill row repeats its line character and ends in a space, so a column 9 wide gets 8
    // characters and the space.
    if (entry.isFill()) return {false, std::string(std::size_t(columnWidth(column) - 1), char(entry.lineKind)) + " "};
    return value(row, column);
}

// The column's own text goes before a group title; with neither, the line is empty.
std::string ExchangeGrid::headingLine(int column, int line) const {
    const model::HeadingLine& heading = sheet_.columns[std::size_t(column)].lines[std::size_t(line - 1)];
    if (heading.text != model::EMPTY_TEXT)
        return model::Centred(sheet_.memory().text.text(heading.text), columnWidth(column));
    if (heading.group != model::EMPTY_TEXT) return groupShare(column, heading.group);
    return {};
}

// The group's title centred in dashes across its columns, as the screen shows it, cut into one
// piece per column; the first piece is a character shorter.
std::string ExchangeGrid::groupShare(int column, model::TextRef group) const {
    const int first = sheet_.groupFirst(group);
    const int last = sheet_.groupLast(group);
    // Starting at -1 makes the whole run one character shorter than the columns' widths together.
    // Two columns 9 wide give a span of 17: the first piece is characters 0 to 7, the second 8 to
    // 16.
    int span = -1;
    int start = -1;
    for (int c = first; c <= last; ++c) {
        if (c == column) start = span + (c == first ? 1 : 0);
        span += columnWidth(c);
    }
    const std::string run = model::GroupHeadingRun(sheet_.groupText(group), span);
    const int length = columnWidth(column) - (column == first ? 1 : 0);
    // The start stays at -1 when the column lies outside the group, and a run shorter than the
    // span may end before this column's piece; both give an empty text, and the second test also
    // keeps substr from throwing.
    if (start < 0 || start >= int(run.size())) return {};
    return run.substr(std::size_t(start), std::size_t(length));
}

// Pads to the heading width but never cuts, so an indented heading longer than the width comes out
// whole.
std::string ExchangeGrid::rowHeading(int row) const {
    const model::RowEntry& entry = sheet_.rows[std::size_t(row)];
    if (entry.isFill()) return std::string(std::size_t(rowHeadingWidth_ - 1), char(entry.lineKind)) + " ";
    std::string text(entry.indent, ' ');
    text += sheet_.memory().text.text(entry.heading);
    if (int(text.size()) < rowHeadingWidth_) text.resize(std::size_t(rowHeadingWidth_), ' ');
    return text;
}

ExchangeGrid::Datum ExchangeGrid::value(int row, int column) const {
    std::string text = EightPlaces(cells_[std::size_t(column)][std::size_t(row - 1)]);
    // EightPlaces returns nothing for blanks, errors and overflow, so these become empty texts
    // instead of numbers.
    const bool number = !text.empty();
    return {number, std::move(text)};
}

namespace {

// A number written backwards into a buffer, done without the general formatter because a full
// sheet writes thousands of them: the integer digits, then `places` decimals unless there are none.
std::string Digits(std::uint64_t integer, std::uint64_t decimals, int places, bool negative) {
    // The longest case is 20 integer digits of a 64-bit value, a point, the decimals and a sign,
    // which with the 8 places used here takes 30 of the 48 characters.
    std::array<char, 48> buffer{};
    char* at = buffer.end();
    // Counting places rather than stopping at zero keeps the leading zeros: decimals of 5 with 8
    // places is written as 00000005.
    for (int place = 0; place < places; ++place, decimals /= 10) *--at = char('0' + decimals % 10);
    if (places > 0) *--at = '.';
    // The loop runs at least once, so an integer part of zero still writes its 0.
    do {
        *--at = char('0' + integer % 10);
        integer /= 10;
    } while (integer != 0);
    if (negative) *--at = '-';
    return {at, buffer.end()};
}

}  // namespace

// Rounded half up on the ninth decimal digit, as the formatter rounds; a carry past 14 integer
// digits is the error field, which has no number to write.
std::string EightPlaces(const decimal::Decimal& value) {
    // An empty result means there is no number to write; ExchangeGrid::value relies on it.
    if (value.isBlank() || value.isError()) return {};
    constexpr std::uint64_t KEPT = 100'000'000;                   // 10^8
    constexpr std::uint64_t DROPPED = 1'000'000;                  // 10^14 / 10^8
    constexpr std::uint64_t INTEGER_LIMIT = 100'000'000'000'000;  // 10^14
    const decimal::DecimalRegister r = decimal::Unpack(value);
    std::uint64_t integer = decimal::IntegerPart(r);
    const std::uint64_t fraction = decimal::FractionPart(r);
    // The fraction is a whole number of 10^-14 units, so dividing by 10^6 leaves the first eight
    // decimals.
    std::uint64_t decimals = fraction / DROPPED;
    // Looks at the ninth decimal. For 0.123456785 the kept part is 12345678 and the ninth digit 5,
    // giving 12345679. For 0.999999995 the kept part reaches 10^8, so it returns to 0 and the
    // integer part becomes 1.
    if (fraction / (DROPPED / 10) % 10 >= 5 && ++decimals == KEPT) {
        decimals = 0;
        ++integer;
    }
    if (integer >= INTEGER_LIMIT) return {};
    return Digits(integer, decimals, 8, value.isNegative() && !value.isZero());
}

// Straight from the packed digits: the value is 0.d1...d14 times 10 to its exponent, so the first
// `exponent` digits are the integer part and the rest the fraction.
void AppendEveryDigit(std::string& text, const decimal::Decimal& value) {
    // Blanks and errors append nothing, so the caller's text stays as it was.
    if (value.isBlank() || value.isError()) return;
    if (value.isZero()) {
        text += '0';
        return;
    }
    std::array<char, 2 * decimal::DIGITS + 4> buffer{};
    char* at = buffer.data();
    if (value.isNegative()) *at++ = '-';
    const int integerDigits = value.exponent();
    // Leading zeros of the integer part are skipped, but its last digit stays even when it is
    // zero.
    int first = 1;
    while (first < integerDigits && value.digit(first) == 0) ++first;
    // Only zeros behind the point are dropped; those of the integer part carry its size. The
    // digits 125 followed by zeros give 12.5 with exponent 2, 125 with exponent 3 and 12500 with
    // exponent 5.
    int last = decimal::DIGITS;
    while (last > integerDigits && value.digit(last) == 0) --last;
    if (integerDigits == 0) *at++ = '0';
    for (int d = first; d <= integerDigits; ++d) *at++ = char('0' + value.digit(d));
    if (last > integerDigits) *at++ = '.';
    for (int d = integerDigits + 1; d <= last; ++d) *at++ = char('0' + value.digit(d));
    text.append(buffer.data(), at);
}

std::string EveryDigit(const decimal::Decimal& value) {
    std::string text;
    AppendEveryDigit(text, value);
    return text;
}

// ----- the text file form -----

void AppendExchangeText(std::string& text, std::string_view cp437) {
    // A line that needs no translation is appended in one piece, which spares the loop over its
    // characters.
    if (!NeedsTranslation(cp437)) {
        text.append(cp437);
    } else {
        for (const char c : cp437) {
            const auto code = static_cast<unsigned char>(c);
            // Codes from 128 to 175 become UTF-8 below, while code 21 and those from 176 on become
            // one space each, which keeps the characters after them in their columns.
            if (code == 21 || code >= 176)
                text += ' ';
            else if (code >= 128)
                charset::AppendUtf8(text, charset::UnicodeFromCp437(code));
            else
                text += c;
        }
    }
}

void AppendExchangeLine(std::string& text, std::string_view cp437) {
    AppendExchangeText(text, cp437);
    text += "\r\n";
}

std::string Cp437FromExchangeBytes(std::string bytes, int& changed) {
    if (HasHighBytes(bytes) && IsValidUtf8(bytes)) return charset::Cp437Fitted(bytes, changed);
    return bytes;
}

// Through a 4096-byte buffer, eight blocks at a time.
message::Code WriteExchangeText(Blocks& blocks, const std::string& text) {
    constexpr std::size_t BUFFER = 8 * BLOCK_BYTES;
    std::array<std::uint8_t, BUFFER> buffer{};
    std::uint32_t first = 0;
    for (std::size_t at = 0; at < text.size(); at += BUFFER) {
        const std::size_t length = std::min(BUFFER, text.size() - at);
        // Rounded up to whole blocks: with 512-byte blocks, 600 bytes take 2.
        const int count = int((length + BLOCK_BYTES - 1) / BLOCK_BYTES);
        // Clears what the previous round left, so the tail of the last block is zero;
        // ReadTextBytes takes the first zero byte as the end of the text.
        std::fill(buffer.begin(), buffer.end(), std::uint8_t(0));
        std::copy_n(text.begin() + std::ptrdiff_t(at), length, buffer.begin());
        // Fewer blocks written than asked for ends the writing, and the file's state becomes the
        // result.
        if (blocks.Write(buffer.data(), count, first) != count) return blocks.state();
        first += std::uint32_t(count);
    }
    return {};
}

// Gives at most one block, however large the count. The block starts out as zeros, so bytes that
// the read does not fill come back as zeros and the length does not show how much was read.
std::string ExchangeStart(Blocks& blocks, std::size_t count) {
    std::array<std::uint8_t, BLOCK_BYTES> block{};
    blocks.Read(block.data(), 1, 0);
    return std::string(block.begin(), block.begin() + std::ptrdiff_t(std::min(count, block.size())));
}

// Hands the file over in pieces of up to 64 blocks until `take` returns false or a read comes up
// short. The buffer is used again for the next piece, so `take` must copy what it wants to keep.
message::Code ReadBlocks(Blocks& blocks, const std::function<bool(std::span<const std::uint8_t>)>& take) {
    constexpr int BLOCKS = 64;
    std::vector<std::uint8_t> buffer(std::size_t(BLOCKS) * BLOCK_BYTES);
    for (std::uint32_t first = 0;; first += BLOCKS) {
        const int whole = blocks.Read(buffer.data(), BLOCKS, first);
        const message::FileState state = blocks.state();
        // Reaching the end of the file with no whole block is no failure, since a short last block
        // may still be there to hand over.
        if (whole == 0 && state != message::FileState::Ok && state != message::FileState::EndOfFile) return state;
        // A short last block comes zero-filled after the whole ones.
        const std::size_t filled = std::size_t(std::min(whole + 1, BLOCKS)) * BLOCK_BYTES;
        // The piece is handed over before the short read is tested, so the last one is not lost.
        if (!take({buffer.data(), filled}) || whole < BLOCKS) break;
    }
    return {};
}

message::Code ReadTextBytes(Blocks& blocks, std::string& bytes) {
    bytes.clear();
    return ReadBlocks(blocks, [&bytes](std::span<const std::uint8_t> piece) {
        // A zero byte ends the text. Without one in this piece the lambda returns true and asks
        // for the next.
        const auto zero = std::find(piece.begin(), piece.end(), std::uint8_t(0));
        bytes.append(piece.begin(), zero);
        return zero == piece.end();
    });
}

message::Code ExchangeLines::read(Blocks& blocks) {
    at_ = 0;
    const message::Code result = ReadTextBytes(blocks, bytes_);
    if (result) return result;
    bytes_ = Cp437FromExchangeBytes(std::move(bytes_), changed_);
    return {};
}

// Any run of line feeds and carriage returns separates two lines, and no line is empty. The text
// holds no zero byte (reading stopped at the first), so the string's closing zero stops the scan.
bool ExchangeLines::next(std::string_view& line) {
    constexpr auto STOPS = [] {
        std::array<bool, 256> stops{};
        stops['\0'] = stops['\n'] = stops['\r'] = true;
        return stops;
    }();
    const char* const text = bytes_.c_str();
    const auto stopsAt = [&STOPS](const char* c) { return STOPS[static_cast<unsigned char>(*c)]; };
    while (at_ < bytes_.size() && stopsAt(text + at_)) ++at_;
    if (at_ >= bytes_.size()) return false;
    const char* end = text + at_;
    while (!stopsAt(end)) ++end;
    // Only the view is cut to the longest line; the position moves past the whole line, so the cut
    // part does not come back as a line of its own.
    line = std::string_view(text + at_, std::min(std::size_t(end - (text + at_)), EXCHANGE_LINE_LENGTH));
    at_ = std::size_t(end - text);
    return true;
}

// ----- numbers -----

namespace {

// Plain notation: a sign, at most 14 digits and a point. It is what the exchange files mostly
// hold, so it is read in one pass.
std::optional<decimal::Decimal> PlainNumber(std::string_view text) {
    // Only a minus sign is taken here; a text with a plus sign is left to Scan.
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t at = negative ? 1 : 0;
    // Digits beyond the 14th are let wrap around: such a text is refused below.
    const auto run = [&text, &at](std::uint64_t& part) {
        const std::size_t start = at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            part = part * 10 + std::uint64_t(text[at] - '0');
        return int(at - start);
    };
    std::uint64_t integer = 0;
    std::uint64_t fraction = 0;
    const int integerDigits = run(integer);
    int fractionDigits = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        // The number of digits is kept along with their value, because 1.5 and 1.05 both have a
        // fraction of 5 and differ only in having 1 or 2 digits.
        fractionDigits = run(fraction);
    }
    const int digits = integerDigits + fractionDigits;
    // Leading zeros count towards the 14 too, so a longer text of that kind goes to Scan, as do
    // exponents. A lone sign or point has no digits and is refused.
    if (at != text.size() || digits == 0 || digits > SIGNIFICANT) return std::nullopt;
    return decimal::DecimalFromDigits(integer, fraction, fractionDigits, negative);
}

// A number's digits without their point, where the point stands (counted from the first digit,
// the exponent applied) and its sign.
struct ScannedNumber {
    bool negative = false;
    std::string digits;
    // May be negative or larger than the number of digits: 12.5e3 has the digits 125 and point 2 +
    // 3 = 5, which is 12500.
    std::int64_t point = 0;
};

// Takes an optional sign, digits with at most one point, and an optional exponent. Anything left
// over, a second point or an exponent without digits at the end of the text gives no number.
std::optional<ScannedNumber> Scan(std::string_view text) {
    ScannedNumber number;
    std::size_t at = 0;
    number.negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++at;
    int pointAfter = -1;  // digits before the point
    for (; at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.'); ++at) {
        if (text[at] != '.')
            number.digits += text[at];
        else if (pointAfter >= 0)
            return std::nullopt;
        else
            pointAfter = int(number.digits.size());
    }
    if (number.digits.empty()) return std::nullopt;
    number.point = pointAfter < 0 ? std::int64_t(number.digits.size()) : pointAfter;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        const bool down = at + 1 < text.size() && text[at + 1] == '-';
        // Steps over the letter and, when there is one, the sign behind it.
        at += at + 1 < text.size() && (text[at + 1] == '-' || text[at + 1] == '+') ? 2 : 1;
        if (at == text.size()) return std::nullopt;
        // Wide enough for any exponent that a run of digits as long as the text could balance.
        std::int64_t exponent = 0;
        // The cap at 2^40 keeps a long run of exponent digits from overflowing; a value that large
        // still ends up as out of range or vanishingly small.
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[at] - '0'), std::int64_t(1) << 40);
        number.point += down ? -exponent : exponent;
    }
    if (at != text.size()) return std::nullopt;
    return number;
}

// Leading zeros dropped, and more than 14 digits rounded to the nearest 14 (the 15th rounds half up).
void KeepSignificant(ScannedNumber& number) {
    std::string& digits = number.digits;
    const auto lead = digits.find_first_not_of('0');
    // Dropping a leading zero moves the point one place left to keep the value: 0.005 has the
    // digits 0005 and point 1, which become 5 and point -2.
    number.point -= std::int64_t(lead);
    digits.erase(0, lead);
    if (int(digits.size()) <= SIGNIFICANT) return;
    const bool up = digits[std::size_t(SIGNIFICANT)] >= '5';
    digits.resize(std::size_t(SIGNIFICANT));
    int i = SIGNIFICANT - 1;
    // Carries through the nines from the right. Without rounding up, the loop does not run at all.
    for (; up && i >= 0 && digits[std::size_t(i)] == '9'; --i) digits[std::size_t(i)] = '0';
    if (!up) return;
    if (i >= 0) {
        ++digits[std::size_t(i)];
    } else {  // every digit carried: one more integer digit
        // 999999999999995 keeps fourteen nines, which all turn to zero; the 1 in front and the
        // dropped last zero keep 14 digits, and the point goes from 15 to 16, which makes 10^15.
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++number.point;
    }
}

std::string PlainNotation(const ScannedNumber& number) {
    const std::string& digits = number.digits;
    const std::int64_t point = number.point;
    std::string plain = number.negative ? "-" : "";
    // Digits 5 with point -2 give 0.005. The zeros stop at 40, far beyond the 14 digits a value
    // holds, so a huge negative exponent does not build a huge string.
    if (point <= 0)
        plain += "0." + std::string(std::size_t(std::min<std::int64_t>(-point, 40)), '0') + digits;
    else if (point >= std::int64_t(digits.size()))
        plain += digits + std::string(std::size_t(point - std::int64_t(digits.size())), '0');
    else
        plain += digits.substr(0, std::size_t(point)) + "." + digits.substr(std::size_t(point));
    return plain;
}

}  // namespace

// A number as the screen shows it in a format ("1,200", "$ 5.00", "12%", "-$1,234.5"): its digits
// alone ("1200", "5.00", "12"), or empty when the text is not one or shows no mark of a format.
std::string WithoutFormatMarks(std::string_view text) {
    std::string plain;
    bool marked = false;
    if (text.starts_with('-')) {
        plain += '-';
        text.remove_prefix(1);
    }
    if (text.starts_with('$')) {
        marked = true;
        text = model::Trim(text.substr(1));
    }
    if (text.ends_with('%')) {
        marked = true;
        text.remove_suffix(1);
    }
    int sinceSeparator = -1;  // integer digits since the last thousands separator; -1 before one
    bool point = false;
    bool digits = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
            if (!point && sinceSeparator >= 0) ++sinceSeparator;
        } else if (c == ',' && !point && digits && sinceSeparator != 0 && sinceSeparator <= 3) {
            if (sinceSeparator > 0 && sinceSeparator != 3) return {};
            sinceSeparator = 0;
            marked = true;
        } else if (c == '.' && !point && (sinceSeparator < 0 || sinceSeparator == 3)) {
            point = true;
            plain += c;
        } else {
            return {};
        }
    }
    if (sinceSeparator >= 0 && !point && sinceSeparator != 3) return {};
    return marked && digits ? plain : std::string();
}

namespace {

// A date of the proleptic Gregorian calendar as days since 1970-01-01.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::string IsoDateDayNumber(std::string_view text) {
    const std::string copy(model::Trim(text));
    int year = 0;
    int month = 0;
    int day = 0;
    int used = 0;
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10 || month < 1 ||
        month > 12 || day < 1 || day > 31 || year < 1900)
        return {};
    int hour = 0;
    int minute = 0;
    double second = 0;
    if (copy.size() > 10) {
        const char* time = copy.c_str() + 11;
        int timeUsed = 0;
        const bool parted = copy[10] == 'T' || copy[10] == ' ';
        if (!parted || std::sscanf(time, "%2d:%2d%n", &hour, &minute, &timeUsed) != 2) return {};
        if (time[timeUsed] == ':') {
            int secondsUsed = 0;
            if (std::sscanf(time + timeUsed + 1, "%lf%n", &second, &secondsUsed) != 1) return {};
            timeUsed += 1 + secondsUsed;
        }
        if (std::size_t(11 + timeUsed) != copy.size() || hour > 23 || minute > 59 || second < 0 || second >= 60)
            return {};
    }
    // Day 1 is 1900-01-01, and the numbering keeps the 29th of February 1900 it has always had.
    std::int64_t number = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
    if (number < 61) --number;
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    char formatted[48];
    std::snprintf(formatted, sizeof formatted, "%.10f", double(number) + fraction);
    return formatted;
}

std::optional<decimal::Decimal> ExchangeNumber(std::string_view text) {
    text = model::Trim(text);
    if (text.empty()) return std::nullopt;
    if (std::optional<decimal::Decimal> plain = PlainNumber(text)) return plain;
    if (const std::string unmarked = WithoutFormatMarks(text); !unmarked.empty()) return ExchangeNumber(unmarked);
    std::optional<ScannedNumber> number = Scan(text);
    if (!number) {
        const std::string day = IsoDateDayNumber(text);
        return day.empty() ? std::nullopt : ExchangeNumber(day);
    }
    if (number->digits.find_first_not_of('0') == std::string::npos) return decimal::ZeroDecimal();
    KeepSignificant(*number);
    if (number->point > SIGNIFICANT) return decimal::ErrorDecimal();
    return decimal::parseDecimal(PlainNotation(*number));
}

// ----- placing -----

std::string TrimmedForOtherPrograms(int gridRow, std::string_view text) {
    return gridRow > EXCHANGE_HEADING_ROWS ? model::TrimmedRight(std::string(text)) : std::string(model::Trim(text));
}

void StartExchangeRead(model::Worksheet& sheet) {
    sheet.rebuildDisplayOrder(0);
    // Stays in force while the data is placed; GridPlacer::finish ends it.
    sheet.holdAutoRecalc();
    sheet.loadHeadingLineCount(model::MAX_HEADING_LINES);
}

// `ended` false means the input broke off: what was read is still stored and marked as saved, and
// only the result says so.
message::Code GridPlacer::finish(bool ended, LeftOut* leftOut) {
    // Must come before apply, since the gathered data reaches the row, column and value buffers
    // only here.
    if (gathering_) placeGathered();
    const bool stored = apply();
    if (leftOut != nullptr) *leftOut = leftOut_;
    // Done before the failure is looked at, so that recalculation is resumed on both ways out.
    sheet_.resumeAutoRecalc(true);
    if (!stored) {
        sheet_.newWorksheet();
        // Set again after the clearing, because apply reads this flag as its verdict and a stale
        // false would fail the next read.
        sheet_.memory().flags.allocationOk = true;
        return message::Message::NotEnoughMemory;
    }
    sheet_.markSaved();
    return ended ? message::Code() : message::Code(message::FileState::EndOfFile);
}

void GridPlacer::placeText(int gridRow, int gridColumn, std::string_view text) {
    if (!gathering_) return putText(gridRow, gridColumn, text);
    gather({gridRow, gridColumn, Kind::Text, std::string(text), {}});
}

void GridPlacer::placeNumber(int gridRow, int gridColumn, std::string_view text) {
    if (!gathering_) return putNumber(gridRow, gridColumn, text);
    gather({gridRow, gridColumn, Kind::Number, std::string(text), {}});
}

void GridPlacer::placeValue(int gridRow, int gridColumn, const decimal::Decimal& value) {
    if (!gathering_) return putValue(gridRow, gridColumn, value);
    gather({gridRow, gridColumn, Kind::Value, {}, value});
}

void GridPlacer::placeField(int gridRow, int gridColumn, std::string_view field) {
    if (!gathering_) return putField(gridRow, gridColumn, field);
    gather({gridRow, gridColumn, Kind::Field, std::string(field), {}});
}

// A place given again keeps only its last datum, as a later one replaces an earlier one when
// stored: what is gathered is bounded by the places of the grid, whatever the file repeats.
void GridPlacer::gather(Datum datum) {
    if (datum.row < 1 || datum.row > GATHERED_ROWS || datum.column < 1 || datum.column > GATHERED_COLUMNS) return;
    if (gatheredAt_.empty()) gatheredAt_.assign(std::size_t(GATHERED_ROWS + 1) * (GATHERED_COLUMNS + 1), 0);
    std::uint32_t& kept = gatheredAt_[std::size_t(datum.row) * (GATHERED_COLUMNS + 1) + std::size_t(datum.column)];
    if (kept != 0) {
        gathered_[kept - 1] = std::move(datum);
        return;
    }
    gathered_.push_back(std::move(datum));
    kept = std::uint32_t(gathered_.size());
}

void GridPlacer::placeKeptText(int gridRow, int gridColumn, std::string_view text) {
    if (!gathering_) return putKeptText(gridRow, gridColumn, text);
    gather({gridRow, gridColumn, Kind::KeptText, std::string(text), {}});
}

namespace {

constexpr std::string_view ERROR_FIELD = "ERROR";

// What a datum is, for telling a table's layout: nothing, a text or a number.
enum class Seen : std::uint8_t { Nothing, Text, Number };

// A datum placed as a text stays one even when it reads 2024; only number and field data are tried
// as numbers.
Seen SeenAs(std::string_view text, bool mayBeNumber) {
    const std::string_view trimmed = model::Trim(text);
    if (trimmed.empty()) return Seen::Nothing;
    if (mayBeNumber && (trimmed == ERROR_FIELD || ExchangeNumber(trimmed))) return Seen::Number;
    return Seen::Text;
}

using SeenLine = std::array<Seen, GridPlacer::GATHERED_COLUMNS + 1>;

int Held(const SeenLine& line) {
    return int(std::count_if(line.begin(), line.end(), [](Seen seen) { return seen != Seen::Nothing; }));
}

// Where a table starts: its first line holding two things or more (a line of one text above it
// is a title), or else its first line holding anything; and the first column holding anything
// from that line on.
std::pair<int, int> TableOrigin(const std::vector<SeenLine>& seen, int rows) {
    int firstRow = 0;
    for (int row = 1; row <= rows && (firstRow == 0 || Held(seen[std::size_t(firstRow)]) < 2); ++row)
        if (Held(seen[std::size_t(row)]) >= (firstRow == 0 ? 1 : 2)) firstRow = row;
    if (firstRow == 0) return {1, 1};
    int firstColumn = GridPlacer::GATHERED_COLUMNS;
    for (int row = firstRow; row <= rows; ++row) {
        const SeenLine& line = seen[std::size_t(row)];
        const auto held = std::find_if(line.begin() + 1, line.end(), [](Seen s) { return s != Seen::Nothing; });
        if (held != line.end()) firstColumn = std::min(firstColumn, int(held - line.begin()));
    }
    return {firstRow, firstColumn};
}

// This program's own grid: its first column (the row headings) empty in the three heading lines,
// its corner; below them, texts in that column alone; and none of a file's own numbers (DIF, SYLK,
// a workbook) in the heading lines, where it writes headings as texts. Such a grid keeps its place
// whatever its first lines hold: blank lines, no column headings, no row headings. (A CSV table
// of numbers alone, one column in, looks the same and is placed the same.)
bool LaidOutAsOurOwn(const std::vector<SeenLine>& seen, bool valuesInHeadingLines) {
    if (valuesInHeadingLines) return false;
    for (std::size_t row = 1; row < seen.size(); ++row) {
        const SeenLine& line = seen[row];
        const bool foreign = int(row) <= EXCHANGE_HEADING_ROWS
                                 ? line[1] != Seen::Nothing
                                 : std::find(line.begin() + 2, line.end(), Seen::Text) != line.end();
        if (foreign) return false;
    }
    return true;
}

// What the lines of a table hold, counted from its origin: line 1, column 1 is its corner.
class TableView {
public:
    TableView(const std::vector<SeenLine>& seen, int lastRow, int firstRow, int firstColumn)
        : seen_(seen), firstRow_(firstRow), firstColumn_(firstColumn),
          lines_(std::max(0, std::min(lastRow, GridPlacer::SURVEYED_ROWS) - firstRow + 1)) {}
    int lines() const { return lines_; }
    Seen at(int line, int column) const {
        const int place = firstColumn_ + column - 1;
        return place > GridPlacer::GATHERED_COLUMNS ? Seen::Nothing
                                                    : seen_[std::size_t(firstRow_ + line - 1)][std::size_t(place)];
    }
    bool holds(int line, Seen kind, int fromColumn = 1) const {
        for (int column = fromColumn; firstColumn_ + column - 1 <= GridPlacer::GATHERED_COLUMNS; ++column)
            if (at(line, column) == kind) return true;
        return false;
    }
    bool emptyCorner() const { return lines_ == 0 || at(1, 1) == Seen::Nothing; }

private:
    const std::vector<SeenLine>& seen_;
    int firstRow_;
    int firstColumn_;
    int lines_;
};

// The first column holds row headings when most of its cells below the first line are texts.
bool HasRowHeadings(const TableView& table) {
    int texts = 0;
    int numbers = 0;
    for (int line = 2; line <= table.lines(); ++line) {
        texts += table.at(line, 1) == Seen::Text;
        numbers += table.at(line, 1) == Seen::Number;
    }
    return texts >= numbers;
}

// Laid out as this program's grid: the lines before the first with a row heading.
int LinesBeforeARowHeading(const TableView& table) {
    int lines = 0;
    while (lines < EXCHANGE_HEADING_ROWS && lines < table.lines() && table.at(lines + 1, 1) == Seen::Nothing) ++lines;
    return lines;
}

// Otherwise heading lines hold no number and some text where the columns' headings go; one when
// no line holds a number.
int LinesOfNames(const TableView& table, bool rowHeadings) {
    const int headingsFrom = rowHeadings ? 2 : 1;
    int lines = 0;
    while (lines < EXCHANGE_HEADING_ROWS && lines < table.lines() && !table.holds(lines + 1, Seen::Number) &&
           table.holds(lines + 1, Seen::Text, headingsFrom))
        ++lines;
    for (int line = 1; line <= table.lines(); ++line)
        if (table.holds(line, Seen::Number)) return lines;
    return std::min(table.lines(), 1);
}

}  // namespace

TableLayout GridPlacer::settleLayout() const {
    std::vector<SeenLine> seen(std::size_t(SURVEYED_ROWS + 1));
    bool valuesInHeadingLines = false;
    for (const Datum& datum : gathered_) {
        if (datum.row > SURVEYED_ROWS) continue;
        const bool value = datum.kind == Kind::Value && !datum.value.isBlank();
        valuesInHeadingLines |= value && datum.row <= EXCHANGE_HEADING_ROWS;
        seen[std::size_t(datum.row)][std::size_t(datum.column)] =
            datum.kind == Kind::Value ? (value ? Seen::Number : Seen::Nothing)
                                      : SeenAs(datum.text, datum.kind != Kind::Text && datum.kind != Kind::KeptText);
    }
    TableLayout layout;
    // A layout chosen whole places every datum where the file has it, as does this program's grid.
    const bool inPlace = (choice_.rowHeadings && choice_.headingLines) || LaidOutAsOurOwn(seen, valuesInHeadingLines);
    const int lastRow = std::max(lastRow_, extentRows_);
    if (!inPlace) std::tie(layout.firstRow, layout.firstColumn) = TableOrigin(seen, std::min(lastRow, SURVEYED_ROWS));
    const TableView table(seen, lastRow, layout.firstRow, layout.firstColumn);
    if (choice_.rowHeadings)
        layout.rowHeadings = *choice_.rowHeadings;
    else if (!table.emptyCorner())
        layout.rowHeadings = HasRowHeadings(table);
    if (choice_.headingLines)
        layout.headingLines = std::clamp(*choice_.headingLines, 0, EXCHANGE_HEADING_ROWS);
    else if (table.emptyCorner() && layout.rowHeadings)
        layout.headingLines = LinesBeforeARowHeading(table);
    else
        layout.headingLines = LinesOfNames(table, layout.rowHeadings);
    return layout;
}

// The table's places become the exchange grid's: heading lines end on grid line 3, and without
// row headings the first column is the sheet's first. What lies above or before the table and
// finds no place there (a title line without a heading line for it) is counted.
void GridPlacer::placeGathered() {
    layout_ = settleLayout();
    const int rowShift = EXCHANGE_HEADING_ROWS - layout_.headingLines - (layout_.firstRow - 1);
    const int columnShift = (layout_.rowHeadings ? 0 : 1) - (layout_.firstColumn - 1);
    for (const Datum& datum : gathered_) {
        const int row = datum.row + rowShift;
        const int column = datum.column + columnShift;
        const bool beforeTable = datum.row < layout_.firstRow || datum.column < layout_.firstColumn;
        const bool inCorner = row <= EXCHANGE_HEADING_ROWS && column == 1;
        if (beforeTable && (!Within(row, column) || inCorner)) {
            if (!model::Trim(datum.text).empty()) ++leftOut_.textsAbove;
        } else if (Within(row, column)) {
            put(datum, row, column);
        }
    }
    leftOut_.rows = std::max(0, lastRow_ + rowShift - EXCHANGE_MAX_ROWS);
    leftOut_.columns = std::max(0, lastColumn_ + columnShift - EXCHANGE_MAX_COLUMNS);
    gathered_.clear();
    gatheredAt_.clear();
}

void GridPlacer::put(const Datum& datum, int gridRow, int gridColumn) {
    switch (datum.kind) {
        case Kind::Text: return putText(gridRow, gridColumn, datum.text);
        case Kind::Number: return putNumber(gridRow, gridColumn, datum.text);
        case Kind::Value: return putValue(gridRow, gridColumn, datum.value);
        case Kind::Field: return putField(gridRow, gridColumn, datum.text);
        case Kind::KeptText: return putKeptText(gridRow, gridColumn, datum.text);
    }
}

void GridPlacer::putKeptText(int gridRow, int gridColumn, std::string_view text) {
    if (gridRow <= EXCHANGE_HEADING_ROWS || gridColumn == 1) return putText(gridRow, gridColumn, text);
    const std::optional<decimal::Decimal> value = ExchangeNumber(model::Trim(text));
    if (!value) return putText(gridRow, gridColumn, text);
    ++leftOut_.numbersFromTexts;
    if (value->isError()) ++leftOut_.outOfRange;
    putValue(gridRow, gridColumn, *value);
}

void GridPlacer::putField(int gridRow, int gridColumn, std::string_view field) {
    // Among the headings, a field such as 2024 or ERROR is plain text.
    if (gridRow <= EXCHANGE_HEADING_ROWS || gridColumn == 1) return putText(gridRow, gridColumn, field);
    const std::string_view value = model::Trim(field);
    if (value == ERROR_FIELD)
        putValue(gridRow, gridColumn, decimal::ErrorDecimal());
    else if (!value.empty())
        putNumber(gridRow, gridColumn, value);
}

// Headings are entered as if typed, where an entry holds at most 25 characters on one line: the
// lines of a heading of several are joined by a blank, what is longer is cut, and either is counted.
void GridPlacer::putText(int gridRow, int gridColumn, std::string_view typed) {
    const bool heading = gridRow <= EXCHANGE_HEADING_ROWS || gridColumn == 1;
    std::string joined;
    for (std::size_t at = 0; at < typed.size();) {
        const std::size_t end = std::min(typed.find_first_of("\r\n", at), typed.size());
        if (!joined.empty() && end > at) joined += ' ';
        joined += typed.substr(at, end - at);
        at = end + 1;
    }
    const bool severalLines = typed.find_first_of("\r\n") != std::string_view::npos;
    const bool cut = model::TrimmedRight(joined).size() > std::size_t(model::MAX_WIDTH);
    if (heading && (severalLines || cut)) ++leftOut_.textsCut;
    std::string_view text = std::string_view(joined).substr(0, model::MAX_WIDTH);
    if (gridRow > EXCHANGE_HEADING_ROWS && gridColumn == 1) {
        const int row = gridRow - EXCHANGE_HEADING_ROWS;
        rowHeadings_[std::size_t(row)] = std::string(text);
        rowHeadingSet_[std::size_t(row)] = true;
        rows_ = std::max(rows_, row);
    } else if (gridRow <= EXCHANGE_HEADING_ROWS && gridColumn >= 2) {
        const int column = gridColumn - 1;
        headingLines_[std::size_t(column)][std::size_t(EXCHANGE_HEADING_ROWS - gridRow)] =
            std::string(model::Trim(text));
        headingSet_[std::size_t(column)] = true;
        columns_ = std::max(columns_, column);
    } else if (!model::Trim(text).empty()) {
        // A text among the values is left out; one in the corner (the row headings' own title,
        // "Item") has no place in a sheet either.
        ++(gridRow > EXCHANGE_HEADING_ROWS ? leftOut_.texts : leftOut_.cornerTexts);
    }
}

void GridPlacer::putNumber(int gridRow, int gridColumn, std::string_view text) {
    if (gridRow <= EXCHANGE_HEADING_ROWS || gridColumn == 1) return putText(gridRow, gridColumn, text);
    const std::optional<decimal::Decimal> value = ExchangeNumber(text);
    if (!value) return putText(gridRow, gridColumn, text);  // a text where a value goes
    // Counted here only for numbers that do not fit; a field that reads ERROR goes directly to
    // putValue and is not counted.
    if (value->isError()) ++leftOut_.outOfRange;
    putValue(gridRow, gridColumn, *value);
}

bool GridPlacer::accepts(int gridRow, int gridColumn) {
    if (gathering_) {
        // Where the table's places end up is known only at the end: what lies past the grid is
        // counted then.
        lastRow_ = std::max(lastRow_, gridRow);
        lastColumn_ = std::max(lastColumn_, gridColumn);
        return gridRow >= 1 && gridRow <= GATHERED_ROWS && gridColumn >= 1 && gridColumn <= GATHERED_COLUMNS;
    }
    if (Within(gridRow, gridColumn)) return true;
    leftOut_.rows = std::max(leftOut_.rows, gridRow - EXCHANGE_MAX_ROWS);
    leftOut_.columns = std::max(leftOut_.columns, gridColumn - EXCHANGE_MAX_COLUMNS);
    return false;
}

void GridPlacer::putValue(int gridRow, int gridColumn, const decimal::Decimal& value) {
    // A blank is skipped so that it does not stretch the sheet.
    if (gridRow <= EXCHANGE_HEADING_ROWS || gridColumn == 1 || value.isBlank()) return;
    const int row = gridRow - EXCHANGE_HEADING_ROWS;
    const int column = gridColumn - 1;
    // Columns and their cells grow only as far as values reach. The outer resize must come before
    // the reference is taken, as it may move the columns.
    if (int(values_.size()) <= column) values_.resize(std::size_t(column) + 1);
    std::vector<decimal::Decimal>& cells = values_[std::size_t(column)];
    if (int(cells.size()) < row) cells.resize(std::size_t(row));
    // A second value for the same place replaces the first.
    cells[std::size_t(row - 1)] = value;
    rows_ = std::max(rows_, row);
    columns_ = std::max(columns_, column);
}

// Grows the sheet before storing, so each heading and value has its row and column. The first step
// that fails ends it, and finish then clears the sheet.
bool GridPlacer::apply() {
    if (rows_ > 0 && !sheet_.growTo(rows_, 0, model::GrowPlace::RowSide)) return false;
    if (columns_ > 0 && !sheet_.growTo(0, columns_, model::GrowPlace::ColumnSide)) return false;
    for (int r = 1; r <= rows_; ++r)
        if (rowHeadingSet_[std::size_t(r)] && !sheet_.storeRowHeading(r, rowHeadings_[std::size_t(r)])) return false;
    for (int c = 1; c <= columns_; ++c)
        if (headingSet_[std::size_t(c)] && !sheet_.storeColumnHeadings(c, headingLines_[std::size_t(c)])) return false;
    for (std::size_t c = 1; c < values_.size(); ++c)
        if (!values_[c].empty()) sheet_.storeColumnValues(int(c), values_[c]);
    // Storing column values gives no result that is looked at here, so the memory flag speaks for
    // those steps.
    return sheet_.memory().flags.allocationOk;
}

namespace {
std::string Counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
std::string RowsBeyond(int rows) {
    return Counted(rows, "row", "rows") + " beyond row " + std::to_string(model::MAX_ROWS);
}
std::string ColumnsBeyond(int columns) {
    return Counted(columns, "column", "columns") + " beyond column " + std::to_string(model::MAX_COLUMNS);
}
}  // namespace

std::vector<std::string> LeftOutPhrases(const LeftOut& leftOut) {
    std::vector<std::string> phrases;
    if (leftOut.rows > 0) phrases.push_back(RowsBeyond(leftOut.rows) + " left out");
    if (leftOut.columns > 0) phrases.push_back(ColumnsBeyond(leftOut.columns) + " left out");
    if (leftOut.texts > 0) phrases.push_back(Counted(leftOut.texts, "text", "texts") + " among the values left out");
    if (leftOut.outOfRange > 0)
        phrases.push_back(Counted(leftOut.outOfRange, "number", "numbers") + " beyond 14 digits written as ERROR");
    if (leftOut.delimiterGuessed != 0)
        phrases.push_back(std::string("fields parted by ") +
                          (leftOut.delimiterGuessed == ';'    ? "semicolons"
                           : leftOut.delimiterGuessed == '\t' ? "tabs"
                                                              : "bars") +
                          (leftOut.decimalComma ? " with decimal commas" : "") + ", as the file shows");
    if (leftOut.charactersChanged > 0)
        phrases.push_back(Counted(leftOut.charactersChanged, "character", "characters") +
                          " the sheet cannot hold written in their nearest form");
    if (leftOut.cornerTexts > 0)
        phrases.push_back(Counted(leftOut.cornerTexts, "text", "texts") +
                          " in the table's corner, above the row headings, left out");
    if (leftOut.textsAbove > 0)
        phrases.push_back(Counted(leftOut.textsAbove, "text", "texts") + " above the table left out");
    if (leftOut.textsCut > 0)
        phrases.push_back(Counted(leftOut.textsCut, "heading", "headings") + " made one line of at most " +
                          std::to_string(model::MAX_WIDTH) + " characters");
    if (leftOut.numbersFromTexts > 0)
        phrases.push_back(Counted(leftOut.numbersFromTexts, "number", "numbers") + " kept as texts read as numbers");
    if (leftOut.hidden > 0)
        phrases.push_back(Counted(leftOut.hidden, "cell", "cells") + " hidden under merged cells left out");
    return phrases;
}

std::string LeftOutNotice(const LeftOut& leftOut) {
    std::string notice = LinesLeftOut(leftOut);
    LeftOut rest = leftOut;
    rest.rows = 0;
    rest.columns = 0;
    for (const std::string& phrase : LeftOutPhrases(rest)) notice += (notice.empty() ? "" : "; ") + phrase;
    return notice;
}

// Speaks only of rows and columns, joined so that "left out" appears once; texts and numbers out
// of range are not mentioned, and the result is empty when no line was lost.
std::string LinesLeftOut(const LeftOut& leftOut) {
    if (leftOut.rows > 0 && leftOut.columns > 0)
        return RowsBeyond(leftOut.rows) + " and " + ColumnsBeyond(leftOut.columns) + " left out";
    if (leftOut.rows > 0) return RowsBeyond(leftOut.rows) + " left out";
    if (leftOut.columns > 0) return ColumnsBeyond(leftOut.columns) + " left out";
    return {};
}

}  // namespace formats
