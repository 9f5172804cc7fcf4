/*
 * Divides the shown rows and columns of a sheet into printed pages and composes each page as lines
 * of text. The constructor reads the cell values, blanks those lying under comments, notes which
 * columns are empty and fixes the layout of the variables; the later methods work from these.
 * Check says whether the page settings can hold the sheet, and Pages does not call it. Pages pairs
 * the row ranges with the column blocks and has Compose build one page from each pair. Ranges and
 * blocks hold positions in the display order, which Row and Column turn into sheet numbers.
 */
#include "pages/PageLayout.h"

#include <algorithm>

#include "decimal/NumberFormat.h"

namespace pages {
namespace {

using model::Centred;

constexpr int TOP_BLANKS = 3;
constexpr int BLANKS_AFTER_HEADINGS = 2;
// Lines at the foot of a page, the page number's line included. Compose needs at least 3 of them
// to place the number.
constexpr int BOTTOM_LINES = 6;
using model::FORMULA_LINE;
constexpr int VARIABLES_PER_COLUMN = 5;
constexpr int MAX_VALUE = 25;

// Cuts as well as pads: the result is exactly `width` long, and empty for a negative width.
std::string Padded(std::string text, int width) {
    text.resize(std::size_t(std::max(width, 0)), ' ');
    return text;
}

}  // namespace

// Reads decimal numbers out of free text and returns one byte for each; anything that is not a
// digit only separates them. "27,300 69" gives the two bytes 27 and 69, since 300 does not fit a
// byte.
std::string ControlCodeBytes(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] < '0' || text[at] > '9') {
            ++at;
            continue;
        }
        int number = 0;
        // The cap of 1000 keeps a long run of digits from overflowing the int, and still leaves
        // the number too large to be accepted below.
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            number = std::min(number * 10 + (text[at] - '0'), 1000);
        if (number >= 1 && number <= 255) bytes += char(number);
    }
    return bytes;
}

PageLayout::PageLayout(const model::Worksheet& sheet, const PageSettings& settings, const model::DisplayOrder& order)
    : sheet_(sheet), order_(order), settings_(settings), values_(std::size_t(sheet.columnCount) + 1),
      empty_(std::size_t(sheet.columnCount) + 1, true) {
    for (int c = 1; c <= sheet.columnCount; ++c) values_[std::size_t(c)] = sheet.columnValues(c);
    // Must come before the test for empty columns: a column whose only values lie under comments
    // then counts as empty. The values have row 1 at index 0, hence row - 1.
    for (const model::CellPlace& cell : sheet.coveredCells(order_))
        values_[std::size_t(cell.column)][std::size_t(cell.row - 1)] = decimal::BlankDecimal();
    for (int c = 1; c <= sheet.columnCount; ++c) {
        const model::ColumnEntry& entry = sheet.columns[std::size_t(c)];
        // A column is empty only without a formula, heading text, group heading and non-blank
        // value. The formula counts even when formulas are not printed.
        bool empty = entry.formulaSource == model::EMPTY_TEXT;
        for (const model::HeadingLine& line : entry.lines)
            empty = empty && line.text == model::EMPTY_TEXT && line.group == model::EMPTY_TEXT;
        for (const decimal::Decimal& value : values_[std::size_t(c)]) empty = empty && value.isBlank();
        empty_[std::size_t(c)] = empty;
    }
    // Worked out once and kept, because Check, FixedLines and VariableLines must agree on the same
    // block.
    variables_ = LayOutVariables();
}

// Reads the copy made by the constructor, so a cell under a comment comes back blank. Only the row
// is checked; the column must be one of the sheet's.
decimal::Decimal PageLayout::Cell(int row, int column) const {
    const std::vector<decimal::Decimal>& values = values_[std::size_t(column)];
    return row >= 1 && row <= int(values.size()) ? values[std::size_t(row - 1)] : decimal::BlankDecimal();
}

// ----- sizes -----

