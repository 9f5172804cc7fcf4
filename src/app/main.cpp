// tabupgm: the spreadsheet, in the terminal it was started from.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <string>
#include <string_view>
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

constexpr const char* USAGE = "usage: tabupgm [--classic] [--no-recovery] [FILE]\n";
constexpr const char* HELP =
    "Starts the spreadsheet in the terminal, at its main menu. Given a FILE, gets it as the Get\n"
    "menu gets a spreadsheet (a DIF, SYLK, CSV, XLSX or ODS file is told by what it holds) and\n"
    "opens Design/Edit on it; a name no file has yet starts an empty Working Copy that Save\n"
    "offers to write under that name. Design/Edit fills a window larger than 80x25.\n"
    "Changes not yet saved are kept in a recovery copy ($XDG_STATE_HOME/tabulor, else\n"
    "~/.local/state/tabulor) and offered back when the file is next got.\n"
    "  --classic      the 80x25 screen whatever the window (also TABULOR_SCREEN=80x25)\n"
    "  --no-recovery  keep no recovery copies (also TABULOR_NO_RECOVERY=1)\n"
    "  --help         this text\n"
    "  --version      the version\n";

// What the command line asks for: to run (on the start file, if any), or to end at once with the
// status given.
struct Request {
    std::string startFile;
    int exitStatus = -1;  // -1: run
    bool classic = false;
    bool recovery = true;
};

Request ReadArguments(int argc, char** argv) {
    Request request;
    bool fileGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return {.startFile = {}, .exitStatus = 0};
        }
        if (argument == "--classic") {
            request.classic = true;
            continue;
        }
        if (argument == "--no-recovery") {
            request.recovery = false;
            continue;
        }
        if (argument == "--version") {
            std::fputs("tabupgm " TABU_VERSION "\n", stdout);
            return {.startFile = {}, .exitStatus = 0};
        }
        if (argument.starts_with("-") || fileGiven) {
            std::fputs(USAGE, stderr);
            std::fputs("Try \"tabupgm --help\".\n", stderr);
            return {.startFile = {}, .exitStatus = 2};
        }
        if (!app::StartFileName(argument, request.startFile)) {
            std::fprintf(stderr, "tabupgm: %s: a file name can hold only the characters of code page 437\n",
                         std::string(argument).c_str());
            return {.startFile = {}, .exitStatus = 2};
        }
        fileGiven = true;
    }
    return request;
}

}  // namespace

int main(int argc, char** argv) {
    const Request request = ReadArguments(argc, argv);
    if (request.exitStatus >= 0) return request.exitStatus;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("tabupgm: needs a terminal for its input and output\n", stderr);
        return 1;
    }
    const char* screen = std::getenv("TABULOR_SCREEN");
    const bool classic = request.classic || (screen != nullptr && std::string_view(screen) == "80x25");
    const char* noRecovery = std::getenv("TABULOR_NO_RECOVERY");
    const bool recovery = request.recovery && (noRecovery == nullptr || *noRecovery == '\0');
    int status = 0;
    {
        platform::CursesTerminal terminal(stdout, stdin, nullptr, classic);
        if (!terminal.ready()) {
            std::fputs("tabupgm: cannot use this terminal (is TERM set?)\n", stderr);
            return 1;
        }
        platform::RestoreTerminalOnSignals();
        app::ProgramOptions options;
        options.configBlock = InstalledConfiguration();
        options.startFile = request.startFile;
        options.recovery.enabled = recovery;
        app::Program program(terminal, std::move(options));
        status = program.Run();
    }
    // Ended by a hang-up or termination: the work is kept and the terminal restored, and the
    // process ends as the signal would have ended it.
    platform::EndAsSignalled();
    return status;
}
