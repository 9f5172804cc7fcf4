/*
 * Keeps a sheet's tables in step with the pool memory behind them: each column's cells lie in a
 * chain of blocks, and the comments form a linked list of text records. Growing lengthens the
 * chains before the counts move, and trimming gives back empty lines at the end. The display order
 * maps shown positions to rows and columns for the current view, and rebuilding it also blanks the
 * cells that comments overlay. setCell stores a value alone, while writeCell also updates the
 * column's value width. Those widths in turn decide how many columns a comment covers.
 */
#include "model/Worksheet.h"

#include <algorithm>

namespace model {
namespace {

// When anything is marked "+", a view shows only the "+" lines, else all but the "-" ones.
template <typename MarkOf>
bool AnyIncluded(int last, MarkOf markOf) {
    for (int n = 1; n <= last; ++n)
        if (markOf(n) == MARK_INCLUDED) return true;
    return false;
}

// With the marks none, "-", "+" only the third line shows; with none, "-", none the first and the
// third do.
bool ShownByMark(std::uint8_t mark, bool anyIncluded) {
    return anyIncluded ? mark == MARK_INCLUDED : mark != MARK_EXCLUDED;
}

constexpr std::uint8_t BLANK_BYTE = 0x40;
// A comment's record, counted from byte 1: row, column, a zero byte, then three two-byte words at
// 4 (its text), 6 (the next comment) and 8, which is set to EMPTY_TEXT. The last word ends at byte
// 9.
constexpr int COMMENT_RECORD_LENGTH = 9;

}  // namespace

// The first byte is the length and the characters follow it. The length is capped, so a larger
// byte there cannot make the name longer than VIEW_NAME_LENGTH.
std::string ViewRecord::name() const {
    const int length = std::min<int>(bytes[0], VIEW_NAME_LENGTH);
    return std::string(reinterpret_cast<const char*>(&bytes[1]), std::size_t(length));
}

// A longer name is cut without notice. Bytes 1 to 15 are zeroed first, so nothing of a longer
// former name stays behind a shorter one: "ABC" gives 3, the three letters, then zeros.
void ViewRecord::setName(std::string_view name) {
    const int length = std::min<int>(int(name.size()), VIEW_NAME_LENGTH);
    bytes[0] = std::uint8_t(length);
    std::fill(bytes.begin() + 1, bytes.begin() + 16, 0);
    std::copy_n(name.begin(), length, bytes.begin() + 1);
}

// ----- structure -----

void Worksheet::newWorksheet() {
    // The pools hold nothing but the worksheet: a new one starts from empty pools.
    memory_->reset();
    // The entries are overwritten without releasing their texts and blocks one by one: the pools
    // have just been emptied, so the references left in the entries lead nowhere.
    rows.fill(RowEntry{});
    columns.fill(ColumnEntry{});
    variables.fill(VariableEntry{});
    views.fill(ViewRecord{});
    rowCompileLevel.fill(0);
    columnCompileLevel.fill(0);
    matches.clear();
    comments_ = EMPTY_TEXT;
    rowCount = 1;
    columnCount = 0;
    variableCount = 0;
    viewCount = 0;
    headingLineCount = 1;
    autoRecalc = true;
    minColumnWidth = 7;
    globalFormat = 0x30;
    unsavedChanges = false;
    changes.addEverything();
    recalcNeeded = false;
    formulasExist = 0;
    orderValid = false;
    widestRowHeading = 0;
    rowHeadingWidth = 9 + columnGap;
    stripWidths = {9 + columnGap, 4 + columnGap, 4 + columnGap};
    stripHeights = {1 + columnGap, 1 + columnGap, 1 + columnGap};
    widestFormulaRow = 0;
    lastView = 0;
    tallestFormulaRow = 0;
    // Comes last because it reads the counts set above. With the comment list empty it blanks no
    // cells.
    rebuildDisplayOrder(0);
}

void Worksheet::clearRow(int row) { rows[std::size_t(row)] = RowEntry{}; }

// Everything but the cell chain is reset. Wiping the reference as well would lose the blocks,
// which only a release gives back to the pool.
void Worksheet::clearColumn(int column) {
    const BlockRef cells = columns[std::size_t(column)].cells;
    columns[std::size_t(column)] = ColumnEntry{};
    columns[std::size_t(column)].cells = cells;
}

// Makes the sheet reach the given row and column, as far as `place` allows each side to grow.
// While a view other than the whole sheet is shown nothing grows, and the result is still true.
// Targets past the maximum are clamped, not refused. False means that memory ran out.
bool Worksheet::growTo(int row, int column, GrowPlace place, bool groupHeadingEntry) {
    if (place == GrowPlace::Elsewhere || currentView != 0) return true;
    row = std::min(row, MAX_ROWS);
    column = std::min(column, MAX_COLUMNS);
    const bool rowsGrow = (place == GrowPlace::CellArea || place == GrowPlace::RowSide) && row > rowCount;
    const bool columnsGrow = (place == GrowPlace::CellArea || place == GrowPlace::ColumnSide) && column > columnCount;
    if (rowsGrow || columnsGrow) {
        if (formulasExist == 2) recalcNeeded = true;
        orderValid = false;
    }
    bool ok = true;
    if ((place == GrowPlace::CellArea || place == GrowPlace::RowSide) && row > rowCount) {
        // The chains grow while rowCount still has its old value, since extendChains goes back to
        // that value on failure.
        if (extendChains(row)) {
            for (int r = rowCount + 1; r <= row; ++r) clearRow(r);
            rowCount = row;
        } else {
            ok = false;
        }
    }
    if (ok && (place == GrowPlace::CellArea || place == GrowPlace::ColumnSide)) {
        while (columnCount < column) {
            // The rows have grown by now, so a new column gets a chain long enough for the new
            // rowCount. When the rows failed, no column is tried.
            const BlockRef chain = newChain(rowCount);
            if (chain == NO_BLOCK) {
                ok = false;
                break;
            }
            clearColumn(columnCount + 1);
            columns[std::size_t(columnCount + 1)].cells = chain;
            ++columnCount;
        }
    }
    rebuildDisplayOrder(0);
    // After a failure the columns already added, and any other empty lines at the end, are given
    // back; with groupHeadingEntry they stay.
    if (!ok && !groupHeadingEntry) trimEmpty();
    return ok;
}

// Lengthens every column's chain for newRows rows, or leaves all of them cut to the current
// rowCount. It walks to the last block of each chain, counting, and links new blocks behind it.
// Failure is read from the pools' allocationOk flag, so the flag must be true on entry, or nothing
// is tried.
bool Worksheet::extendChains(int newRows) {
    const int wanted = blocksFor(newRows);
    for (int c = 1; c <= columnCount && memory_->flags.allocationOk; ++c) {
        ColumnEntry& column = columns[std::size_t(c)];
        if (column.cells == NO_BLOCK) column.cells = memory_->blocks.allocate();
        BlockRef last = column.cells;
        int count = last == NO_BLOCK ? 0 : 1;
        while (last != NO_BLOCK && memory_->blocks.next(last) != NO_BLOCK) {
            last = memory_->blocks.next(last);
            ++count;
        }
        for (; last != NO_BLOCK && count < wanted; ++count) {
            const BlockRef block = memory_->blocks.allocate();
            if (block == NO_BLOCK) break;
            memory_->blocks.setNext(last, block);
            last = block;
        }
    }
    if (memory_->flags.allocationOk) return true;
    // Columns before the one that failed are already longer, so all chains are cut back to the old
    // length.
    shrinkChains(rowCount);
    return false;
}

// Cuts the chain after the blocks needed for keptRows rows. A chain that is already shorter is
// left alone, and when no block is needed the whole chain goes.
void Worksheet::shrinkChain(ColumnEntry& column, int keptRows) {
    const int keep = blocksFor(keptRows);
    if (keep == 0) {
        memory_->blocks.releaseChain(column.cells);
        column.cells = NO_BLOCK;
        return;
    }
    BlockRef block = column.cells;
    for (int i = 1; i < keep && block != NO_BLOCK; ++i) block = memory_->blocks.next(block);
    if (block == NO_BLOCK) return;
    // The tail is released before the link is cleared, because that link is the only way to reach
    // it.
    memory_->blocks.releaseChain(memory_->blocks.next(block));
    memory_->blocks.setNext(block, NO_BLOCK);
}

void Worksheet::shrinkChains(int keptRows) {
    for (int c = 1; c <= columnCount; ++c) shrinkChain(columns[std::size_t(c)], keptRows);
}

// Builds the chain from its end: each new block is put in front, so the first one allocated
// becomes the last. A shortage releases what was taken. A length of no blocks also gives NO_BLOCK,
// which growTo would take for a shortage; newWorksheet and trimEmpty leave at least one row.
BlockRef Worksheet::newChain(int chainRows) {
    BlockRef head = NO_BLOCK;
    for (int i = 0; i < blocksFor(chainRows); ++i) {
        const BlockRef block = memory_->blocks.allocate();
        if (block == NO_BLOCK) {
            memory_->blocks.releaseChain(head);
            return NO_BLOCK;
        }
        memory_->blocks.setNext(block, head);
        head = block;
    }
    return head;
}

int Worksheet::blocksInChain(int column) const {
    if (column < 1 || column > MAX_COLUMNS) return 0;
    int count = 0;
    // The limit on the count ends the walk even if the links form a ring; the result is then
    // MAX_ROWS + 1.
    for (BlockRef b = columns[std::size_t(column)].cells; b != NO_BLOCK && count <= MAX_ROWS;
         b = memory_->blocks.next(b))
        ++count;
    return count;
}

// Looks at less than rowIsEmpty: `formula`, the line kind and the view marks do not count here, so
// a bare row is not necessarily one that may be trimmed.
bool Worksheet::rowIsBare(int row) const {
    const RowEntry& r = rows[std::size_t(row)];
    if (r.heading != EMPTY_TEXT || r.formulaSource != EMPTY_TEXT || r.format != 0) return false;
    for (int c = 1; c <= columnCount; ++c)
        if (!cellAt(row, c).isBlank()) return false;
    return true;
}

bool Worksheet::columnIsBare(int column) const {
    const ColumnEntry& c = columns[std::size_t(column)];
    for (const HeadingLine& line : c.lines)
        if (line.text != EMPTY_TEXT || line.group != EMPTY_TEXT) return false;
    if (c.formulaSource != EMPTY_TEXT || c.format != 0) return false;
    for (int r = 1; r <= rowCount; ++r)
        if (!cellAt(r, column).isBlank()) return false;
    return true;
}

// The test for dropping a row, so whatever would be lost counts, a mark in any view included.
// `dependents` is not looked at, which is why trimEmpty releases it.
bool Worksheet::rowIsEmpty(int row) const {
    const RowEntry& r = rows[std::size_t(row)];
    if (r.heading != EMPTY_TEXT || r.formula != EMPTY_TEXT || r.formulaSource != EMPTY_TEXT || r.format != 0 ||
        r.lineKind != ORDINARY_LINE)
        return false;
    for (int c = 1; c <= columnCount; ++c)
        if (!cellAt(row, c).isBlank()) return false;
    for (int v = 1; v <= viewCount; ++v)
        if (views[std::size_t(v)].rowMark(row) != 0) return false;
    return true;
}

bool Worksheet::columnIsEmpty(int column) const {
    const ColumnEntry& c = columns[std::size_t(column)];
    for (const HeadingLine& line : c.lines)
        if (line.text != EMPTY_TEXT || line.group != EMPTY_TEXT) return false;
    if (c.formula != EMPTY_TEXT || c.formulaSource != EMPTY_TEXT || c.format != 0) return false;
    for (int r = 1; r <= rowCount; ++r)
        if (!cellAt(r, column).isBlank()) return false;
    for (int v = 1; v <= viewCount; ++v)
        if (views[std::size_t(v)].columnMark(column) != 0) return false;
    return true;
}

// Drops empty lines from the end only and stops at the first that holds something: with rows 4 and
// 6 of 6 empty, only row 6 goes. Row 1 always stays, but the columns may go down to none. Rows and
// columns are trimmed only while the whole sheet is shown, variables in any view.
void Worksheet::trimEmpty() {
    if (currentView == 0) {
        const int before = rowCount;
        while (rowCount > 1 && rowIsEmpty(rowCount)) {
            // Released before the entry is wiped, since the reference is lost with it.
            memory_->text.release(rows[std::size_t(rowCount)].dependents);
            clearRow(rowCount);
            --rowCount;
        }
        // The chains are cut once, after the last row is dropped. A dropped row's cells were all
        // blank, so one whose block is kept comes back blank when growTo, which clears only the
        // row entry, takes it in again.
        if (rowCount != before) shrinkChains(rowCount);
        while (columnCount > 0 && columnIsEmpty(columnCount)) {
            ColumnEntry& column = columns[std::size_t(columnCount)];
            memory_->text.release(column.dependents);
            memory_->blocks.releaseChain(column.cells);
            column = ColumnEntry{};
            --columnCount;
        }
        rebuildDisplayOrder(0);
    }
    while (variableCount > 0 && variables[std::size_t(variableCount)].name == EMPTY_TEXT &&
           variables[std::size_t(variableCount)].value.isBlank()) {
        variables[std::size_t(variableCount)] = VariableEntry{};
        --variableCount;
    }
}

// Unlike rebuildDisplayOrder(0) this leaves the cells alone: nothing under a comment is blanked.
void Worksheet::showWholeSheet() {
    order = displayOrderOf(0);
    currentView = 0;
}

// Works out the order without changing the sheet. A number that is no existing view gives the
// whole sheet, where position and line are the same. In a view, a position of 0 means not shown:
// of rows 1 to 4 with row 2 marked "-", positions 1 to 3 hold rows 1, 3 and 4, and rowPosition[3]
// is 2.
DisplayOrder Worksheet::displayOrderOf(int view) const {
    DisplayOrder shown;
    if (view <= 0 || view > viewCount) {
        for (int p = 1; p <= MAX_ROWS; ++p)
            shown.rowAt[std::size_t(p)] = shown.rowPosition[std::size_t(p)] = std::uint8_t(p);
        for (int p = 1; p <= MAX_COLUMNS; ++p)
            shown.columnAt[std::size_t(p)] = shown.columnPosition[std::size_t(p)] = std::uint8_t(p);
        shown.shownRows = rowCount;
        shown.shownColumns = columnCount;
        return shown;
    }
    const ViewRecord& record = views[std::size_t(view)];
    int lastRow = rowCount;
    int lastColumn = columnCount;
    // Comments can reach past the last row or column, and a view must still show them: one in
    // column 5 that covers 3 columns makes column 7 the last. Columns are capped because a long
    // text may run over the edge of the sheet.
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c)) {
        lastRow = std::max(lastRow, commentRow(c));
        lastColumn = std::min(MAX_COLUMNS, std::max(lastColumn, commentColumn(c) + coveredColumns(c) - 1));
    }
    const auto select = [](int last, auto markOf, auto& at, auto& position, int& count) {
        const bool anyIncluded = AnyIncluded(last, markOf);
        for (int n = 1; n <= last; ++n) {
            if (!ShownByMark(markOf(n), anyIncluded)) continue;
            ++count;
            at[std::size_t(count)] = std::uint8_t(n);
            position[std::size_t(n)] = std::uint8_t(count);
        }
    };
    select(
        lastRow, [&](int r) { return record.rowMark(r); }, shown.rowAt, shown.rowPosition, shown.shownRows);
    select(
        lastColumn, [&](int c) { return record.columnMark(c); }, shown.columnAt, shown.columnPosition,
        shown.shownColumns);
    return shown;
}

