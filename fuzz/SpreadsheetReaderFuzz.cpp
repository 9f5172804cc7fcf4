// Feeds arbitrary bytes to the spreadsheet reader, and to consolidation into the sheet it read:
// each must refuse or read them without crashing and without reading or writing outside any
// buffer.
#include <cstdint>
#include <vector>

#include "files/SpreadsheetFile.h"
#include "model/Model.h"
#include "print/PrintOptions.h"
#include "shell/Blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    model::Model model(model::PoolSizes{8000, 300});  // small pools, so that shortage is reached too
    print::PrintOptions options;
    print::resetPrintOptions(options);
    shell::MemoryBlocks blocks(std::vector<std::uint8_t>(data, data + size));
    files::ReadSpreadsheet(blocks, {model.sheet, options});
    files::ConsolidateSpreadsheet(blocks, model.sheet);
    return 0;
}
