/*
 * Runs the two prompts that take the cursor somewhere, by searching for a text or by reading a
 * place. Both begin in Prompted, which has the entry under the cursor stored before it asks. A
 * search lists the places in reading order, finds the cursor's own place in that list through
 * Here, and tries one place after another with Holds until GoTo can move. Going to a place reads
 * row and column numbers with StatusPlace and leaves other text to the formulas. Places carry
 * screen positions: TextAt turns them into sheet numbers, and GoToRowAndColumn converts the other
 * way.
 */
#include "design/FindModes.h"

#include <algorithm>
#include <cctype>

#include "decimal/NumberFormat.h"
#include "design/ModeParts.h"
#include "message/Messages.h"

namespace design {
namespace {

// Folds byte by byte, so the length stays the same. Holds compares folded text with folded text;
// folding one side alone would miss matches.
std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = char(model::Fold(std::uint8_t(c)));
    return folded;
}

// A number as shown without the marks a format adds ("1,200" and "$ 1,200" as "1200"), so that a
// number typed plainly finds it.
std::string WithoutMarks(std::string_view shown) {
    std::string plain;
    for (const char c : shown)
        if (c != ',' && c != '$' && c != ' ') plain += c;
    return plain;
}

}  // namespace

std::optional<std::string> TextPromptMode::Prompted(const char* prompt) {
    // Tested before StoreEntry, so a refusal on the calculator line leaves the entry as it is.
    if (parts_.cursor.place == Place::Calculator) {
        Error(message::text::NOT_HERE);
        return std::nullopt;
    }
    if (!host_.StoreEntry()) return std::nullopt;
    std::optional<std::string> typed = host_.AskText(prompt, last_, HelpContext());
    // The blank test works on a trimmed copy, while the text is kept and returned with its outer
    // blanks. Giving up or typing blanks leaves last_ alone, so the earlier text is offered again.
    if (!typed || model::Trim(*typed).empty()) return std::nullopt;
    last_ = *typed;
    return typed;
}

// ----- find -----

std::vector<FoundPlace> FindMode::PlacesInOrder() const {
    const model::Worksheet& sheet = Sheet();
    const Cursor& cursor = parts_.cursor;
    const bool strips = parts_.grid.screen() != Screen::Normal;
    const int rows = cursor.lastRowInUse();
    const int columns = cursor.lastColumnInUse();
    std::vector<FoundPlace> places;
    if (strips)
        for (int c = 1; c <= columns; ++c) places.push_back({Place::ColumnStrip, 1, c, 1, 1});
    // Heading lines are numbered from the bottom up, so the highest number is read first.
    for (int line = sheet.headingLineCount; line >= 1; --line)
        for (int c = 1; c <= columns; ++c) places.push_back({Place::ColumnHeading, 1, c, line, 1});
    for (int r = 1; r <= rows; ++r) {
        if (strips) places.push_back({Place::RowStrip, r, 1, 1, 1});
        places.push_back({Place::RowHeading, r, 1, 1, 1});
        for (int c = 1; c <= columns; ++c) places.push_back({Place::Cell, r, c, 1, 1});
    }
    // Listed whether or not the variables are on the screen; GoTo has them shown when one is
    // found.
    for (int v = 1; v <= sheet.variableCount; ++v) places.push_back({Place::VariableName, 1, 1, 1, v});
    return places;
}

