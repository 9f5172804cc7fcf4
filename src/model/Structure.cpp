// Inserting, deleting, copying and pasting whole rows, columns, variables and heading lines.
#include <algorithm>
#include <cassert>
#include <vector>

#include "model/ReuseBuffer.h"
#include "model/Worksheet.h"

namespace model {
namespace {

// Where a row's and a column's view marks stand in the view record.
constexpr int ROW_MARKS = 15;
// Places count from 1 and are added to the base: the mark of row 1 is byte 16 and that of row 3
// byte 18, while column 1 has byte 272.
constexpr int COLUMN_MARKS = 271;

// Moves the marks from `first` to `last` one place on (step 1) or back (step -1); the place left
// behind gets no mark.
void ShiftMarks(std::array<ViewRecord, MAX_VIEWS + 1>& views, int base, int first, int last, int step) {
    // The record at index 0 is shifted along with the others, although copied rows and columns
    // keep their marks from view 1 on.
    for (ViewRecord& view : views) {
        auto* marks = &view.bytes[std::size_t(base)];
        if (step > 0) {
            // Runs from the far end down so that a mark is read before it is overwritten. The mark
            // that stood at `last` drops out. The other branch runs upward for the same reason.
            for (int n = last; n > first; --n) marks[n] = marks[n - 1];
            marks[first] = 0;
        } else {
            for (int n = first; n < last; ++n) marks[n] = marks[n + 1];
            marks[last] = 0;
        }
    }
}

// A remembered row number follows its row: one on at an insert, one back at a delete, forgotten
// with a deleted row.
int FollowInsert(int remembered, int inserted) { return remembered >= inserted ? remembered + 1 : remembered; }
// With row 5 deleted, a remembered 7 becomes 6, 3 stays 3 and 5 becomes 0, the value for no row. A
// remembered 0 stays 0, since places count from 1.
int FollowDelete(int remembered, int deleted) {
    if (remembered == deleted) return 0;
    return remembered > deleted ? remembered - 1 : remembered;
}

}  // namespace

// `field` is the byte of the comment's record to rewrite: 1 holds its row, 2 its column. The new
// place must fit one byte, so inserts check rowsFull or columnsFull first, and deletes remove the
// comments of the deleted place before coming here, or FollowDelete would number them 0.
void Worksheet::renumberComments(int field, int (*follow)(int remembered, int place), int place) {
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c))
        memory_->text.setByte(c, field, std::uint8_t(follow(memory_->text.byte(c, field), place)));
}

// The source keeps its value; the callers overwrite or blank it afterwards.
void Worksheet::moveCell(int fromRow, int fromColumn, int toRow, int toColumn) {
    setCell(toRow, toColumn, cellAt(fromRow, fromColumn));
}

// Comments may stand below the last row, and an insert pushes them down too. One on row MAX_ROWS
// therefore blocks the insert even when the sheet itself has few rows, as its row number would
// pass the limit.
bool Worksheet::rowsFull() const {
    if (rowCount >= MAX_ROWS) return true;
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c))
        if (commentRow(c) >= MAX_ROWS) return true;
    return false;
}

// The same rule as rowsFull, applied across: a comment in column MAX_COLUMNS leaves no room to
// move right.
bool Worksheet::columnsFull() const {
    if (columnCount >= MAX_COLUMNS) return true;
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c))
        if (commentColumn(c) >= MAX_COLUMNS) return true;
    return false;
}

// ----- rows -----

