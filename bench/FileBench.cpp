// Saving and getting a full worksheet of 255 rows by 70 columns, as a spreadsheet, DIF and SYLK.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "decimal/NumberFormat.h"
#include "files/Recovery.h"
#include "formats/ExchangeFiles.h"
#include "formats/SpreadsheetFile.h"
#include "pages/PageLayout.h"
#include "platform/VirtualTerminal.h"
#include "app/Program.h"
#include "shell/FileBlocks.h"

namespace {

// Times a full worksheet, held by a program on a virtual terminal, as it goes out to real files in
// the temp directory and comes back. Each benchmark makes its own FullSheet before its loop, so
// the building is never timed. The saving and printing rounds open a fresh record, write through
// it and close it; the getting benchmarks write the file once, then reopen the same record every
// round. The recovery benchmark goes through files::Recovery and a folder of its own instead.
struct FullSheet {
    // Declared before the program, which is constructed with it: members are built in this order
    // and destroyed in reverse, so the terminal is there for the program's whole life.
    platform::VirtualTerminal terminal;
    app::Program program{terminal};
    // The same name for every FullSheet, so only one should be in use at a time.
    std::string path = (std::filesystem::temp_directory_path() / "tabu-bench-full.tab").string();

    FullSheet() {
        program.StartUp();
        model::Worksheet& sheet = program.WorkingCopyForTests()->sheet;
        sheet.growTo(model::MAX_ROWS, model::MAX_COLUMNS, model::GrowPlace::CellArea);
        model::TextHeap& text = program.WorkingCopyForTests()->memory.text;
        for (int r = 1; r <= model::MAX_ROWS; ++r) {
            sheet.storeRowHeading(r, "Row " + std::to_string(r));
            // Only the formula's source text is stored; nothing in this constructor compiles or
            // computes it, so rows 1 and 2 can carry it too and the cells keep 1234.5.
            sheet.rows[std::size_t(r)].formulaSource = text.store("Row 1 + Row 2");
            for (int c = 1; c <= model::MAX_COLUMNS; ++c) sheet.setCell(r, c, decimal::parseDecimal("1234.5"));
        }
        for (int c = 1; c <= model::MAX_COLUMNS; ++c)
            sheet.storeColumnHeadings(c, {"Col " + std::to_string(c), "", ""});
    }
    // The result is ignored, so a run that left no file at this path ends the same way.
    ~FullSheet() { std::remove(path.c_str()); }
    // One pair serves both directions: a get fills the very sheet and print settings that the save
    // was made from.
    formats::SpreadsheetParts parts() { return {program.WorkingCopyForTests()->sheet, program.PrintSettings()}; }
};

void BM_SaveFullSheet(benchmark::State& state) {
    FullSheet full;
    for (auto _ : state) {
        shell::FileRecord record;
        full.program.Files().OpenName(record, full.path);
        full.program.Files().CreateFile(record);
        shell::FileBlocks blocks(full.program.Files(), record);
        benchmark::DoNotOptimize(formats::WriteSpreadsheet(blocks, full.parts()));
        // Closing belongs to the timed round, so work the file layer leaves until then is counted
        // as part of the save.
        full.program.Files().CloseFile(record);
    }
}
BENCHMARK(BM_SaveFullSheet)->Unit(benchmark::kMillisecond);

void BM_GetFullSheet(benchmark::State& state) {
    FullSheet full;
    shell::FileRecord record;
    full.program.Files().OpenName(record, full.path);
    full.program.Files().CreateFile(record);
    // Tied to this one record, which is why the rounds below name and open the same record again
    // instead of making a new one.
    shell::FileBlocks blocks(full.program.Files(), record);
    formats::WriteSpreadsheet(blocks, full.parts());
    full.program.Files().CloseFile(record);
    for (auto _ : state) {
        full.program.Files().OpenName(record, full.path);
        full.program.Files().OpenFile(record);
        benchmark::DoNotOptimize(formats::ReadSpreadsheet(blocks, full.parts()));
        full.program.Files().CloseFile(record);
    }
}
BENCHMARK(BM_GetFullSheet)->Unit(benchmark::kMillisecond);

// A recovery copy of the full sheet as the idle keyboard writes it: the sheet as a spreadsheet file
// holds it, compared with the copy last written, and written beside, forced to the disk and renamed.
// Each round a value changes, so that every round writes. Its anchor is BM_SaveFullSheet.
void BM_RecoveryCopyOfFullSheet(benchmark::State& state) {
    FullSheet full;
    // A folder apart from the sheet's own file, so that it can be removed whole at the end.
    const std::string folder = (std::filesystem::temp_directory_path() / "tabu-bench-state").string();
    files::Recovery recovery(*full.program.FormulaLayer(), full.program.PrintSettings(), full.program.Shell(),
                             full.program.FormLayer(), {.enabled = true, .folder = folder});
    // FullSheet fills the sheet directly and sets neither of these, so the shell is told here that
    // a sheet exists and what it is called.
    full.program.Shell().SheetExists = true;
    full.program.Shell().WorkingCopyName = full.path;
    model::Worksheet& sheet = full.program.WorkingCopyForTests()->sheet;
    int round = 0;
    for (auto _ : state) {
        // Cell (1, 1) starts at 1234.5 and becomes 1, 2, 3 and so on, so it differs from the round
        // before.
        sheet.setCell(1, 1, decimal::parseDecimal(std::to_string(++round)));
        // Set every round, so that no round depends on how the previous one left the flag.
        sheet.unsavedChanges = true;
        recovery.Keep();
    }
    // Uses the name given as WorkingCopyName above, and must come before the folder is removed.
    recovery.Forget(full.path);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecoveryCopyOfFullSheet)->Unit(benchmark::kMillisecond);

// DIF and SYLK through a file, each saved and then got into a cleared Working Copy; the argument
// chooses the kind (0 DIF, 1 SYLK).
void BM_SaveExchangeFile(benchmark::State& state) {
    FullSheet full;
    const bool dif = state.range(0) == 0;
    for (auto _ : state) {
        shell::FileRecord record;
        full.program.Files().OpenName(record, full.path);
        full.program.Files().CreateFile(record);
        shell::FileBlocks blocks(full.program.Files(), record);
        const model::Worksheet& sheet = full.program.WorkingCopyForTests()->sheet;
        // Both writers take the worksheet alone, without the print settings that parts() adds for
        // a spreadsheet file.
        benchmark::DoNotOptimize(dif ? formats::WriteDif(blocks, sheet) : formats::WriteSylk(blocks, sheet));
        full.program.Files().CloseFile(record);
    }
    state.SetLabel(dif ? "DIF" : "SYLK");
}
BENCHMARK(BM_SaveExchangeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GetExchangeFile(benchmark::State& state) {
    FullSheet full;
    const bool dif = state.range(0) == 0;
    model::Worksheet& sheet = full.program.WorkingCopyForTests()->sheet;
    shell::FileRecord record;
    full.program.Files().OpenName(record, full.path);
    full.program.Files().CreateFile(record);
    shell::FileBlocks blocks(full.program.Files(), record);
    // Written before the first round, because each round clears the sheet and the file is then the
    // only copy of its contents.
    if (dif)
        formats::WriteDif(blocks, sheet);
    else
        formats::WriteSylk(blocks, sheet);
    full.program.Files().CloseFile(record);
    for (auto _ : state) {
        full.program.Files().OpenName(record, full.path);
        full.program.Files().OpenFile(record);
        // Clearing is inside the timed round, so the figure is for emptying the sheet and reading
        // the file together.
        sheet.newWorksheet();
        benchmark::DoNotOptimize(dif ? formats::ReadDif(blocks, sheet) : formats::ReadSylk(blocks, sheet));
        full.program.Files().CloseFile(record);
    }
    state.SetLabel(dif ? "DIF" : "SYLK");
}
BENCHMARK(BM_GetExchangeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Printing the full sheet to a text file: its pages laid out and written a page at a time through
// the file layer, as main menu choice 5 does.
void BM_PrintFullSheetToAFile(benchmark::State& state) {
    FullSheet full;
    const model::Worksheet& sheet = full.program.WorkingCopyForTests()->sheet;
    std::size_t bytes = 0;
    for (auto _ : state) {
        shell::FileRecord record;
        full.program.Files().OpenName(record, full.path);
        full.program.Files().CreateFile(record);
        // Started again each round, so the label gives the size of one printed file and not the
        // sum over all rounds.
        bytes = 0;
        for (const pages::Page& page : pages::PageLayout(sheet, pages::PageSettings{}).Pages()) {
            std::string text;
            // Every line, the last of a page too, ends in CR LF: a page of 60 lines is 120 bytes
            // longer than its text. The page goes out in one WriteBytes call, not one a line.
            for (const std::string& line : page.lines) text.append(line).append("\r\n");
            full.program.Files().WriteBytes(record, text, true);
            bytes += text.size();
        }
        full.program.Files().CloseFile(record);
    }
    state.SetLabel(std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_PrintFullSheetToAFile)->Unit(benchmark::kMillisecond);

}  // namespace
