// The undo history on the full worksheet: storing a value with its recalculation (the anchor),
// the same with the history's step after it, and an undo with its redo. The memory a step costs
// is reported as a counter.
#include <benchmark/benchmark.h>

#include "FullSheet.h"
#include "decimal/NumberFormat.h"
#include "formula/Formulas.h"
#include "model/UndoHistory.h"

namespace {

struct FullSheetWithFormulas {
    model::Model model{model::PoolSizes{}};
    formula::Formulas formulas{model};
    int stored = 0;

    FullSheetWithFormulas() {
        bench_support::BuildFullSheet(model);
        formulas.compileAll();
        formulas.recalculate(true, false);
    }
    // A value typed into one of the value rows, as Design/Edit stores it, and the recalculation
    // (unless it is set to manual).
    void StoreValue(bool recalculate = true) {
        const int row = 1 + stored % bench_support::VALUE_ROWS;
        const int column = 1 + stored / bench_support::VALUE_ROWS % (model::MAX_COLUMNS - 1);
        formula::CursorPlace place;
        place.row = row;
        place.column = column;
        formulas.storeValue(place, row, column, decimal::parseDecimal(std::to_string(++stored % 997) + ".5"));
        if (recalculate) formulas.recalculate(false, false);
    }
};

void BM_StoreValueOnFullSheet(benchmark::State& state) {
    FullSheetWithFormulas sheet;
    for (auto _ : state) sheet.StoreValue();
}
BENCHMARK(BM_StoreValueOnFullSheet)->Unit(benchmark::kMicrosecond);

// The step alone, after each store with its recalculation.
void BM_HistoryStepAfterStore(benchmark::State& state) {
    FullSheetWithFormulas sheet;
    model::UndoHistory history;
    history.reset(sheet.model);
    const std::size_t empty = history.bytes();
    for (auto _ : state) {
        state.PauseTiming();
        sheet.StoreValue();
        state.ResumeTiming();
        history.record(sheet.model, "value");
    }
    state.counters["bytes_per_step"] = double(history.bytes() - empty) / double(history.undoable());
}
BENCHMARK(BM_HistoryStepAfterStore)->Unit(benchmark::kMicrosecond);

// With recalculation set to manual the change is the store alone: the change and its step.
void BM_StoreWithoutRecalculationAndStep(benchmark::State& state) {
    FullSheetWithFormulas sheet;
    model::UndoHistory history;
    history.reset(sheet.model);
    for (auto _ : state) {
        sheet.StoreValue(false);
        history.record(sheet.model, "value");
    }
}
BENCHMARK(BM_StoreWithoutRecalculationAndStep)->Unit(benchmark::kMicrosecond);

// A key that changes nothing (a cursor move) still has the Working Copy compared with the last
// state recorded.
void BM_HistoryCheckWithoutChange(benchmark::State& state) {
    FullSheetWithFormulas sheet;
    model::UndoHistory history;
    history.reset(sheet.model);
    for (auto _ : state) benchmark::DoNotOptimize(history.record(sheet.model, "nothing"));
}
BENCHMARK(BM_HistoryCheckWithoutChange)->Unit(benchmark::kMicrosecond);

void BM_UndoAndRedoOnFullSheet(benchmark::State& state) {
    FullSheetWithFormulas sheet;
    model::UndoHistory history;
    history.reset(sheet.model);
    sheet.StoreValue();
    history.record(sheet.model, "value");
    for (auto _ : state) {
        history.undo(sheet.model);
        history.redo(sheet.model);
    }
}
BENCHMARK(BM_UndoAndRedoOnFullSheet)->Unit(benchmark::kMicrosecond);

}  // namespace