// Beyond the last row the sheet grows to the new row; comments and marks further down still move.
bool Worksheet::insertRow(int row) {
    if (rowsFull()) return false;
    if (row > rowCount) {
        if (!growTo(row, columnCount, GrowPlace::RowSide)) return false;
    } else {
        const int last = rowCount + 1;
        // Room for the extra row is obtained before rowCount or any entry changes, because the
        // moves below write cells of row `last`.
        if (!extendChains(last)) return false;
        rowCount = last;
        // Works from the bottom up so that no row is overwritten before it has moved. With 5 rows
        // and an insert at 3, row 5 goes to 6, 4 to 5 and 3 to 4.
        for (int r = last; r > row; --r) {
            rows[std::size_t(r)] = rows[std::size_t(r - 1)];
            for (int c = 1; c <= columnCount; ++c) moveCell(r - 1, c, r, c);
        }
        // Entries move by plain copy, so until this point the row and the one below it hold the
        // same text references.
        clearRow(row);
        for (int c = 1; c <= columnCount; ++c) setCell(row, c, decimal::BlankDecimal());
    }
    ShiftMarks(views, ROW_MARKS, row, MAX_ROWS, 1);
    renumberComments(1, FollowInsert, row);
    widestFormulaRow = FollowInsert(widestFormulaRow, row);
    tallestFormulaRow = FollowInsert(tallestFormulaRow, row);
    // Comes last, once the rows, marks and comments have their new places.
    rebuildDisplayOrder(0);
    return true;
}

// Changes nothing in the sheet. Texts are copied out of the heap, so the item stays usable after
// deleteRow releases the originals. The number of cells records how wide the sheet was, which
// pasteRow uses to widen a narrower one.
RowItem Worksheet::copyRow(int row) const {
    const RowEntry& entry = rows[std::size_t(row)];
    RowItem item;
    item.indent = entry.indent;
    item.format = entry.format;
    item.lineKind = entry.lineKind;
    item.heading = memory_->text.text(entry.heading);
    item.formula = memory_->text.text(entry.formulaSource);
    for (int v = 1; v <= MAX_VIEWS; ++v)
        item.marks[std::size_t(v)] = views[std::size_t(v)].bytes[std::size_t(ROW_MARKS + row)];
    for (int c = 1; c <= columnCount; ++c) item.cells.push_back(cellAt(row, c));
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c))
        if (commentRow(c) == row) item.comments.push_back({commentColumn(c), commentText(c)});
    return item;
}

// Expects a row from 1 to rowCount. The row count does not drop: the rows below move up one and
// the last row becomes blank.
RowItem Worksheet::deleteRow(int row) {
    RowItem item = copyRow(row);
    // Released before the loop below overwrites the entry, which holds the references to these
    // texts.
    memory_->text.release(rows[std::size_t(row)].heading);
    memory_->text.release(rows[std::size_t(row)].formulaSource);
    deleteCommentsOfRow(row);
    for (int r = row; r < rowCount; ++r) {
        rows[std::size_t(r)] = rows[std::size_t(r + 1)];
        for (int c = 1; c <= columnCount; ++c) moveCell(r + 1, c, r, c);
    }
    // After the move the last two entries share their text references, so the last is cleared.
    // When the last row itself is deleted, the loop above does nothing and these two lines blank
    // it.
    clearRow(rowCount);
    for (int c = 1; c <= columnCount; ++c) setCell(rowCount, c, decimal::BlankDecimal());
    ShiftMarks(views, ROW_MARKS, row, MAX_ROWS, -1);
    renumberComments(1, FollowDelete, row);
    widestFormulaRow = FollowDelete(widestFormulaRow, row);
    tallestFormulaRow = FollowDelete(tallestFormulaRow, row);
    rebuildDisplayOrder(0);
    return item;
}

// A false result can come after the row is inserted and partly filled, so the caller needs a state
// to go back to, such as a Snapshot.
bool Worksheet::pasteRow(int row, const RowItem& item) {
    if (!insertRow(row) || !growTo(row, int(item.cells.size()), GrowPlace::ColumnSide)) return false;
    RowEntry& entry = rows[std::size_t(row)];
    entry.indent = item.indent;
    entry.format = item.format;
    entry.lineKind = item.lineKind;
    entry.heading = memory_->text.store(item.heading);
    entry.formulaSource = memory_->text.store(item.formula);
    // insertRow left the new row unmarked; with the kept marks put in, the display order has to be
    // built a second time below.
    for (int v = 1; v <= MAX_VIEWS; ++v)
        views[std::size_t(v)].bytes[std::size_t(ROW_MARKS + row)] = item.marks[std::size_t(v)];
    for (int c = 1; c <= int(item.cells.size()); ++c) setCell(row, c, item.cells[std::size_t(c - 1)]);
    for (const KeptComment& comment : item.comments)
        if (!addComment(row, comment.at, comment.text)) return false;
    rebuildDisplayOrder(0);
    // The two store calls above are not checked one by one; a failure shows in this flag.
    return memory_->flags.allocationOk;
}

