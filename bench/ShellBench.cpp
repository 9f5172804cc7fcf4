// Start-up to the first drawn main menu, and what one keystroke in a form costs on the wire.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/CursesTerminal.h"
#include "platform/KeyScript.h"
#include "platform/VirtualTerminal.h"
#include "app/Program.h"
#include "OutputMeter.h"

namespace {

// Start-up, the first drawing of the main menu, and the end of the run (the script is empty, so
// the program ends as soon as it waits for the first key).
void BM_StartUpToFirstMenu(benchmark::State& state) {
    for (auto _ : state) {
        platform::VirtualTerminal terminal;
        app::Program program(terminal);
        program.Run();
        benchmark::DoNotOptimize(terminal.screenWhenKeysRanOut());
    }
}
BENCHMARK(BM_StartUpToFirstMenu)->Unit(benchmark::kMicrosecond);

// The real terminal backend writing to a file as an xterm of 80x25; the key typed is one
// character into the main menu's selection field.
void BM_BytesSentForOneKeystroke(benchmark::State& state) {
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    long keystrokeBytes = 0;
    long menuBytes = 0;
    for (auto _ : state) {
        int keyboard[2];
        if (pipe(keyboard) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        std::FILE* input = fdopen(keyboard[0], "r");
        std::FILE* output = std::tmpfile();
        {
            platform::CursesTerminal terminal(output, input, "xterm-256color");
            OutputMeter meter(terminal, output, keyboard[1], {"1"});
            app::Program program(meter);
            program.Run();
            if (meter.bytesAtEachWait.size() >= 2) {
                menuBytes = meter.bytesAtEachWait[0];
                keystrokeBytes = meter.bytesAtEachWait[1] - meter.bytesAtEachWait[0];
            }
        }
        std::fclose(input);
        std::fclose(output);
    }
    state.counters["menu_bytes"] = double(menuBytes);
    state.counters["keystroke_bytes"] = double(keystrokeBytes);
}
BENCHMARK(BM_BytesSentForOneKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same keystroke counted in screen cells on the in-memory terminal.
void BM_CellsChangedForOneKeystroke(benchmark::State& state) {
    std::uint64_t cells = 0;
    for (auto _ : state) {
        platform::VirtualTerminal terminal;
        terminal.pushKeys(platform::ParseKeyScript("\"1\"").keys);
        app::Program program(terminal);
        program.StartUp();
        terminal.recordEveryScreen(true);
        program.MainMenuLoop();
        const auto& screens = terminal.recordedScreens();
        cells = 0;
        if (screens.size() >= 2)
            for (std::size_t i = 0; i < screens[0].cells.size(); ++i)
                cells += screens[0].cells[i] == screens[1].cells[i] ? 0 : 1;
        program.End();
    }
    state.counters["cells_changed"] = double(cells);
}
BENCHMARK(BM_CellsChangedForOneKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
