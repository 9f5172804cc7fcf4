// Target mode: Shift-F4 starts it, F10 takes the target value and then solves for the value
// under the cursor, Esc (or any message clearing) cancels it.
#include "decimal/NumberFormat.h"
#include "design/Editor.h"
#include "message/Messages.h"

namespace design {

using shell::PromptText;

// Sets standingShown_ beside the text, and CancelTarget and LeaveViewScreen test that flag before
// they clear the message line.
void Editor::ShowStanding(const std::string& text) {
    ShowMessage(text, false, false);
    standingShown_ = true;
}

// targetState_ is 0 with the mode off, 1 while the target value is awaited and 2 once TakeTarget
// has fixed it. In state 1 or 2 the same command cancels.
void Editor::StartOrCancelTarget() {
    if (targetState_ != 0) return CancelTarget();
    // Must be read before the setting is switched off, since CancelTarget puts this value back.
    savedAutoRecalc_ = sheet_.autoRecalc;
    sheet_.autoRecalc = false;  // the solver recalculates when it means to
    ShowStanding(prompts_[PromptText::TypeTargetValue]);
    targetState_ = 1;
}

void Editor::CancelTarget() {
    if (standingShown_) ClearMessageLine();
    targetState_ = 0;
    sheet_.autoRecalc = savedAutoRecalc_;
}

// The value typed into a cell that a formula computes is the target.
void Editor::TakeTarget() {
    // Off a cell, or on a blank one, nothing happens and the state stays 1, so the user can still
    // type a target.
    if (place_ != Place::Cell) return;
    const decimal::Decimal value = sheet_.cellAt(RowNumber(), ColumnNumber());
    if (value.isBlank()) return;
    if (!formulas_.evaluator().choose(RowNumber(), ColumnNumber(), formula::Evaluator::Which::Both).exists()) {
        CancelTarget();
        return Error(message::text::TARGET_NOT_ON_VALUE);
    }
    targetValue_ = value;
    targetRow_ = RowNumber();
    targetColumn_ = ColumnNumber();
    ShowStanding(prompts_[PromptText::MoveToSolveFor]);
    targetState_ = 2;
}

// Returns the reason for a refusal, or "" with the input filled in. Variable 0 in the input means
// a cell is to be solved for, and SolveTarget tests for that.
std::string Editor::TargetInputHere(formula::TargetInput& input) const {
    if (place_ == Place::Cell) {
        if (RowNumber() > sheet_.rowCount || ColumnNumber() > sheet_.columnCount)
            return message::text::NOT_RELATED_TO_TARGET;
        if (formulas_.evaluator().choose(RowNumber(), ColumnNumber(), formula::Evaluator::Which::Both).exists())
            return message::text::TARGET_CANNOT_SOLVE;
        input = {RowNumber(), ColumnNumber(), 0};
        return "";
    }
    if (place_ == Place::VariableValue) {
        if (variable_ > sheet_.variableCount || sheet_.variables[std::size_t(variable_)].name == model::EMPTY_TEXT)
            return message::text::NOT_RELATED_TO_TARGET;
        input.variable = variable_;
        return "";
    }
    return message::text::TARGET_CANNOT_SOLVE;
}

void Editor::SolveTarget() {
    // Cancelling leaves the target's row, column and value and savedAutoRecalc_ as they were, and
    // all are used below. It also restores automatic recalculation, so that has to be switched off
    // again.
    CancelTarget();
    sheet_.autoRecalc = false;  // until solving is over
    formula::TargetInput input;
    if (const std::string refusal = TargetInputHere(input); !refusal.empty()) {
        sheet_.autoRecalc = savedAutoRecalc_;
        return Error(refusal);
    }
    if (input.variable != 0) {
        decimal::FormatCode& format = sheet_.variables[std::size_t(input.variable)].format;
        // Only a format without any FORMAT_PLACES bits is replaced; one that has them is kept.
        if ((format & decimal::FORMAT_PLACES) == 0)
            format = solver_.formatForVariable(targetRow_, targetColumn_, input.variable);
    }
    ShowMessage(message::text::TARGETTING, false, false);
    console_.UpdateScreen();
    formula::TargetSolver::Hooks hooks;
    hooks.keyWaiting = [this] { return console_.KeyWaiting(); };
    hooks.ticks = [this] { return console_.Ticks(); };
    const auto result = solver_.solve(targetRow_, targetColumn_, targetValue_, input, hooks);
    // Comes before the result is reported, so that clearing the line does not wipe out the error.
    ClearMessageLine();
    console_.FlushKeyboard();
    sheet_.autoRecalc = savedAutoRecalc_;
    sheet_.unsavedChanges = true;
    using Result = formula::TargetSolver::Result;
    if (result == Result::Unrelated) Error(message::text::NOT_RELATED_TO_TARGET);
    if (result == Result::NoExactMatch) Error(message::text::NO_EXACT_MATCH);
    if (result == Result::NoSolution) Error(message::text::NO_SOLUTION);
    LoadEntry();
}

}  // namespace design
