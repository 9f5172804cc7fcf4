// The calculator (F4): a line of arithmetic worked out into the value under the cursor.
#include "decimal/NumberFormat.h"
#include "design/Editor.h"
#include "shell/PromptTexts.h"
#include "message/Messages.h"

namespace design {
namespace {

constexpr std::string_view CALCULATOR_CHARACTERS = "0123456789 +-*/$%,.()";
constexpr int RESULT_FIELD = 40;

}  // namespace

// Opens the calculator, or leaves it when it is already open. The refusals come before
// calculatorFrom_ and place_ change, so a failed opening leaves the user at the same place.
void Editor::CalculatorKey() {
    if (place_ == Place::Calculator) return LeaveCalculator();
    if (!CalculatorWorksHere()) return Error(message::text::CALCULATOR_NOT_HERE);
    if (!StoreEntry()) return;
    EndQuickEntry();
    if (targetState_ != 0) CancelTarget();
    decimal::FormatCode format = 0;
    if (place_ == Place::Cell) {
        // The sheet is grown to include the cell before its format is read.
        if (!sheet_.growTo(RowNumber(), ColumnNumber(), model::GrowPlace::CellArea))
            return Error(message::Text(message::Message::NotEnoughMemory));
        format = sheet_.effectiveFormat(RowNumber(), ColumnNumber());
    } else {
        format = sheet_.variables[std::size_t(variable_)].format;
    }
    // This must be saved before place_ changes, since LeaveCalculator returns the cursor from it.
    calculatorFrom_ = {place_, row_, column_, variable_, format};
    // Without this, leaving without a calculation would enter the result of an earlier one.
    calculatorResult_.clear();
    ShowStanding(prompts_[shell::PromptText::TypeCalculation]);
    // The line opens with the text of the entry, so the present value can be the first operand.
    const std::string start = text_;
    place_ = Place::Calculator;
    kind_ = EntryKind::Calculation;
    text_ = start;
    textPosition_ = int(text_.size());
    entryChanged_ = false;
}

// A value typed into a cell that no formula computes, or a variable's value.
bool Editor::CalculatorWorksHere() const {
    if (place_ == Place::VariableValue) return true;
    if (place_ != Place::Cell || kind_ != EntryKind::Value || OnFillRow()) return false;
    const int row = RowNumber();
    const int column = ColumnNumber();
    // A cell outside the present rows and columns is accepted without asking the evaluator;
    // CalculatorKey then grows the sheet to it.
    if (row > sheet_.rowCount || column > sheet_.columnCount) return true;
    return !formulas_.evaluator().choose(row, column, formula::Evaluator::Which::Both).exists();
}

// Enter: the line is worked out as a formula would be; its result, in the format of the place
// it is for, replaces that place's entry when the calculator is left.
void Editor::Calculate() {
    if (model::Trim(text_).empty()) return;
    const decimal::FormatCode format = calculatorFrom_.format;
    // The percent option needs both a "%" in the line and a percent format at the place the result
    // is for.
    const bool percent = text_.find('%') != std::string::npos && (format & decimal::FORMAT_PERCENT) != 0;
    // A variable has no column of its own, so 1 is passed for it.
    const int column = calculatorFrom_.place == Place::Cell ? ColumnNumberAt(calculatorFrom_.column) : 1;
    const formula::Formulas::Calculation calculation = formulas_.calculate(text_, column, percent);
    if (!calculation.memory) return Error(message::Text(message::Message::NotEnoughMemory));
    if (!calculation.message.empty()) {
        Error(calculation.message);
        // The cursor goes to the position reported with the message, kept within the text.
        textPosition_ = std::min(calculation.position, int(text_.size()));
        return;
    }
    if (calculation.value.isBlank()) return;
    if (calculation.value.isError()) return Error("Error in formula ");
    // The formatted text is the result, so rounding is carried on: 2.5 in a format without places
    // becomes 3, and further arithmetic starts from 3.
    calculatorResult_ = std::string(model::Trim(decimal::formatValue(calculation.value, format, RESULT_FIELD)));
    text_ = calculatorResult_;
    textPosition_ = int(text_.size());
}

// The saved place is put back before LoadEntry, and the result is written after it so that it
// replaces the loaded text. Arithmetic typed but not worked out with Enter is dropped; the last
// successful result is the one used.
void Editor::LeaveCalculator() {
    if (standingShown_) ClearMessageLine();
    place_ = calculatorFrom_.place;
    row_ = calculatorFrom_.row;
    column_ = calculatorFrom_.column;
    variable_ = calculatorFrom_.variable;
    LoadEntry();
    if (calculatorResult_.empty()) return;
    text_ = calculatorResult_;
    textPosition_ = 0;
    entryChanged_ = true;
}

// True means the character was refused and the message shown; false leaves it to the caller to
// enter.
bool Editor::TypeOnCalculator(std::uint8_t c) {
    if (CALCULATOR_CHARACTERS.find(char(c)) != std::string_view::npos) return false;
    Error(message::text::NUMBERS_AND_OPERATORS_ONLY);
    return true;
}

// The line takes the bottom of the screen; the place the result is for stays marked.
void Editor::DrawCalculator() {
    const auto& line = tables_.attributesOf(shell::Region::Calculator);
    std::string shown = text_;
    // Padding to the full screen width wipes what the line showed before, and a longer text is
    // cut.
    shown.resize(std::size_t(console::SCREEN_COLUMNS), ' ');
    console_.WriteText(shown, line.typing, 0, STATUS_LINE);
    auto& image = console_.Image();
    const bool onCell = calculatorFrom_.place == Place::Cell;
    const int top = onCell ? grid_.rowLine(calculatorFrom_.row) : grid_.settingsLines() + 2;
    const int left = onCell ? grid_.slotColumn(calculatorFrom_.column) : grid_.variableColumn(calculatorFrom_.variable);
    const int width =
        onCell ? grid_.slotWidth(calculatorFrom_.column) - 1 : grid_.variableWidth(calculatorFrom_.variable) - 1;
    const auto& marked = tables_.attributesOf(onCell ? shell::Region::Cells : shell::Region::VariableValues);
    // A slot that runs past the right edge is marked only as far as the screen goes.
    for (int i = 0; i < width && left + i < console::SCREEN_COLUMNS; ++i)
        image.attributes[std::size_t(console::ScreenImage::at(top, left + i))] = marked.highlight;
    console_.RefreshRectangle(left, top, left + width - 1, top);
    console_.SetCursorShape(inserting_ ? console::CursorKind::Insert : console::CursorKind::Normal);
    console_.SetCursor(STATUS_LINE, std::min(textPosition_, console::SCREEN_COLUMNS - 1));
}

}  // namespace design
