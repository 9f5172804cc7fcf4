// Feeds arbitrary bytes to the spreadsheet reader, and to consolidation into the sheet it read:
// each must refuse or read them without crashing and without reading or writing outside any
// buffer.
#include <cstdint>
#include <vector>

#include "formats/SpreadsheetFile.h"
#include "model/Model.h"
#include "pages/PrintOptions.h"
#include "formats/Blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    model::Model model(model::PoolSizes{8000, 300});  // small pools, so that shortage is reached too
    pages::PrintOptions options;
    pages::resetPrintOptions(options);
    formats::MemoryBlocks blocks(std::vector<std::uint8_t>(data, data + size));
    formats::ReadSpreadsheet(blocks, {model.sheet, options});
    formats::ConsolidateSpreadsheet(blocks, model.sheet);
    return 0;
}
