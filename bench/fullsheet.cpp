// Writes the comparisons' full worksheet as a spreadsheet file: fullsheet FILE.
#include <cstdio>

#include "FullSheet.h"
#include "files/SpreadsheetFile.h"
#include "platform/FileSystem.h"
#include "print/PrintOptions.h"
#include "shell/Blocks.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fullsheet FILE\n", stderr);
        return 2;
    }
    model::Model model{model::PoolSizes{}};
    bench_support::BuildFullSheet(model);
    print::PrintOptions printOptions{};
    print::resetPrintOptions(printOptions);
    shell::MemoryBlocks blocks;
    if (files::WriteSpreadsheet(blocks, {model.sheet, printOptions}) ||
        platform::ReplaceWholeFile(argv[1], blocks.bytes()) != platform::FsError::None) {
        std::fprintf(stderr, "fullsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
