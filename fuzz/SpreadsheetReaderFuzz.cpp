// Feeds arbitrary bytes to the spreadsheet reader as a file: it must refuse or read them without
// crashing and without reading or writing outside any buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/SpreadsheetFile.h"
#include "platform/VirtualTerminal.h"
#include "app/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/tabu-fuzz-" + std::to_string(getpid()) + ".tab";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    platform::VirtualTerminal terminal;
    app::ProgramOptions options;
    options.poolSizes = {8000, 300};  // small pools, so that shortage is reached too
    app::Program program(terminal, options);
    program.StartUp();
    shell::FileRecord record;
    program.Files().OpenName(record, path);
    program.Files().OpenFile(record);
    files::ReadSpreadsheet(program.Files(), record, {program.WorkingCopy()->sheet, program.PrintSettings()});
    program.Files().CloseFile(record);
    return 0;
}