int PageLayout::RowHeight(int position) const {
    const model::RowEntry& row = sheet_.rows[std::size_t(Row(position))];
    if (!settings_.formulas || row.isFill()) return 1;
    // Lines of FORMULA_LINE characters: 0 to 24 characters give 1 line, 25 to 49 give 2. RowLines
    // prints by this same count, so the division into pages stays true.
    return sheet_.memory().text.length(row.formulaSource) / FORMULA_LINE + 1;
}

// Leaves out the blank that follows each column on the page; callers add 1 for it.
int PageLayout::ColumnWidth(int position) const {
    const int column = Column(position);
    int width = sheet_.displayedWidth(column);
    if (settings_.formulas) width = std::max(width, int(sheet_.columns[std::size_t(column)].formulaWidth));
    return width;
}

int PageLayout::HeadingWidth() const { return sheet_.rowHeadingsWidth() + 1 - sheet_.columnGap; }
int PageLayout::StripWidth() const { return settings_.formulas ? sheet_.stripWidths[0] : 0; }
int PageLayout::StripLines() const {
    // At least one line remains, since the first line of the strip carries its label.
    return settings_.formulas ? std::max(sheet_.stripHeights[0] - sheet_.columnGap, 1) : 0;
}

// With variables switched off the count is 0, which leaves their block without lines and so takes
// them out of every later sum.
int PageLayout::VariableCount() const { return settings_.variables ? sheet_.variableCount : 0; }

std::string PageLayout::VariableValue(int variable) const {
    const model::VariableEntry& entry = sheet_.variables[std::size_t(variable)];
    return std::string(model::Trim(decimal::formatValue(entry.value, entry.format, MAX_VALUE)));
}

// The widest name and the widest value among variables first..last.
PageLayout::NameAndValue PageLayout::VariableWidths(int first, int last) const {
    NameAndValue widths;
    for (int v = first; v <= last; ++v) {
        widths.name = std::max(widths.name, sheet_.memory().text.length(sheet_.variables[std::size_t(v)].name));
        widths.value = std::max(widths.value, int(VariableValue(v).size()));
    }
    return widths;
}

// Five variables to a column, as many columns as the page width holds.
PageLayout::VariablesBlock PageLayout::LayOutVariables() const {
    VariablesBlock block;
    const int count = VariableCount();
    if (count == 0) return block;
    // Must match what VariableLines writes: 2 is its smallest indent, and 7 is the " = " between
    // name and value plus the four blanks after the value.
    const auto widthFor = [&](int columns, int lines) {
        int width = 2;
        for (int c = 0; c < columns; ++c) {
            const NameAndValue widths = VariableWidths(c * lines + 1, std::min(count, (c + 1) * lines));
            width += widths.name + widths.value + 7;
        }
        return width;
    };
    const int mostColumns = (count + VARIABLES_PER_COLUMN - 1) / VARIABLES_PER_COLUMN;
    // Tries the most columns first, so the arrangement with the fewest lines that fits is taken.
    // Twelve variables are tried as 3 columns of 5 lines, then 2 of 6, then 1 of 12.
    for (int columns = mostColumns; columns >= 1; --columns) {
        const int lines =
            columns == mostColumns ? std::min(count, VARIABLES_PER_COLUMN) : (count + columns - 1) / columns;
        block = {columns, lines, widthFor(columns, lines)};
        if (block.width <= settings_.pageWidth) return block;
    }
    return block;  // one column, too wide: Check refuses it
}

// Lines of a page that are not rows; it has to count what Compose adds. The 1 after the variables
// is the blank line under them, the other 1 the rule under the column headings. One page heading,
// one heading line, no variables and no formulas give 3 + 1 + 2 + 1 + 1 + 6 = 14.
int PageLayout::FixedLines() const {
    const VariablesBlock& variables = variables_;
    const int top = TOP_BLANKS + int(settings_.headings.size()) + BLANKS_AFTER_HEADINGS;
    return (variables.lines > 0 ? variables.lines + 1 : 0) + top + StripLines() + sheet_.headingLineCount + 1 +
           BOTTOM_LINES;
}

