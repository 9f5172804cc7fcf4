/*
 * Lays the worksheet out on a character screen and draws it into the console's image. The first
 * visible row and column are kept as state; ComputeLastShown derives the last ones, and
 * KeepVisible and FillWindow scroll by moving the first ones. Sizes come from rowHeight and
 * slotWidth, screen places from rowLine and slotColumn, and the text goes through Put. FullRedraw
 * ties this together: it scrolls, then paints the whole grid in layers or, when the layout is as
 * last drawn, just the rows that changed. For that comparison it keeps row signatures and a copy
 * of the drawn image.
 */
#include "design/Grid.h"

#include <algorithm>
#include <string>

#include "decimal/NumberFormat.h"

namespace design {
namespace {

using shell::Region;

using model::Centred;

}  // namespace

// Moves characters and attributes within the image; nothing is sent to the terminal here. The
// edges are inclusive and are clipped to the image first. With n of 0 or less nothing changes, and
// with n as large as the rectangle in the scrolling direction all of it is blanked.
void ScrollRectangle(console::ScreenImage& image, ScrollDirection direction, int n, int top, int bottom, int left,
                     int right, int fillAttribute) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, image.rows - 1);
    right = std::min(right, image.columns - 1);
    if (n <= 0 || top > bottom || left > right) return;
    const bool vertical = direction == ScrollDirection::Up || direction == ScrollDirection::Down;
    const bool towardsStart = direction == ScrollDirection::Up || direction == ScrollDirection::Left;
    const int rows = bottom - top + 1;
    const int columns = right - left + 1;
    const auto at = [&image](int row, int column) { return std::size_t(image.at(row, column)); };
    // Each cell takes the one n places behind it; cells with nothing behind them are blanked.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // The copy works in place, so its order matters: up and left run from the start, down
            // and right from the far end. Scrolling 3 rows down by 1 fills row 2 from 1, then row
            // 1 from 0, then blanks row 0. Run from the top, the blank of row 0 would be copied
            // into all three.
            const int r = towardsStart || !vertical ? i : rows - 1 - i;
            const int c = towardsStart || vertical ? j : columns - 1 - j;
            const int sourceRow = vertical ? r + (towardsStart ? n : -n) : r;
            const int sourceColumn = vertical ? c : c + (towardsStart ? n : -n);
            const std::size_t target = at(top + r, left + c);
            if (sourceRow >= 0 && sourceRow < rows && sourceColumn >= 0 && sourceColumn < columns) {
                image.characters[target] = image.characters[at(top + sourceRow, left + sourceColumn)];
                image.attributes[target] = image.attributes[at(top + sourceRow, left + sourceColumn)];
            } else {
                image.characters[target] = ' ';
                image.attributes[target] = std::uint8_t(fillAttribute);
            }
        }
}

int Grid::rowHeadingsWidth() const {
    const int width = sheet_.rowHeadingsWidth();
    // With typingColumn_ 0 the typed width counts for the heading column. It can widen the column
    // up to MAX_WIDTH but does not narrow it below what the sheet needs.
    return typingColumn_ == 0 ? std::min(std::max(width, typingWidth_), model::MAX_WIDTH) : width;
}

int Grid::rowHeight(int position) const {
    // Rows take one line on the other screens. A position past the shown rows has no row behind
    // it, so it also counts as one line and rowAt is not read.
    if (screen_ != Screen::Formulas || position > sheet_.order.shownRows) return 1;
    const int row = sheet_.order.rowAt[std::size_t(position)];
    // The row being typed in is measured by typingLines_, not by its stored formula, and takes at
    // least one line.
    if (row == typingRow_) return std::max(typingLines_, 1);
    const model::RowEntry& entry = sheet_.rows[std::size_t(row)];
    if (entry.isFill()) return 1;
    // With lines of 25 characters, a formula of 24 takes one line, 25 takes two and 60 takes
    // three: a full last line is followed by an empty one. A row without a formula gets 1.
    return sheet_.memory().text.length(entry.formulaSource) / FORMULA_LINE + 1;
}

int Grid::FirstRowOfPageEndingAt(int position) const {
    // Walks back from the given row while the row above still fits with those already counted.
    // With 20 lines and rows of one line, position 100 gives 81. The given row counts even if it
    // alone is taller than the page.
    int first = position;
    for (int lines = rowHeight(first); first > 1 && lines + rowHeight(first - 1) <= LastLine() + 1 - firstCellLine();)
        lines += rowHeight(--first);
    return first;
}

// Pulls the window back where it would show empty space past the end although earlier rows or
// columns could fill it. It does not scroll forward; that is KeepVisible's part. A cursor beyond
// the shown rows or columns extends the end, so its place is not scrolled away.
void Grid::FillWindow(int cursorRow, int cursorColumn) {
    const int lastRow = std::max(sheet_.order.shownRows, cursorRow);
    firstRow_ = std::max(1, std::min(firstRow_, FirstRowOfPageEndingAt(std::max(lastRow, 1))));
    const int lastColumn = std::min(std::max(sheet_.order.shownColumns, cursorColumn), lastPosition());
    // True if all slots from this one to the last column fit across the screen. The window steps
    // left as long as that holds, so the last column stays visible.
    const auto fits = [&](int first) {
        int end = firstSlotColumn();
        for (int p = first; p <= lastColumn; ++p) end += slotWidth(p);
        return end <= ScreenColumns();
    };
    while (firstColumn_ > 1 && fits(firstColumn_ - 1)) --firstColumn_;
    ComputeLastShown();
}

