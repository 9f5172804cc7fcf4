/*
 * Picks a line's row or column entry by axis, so the same code can serve both; the number is used
 * as the index unchecked, and recalculation counts lines from 1.
 */
#pragma once
// The entries of a row or column that the formula layer reads and writes, by axis.
#include <cstdint>

#include "formula/Record.h"
#include "model/Worksheet.h"

namespace formula {

inline model::TextRef& FormulaSlot(model::Worksheet& sheet, Axis axis, int number) {
    return axis == Axis::Row ? sheet.rows[std::size_t(number)].formula : sheet.columns[std::size_t(number)].formula;
}
// A copy for read-only use; model::EMPTY_TEXT means the line has no formula.
inline model::TextRef FormulaOf(const model::Worksheet& sheet, Axis axis, int number) {
    return axis == Axis::Row ? sheet.rows[std::size_t(number)].formula : sheet.columns[std::size_t(number)].formula;
}
inline model::TextRef& SourceSlot(model::Worksheet& sheet, Axis axis, int number) {
    return axis == Axis::Row ? sheet.rows[std::size_t(number)].formulaSource
                             : sheet.columns[std::size_t(number)].formulaSource;
}
// A line holding keyword::NPV here makes a full recalculation run two passes.
inline std::uint8_t& LineKind(model::Worksheet& sheet, Axis axis, int number) {
    return axis == Axis::Row ? sheet.rows[std::size_t(number)].lineKind : sheet.columns[std::size_t(number)].lineKind;
}
// Levels are kept in arrays beside the row and column entries, not inside them.
inline std::uint8_t& CompileLevel(model::Worksheet& sheet, Axis axis, int number) {
    return axis == Axis::Row ? sheet.rowCompileLevel[std::size_t(number)]
                             : sheet.columnCompileLevel[std::size_t(number)];
}

}  // namespace formula