PageLayout::Refusal PageLayout::Check() const {
    int widest = 0;
    for (int p = 1; p <= order_.shownColumns; ++p) widest = std::max(widest, ColumnWidth(p));
    if (settings_.pageWidth > MAX_PAGE_WIDTH) return {message::Message::MaximumPageWidth, 10};
    // The widest column must fit beside the row headings, because BlockEnd puts the first column
    // into a block without testing its width.
    if (settings_.pageWidth < StripWidth() + HeadingWidth() + widest + 4)
        return {message::Message::PageWidthTooNarrow, 10};
    const VariablesBlock& variables = variables_;
    if (variables.width > settings_.pageWidth) return {message::Message::PageWidthTooNarrow, 10};
    int tallest = 1;
    for (int p = 1; p <= order_.shownRows; ++p) tallest = std::max(tallest, RowHeight(p));
    // The frame's fixed lines and the tallest row; with the formulas strip and the blank line
    // under the variables counted too, so that no page comes out longer than its length.
    const int needed = FixedLines() + tallest;
    // A page length of 0 or less means pages without a fixed length, so there is nothing to test.
    if (settings_.linesPerPage > 0 && settings_.linesPerPage < needed) return {message::Message::PageTooShort, 9};
    return {};
}

// ----- dividing into pages -----

std::vector<PageLayout::RowRange> PageLayout::RowRanges() const {
    std::vector<RowRange> ranges;
    const int rows = order_.shownRows;
    // Without a page length all rows go on one page.
    if (settings_.linesPerPage <= 0) return {RowRange{1, rows}};
    for (int first = 1; first <= rows;) {
        ranges.push_back(NextRange(first));
        // NextRange never ends before the row it starts with, so this moves on by at least one
        // row.
        first = ranges.back().last + 1;
    }
    // A sheet with no shown rows still gets one page, with its headings and an empty range.
    if (ranges.empty()) ranges.push_back(RowRange{1, 0});
    return ranges;
}

PageLayout::RowRange PageLayout::NextRange(int first) const {
    const int rows = order_.shownRows;
    const int available = settings_.linesPerPage - FixedLines();
    RowRange range{first, first};
    // The first row is taken untested; Check has made sure that the tallest row fits.
    int used = RowHeight(first);
    while (range.last < rows && used + RowHeight(range.last + 1) <= available) used += RowHeight(++range.last);
    const int remaining = rows - range.last;
    // Each margin gives up one line, so the lines gained equal the rows taken in: 3 rows use the
    // top, the bottom and the gap after the headings. This holds only while each row is one line
    // high, hence not with formulas.
    if (remaining >= 1 && remaining <= 3 && !settings_.formulas) {
        // The last few rows share this page, paying with its margins.
        range.last = rows;
        range.topLess = 1;
        range.bottomLess = remaining >= 2 ? 1 : 0;
        range.afterHeadingsLess = remaining == 3 ? 1 : 0;
        return range;
    }
    if (remaining > 0) {
        // A titled group of rows stays together: the page may end at the blank row before it.
        int lines = 0;
        // Walks back from the last row, counting the lines that would move to the next page, and
        // gives up once they exceed a tenth of the page. If row position 47 has no heading and the
        // page ended at 50, three lines move and the page now ends at 47.
        for (int p = range.last; p > range.first; --p) {
            lines += RowHeight(p);
            if (lines > settings_.linesPerPage / 10) break;
            if (sheet_.rows[std::size_t(Row(p - 1))].heading == model::EMPTY_TEXT) {
                range.last = p - 1;
                break;
            }
        }
        // A fill row is kept with the rows above it instead of opening the next page. It is one
        // line high, which the bottom margin pays for.
        if (range.last < rows && sheet_.rows[std::size_t(Row(range.last + 1))].isFill()) {
            ++range.last;
            range.bottomLess = 1;
        }
    }
    return range;
}

std::vector<PageLayout::ColumnBlock> PageLayout::ColumnBlocks() const {
    std::vector<ColumnBlock> blocks;
    const int columns = order_.shownColumns;
    for (int first = 1; first <= columns;) {
        blocks.push_back({first, BlockEnd(first)});
        first = blocks.back().last + 1;
    }
    // With no columns shown, an empty block still lets the row headings print.
    if (blocks.empty()) blocks.push_back({1, 0});
    return blocks;
}