int Grid::rowLine(int position) const {
    // Adds up the heights of the rows above, since rows can differ in height on the Formulas
    // screen. The result means something just for positions from firstRow_ on.
    int line = firstCellLine();
    for (int p = firstRow_; p < position; ++p) line += rowHeight(p);
    return line;
}

// A slot is the column's width, the gap and one character for the bar: width 9 and gap 1 make 11.
// Drawing code takes 1 off to get the field without its bar.
int Grid::slotWidth(int position) const {
    const int column = sheet_.order.columnAt[std::size_t(position)];
    int width = sheet_.displayedWidth(column);
    // On the Formulas screen a column is also as wide as its formula needs.
    if (screen_ == Screen::Formulas && column >= 1 && column <= model::MAX_COLUMNS)
        width = std::max(width, int(sheet_.columns[std::size_t(column)].formulaWidth));
    // An entry being typed can widen its column before it is stored, up to MAX_WIDTH.
    if (column == typingColumn_) width = std::min(std::max(width, typingWidth_), model::MAX_WIDTH);
    return width + sheet_.columnGap + 1;
}

int Grid::slotColumn(int position) const {
    // During FullRedraw the starts are read from the table KeepSlotColumns filled. With slotsKept_
    // at 0 no position qualifies and the start is added up below.
    if (position >= firstColumn_ && position <= slotsKept_) return slotStart_[std::size_t(position)];
    int column = firstSlotColumn();
    for (int p = firstColumn_; p < position; ++p) column += slotWidth(p);
    return column;
}

// Positions run to 70, past the sheet's last column, unless a view limits them.
int Grid::lastPosition() const { return sheet_.currentView != 0 ? sheet_.order.shownColumns : model::MAX_COLUMNS; }

void Grid::ComputeLastShown() {
    // Starts one before the first row, so if not even that row fits, last is less than first and
    // the drawing loops do nothing.
    lastRow_ = firstRow_ - 1;
    for (int p = firstRow_, line = firstCellLine(); p <= model::MAX_ROWS; ++p) {
        line += rowHeight(p);
        // The sum is the line just after the row, so LastLine() + 1 still fits. A row that would
        // be cut off does not count as shown.
        if (line > LastLine() + 1) break;
        lastRow_ = p;
    }
    lastColumn_ = firstColumn_ - 1;
    for (int p = firstColumn_, end = firstSlotColumn(); p <= lastPosition(); ++p) {
        end += slotWidth(p);
        // The same test across: on 80 columns, a slot that ends exactly at 80 is shown.
        if (end > ScreenColumns()) break;
        lastColumn_ = p;
    }
}

void Grid::KeepVisible(int cursorRow, int cursorColumn) {
    if (cursorRow < firstRow_) firstRow_ = std::max(cursorRow, 1);
    // A column of 0 leaves the columns as they are.
    if (cursorColumn >= 1 && cursorColumn < firstColumn_) firstColumn_ = cursorColumn;
    ComputeLastShown();
    // Rows go off the top one at a time until the cursor row is the last that fits.
    while (cursorRow > lastRow_ && firstRow_ < cursorRow) {
        // The loop also ends when the cursor row is the first one, so a row taller than the page
        // stands at the top and scrolling stops there.
        ++firstRow_;
        ComputeLastShown();
    }
    // The extra limit keeps the first column inside a view that shows fewer columns, even if the
    // cursor's position lies past them.
    while (cursorColumn > lastColumn_ && firstColumn_ < cursorColumn && firstColumn_ < lastPosition()) {
        ++firstColumn_;
        ComputeLastShown();
    }
    // The 80-column window is followed on each call, whatever the real width, because
    // classicCommentLineWidth depends on where it stands.
    KeepVisibleOnClassicScreen(cursorColumn);
}

// The same scrolling as KeepVisible's, on a screen of 80 columns.
void Grid::KeepVisibleOnClassicScreen(int cursorColumn) {
    // This window has a first column of its own, as the same cursor moves can scroll a narrow
    // screen and not a wide one.
    if (cursorColumn >= 1 && cursorColumn < classicFirstColumn_) classicFirstColumn_ = cursorColumn;
    while (cursorColumn > ClassicLastColumn() && classicFirstColumn_ < cursorColumn &&
           classicFirstColumn_ < lastPosition())
        ++classicFirstColumn_;
}

int Grid::ClassicLastColumn() const {
    // Counts as ComputeLastShown does, but against the fixed classic width, and returns the result
    // without storing it.
    int last = classicFirstColumn_ - 1;
    for (int p = classicFirstColumn_, end = firstSlotColumn(); p <= lastPosition(); ++p) {
        end += slotWidth(p);
        if (end > console::SCREEN_COLUMNS) break;
        last = p;
    }
    return last;
}

