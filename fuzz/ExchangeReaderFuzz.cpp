// Feeds arbitrary bytes to the DIF, SYLK and CSV readers (the first byte chooses which): they must
// read or stop without crashing, hanging, or reading or writing outside any buffer, and leave a
// worksheet whose counts are within the sheet's limits.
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
    switch (data[0] % 4) {
        case 0: formats::ReadDif(blocks, model.sheet); break;
        case 1: formats::ReadSylk(blocks, model.sheet); break;
        default: {
            formats::CsvOptions options;
            options.valuesOnly = data[0] % 4 == 3;
            options.delimiter = data[0] >= 128 ? ';' : ',';
            formats::ReadCsv({reinterpret_cast<const char*>(data) + 1, size - 1}, model.sheet, options);
        }
    }
    const model::Worksheet& sheet = model.sheet;
    if (sheet.rowCount > model::MAX_ROWS || sheet.columnCount > model::MAX_COLUMNS ||
        sheet.headingLineCount > model::MAX_HEADING_LINES)
        std::abort();
    return 0;
}
