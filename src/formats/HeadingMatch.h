#pragma once
// Finding the Working Copy's rows and columns by heading text, and adding a value into a cell:
// what consolidation and the Cardinor import share.
#include <string>
#include <string_view>

#include "decimal/Decimal.h"
#include "model/Worksheet.h"

namespace formats {

// The one row a heading text names, or 0 when it names none or several.
int RowNamed(model::Worksheet& sheet, std::string_view name);

// How many columns carry the name on a line of their own (their own heading, or a group heading
// over that column alone); the last of them in `found`.
int ColumnsNamed(model::Worksheet& sheet, std::string_view name, int& found);

// The one column a heading text names that way, or 0.
int ColumnNamed(model::Worksheet& sheet, std::string_view name);

}  // namespace formats