// The room from a column's slot to the right edge of an 80-column screen: a slot starting at 35
// leaves 45. On a wider screen the slot's start is added up from the classic window's first column
// instead of the real one. At least 1 is returned, also for a slot beyond the edge.
int Grid::classicCommentLineWidth(int position) const {
    if (ScreenColumns() == console::SCREEN_COLUMNS) return std::max(ScreenColumns() - slotColumn(position), 1);
    int column = firstSlotColumn();
    for (int p = classicFirstColumn_; p < position; ++p) column += slotWidth(p);
    return std::max(console::SCREEN_COLUMNS - column, 1);
}

// Text is clipped at the left and right edges, so callers may pass more than fits. The row is not
// checked and must lie in the image. The terminal shows nothing of this until RefreshRows.
void Grid::Put(int row, int column, std::string_view text, int attribute) {
    auto& image = console_.Image();
    for (std::size_t i = 0; i < text.size() && column + int(i) < ScreenColumns(); ++i) {
        if (column + int(i) < 0) continue;
        const int at = image.at(row, column + int(i));
        image.characters[std::size_t(at)] = std::uint8_t(text[i]);
        image.attributes[std::size_t(at)] = std::uint8_t(attribute);
    }
}

void Grid::DrawCorner() {
    const auto& headings = tables_.attributesOf(Region::Headings);
    Put(headingLine(1), rowHeadingsColumn(), Centred("Headings", rowHeadingsWidth()), headings.highlight);
}

// The Formats screen: its settings fields, the strip title with its arrows, and each row's and
// column's format text in the strips.
void Grid::DrawFormatsScreen() {
    const auto& minimum = tables_.attributesOf(Region::MinimumWidth);
    const auto& global = tables_.attributesOf(Region::GlobalFormat);
    const auto& formats = tables_.attributesOf(Region::Formats);
    const std::string minimumLabel = "Minimum column width:";
    const std::string globalLabel = "Global format:";
    // Labels are placed from their end, leaving one blank before the field. For a field at column
    // 30, this label of 21 characters would start at 8 and end at 28.
    Put(0, MIN_WIDTH_FIELD_COLUMN - 1 - int(minimumLabel.size()), minimumLabel, minimum.highlight);
    std::string width = " " + std::to_string(sheet_.minColumnWidth);
    // Three characters in all, so 9 gives " 9 " and 12 gives " 12".
    width.resize(3, ' ');
    Put(0, MIN_WIDTH_FIELD_COLUMN, width, minimum.shown);
    Put(0, GLOBAL_FORMAT_FIELD_COLUMN - 1 - int(globalLabel.size()), globalLabel, global.highlight);
    Put(0, GLOBAL_FORMAT_FIELD_COLUMN, " " + decimal::formatText(sheet_.globalFormat, 4), global.shown);
    DrawStripTitle("Formats", formats.highlight);
    const int titleLine = columnStripLine();
    for (int p = firstColumn_; p <= lastColumn_; ++p) {
        const int column = sheet_.order.columnAt[std::size_t(p)];
        // Positions can run past the sheet's columns, where there is no format to show.
        if (column > sheet_.columnCount) break;
        // The local hides the method of the same name, hence the call through this.
        const int slotWidth = this->slotWidth(p);
        Put(titleLine, slotColumn(p), decimal::formatText(sheet_.columns[std::size_t(column)].format, slotWidth - 1),
            formats.shown);
        Put(titleLine, slotColumn(p) + slotWidth - 1, std::string(1, char(BAR)), formats.separator);
    }
    // Row positions past shownRows can be visible too, but have no row in rowAt.
    for (int p = firstRow_; p <= lastRow_ && p <= sheet_.order.shownRows; ++p) {
        const int row = sheet_.order.rowAt[std::size_t(p)];
        if (sheet_.rows[std::size_t(row)].isFill()) continue;
        Put(rowLine(p), 0, decimal::formatText(sheet_.rows[std::size_t(row)].format, stripWidth()), formats.shown);
    }
}

void Grid::DrawColumnHeadings() {
    const auto& headings = tables_.attributesOf(Region::Headings);
    for (int line = sheet_.headingLineCount; line >= 1; --line) {
        const int screenLine = headingLine(line);
        for (int p = firstColumn_; p <= lastColumn_; ++p) {
            const int column = sheet_.order.columnAt[std::size_t(p)];
            if (column > sheet_.columnCount) break;  // past the sheet: blank
            const model::HeadingLine& heading = sheet_.columns[std::size_t(column)].lines[std::size_t(line - 1)];
            const int width = slotWidth(p) - 1;
            // A heading without a group fills its own slot and has its own bar.
            if (heading.group == model::EMPTY_TEXT) {
                Put(screenLine, slotColumn(p), Centred(sheet_.memory().text.text(heading.text), width), headings.shown);
                Put(screenLine, slotColumn(p) + width, std::string(1, char(BAR)), headings.separator);
                continue;
            }
            // A group heading spans the slots of all its shown columns: dashes with its text centred.
            int last = p;
            // Neighbours are compared by position, so columns of one group still join when a view
            // hides a column between them. A group that begins left of the window starts at the
            // first visible slot.
            while (last < lastColumn_ && sheet_.order.columnAt[std::size_t(last + 1)] <= sheet_.columnCount &&
                   sheet_.columns[std::size_t(sheet_.order.columnAt[std::size_t(last + 1)])]
                           .lines[std::size_t(line - 1)]
                           .group == heading.group)
                ++last;
            // The run covers the inner bars but not the last one: two slots of 11 give a span of
            // 21, with the bar at offset 21.
            const int span = slotColumn(last) + slotWidth(last) - 1 - slotColumn(p);
            Put(screenLine, slotColumn(p), model::GroupHeadingRun(sheet_.groupText(heading.group), span),
                headings.shown);
            Put(screenLine, slotColumn(p) + span, std::string(1, char(BAR)), headings.separator);
            // The loop goes on after the last column of the group; otherwise the run would be
            // drawn again from its second column.
            p = last;
        }
    }
}