int PageLayout::BlockEnd(int first) const {
    const int columns = order_.shownColumns;
    // The 4 is the same allowance as in Margin and Check. With a page width of 80, no strip,
    // headings of 20 and columns of 9, the first column brings this to 34 and each further one
    // adds 10, so five columns fit at 74.
    int used = StripWidth() + HeadingWidth() + 4 + ColumnWidth(first) + 1;
    int last = first;
    while (last < columns && used + ColumnWidth(last + 1) + 1 <= settings_.pageWidth) used += ColumnWidth(++last) + 1;
    // Also guards the look at position last + 1 below.
    if (last == columns) return last;
    // A group cut by the block's end goes to the next block when its part here is narrow.
    for (int line = 1; line <= sheet_.headingLineCount; ++line) {
        const model::TextRef group = sheet_.columns[std::size_t(Column(last))].lines[std::size_t(line - 1)].group;
        if (group == model::EMPTY_TEXT ||
            sheet_.columns[std::size_t(Column(last + 1))].lines[std::size_t(line - 1)].group != group)
            continue;
        // Finds where the group begins on this block. It moves on only if a column remains before
        // it, so a block is never empty, and if its part takes at most a quarter of the page: at
        // width 80, two columns of 9 (20 with their blanks) move, three stay.
        int start = last;
        int width = ColumnWidth(last) + 1;
        while (start > first &&
               sheet_.columns[std::size_t(Column(start - 1))].lines[std::size_t(line - 1)].group == group)
            width += ColumnWidth(--start) + 1;
        if (start > first && width <= settings_.pageWidth / 4) return start - 1;
    }
    return last;
}

// ----- composing -----

std::vector<Page> PageLayout::Pages() const {
    std::vector<Page> pages;
    const std::vector<RowRange> ranges = RowRanges();
    const std::vector<ColumnBlock> blocks = ColumnBlocks();
    // All blocks of one row range come before the next range, giving pages 1-1, 1-2, 2-1 and so
    // on.
    for (std::size_t r = 0; r < ranges.size(); ++r)
        for (std::size_t b = 0; b < blocks.size(); ++b)
            pages.push_back(Compose(ranges[r], blocks[b], blocks.size() == 1, int(r) + 1, int(b) + 1));
    return pages;
}

std::string PageLayout::Margin(const ColumnBlock& block, bool oneBlock) const {
    int used = StripWidth() + HeadingWidth() + 4;
    for (int p = block.first; p <= block.last; ++p) used += ColumnWidth(p) + 1;
    // Half the spare width plus 2: a block using 74 of 80 gets 5. When the sheet takes several
    // blocks the margin is held to 10, so a narrow last block is not pushed far to the right.
    int margin = std::max(settings_.pageWidth - used, 0) / 2 + 2;
    if (!oneBlock) margin = std::min(margin, 10);
    return std::string(std::size_t(margin), ' ');
}

