#include "design/RowSort.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "decimal/NumberFormat.h"

namespace design {
namespace {

// A row and the rows indented under it, which move together.
struct Block {
    int first = 0;
    int last = 0;
    bool stays = false;
};

bool IsTotalRow(const model::Worksheet& sheet, int row) {
    std::string formula(model::Trim(sheet.memory().text.text(sheet.rows[std::size_t(row)].formulaSource)));
    for (char& c : formula) c = char(model::Fold(std::uint8_t(c)));
    for (const char* total : {"@TOTAL", "@AVG", "@MIN", "@MAX"})
        if (formula.starts_with(total)) return true;
    return false;
}

// What a block is sorted by: its kind (a value, an error, nothing) first, then the value.
struct Key {
    int rank = 0;  // 0 a value or text, 1 an error, 2 blank
    long double number = 0;
    std::string text;
};

Key KeyOf(const model::Worksheet& sheet, int row, int column) {
    Key key;
    if (column == 0) {
        key.text = model::Trim(sheet.memory().text.text(sheet.rows[std::size_t(row)].heading));
        for (char& c : key.text) c = char(model::Fold(std::uint8_t(c)));
        key.rank = key.text.empty() ? 2 : 0;
        return key;
    }
    const decimal::Decimal& value = sheet.cellAt(row, column);
    if (value.isBlank()) {
        key.rank = 2;
    } else if (value.isError()) {
        key.rank = 1;
    } else {
        // Fourteen digits order exactly in the 64 bits of a long double's mantissa.
        key.number = std::strtold(decimal::plainText(value).c_str(), nullptr);
    }
    return key;
}

}  // namespace

bool RowOrder::changes() const {
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] != first + int(i)) return true;
    return false;
}

RowOrder SortedRows(const model::Worksheet& sheet, int row, int column, bool descending) {
    RowOrder result;
    if (row < 1 || row > sheet.rowCount) return result;
    const int parent = sheet.outlineParent(row);
    const int first = parent + 1;
    const int last = parent == 0 ? sheet.rowCount : sheet.blockEnd(parent);
    result.first = first;
    if (first > last) return result;
    const int level = sheet.headingIndent(first, true);
    std::vector<Block> blocks;
    for (int r = first; r <= last; ++r) {
        if (r == first || sheet.headingIndent(r, true) <= level)
            blocks.push_back({r, r, sheet.rows[std::size_t(r)].isFill() || IsTotalRow(sheet, r)});
        else
            blocks.back().last = r;
    }
    std::vector<std::pair<Key, Block>> moving;
    for (const Block& block : blocks)
        if (!block.stays) moving.push_back({KeyOf(sheet, block.first, column), block});
    std::stable_sort(moving.begin(), moving.end(), [descending](const auto& a, const auto& b) {
        const Key& x = a.first;
        const Key& y = b.first;
        if (x.rank != y.rank) return x.rank < y.rank;
        if (x.rank != 0) return false;
        if (x.text != y.text) return descending ? x.text > y.text : x.text < y.text;
        return descending ? x.number > y.number : x.number < y.number;
    });
    std::size_t next = 0;
    for (const Block& block : blocks) {
        const Block& placed = block.stays ? block : moving[next++].second;
        for (int r = placed.first; r <= placed.last; ++r) result.order.push_back(r);
    }
    return result;
}

}  // namespace design