void Grid::DrawRow(int position) {
    const auto& cells = tables_.attributesOf(Region::Cells);
    const auto& headings = tables_.attributesOf(Region::Headings);
    const int line = rowLine(position);
    const int row = position <= sheet_.order.shownRows ? sheet_.order.rowAt[std::size_t(position)] : 0;
    if (row == 0) return;  // a position past the sheet shows spaces
    const model::RowEntry* entry = row != 0 ? &sheet_.rows[std::size_t(row)] : nullptr;
    const int headingWidth = rowHeadingsWidth();
    if (entry != nullptr && entry->isFill()) {
        // A fill row repeats its character over each whole slot, bar included, so the line runs
        // through without breaks.
        const std::string rule(std::size_t(ScreenColumns()), char(entry->lineKind));
        Put(line, rowHeadingsColumn(), rule.substr(0, std::size_t(headingWidth)), headings.shown);
        for (int p = firstColumn_; p <= lastColumn_ && sheet_.order.columnAt[std::size_t(p)] <= sheet_.columnCount; ++p)
            Put(line, slotColumn(p), rule.substr(0, std::size_t(slotWidth(p))), cells.shown);
        return;
    }
    std::string heading;
    if (entry != nullptr && entry->heading != model::EMPTY_TEXT)
        heading = std::string(entry->indent, ' ') + sheet_.memory().text.text(entry->heading);
    // Pads a short heading and cuts a long one, so the text cannot run into the first slot.
    heading.resize(std::size_t(headingWidth), ' ');
    Put(line, rowHeadingsColumn(), heading, headings.shown);
    for (int p = firstColumn_; p <= lastColumn_; ++p) {
        const int column = sheet_.order.columnAt[std::size_t(p)];
        if (column > sheet_.columnCount) break;  // past the sheet: blank
        const int width = slotWidth(p) - 1;
        // The value gets the slot less its bar and gap: a slot of 11 with gap 1 has a field of 10
        // and room for 9. Padding to the field's width then leaves the gap blank before the bar.
        const int room = width - sheet_.columnGap;
        std::string field = fieldText(sheet_.cellAt(row, column), sheet_.effectiveFormat(row, column), room);
        field.resize(std::size_t(width), ' ');
        Put(line, slotColumn(p), field, cells.shown);
        Put(line, slotColumn(p) + width, std::string(1, char(BAR)), cells.separator);
    }
}

// Keeps formatted texts, because the same values are drawn again on each scroll. The key holds
// everything passed to formatValue, so a changed cell simply asks for another entry and nothing
// has to be invalidated. The reference lasts no longer than the entry, and a later call may empty
// the cache; DrawRow takes a copy.
const std::string& Grid::fieldText(const decimal::Decimal& value, decimal::FormatCode format, int room) {
    constexpr std::size_t MOST_KEPT = 4096;  // a few screens' worth
    FieldKey key;
    // Packs the value's bytes into one 64-bit number, which needs a value of at most 8 bytes.
    for (std::size_t i = 0; i < value.bytes.size(); ++i) key.value |= std::uint64_t(value.bytes[i]) << (8 * i);
    // The format takes the upper 16 bits and the room the lower 16, so the two cannot mix as long
    // as each fits its half.
    key.formatAndRoom = std::uint32_t(format) << 16 | std::uint32_t(std::uint16_t(room));
    if (const auto found = fields_.find(key); found != fields_.end()) return found->second;
    // A full cache is emptied at once instead of tracking which entries are old; it fills again
    // from the rows being drawn.
    if (fields_.size() >= MOST_KEPT) fields_.clear();
    return fields_.emplace(key, decimal::formatValue(value, format, room)).first->second;
}

