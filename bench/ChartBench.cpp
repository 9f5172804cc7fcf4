// What a chart of the full worksheet costs: the widest row (70 columns) and the longest column (255
// rows) made into a chart model, drawn on the 80x25 screen and written as SVG. Read the figures as
// ratios against writing the same computed sheet as CSV (BM_WriteFullSheetCsv, in ConvertBench).
#include <benchmark/benchmark.h>

#include "FullSheet.h"
#include "chart/Chart.h"
#include "convert/Converter.h"

namespace {

// The full sheet, read and computed, for one benchmark.
struct ComputedSheet {
    convert::Converter converter;
    ComputedSheet() { converter.read(convert::Format::Spreadsheet, bench_support::FullSheetFile(), {}); }
    const model::Worksheet& sheet() const { return converter.sheet(); }
    chart::Chart chartOf(chart::Along along) const {
        return chart::MakeChart(sheet(), along, {along == chart::Along::Row ? 1 : sheet().columnCount});
    }
};

void BM_ChartModelWidestRow(benchmark::State& state) {
    const ComputedSheet computed;
    for (auto _ : state) benchmark::DoNotOptimize(computed.chartOf(chart::Along::Row).scale.high);
}
BENCHMARK(BM_ChartModelWidestRow)->Unit(benchmark::kMicrosecond);

void BM_ChartScreenWidestRow(benchmark::State& state) {
    const chart::Chart made = ComputedSheet().chartOf(chart::Along::Row);
    for (auto _ : state) benchmark::DoNotOptimize(chart::DrawText(made, chart::Style::Bars, 80, 24).size());
}
BENCHMARK(BM_ChartScreenWidestRow)->Unit(benchmark::kMicrosecond);

void BM_ChartSvgWidestRow(benchmark::State& state) {
    const chart::Chart made = ComputedSheet().chartOf(chart::Along::Row);
    for (auto _ : state) benchmark::DoNotOptimize(chart::DrawSvg(made, chart::Style::Bars).size());
}
BENCHMARK(BM_ChartSvgWidestRow)->Unit(benchmark::kMicrosecond);

void BM_ChartScreenLongestColumn(benchmark::State& state) {
    const chart::Chart made = ComputedSheet().chartOf(chart::Along::Column);
    for (auto _ : state) benchmark::DoNotOptimize(chart::DrawText(made, chart::Style::Lines, 80, 24).size());
}
BENCHMARK(BM_ChartScreenLongestColumn)->Unit(benchmark::kMicrosecond);

void BM_ChartSvgLongestColumn(benchmark::State& state) {
    const chart::Chart made = ComputedSheet().chartOf(chart::Along::Column);
    for (auto _ : state) benchmark::DoNotOptimize(chart::DrawSvg(made, chart::Style::Lines).size());
}
BENCHMARK(BM_ChartSvgLongestColumn)->Unit(benchmark::kMicrosecond);

}  // namespace
