#pragma once
// The Working Copy: rows and columns named by their headings, variables, comments and views, the
// cell store, and the settings saved with the spreadsheet.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/Folding.h"
#include "decimal/Decimal.h"
#include "decimal/NumberFormat.h"
#include "model/Changes.h"
#include "model/Memory.h"

namespace model {

inline constexpr int MAX_ROWS = 255;
inline constexpr int MAX_COLUMNS = 70;
inline constexpr int MAX_VARIABLES = 20;
inline constexpr int MAX_HEADING_LINES = 3;
inline constexpr int MAX_VIEWS = 4;
inline constexpr int VIEW_NAME_LENGTH = 15;
inline constexpr int MAX_WIDTH = 25;
inline constexpr int MAX_COMMENT_LENGTH = 230;
inline constexpr int MAX_GROUP_COLUMNS = 25;
inline constexpr std::uint8_t ORDINARY_LINE = 0x80;
inline constexpr std::uint8_t NO_MATCH = 255;

inline constexpr std::uint8_t MARK_INCLUDED = 0x80;  // "+"
inline constexpr std::uint8_t MARK_EXCLUDED = 0x40;  // "-"

struct RowEntry {
    std::uint8_t indent = 0;
    decimal::FormatCode format = 0;
    std::uint8_t lineKind = ORDINARY_LINE;
    TextRef heading = EMPTY_TEXT;
    TextRef formula = EMPTY_TEXT;
    TextRef dependents = EMPTY_TEXT;
    TextRef formulaSource = EMPTY_TEXT;  // a formula read as text, waiting to be compiled
    bool isFill() const { return lineKind < ORDINARY_LINE; }
    bool operator==(const RowEntry&) const = default;
};

struct HeadingLine {
    TextRef text = EMPTY_TEXT;   // the column's own text on this line
    TextRef group = EMPTY_TEXT;  // a GroupHeading record shared by the columns it spans
    bool operator==(const HeadingLine&) const = default;
};

struct ColumnEntry {
    std::uint8_t valueWidth = 0;
    std::uint8_t headingWidth = 0;
    std::uint8_t reserved = 0;
    std::uint8_t formulaWidth = 0;
    std::uint8_t widestRow = 0;
    decimal::FormatCode format = 0;
    std::uint8_t lineKind = ORDINARY_LINE;
    std::array<HeadingLine, MAX_HEADING_LINES> lines{};  // lines[0] is line 1, next to the values
    TextRef formula = EMPTY_TEXT;
    TextRef dependents = EMPTY_TEXT;
    TextRef formulaSource = EMPTY_TEXT;  // a formula read as text, waiting to be compiled
    BlockRef cells = NO_BLOCK;           // head of the column's chain of cell blocks
    bool operator==(const ColumnEntry&) const = default;
};

struct VariableEntry {
    decimal::FormatCode format = 0;
    std::uint8_t nameWidth = 0;
    std::uint8_t valueWidth = 0;
    std::uint8_t reserved = 0;
    decimal::Decimal value{};
    TextRef name = EMPTY_TEXT;
    TextRef dependents = EMPTY_TEXT;
    bool operator==(const VariableEntry&) const = default;
};

// 342 bytes as the spreadsheet file holds them: the name (a length byte and up to 15
// characters), one mark per row 1..255, the mark of column 0, one mark per column 1..70.
struct ViewRecord {
    std::array<std::uint8_t, 342> bytes{};

