#pragma once
// Where the cursor can stand in Design/Edit, and the screens it can stand on.

namespace design {

enum class Place {
    Cell,
    RowHeading,
    ColumnHeading,
    RowStrip,
    ColumnStrip,
    MinimumWidth,
    GlobalFormat,
    Recalculation,
    VariableName,
    VariableValue,
    ViewName,
    Calculator,
};

// The layers of Design/Edit: the normal screen and the screens with strips beside the headings.
enum class Screen { Normal, Formats, Formulas, View };

}  // namespace design