// `order[i]` is the old row that goes to row `first + i`. With first 4 and order {6, 4, 5}, row 6
// moves to 4, row 4 to 5 and row 5 to 6. Everything is gathered before anything is written, since
// a permutation can need a row that an earlier write would have replaced.
void Worksheet::reorderRows(int first, const std::vector<int>& order) {
    const int count = int(order.size());
    assert(first >= 1 && first + count - 1 <= rowCount);      // a permutation of rows the sheet has
    std::vector<int> newPlace(std::size_t(MAX_ROWS) + 1, 0);  // old row -> new row, 0 for rows that stay
    std::vector<RowEntry> entries;
    std::vector<std::vector<decimal::Decimal>> cells(static_cast<std::size_t>(count));
    std::vector<std::array<std::uint8_t, MAX_VIEWS + 1>> marks(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int from = order[std::size_t(i)];
        // In range and not yet placed: over `count` entries this makes `order` a permutation. New
        // places start at 1, so 0 can mean not yet placed.
        assert(from >= first && from < first + count && newPlace[std::size_t(from)] == 0);
        newPlace[std::size_t(from)] = first + i;
        entries.push_back(rows[std::size_t(from)]);
        for (int c = 1; c <= columnCount; ++c) cells[std::size_t(i)].push_back(cellAt(from, c));
        for (int v = 0; v <= MAX_VIEWS; ++v)
            marks[std::size_t(i)][std::size_t(v)] = views[std::size_t(v)].bytes[std::size_t(ROW_MARKS + from)];
    }
    for (int i = 0; i < count; ++i) {
        const int to = first + i;
        // The text references travel with the entry, so no text is stored or released here.
        rows[std::size_t(to)] = entries[std::size_t(i)];
        for (int c = 1; c <= columnCount; ++c) setCell(to, c, cells[std::size_t(i)][std::size_t(c - 1)]);
        for (int v = 0; v <= MAX_VIEWS; ++v)
            views[std::size_t(v)].bytes[std::size_t(ROW_MARKS + to)] = marks[std::size_t(i)][std::size_t(v)];
    }
    // Rows outside the reordered range come back unchanged, as does 0 for no remembered row; the
    // bounds are tested before newPlace is indexed.
    const auto follow = [&newPlace](int row) {
        return row >= 1 && row <= MAX_ROWS && newPlace[std::size_t(row)] != 0 ? newPlace[std::size_t(row)] : row;
    };
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c))
        memory_->text.setByte(c, 1, std::uint8_t(follow(commentRow(c))));
    widestFormulaRow = follow(widestFormulaRow);
    tallestFormulaRow = follow(tallestFormulaRow);
    rebuildDisplayOrder(0);
}

// ----- columns -----

