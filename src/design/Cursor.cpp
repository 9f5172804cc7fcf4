/*
 * Translates cursor positions into sheet rows and columns and keeps them in range. With a view
 * shown, positions run through `sheet_.order`; otherwise position and number are the same, and the
 * limits change to match.
 */
#include "design/Cursor.h"

#include <algorithm>

namespace design {

// With a view whose `rowAt[2]` is 7, position 2 gives row 7; without a view it gives 2.
int Cursor::rowNumberAt(int position) const {
    return viewShown() ? sheet_.order.rowAt[std::size_t(position)] : position;
}

int Cursor::columnNumberAt(int position) const {
    return viewShown() ? sheet_.order.columnAt[std::size_t(position)] : position;
}

// At least 1 even for an empty view, because keepWithinSheet clamps from 1 and std::clamp needs an
// upper bound no lower than that. lastRowInUse may be 0 instead.
int Cursor::lastRowPosition() const { return viewShown() ? std::max(sheet_.order.shownRows, 1) : model::MAX_ROWS; }

int Cursor::lastColumnPosition() const {
    return viewShown() ? std::max(sheet_.order.shownColumns, 1) : model::MAX_COLUMNS;
}

int Cursor::lastRowInUse() const { return viewShown() ? sheet_.order.shownRows : sheet_.rowCount; }
int Cursor::lastColumnInUse() const { return viewShown() ? sheet_.order.shownColumns : sheet_.columnCount; }

void Cursor::keepWithinSheet() {
    row = std::clamp(row, 1, lastRowPosition());
    column = std::clamp(column, 1, lastColumnPosition());
    line = std::clamp(line, 1, sheet_.headingLineCount);
}

bool Cursor::onFillRow() const {
    // The range is tested before `rows` is indexed; a row past `rowCount` is no fill row.
    return rowNumber() >= 1 && rowNumber() <= sheet_.rowCount && sheet_.rows[std::size_t(rowNumber())].isFill();
}

formula::CursorPlace Cursor::formulaPlace() const {
    using Side = formula::CursorPlace::Side;
    formula::CursorPlace where;
    where.row = rowNumber();
    where.column = columnNumber();
    where.variable = variable;
    // Row, column and variable are filled in for every place; `side` tells which of them counts.
    switch (place) {
        case Place::Cell: where.side = Side::Cells; break;
        case Place::RowHeading:
        case Place::RowStrip: where.side = Side::Rows; break;
        case Place::ColumnHeading:
        case Place::ColumnStrip: where.side = Side::Columns; break;
        case Place::VariableName:
        case Place::VariableValue: where.side = Side::Variables; break;
        case Place::MinimumWidth:
        case Place::GlobalFormat:
        case Place::Recalculation:
        case Place::ViewName:
        case Place::Calculator: where.side = Side::Elsewhere; break;
    }
    where.headingEdit = place == Place::RowHeading || place == Place::ColumnHeading || place == Place::VariableName;
    return where;
}

}  // namespace design