// Writes to the sheet as well as to the order: values under comments are lost for good in the new
// order. The order must be set first, as blankCoveredCells reads it.
void Worksheet::rebuildDisplayOrder(int view) {
    order = displayOrderOf(view);
    currentView = view <= 0 || view > viewCount ? 0 : view;
    blankCoveredCells();
}

// Comments beyond the last row or column are not counted here, unlike in displayOrderOf. A sheet
// without columns gives false for every view.
bool Worksheet::viewKeepsRowAndColumn(const ViewRecord& view) const {
    const auto keepsOne = [](int last, auto markOf) {
        const bool anyIncluded = AnyIncluded(last, markOf);
        for (int n = 1; n <= last; ++n)
            if (ShownByMark(markOf(n), anyIncluded)) return true;
        return false;
    };
    return keepsOne(rowCount, [&](int r) { return view.rowMark(r); }) &&
           keepsOne(columnCount, [&](int c) { return view.columnMark(c); });
}

// A comment hides the values it overlays: the cells of the shown columns it covers are blank.
std::vector<CellPlace> Worksheet::coveredCells(const DisplayOrder& shown) const {
    std::vector<CellPlace> covered;
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c)) {
        const int row = commentRow(c);
        // Covering runs along shown positions, not sheet columns: with column 3 hidden, a comment
        // in column 2 that covers three columns lies over 2, 4 and 5. When its own column is
        // hidden it covers nothing.
        const int firstPosition = shown.columnPosition[std::size_t(std::min(commentColumn(c), MAX_COLUMNS))];
        if (firstPosition == 0) continue;
        const int columns = coveredColumns(c);
        for (int p = firstPosition; p < firstPosition + columns && p <= shown.shownColumns; ++p) {
            const int column = shown.columnAt[std::size_t(p)];
            if (!cellAt(row, column).isBlank()) covered.push_back({row, column});
        }
    }
    return covered;
}

