#include "FullSheet.h"

#include <string>

#include "decimal/NumberFormat.h"
#include "files/SpreadsheetFile.h"
#include "print/PrintOptions.h"
#include "shell/Blocks.h"

namespace bench_support {

void BuildFullSheet(model::Model& model) {
    model::Worksheet& sheet = model.sheet;
    model::TextHeap& text = model.memory.text;
    sheet.growTo(model::MAX_ROWS, model::MAX_COLUMNS, model::GrowPlace::CellArea);
    for (int c = 1; c < model::MAX_COLUMNS; ++c) sheet.storeColumnHeadings(c, {"C" + std::to_string(c), "", ""});
    sheet.storeColumnHeadings(model::MAX_COLUMNS, {"Total", "", ""});
    sheet.columns[model::MAX_COLUMNS].formulaSource = text.store("@Total");
    for (int r = 1; r <= model::MAX_ROWS; ++r) {
        sheet.storeRowHeading(r, "Row" + std::to_string(r));
        if (r <= VALUE_ROWS) {
            for (int c = 1; c < model::MAX_COLUMNS; ++c)
                sheet.setCell(r, c, decimal::parseDecimal(std::to_string((r * 37 + c * 11) % 1000) + ".25"));
            continue;
        }
        const int k = r - VALUE_ROWS;
        if (k % 2 == 1) {
            sheet.setCell(r, 1, decimal::parseDecimal("1000"));
            sheet.rows[std::size_t(r)].formulaSource = text.store("@Grow by " + std::to_string(k % 9 + 1) + "%");
        } else {
            sheet.rows[std::size_t(r)].formulaSource =
                text.store("Row" + std::to_string(k) + " * 1.1 + Row" + std::to_string(k + 50) + " - 3");
        }
    }
}

std::vector<std::uint8_t> FullSheetFile() {
    model::Model model{model::PoolSizes{}};
    BuildFullSheet(model);
    print::PrintOptions printOptions{};
    print::resetPrintOptions(printOptions);
    shell::MemoryBlocks blocks;
    if (files::WriteSpreadsheet(blocks, {model.sheet, printOptions})) return {};
    return blocks.bytes();
}

}  // namespace bench_support