    std::string name() const;
    void setName(std::string_view name);
    std::uint8_t rowMark(int row) const { return bytes[std::size_t(15 + row)] & 0xC0; }
    void setRowMark(int row, std::uint8_t mark) { bytes[std::size_t(15 + row)] = mark; }
    std::uint8_t columnMark(int column) const { return bytes[std::size_t(271 + column)] & 0xC0; }
    void setColumnMark(int column, std::uint8_t mark) { bytes[std::size_t(271 + column)] = mark; }
    // A mark as the View screen shows and takes it: "+", "-" or nothing.
    static const char* MarkText(std::uint8_t mark) {
        return mark == MARK_INCLUDED ? "+" : mark == MARK_EXCLUDED ? "-" : "";
    }
    bool operator==(const ViewRecord&) const = default;
};

struct DisplayOrder {
    std::array<std::uint8_t, MAX_ROWS + 1> rowAt{};        // position -> row
    std::array<std::uint8_t, MAX_COLUMNS + 1> columnAt{};  // position -> column
    std::array<std::uint8_t, MAX_ROWS + 1> rowPosition{};  // row -> position, 0 = not shown
    std::array<std::uint8_t, MAX_COLUMNS + 1> columnPosition{};
    int shownRows = 0;
    int shownColumns = 0;
};

struct MatchList {
    int count = 0;
    std::array<std::uint8_t, 255> entries{};
    void clear() { count = 0; }
    void append(int value) {
        if (count < 255) entries[std::size_t(count++)] = std::uint8_t(value);
    }
};

struct RowItem;
struct ColumnItem;
struct VariableItem;
struct HeadingLineItem;

// Where the cursor is when an entry beyond the sheet is stored: only the cell area and the side
// an axis belongs to make that axis grow.
enum class GrowPlace { CellArea, RowSide, ColumnSide, Elsewhere };

// The text without the characters at either end (blanks unless told).
std::string_view Trim(std::string_view text, std::string_view characters = " ");
// The text without the blanks at its end.
std::string TrimmedRight(std::string text);
// The text centred in a field of blanks (cut to the field when longer), as headings are shown.
std::string Centred(std::string_view text, int width, char fill = ' ');
// A group heading as shown across its columns: its title, between blanks, centred in a run of
// dashes `span` long.
std::string GroupHeadingRun(std::string_view title, int span);

// The row headings area is at least as wide as the word "Headings" and a blank.
inline constexpr int HEADINGS_LABEL_WIDTH = 9;
// Characters of a formula on one line of its strip, and on a printed page.
inline constexpr int FORMULA_LINE = 25;

// Headings compare through the case folding of the character set.
inline std::uint8_t Fold(std::uint8_t character) { return charset::FoldCharacter(character); }

class Worksheet {
public:
    explicit Worksheet(Memory& memory) : memory_(&memory) {}

    // ----- structure -----
    void newWorksheet();
    // Rows and columns up to the given numbers; false when memory ran out (what was added stays).
    bool growTo(int row, int column, GrowPlace place, bool groupHeadingEntry = false);
    void trimEmpty();
    // Shows a view (0 or one not defined: the whole sheet); the cells a comment comes to lie
    // over are blanked.
    void rebuildDisplayOrder(int view);
    // The rows and columns a view shows, in its order, worked out without showing it.
    DisplayOrder displayOrderOf(int view) const;
    // The cells holding a value that a comment lies over when the sheet is shown in an order.
    std::vector<CellPlace> coveredCells(const DisplayOrder& shown) const;
    // Whether a view would show at least one of the rows and one of the columns in use.
    bool viewKeepsRowAndColumn(const ViewRecord& view) const;
    // The outline level of a row: its heading's indent, or that of the nearest row with a heading.
    int headingIndent(int row, bool searchDown) const {
        if (row >= 1 && row <= rowCount && rows[std::size_t(row)].heading != EMPTY_TEXT)
            return rows[std::size_t(row)].indent;
        return nearestHeadingIndent(row, searchDown);
    }
    int nearestHeadingIndent(int row, bool searchDown) const;

    // Automatic recalculation held off while a job recalculates when it means to (solving for a
    // target, reading a file or forms); the setting to resume with.
    bool holdAutoRecalc() {
        const bool setting = autoRecalc;
        autoRecalc = false;
        return setting;
    }
    void resumeAutoRecalc(bool setting) { autoRecalc = setting; }
    // Variables up to the one given, the new ones empty.
    void growVariablesTo(int variable);