// A comment is written from its first column's slot across the following slots and their bars.
void Grid::DrawComments() {
    const auto& cells = tables_.attributesOf(Region::Cells);
    for (model::TextRef c = sheet_.firstComment(); c != model::EMPTY_TEXT; c = sheet_.nextComment(c)) {
        // A row or column the view hides has position 0, which lies before the first one shown, so
        // the test below skips it along with those scrolled away.
        const int rowPosition = sheet_.order.rowPosition[std::size_t(sheet_.commentRow(c))];
        const int columnPosition =
            sheet_.order.columnPosition[std::size_t(std::min(sheet_.commentColumn(c), model::MAX_COLUMNS))];
        if (rowPosition < firstRow_ || rowPosition > lastRow_ || columnPosition < firstColumn_ ||
            columnPosition > lastColumn_)
            continue;
        const std::string text = sheet_.commentText(c);
        int width = 0;
        // Takes as many slots as the text and one more character need. With slots of 11 a text of
        // 15 takes two, 22 characters in all.
        for (int p = columnPosition; p <= lastColumn_ && width < int(text.size()) + 1; ++p) width += slotWidth(p);
        std::string shown = text;
        // Blanks run up to the last slot's bar, which stays. In that example 21 characters are
        // written, covering the first bar and any value underneath. If the slots run out, the text
        // keeps its length and Put clips it.
        shown.resize(std::size_t(std::max(width - 1, int(text.size()))), ' ');
        Put(rowLine(rowPosition), slotColumn(columnPosition), shown, cells.shown);
    }
}

int Grid::variableWidth(int variable) const {
    const model::VariableEntry& v = sheet_.variables[std::size_t(variable)];
    // Wide enough for both the name and the value, capped like a column, with the same gap and bar
    // added.
    return std::min(std::max({sheet_.minColumnWidth, int(v.nameWidth), int(v.valueWidth)}), model::MAX_WIDTH) +
           sheet_.columnGap + 1;
}

int Grid::variableColumn(int variable) const {
    // Adds up from the first variable shown, so the result holds for variables from firstVariable_
    // on.
    int column = VARIABLE_LABEL_WIDTH;
    for (int v = firstVariable_; v < variable; ++v) column += variableWidth(v);
    return column;
}

void Grid::ComputeLastVariable() {
    lastVariable_ = firstVariable_ - 1;
    // Runs to MAX_VARIABLES, not to the number defined, so empty slots follow the last variable.
    for (int v = firstVariable_, end = VARIABLE_LABEL_WIDTH; v <= model::MAX_VARIABLES; ++v) {
        end += variableWidth(v);
        if (end > ScreenColumns()) break;
        lastVariable_ = v;
    }
}

void Grid::KeepVariableVisible(int variable) {
    if (variable < firstVariable_) firstVariable_ = std::max(variable, 1);
    ComputeLastVariable();
    // Variables go off the left one at a time until this one fits. If it is wider than the room,
    // it ends up as the first and the loop stops.
    while (variable > lastVariable_ && firstVariable_ < variable) {
        ++firstVariable_;
        ComputeLastVariable();
    }
}

// Labels at the left, then a slot for each variable: its name above its value.
void Grid::DrawVariables() {
    const auto& names = tables_.attributesOf(Region::VariableNames);
    const auto& values = tables_.attributesOf(Region::VariableValues);
    const int top = settingsLines();
    Put(top, 0, "Variables", names.highlight);
    Put(top + 1, 0, "Name:", names.highlight);
    Put(top + 2, 0, "Value:", values.highlight);
    // Computed again here because names and values, and so the widths, can have changed since the
    // last scroll.
    ComputeLastVariable();
    for (int v = firstVariable_; v <= lastVariable_; ++v) {
        const int column = variableColumn(v);
        const int width = variableWidth(v) - 1;
        if (v <= sheet_.variableCount) {
            const model::VariableEntry& variable = sheet_.variables[std::size_t(v)];
            // A name may fill the whole field, while the value leaves the gap free before the bar.
            Put(top + 1, column, sheet_.memory().text.text(variable.name).substr(0, std::size_t(width)), names.shown);
            Put(top + 2, column, decimal::formatValue(variable.value, variable.format, width - sheet_.columnGap),
                values.shown);
        }
        Put(top + 1, column + width, std::string(1, char(BAR)), names.separator);
        Put(top + 2, column + width, std::string(1, char(BAR)), values.separator);
    }
}

// The strip's title leads to the column strip on its right and down to the row strip.
void Grid::DrawStripTitle(const std::string& name, int attribute) {
    const int titleLine = columnStripLine();
    std::string title = name;
    // Dashes fill the width up to the first slot, and a longer title is not cut. The last
    // character then gives way to the arrow.
    title.resize(std::size_t(std::max(firstSlotColumn() - 1, int(title.size()))), '-');
    title.back() = char(26);
    Put(titleLine, 0, title, attribute);
    // Draws the stem down the left edge, with the other arrow on the line just above the cells. If
    // the cells begin right below the title, nothing is drawn.
    for (int line = titleLine + 1; line < firstCellLine(); ++line)
        Put(line, 0, std::string(1, line + 1 == firstCellLine() ? char(25) : '|'), attribute);
}

