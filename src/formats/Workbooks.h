#pragma once
// What the two workbook writers share (XLSX and ODS): the Working Copy laid out as the exchange
// grid that CSV files hold (three heading lines, then a line per row with its heading first), its
// headings and comments as texts, its variables as names, and the cell formulas the caller gives.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "formats/Exchange.h"
#include "model/Worksheet.h"

namespace formats {

// The cell formula (without its "=") for a cell of the sheet, in the notation of XLSX workbooks
// (cell addresses "B4", ranges "B4:B9", arguments parted by commas); false writes the cell's value.
using WorkbookFormulaOf = std::function<bool(int row, int column, std::string& formula)>;

// The address a cell of the sheet has in a workbook ("B4"; fixed "$B$4").
std::string WorkbookCellName(int row, int column, bool fixed);
// A column's letters in a workbook, from 0: "A", "Z", "AA".
std::string WorkbookColumnLetters(int index);
// The workbook's names of the variables that hold a value (by number; "" for the others): the
// variable's own name, with what a name cannot hold made "_", and "_" before a name that could be
// taken for a cell address or that starts with a digit.
std::array<std::string, model::MAX_VARIABLES + 1> WorkbookVariableNames(const model::Worksheet& sheet);
// The value a variable's name holds, as formulas use it (a percent as its fraction), every digit.
std::string WorkbookVariableValue(const model::VariableEntry& variable);

// The text of a heading place of the grid (UTF-8): a row heading keeps its indentation, a heading
// line loses the blanks that centre it on screen; "" for none.
std::string WorkbookHeadingText(const ExchangeGrid& grid, int gridRow, int gridColumn);
// Each comment as a text (UTF-8) in the grid cell it starts in, running on over the cells it
// covers (they hold no values), as on screen; by grid row and column.
std::map<std::pair<int, int>, std::string> WorkbookComments(const model::Worksheet& sheet);

}  // namespace formats
