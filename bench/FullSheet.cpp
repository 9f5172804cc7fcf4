#include "FullSheet.h"

#include "decimal/NumberFormat.h"
#include "formats/SpreadsheetFile.h"
#include "pages/PrintOptions.h"
#include "formats/Blocks.h"

namespace bench_support {
namespace {

// Every line of the sheet is described once here, for both programs.
std::string ValueText(int row, int column) { return std::to_string((row * 37 + column * 11) % 1000) + ".25"; }
bool IsGrowRow(int k) { return k % 2 == 1; }  // k: the formula row's number after the value rows
int GrowPercent(int k) { return k % 9 + 1; }
// The arithmetic rows read the value row of their own number and one a quarter of the values on.
int SecondRow(const SheetSize& size, int k) { return k + size.valueRows() / 4; }
constexpr const char* GROW_START = "1000";

std::string ScColumn(int column) {  // 1 is A, 27 is AA
    std::string name;
    for (int n = column; n > 0; n = (n - 1) / 26) name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}
std::string ScCell(int row, int column) { return ScColumn(column) + std::to_string(row - 1); }

}  // namespace

void BuildFullSheet(model::Model& model, SheetSize size) {
    model::Worksheet& sheet = model.sheet;
    model::TextHeap& text = model.memory.text;
    const int totalColumn = size.columns;
    sheet.growTo(size.rows, size.columns, model::GrowPlace::CellArea);
    for (int c = 1; c < totalColumn; ++c) sheet.storeColumnHeadings(c, {"C" + std::to_string(c), "", ""});
    sheet.storeColumnHeadings(totalColumn, {"Total", "", ""});
    sheet.columns[std::size_t(totalColumn)].formulaSource = text.store("@Total");
    for (int r = 1; r <= size.rows; ++r) {
        sheet.storeRowHeading(r, "Row" + std::to_string(r));
        if (r <= size.valueRows()) {
            for (int c = 1; c < totalColumn; ++c) sheet.setCell(r, c, decimal::parseDecimal(ValueText(r, c)));
            continue;
        }
        const int k = r - size.valueRows();
        if (IsGrowRow(k)) {
            sheet.setCell(r, 1, decimal::parseDecimal(GROW_START));
            sheet.rows[std::size_t(r)].formulaSource = text.store("@Grow by " + std::to_string(GrowPercent(k)) + "%");
        } else {
            sheet.rows[std::size_t(r)].formulaSource =
                text.store("Row" + std::to_string(k) + " * 1.1 + Row" + std::to_string(SecondRow(size, k)) + " - 3");
        }
    }
}

std::vector<std::uint8_t> FullSheetFile(SheetSize size) {
    model::Model model{model::PoolSizes{}};
    BuildFullSheet(model, size);
    pages::PrintOptions printOptions{};
    pages::resetPrintOptions(printOptions);
    formats::MemoryBlocks blocks;
    if (formats::WriteSpreadsheet(blocks, {model.sheet, printOptions})) return {};
    return blocks.bytes();
}

// A growth row starts from its first cell and grows each next one; an arithmetic row computes
// each cell from the two rows' cells in its column, its total among them (its row formula wins
// over the total column's); the total column adds the other rows' cells.
std::string FullSheetScCommands(SheetSize size) {
    std::string commands;
    const auto let = [&](int row, int column, const std::string& expression) {
        commands += "let " + ScCell(row, column) + " = " + expression + "\n";
    };
    const int totalColumn = size.columns;
    for (int r = 1; r <= size.rows; ++r) {
        const int k = r - size.valueRows();
        for (int c = 1; c <= totalColumn; ++c) {
            if (c == totalColumn && (k <= 0 || IsGrowRow(k))) {
                let(r, c, "@sum(" + ScCell(r, 1) + ":" + ScCell(r, totalColumn - 1) + ")");
            } else if (k <= 0) {
                let(r, c, ValueText(r, c));
            } else if (IsGrowRow(k)) {
                const std::string before = ScCell(r, c - 1);
                const std::string rate = "0.0" + std::to_string(GrowPercent(k));
                let(r, c, c == 1 ? GROW_START : before + "+" + before + "*" + rate);
            } else {
                let(r, c, ScCell(k, c) + "*1.1+" + ScCell(SecondRow(size, k), c) + "-3");
            }
        }
    }
    return commands;
}

}  // namespace bench_support
