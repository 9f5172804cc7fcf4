#pragma once
// Where the Design/Edit cursor is when an entry is stored, as the formula layer needs to know it.
#include <cstdint>

namespace formula {

// Which side it is on, and whether it is editing a heading or a variable's name.
struct CursorPlace {
    enum class Side : std::uint8_t { Cells, Rows, Columns, Variables, Elsewhere };
    Side side = Side::Cells;
    bool headingEdit = false;
    int row = 0;
    int column = 0;
    int variable = 0;
};

}  // namespace formula
