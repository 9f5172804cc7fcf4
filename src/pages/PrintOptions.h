#pragma once
// The print options of the Working Copy: edited on the Print Options screen, used by printing,
// and kept in the spreadsheet file as a 380-byte record.
#include <array>
#include <cstdint>
#include <string>

namespace pages {

inline constexpr std::size_t PRINT_OPTIONS_BYTES = 380;
inline constexpr const char* DEFAULT_PRINT_TO = "PRINTER";

struct PrintOptions {
    std::string headingLine1;                // up to 80 characters
    std::string headingLine2;                // up to 80 characters
    std::string printTo = DEFAULT_PRINT_TO;  // up to 80 characters
    bool pauseBetweenPages = false;
    std::int16_t linesPerPage = 66;  // 0: one continuous page
    std::uint16_t pageWidth = 80;    // at most 240
    std::string controlCodesOn;      // up to 60 characters
    std::string controlCodesOff;     // up to 60 characters
    std::uint8_t viewToPrint = 0;    // 1 to 4, 0 for the whole spreadsheet
    bool printVariables = false;
    bool printFormulas = false;
    bool printPageNumbers = true;

    bool operator==(const PrintOptions&) const = default;
};

void resetPrintOptions(PrintOptions& options);

// The record as the spreadsheet file holds it, and back; strings longer than their fields are cut.
std::array<std::uint8_t, PRINT_OPTIONS_BYTES> EncodePrintOptions(const PrintOptions& options);
PrintOptions DecodePrintOptions(const std::array<std::uint8_t, PRINT_OPTIONS_BYTES>& record);

}  // namespace pages
