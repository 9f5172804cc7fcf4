// Fuzz target for the formula compiler and evaluator: each line of the input is stored as a row
// or column formula of a small worksheet, which is then recalculated; every cell is translated
// into a workbook's cell formula; then every formula is taken away again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formula/CellFormulas.h"
#include "formula/Formulas.h"
#include "model/Model.h"

namespace {

// Fills rows 1 to 4 of columns 1 to 3 with row * 10 + column, so row 2, column 3 holds 23. Row 5
// and column 4 get headings but no values here.
void Build(model::Model& model) {
    model::Worksheet& sheet = model.sheet;
    sheet.growTo(5, 4, model::GrowPlace::CellArea);
    const char* rows[] = {"Sales", "  East", "  West", "Costs", "Total"};
    for (int r = 1; r <= 5; ++r) sheet.storeRowHeading(r, rows[r - 1]);
    sheet.storeColumnHeadings(1, {"Jan", "", ""});
    sheet.storeColumnHeadings(2, {"Feb", "", ""});
    sheet.storeColumnHeadings(3, {"Mar", "", ""});
    sheet.storeGroupHeading(2, 1, 3, "Q1", [](int, int, int) { return false; });
    sheet.storeColumnHeadings(4, {"Sum", "", ""});
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c) sheet.setCell(r, c, decimal::parseDecimal(std::to_string(r * 10 + c)));
    // Variables are numbered from 1, so a count of 1 goes with entry 1.
    sheet.variableCount = 1;
    sheet.variables[1].name = model.memory.text.store("Rate");
    sheet.variables[1].value = decimal::parseDecimal("5");
    sheet.variables[1].format = decimal::FORMAT_PERCENT;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    model::Model model{model::PoolSizes{4000, 64}};
    formula::Formulas formulas(model);
    Build(model);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    // The <= lets empty input still give one empty line, as does a newline at the very end. With
    // "A\nB" start goes 0, 2, 4 and the loop stops, since 4 is past the size of 3.
    for (std::size_t start = 0; start <= input.size() && lines.size() < 6;) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        // Only the first 254 bytes of a line are kept; the rest is dropped, because start moves on
        // past the newline.
        lines.emplace_back(input.substr(start, std::min<std::size_t>(end - start, 254)));
        start = end + 1;
    }
    formula::CursorPlace place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool onRow = i % 2 == 0;
        // Even lines go to rows 3, 4 and 5 and odd ones to columns 2, 3 and 4. The limit of six
        // lines therefore keeps each number inside the sheet that Build made.
        const int number = onRow ? int(i / 2) + 3 : int(i / 2) + 2;
        place.side = onRow ? formula::CursorPlace::Side::Rows : formula::CursorPlace::Side::Columns;
        place.row = onRow ? number : 1;
        place.column = onRow ? 1 : number;
        formulas.storeFormula(onRow ? formula::Axis::Row : formula::Axis::Column, number, lines[i], place);
        // Set back after each store, so that a shortage met by one line is not carried into the
        // recalculation or the lines after it.
        model.memory.flags.allocationOk = true;
        formulas.recalculate(true, false);
    }
    {
        formula::CellFormulas cellFormulas(
            model, formulas.evaluator(),
            {[](int row, int column, bool) { return std::to_string(row) + ":" + std::to_string(column); },
             [](int variable) { return "v" + std::to_string(variable); }});
        std::string text;
        // Both loops start at 0 and go one past the count, so the translation is also asked for
        // places outside the numbered cells.
        for (int row = 0; row <= model.sheet.rowCount + 1; ++row)
            for (int column = 0; column <= model.sheet.columnCount + 1; ++column)
                cellFormulas.translate(row, column, text);
    }
    // The numbering must match the storing loop above, or some formulas would stay. The place
    // passed is still the one left by the last line stored.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool onRow = i % 2 == 0;
        const int number = onRow ? int(i / 2) + 3 : int(i / 2) + 2;
        formulas.storeFormula(onRow ? formula::Axis::Row : formula::Axis::Column, number, "", place);
        model.memory.flags.allocationOk = true;
    }
    formulas.recalculate(true, false);
    return 0;
}