// The Formulas screen: the recalculation setting, and each row's and column's formula text in
// lines of 25 characters in the strips.
void Grid::DrawFormulasScreen() {
    const auto& field = tables_.attributesOf(Region::Recalculation);
    const auto& formulas = tables_.attributesOf(Region::Formulas);
    const std::string label = "Recalculate automatically (Y/N):";
    Put(0, RECALCULATION_FIELD_COLUMN - 1 - int(label.size()), label, field.highlight);
    Put(0, RECALCULATION_FIELD_COLUMN, sheet_.autoRecalc ? " Y " : " N ", field.shown);
    DrawStripTitle("Formulas", formulas.highlight);
    const model::TextHeap& text = sheet_.memory().text;
    for (int p = firstColumn_; p <= lastColumn_; ++p) {
        const int column = sheet_.order.columnAt[std::size_t(p)];
        if (column > sheet_.columnCount) break;
        const int width = slotWidth(p) - 1;
        const std::string formula = text.text(sheet_.columns[std::size_t(column)].formulaSource);
        for (int line = 0; line < stripHeight(); ++line) {
            // The length is tested first, since substr throws for a start beyond the end. A
            // formula of 60 characters gives parts of 25, 25 and 10, then blanks; what exceeds the
            // strip's height is not shown.
            std::string part = formula.size() > std::size_t(line * FORMULA_LINE)
                                   ? formula.substr(std::size_t(line * FORMULA_LINE), FORMULA_LINE)
                                   : "";
            part.resize(std::size_t(width), ' ');
            Put(columnStripLine() + line, slotColumn(p), part, formulas.shown);
            Put(columnStripLine() + line, slotColumn(p) + width, std::string(1, char(BAR)), formulas.separator);
        }
    }
    for (int p = firstRow_; p <= lastRow_ && p <= sheet_.order.shownRows; ++p) {
        const model::RowEntry& row = sheet_.rows[std::size_t(sheet_.order.rowAt[std::size_t(p)])];
        if (row.isFill()) continue;
        const std::string formula = text.text(row.formulaSource);
        for (int line = 0; line < rowHeight(p); ++line) {
            const std::size_t from = std::size_t(line * FORMULA_LINE);
            // rowHeight counts one more line when the text fills its last one, so the text can run
            // out before the lines do.
            if (from >= formula.size()) break;
            Put(rowLine(p) + line, 0, formula.substr(from, std::size_t(std::min(FORMULA_LINE, stripWidth()))),
                formulas.shown);
        }
    }
}

std::string ViewNamePrompt(char choice) {
    // Any letter other than S and R gives the prompt for defining. The lengths differ, so
    // DrawViewScreen places the prompt from its end.
    return choice == 'S' ? "View to show:" : choice == 'R' ? "View to remove:" : "View to define/edit:";
}

// The View screen: the views defined, the name field with its prompt, and the marks of the view
// being defined beside each row and column heading.
void Grid::DrawViewScreen() {
    const auto& name = tables_.attributesOf(Region::ViewName);
    const auto& marks = tables_.attributesOf(Region::ViewMarks);
    Put(0, 0, "Currently defined views:", name.highlight);
    if (sheet_.viewCount == 0) Put(0, VIEW_NAME_FIELD_COLUMN, "(None)", name.shown);
    // Views are numbered from 1, and their names stand 20 columns apart: the third starts at
    // column 40.
    for (int v = 1; v <= sheet_.viewCount; ++v) {
        std::string text = sheet_.views[std::size_t(v)].name();
        text.resize(std::size_t(model::VIEW_NAME_LENGTH), ' ');
        Put(1, (v - 1) * 20, text, name.shown);
    }
    const std::string prompt = ViewNamePrompt(viewChoice_);
    Put(VIEW_NAME_LINE, VIEW_NAME_FIELD_COLUMN - 1 - int(prompt.size()), prompt, name.highlight);
    DrawStripTitle("View", marks.highlight);
    std::string field(std::size_t(model::VIEW_NAME_LENGTH), ' ');
    // A markedView_ outside 1 to MAX_VIEWS means no view is being defined. The test is not against
    // viewCount, so a view beyond that count can be marked as well.
    const bool marking = markedView_ >= 1 && markedView_ <= model::MAX_VIEWS;
    // Replaces the whole field by the name; the resize after it brings back the fixed width, so an
    // older, longer name leaves nothing behind.
    if (marking) field.replace(0, std::string::npos, sheet_.views[std::size_t(markedView_)].name());
    field.resize(std::size_t(model::VIEW_NAME_LENGTH), ' ');
    Put(VIEW_NAME_LINE, VIEW_NAME_FIELD_COLUMN, field, name.shown);
    if (!marking) return;
    const model::ViewRecord& view = sheet_.views[std::size_t(markedView_)];
    for (int p = firstColumn_; p <= lastColumn_; ++p) {
        const int column = sheet_.order.columnAt[std::size_t(p)];
        if (column > sheet_.columnCount) break;
        const int width = slotWidth(p) - 1;
        // Marks are asked for by the column's number, while the place on the screen comes from its
        // position.
        Put(columnStripLine(), slotColumn(p), Centred(model::ViewRecord::MarkText(view.columnMark(column)), width),
            marks.shown);
        Put(columnStripLine(), slotColumn(p) + width, std::string(1, char(BAR)), marks.separator);
    }
    for (int p = firstRow_; p <= lastRow_ && p <= sheet_.order.shownRows; ++p) {
        std::string mark = model::ViewRecord::MarkText(view.rowMark(sheet_.order.rowAt[std::size_t(p)]));
        mark.resize(std::size_t(stripWidth()), ' ');
        Put(rowLine(p), 0, mark, marks.shown);
    }
}

