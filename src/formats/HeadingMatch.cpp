#include "formats/HeadingMatch.h"

#include <algorithm>
#include <vector>

namespace formats {

int RowNamed(model::Worksheet& sheet, std::string_view name) {
    if (name.empty()) return 0;
    sheet.findRows(name, 0, int(name.size()) - 1);
    return sheet.matches.count == 1 ? sheet.matches.entries[0] : 0;
}

int ColumnsNamed(model::Worksheet& sheet, std::string_view name, int& found) {
    if (name.empty()) return 0;
    sheet.findColumns(name, 0, int(name.size()) - 1, 0);
    std::vector<int> columns;
    for (int i = 0; i + 1 < sheet.matches.count; i += 2) {
        const int line = sheet.matches.entries[std::size_t(i)];
        const int c = sheet.matches.entries[std::size_t(i + 1)];
        const model::TextRef group = sheet.columns[std::size_t(c)].lines[std::size_t(line - 1)].group;
        const bool alone = group == model::EMPTY_TEXT || (sheet.groupFirst(group) == c && sheet.groupLast(group) == c);
        if (alone && std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
    }
    if (!columns.empty()) found = columns.back();
    return int(columns.size());
}

int ColumnNamed(model::Worksheet& sheet, std::string_view name) {
    int found = 0;
    return ColumnsNamed(sheet, name, found) == 1 ? found : 0;
}

bool CoveredByComment(const model::Worksheet& sheet, int row, int column) {
    for (model::TextRef c = sheet.firstComment(); c != model::EMPTY_TEXT; c = sheet.nextComment(c))
        if (sheet.commentRow(c) == row && sheet.commentColumn(c) <= column &&
            column < sheet.commentColumn(c) + sheet.coveredColumns(c))
            return true;
    return false;
}

void AddToCell(model::Worksheet& sheet, int row, int column, const decimal::Decimal& value) {
    if (row < 1 || row > sheet.rowCount || column < 1 || column > sheet.columnCount) return;
    if (value.isBlank() || CoveredByComment(sheet, row, column)) return;
    constexpr int BLANK_AS_ZERO = 1;
    decimal::DecimalStack stack;
    stack.pushDecimal(sheet.cellAt(row, column), BLANK_AS_ZERO);
    stack.pushDecimal(value, BLANK_AS_ZERO);
    stack.addTop();
    decimal::Decimal sum;
    stack.storeAndPop(sum);
    sheet.writeCell(row, column, sum);
}

}  // namespace formats