Page PageLayout::Compose(const RowRange& rows, const ColumnBlock& block, bool oneBlock, int rowPage,
                         int blockNumber) const {
    Page page{rowPage, blockNumber, {}};
    std::vector<std::string>& lines = page.lines;
    // A negative count adds nothing, so callers can pass a difference as it comes out.
    const auto blanks = [&lines](int count) { lines.insert(lines.end(), std::size_t(std::max(count, 0)), ""); };
    blanks(TOP_BLANKS - rows.topLess);
    for (const std::string& heading : settings_.headings)
        lines.push_back(model::TrimmedRight(Centred(heading, settings_.pageWidth)));
    blanks(BLANKS_AFTER_HEADINGS - rows.afterHeadingsLess);
    if (VariableCount() > 0) {
        for (const std::string& line : VariableLines()) lines.push_back(line);
        blanks(1);
    }
    const std::string margin = Margin(block, oneBlock);
    const auto add = [&](const std::string& text) { lines.push_back(model::TrimmedRight(margin + text)); };
    for (const std::string& line : FormulaStripLines(block)) add(line);
    for (const std::string& line : ColumnHeadingLines(block)) add(line);
    add(RuleLine(block, '-', true));
    for (int p = rows.first; p <= rows.last; ++p)
        for (const std::string& line : RowLines(p, block)) add(line);
    const int bottom = BOTTOM_LINES - rows.bottomLess;
    // Fills up to the bottom margin, counting every line so far, so that pages of a fixed length
    // come out equally long and the page number stays near the foot.
    if (settings_.linesPerPage > 0) blanks(settings_.linesPerPage - bottom - int(lines.size()));
    if (!settings_.pageNumbers) {
        blanks(bottom);
        return page;
    }
    std::string number = "Page " + std::to_string(rowPage);
    if (!oneBlock) number += "-" + std::to_string(blockNumber);
    blanks(2);
    lines.push_back(model::TrimmedRight(Centred(number, settings_.pageWidth)));
    // With the two blanks and the number this makes up `bottom` lines, the same as on a page
    // without a number.
    blanks(bottom - 3);
    return page;
}

std::vector<std::string> PageLayout::VariableLines() const {
    const VariablesBlock& block = variables_;
    const int count = VariableCount();
    std::vector<std::string> lines(
        std::size_t(block.lines),
        std::string(std::size_t(std::max(settings_.pageWidth - block.width, 0) / 2 + 2), ' '));
    for (int c = 0; c < block.columns; ++c) {
        const int from = c * block.lines + 1;
        const int to = std::min(count, (c + 1) * block.lines);
        const NameAndValue widths = VariableWidths(from, to);
        for (int v = from; v <= to; ++v) {
            const std::string name = sheet_.memory().text.text(sheet_.variables[std::size_t(v)].name);
            // Variables run down each column. One without a name gets three blanks in place of " =
            // ", so the values stay in line.
            lines[std::size_t(v - from)] += Padded(name, widths.name) + (name.empty() ? "   " : " = ") +
                                            Padded(VariableValue(v), widths.value) + "    ";
        }
    }
    for (std::string& line : lines) line = model::TrimmedRight(line);
    return lines;
}

// Returns a piece exactly `width` long, blank past the formula's end, so that whatever follows it
// on the line keeps its place.
std::string PageLayout::FormulaPart(model::TextRef formula, int line, int width) const {
    const std::string text = sheet_.memory().text.text(formula);
    const std::size_t from = std::size_t(line * FORMULA_LINE);
    if (from >= text.size()) return std::string(std::size_t(std::max(width, 0)), ' ');
    return Padded(text.substr(from, std::size_t(std::min(FORMULA_LINE, std::max(width, 0)))), width);
}

