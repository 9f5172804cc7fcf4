// tabupgm: the spreadsheet, in the terminal it was started from.
#include <cstdio>
#include <unistd.h>

#include <utility>

#include "app/Program.h"
#include "platform/CursesTerminal.h"

namespace {

// The installation settings, in a section of their own so that setup can find and rewrite them in
// this file.
[[gnu::section(".tabucfg"), gnu::used]] constinit const console::ConfigImage CONFIG_BLOCK =
    console::ShippedConfigImage();

console::ConfigImage InstalledConfiguration() {
    const console::ConfigImage* block = &CONFIG_BLOCK;
    // Read at run time from the file's image, never folded in when this is compiled.
    asm volatile("" : "+r"(block));
    return *block;
}

}  // namespace

int main(int argc, char**) {
    if (argc > 1) {
        std::fputs("usage: tabupgm (takes no arguments)\n", stderr);
        return 2;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("tabupgm: needs a terminal for its input and output\n", stderr);
        return 1;
    }
    platform::CursesTerminal terminal(stdout, stdin);
    if (!terminal.ready()) {
        std::fputs("tabupgm: cannot use this terminal (is TERM set?)\n", stderr);
        return 1;
    }
    platform::RestoreTerminalOnSignals();
    app::ProgramOptions options;
    options.configBlock = InstalledConfiguration();
    app::Program program(terminal, std::move(options));
    return program.Run();
}
