// A sheet built from a file: the reader decodes each record and hands its fields to these calls.
#include "model/Worksheet.h"

namespace model {

// Takes the counts that loadCells and settleLoadedLayout rely on, so it must run before them.
// Widths and strip sizes come without the column gap, which is added here; the widest and tallest
// rows and the last view are taken unchecked.
void Worksheet::takeSettings(const Settings& settings) {
    const int gap = columnGap;
    rowCount = std::max(settings.rows, 1);
    columnCount = settings.columns;
    viewCount = settings.views;
    variableCount = settings.variables;
    minColumnWidth = std::clamp(settings.minColumnWidth, 3, MAX_WIDTH);
    rowHeadingWidth = settings.rowHeadingWidth + gap;
    headingLineCount = std::clamp(settings.headingLines, 1, MAX_HEADING_LINES);
    for (std::size_t i = 0; i < stripWidths.size(); ++i) {
        stripWidths[i] = settings.stripWidths[i] + gap;
        stripHeights[i] = settings.stripHeights[i] + gap;
    }
    globalFormat = settings.globalFormat;
    autoRecalc = settings.autoRecalc;
    widestRowHeading = settings.widestRowHeading;
    widestFormulaRow = settings.widestFormulaRow;
    lastView = settings.lastView;
    tallestFormulaRow = settings.tallestFormulaRow;
}

// Brings loaded sizes into range. The limits include the gap that takeSettings added, so 1 + gap
// is the smallest width.
void Worksheet::settleLoadedLayout(int maxStripHeight) {
    const int gap = columnGap;
    // A row or view number outside 1 to its limit becomes 0: with 20 rows, 25 gives 0 and 20
    // stays.
    const auto within = [](int value, int limit) { return value >= 1 && value <= limit ? value : 0; };
    rowHeadingWidth = std::clamp(rowHeadingWidth, 1 + gap, MAX_WIDTH + gap);
    for (std::size_t i = 0; i < stripWidths.size(); ++i) {
        stripWidths[i] = std::clamp(stripWidths[i], 1 + gap, MAX_WIDTH + gap);
        stripHeights[i] = std::clamp(stripHeights[i], 1 + gap, maxStripHeight + gap);
    }
    widestFormulaRow = within(widestFormulaRow, rowCount);
    tallestFormulaRow = within(tallestFormulaRow, rowCount);
    lastView = within(lastView, viewCount);
    recomputeWidths();
}

bool Worksheet::loadRow(int row, std::string_view heading, int indent, decimal::FormatCode format,
                        std::uint8_t lineKind) {
    RowEntry& entry = rows[std::size_t(row)];
    // Heading and indent together stay within MAX_WIDTH: if the heading leaves room for 10, an
    // indent of 12 becomes 10.
    const int room = std::max(0, MAX_WIDTH - int(heading.size()));
    entry.indent = heading.empty() ? 0 : std::uint8_t(std::min(indent, room));
    entry.format = format;
    entry.lineKind = lineKind < ' ' ? ORDINARY_LINE : lineKind;
    entry.heading = memory_->text.store(heading);
    return memory_->flags.allocationOk;
}

// Heading texts, cells and the formula source are not taken from fields; loadOwnLine,
// loadGroupLine, loadCells and loadColumnFormula fill them.
void Worksheet::loadColumn(int column, const ColumnEntry& fields) {
    ColumnEntry& entry = columns[std::size_t(column)];
    entry.valueWidth = fields.valueWidth;
    entry.headingWidth = fields.headingWidth;
    entry.reserved = fields.reserved;
    entry.formulaWidth = fields.formulaWidth;
    entry.widestRow = fields.widestRow;
    entry.format = fields.format;
    entry.lineKind = fields.lineKind;
}

bool Worksheet::loadOwnLine(int column, int line, std::string_view text) {
    // A reference already in the slot is overwritten without being released, so the line must have
    // no text before.
    columns[std::size_t(column)].lines[std::size_t(line - 1)].text = memory_->text.store(text);
    return memory_->flags.allocationOk;
}

bool Worksheet::loadGroupLine(int column, int line, int last, std::string_view text) {
    columns[std::size_t(column)].lines[std::size_t(line - 1)].group = newGroup(column, last, text);
    return memory_->flags.allocationOk;
}

// Copies the reference and not the record, so the owner's line must be loaded first.
// releaseGroupIfUnused finds the columns of a group by this shared reference.
void Worksheet::shareGroupLine(int column, int line, int owner) {
    columns[std::size_t(column)].lines[std::size_t(line - 1)].group =
        columns[std::size_t(owner)].lines[std::size_t(line - 1)].group;
}

// The chain is made for the column first, then filled block by block.
bool Worksheet::loadCells(int column, const std::function<const std::uint8_t*(int block)>& blockValues) {
    const int blocks = (rowCount + CELLS_PER_BLOCK - 1) / CELLS_PER_BLOCK;
    BlockPool& pool = memory_->blocks;
    BlockRef head = NO_BLOCK;
    BlockRef last = NO_BLOCK;
    for (int b = 0; b < blocks; ++b) {
        const BlockRef block = pool.allocate();
        if (block == NO_BLOCK) {
            // The column has not been given the chain yet, so the blocks made so far are returned
            // here.
            pool.releaseChain(head);
            return false;
        }
        if (last == NO_BLOCK)
            head = block;
        else
            pool.setNext(last, block);
        last = block;
    }
    // From here the column holds the chain; when a block's values are missing, the load fails with
    // the chain still attached and the earlier blocks filled.
    columns[std::size_t(column)].cells = head;
    BlockRef block = head;
    for (int b = 0; b < blocks; ++b, block = pool.next(block)) {
        const std::uint8_t* values = blockValues(b);
        if (values == nullptr) return false;
        std::copy_n(values, CELLS_PER_BLOCK * 8, pool.cells(block));
    }
    return true;
}

// Stores the text of the formula; the row's formula slot is left alone.
bool Worksheet::loadRowFormula(int row, std::string_view text) {
    rows[std::size_t(row)].formulaSource = memory_->text.store(text);
    return memory_->flags.allocationOk;
}

bool Worksheet::loadColumnFormula(int column, std::string_view text) {
    columns[std::size_t(column)].formulaSource = memory_->text.store(text);
    return memory_->flags.allocationOk;
}

void Worksheet::loadView(int view, const std::uint8_t* bytes) {
    ViewRecord& record = views[std::size_t(view)];
    // The record is copied whole, so the caller must supply as many bytes as it holds.
    std::copy_n(bytes, record.bytes.size(), record.bytes.begin());
}

bool Worksheet::loadVariable(int variable, const VariableEntry& fields, std::string_view name) {
    VariableEntry& entry = variables[std::size_t(variable)];
    entry.format = fields.format;
    entry.nameWidth = fields.nameWidth;
    entry.valueWidth = fields.valueWidth;
    entry.reserved = fields.reserved;
    entry.value = fields.value;
    entry.name = memory_->text.store(name);
    return memory_->flags.allocationOk;
}

}  // namespace model
