// The worksheet at its largest: growing a new one to 255 rows by 70 columns and filling every
// cell, and reading every cell back.
#include <benchmark/benchmark.h>

#include "decimal/NumberFormat.h"
#include "model/Model.h"

namespace {

void BM_GrowAndFillWholeSheet(benchmark::State& state) {
    model::Model model{model::PoolSizes{}};
    // Parsed once, ahead of the loop, so that the figure is for growing and storing only.
    const decimal::Decimal value = decimal::parseDecimal("1234.5");
    for (auto _ : state) {
        // Each pass starts from a new worksheet; without this, every pass after the first would
        // only overwrite cells in a sheet already at full size.
        model.sheet.newWorksheet();
        model.sheet.growTo(model::MAX_ROWS, model::MAX_COLUMNS, model::GrowPlace::CellArea);
        for (int c = 1; c <= model::MAX_COLUMNS; ++c)
            for (int r = 1; r <= model::MAX_ROWS; ++r) model.sheet.setCell(r, c, value);
        benchmark::DoNotOptimize(model.sheet.cellAt(255, 70));
    }
    // Read after the last pass, while the sheet is still full.
    state.counters["percent_full"] = model.memory.percentFull();
    state.counters["cells"] = model::MAX_ROWS * model::MAX_COLUMNS;
}
BENCHMARK(BM_GrowAndFillWholeSheet)->Unit(benchmark::kMicrosecond);

void BM_CellAtEveryCell(benchmark::State& state) {
    model::Model model{model::PoolSizes{}};
    // The sheet is grown but no value is stored, so this times reading cells that were never set.
    model.sheet.growTo(model::MAX_ROWS, model::MAX_COLUMNS, model::GrowPlace::CellArea);
    for (auto _ : state) {
        // Counting the blanks uses the result of every read, which keeps the compiler from
        // dropping the calls.
        int blanks = 0;
        for (int c = 1; c <= model::MAX_COLUMNS; ++c)
            for (int r = 1; r <= model::MAX_ROWS; ++r) blanks += model.sheet.cellAt(r, c).isBlank() ? 1 : 0;
        benchmark::DoNotOptimize(blanks);
    }
    // One item is one cell: 255 by 70 gives 17,850 for each pass.
    state.SetItemsProcessed(state.iterations() * model::MAX_ROWS * model::MAX_COLUMNS);
}
BENCHMARK(BM_CellAtEveryCell)->Unit(benchmark::kMicrosecond);

}  // namespace
