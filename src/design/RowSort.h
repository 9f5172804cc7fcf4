#pragma once
// The order sorting puts rows in: the rows of the cursor's outline group (the whole sheet when the
// cursor's row is in no group), by the values in a column or by their headings. Rows move in
// whole outline blocks (a row with the rows indented under it); fill rows, rows without a heading
// and a group's total rows (a formula of @Total, @Avg, @Min or @Max) keep their places, and the
// rows between two of them stay between them. Blank keys go last, errors just before them, and equal keys keep their
// order.
#include <string>
#include <vector>

#include "formula/Formulas.h"
#include "model/Worksheet.h"

namespace design {

struct RowOrder {
    int first = 1;           // the first row the order is for
    std::vector<int> order;  // order[i]: the row that comes to first + i
    bool changes() const;    // whether any row moves
};

// `column` 0 sorts by the row headings.
RowOrder SortedRows(const formula::Formulas& formulas, int row, int column, bool descending);

// Puts the rows in the order, as a structure change's step: "" when done, or the refusal when
// the new order would put a row under another heading of the outline than it had (rows that
// start at another indent than their neighbours can), which formulas would then read otherwise.
std::string ReorderKeepingOutline(model::Worksheet& sheet, const RowOrder& order);

}  // namespace design
