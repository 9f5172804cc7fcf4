// tabupgm: the spreadsheet, in the terminal it was started from.
#include <cstdio>
#include <unistd.h>

#include "app/Program.h"
#include "platform/CursesTerminal.h"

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
    app::Program program(terminal);
    return program.Run();
}