// The list of cells is complete before the first is blanked. setCell leaves the column's value
// width as it was, so blanking does not narrow a column. Cells already blank are not listed, so a
// second run in the same order writes nothing.
void Worksheet::blankCoveredCells() {
    for (const CellPlace& cell : coveredCells(order)) {
        // A formula may compute the cell again: the recalculation that follows must reach it.
        setCell(cell.row, cell.column, decimal::BlankDecimal());
        changes.addCell(cell.row, cell.column);
        // Formulas read a bare line differently: a line left bare may change what any cell computes.
        if (rowIsBare(cell.row) || columnIsBare(cell.column)) changes.everything = true;
    }
}

// The search begins at the row itself. Going down, it turns at the last row and then goes up from
// there: from row 3 of 5 with a heading in row 1 only, it looks at 3, 4, 5, then 5, 4, 3, 2, 1. A
// row past the end searches upwards from the last one. Without any heading the indent is 0.
int Worksheet::nearestHeadingIndent(int row, bool searchDown) const {
    if (row <= 0) return 0;
    if (row > rowCount) {
        row = rowCount;
        searchDown = false;
    }
    for (int steps = 0; row >= 1 && steps <= 2 * MAX_ROWS; ++steps) {
        if (rows[std::size_t(row)].heading != EMPTY_TEXT) return rows[std::size_t(row)].indent;
        if (searchDown && row + 1 > rowCount) {
            row = rowCount;
            searchDown = false;
            continue;
        }
        row += searchDown ? 1 : -1;
    }
    return 0;
}

