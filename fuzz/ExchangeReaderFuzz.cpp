// Feeds arbitrary bytes to the DIF and SYLK readers (the first byte chooses which): they must
// read or stop without crashing, hanging, or reading or writing outside any buffer, and leave a
// worksheet whose counts are within the sheet's limits.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/ExchangeFiles.h"
#include "model/Model.h"
#include "shell/Blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    model::Model model(model::PoolSizes{8000, 300});  // small pools, so that shortage is reached too
    shell::MemoryBlocks blocks(std::vector<std::uint8_t>(data + 1, data + size));
    if (data[0] % 2 == 0)
        files::ReadDif(blocks, model.sheet);
    else
        files::ReadSylk(blocks, model.sheet);
    const model::Worksheet& sheet = model.sheet;
    if (sheet.rowCount > model::MAX_ROWS || sheet.columnCount > model::MAX_COLUMNS ||
        sheet.headingLineCount > model::MAX_HEADING_LINES)
        std::abort();
    return 0;
}
