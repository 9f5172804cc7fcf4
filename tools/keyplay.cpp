// keyplay: run tabupgm on the in-memory terminal from a key script and print what the screen
// showed when the keys ran out (or, with --every, the screen each time the program waited for a
// key).
//
//   keyplay [--every] [--mono] SCRIPT-FILE      ("-" reads the script from standard input)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/KeyScript.h"
#include "platform/VirtualTerminal.h"
#include "app/Program.h"

namespace {

int Usage() {
    std::cerr << "usage: keyplay [--every] [--mono] SCRIPT-FILE\n";
    return 2;
}

bool ReadScript(const std::string& path, std::string& script) {
    if (path == "-") {
        script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream file(path);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    script = text.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool every = false;
    bool mono = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--every")
            every = true;
        else if (argument == "--mono")
            mono = true;
        else if (path.empty())
            path = argument;
        else
            return Usage();
    }
    if (path.empty()) return Usage();
    std::string script;
    if (!ReadScript(path, script)) {
        std::cerr << "keyplay: cannot read " << path << "\n";
        return 1;
    }
    const platform::KeyScriptResult keys = platform::ParseKeyScript(script);
    if (!keys.error.empty()) {
        std::cerr << "keyplay: " << keys.error << "\n";
        return 1;
    }
    platform::VirtualTerminal terminal(!mono);
    terminal.pushKeys(keys.keys);
    terminal.recordEveryScreen(every);
    app::Program program(terminal);
    program.Run();
    if (every) {
        int number = 0;
        for (const platform::ScreenSnapshot& screen : terminal.recordedScreens())
            std::cout << "--- screen " << ++number << " ---\n" << screen.text();
    } else {
        std::cout << (terminal.keysRanOut() ? terminal.screenWhenKeysRanOut() : terminal.snapshot()).text();
    }
    return 0;
}