// ----- cells -----

// The index of the column made good and extended down to the row's block.
const std::uint8_t* Worksheet::indexedCellBytes(int row, int column) const {
    const BlockPool& pool = memory_->blocks;
    ChainIndex& index = chainIndex_[std::size_t(column)];
    const BlockRef head = columns[std::size_t(column)].cells;
    // The pool has one count of link changes for all columns, so relinking any chain makes every
    // column's index start again. The head is compared too, since a column may have been given
    // another chain.
    if (index.linkChanges != pool.linkChanges() || index.head != head) {
        index.linkChanges = pool.linkChanges();
        index.head = head;
        index.known = 0;
    }
    const int wanted = (row - 1) / CELLS_PER_BLOCK;
    // Only blocks not yet known are walked, going on from the last one found; rows further up need
    // no walk at all. A chain that ends too early gives null, and the blocks found so far stay
    // known.
    for (; index.known <= wanted; ++index.known) {
        const BlockRef block = index.known == 0 ? head : pool.next(index.blocks[std::size_t(index.known - 1)]);
        if (block == NO_BLOCK) return nullptr;
        index.blocks[std::size_t(index.known)] = block;
    }
    return pool.cells(index.blocks[std::size_t(wanted)]) + 8 * ((row - 1) % CELLS_PER_BLOCK);
}

