// Insert (F7), delete (Shift-F7), copy (F8) and Reuse (Shift-F8) of rows, columns, variables
// and column heading lines.
#include <algorithm>
#include <cctype>

#include "console/KeyCodes.h"
#include "design/StructureCommands.h"
#include "design/RowSort.h"
#include "message/Messages.h"
#include "design/ModeParts.h"

namespace design {
namespace {

using Kind = model::ReuseBuffer::Kind;
using State = model::ReuseBuffer::State;

// Lines a formula of this many characters takes in its strip.
int FormulaLines(int length) { return length / FORMULA_LINE + 1; }

}  // namespace

// The entry being typed is stored before anything else changes, because the command may move or
// remove the item under the cursor; if it can't be stored, the command stops there. Reuse asks
// nothing, since the buffer already knows its kind. The other commands ask for R or C, and ItemAt
// turns the answer into a kind.
void StructureCommands::Run(Structure command) {
    if (sheet_.currentView != 0) return parts_.message.error(message::text::NOT_IN_VIEW);
    if (cursor_.onSettings()) return parts_.message.error(message::text::NOT_HERE);
    if (!host_.StoreEntry()) return;
    Kind kind = Kind::Row;
    if (command == Structure::Reuse) {
        if (reuse_.state == State::Nothing) return parts_.message.error(message::text::NOTHING_TO_REUSE);
        if (!Suits(reuse_.kind)) return parts_.message.error(message::text::NOT_HERE);
    } else {
        const char* question = command == Structure::Insert   ? "Insert before cursor, Row or Column (R/C):"
                               : command == Structure::Delete ? "Delete Row or Column (R/C):"
                                                              : "Copy Row or Column (R/C):";
        const int help = command == Structure::Insert   ? HELP_CONTEXT_INSERT
                         : command == Structure::Delete ? HELP_CONTEXT_DELETE
                                                        : HELP_CONTEXT_COPY;
        const std::uint8_t answer = host_.Ask(question, help);
        if (answer != 'R' && answer != 'C') return;
        if (!ItemAt(answer, kind)) return parts_.message.error(message::text::NOT_HERE);
        // Delete alone asks a second time, and any answer but Y leaves the sheet and the reuse
        // buffer as they were.
        if (command == Structure::Delete && host_.Ask("Are you sure (Y/N)?", HELP_CONTEXT_DELETE) != 'Y') return;
    }
    std::string refusal;
    switch (command) {
        case Structure::Insert: refusal = Insert(kind); break;
        case Structure::Delete: refusal = Delete(kind); break;
        case Structure::Reuse: refusal = Reuse(); break;
        case Structure::Copy: Copy(kind); break;
    }
    if (!refusal.empty()) parts_.message.error(refusal);
    // std::clamp needs an upper bound of at least 1, which holds because Delete refuses to take
    // the last heading line.
    cursor_.line = std::clamp(cursor_.line, 1, sheet_.headingLineCount);
    // Another item may now stand at the cursor's position, so the edit line is filled again, after
    // a refusal too.
    host_.LoadEntry();
}

// R means a heading line among the column headings but a row in a cell or row heading. Answers
// that name nothing, such as C on a row heading or R on a variable, return false and leave kind
// untouched.
bool StructureCommands::ItemAt(std::uint8_t answer, Kind& kind) const {
    if (answer == 'R' && cursor_.place == Place::ColumnHeading)
        kind = Kind::HeadingLine;
    else if (answer == 'R' && (cursor_.place == Place::Cell || cursor_.place == Place::RowHeading))
        kind = Kind::Row;
    else if (answer == 'C' && (cursor_.place == Place::Cell || cursor_.place == Place::ColumnHeading))
        kind = Kind::Column;
    else if (answer == 'C' && cursor_.onVariables())
        kind = Kind::Variable;
    else
        return false;
    return true;
}

// Agrees with ItemAt, so an item can be put back wherever its kind could have been named: a copied
// row goes in from a cell or a row heading, but not from a column heading, where R means a heading
// line. Keep the two in step.
bool StructureCommands::Suits(Kind kind) const {
    switch (kind) {
        case Kind::HeadingLine: return cursor_.place == Place::ColumnHeading;
        case Kind::Variable: return cursor_.onVariables();
        case Kind::Row: return cursor_.place == Place::RowHeading || cursor_.place == Place::Cell;
        case Kind::Column: return cursor_.place == Place::ColumnHeading || cursor_.place == Place::Cell;
    }
    return false;
}

// The cursor can stand past the last item in use: with 10 rows and the cursor on row 12 there is
// nothing to copy or delete. Heading lines have no such space, as Run keeps cursor_.line within
// their count.
bool StructureCommands::BeyondTheSheet(Kind kind) const {
    switch (kind) {
        case Kind::Row: return cursor_.row > sheet_.rowCount;
        case Kind::Column: return cursor_.column > sheet_.columnCount;
        case Kind::Variable: return cursor_.variable > sheet_.variableCount;
        case Kind::HeadingLine: return false;
    }
    return false;
}

// The Formulas screen needs the most lines: its settings and strip title, its column strip and its
// tallest row formula. With the variables and heading lines, and one row of values, they must fit
// above the message line.
int StructureCommands::TallestRowFormula() const {
    // Starts at 1 so that a sheet without rows still counts one line. A formula of exactly
    // FORMULA_LINE characters counts as two.
    int tallest = 1;
    for (int r = 1; r <= sheet_.rowCount; ++r)
        tallest =
            std::max(tallest, FormulaLines(parts_.model.memory.text.length(sheet_.rows[std::size_t(r)].formulaSource)));
    return tallest;
}

bool StructureCommands::RoomForLines(int addedLines) const {
    const int variables = parts_.grid.VariablesShown() ? VARIABLES_LINES : 0;
    // With the variables hidden, 2 heading lines, a strip height of 4 with a gap of 1, one-line
    // row formulas and 1 added line, this is 0 + 2 + 1 + 3 + 3 + 1 + 1 = 11.
    const int needed = variables + sheet_.headingLineCount + 1 + (sheet_.stripHeights[0] - sheet_.columnGap) + 3 +
                       TallestRowFormula() + addedLines;
    return needed <= console::SCREEN_ROWS - 2;
}

// Asked before the sheet is touched. Only a heading line uses addedLines here; for a pasted row or
// column Reuse checks the room itself.
std::string StructureCommands::InsertRefusal(Kind kind, int addedLines) const {
    switch (kind) {
        case Kind::Row: return sheet_.rowsFull() ? message::text::NO_MORE_ROWS : "";
        case Kind::Column: return sheet_.columnsFull() ? message::text::NO_MORE_COLUMNS : "";
        case Kind::Variable:
            return sheet_.variableCount >= model::MAX_VARIABLES ? message::text::NO_MORE_VARIABLES : "";
        case Kind::HeadingLine:
            if (sheet_.headingLineCount >= model::MAX_HEADING_LINES) return message::text::NO_MORE_HEADING_LINES;
            return RoomForLines(addedLines) ? "" : message::text::SCREEN_FULL;
    }
    return "";
}

std::string StructureCommands::Insert(Kind kind) {
    // The 1 is the screen line a new heading line takes; the other kinds ignore it.
    if (std::string refusal = InsertRefusal(kind, 1); !refusal.empty()) return refusal;
    return PutIn(kind, false);
}

// An empty item of the kind, or (pasting) the one Reuse holds, goes in at the cursor.
std::string StructureCommands::PutIn(Kind kind, bool paste) {
    // sheet_ is const, so the change is made on the worksheet that changeStructure hands to the
    // step. The text the step returns is its refusal, "" for none.
    const auto outcome = parts_.formulas.changeStructure([&](model::Worksheet& sheet) -> std::string {
        switch (kind) {
            case Kind::Row:
                if (paste)
                    sheet.pasteRow(cursor_.row, reuse_.row);
                else
                    sheet.insertRow(cursor_.row);
                return "";
            case Kind::Variable:
                if (paste)
                    sheet.pasteVariable(cursor_.variable, reuse_.variable);
                else
                    sheet.insertVariable(cursor_.variable);
                return "";
            case Kind::HeadingLine:
                if (paste)
                    sheet.pasteHeadingLine(cursor_.line, reuse_.line);
                else
                    sheet.insertHeadingLine(cursor_.line);
                return "";
            case Kind::Column:
                if (paste)
                    sheet.pasteColumn(cursor_.column, reuse_.column);
                else
                    sheet.insertColumn(cursor_.column);
                // Measured once the column is in, because it is the new column that can make a
                // group too wide.
                return sheet.widestGroup() > model::MAX_GROUP_COLUMNS ? message::text::GROUP_OF_25_COLUMNS : "";
        }
        return "";
    });
    if (outcome.changed && kind == Kind::HeadingLine) ++cursor_.line;
    FinishStructureChange(outcome);
    return outcome.message;
}

std::string StructureCommands::Delete(Kind kind) {
    if (kind == Kind::HeadingLine && sheet_.headingLineCount == 1) return message::text::DELETE_HEADINGS_WITH_F6;
    // Nothing is there to delete, so the sheet stays as it is, but the buffer records an empty
    // item and a later Reuse inserts an empty row, column or variable.
    if (BeyondTheSheet(kind)) {
        reuse_.clear();
        reuse_.state = State::EmptyItem;
        reuse_.kind = kind;
        return "";
    }
    // Collected apart from reuse_, which takes the item over only if the change went through.
    model::ReuseBuffer taken;
    taken.state = State::Item;
    taken.kind = kind;
    const auto outcome = parts_.formulas.changeStructure([&](model::Worksheet& sheet) -> std::string {
        switch (kind) {
            case Kind::Row: taken.row = sheet.deleteRow(cursor_.row); break;
            case Kind::Column: taken.column = sheet.deleteColumn(cursor_.column); break;
            case Kind::Variable: taken.variable = sheet.deleteVariable(cursor_.variable); break;
            case Kind::HeadingLine: taken.line = sheet.deleteHeadingLine(cursor_.line); break;
        }
        return "";
    });
    if (outcome.changed) {
        reuse_ = std::move(taken);
        if (kind == Kind::HeadingLine && cursor_.line > 1) --cursor_.line;
    } else {
        // An item from an earlier copy or delete is dropped as well, so Reuse can't put back
        // something other than what was last asked for.
        reuse_.clear();
    }
    FinishStructureChange(outcome);
    return outcome.message;
}

void StructureCommands::Copy(Kind kind) {
    reuse_.clear();
    reuse_.kind = kind;
    // As in Delete, a place past the sheet's end gives an empty item, and the sheet is not read
    // there.
    reuse_.state = BeyondTheSheet(kind) ? State::EmptyItem : State::Item;
    if (reuse_.state == State::Item) {
        switch (kind) {
            case Kind::Row: reuse_.row = sheet_.copyRow(cursor_.row); break;
            case Kind::Column: reuse_.column = sheet_.copyColumn(cursor_.column); break;
            case Kind::Variable: reuse_.variable = sheet_.copyVariable(cursor_.variable); break;
            case Kind::HeadingLine: reuse_.line = sheet_.copyHeadingLine(cursor_.line); break;
        }
    }
    if (kind == Kind::Row || kind == Kind::Column) parts_.message.show(message::text::MOVE_THEN_REUSE, false, false);
}

// Works out how many more screen lines the item needs, checks limits and room, and only then
// pastes. An empty item has no contents to paste, so it goes the way of Insert.
std::string StructureCommands::Reuse() {
    const Kind kind = reuse_.kind;
    if (reuse_.state == State::EmptyItem) return Insert(kind);
    // A pasted formula may make the tallest row, or the column strip, taller.
    int addedLines = kind == Kind::HeadingLine ? 1 : 0;
    if (kind == Kind::Row) {
        // Only the height above the present tallest formula counts: a 3-line formula where the
        // tallest has 2 adds 1, and a shorter one adds 0.
        addedLines = std::max(FormulaLines(int(reuse_.row.formula.size())) - TallestRowFormula(), 0);
    } else if (kind == Kind::Column && !reuse_.column.formula.empty()) {
        // The strip's height without the gap is what formulas can use: height 4 and gap 1 leave 3
        // lines, so a 5-line formula adds 2.
        const int strip = sheet_.stripHeights[0] - sheet_.columnGap;
        addedLines = std::max(FormulaLines(int(reuse_.column.formula.size())) - strip, 0);
    }
    if (std::string refusal = InsertRefusal(kind, addedLines); !refusal.empty()) return refusal;
    // InsertRefusal has already checked the room for a heading line. A paste that adds no lines
    // skips the check, so it is not refused for lack of room.
    if (kind != Kind::HeadingLine && addedLines > 0 && !RoomForLines(addedLines)) return message::text::SCREEN_FULL;
    return PutIn(kind, true);
}

void StructureCommands::Sort() {
    if (sheet_.currentView != 0) return parts_.message.error(message::text::NOT_IN_VIEW);
    if (cursor_.place != Place::Cell && cursor_.place != Place::RowHeading)
        return parts_.message.error(message::text::SORT_NOT_HERE);
    // Stored first so that a value just typed counts in the sort.
    if (!host_.StoreEntry()) return;
    const std::uint8_t answer = host_.Ask(message::text::SORT_QUESTION, HELP_CONTEXT_NORMAL);
    if (answer != 'A' && answer != 'D') return;
    const int column = cursor_.place == Place::RowHeading ? 0 : cursor_.columnNumber();
    // Values 30, 10, 20 in ungrouped rows 1 to 3 give the order 2, 3, 1 when ascending.
    const RowOrder sorted = SortedRows(parts_.formulas, cursor_.rowNumber(), column, answer == 'D');
    // Also the way out when the cursor is below the last row: SortedRows then returns an empty
    // order, which changes nothing.
    if (!sorted.changes()) return;
    // A column formula that walks down the rows computes something else once they are in another order.
    if (parts_.formulas.lineWalks(formula::Axis::Column) &&
        host_.Ask(message::text::SORT_WALKING_WARNING, HELP_CONTEXT_NORMAL) != 'Y')
        return;
    // ReorderKeepingOutline compares each row's outline parent before and after the move, and its
    // refusal comes back in outcome.message.
    const auto outcome = parts_.formulas.changeStructure(
        [&sorted](model::Worksheet& sheet) { return ReorderKeepingOutline(sheet, sorted); });
    FinishStructureChange(outcome);
    if (!outcome.message.empty()) parts_.message.error(outcome.message);
    host_.LoadEntry();
}

// Shared ending of PutIn, Delete and Sort; a change that was not made needs none of it. With
// automatic recalculation off, an unknown reference is reported here instead of recalculating.
void StructureCommands::FinishStructureChange(const formula::Formulas::StructureOutcome& outcome) {
    if (!outcome.changed) return;
    if (parts_.formulas.recalculatesAutomatically())
        host_.Recalculate();
    else if (outcome.unknownReference)
        parts_.message.error(message::text::UNKNOWN_REFERENCE);
    // A formula that the change made wrong otherwise (a heading now named twice) is named, as
    // after a Get.
    if (outcome.firstErrorNumber != 0)
        parts_.message.error(CompileErrorText(outcome.firstError, outcome.firstErrorAxis, outcome.firstErrorNumber));
    // Keep this order: whether a recalculation is still owed is asked only after the pending one
    // is dropped and the sheet trimmed.
    parts_.formulas.dropPendingRecalculation();
    parts_.formulas.trimEmpty();
    if (parts_.formulas.recalculationOwedNow()) host_.Recalculate();  // a computed cell under a comment
}

}  // namespace design
