#pragma once
// The last row, column, variable or column heading line deleted or copied, for Reuse to insert
// again, as often as the user likes. It holds plain copies, outside the pools: what it keeps
// neither counts against the Working Copy's memory nor depends on the sheet it came from.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "model/Worksheet.h"

namespace model {

// A comment that stood on a deleted or copied row, or started in such a column: the place
// across the item (its column for a row, its row for a column).
struct KeptComment {
    int at = 0;
    std::string text;
};

struct KeptHeadingLine {
    std::string text;
    bool grouped = false;  // a group heading stood on the line; `group` is its text
    std::string group;
};

struct RowItem {
    std::uint8_t indent = 0;
    decimal::FormatCode format = 0;
    std::uint8_t lineKind = ORDINARY_LINE;
    std::string heading;
    std::string formula;
    std::array<std::uint8_t, MAX_VIEWS + 1> marks{};
    std::vector<decimal::Decimal> cells;  // columns 1.. in order
    std::vector<KeptComment> comments;
};

struct ColumnItem {
    decimal::FormatCode format = 0;
    std::uint8_t lineKind = ORDINARY_LINE;
    std::array<KeptHeadingLine, MAX_HEADING_LINES> lines{};
    std::string formula;
    std::array<std::uint8_t, MAX_VIEWS + 1> marks{};
    std::vector<decimal::Decimal> cells;  // rows 1.. in order
    std::vector<KeptComment> comments;
};

struct VariableItem {
    decimal::FormatCode format = 0;
    decimal::Decimal value{};
    std::string name;
};

// One heading line across the columns: each column's own text and which group (an index into
// `groups`) it belonged to, -1 for none. A group spanning several columns is kept once.
struct HeadingLineItem {
    struct Column {
        std::string text;
        int group = -1;
    };
    std::vector<Column> columns;  // columns 1.. in order
    std::vector<std::string> groups;
};

struct ReuseBuffer {
    enum class State : std::uint8_t { Nothing, Item, EmptyItem };
    enum class Kind : std::uint8_t { Row, Column, Variable, HeadingLine };

    State state = State::Nothing;
    Kind kind = Kind::Row;
    RowItem row;
    ColumnItem column;
    VariableItem variable;
    HeadingLineItem line;

    void clear() { *this = ReuseBuffer{}; }
};

}  // namespace model
