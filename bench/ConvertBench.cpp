// tabuconv's work on the full worksheet, in one process: reading the spreadsheet file, compiling
// and recalculating it, and writing it as CSV; beside it the plain read of the same file, as the
// anchor. Writing the computed sheet as CSV and as an XLSX workbook, side by side: the workbook's
// figure is read as a ratio against the CSV one. bench/compare-ssconvert.sh times the whole
// program against ssconvert.
#include <benchmark/benchmark.h>

#include "FullSheet.h"
#include "convert/Converter.h"
#include "formats/SpreadsheetFile.h"
#include "formats/Blocks.h"

namespace {

void BM_ReadFullSheetFile(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bench_support::FullSheetFile();
    model::Model model{model::PoolSizes{}};
    pages::PrintOptions printOptions{};
    for (auto _ : state) {
        formats::MemoryBlocks blocks(bytes);
        benchmark::DoNotOptimize(formats::ReadSpreadsheet(blocks, {model.sheet, printOptions}));
    }
}
BENCHMARK(BM_ReadFullSheetFile)->Unit(benchmark::kMillisecond);

void BM_ConvertFullSheetToCsv(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bench_support::FullSheetFile();
    convert::Converter converter;
    const formats::CsvOptions csv;
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        if (converter.read(convert::Format::Spreadsheet, bytes, csv) || !converter.problems().empty())
            state.SkipWithError("the full sheet did not read cleanly");
        converter.write(convert::Format::Csv, out, csv);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["csv_bytes"] = double(out.size());
}
BENCHMARK(BM_ConvertFullSheetToCsv)->Unit(benchmark::kMillisecond);

// The sheet read and computed once; only the writing of one kind is timed.
void WriteFullSheet(benchmark::State& state, convert::Format format) {
    const std::vector<std::uint8_t> bytes = bench_support::FullSheetFile();
    convert::Converter converter;
    const formats::CsvOptions csv;
    if (converter.read(convert::Format::Spreadsheet, bytes, csv) || !converter.problems().empty())
        state.SkipWithError("the full sheet did not read cleanly");
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        if (converter.write(format, out, csv)) state.SkipWithError("the sheet could not be written");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}
void BM_WriteFullSheetCsv(benchmark::State& state) { WriteFullSheet(state, convert::Format::Csv); }
void BM_WriteFullSheetXlsx(benchmark::State& state) { WriteFullSheet(state, convert::Format::Xlsx); }
BENCHMARK(BM_WriteFullSheetCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFullSheetXlsx)->Unit(benchmark::kMillisecond);

}  // namespace
