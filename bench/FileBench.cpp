// Saving and getting a full worksheet of 255 rows by 70 columns.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "decimal/NumberFormat.h"
#include "files/SpreadsheetFile.h"
#include "platform/VirtualTerminal.h"
#include "app/Program.h"

namespace {

struct FullSheet {
    platform::VirtualTerminal terminal;
    app::Program program{terminal};
    std::string path = (std::filesystem::temp_directory_path() / "tabu-bench-full.tab").string();

    FullSheet() {
        program.StartUp();
        model::Worksheet& sheet = program.WorkingCopy()->sheet;
        sheet.growTo(model::MAX_ROWS, model::MAX_COLUMNS, model::GrowPlace::CellArea);
        model::TextHeap& text = program.WorkingCopy()->memory.text;
        for (int r = 1; r <= model::MAX_ROWS; ++r) {
            sheet.storeRowHeading(r, "Row " + std::to_string(r));
            sheet.rows[std::size_t(r)].formulaSource = text.store("Row 1 + Row 2");
            for (int c = 1; c <= model::MAX_COLUMNS; ++c) sheet.setCell(r, c, decimal::parseDecimal("1234.5"));
        }
        for (int c = 1; c <= model::MAX_COLUMNS; ++c)
            sheet.storeColumnHeadings(c, {"Col " + std::to_string(c), "", ""});
    }
    ~FullSheet() { std::remove(path.c_str()); }
    files::SpreadsheetParts parts() { return {program.WorkingCopy()->sheet, program.PrintSettings()}; }
};

void BM_SaveFullSheet(benchmark::State& state) {
    FullSheet full;
    for (auto _ : state) {
        shell::FileRecord record;
        full.program.Files().OpenName(record, full.path);
        full.program.Files().CreateFile(record);
        shell::FileBlocks blocks(full.program.Files(), record);
        benchmark::DoNotOptimize(files::WriteSpreadsheet(blocks, full.parts()));
        full.program.Files().CloseFile(record);
    }
}
BENCHMARK(BM_SaveFullSheet)->Unit(benchmark::kMillisecond);

void BM_GetFullSheet(benchmark::State& state) {
    FullSheet full;
    shell::FileRecord record;
    full.program.Files().OpenName(record, full.path);
    full.program.Files().CreateFile(record);
    shell::FileBlocks blocks(full.program.Files(), record);
    files::WriteSpreadsheet(blocks, full.parts());
    full.program.Files().CloseFile(record);
    for (auto _ : state) {
        full.program.Files().OpenName(record, full.path);
        full.program.Files().OpenFile(record);
        benchmark::DoNotOptimize(files::ReadSpreadsheet(blocks, full.parts()));
        full.program.Files().CloseFile(record);
    }
}
BENCHMARK(BM_GetFullSheet)->Unit(benchmark::kMillisecond);

}  // namespace
