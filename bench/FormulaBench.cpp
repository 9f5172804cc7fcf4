// The formula subsystem at the worksheet's largest: compiling every formula of a 255 by 70 sheet
// (as after reading it from a file), and recalculating a full budget-like sheet.
#include <benchmark/benchmark.h>

#include <string>

#include "decimal/NumberFormat.h"
#include "formula/Formulas.h"
#include "model/Model.h"

namespace {

std::string Row(int r) { return "R" + std::to_string(r); }
std::string Column(int c) { return "C" + std::to_string(c); }

void Headings(model::Model& model) {
    model::Worksheet& sheet = model.sheet;
    sheet.growTo(model::MAX_ROWS, model::MAX_COLUMNS, model::GrowPlace::CellArea);
    for (int r = 1; r <= model::MAX_ROWS; ++r) sheet.storeRowHeading(r, Row(r));
    for (int c = 1; c <= model::MAX_COLUMNS; ++c) sheet.storeColumnHeadings(c, {Column(c), "", ""});
}

// Every row and column has a formula naming several headings and a keyword.
void BM_CompileAllFormulas(benchmark::State& state) {
    model::Model model{model::PoolSizes{}};
    formula::Formulas formulas(model);
    Headings(model);
    model::Worksheet& sheet = model.sheet;
    for (int r = 1; r <= model::MAX_ROWS; ++r) {
        const int a = r > 2 ? r - 1 : r + 1;
        const int b = r > 2 ? r - 2 : r + 2;
        sheet.rows[std::size_t(r)].formulaSource =
            model.memory.text.store(Row(a) + " + " + Row(b) + " * 1.5 + @Prev " + Row(a));
    }
    for (int c = 1; c <= model::MAX_COLUMNS; ++c) {
        const int a = c > 2 ? c - 1 : c + 1;
        const int b = c > 2 ? c - 2 : c + 2;
        sheet.columns[std::size_t(c)].formulaSource =
            model.memory.text.store(Column(a) + " - " + Column(b) + " + @Cum " + Column(a));
    }
    int errors = 0;
    const auto countError = [&](const formula::CompileError&, formula::Axis, int) { ++errors; };
    for (auto _ : state) {
        formulas.compileAll(nullptr, countError);
        benchmark::DoNotOptimize(sheet.rows[255].formula);
    }
    state.counters["formulas"] = model::MAX_ROWS + model::MAX_COLUMNS;
    state.counters["errors"] = errors;
    state.counters["percent_full"] = model.memory.percentFull();
}
BENCHMARK(BM_CompileAllFormulas)->Unit(benchmark::kMillisecond);

// Values in 200 rows, 50 rows of formulas mixing headings, numbers and "@Grow", and a total
// column.
void BM_RecalculateFullSheet(benchmark::State& state) {
    model::Model model{model::PoolSizes{}};
    formula::Formulas formulas(model);
    Headings(model);
    model::Worksheet& sheet = model.sheet;
    for (int r = 1; r <= 200; ++r)
        for (int c = 1; c < model::MAX_COLUMNS; ++c)
            sheet.setCell(r, c, decimal::parseDecimal(std::to_string(r * 7 + c) + ".25"));
    formula::CursorPlace place;
    place.side = formula::CursorPlace::Side::Rows;
    for (int r = 201; r <= 250; ++r) {
        place.row = r;
        const std::string text = r % 5 == 0 ? "@Grow by 5%" : Row(r - 200) + " * 1.1 + " + Row(r - 150) + " - 3";
        formulas.storeFormula(formula::Axis::Row, r, text, place);
    }
    place.side = formula::CursorPlace::Side::Columns;
    place.column = model::MAX_COLUMNS;
    formulas.storeFormula(formula::Axis::Column, model::MAX_COLUMNS, "@Total", place);
    for (auto _ : state) {
        formulas.recalculate(true, false);
        benchmark::DoNotOptimize(sheet.cellAt(250, 70));
    }
    state.counters["cells"] = model::MAX_ROWS * model::MAX_COLUMNS;
}
BENCHMARK(BM_RecalculateFullSheet)->Unit(benchmark::kMillisecond);

}  // namespace
