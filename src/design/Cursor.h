#pragma once
// Where the Design/Edit cursor stands: a cell, a heading, a strip beside the headings, a settings
// field, a variable or the calculator line; and the row and column a position stands for, which
// a shown view maps from the positions on the screen.
#include "design/Place.h"
#include "formula/CursorPlace.h"
#include "model/Worksheet.h"

namespace design {

class Cursor {
public:
    explicit Cursor(const model::Worksheet& sheet) : sheet_(sheet) {}

    // The position: rows and columns as shown (a view's positions), the heading line (1 next to
    // the values) and the variable.
    Place place = Place::Cell;
    int row = 1;
    int column = 1;
    int line = 1;
    int variable = 1;

    bool viewShown() const { return sheet_.currentView != 0; }
    // The row and column the position stands for.
    int rowNumber() const { return rowNumberAt(row); }
    int columnNumber() const { return columnNumberAt(column); }
    int rowNumberAt(int position) const;
    int columnNumberAt(int position) const;
    // How far the positions reach: the whole sheet, or the rows and columns a view shows.
    int lastRowPosition() const;
    int lastColumnPosition() const;
    int lastRowInUse() const;
    int lastColumnInUse() const;
    // Back within what the sheet now has (after an undo or a structure change).
    void keepWithinSheet();

    // On a row (cell, heading or strip), on a column, on the variables, on a settings field.
    bool onRow() const { return place == Place::Cell || place == Place::RowHeading || place == Place::RowStrip; }
    bool onColumn() const {
        return place == Place::Cell || place == Place::ColumnHeading || place == Place::ColumnStrip;
    }
    bool onVariables() const { return place == Place::VariableName || place == Place::VariableValue; }
    bool onSettings() const {
        return place == Place::MinimumWidth || place == Place::GlobalFormat || place == Place::Recalculation ||
               place == Place::ViewName;
    }
    bool onFillRow() const;
    // Where the formula layer is told the cursor stands, for the compile runs around a store.
    formula::CursorPlace formulaPlace() const;

private:
    const model::Worksheet& sheet_;
};

}  // namespace design
