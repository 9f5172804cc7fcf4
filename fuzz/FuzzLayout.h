#pragma once
// What the first byte of a fuzz input says of the table's layout, as the reader targets take it:
// bit 3 chooses the heading lines (bits 4 and 5 how many), bit 2 the row headings (bit 1 whether).
#include <cstdint>

#include "formats/Exchange.h"

namespace fuzzsupport {

inline formats::LayoutChoice LayoutOf(std::uint8_t first) {
    formats::LayoutChoice choice;
    if ((first & 0x08) != 0) choice.headingLines = (first >> 4) & 0x03;
    if ((first & 0x04) != 0) choice.rowHeadings = (first & 0x02) != 0;
    return choice;
}

}  // namespace fuzzsupport