// The bytes handed out are written: the pool counts it.
std::uint8_t* Worksheet::cellBytes(int row, int column) {
    // The cast picks the const overload; without it this method would call itself without end.
    const std::uint8_t* bytes = static_cast<const Worksheet&>(*this).cellBytes(row, column);
    // The undo history uses the pool's count of writes to tell which bytes may have changed, so a
    // cell written without it could be missed there.
    if (bytes != nullptr) memory_->blocks.noteWrite(bytes, 8);
    return const_cast<std::uint8_t*>(bytes);
}

// Visits the cells from the top, following the chain once instead of looking up each row. The
// visitor gets a row number counted from 0 and the cell's 8 bytes. A chain that is too short ends
// the walk early.
template <typename Visit>
void Worksheet::walkColumn(int column, int rows, Visit visit) const {
    if (column < 1 || column > columnCount) return;
    const BlockPool& pool = memory_->blocks;
    BlockRef block = columns[std::size_t(column)].cells;
    for (int r = 0; r < std::min(rows, rowCount) && block != NO_BLOCK; ++r) {
        if (r > 0 && r % CELLS_PER_BLOCK == 0) block = pool.next(block);
        if (block == NO_BLOCK) break;
        visit(r, pool.cells(block) + 8 * (r % CELLS_PER_BLOCK));
    }
}

// Element 0 is row 1. There are always rowCount elements; those whose cells the chain does not
// reach keep their default value.
std::vector<decimal::Decimal> Worksheet::columnValues(int column) const {
    std::vector<decimal::Decimal> values(static_cast<std::size_t>(rowCount));
    walkColumn(column, rowCount,
               [&](int r, const std::uint8_t* bytes) { std::copy_n(bytes, 8, values[std::size_t(r)].bytes.begin()); });
    return values;
}

