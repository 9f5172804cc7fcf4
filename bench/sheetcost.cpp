// Does one thing to a spreadsheet file many times, for instruction counts taken from outside
// (the difference between two counts gives the cost of the repeated part):
//   sheetcost FILE recalc N   reads the file, then recalculates the whole sheet N times;
//   sheetcost FILE store N    reads the file, then N times stores a value in row 1, column 1 and
//                             recalculates, as Design/Edit does after a value is typed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convert/Converter.h"
#include "decimal/NumberFormat.h"
#include "platform/FileSystem.h"

int main(int argc, char** argv) {
    const bool recalc = argc == 4 && std::strcmp(argv[2], "recalc") == 0;
    const bool store = argc == 4 && std::strcmp(argv[2], "store") == 0;
    if (!recalc && !store) {
        std::fputs("usage: sheetcost FILE recalc|store COUNT\n", stderr);
        return 2;
    }
    const int count = std::atoi(argv[3]);
    std::vector<std::uint8_t> bytes;
    convert::Converter converter;
    if (platform::ReadWholeFile(argv[1], bytes) != platform::FsError::None ||
        converter.read(convert::Format::Spreadsheet, bytes, {}) != message::Code{}) {
        std::fprintf(stderr, "sheetcost: cannot read %s\n", argv[1]);
        return 1;
    }
    formula::Formulas& formulas = converter.formulas();
    for (int i = 0; i < count; ++i) {
        if (store) {
            // Values that differ each time, so that every store changes the sheet.
            const decimal::Decimal value = decimal::parseDecimal(std::to_string(100 + i) + ".5");
            if (!formulas.storeValue({}, 1, 1, value)) return 1;
        }
        formulas.recalculate(recalc, false);
    }
    // The last result, so that the work cannot be left out.
    std::printf("%s\n", decimal::plainText(converter.sheet().cellAt(converter.sheet().rowCount, 1)).c_str());
    return 0;
}