void Grid::FullRedraw(int cursorRow, int cursorColumn) {
    KeepVisible(cursorRow, cursorColumn);
    // Must follow KeepVisible, since the starts are counted from the first visible column.
    KeepSlotColumns();
    // On the normal screen without comments or variables every row line is a row's alone: a
    // redraw in the same layout need draw only the rows that changed.
    const bool rowsAlone = screen_ == Screen::Normal && !variablesShown_ && sheet_.firstComment() == model::EMPTY_TEXT;
    std::vector<std::int64_t> layout = LayoutSignature();
    // All three must hold: no layers over the rows now, none in the last drawing, and the same
    // layout. An equal layout also means the same first and last row, so drawnRows_ matches the
    // rows by index.
    const bool keeping = rowsAlone && drawnValid_ && layout == drawnLayout_;
    if (keeping) {
        DrawRowsKeepingUnchanged();
    } else {
        const auto& cells = tables_.attributesOf(Region::Cells);
        auto& image = console_.Image();
        const int gridCells = (LastLine() + 1) * ScreenColumns();
        // From here on the order counts, as later layers write over earlier ones: blanks first,
        // then rows, then the comments across the rows' bars.
        std::fill_n(image.characters.begin(), gridCells, std::uint8_t(' '));
        std::fill_n(image.attributes.begin(), gridCells, cells.shown);
        DrawCorner();
        DrawColumnHeadings();
        for (int p = firstRow_; p <= lastRow_; ++p) DrawRow(p);
        DrawComments();
        if (screen_ == Screen::Formats) DrawFormatsScreen();
        if (screen_ == Screen::Formulas) DrawFormulasScreen();
        if (screen_ == Screen::View) DrawViewScreen();
        if (variablesShown_) DrawVariables();
        drawnRows_.clear();
        // One signature for each visible row, so that index 0 belongs to firstRow_, as
        // DrawRowsKeepingUnchanged expects.
        for (int p = firstRow_; p <= lastRow_; ++p) RowSignature(p, drawnRows_.emplace_back());
    }
    // Only the lines drawn again go to the terminal: the others are on it as they were.
    if (keeping) {
        for (int line = 0; line <= LastLine(); ++line)
            if (redrawn_[std::size_t(line)]) console_.RefreshRows(line, line);
    } else {
        console_.RefreshRows(0, LastLine());
    }
    drawnLayout_ = std::move(layout);
    // With comments, variables or another screen drawn, the copy would not describe rows alone, so
    // the next redraw is a complete one.
    drawnValid_ = rowsAlone;
    // Taken after all drawing, so that the copy is what a later redraw finds if nothing else wrote
    // to the image.
    if (drawnValid_) KeepDrawn();
    // The table holds for this redraw alone. Widths and the first column may change afterwards,
    // and slotColumn then has to count anew.
    slotsKept_ = 0;
}

void Grid::DrawRowsKeepingUnchanged() {
    // BlankLine sets these marks, and FullRedraw sends the marked lines to the terminal. A line
    // drawn without being blanked first would stay unsent.
    redrawn_.assign(std::size_t(LastLine()) + 1, false);
    // The heading lines above the rows are few: drawn again each time.
    const int firstRowLine = rowLine(firstRow_);
    for (int line = 0; line < firstRowLine; ++line) BlankLine(line);
    DrawCorner();
    DrawColumnHeadings();
    std::vector<std::int64_t> signature;
    for (int p = firstRow_; p <= lastRow_; ++p) {
        RowSignature(p, signature);
        std::vector<std::int64_t>& drawn = drawnRows_[std::size_t(p - firstRow_)];
        // Two things are checked: that the row's contents are the same, and that the image line
        // still holds what was drawn. The second catches lines that something else has written
        // over. One line per row is enough, as this runs on the normal screen.
        if (signature == drawn && LineAsDrawn(rowLine(p))) continue;
        BlankLine(rowLine(p));
        DrawRow(p);
        // Stores the new signature and leaves the old buffer for the next row; RowSignature clears
        // it before use.
        drawn.swap(signature);
    }
    // Lines under the last row have no signature; they are blanked when they differ from the copy.
    for (int line = rowLine(lastRow_) + 1; line <= LastLine(); ++line)
        if (!LineAsDrawn(line)) BlankLine(line);
}

// (What an entry being typed widens shows in the slots' places and widths.)
std::vector<std::int64_t> Grid::LayoutSignature() const {
    // A difference in any of these numbers makes FullRedraw paint everything, so a value that
    // moves or resizes more than one row belongs here, not in RowSignature.
    std::vector<std::int64_t> layout = {firstRow_,
                                        lastRow_,
                                        firstColumn_,
                                        lastColumn_,
                                        ScreenColumns(),
                                        LastLine(),
                                        int(screen_),
                                        variablesShown_,
                                        rowHeadingsWidth(),
                                        stripWidth(),
                                        sheet_.headingLineCount,
                                        sheet_.columnGap,
                                        sheet_.currentView,
                                        firstHeadingLine(),
                                        sheet_.columnCount,
                                        sheet_.order.shownRows,
                                        sheet_.order.shownColumns};
    for (int p = firstColumn_; p <= lastColumn_; ++p) {
        // Place, width and column number are all needed: a view can put another column of equal
        // width in the same slot.
        layout.push_back(slotColumn(p));
        layout.push_back(slotWidth(p));
        layout.push_back(sheet_.order.columnAt[std::size_t(p)]);
    }
    return layout;
}