std::string FindMode::TextAt(const FoundPlace& at) const {
    const model::Worksheet& sheet = Sheet();
    const model::TextHeap& heap = parts_.model.memory.text;
    const Cursor& cursor = parts_.cursor;
    // Places hold positions, but the sheet's tables are indexed by row and column number. The two
    // differ while a view is shown.
    const int row = cursor.rowNumberAt(at.row);
    const int column = cursor.columnNumberAt(at.column);
    switch (at.place) {
        case Place::ColumnStrip:
            return parts_.grid.screen() == Screen::Formulas
                       ? heap.text(sheet.columns[std::size_t(column)].formulaSource)
                       : "";
        case Place::RowStrip:
            return parts_.grid.screen() == Screen::Formulas ? heap.text(sheet.rows[std::size_t(row)].formulaSource)
                                                            : "";
        case Place::ColumnHeading: {
            // A group heading is found once, in the first column it spans.
            const model::TextRef group = sheet.columns[std::size_t(column)].lines[std::size_t(at.line - 1)].group;
            if (group != model::EMPTY_TEXT && sheet.groupFirst(group) != column) return "";
            return sheet.lineText(column, at.line);
        }
        case Place::RowHeading: return heap.text(sheet.rows[std::size_t(row)].heading);
        case Place::Cell: {
            // A comment goes before the value of its cell, and is found at its first cell, not at
            // the cells it is written across.
            for (model::TextRef c = sheet.firstComment(); c != model::EMPTY_TEXT; c = sheet.nextComment(c))
                if (sheet.commentRow(c) == row && sheet.commentColumn(c) == column) return sheet.commentText(c);
            const decimal::Decimal& value = sheet.cellAt(row, column);
            if (value.isBlank() || sheet.rows[std::size_t(row)].isFill()) return "";
            // The cell's own format and width are used, so the search sees the text as displayed,
            // such as "1,200", less its padding.
            return std::string(model::Trim(
                decimal::formatValue(value, sheet.effectiveFormat(row, column), sheet.displayedWidth(column))));
        }
        case Place::VariableName: return heap.text(sheet.variables[std::size_t(at.variable)].name);
        case Place::MinimumWidth:
        case Place::GlobalFormat:
        case Place::Recalculation:
        case Place::VariableValue:
        case Place::ViewName:
        case Place::Calculator: return "";
    }
    return "";
}

bool FindMode::Holds(const FoundPlace& at, const std::string& folded) const {
    const std::string text = Folded(TextAt(at));
    if (text.empty()) return false;
    if (text.find(folded) != std::string::npos) return true;
    // A cell gets a second try with the marks taken from both sides, so "1200" finds "1,200" and
    // the reverse. A typed "$" becomes empty here, and an empty text is found in any string; the
    // last condition keeps it from matching each cell that shows something.
    return at.place == Place::Cell && WithoutMarks(text).find(WithoutMarks(folded)) != std::string::npos &&
           !WithoutMarks(folded).empty();
}

// Where the cursor stands, as a place of the reading order; a settings field counts as the top.
FoundPlace FindMode::Here() const {
    // Fields that a kind of place does not use must be 1, as PlacesInOrder fills them, because
    // Start compares whole FoundPlace values. A row heading returned with column 7 would not be
    // found in the list.
    const Cursor& cursor = parts_.cursor;
    switch (cursor.place) {
        case Place::Cell:
        case Place::RowHeading:
        case Place::RowStrip: return {cursor.place, cursor.row, cursor.place == Place::Cell ? cursor.column : 1, 1, 1};
        case Place::ColumnHeading: return {cursor.place, 1, cursor.column, cursor.line, 1};
        case Place::ColumnStrip: return {cursor.place, 1, cursor.column, 1, 1};
        // A value has no entry of its own in the list, so it counts as its variable's name.
        case Place::VariableName:
        case Place::VariableValue: return {Place::VariableName, 1, 1, 1, cursor.variable};
        case Place::MinimumWidth:
        case Place::GlobalFormat:
        case Place::Recalculation:
        case Place::ViewName:
        case Place::Calculator: break;
    }
    return {Place::Calculator, 0, 0, 0, 0};  // before every place
}

void FindMode::Start() {
    const std::optional<std::string> typed = Prompted(message::text::FIND_PROMPT);
    if (!typed) return;
    const std::string folded = Folded(*typed);
    const std::vector<FoundPlace> places = PlacesInOrder();
    const auto here = std::find(places.begin(), places.end(), Here());
    // The search begins just after the cursor's place, or at the top when that place is not in the
    // list, as with a cell beyond those in use.
    const std::size_t start = here == places.end() ? 0 : std::size_t(here - places.begin()) + 1;
    // With 10 places and the cursor at index 3, start is 4 and the steps visit 4 to 9, then 0 to
    // 3, so the cursor's own place comes last. From the last place start is 10, which the
    // remainder turns into 0. An empty list skips the loop and with it a division by zero.
    for (std::size_t step = 0; step < places.size(); ++step) {
        const std::size_t at = (start + step) % places.size();
        if (!Holds(places[at], folded)) continue;
        GoTo(places[at]);
        // An index below start means the end of the list was passed. With start 0 this cannot
        // happen.
        if (at < start) parts_.message.show(message::text::FIND_WRAPPED, false, false);
        return;
    }
    Error(message::text::FIND_NOT_FOUND);
}

