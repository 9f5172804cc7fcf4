#pragma once
// The worksheet the comparisons with other programs use. At full size 255 rows by 70 columns:
// 200 rows of values, 55 formula rows mixing "@Grow" chains and arithmetic on other rows, and an
// "@Total" column. Smaller sizes keep the same shape (the same share of formula rows, the same
// formulas) for runs that show how the cost grows with the sheet.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Model.h"

namespace bench_support {

struct SheetSize {
    int rows = model::MAX_ROWS;
    int columns = model::MAX_COLUMNS;  // the last is the total column
    constexpr int valueRows() const { return rows * 200 / 255; }
};

inline constexpr int VALUE_ROWS = SheetSize{}.valueRows();

void BuildFullSheet(model::Model& model, SheetSize size = {});
// The worksheet as the spreadsheet file the program saves.
std::vector<std::uint8_t> FullSheetFile(SheetSize size = {});
// The same worksheet as a command file of the spreadsheet calculator sc (cells A0 up, each
// formula written out cell by cell as sc needs it).
std::string FullSheetScCommands(SheetSize size = {});

}  // namespace bench_support