// Surplus values are ignored, and rows without a value keep theirs. The width is worked out once
// at the end rather than after each cell.
void Worksheet::storeColumnValues(int column, const std::vector<decimal::Decimal>& values) {
    if (column < 1 || column > columnCount) return;
    for (int r = 1; r <= std::min(int(values.size()), rowCount); ++r) setCell(r, column, values[std::size_t(r - 1)]);
    recomputeValueWidth(column);
}

// Stores the bytes and nothing else: widths, `changes` and the unsaved flag are left to the
// caller. False means that the chain has no block for the row.
bool Worksheet::setCell(int row, int column, const decimal::Decimal& value) {
    std::uint8_t* bytes = cellBytes(row, column);
    if (bytes == nullptr) return false;
    std::copy_n(value.bytes.begin(), 8, bytes);
    return true;
}

int Worksheet::displayedWidth(int column) const {
    // A column off the sheet counts as the widest possible, so the sum in coveredColumns soon
    // reaches its goal once it runs over the edge.
    if (column < 1 || column > MAX_COLUMNS) return MAX_WIDTH;
    const ColumnEntry& c = columns[std::size_t(column)];
    return std::max({minColumnWidth, int(c.valueWidth), int(c.headingWidth)});
}

// True means that the column's displayed width changed, not that the value was stored: a value
// that fits gives false, and so does a failed store.
bool Worksheet::writeCell(int row, int column, const decimal::Decimal& value) {
    return setCell(row, column, value) &&
           noteValueWidthChanged(row, column, widthOf(value, effectiveFormat(row, column)));
}

int Worksheet::widthOf(const decimal::Decimal& value, decimal::FormatCode format) const {
    return std::min(decimal::valueWidth(value, format), MAX_WIDTH);
}

int Worksheet::valueWidthAt(int row, int column) const {
    return widthOf(cellAt(row, column), effectiveFormat(row, column));
}

// The cell must hold its new value already, because the recomputation reads the cells again. With
// a minimum width of 7, a widest value going from 5 to 6 changes valueWidth but not the displayed
// width, so the result is false.
bool Worksheet::noteValueWidthChanged(int row, int column, int width) {
    if (column < 1 || column > columnCount) return false;
    ColumnEntry& c = columns[std::size_t(column)];
    const int before = displayedWidth(column);
    if (width > c.valueWidth) {
        c.widestRow = std::uint8_t(row);
        c.valueWidth = std::uint8_t(width);
    } else if (width < c.valueWidth && c.widestRow == row) {
        recomputeValueWidth(column);  // the widest value got narrower: another may be wider now
    }
    return displayedWidth(column) != before;
}

// Of several equally wide values the topmost is noted. When no value has a width, widestRow stays
// 0, which is no row.
void Worksheet::recomputeValueWidth(int column) {
    if (column < 1 || column > columnCount) return;
    ColumnEntry& c = columns[std::size_t(column)];
    c.valueWidth = 0;
    c.widestRow = 0;
    const std::vector<decimal::Decimal> values = columnValues(column);  // along the chain once
    for (int r = 1; r <= rowCount; ++r) {
        const int w = widthOf(values[std::size_t(r - 1)], effectiveFormat(r, column));
        if (w > c.valueWidth) {
            c.valueWidth = std::uint8_t(w);
            c.widestRow = std::uint8_t(r);
        }
    }
}

void Worksheet::growVariablesTo(int variable) {
    for (int v = variableCount + 1; v <= variable; ++v) variables[std::size_t(v)] = VariableEntry{};
    variableCount = std::max(variableCount, variable);
}

bool Worksheet::coveredByComment(int row, int column) const {
    for (TextRef c = firstComment(); c != EMPTY_TEXT; c = nextComment(c))
        if (commentRow(c) == row && commentColumn(c) <= column && column < commentColumn(c) + coveredColumns(c))
            return true;
    return false;
}

// A blank cell counts as 0, so adding 5 gives 5. A blank value, a place off the sheet or a cell
// under a comment changes nothing, not even the flags; a covered cell would be blanked again
// anyway.
void Worksheet::addToCell(int row, int column, const decimal::Decimal& value) {
    if (row < 1 || row > rowCount || column < 1 || column > columnCount) return;
    if (value.isBlank() || coveredByComment(row, column)) return;
    constexpr int BLANK_AS_ZERO = 1;
    decimal::DecimalStack stack;
    stack.pushDecimal(cellAt(row, column), BLANK_AS_ZERO);
    stack.pushDecimal(value, BLANK_AS_ZERO);
    stack.addTop();
    decimal::Decimal sum;
    stack.storeAndPop(sum);
    // writeCell reports a changed column width, and only then does the layout need to be made
    // anew.
    if (writeCell(row, column, sum)) changes.layout = true;
    changes.addCell(row, column);
    unsavedChanges = true;
    recalcNeeded = true;
}

