// tabuconv's work on the full worksheet, in one process: reading the spreadsheet file, compiling
// and recalculating it, and writing it as CSV; beside it the plain read of the same file, as the
// anchor. Writing the computed sheet as CSV, as an XLSX workbook and as an ODS document, side by
// side: the workbook's and the document's figures are read as ratios against the CSV one; and
// reading each back, likewise. bench/compare-ssconvert.sh times the
// whole program against ssconvert.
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
void BM_WriteFullSheetOds(benchmark::State& state) { WriteFullSheet(state, convert::Format::Ods); }
BENCHMARK(BM_WriteFullSheetCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFullSheetXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFullSheetOds)->Unit(benchmark::kMillisecond);

// The computed sheet written once in the kind, then read back as another program's table, timed.
void ReadFullSheet(benchmark::State& state, convert::Format format) {
    const std::vector<std::uint8_t> sheetFile = bench_support::FullSheetFile();
    convert::Converter converter;
    const formats::CsvOptions csv;
    std::vector<std::uint8_t> bytes;
    if (converter.read(convert::Format::Spreadsheet, sheetFile, csv) || converter.write(format, bytes, csv))
        state.SkipWithError("the full sheet could not be written");
    for (auto _ : state) {
        if (converter.read(format, bytes, csv)) state.SkipWithError("the sheet could not be read back");
        benchmark::DoNotOptimize(converter.sheet().rowCount);
    }
    state.counters["bytes"] = double(bytes.size());
}
void BM_ReadFullSheetCsv(benchmark::State& state) { ReadFullSheet(state, convert::Format::Csv); }
void BM_ReadFullSheetXlsx(benchmark::State& state) { ReadFullSheet(state, convert::Format::Xlsx); }
void BM_ReadFullSheetOds(benchmark::State& state) { ReadFullSheet(state, convert::Format::Ods); }
BENCHMARK(BM_ReadFullSheetCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFullSheetXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFullSheetOds)->Unit(benchmark::kMillisecond);

}  // namespace
