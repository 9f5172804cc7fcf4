// Writes the comparisons' full worksheet as a spreadsheet file: fullsheet FILE.
#include <cstdio>

#include "FullSheet.h"
#include "platform/FileSystem.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fullsheet FILE\n", stderr);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = bench_support::FullSheetFile();
    if (bytes.empty() || platform::ReplaceWholeFile(argv[1], bytes) != platform::FsError::None) {
        std::fprintf(stderr, "fullsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