void FindMode::GoTo(const FoundPlace& at) {
    if (at.place == Place::VariableName) {
        // MoveTo takes no variable, so the cursor's is set beforehand, but not until the variables
        // are known to have room on the screen.
        if (!host_.ShowVariables()) return Error(message::text::SCREEN_FULL);
        parts_.cursor.variable = at.variable;
    }
    host_.MoveTo(at.place, at.row, at.column, at.line);
}

// ----- go to -----

bool GoToMode::StatusPlace(const std::string& text, int& row, int& column) {
    // R is tried before C; either may be absent, but not both. "R12 C3" gives 12 and 3, "C3" gives
    // 0 and 3, and "C3 R12" fails with "R12" left over. After a false result row and column may
    // hold part of the text, so the caller must not use them.
    row = 0;
    column = 0;
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && text[at] == ' ') ++at;
    };
    const auto number = [&](int& into) {
        skipBlanks();
        const std::size_t from = at;
        // Four digits at most keep the number far from overflow. A fifth stays unread and makes
        // the whole text fail at the end.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0 && at - from < 4)
            into = into * 10 + (text[at++] - '0');
        return at > from;
    };
    skipBlanks();
    bool any = false;
    for (const char letter : {'R', 'C'}) {
        skipBlanks();
        if (at >= text.size() || std::toupper(static_cast<unsigned char>(text[at])) != letter) continue;
        ++at;
        // A letter without digits ends the reading, so a name such as "Rent" is left to the
        // formulas.
        if (!number(letter == 'R' ? row : column)) return false;
        any = true;
    }
    skipBlanks();
    return any && at == text.size();
}

void GoToMode::Start() {
    const std::optional<std::string> typed = Prompted(message::text::GO_TO_PROMPT);
    if (!typed) return;
    int row = 0;
    int column = 0;
    // Tried before names: a text of this form is not passed to goToPlace.
    if (StatusPlace(*typed, row, column)) {
        // GoToRowAndColumn indexes the position tables with these numbers, so the limits must be
        // checked first.
        if (row > model::MAX_ROWS || column > model::MAX_COLUMNS) return Error(message::text::NOT_A_PLACE);
        return GoToRowAndColumn(row, column);
    }
    const formula::Formulas::NamedPlace named = parts_.formulas.goToPlace(*typed);
    if (!named.found()) return Error(named.message);
    if (named.variable != 0) {
        if (!host_.ShowVariables()) return Error(message::text::SCREEN_FULL);
        parts_.cursor.variable = named.variable;
        // Find stops on a variable's name, while this lands on its value. The row and column stay
        // the cursor's.
        return host_.MoveTo(Place::VariableValue, parts_.cursor.row, parts_.cursor.column);
    }
    GoToRowAndColumn(named.row, named.column);
}

// A row alone takes the cursor to its heading, a column alone to its first heading line; within a
// shown view, only to what the view shows.
void GoToMode::GoToRowAndColumn(int row, int column) {
    const model::Worksheet& sheet = Sheet();
    const Cursor& cursor = parts_.cursor;
    // A number not given keeps the cursor's position. Without a view, position and number are
    // equal; with one, the order tables translate, so row 9 shown second gives position 2 and a
    // hidden row gives 0.
    const int rowPosition = row == 0             ? cursor.row
                            : cursor.viewShown() ? sheet.order.rowPosition[std::size_t(row)]
                                                 : row;
    const int columnPosition = column == 0          ? cursor.column
                               : cursor.viewShown() ? sheet.order.columnPosition[std::size_t(column)]
                                                    : column;
    if (rowPosition == 0 || columnPosition == 0) return Error(message::text::NOT_IN_VIEW);
    if (column == 0) return host_.MoveTo(Place::RowHeading, rowPosition, columnPosition);
    if (row == 0) return host_.MoveTo(Place::ColumnHeading, rowPosition, columnPosition, 1);
    host_.MoveTo(Place::Cell, rowPosition, columnPosition);
}

}  // namespace design
