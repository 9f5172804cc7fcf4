/*
 * Looks names up with the sheet's own search, which leaves what it finds in `matches`; a later
 * call replaces that result.
 */
#include "formats/HeadingMatch.h"

#include <algorithm>
#include <vector>

namespace formats {

int RowNamed(model::Worksheet& sheet, std::string_view name) {
    if (name.empty()) return 0;
    // The search is given the first and last index of the name, 0 to 3 for "Rent".
    sheet.findRows(name, 0, int(name.size()) - 1);
    return sheet.matches.count == 1 ? sheet.matches.entries[0] : 0;
}

int ColumnsNamed(model::Worksheet& sheet, std::string_view name, int& found) {
    if (name.empty()) return 0;
    sheet.findColumns(name, 0, int(name.size()) - 1, 0);
    std::vector<int> columns;
    // Matches come in pairs, the heading line and then the column. A column found on two lines is
    // counted once.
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

}  // namespace formats