bool Worksheet::insertColumn(int column) {
    if (columnsFull()) return false;
    if (column > columnCount) {
        if (!growTo(rowCount, column, GrowPlace::ColumnSide)) return false;
        ShiftMarks(views, COLUMN_MARKS, column, MAX_COLUMNS, 1);
        renumberComments(2, FollowInsert, column);
        rebuildDisplayOrder(0);
        return true;
    }
    // Inside a group (the column at the cursor and its left neighbour share it) the new column
    // joins the group on that line.
    std::array<TextRef, MAX_HEADING_LINES> joined{};
    // At column 1 there is no left neighbour, so nothing is joined. With a group over columns 2 to
    // 4, an insert at 3 joins it and the span becomes 2 to 5; an insert at 2 stays outside and the
    // group moves to 3 to 5.
    for (int l = 0; l < MAX_HEADING_LINES && column > 1; ++l) {
        const TextRef group = columns[std::size_t(column)].lines[std::size_t(l)].group;
        if (group != EMPTY_TEXT && columns[std::size_t(column - 1)].lines[std::size_t(l)].group == group)
            joined[std::size_t(l)] = group;
    }
    // Taken before anything moves, so running out of blocks here leaves the columns as they were.
    const BlockRef chain = newChain(rowCount);
    if (chain == NO_BLOCK) return false;
    const std::vector<TextRef> groups = groupsInUse();
    ++columnCount;
    // An entry carries its own cell chain, so moving the entry moves the column's cells, with no
    // copying cell by cell as insertRow needs.
    for (int c = columnCount; c > column; --c) columns[std::size_t(c)] = columns[std::size_t(c - 1)];
    columns[std::size_t(column)] = ColumnEntry{};
    columns[std::size_t(column)].cells = chain;
    for (int l = 0; l < MAX_HEADING_LINES; ++l)
        columns[std::size_t(column)].lines[std::size_t(l)].group = joined[std::size_t(l)];
    ShiftMarks(views, COLUMN_MARKS, column, MAX_COLUMNS, 1);
    renumberComments(2, FollowInsert, column);
    for (const TextRef group : groups) releaseGroupIfUnused(group);  // spans follow their columns
    rebuildDisplayOrder(0);
    return true;
}

// Both ends of a group count, so one from column 2 to 4 is 3 wide; without groups the result is 0.
int Worksheet::widestGroup() const {
    int widest = 0;
    for (const TextRef group : groupsInUse()) widest = std::max(widest, groupLast(group) - groupFirst(group) + 1);
    return widest;
}

ColumnItem Worksheet::copyColumn(int column) const {
    const ColumnEntry& entry = columns[std::size_t(column)];
    ColumnItem item;
    item.format = entry.format;
    item.lineKind = entry.lineKind;
    for (int l = 0; l < MAX_HEADING_LINES; ++l) {
        const HeadingLine& line = entry.lines[std::size_t(l)];
        KeptHeadingLine& kept = item.lines[std::size_t(l)];
        kept.text = memory_->text.text(line.text);
        // Kept as a flag of its own, so that a group whose text is empty is still known to be a
        // group. The span is not kept.
        kept.grouped = line.group != EMPTY_TEXT;
        if (kept.grouped) kept.group = groupText(line.group);
    }
    item.formula = memory_->text.text(entry.formulaSource);
    for (int v = 1; v <= MAX_VIEWS; ++v)
        item.marks[std::size_t(v)] = views[std::size_t(v)].bytes[std::size_t(COLUMN_MARKS + column)];
    for (int r = 1; r <= rowCount; ++r) item.cells.push_back(cellAt(r, column));
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c))
        if (commentColumn(c) == column) item.comments.push_back({commentRow(c), commentText(c)});
    return item;
}

// Expects a column from 1 to columnCount. As with deleteRow, the count stays and the last column
// becomes blank.
ColumnItem Worksheet::deleteColumn(int column) {
    ColumnItem item = copyColumn(column);
    // Listed while the column is still in place; a group that stood on this column alone could not
    // be found afterwards to be released.
    const std::vector<TextRef> groups = groupsInUse();
    ColumnEntry& entry = columns[std::size_t(column)];
    for (HeadingLine& line : entry.lines) memory_->text.release(line.text);
    memory_->text.release(entry.formulaSource);
    for (TextRef c = comments_; c != EMPTY_TEXT;) {
        // The link is read first, because deleteComment may remove the record that holds it.
        const TextRef next = nextComment(c);
        if (commentColumn(c) == column) deleteComment(c);
        c = next;
    }
    for (int r = 1; r <= rowCount; ++r) setCell(r, column, decimal::BlankDecimal());
    // The deleted column's chain, blanked, becomes the chain of the last column.
    const BlockRef chain = entry.cells;
    // `entry` refers to the place this loop overwrites, which is why its chain was copied out
    // beforehand.
    for (int c = column; c < columnCount; ++c) columns[std::size_t(c)] = columns[std::size_t(c + 1)];
    columns[std::size_t(columnCount)] = ColumnEntry{};
    columns[std::size_t(columnCount)].cells = chain;
    ShiftMarks(views, COLUMN_MARKS, column, MAX_COLUMNS, -1);
    renumberComments(2, FollowDelete, column);
    for (const TextRef group : groups) releaseGroupIfUnused(group);
    rebuildDisplayOrder(0);
    return item;
}

