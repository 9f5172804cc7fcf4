#pragma once
// The printer information file, "printers.lc": the printers setup offers and, for each, the
// printer description it writes into the program. Also its writer, for the build and the tests.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/ConfigBlock.h"

namespace setup {

inline constexpr std::string_view PRINTER_INFO_FILE = "printers.lc";
inline constexpr std::size_t PRINTERS_OFFERED = 25;
inline constexpr std::size_t PRINTER_NAME_SHOWN = 80;

struct PrinterEntry {
    std::string name;
    std::uint8_t kind = 0;
    std::size_t block = 0;  // where its description block (its size first) starts in the file
};

struct PrinterInfo {
    std::vector<PrinterEntry> printers;  // the ones offered, names cut to what is shown
    std::vector<std::uint8_t> bytes;
    std::size_t descriptionsStart = 0;
};

// Nothing when the magic, the version or the printer list is wrong. Only the printers whose
// descriptions are whole in the file are offered.
std::optional<PrinterInfo> ReadPrinterInfo(std::vector<std::uint8_t> bytes);

// Where a description starts before a printer information file changes it: the identity table
// and an empty sequence area, except bytes 257 and 258.
console::PrinterDescription BaseDescription();

// The description of printer `index` (0 for the first); a block shorter than its parts, or cut
// off by the file's end, leaves the rest of the description as the base has it.
console::PrinterDescription DescriptionOf(const PrinterInfo& info, std::size_t index);

// A printer as the readable source gives it.
struct PrinterSource {
    std::string name;
    std::uint8_t kind = 0;
    console::PrinterDescription description = BaseDescription();
};

std::vector<std::uint8_t> EncodePrinterInfo(const std::vector<PrinterSource>& printers);

// The readable source: "printer NAME", "kind N", "map CODE BYTE" and "sequence CODE BYTE...",
// numbers in decimal or 0x hex, "#" to the line's end a comment. On an error, `error` says which
// line and why.
std::optional<std::vector<PrinterSource>> ParsePrinterSource(std::string_view text, std::string& error);

}  // namespace setup
