// Feeds arbitrary bytes to the DIF, SYLK and CSV readers (the first byte chooses which, and whether
// DIF and SYLK are placed as this program's grid or as another program's table, with a layout
// worked out or partly chosen): they must read or stop without crashing, hanging, or reading or
// writing outside any buffer, and leave a worksheet whose counts are within the sheet's limits.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/Csv.h"
#include "formats/ExchangeFiles.h"
#include "model/Model.h"
#include "formats/Blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    model::Model model(model::PoolSizes{8000, 300});  // small pools, so that shortage is reached too
    formats::MemoryBlocks blocks(std::vector<std::uint8_t>(data + 1, data + size));
    // Bits 2 to 4: as another program's table, and what of its layout is chosen.
    const bool table = (data[0] & 0x04) != 0;
    formats::LayoutChoice choice;
    if ((data[0] & 0x08) != 0) choice.headingLines = (data[0] >> 5) & 0x03;
    if ((data[0] & 0x10) != 0) choice.rowHeadings = (data[0] & 0x80) != 0;
    switch (data[0] % 4) {
        case 0: formats::ReadDif(blocks, model.sheet, nullptr, table ? &choice : nullptr); break;
        case 1: formats::ReadSylk(blocks, model.sheet, nullptr, table ? &choice : nullptr); break;
        default: {
            formats::CsvOptions options;
            options.valuesOnly = data[0] % 4 == 3;
            options.delimiter = data[0] >= 128 ? ';' : ',';
            options.layout = choice;
            formats::ReadCsv({reinterpret_cast<const char*>(data) + 1, size - 1}, model.sheet, options);
        }
    }
    const model::Worksheet& sheet = model.sheet;
    if (sheet.rowCount > model::MAX_ROWS || sheet.columnCount > model::MAX_COLUMNS ||
        sheet.headingLineCount > model::MAX_HEADING_LINES)
        std::abort();
    return 0;
}