bool Worksheet::pasteColumn(int column, const ColumnItem& item) {
    // Rows are added when the item was taken from a longer sheet. As in pasteRow, a false result
    // can leave the column inserted and partly filled.
    if (!insertColumn(column) || !growTo(int(item.cells.size()), column, GrowPlace::RowSide)) return false;
    ColumnEntry& entry = columns[std::size_t(column)];
    entry.format = item.format;
    entry.lineKind = item.lineKind;
    entry.formulaSource = memory_->text.store(item.formula);
    for (int l = 0; l < MAX_HEADING_LINES; ++l) {
        const KeptHeadingLine& kept = item.lines[std::size_t(l)];
        HeadingLine& line = entry.lines[std::size_t(l)];
        line.text = memory_->text.store(kept.text);
        // A column that joined a group where it was put stays in it.
        if (kept.grouped && line.group == EMPTY_TEXT) line.group = newGroup(column, column, kept.group);
        if (!memory_->flags.allocationOk) return false;
    }
    for (int v = 1; v <= MAX_VIEWS; ++v)
        views[std::size_t(v)].bytes[std::size_t(COLUMN_MARKS + column)] = item.marks[std::size_t(v)];
    for (int r = 1; r <= int(item.cells.size()); ++r) setCell(r, column, item.cells[std::size_t(r - 1)]);
    for (const KeptComment& comment : item.comments)
        if (!addComment(comment.at, column, comment.text)) return false;
    rebuildDisplayOrder(0);
    return memory_->flags.allocationOk;
}

// ----- variables -----

void Worksheet::insertVariable(int variable) {
    // A full table is left unchanged, and the caller is not told.
    if (variableCount >= MAX_VARIABLES) return;
    // Inserting past the end stretches the table: with 3 variables, an insert at 7 gives 7 and one
    // at 2 gives 4. In the first case the loop below has nothing to move.
    variableCount = std::min(std::max(variable, variableCount + 1), MAX_VARIABLES);
    for (int v = variableCount; v > variable; --v) variables[std::size_t(v)] = variables[std::size_t(v - 1)];
    variables[std::size_t(variable)] = VariableEntry{};
}

VariableItem Worksheet::copyVariable(int variable) const {
    const VariableEntry& entry = variables[std::size_t(variable)];
    return {entry.format, entry.value, memory_->text.text(entry.name)};
}

// Expects a variable from 1 to variableCount. Unlike rows and columns, the table really gets
// shorter.
VariableItem Worksheet::deleteVariable(int variable) {
    VariableItem item = copyVariable(variable);
    memory_->text.release(variables[std::size_t(variable)].name);
    for (int v = variable; v < variableCount; ++v) variables[std::size_t(v)] = variables[std::size_t(v + 1)];
    // The last name reference was copied one place down, so this entry must let go of it.
    variables[std::size_t(variableCount)] = VariableEntry{};
    --variableCount;
    return item;
}

bool Worksheet::pasteVariable(int variable, const VariableItem& item) {
    insertVariable(variable);
    VariableEntry& entry = variables[std::size_t(variable)];
    entry.format = item.format;
    entry.value = item.value;
    entry.name = memory_->text.store(item.name);
    return memory_->flags.allocationOk;
}

// ----- column heading lines -----

