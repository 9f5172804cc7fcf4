/*
 * Packs PrintOptions into a fixed-size record and unpacks it again. A string is a length byte
 * followed by its characters, a number is two bytes with the low byte first, and a switch is one
 * byte. Both directions share one table of offsets, so a field must be changed in both or stored
 * records no longer read back.
 */
#include "pages/PrintOptions.h"

#include <algorithm>

namespace pages {
namespace {

using Record = std::array<std::uint8_t, PRINT_OPTIONS_BYTES>;

// Field offsets and the most characters each string field holds.
constexpr std::size_t HEADING_1 = 0, HEADING_2 = 82, PRINT_TO = 164, PAUSE = 246, LINES = 248, WIDTH = 250,
                      CODES_ON = 252, CODES_OFF = 314, VIEW = 376, VARIABLES = 377, FORMULAS = 378, PAGE_NUMBERS = 379;
// With its length byte, HEADING_1 fills bytes 0 to 80; byte 81 stays spare before HEADING_2 at 82.
constexpr std::size_t LINE_CHARACTERS = 80, CODE_CHARACTERS = 60;

void PutString(Record& record, std::size_t at, std::size_t capacity, const std::string& text) {
    const std::size_t length = std::min(text.size(), capacity);
    record[at] = std::uint8_t(length);
    std::copy_n(text.begin(), length, record.begin() + std::ptrdiff_t(at + 1));
}

std::string GetString(const Record& record, std::size_t at, std::size_t capacity) {
    // A length byte above the capacity is cut: 200 in a heading yields 80 characters, not bytes of
    // the next field.
    const std::size_t length = std::min<std::size_t>(record[at], capacity);
    return std::string(record.begin() + std::ptrdiff_t(at + 1), record.begin() + std::ptrdiff_t(at + 1 + length));
}

void PutWord(Record& record, std::size_t at, std::uint16_t value) {
    // 300 is stored as 44 and 1, which GetWord joins again as 44 | 1 << 8.
    record[at] = std::uint8_t(value);
    record[at + 1] = std::uint8_t(value >> 8);
}

std::uint16_t GetWord(const Record& record, std::size_t at) { return std::uint16_t(record[at] | record[at + 1] << 8); }

}  // namespace

void resetPrintOptions(PrintOptions& options) { options = PrintOptions{}; }

Record EncodePrintOptions(const PrintOptions& options) {
    // Starts zeroed, so spare bytes and the space behind short strings are 0 and equal options
    // give equal records.
    Record record{};
    PutString(record, HEADING_1, LINE_CHARACTERS, options.headingLine1);
    PutString(record, HEADING_2, LINE_CHARACTERS, options.headingLine2);
    PutString(record, PRINT_TO, LINE_CHARACTERS, options.printTo);
    record[PAUSE] = options.pauseBetweenPages ? 1 : 0;
    PutWord(record, LINES, std::uint16_t(options.linesPerPage));
    PutWord(record, WIDTH, options.pageWidth);
    PutString(record, CODES_ON, CODE_CHARACTERS, options.controlCodesOn);
    PutString(record, CODES_OFF, CODE_CHARACTERS, options.controlCodesOff);
    record[VIEW] = options.viewToPrint;
    record[VARIABLES] = options.printVariables ? 1 : 0;
    record[FORMULAS] = options.printFormulas ? 1 : 0;
    record[PAGE_NUMBERS] = options.printPageNumbers ? 1 : 0;
    return record;
}

PrintOptions DecodePrintOptions(const Record& record) {
    PrintOptions options;
    options.headingLine1 = GetString(record, HEADING_1, LINE_CHARACTERS);
    options.headingLine2 = GetString(record, HEADING_2, LINE_CHARACTERS);
    options.printTo = GetString(record, PRINT_TO, LINE_CHARACTERS);
    // Only 1 reads as true; 0 and 2 to 255 give false.
    options.pauseBetweenPages = record[PAUSE] == 1;
    // The cast restores the sign: -1 is stored as 255, 255, read as 65535 and turned back into -1.
    options.linesPerPage = std::int16_t(GetWord(record, LINES));
    options.pageWidth = GetWord(record, WIDTH);
    options.controlCodesOn = GetString(record, CODES_ON, CODE_CHARACTERS);
    options.controlCodesOff = GetString(record, CODES_OFF, CODE_CHARACTERS);
    options.viewToPrint = record[VIEW];
    options.printVariables = record[VARIABLES] == 1;
    options.printFormulas = record[FORMULAS] == 1;
    options.printPageNumbers = record[PAGE_NUMBERS] == 1;
    return options;
}

}  // namespace pages
