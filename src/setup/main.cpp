// setup: adapts the installed programs to the user's printer and display, and copies them to
// another folder. A line-oriented dialogue on the terminal it was started from.
#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/LineConsole.h"
#include "setup/Setup.h"
#include "setup/SetupBlock.h"

namespace {

// setup's own settings, in a section of their own in this file.
[[gnu::section(".tabucfg"), gnu::used]] constinit const setup::SetupImage SETUP_BLOCK = setup::ShippedSetupImage();

setup::SetupEnvironment Environment() {
    const setup::SetupImage* block = &SETUP_BLOCK;
    // Read at run time from the file's image, never folded in when this is compiled.
    asm volatile("" : "+r"(block));
    setup::SetupEnvironment environment;
    environment.settings = setup::ReadSetupBlock(*block);
    const std::string ownFolder = platform::ProgramDirectory();
    const std::string& configured = environment.settings.programDirectory;
    environment.programDirectory = configured.empty() ? ownFolder : configured + (configured.ends_with('/') ? "" : "/");
    if (!ownFolder.empty()) environment.dataDirectories.push_back(ownFolder + "../share/tabulor/");
    environment.dataDirectories.push_back(TABU_DATA_DIR);
    environment.setupProgram = platform::OwnProgramFile();
    return environment;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        // Installed, the program has a name of its own; its texts still call it setup.
        std::fprintf(stderr, "usage: %s (takes no arguments)\n", platform::BaseName(argv[0]).c_str());
        return 2;
    }
    platform::TtyLineConsole console;
    setup::Setup dialogue(console, Environment());
    return dialogue.Run();
}