    // ----- cells -----
    // The cell of a row and column; blank outside the sheet, which is never written.
    decimal::Decimal cellAt(int row, int column) const {
        decimal::Decimal value;
        if (const std::uint8_t* bytes = cellBytes(row, column)) std::copy_n(bytes, 8, value.bytes.begin());
        return value;
    }
    // The cells of a column block by block, for a reader that locates them once: block b holds
    // rows CELLS_PER_BLOCK * b + 1 on, eight bytes a cell. nullptr past the sheet's rows. Good
    // while the pool's linkChanges() and the sheet's size stay as they were.
    const std::uint8_t* cellBlock(int column, int block) const {
        return cellBytes(1 + block * CELLS_PER_BLOCK, column);
    }
    // Writes a cell inside the sheet; false when the address is outside it. The column's width
    // is left as it was: see writeCell.
    bool setCell(int row, int column, const decimal::Decimal& value);
    // Every cell of a column, rows 1 to rowCount, read along its chain once.
    std::vector<decimal::Decimal> columnValues(int column) const;
    // Writes the cells of a column from row 1 on in one pass along its chain, and finds its
    // widest value again.
    void storeColumnValues(int column, const std::vector<decimal::Decimal>& values);
    // Adds a value brought in by a consolidation or an import into the cell (a blank cell counts
    // as zero), unless the cell lies outside the sheet, under a comment, or the value is blank.
    // Every cell of the sheet has its place in its column's chain already, so adding takes no
    // memory and cannot fail. The sheet is then changed since it was saved, and recalculated.
    void addToCell(int row, int column, const decimal::Decimal& value);
    // Whether a comment covers the cell.
    bool coveredByComment(int row, int column) const;
    // The raw write of a cell: no recalculation, no change flags, no undo; it only keeps the
    // column as wide as its widest value. Whether the column's displayed width changed. A value
    // the user stores goes through formula::Formulas::storeValue instead.
    bool writeCell(int row, int column, const decimal::Decimal& value);
    decimal::FormatCode effectiveFormat(int row, int column) const {
        if (column >= 1 && column <= MAX_COLUMNS && columns[std::size_t(column)].format != 0)
            return columns[std::size_t(column)].format;
        if (row >= 0 && row <= MAX_ROWS && rows[std::size_t(row)].format != 0) return rows[std::size_t(row)].format;
        return row == 0 ? decimal::FORMAT_NO_PLACES : globalFormat;
    }
    // The width the value of a cell needs on screen (capped at 25).
    int valueWidthAt(int row, int column) const;
    int displayedWidth(int column) const;
    // Finds the widest value of a column again (after a format changed).
    void recomputeValueWidth(int column);
    int blocksInChain(int column) const;
    // The widths a variable's name and value need on screen.
    void recomputeVariableWidths(int variable);
    // How wide a column is on the Formulas screen: as its formula's first line.
    void recomputeFormulaWidth(int column);
    // Works out again every width the layout keeps from what the sheet holds.
    void recomputeWidths();

    // ----- headings -----
    std::uint8_t matchHeading(std::string_view reference, int first, int last, TextRef heading) const;
    static std::uint8_t MatchText(std::string_view reference, int first, int last, std::string_view heading);
    void findRows(std::string_view reference, int first, int last);
    // Rows of the outline block of `parent` (the parent and the rows indented under it; row 0
    // stands for the whole sheet).
    void findRowsInBlock(std::string_view reference, int first, int last, int parent);
    // Every row whose heading matches at some step of a row lookup: a whole match, or the first
    // words of an outline path.
    void findRowsMarking(std::string_view reference, int first, int last);
    // The nearest row above with a smaller indent, 0 when none.
    int outlineParent(int row) const;
    // The last row of the outline block that starts at `row`.
    int blockEnd(int row) const;
    // In marking mode a column whose heading lines match only the first part of the reference is
    // listed too.
    void findColumns(std::string_view reference, int first, int last, int limitingColumn, bool marking = false);
    void findVariables(std::string_view reference, int first, int last);
    int findView(std::string_view name) const;
    // A typed row heading of only "-", "=", "_" and spaces makes its row a fill row.
    static bool IsFillText(std::string_view typed);
    // Stores a typed row heading; false (and the row as it was) when memory ran out.
    bool storeRowHeading(int row, std::string_view typed);
    // Stores the own texts of a column's heading lines (line 1 first).
    bool storeColumnHeadings(int column, const std::array<std::string, MAX_HEADING_LINES>& typed);
    // Stores a heading typed over columns first..last of a heading line; `fits` says whether a
    // text still fits the entry window without its last column's slot.
    bool storeGroupHeading(int line, int first, int last, std::string_view typed,
                           const std::function<bool(int first, int last, int textLength)>& fits);
    std::string lineText(int column, int line) const;
    // The width of the row headings area: its label, or the widest heading with its indent.
    int rowHeadingsWidth() const;
    std::string groupText(TextRef group) const;
    int groupFirst(TextRef group) const { return memory_->text.byte(group, 1); }
    int groupLast(TextRef group) const { return memory_->text.byte(group, 2); }
    // A new group heading record over columns first..last, not yet on any heading line (a file
    // being read puts it there); EMPTY_TEXT, with nothing kept, when memory ran out.
    TextRef newGroup(int first, int last, std::string_view text);