void Worksheet::recomputeVariableWidths(int variable) {
    VariableEntry& v = variables[std::size_t(variable)];
    v.nameWidth = std::uint8_t(std::min(memory_->text.length(v.name) + 1, MAX_WIDTH));
    v.valueWidth = std::uint8_t(std::min(decimal::valueWidth(v.value, v.format), MAX_WIDTH));
}

void Worksheet::recomputeFormulaWidth(int column) {
    ColumnEntry& c = columns[std::size_t(column)];
    const int width = std::min(memory_->text.length(c.formulaSource), MAX_WIDTH);
    // The extra place is added after the cap, and only when there is a formula: 12 characters give
    // 13, none gives 0.
    c.formulaWidth = std::uint8_t(width == 0 ? 0 : width + 1);
}

void Worksheet::recomputeWidths() {
    for (int c = 1; c <= columnCount; ++c) {
        recomputeValueWidth(c);
        recomputeHeadingWidth(c);
        recomputeFormulaWidth(c);
    }
    for (int v = 1; v <= variableCount; ++v) recomputeVariableWidths(v);
    findWidestRowHeading();
}

void Worksheet::clearValues() {
    changes.addEverything();
    for (int c = 1; c <= columnCount; ++c) {
        // Whole blocks are filled, so the cells past the last row in the final block become blank
        // too. Headings and formulas stay.
        for (BlockRef b = columns[std::size_t(c)].cells; b != NO_BLOCK; b = memory_->blocks.next(b))
            std::fill_n(memory_->blocks.cells(b), CELLS_PER_BLOCK * 8, BLANK_BYTE);
        columns[std::size_t(c)].valueWidth = 0;
        columns[std::size_t(c)].widestRow = 0;
    }
    for (int v = 1; v <= variableCount; ++v) {
        variables[std::size_t(v)].value = decimal::BlankDecimal();
        variables[std::size_t(v)].valueWidth = 0;
    }
    deleteAllComments();
}

// ----- comments -----

TextRef Worksheet::newRecordWithText(int length, std::uint8_t first, std::uint8_t second, std::string_view text) {
    // Both allocations are tried before the flag is looked at, so on a shortage either may have
    // succeeded and both are released. On success the caller must still fill in whatever lies from
    // byte 6 on.
    const TextRef record = memory_->text.allocate(length);
    const TextRef body = memory_->text.store(text);
    if (!memory_->flags.allocationOk) {
        memory_->text.release(body);
        memory_->text.release(record);
        return EMPTY_TEXT;
    }
    memory_->text.setByte(record, 1, first);
    memory_->text.setByte(record, 2, second);
    memory_->text.setByte(record, 3, 0);
    memory_->text.setWord(record, 4, body);
    return record;
}

// The new comment becomes the head of the list, and its text is cut to MAX_COMMENT_LENGTH. A
// comment already at that place is not looked for; replaceComment does that.
bool Worksheet::addComment(int row, int column, std::string_view text) {
    const TextRef node = newRecordWithText(COMMENT_RECORD_LENGTH, std::uint8_t(row), std::uint8_t(column),
                                           text.substr(0, MAX_COMMENT_LENGTH));
    if (node == EMPTY_TEXT) return false;
    memory_->text.setWord(node, 6, comments_);
    memory_->text.setWord(node, 8, EMPTY_TEXT);
    comments_ = node;
    return true;
}

bool Worksheet::appendComment(int row, int column, std::string_view text) {
    TextRef last = EMPTY_TEXT;
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c)) last = c;
    if (!addComment(row, column, text)) return false;
    if (last == EMPTY_TEXT) return true;
    // The new node went to the head: move it behind the old last one.
    const TextRef node = comments_;
    // The head is set back before word 6 is cleared, since that word holds the only link to the
    // old list: A, B plus C is first C, A, B and then A, B, C.
    comments_ = nextComment(node);
    memory_->text.setWord(node, 6, EMPTY_TEXT);
    memory_->text.setWord(last, 6, node);
    return true;
}

int Worksheet::commentCount() const {
    int count = 0;
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c)) ++count;
    return count;
}

