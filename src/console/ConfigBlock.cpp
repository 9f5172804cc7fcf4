#include "console/ConfigBlock.h"

#include "console/DisplayTables.h"

namespace console {

// Codes 176 to 225 are the program's line-drawing codes: they print as the characters they show
// as, except the double vertical line, which the printer gets as a single one.
PrinterDescription ShippedPrinterDescription() {
    PrinterDescription description{};
    for (int c = 0; c < 256; ++c) description[std::size_t(c)] = std::uint8_t(c);
    for (int c = 176; c <= 225; ++c) description[std::size_t(c)] = DisplayCode(std::uint8_t(c));
    description[0xBE] = 0xB5;
    return description;
}

}  // namespace console
