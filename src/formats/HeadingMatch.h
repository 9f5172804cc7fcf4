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

// Whether a comment covers the cell.
bool CoveredByComment(const model::Worksheet& sheet, int row, int column);

// Adds the value into the cell (a blank cell counts as zero), unless the cell lies outside the
// sheet, under a comment, or the value is blank. Every cell of the sheet has its place in its
// column's chain already, so adding takes no memory and cannot fail.
void AddToCell(model::Worksheet& sheet, int row, int column, const decimal::Decimal& value);

}  // namespace formats