std::vector<std::string> PageLayout::FormulaStripLines(const ColumnBlock& block) const {
    std::vector<std::string> lines;
    for (int line = 0; line < StripLines(); ++line) {
        // Both forms are as wide as the strip and the row headings together: a label running into
        // an arrow towards the column formulas, then a bar down to the "V" of the rule line.
        std::string text =
            line == 0 ? Centred("Formulas", StripWidth(), '-') + std::string(std::size_t(HeadingWidth() - 1), '-') + ">"
                      : Padded(Centred("|", StripWidth()), StripWidth() + HeadingWidth());
        for (int p = block.first; p <= block.last; ++p)
            text += FormulaPart(sheet_.columns[std::size_t(Column(p))].formulaSource, line, ColumnWidth(p) - 1) + "  ";
        lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> PageLayout::ColumnHeadingLines(const ColumnBlock& block) const {
    std::vector<std::string> lines;
    const std::string left(std::size_t(StripWidth() + HeadingWidth()), ' ');
    for (int line = sheet_.headingLineCount; line >= 1; --line) {
        std::string text = left;
        for (int p = block.first; p <= block.last; ++p) {
            const model::HeadingLine& heading = sheet_.columns[std::size_t(Column(p))].lines[std::size_t(line - 1)];
            if (heading.group == model::EMPTY_TEXT) {
                text += Centred(sheet_.memory().text.text(heading.text), ColumnWidth(p)) + " ";
                continue;
            }
            // A group heading spans its columns on this block, centred in dashes.
            int last = p;
            // The span takes in the blanks between its columns: two columns of 9 make 19. A group
            // cut by the block's end shows its title again on the next block.
            int width = ColumnWidth(p);
            while (last < block.last &&
                   sheet_.columns[std::size_t(Column(last + 1))].lines[std::size_t(line - 1)].group == heading.group)
                width += ColumnWidth(++last) + 1;
            const std::string title = " " + sheet_.groupText(heading.group) + " ";
            text += Centred(title, width, '-') + " ";
            p = last;
        }
        lines.push_back(text);
    }
    return lines;
}

bool PageLayout::ColumnIsEmpty(int column) const { return empty_[std::size_t(column)]; }

// The line under the column headings, and a fill row: each column filled across its width.
std::string PageLayout::RuleLine(const ColumnBlock& block, char fill, bool underHeadings) const {
    std::string text =
        underHeadings && settings_.formulas ? Centred("V", StripWidth()) : std::string(std::size_t(StripWidth()), ' ');
    text += std::string(std::size_t(HeadingWidth()), ' ');
    for (int p = block.first; p <= block.last; ++p)
        text += std::string(std::size_t(ColumnWidth(p)), ColumnIsEmpty(Column(p)) ? ' ' : fill) + " ";
    return text;
}

std::vector<std::string> PageLayout::RowLines(int position, const ColumnBlock& block) const {
    const int row = Row(position);
    const model::RowEntry& entry = sheet_.rows[std::size_t(row)];
    // The line kind of a fill row is itself the character to print.
    if (entry.isFill()) return {RuleLine(block, char(entry.lineKind), false)};
    std::vector<std::string> lines;
    // A formula keeps a blank between it and the heading.
    const auto formulaLine = [&](int line) { return FormulaPart(entry.formulaSource, line, StripWidth() - 1) + " "; };
    std::string text = settings_.formulas ? formulaLine(0) : "";
    std::string heading = std::string(entry.indent, ' ') + sheet_.memory().text.text(entry.heading);
    text += Padded(heading.substr(0, std::size_t(HeadingWidth())), HeadingWidth());
    // Kept while the line is built, so that a comment can be laid over it afterwards.
    std::vector<int> starts;  // where each column's text begins on the line
    for (int p = block.first; p <= block.last; ++p) {
        const int column = Column(p);
        starts.push_back(int(text.size()));
        const int width = ColumnWidth(p);
        std::string value =
            decimal::formatValue(Cell(row, column), sheet_.effectiveFormat(row, column), width - sheet_.columnGap);
        text += Padded(value, width) + " ";
    }
    // A comment that starts in this row is printed over the columns it covers.
    for (model::TextRef c = sheet_.firstComment(); c != model::EMPTY_TEXT; c = sheet_.nextComment(c)) {
        if (sheet_.commentRow(c) != row) continue;
        const int columnPosition =
            order_.columnPosition[std::size_t(std::min(sheet_.commentColumn(c), model::MAX_COLUMNS))];
        // A column that is not shown has position 0, below any block's first, so its comment is
        // passed over here. A comment prints only on the block that holds its first column.
        if (columnPosition < block.first || columnPosition > block.last) continue;
        const std::string comment = sheet_.commentText(c);
        const std::size_t at = std::size_t(starts[std::size_t(columnPosition - block.first)]);
        // Cut at the end of the line, so a long comment overwrites blanked cells without making
        // the line longer.
        const std::size_t length = std::min(comment.size(), text.size() - at);
        text.replace(at, length, comment.substr(0, length));
    }
    lines.push_back(text);
    // The further lines carry only the formula in the strip, and occur only when formulas are
    // printed.
    for (int line = 1; line < RowHeight(position); ++line) lines.push_back(formulaLine(line));
    return lines;
}

}  // namespace pages