    // ----- comments -----
    // A comment on a row from a first column; false when memory ran out.
    bool addComment(int row, int column, std::string_view text);
    void deleteCommentsOfRow(int row);
    void deleteCommentAt(int row, int column);
    // The comment on a row from a first column replaced by a text (none when empty); false, and
    // the comment there as it was, when memory ran out.
    bool replaceComment(int row, int column, std::string_view text);
    void deleteAllComments();
    // Adds a comment at the end of the list, as a file lists them.
    bool appendComment(int row, int column, std::string_view text);
    int commentCount() const;
    // The columns a comment covers: from its first column as many as its text needs.
    int coveredColumns(TextRef comment) const;
    TextRef firstComment() const { return comments_; }
    TextRef nextComment(TextRef comment) const { return memory_->text.word(comment, 6); }
    int commentRow(TextRef comment) const { return memory_->text.byte(comment, 1); }
    int commentColumn(TextRef comment) const { return memory_->text.byte(comment, 2); }
    std::string commentText(TextRef comment) const { return memory_->text.text(memory_->text.word(comment, 4)); }

    // ----- structure commands -----
    // Each moves the rows, columns, variables or heading lines after the place given, with
    // everything that names them by number: cells, comments, view marks, group spans and the
    // rows the screens remember. Compiled formulas and dependents lists are not kept up: the
    // caller drops them first and compiles every formula again from its text afterwards. False
    // when memory ran out part way; the caller then puts back the sheet it kept.
    bool rowsFull() const;     // row 255 is in use, by a row or a comment
    bool columnsFull() const;  // column 70 is in use, by a column or a comment
    bool insertRow(int row);
    RowItem copyRow(int row) const;
    RowItem deleteRow(int row);
    bool pasteRow(int row, const RowItem& item);
    // Rows `first` on take the rows `order` gives, in turn (a permutation of first..first +
    // order.size() - 1): each row with its heading, cells, formula, format, view marks and the
    // comments that start in it.
    void reorderRows(int first, const std::vector<int>& order);
    bool insertColumn(int column);
    ColumnItem copyColumn(int column) const;
    ColumnItem deleteColumn(int column);
    bool pasteColumn(int column, const ColumnItem& item);
    // The most columns any group heading spans.
    int widestGroup() const;
    void insertVariable(int variable);
    VariableItem copyVariable(int variable) const;
    VariableItem deleteVariable(int variable);
    bool pasteVariable(int variable, const VariableItem& item);
    // A new empty heading line above line `line` (it becomes line + 1).
    void insertHeadingLine(int line);
    HeadingLineItem copyHeadingLine(int line) const;
    HeadingLineItem deleteHeadingLine(int line);
    bool pasteHeadingLine(int line, const HeadingLineItem& item);

    void clearValues();
    // No heading, formula, format or non-blank cell: a line that formulas leave alone.
    bool rowIsBare(int row) const;
    bool columnIsBare(int column) const;

    // ----- states of the tables, for undo -----
    // Whether two states hold the same sheet, leaving aside how the screens show it (the view
    // shown and its display order), the lists lookups leave behind, and whether it was saved.
    bool sameContent(const Worksheet& other) const;
    // Takes another state's sheet, keeping how the screens show this one (the view shown, when the
    // other state still has it); the sheet then counts as changed since it was saved.
    void takeContent(const Worksheet& other);

