// Writes the comparisons' worksheet as a spreadsheet file, and as sc's command file when a second
// name is given: fullsheet [--size ROWSxCOLUMNS] FILE [SC-FILE].
#include <cstdio>
#include <cstring>
#include <string>

#include "FullSheet.h"
#include "platform/FileSystem.h"

namespace {

// An empty vector is refused like a failed write, so no empty file replaces an existing one; main
// turns false into exit status 1.
bool Write(const char* name, const std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty() && platform::ReplaceWholeFile(name, bytes) == platform::FsError::None) return true;
    std::fprintf(stderr, "fullsheet: cannot write %s\n", name);
    return false;
}

bool ParseSize(const char* text, bench_support::SheetSize& size) {
    int rows = 0;
    int columns = 0;
    char end = 0;
    // The extra %c catches trailing text: "20x5" converts two items and passes, "20x5a" converts
    // three and "20" only one, so both are refused.
    if (std::sscanf(text, "%dx%d%c", &rows, &columns, &end) != 2) return false;
    if (rows < 8 || rows > model::MAX_ROWS || columns < 2 || columns > model::MAX_COLUMNS) return false;
    // Set only after both checks, so a refused text leaves the caller's size as it was.
    size = {rows, columns};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench_support::SheetSize size;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--size") == 0) {
        if (!ParseSize(argv[2], size)) {
            std::fputs("fullsheet: the size is ROWSxCOLUMNS, from 8x2 to 255x70\n", stderr);
            return 2;
        }
        first = 3;
    }
    // With --size the names start at argument 3: "fullsheet --size 20x5 A B" has argc 5, and 5 - 3
    // = 2 names asks for both files.
    if (argc - first < 1 || argc - first > 2) {
        std::fputs("usage: fullsheet [--size ROWSxCOLUMNS] FILE [SC-FILE]\n", stderr);
        return 2;
    }
    if (!Write(argv[first], bench_support::FullSheetFile(size))) return 1;
    if (argc - first == 2) {
        const std::string commands = bench_support::FullSheetScCommands(size);
        if (!Write(argv[first + 1], std::vector<std::uint8_t>(commands.begin(), commands.end()))) return 1;
    }
    return 0;
}
