/*
 * Runs a two-step dialogue in which F10 first records a target cell and value, and then solves for
 * the cell or variable under the cursor. PressF10 stores the entry and picks TakeTarget or Solve
 * by step_; TakeTarget fills targetRow_, targetColumn_ and targetValue_, which Solve reads later.
 * Start takes a hold on automatic recalculation and End releases it, so a typed value can stand in
 * a computed cell between the two presses. Solve ends the mode before it does any work and takes a
 * hold of its own.
 */
#include "design/TargetMode.h"

#include "console/KeyCodes.h"
#include "message/Messages.h"
#include "design/ModeParts.h"

namespace design {

using shell::PromptText;

void TargetMode::Start() {
    host_.Activate(*this);
    autoRecalcHold_.emplace(parts_.formulas);
    parts_.message.showStanding(parts_.prompts[PromptText::TypeTargetValue]);
    step_ = Step::WaitingForTarget;
}

void TargetMode::End() {
    if (!active()) return;
    parts_.message.clearStanding();
    autoRecalcHold_.reset();
    host_.Deactivate(*this);
}

// True means the key is used up here; false passes it on, which is why F5, Ctrl-Z and Ctrl-Y end
// the mode and still answer false.
bool TargetMode::Key(std::uint8_t key) {
    switch (key) {
        case key::F10: PressF10(); return true;
        case key::ESC:
        case key::SHIFT_F4: End(); return true;
        // A forced recalculation, undo and redo end the mode and go on as usual.
        case key::F5:
        case key::CTRL_Z:
        case key::CTRL_Y: End(); return false;
        default: return false;
    }
}

void TargetMode::PressF10() {
    const Step step = step_;
    // Storing the entry can itself end the mode or change the step, so both are checked again
    // before this press is allowed to act.
    if (!host_.StoreEntry() || !active() || step_ != step) return;
    step == Step::WaitingForTarget ? TakeTarget() : Solve();
}

// The value typed into a cell that a formula computes is the target.
void TargetMode::TakeTarget() {
    const Cursor& cursor = parts_.cursor;
    if (cursor.place != Place::Cell) return;
    const decimal::Decimal value = Sheet().cellAt(cursor.rowNumber(), cursor.columnNumber());
    if (value.isBlank()) return;
    const auto which = formula::Evaluator::Which::Both;
    // Only a cell with a formula, its own or one chosen for its row or column, can be a target;
    // any other ends the mode with a message.
    if (!parts_.formulas.evaluator().choose(cursor.rowNumber(), cursor.columnNumber(), which).exists()) {
        End();
        return Error(message::text::TARGET_NOT_ON_VALUE);
    }
    targetValue_ = value;
    targetRow_ = cursor.rowNumber();
    targetColumn_ = cursor.columnNumber();
    parts_.message.showStanding(parts_.prompts[PromptText::MoveToSolveFor]);
    step_ = Step::WaitingForInput;
}

std::string TargetMode::InputHere(formula::TargetInput& input) const {
    const Cursor& cursor = parts_.cursor;
    const model::Worksheet& sheet = Sheet();
    if (cursor.place == Place::Cell) {
        const int row = cursor.rowNumber();
        const int column = cursor.columnNumber();
        if (row > sheet.rowCount || column > sheet.columnCount) return message::text::NOT_RELATED_TO_TARGET;
        if (parts_.formulas.evaluator().choose(row, column, formula::Evaluator::Which::Both).exists())
            return message::text::TARGET_CANNOT_SOLVE;
        input = {row, column, 0};
        return "";
    }
    if (cursor.place == Place::VariableValue) {
        const int variable = cursor.variable;
        // The count is tested first, so that the name is looked up only for a variable the sheet
        // has.
        if (variable > sheet.variableCount || sheet.variables[std::size_t(variable)].name == model::EMPTY_TEXT)
            return message::text::NOT_RELATED_TO_TARGET;
        input.variable = variable;
        return "";
    }
    return message::text::TARGET_CANNOT_SOLVE;
}

void TargetMode::Solve() {
    // End leaves the target fields alone, so they still serve below; a refusal then finds the mode
    // already closed.
    End();
    formula::TargetInput input;
    if (const std::string refusal = InputHere(input); !refusal.empty()) return Error(refusal);
    const formula::Formulas::AutoRecalcHold hold(parts_.formulas);  // until solving is over
    // InputHere leaves variable at 0 for a cell, so a nonzero number means that a variable is
    // being solved for.
    if (input.variable != 0) solver_.giveVariableAFormat(targetRow_, targetColumn_, input.variable);
    parts_.message.show(message::text::TARGETTING, false, false);
    parts_.console.UpdateScreen();
    formula::TargetSolver::Hooks hooks;
    hooks.keyWaiting = [this] { return parts_.console.KeyWaiting(); };
    hooks.ticks = [this] { return parts_.console.Ticks(); };
    const auto result = solver_.solve(targetRow_, targetColumn_, targetValue_, input, hooks);
    parts_.message.clear();
    parts_.console.FlushKeyboard();
    using Result = formula::TargetSolver::Result;
    if (result == Result::Unrelated) Error(message::text::NOT_RELATED_TO_TARGET);
    if (result == Result::NoExactMatch) Error(message::text::NO_EXACT_MATCH);
    if (result == Result::NoSolution) Error(message::text::NO_SOLUTION);
    host_.LoadEntry();
}

}  // namespace design
