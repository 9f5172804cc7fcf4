#pragma once
// The full worksheet the comparisons with other programs use: 255 rows by 70 columns, 200 rows of
// values, 55 formula rows mixing "@Grow" chains and arithmetic on other rows, and an "@Total"
// column.
#include <cstdint>
#include <vector>

#include "model/Model.h"

namespace bench_support {

inline constexpr int VALUE_ROWS = 200;

void BuildFullSheet(model::Model& model);
// The full worksheet as the spreadsheet file the program saves.
std::vector<std::uint8_t> FullSheetFile();

}  // namespace bench_support
