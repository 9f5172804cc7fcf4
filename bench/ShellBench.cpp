// Start-up to the first drawn main menu, and what one keystroke in a form costs on the wire.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/CursesTerminal.h"
#include "platform/KeyScript.h"
#include "platform/VirtualTerminal.h"
#include "shell/Program.h"

namespace {

// Start-up, the first drawing of the main menu, and the end of the run (the script is empty, so
// the program ends as soon as it waits for the first key).
void BM_StartUpToFirstMenu(benchmark::State& state) {
    for (auto _ : state) {
        platform::VirtualTerminal terminal;
        shell::Program program(terminal);
        program.Run();
        benchmark::DoNotOptimize(terminal.screenWhenKeysRanOut());
    }
}
BENCHMARK(BM_StartUpToFirstMenu)->Unit(benchmark::kMicrosecond);

// Records how far the terminal's output had got each time the program waited for a key, and
// types the next key only then, as a user does (keys typed ahead are emptied by each new screen).
class OutputMeter final : public platform::Terminal {
public:
    OutputMeter(platform::Terminal& inner, std::FILE* output, int keyboard)
        : inner_(inner), output_(output), keyboard_(keyboard) {}
    std::vector<long> bytesAtEachWait;

    bool colourDisplay() const override { return inner_.colourDisplay(); }
    void setMonochrome(bool monochrome) override { inner_.setMonochrome(monochrome); }
    void putCell(int row, int column, platform::VideoCell cell) override { inner_.putCell(row, column, cell); }
    platform::VideoCell cellAt(int row, int column) const override { return inner_.cellAt(row, column); }
    void setCursor(int row, int column) override { inner_.setCursor(row, column); }
    void setCursorShape(platform::CursorShape shape) override { inner_.setCursorShape(shape); }
    void setBorder(std::uint8_t colour) override { inner_.setBorder(colour); }
    void update() override { inner_.update(); }
    platform::KeyStroke readKey(bool& ended) override {
        inner_.update();
        std::fflush(output_);
        bytesAtEachWait.push_back(std::ftell(output_));
        if (keyboard_ >= 0) {
            const bool typed = write(keyboard_, "1", 1) == 1;
            close(keyboard_);
            keyboard_ = -1;
            if (!typed) ended = true;
        }
        return inner_.readKey(ended);
    }
    bool keyWaiting() override { return inner_.keyWaiting(); }
    void beep() override { inner_.beep(); }
    std::uint32_t ticks() override { return inner_.ticks(); }

private:
    platform::Terminal& inner_;
    std::FILE* output_;
    int keyboard_;
};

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
            OutputMeter meter(terminal, output, keyboard[1]);
            shell::Program program(meter);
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
        shell::Program program(terminal);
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