    // ----- building a sheet from a file, record by record -----
    // What a file says of the sheet as a whole, taken as it stands; the counts say how many of
    // each record follow. Widths are given without the column gap.
    struct Settings {
        int rows = 1;
        int columns = 0;
        int views = 0;
        int variables = 0;
        int minColumnWidth = 7;
        int rowHeadingWidth = 9;
        int headingLines = 1;
        std::array<int, 3> stripWidths{9, 4, 4};
        std::array<int, 3> stripHeights{1, 1, 1};
        decimal::FormatCode globalFormat = 0x30;
        bool autoRecalc = true;
        int widestRowHeading = 0;
        int widestFormulaRow = 0;
        int lastView = 0;
        int tallestFormulaRow = 0;
    };
    void takeSettings(const Settings& settings);
    // The layout values a file gave worked out again from what the sheet now holds, so that a
    // damaged value cannot reach the screen and a sheet saves the same each time.
    void settleLoadedLayout(int maxStripHeight);
    // Each false when memory ran out. An indent belongs to a heading and, as when typed, keeps it
    // within the headings region.
    bool loadRow(int row, std::string_view heading, int indent, decimal::FormatCode format, std::uint8_t lineKind);
    // A column's own fields as a file keeps them, from widths to line kind (its heading lines and
    // cells come on their own).
    void loadColumn(int column, const ColumnEntry& fields);
    void loadHeadingLineCount(int lines) { headingLineCount = std::clamp(lines, 1, MAX_HEADING_LINES); }
    bool loadOwnLine(int column, int line, std::string_view text);
    // A group heading starting at its owner column; the columns after it share it.
    bool loadGroupLine(int column, int line, int last, std::string_view text);
    void shareGroupLine(int column, int line, int owner);
    // The cells of a column, rows 1 to rowCount: `blockValues(b)` gives the values of its b-th block
    // (CELLS_PER_BLOCK of them, 8 bytes each), or nullptr when the file has lost them; false then
    // or when memory ran out.
    bool loadCells(int column, const std::function<const std::uint8_t*(int block)>& blockValues);
    bool loadRowFormula(int row, std::string_view text);
    bool loadColumnFormula(int column, std::string_view text);
    void loadView(int view, const std::uint8_t* bytes);  // the record's 342 bytes
    bool loadVariable(int variable, const VariableEntry& fields, std::string_view name);
    // What was got, or saved, is what the file holds.
    void markSaved() { unsavedChanges = false; }
    // A display without colour sets the columns one character apart.
    void setColumnGap(int gap) { columnGap = gap; }

    // What the stores changed since its reader last took it.
    Changes changes;

    // ----- the tables: every layer reads them; only the model and the formula layer write them -----
    std::array<RowEntry, MAX_ROWS + 1> rows{};
    std::array<ColumnEntry, MAX_COLUMNS + 1> columns{};
    std::array<VariableEntry, MAX_VARIABLES + 1> variables{};
    std::array<ViewRecord, MAX_VIEWS + 1> views{};
    std::array<std::uint8_t, MAX_ROWS + 1> rowCompileLevel{};
    std::array<std::uint8_t, MAX_COLUMNS + 1> columnCompileLevel{};
    DisplayOrder order;
    MatchList matches;

    int rowCount = 1;
    int columnCount = 0;
    int variableCount = 0;
    int viewCount = 0;
    int headingLineCount = 1;
    int currentView = 0;
    bool autoRecalc = true;
    int minColumnWidth = 7;
    decimal::FormatCode globalFormat = 0x30;
    bool unsavedChanges = false;
    bool recalcNeeded = false;
    // 0 no formula; 1 formulas exist; 2 some formula can give a value where every cell it reads
    // is blank (it uses a number, an intersection, a variable or walks along its own line).
    int formulasExist = 0;
    bool orderValid = false;  // the calculation order still fits the formulas
    int widestRowHeading = 0;
    // 1 on a display without colour. The layout values below hold it; column and variable widths
    // do not (the grid adds it to each slot), so a sheet saves the same on either display.
    int columnGap = 0;
    // The layout of the Design/Edit screens kept with the spreadsheet (widths hold the gap):
    // the row headings area, the left strips and top strips of the Formulas, Formats and View
    // screens, and the rows and view the screens remember.
    int rowHeadingWidth = 9;
    std::array<int, 3> stripWidths{9, 4, 4};
    std::array<int, 3> stripHeights{1, 1, 1};
    int widestFormulaRow = 0;
    int lastView = 0;
    int tallestFormulaRow = 0;

