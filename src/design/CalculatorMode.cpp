/*
 * Runs a one-line calculator on top of a cell or a variable's value. Start stores the pending
 * entry, remembers the cursor's place in `from_` and moves the cursor to the calculator line.
 * While the mode is active, Key handles a key, refuses it, or returns false to leave it to its
 * caller. Calculate replaces the typed line with its formatted value and keeps that in `result_`;
 * End puts the cursor back from `from_`, reloads the entry and offers `result_` to it. Drawing
 * also goes by `from_`, since the cursor's own place no longer names a cell or variable.
 */
#include "design/CalculatorMode.h"

#include "console/KeyCodes.h"
#include "decimal/NumberFormat.h"
#include "message/Messages.h"
#include "design/ModeParts.h"

namespace design {
namespace {

constexpr std::string_view CALCULATOR_CHARACTERS = "0123456789 +-*/$%,.()";
constexpr int RESULT_FIELD = 40;

}  // namespace

// The refusals come before Activate, so a calculator that cannot open leaves the mode inactive and
// the cursor where it was.
void CalculatorMode::Start() {
    if (!WorksHere()) return Error(message::text::CALCULATOR_NOT_HERE);
    if (!host_.StoreEntry()) return;
    Cursor& cursor = parts_.cursor;
    const model::Worksheet& sheet = Sheet();
    decimal::FormatCode format = 0;
    if (cursor.place == Place::Cell) {
        // WorksHere also accepts cells beyond `rowCount` or `columnCount`, so room is asked for
        // before the cell's format is looked up.
        if (!parts_.formulas.growTo(cursor.rowNumber(), cursor.columnNumber(), model::GrowPlace::CellArea))
            return Error(message::Text(message::Message::NotEnoughMemory));
        format = sheet.effectiveFormat(cursor.rowNumber(), cursor.columnNumber());
    } else {
        format = sheet.variables[std::size_t(cursor.variable)].format;
    }
    host_.Activate(*this);
    // Must be taken before `cursor.place` is overwritten below. Row and column are kept as cursor
    // positions, not sheet numbers, so End can assign them straight back.
    from_ = {cursor.place, cursor.row, cursor.column, cursor.variable, format};
    // Otherwise leaving without a calculation would offer the result of an earlier place to this
    // one.
    result_.clear();
    parts_.message.showStanding(parts_.prompts[shell::PromptText::TypeCalculation]);
    cursor.place = Place::Calculator;
    host_.SetKind(EntryKind::Calculation);
    EditLine& edit = parts_.edit;
    edit.changed = false;
    edit.end();
}

// A cell beyond the used rows or columns passes without the evaluator being asked: with `rowCount`
// 10, a cell in row 12 is accepted at once. Inside the used area the cell must have no formula of
// either kind that `choose` looks for.
bool CalculatorMode::WorksHere() const {
    const Cursor& cursor = parts_.cursor;
    if (cursor.place == Place::VariableValue) return true;
    if (cursor.place != Place::Cell || host_.Kind() != EntryKind::Value || cursor.onFillRow()) return false;
    const int row = cursor.rowNumber();
    const int column = cursor.columnNumber();
    if (row > Sheet().rowCount || column > Sheet().columnCount) return true;
    return !parts_.formulas.evaluator().choose(row, column, formula::Evaluator::Which::Both).exists();
}

// On the calculator line only the keys that edit or leave it work.
bool CalculatorMode::Takes(std::uint8_t key) {
    switch (key) {
        case key::ESC:
        case key::ENTER:
        case key::LEFT:
        case key::RIGHT:
        case key::HOME:
        case key::END:
        case key::INS:
        case key::DEL:
        case key::BACKSPACE:
        case key::F1:
        case key::F4:
        case key::F6:
        case key::F10:
        case key::SHIFT_F3:
        case key::NONE: return true;
        // Characters pass here even if a calculation cannot use them; Key then refuses those with
        // a message of their own.
        default: return key::IsCharacter(key);
    }
}

// True means the key is dealt with, including a refused one; false hands it on, which is how
// digits, arrows, Ins and Del reach the line.
bool CalculatorMode::Key(std::uint8_t key) {
    if (!Takes(key)) {
        Error(message::text::NOT_HERE);
        return true;
    }
    switch (key) {
        // Leaving with Esc does not drop a finished calculation: End still offers `result_`.
        case key::ESC:
        case key::F4: End(); return true;
        case key::ENTER:
        case key::F10: Calculate(); return true;
        case key::HOME: parts_.edit.home(); return true;
        case key::END: parts_.edit.end(); return true;
        default: break;
    }
    if (key::IsCharacter(key) && CALCULATOR_CHARACTERS.find(char(key)) == std::string_view::npos) {
        Error(message::text::NUMBERS_AND_OPERATORS_ONLY);
        return true;
    }
    return false;
}

// The line is worked out as a formula would be; its result, in the format of the place it is
// for, replaces that place's entry when the calculator is left.
void CalculatorMode::Calculate() {
    EditLine& edit = parts_.edit;
    if (model::Trim(edit.text).empty()) return;
    const decimal::FormatCode format = from_.format;
    // Both conditions are needed: "5%" for a place with FORMAT_PERCENT gives true, while "5%" for
    // a plain place, or "5" for a percent place, gives false.
    const bool percent = edit.text.find('%') != std::string::npos && (format & decimal::FORMAT_PERCENT) != 0;
    // `from_.column` is a position, which in a view differs from the sheet's column number; a
    // variable has no column and uses 1.
    const int column = from_.place == Place::Cell ? parts_.cursor.columnNumberAt(from_.column) : 1;
    const formula::Formulas::Calculation calculation = parts_.formulas.calculate(edit.text, column, percent);
    if (!calculation.memory) return Error(message::Text(message::Message::NotEnoughMemory));
    if (!calculation.message.empty()) {
        Error(calculation.message);
        // The cursor goes to the reported spot, at most just past the last character: position 5
        // for a text of 5.
        edit.position = std::min(calculation.position, int(edit.text.size()));
        return;
    }
    if (calculation.value.isBlank()) return;
    if (calculation.value.isError()) return Error("Error in formula ");
    // The value is rounded to the place's format, so 10/3 with two places becomes "3.33", and a
    // further calculation on the line starts from that text. Trimming removes the padding to
    // RESULT_FIELD. `result_` is set only here, so later typing or a failed calculation leaves the
    // last good result to be offered.
    result_ = std::string(model::Trim(decimal::formatValue(calculation.value, format, RESULT_FIELD)));
    edit.text = result_;
    edit.end();
}

// The cursor is restored before LoadEntry, and the result is offered after it, so that it meets
// the entry of the original place. The `active()` test keeps a second call from moving the cursor
// back to an old `from_`.
void CalculatorMode::End() {
    if (!active()) return;
    host_.Deactivate(*this);
    parts_.message.clearStanding();
    Cursor& cursor = parts_.cursor;
    cursor.place = from_.place;
    cursor.row = from_.row;
    cursor.column = from_.column;
    cursor.variable = from_.variable;
    host_.LoadEntry();
    if (!result_.empty()) parts_.edit.offer(result_);
}

// The grid as it stood when the calculator was opened, the place the result is for marked, and
// the line at the bottom of the screen.
bool CalculatorMode::Draw() {
    Grid& grid = parts_.grid;
    const bool onCell = from_.place == Place::Cell;
    if (!onCell) grid.KeepVariableVisible(from_.variable);
    grid.FullRedraw(onCell ? from_.row : std::max(grid.firstShownRow(), 1), onCell ? from_.column : 0);
    DrawLine();
    return true;
}

void CalculatorMode::DrawLine() {
    Grid& grid = parts_.grid;
    const EditLine& edit = parts_.edit;
    console::Console& console = parts_.console;
    const auto& line = parts_.tables.attributesOf(shell::Region::Calculator);
    const console::ScreenSize screen = console.GetScreenSize();
    std::string shown = edit.text;
    // Pads with blanks to wipe a longer earlier text, and cuts a line wider than the screen.
    shown.resize(std::size_t(screen.columns), ' ');
    console.WriteText(shown, line.typing, 0, screen.rows - 1);
    auto& image = console.Image();
    const bool onCell = from_.place == Place::Cell;
    const int top = onCell ? grid.rowLine(from_.row) : grid.settingsLines() + 2;
    const int left = onCell ? grid.slotColumn(from_.column) : grid.variableColumn(from_.variable);
    // The last column of the slot stays unmarked: a slot 10 wide at column 20 is highlighted from
    // 20 to 28. Only attributes change, so the characters drawn by FullRedraw remain.
    const int width = onCell ? grid.slotWidth(from_.column) - 1 : grid.variableWidth(from_.variable) - 1;
    const auto& marked = parts_.tables.attributesOf(onCell ? shell::Region::Cells : shell::Region::VariableValues);
    for (int i = 0; i < width && left + i < screen.columns; ++i)
        image.attributes[std::size_t(image.at(top, left + i))] = marked.highlight;
    console.RefreshRectangle(left, top, left + width - 1, top);
    console.SetCursorShape(edit.inserting ? console::CursorKind::Insert : console::CursorKind::Normal);
    // The line does not scroll: on 80 columns, position 85 shows the cursor at column 79.
    console.SetCursor(screen.rows - 1, std::min(edit.position, screen.columns - 1));
}

}  // namespace design
