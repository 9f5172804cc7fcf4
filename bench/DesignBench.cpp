// One keystroke in Design/Edit on a full worksheet of 255 rows by 70 columns: a cursor move and
// a stored value, from the key to the updated screen, and what a move sends to a terminal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "OutputMeter.h"
#include "decimal/NumberFormat.h"
#include "platform/CursesTerminal.h"
#include "platform/KeyScript.h"
#include "platform/VirtualTerminal.h"
#include "app/Program.h"

namespace {

void FillSheet(app::Program& program) {
    model::Worksheet& sheet = program.WorkingCopyForTests()->sheet;
    sheet.growTo(model::MAX_ROWS, model::MAX_COLUMNS, model::GrowPlace::CellArea);
    const decimal::Decimal value = decimal::parseDecimal("1234.5");
    for (int r = 1; r <= model::MAX_ROWS; ++r)
        for (int c = 1; c <= model::MAX_COLUMNS; ++c) sheet.setCell(r, c, value);
    program.Shell().SheetExists = true;
}

// Enters Design/Edit and presses the keys given `count` times; reports keys per second.
void RunKeys(benchmark::State& state, const std::string& key, int count, int keysEach) {
    std::string script = "\"1\" Enter";
    for (int i = 0; i < count; ++i) script += " " + key;
    const auto keys = platform::ParseKeyScript(script).keys;
    for (auto _ : state) {
        state.PauseTiming();
        platform::VirtualTerminal terminal;
        app::Program program(terminal);
        program.StartUp();
        FillSheet(program);
        terminal.pushKeys(keys);
        state.ResumeTiming();
        program.MainMenuLoop();
        state.PauseTiming();
        program.End();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count * keysEach);
}

void BM_DesignEditCursorMove(benchmark::State& state) { RunKeys(state, "Down Up", 200, 2); }
BENCHMARK(BM_DesignEditCursorMove)->Unit(benchmark::kMillisecond);

// Typing a digit and storing it by moving down: two keys.
void BM_DesignEditStoreValue(benchmark::State& state) { RunKeys(state, "\"7\" Down", 100, 2); }
BENCHMARK(BM_DesignEditStoreValue)->Unit(benchmark::kMillisecond);

// Bytes an xterm-256color terminal receives for cursor moves that do not scroll.
void BM_DesignEditBytesPerMove(benchmark::State& state) {
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    double perMove = 0;
    for (auto _ : state) {
        int keyboard[2];
        if (pipe(keyboard) != 0) return state.SkipWithError("no pipe");
        std::FILE* input = fdopen(keyboard[0], "r");
        std::FILE* output = std::tmpfile();
        {
            platform::CursesTerminal terminal(output, input, "xterm-256color");
            OutputMeter meter(terminal, output, keyboard[1],
                              {"1", "\r", "\t", "\t", "\t", "\033[B", "\033[B", "\033[B"});
            app::Program program(meter);
            program.StartUp();
            FillSheet(program);
            program.MainMenuLoop();
            program.End();
            const auto& at = meter.bytesAtEachWait;
            if (at.size() >= 9) perMove = double(at[8] - at[2]) / 6;  // after entering: 3 Tabs, 3 Downs
        }
        std::fclose(input);
        std::fclose(output);
    }
    state.counters["bytes_per_move"] = perMove;
}
BENCHMARK(BM_DesignEditBytesPerMove)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