// The comment must be in the list: its records are released even when no link to it was found.
void Worksheet::deleteComment(TextRef comment) {
    if (comments_ == comment) {
        comments_ = nextComment(comment);
    } else {
        for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c))
            if (nextComment(c) == comment) {
                memory_->text.setWord(c, 6, nextComment(comment));
                break;
            }
    }
    // The text goes first, because its reference is read from the record released next.
    memory_->text.release(memory_->text.word(comment, 4));
    memory_->text.release(comment);
}

void Worksheet::deleteCommentsOfRow(int row) {
    for (TextRef c = comments_; c != EMPTY_TEXT;) {
        // Read before the deletion, which releases the record holding the link.
        const TextRef next = nextComment(c);
        if (commentRow(c) == row) deleteComment(c);
        c = next;
    }
}

void Worksheet::deleteCommentAt(int row, int column) {
    // Returns right after the deletion, so the loop never steps on from a released record. If
    // several comments share the place, only the first in the list goes.
    for (TextRef c = comments_; c != EMPTY_TEXT; c = nextComment(c))
        if (commentRow(c) == row && commentColumn(c) == column) return deleteComment(c);
}

bool Worksheet::replaceComment(int row, int column, std::string_view text) {
    // The old comment is looked up before the new one is added: the new one goes to the head with
    // the same row and column and would be found instead. An empty text only deletes.
    TextRef old = EMPTY_TEXT;
    for (TextRef c = comments_; c != EMPTY_TEXT && old == EMPTY_TEXT; c = nextComment(c))
        if (commentRow(c) == row && commentColumn(c) == column) old = c;
    // The new comment goes in before the old one goes, so that a shortage leaves the old one.
    if (!text.empty() && !addComment(row, column, text)) return false;
    if (old != EMPTY_TEXT) deleteComment(old);
    return true;
}

void Worksheet::deleteAllComments() {
    while (comments_ != EMPTY_TEXT) deleteComment(comments_);
}

// The text needs one place more than its length. With columns 7 wide, 20 characters need 21 and
// cover 3 columns, while 21 characters need 22 and cover 4. The result may run past the last
// column, so callers clip it.
int Worksheet::coveredColumns(TextRef comment) const {
    const int needed = memory_->text.length(memory_->text.word(comment, 4)) + 1;
    int covered = 0;
    // Each column counts for at least 1, so columns of width 0 cannot keep the loop from ending.
    for (int width = 0, c = commentColumn(comment); width < needed; ++c, ++covered)
        width += std::max(displayedWidth(c), 1);
    return std::max(covered, 1);
}

// ----- states of the tables -----

bool Worksheet::sameContent(const Worksheet& other) const {
    // The view shown, the display order, the unsaved flag and the validity of the calculation
    // order are left out, so a change to these alone is no difference. Texts, cells and comments
    // are compared by reference only; what the pools hold must be compared separately.
    return rows == other.rows && columns == other.columns && variables == other.variables && views == other.views &&
           rowCompileLevel == other.rowCompileLevel && columnCompileLevel == other.columnCompileLevel &&
           rowCount == other.rowCount && columnCount == other.columnCount && variableCount == other.variableCount &&
           viewCount == other.viewCount && headingLineCount == other.headingLineCount &&
           autoRecalc == other.autoRecalc && minColumnWidth == other.minColumnWidth &&
           globalFormat == other.globalFormat && recalcNeeded == other.recalcNeeded &&
           formulasExist == other.formulasExist && widestRowHeading == other.widestRowHeading &&
           columnGap == other.columnGap && rowHeadingWidth == other.rowHeadingWidth &&
           stripWidths == other.stripWidths && stripHeights == other.stripHeights &&
           widestFormulaRow == other.widestFormulaRow && tallestFormulaRow == other.tallestFormulaRow &&
           lastView == other.lastView && comments_ == other.comments_;
}

// The cells a comment covers are blank in both states already, so the display order is made
// without blanking them again: the pools stay exactly as the other state had them.
void Worksheet::takeContent(const Worksheet& other) {
    // Remembered first, because the assignment also brings the other state's view and display
    // order.
    const int view = currentView;
    *this = other;
    unsavedChanges = true;
    orderValid = false;  // the calculation order was worked out for the state left
    changes.addEverything();
    if (view == currentView) return;
    // The view shown before may not exist in the restored tables; the whole sheet is shown then.
    if (view >= 1 && view <= viewCount)
        rebuildDisplayOrder(view);
    else
        showWholeSheet();
}

}  // namespace model
