// Makes the sample spreadsheets: each key script in a folder is typed into the program, as a user
// would type it, and the result is saved under the script's name with ".TAB".
//   samples SCRIPTS_FOLDER OUTPUT_FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/KeyScript.h"
#include "platform/VirtualTerminal.h"
#include "app/Program.h"

namespace {

// The script without its comment lines.
std::string ReadScript(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::string script;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') script += line + " ";
    return script;
}

bool MakeSample(const std::filesystem::path& script, const std::filesystem::path& output) {
    const std::string save = " Esc \"3\" Enter \"1\" Tab \"" + output.string() + "\" Enter";
    const platform::KeyScriptResult keys = platform::ParseKeyScript(ReadScript(script) + save);
    if (!keys.error.empty()) {
        std::cerr << script << ": " << keys.error << "\n";
        return false;
    }
    platform::VirtualTerminal terminal;
    app::Program program(terminal);
    terminal.pushKeys(keys.keys);
    program.Run();
    if (!std::filesystem::exists(output)) {
        std::cerr << script << ": nothing was saved\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: samples SCRIPTS_FOLDER OUTPUT_FOLDER\n";
        return 2;
    }
    std::filesystem::create_directories(argv[2]);
    bool ok = true;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        if (entry.path().extension() != ".keys") continue;
        const std::filesystem::path output = std::filesystem::path(argv[2]) / (entry.path().stem().string() + ".TAB");
        std::filesystem::remove(output);
        ok = MakeSample(entry.path(), output) && ok;
    }
    return ok ? 0 : 1;
}