void Grid::RowSignature(int position, std::vector<std::int64_t>& signature) const {
    signature.clear();
    const int row = position <= sheet_.order.shownRows ? sheet_.order.rowAt[std::size_t(position)] : 0;
    signature.push_back(row);
    // The line is part of the signature, and a position without a row has nothing more to compare
    // than this and the 0.
    signature.push_back(rowLine(position));
    if (row == 0) return;
    const model::RowEntry& entry = sheet_.rows[std::size_t(row)];
    // The heading's text itself: a heading typed anew may take the place its old text had.
    const std::string_view heading =
        entry.heading == model::EMPTY_TEXT ? std::string_view() : sheet_.memory().text.view(entry.heading);
    // The length goes in first, so it is clear how many of the following numbers belong to the
    // heading.
    signature.push_back(std::int64_t(heading.size()));
    for (std::size_t i = 0; i < heading.size(); i += 8) {
        // Eight characters go into each number: a heading of 10 gives two, the second with two
        // characters and the rest zero.
        std::int64_t packed = 0;
        for (std::size_t j = i; j < std::min(i + 8, heading.size()); ++j)
            packed |= std::int64_t(static_cast<unsigned char>(heading[j])) << (8 * (j - i));
        signature.push_back(packed);
    }
    signature.push_back(entry.indent);
    signature.push_back(entry.lineKind);
    signature.push_back(entry.format);
    for (int p = firstColumn_; p <= lastColumn_; ++p) {
        const int column = sheet_.order.columnAt[std::size_t(p)];
        // Columns past the sheet are drawn blank and add nothing.
        if (column > sheet_.columnCount) break;
        const decimal::Decimal& value = sheet_.cellAt(row, column);
        std::int64_t bytes = 0;
        // The same packing as in fieldText, comparing the stored bytes without formatting the
        // value.
        for (std::size_t i = 0; i < value.bytes.size(); ++i) bytes |= std::int64_t(value.bytes[i]) << (8 * i);
        signature.push_back(bytes);  // its format is the row's, the column's or the global one
    }
}

bool Grid::LineAsDrawn(int line) const {
    const auto& image = console_.Image();
    const std::size_t at = std::size_t(image.at(line, 0));
    const std::size_t width = std::size_t(ScreenColumns());
    // A copy that does not reach this line, such as an empty one, counts as different, so the line
    // is drawn. Attributes are compared as well, since a highlight can change the colours and
    // leave the characters alone.
    return at + width <= drawnCharacters_.size() &&
           std::equal(image.characters.begin() + std::ptrdiff_t(at),
                      image.characters.begin() + std::ptrdiff_t(at + width),
                      drawnCharacters_.begin() + std::ptrdiff_t(at)) &&
           std::equal(image.attributes.begin() + std::ptrdiff_t(at),
                      image.attributes.begin() + std::ptrdiff_t(at + width),
                      drawnAttributes_.begin() + std::ptrdiff_t(at));
}

void Grid::BlankLine(int line) {
    // Marks the line for sending as well as blanking it. The size test lets a line beyond the
    // marks be blanked without one.
    if (std::size_t(line) < redrawn_.size()) redrawn_[std::size_t(line)] = true;
    const auto& cells = tables_.attributesOf(Region::Cells);
    auto& image = console_.Image();
    const std::size_t at = std::size_t(image.at(line, 0));
    std::fill_n(image.characters.begin() + std::ptrdiff_t(at), ScreenColumns(), std::uint8_t(' '));
    std::fill_n(image.attributes.begin() + std::ptrdiff_t(at), ScreenColumns(), cells.shown);
}

void Grid::KeepDrawn() {
    const auto& image = console_.Image();
    // Copies from the start of the image to the end of the last grid line, so an index means the
    // same in the copy and in the image. LineAsDrawn relies on that.
    const std::size_t cells = std::size_t(image.at(LastLine(), 0) + ScreenColumns());
    drawnCharacters_.assign(image.characters.begin(), image.characters.begin() + std::ptrdiff_t(cells));
    drawnAttributes_.assign(image.attributes.begin(), image.attributes.begin() + std::ptrdiff_t(cells));
}

void Grid::KeepSlotColumns() {
    // Set to 0 while the table is filled, so that slotColumn cannot read old starts meanwhile.
    slotsKept_ = 0;
    int column = firstSlotColumn();
    // Fills from the first visible column to one past the sheet's limit; that extra entry is where
    // the last slot ends. It has no width of its own, so slotWidth is not asked for it. With slots
    // of 11 the starts go up by 11 each.
    for (int p = firstColumn_; p <= model::MAX_COLUMNS + 1; ++p) {
        slotStart_[std::size_t(p)] = column;
        if (p <= model::MAX_COLUMNS) column += slotWidth(p);
    }
    slotsKept_ = model::MAX_COLUMNS + 1;
}

}  // namespace design
