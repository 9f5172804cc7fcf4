#include "design/RowSort.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

#include "decimal/NumberFormat.h"
#include "message/Messages.h"

namespace design {
namespace {

// A row and the rows indented under it, which move together.
struct Block {
    int first = 0;
    int last = 0;
    bool stays = false;
};

// A fill row, a total and a row without a heading (which belongs to the group of the rows around
// it) keep their places.
bool Stays(const formula::Formulas& formulas, int row) {
    const model::RowEntry& entry = formulas.sheet().rows[std::size_t(row)];
    return entry.isFill() || entry.heading == model::EMPTY_TEXT || formulas.lineTotals(formula::Axis::Row, row);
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

// The blocks, in the order of their keys, each with its rows, added to the order.
void SortBlocks(const model::Worksheet& sheet, std::span<const Block> blocks, int column, bool descending,
                std::vector<int>& order) {
    std::vector<std::pair<Key, Block>> keyed;
    for (const Block& block : blocks) keyed.push_back({KeyOf(sheet, block.first, column), block});
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        const Key& x = a.first;
        const Key& y = b.first;
        if (x.rank != y.rank) return x.rank < y.rank;
        if (x.rank != 0) return false;
        if (x.text != y.text) return descending ? x.text > y.text : x.text < y.text;
        return descending ? x.number > y.number : x.number < y.number;
    });
    for (const auto& [key, block] : keyed)
        for (int r = block.first; r <= block.last; ++r) order.push_back(r);
}

}  // namespace

bool RowOrder::changes() const {
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] != first + int(i)) return true;
    return false;
}

RowOrder SortedRows(const formula::Formulas& formulas, int row, int column, bool descending) {
    const model::Worksheet& sheet = formulas.sheet();
    RowOrder result;
    if (row < 1 || row > sheet.rowCount) return result;
    const int parent = sheet.outlineParent(row);
    const int first = parent + 1;
    const int last = parent == 0 ? sheet.rowCount : sheet.blockEnd(parent);
    result.first = first;
    if (first > last) return result;
    // A block starts at each row of the group's own level: one the outline puts under the group's
    // parent, as formulas find it.
    std::vector<Block> blocks;
    for (int r = first; r <= last; ++r) {
        if (r == first || sheet.outlineParent(r) == parent)
            blocks.push_back({r, r, Stays(formulas, r)});
        else
            blocks.back().last = r;
    }
    // A row that stays parts the group: the rows above a total are sorted among themselves, so
    // that it totals the same rows.
    for (std::size_t start = 0; start < blocks.size();) {
        std::size_t end = start;
        while (end < blocks.size() && !blocks[end].stays) ++end;
        SortBlocks(sheet, std::span<const Block>(blocks).subspan(start, end - start), column, descending, result.order);
        if (end < blocks.size())
            for (int r = blocks[end].first; r <= blocks[end].last; ++r) result.order.push_back(r);
        start = end + 1;
    }
    return result;
}

std::string ReorderKeepingOutline(model::Worksheet& sheet, const RowOrder& order) {
    std::vector<int> newPlace(std::size_t(sheet.rowCount) + 1);
    for (int r = 0; r <= sheet.rowCount; ++r) newPlace[std::size_t(r)] = r;
    for (std::size_t i = 0; i < order.order.size(); ++i) newPlace[std::size_t(order.order[i])] = order.first + int(i);
    std::vector<int> parentAfter(std::size_t(sheet.rowCount) + 1);
    for (int r = 1; r <= sheet.rowCount; ++r)
        parentAfter[std::size_t(newPlace[std::size_t(r)])] = newPlace[std::size_t(sheet.outlineParent(r))];
    sheet.reorderRows(order.first, order.order);
    for (int r = 1; r <= sheet.rowCount; ++r)
        if (sheet.outlineParent(r) != parentAfter[std::size_t(r)]) return message::text::SORT_REGROUPS;
    return {};
}

}  // namespace design
