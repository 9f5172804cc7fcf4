// The formula subsystem at the worksheet's largest: compiling every formula of a 255 by 70 sheet
// (as after reading it from a file), recalculating a full budget-like sheet, and a structure
// command on it (which compiles every formula again and recalculates).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "decimal/NumberFormat.h"
#include "formula/Formulas.h"
#include "formula/Target.h"
#include "model/Model.h"
#include "model/ReuseBuffer.h"

namespace {

std::string Row(int r) { return "R" + std::to_string(r); }
std::string Column(int c) { return "C" + std::to_string(c); }

void Headings(model::Model& model, int rows = model::MAX_ROWS) {
    model::Worksheet& sheet = model.sheet;
    sheet.growTo(rows, model::MAX_COLUMNS, model::GrowPlace::CellArea);
    for (int r = 1; r <= rows; ++r) sheet.storeRowHeading(r, Row(r));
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
void BudgetSheet(model::Model& model, formula::Formulas& formulas, int rows) {
    Headings(model, rows);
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
}

// Argument 1: the run's steps and kept values, as the program computes; 0: every cell walks its
// record's bytes and unpacks what it reads, the anchor the first is compared with.
void BM_RecalculateFullSheet(benchmark::State& state) {
    model::Model model{model::PoolSizes{}};
    formula::Formulas formulas(model);
    BudgetSheet(model, formulas, model::MAX_ROWS);
    formulas.evaluator().useRunShortcuts(state.range(0) != 0);
    model::Worksheet& sheet = model.sheet;
    for (auto _ : state) {
        formulas.recalculate(true, false);
        benchmark::DoNotOptimize(sheet.cellAt(250, 70));
    }
    state.counters["cells"] = model::MAX_ROWS * model::MAX_COLUMNS;
}
BENCHMARK(BM_RecalculateFullSheet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// F7 then Shift-F7 on row 2 of the same sheet (250 rows, so that one more fits): each moves 249
// rows, compiles all 51 formulas again and recalculates. Items are operations.
void BM_InsertAndDeleteRowNearTheTop(benchmark::State& state) {
    model::Model model{model::PoolSizes{}};
    formula::Formulas formulas(model);
    BudgetSheet(model, formulas, 250);
    model::Worksheet& sheet = model.sheet;
    const auto operation = [&](const std::function<void()>& step) {
        const auto outcome = formulas.changeStructure([&](model::Worksheet&) {
            step();
            return std::string();
        });
        if (!outcome.changed) state.SkipWithError("the structure command failed");
        formulas.recalculate(false, false);
        sheet.trimEmpty();
    };
    for (auto _ : state) {
        operation([&] { sheet.insertRow(2); });
        operation([&] { sheet.deleteRow(2); });
        benchmark::DoNotOptimize(sheet.cellAt(250, 70));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_InsertAndDeleteRowNearTheTop)->Unit(benchmark::kMillisecond);

// Target solving on the same sheet: the row "R201" (R1 * 1.1 + R51 - 3) in column 1 is made to
// reach 905.25 (R1 = 500) by changing R1 there; every trial recalculates the whole sheet.
void BM_TargetSolvingFullSheet(benchmark::State& state) {
    model::Model model{model::PoolSizes{}};
    formula::Formulas formulas(model);
    BudgetSheet(model, formulas, model::MAX_ROWS);
    formula::TargetSolver solver(model, formulas);
    const decimal::Decimal target = decimal::parseDecimal("905.25");
    long trials = 0;
    for (auto _ : state) {
        model.sheet.setCell(1, 1, decimal::parseDecimal("8.25"));
        if (solver.solve(201, 1, target, {1, 1, 0}, {}) != formula::TargetSolver::Result::Matched)
            state.SkipWithError("no match");
        trials += solver.trials();
    }
    state.counters["trials"] = benchmark::Counter(double(trials), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TargetSolvingFullSheet)->Unit(benchmark::kMillisecond);

}  // namespace