    Memory& memory() { return *memory_; }
    const Memory& memory() const { return *memory_; }

private:
    // After a cell changed to a value `width` wide: the column's value width follows. Whether
    // the displayed width changed.
    bool noteValueWidthChanged(int row, int column, int width);
    int widthOf(const decimal::Decimal& value, decimal::FormatCode format) const;
    int blocksFor(int rows) const { return (rows + CELLS_PER_BLOCK - 1) / CELLS_PER_BLOCK; }
    bool extendChains(int rows);
    void shrinkChains(int rows);
    BlockRef newChain(int rows);
    void shrinkChain(ColumnEntry& column, int rows);
    std::uint8_t* cellBytes(int row, int column);
    // A cell's bytes, straight from the column's index when it already holds the block and the
    // chains are as they were when it was made; nullptr outside the sheet.
    const std::uint8_t* cellBytes(int row, int column) const {
        if (row < 1 || row > rowCount || column < 1 || column > columnCount) return nullptr;
        const ChainIndex& index = chainIndex_[std::size_t(column)];
        const int wanted = (row - 1) / CELLS_PER_BLOCK;
        if (wanted < index.known && index.linkChanges == memory_->blocks.linkChanges() &&
            index.head == columns[std::size_t(column)].cells)
            return std::as_const(memory_->blocks).cells(index.blocks[std::size_t(wanted)]) +
                   8 * ((row - 1) % CELLS_PER_BLOCK);
        return indexedCellBytes(row, column);
    }
    const std::uint8_t* indexedCellBytes(int row, int column) const;
    void clearRow(int row);
    void clearColumn(int column);
    bool rowIsEmpty(int row) const;
    bool columnIsEmpty(int column) const;
    void blankCoveredCells();
    void searchRows(std::string_view reference, int position, int last, int afterRow, int minimumIndent,
                    bool marking = false);
    void recomputeHeadingWidth(int column);
    int headingWidthOfRow(int row) const;
    void findWidestRowHeading();
    void releaseGroupIfUnused(TextRef group);
    // Every group heading record in use, each once.
    std::vector<TextRef> groupsInUse() const;
    void moveCell(int fromRow, int fromColumn, int toRow, int toColumn);
    // The display order of view 0: every row and column in its place.
    void showWholeSheet();
    // Every comment's row (field 1) or first column (field 2) renumbered by `follow`.
    void renumberComments(int field, int (*follow)(int remembered, int place), int place);
    // Visits the 8 bytes of cells 1..rows of a column, walking its chain once.
    template <typename Visit>
    void walkColumn(int column, int rows, Visit visit) const;
    void deleteComment(TextRef comment);
    // A record with two small numbers in bytes 1-2 and its text referred to from bytes 4-5, or
    // EMPTY_TEXT (nothing kept) when memory ran out.
    TextRef newRecordWithText(int length, std::uint8_t first, std::uint8_t second, std::string_view text);

    Memory* memory_;  // a pointer, so that a snapshot of the tables can be assigned back
    TextRef comments_ = EMPTY_TEXT;

    // The blocks of a column's chain found so far, so that reaching a cell does not walk the chain
    // from its head each time; it holds while the pool's links and the column's head stay as they
    // were when it was made.
    struct ChainIndex {
        std::uint32_t linkChanges = 0;
        BlockRef head = NO_BLOCK;
        int known = 0;
        std::array<BlockRef, (MAX_ROWS + CELLS_PER_BLOCK - 1) / CELLS_PER_BLOCK> blocks{};
    };
    mutable std::array<ChainIndex, MAX_COLUMNS + 1> chainIndex_{};
};

}  // namespace model