void Worksheet::insertHeadingLine(int line) {
    // `line` is an index from 0 here and in pasteHeadingLine, while copyHeadingLine and
    // deleteHeadingLine count from 1. Returning when the lines are full means the last slot, which
    // the shift overwrites, is not in use.
    if (headingLineCount >= MAX_HEADING_LINES) return;
    // Goes through the whole table, unused columns included, so that line numbers mean the same in
    // every column.
    for (ColumnEntry& column : columns) {
        for (int l = MAX_HEADING_LINES - 1; l > line; --l)
            column.lines[std::size_t(l)] = column.lines[std::size_t(l - 1)];
        column.lines[std::size_t(line)] = HeadingLine{};
    }
    headingLineCount = std::min(headingLineCount + 1, MAX_HEADING_LINES);
}

HeadingLineItem Worksheet::copyHeadingLine(int line) const {
    HeadingLineItem item;
    std::vector<TextRef> seen;
    for (int c = 1; c <= columnCount; ++c) {
        const HeadingLine& heading = columns[std::size_t(c)].lines[std::size_t(line - 1)];
        HeadingLineItem::Column kept{memory_->text.text(heading.text), -1};
        if (heading.group != EMPTY_TEXT) {
            const auto found = std::find(seen.begin(), seen.end(), heading.group);
            // For a group not met before, this is the size of `seen`, the index it is about to
            // get. Columns with groups A, A, none, B yield 0, 0, -1, 1 and the texts of A and B.
            kept.group = int(found - seen.begin());
            if (found == seen.end()) {
                seen.push_back(heading.group);
                item.groups.push_back(groupText(heading.group));
            }
        }
        item.columns.push_back(kept);
    }
    return item;
}

HeadingLineItem Worksheet::deleteHeadingLine(int line) {
    HeadingLineItem item = copyHeadingLine(line);
    // Listed before the line goes, as in deleteColumn, so that groups found on this line alone can
    // still be released.
    const std::vector<TextRef> groups = groupsInUse();
    for (ColumnEntry& column : columns) {
        memory_->text.release(column.lines[std::size_t(line - 1)].text);
        for (int l = line - 1; l < MAX_HEADING_LINES - 1; ++l)
            column.lines[std::size_t(l)] = column.lines[std::size_t(l + 1)];
        column.lines[MAX_HEADING_LINES - 1] = HeadingLine{};
    }
    for (const TextRef group : groups) releaseGroupIfUnused(group);
    // One heading line remains in any case: deleting the only one just blanks it.
    headingLineCount = std::max(headingLineCount - 1, 1);
    return item;
}

bool Worksheet::pasteHeadingLine(int line, const HeadingLineItem& item) {
    // Widening comes before the line is inserted, so a failure here has not yet shifted any
    // heading line.
    if (!growTo(rowCount, int(item.columns.size()), GrowPlace::ColumnSide)) return false;
    insertHeadingLine(line);
    std::vector<TextRef> groups;
    // Each group is rebuilt from its first and last column, numbered from 1, with 0 for none found
    // yet. Column indexes 0, 0, -1, 1 give group 0 the span 1 to 2 and group 1 the span 4 to 4.
    for (std::size_t g = 0; g < item.groups.size(); ++g) {
        int first = 0;
        int last = 0;
        for (std::size_t c = 0; c < item.columns.size(); ++c)
            if (item.columns[c].group == int(g)) {
                if (first == 0) first = int(c) + 1;
                last = int(c) + 1;
            }
        groups.push_back(newGroup(first, last, item.groups[g]));
        if (!memory_->flags.allocationOk) return false;
    }
    for (std::size_t c = 0; c < item.columns.size(); ++c) {
        // Kept columns count from 0 and the table's from 1, hence c + 1. Sheet columns beyond the
        // item's width keep the blank line that insertHeadingLine gave them.
        HeadingLine& heading = columns[c + 1].lines[std::size_t(line)];
        heading.text = memory_->text.store(item.columns[c].text);
        if (item.columns[c].group >= 0) heading.group = groups[std::size_t(item.columns[c].group)];
    }
    return memory_->flags.allocationOk;
}

}  // namespace model
