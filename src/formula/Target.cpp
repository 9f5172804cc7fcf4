/*
 * Finds an input by trial: solve() sets it to zero, then one higher, and search() goes on by
 * secant steps until a trial ends the search. Each trial passes through evaluateTrial(), which
 * recalculates the worksheet and, when it returns true, leaves the reason in ending_. The input,
 * target, hooks and counters are members that solve() sets before the first trial, so the private
 * steps rely on it having run. The two format methods at the end use none of that state.
 */
#include "formula/Target.h"

#include "decimal/NumberFormat.h"
#include "formula/Lines.h"
#include "formula/RecordReader.h"

namespace formula {
namespace {

using decimal::Decimal;

enum class Operation : std::uint8_t { Add, Subtract, Multiply, Divide };

// a op b, blanks counting as zero.
Decimal Apply(const Decimal& a, Operation operation, const Decimal& b) {
    // The left operand is pushed first; subtraction and division depend on this order.
    decimal::DecimalStack stack;
    stack.pushDecimal(a, 1);
    stack.pushDecimal(b, 1);
    switch (operation) {
        case Operation::Add: stack.addTop(); break;
        case Operation::Subtract: stack.subtractTop(); break;
        case Operation::Multiply: stack.multiplyTop(); break;
        case Operation::Divide: stack.divideTop(); break;
    }
    Decimal result;
    stack.storeAndPop(result);
    return result;
}

Decimal One() { return decimal::parseDecimal("1"); }

}  // namespace

Decimal TargetSolver::inputValue() const {
    if (input_.variable != 0) return sheet_.variables[std::size_t(input_.variable)].value;
    return sheet_.cellAt(input_.row, input_.column);
}

// Only the input is written here; the target cell keeps its old result until recalculate() runs.
void TargetSolver::setInput(const Decimal& value) {
    if (input_.variable != 0) {
        sheet_.variables[std::size_t(input_.variable)].value = value;
        sheet_.recomputeVariableWidths(input_.variable);
    } else {
        sheet_.writeCell(input_.row, input_.column, value);
    }
}

void TargetSolver::addOneToInput() { setInput(Apply(inputValue(), Operation::Add, One())); }

bool TargetSolver::overBound() const {
    // The tick limit applies only when a clock hook is given. The unsigned difference stays right
    // when the counter wraps: from 4294967290 to 4 is 10 ticks.
    return trials_ >= MAX_TARGET_TRIALS || (hooks_.ticks && hooks_.ticks() - startTicks_ > MAX_TARGET_TICKS);
}

// A blank target raises the input again and again, an error only once. If the target fails at 0
// and has a value at 1, the slot holds x = 1 and trials_ has grown by 2.
bool TargetSolver::evaluateTrial(Trial& slot) {
    const auto keyWaiting = [this] { return hooks_.keyWaiting && hooks_.keyWaiting(); };
    for (bool firstAttempt = true;; firstAttempt = false) {
        slot.x = inputValue();
        formulas_.recalculate(true, false);
        slot.y = sheet_.cellAt(targetRow_, targetColumn_);
        // A target that has no value yet (or fails at the first attempt) is tried one higher.
        const bool noValue = slot.y.isBlank() || (slot.y.isError() && firstAttempt);
        if (!noValue || keyWaiting() || inputValue().isError() || overBound()) break;
        addOneToInput();
        ++trials_;  // each raise counts towards the bound
    }
    ++trials_;
    // A match is tested before the waiting key, so a hit made as a key is pressed still counts as
    // Matched.
    if (Apply(target_, Operation::Subtract, slot.y).isZero()) {
        ending_ = Result::Matched;
        return true;
    }
    if (inputValue().isError()) {
        ending_ = Result::Stuck;
        return true;
    }
    if (keyWaiting()) {
        ending_ = Result::KeyPressed;
        return true;
    }
    return false;
}

// x1 + (T - y1) * (x1 - x0) / (y1 - y0), dividing first: near the answer both differences are
// tiny, and their product would fall below the 14 decimal places a register holds.
Decimal TargetSolver::secantStep(const Trial& latest, const Trial& before) const {
    // Here rise is the change of the input and run that of the target. With trials (0, 1) and (1,
    // 3) and target 10, the step is 7 / 2 * 1 = 3.5 and the next input 4.5. search() returns on
    // equal y values before it calls this.
    const Decimal rise = Apply(latest.x, Operation::Subtract, before.x);
    const Decimal run = Apply(latest.y, Operation::Subtract, before.y);
    const Decimal missing = Apply(target_, Operation::Subtract, latest.y);
    const Decimal step = Apply(Apply(missing, Operation::Divide, run), Operation::Multiply, rise);
    return Apply(latest.x, Operation::Add, step);
}

TargetSolver::Result TargetSolver::solve(int targetRow, int targetColumn, const Decimal& target,
                                         const TargetInput& input, const Hooks& hooks) {
    hooks_ = hooks;
    input_ = input;
    targetRow_ = targetRow;
    targetColumn_ = targetColumn;
    target_ = target;
    trials_ = 0;
    startTicks_ = hooks_.ticks ? hooks_.ticks() : 0;
    // Saved before the first trial overwrites it, since a failed search puts it back.
    const Decimal start = inputValue();
    Trial slots[2];
    int latest = 0;
    setInput(decimal::ZeroDecimal());
    bool finished = evaluateTrial(slots[latest]);
    if (!finished) {
        // Counts from where the first trial ended: if that was raised to 3, the second starts at
        // 4.
        addOneToInput();
        latest = 1;
        finished = evaluateTrial(slots[latest]);
    }
    const Result result = search(slots, latest, finished);
    sheet_.unsavedChanges = true;
    if (input_.variable != 0)
        sheet_.changes.addVariable(input_.variable);
    else
        sheet_.changes.addCell(input_.row, input_.column);
    // An error is no answer to keep as the user's input: the input gets its starting value back.
    const bool endedOnError = inputValue().isError() || sheet_.cellAt(targetRow_, targetColumn_).isError();
    if (result == Result::Unrelated || (result != Result::Matched && endedOnError)) {
        setInput(start);
        // Without this the computed cells would still show the last trial's results.
        formulas_.recalculate(true, false);
        return result == Result::Unrelated ? result : Result::NoSolution;
    }
    return result;
}

// Secant steps from the two trials made, until a trial finishes the search.
TargetSolver::Result TargetSolver::search(Trial (&slots)[2], int latest, bool finished) {
    // The two slots take turns, 1 - latest being the older trial. On equal y values the result is
    // Unrelated only if the opening trials needed no raise, as raises count in trials_ too.
    while (!finished) {
        const Trial& newest = slots[latest];
        const Trial& before = slots[1 - latest];
        // The target does not move with the input.
        if (newest.y == before.y) return trials_ > 2 ? Result::Stuck : Result::Unrelated;
        if (overBound()) return Result::NoExactMatch;
        setInput(secantStep(newest, before));
        // The next trial overwrites the older slot, so the step has to be computed before this
        // switch.
        latest = 1 - latest;
        finished = evaluateTrial(slots[latest]);
    }
    return ending_;
}

void TargetSolver::giveVariableAFormat(int targetRow, int targetColumn, int variable) {
    decimal::FormatCode& format = sheet_.variables[std::size_t(variable)].format;
    if ((format & decimal::FORMAT_PLACES) == 0) format = formatForVariable(targetRow, targetColumn, variable);
}

decimal::FormatCode TargetSolver::formatForVariable(int targetRow, int targetColumn, int variable) {
    constexpr decimal::FormatCode TWO_PLACES = 2;
    constexpr decimal::FormatCode PERCENT = 66;
    constexpr decimal::FormatCode MONEY = 162;
    constexpr decimal::FormatCode WHOLE = 16;
    const Choice choice = formulas_.evaluator().choose(targetRow, targetColumn, Evaluator::Which::Both);
    if (!choice.exists()) return TWO_PLACES;
    const int line = choice.axis == Axis::Row ? targetRow : targetColumn;
    const std::uint8_t code = LineKind(sheet_, choice.axis, line);
    if (!keyword::IsKeyword(code) || code == keyword::START) return TWO_PLACES;
    const RecordReader record(model_.memory.text, choice.record);
    int argument = 0;
    // The visitor cannot stop the walk, so once a call holding the variable is found, the argument
    // test skips the later ones.
    ForEachItem(model_.memory.text, choice.record, [&](int at, std::uint8_t item) {
        if (item != code || argument != 0) return;
        const KeywordCall call = record.call(at);
        for (int slot = 0; slot < call.slotCount; ++slot) {
            const Operand operand = record.operand(call.slot(slot));
            // Stored from 1, leaving 0 to mean not found; if the variable fills several slots of
            // the call, the last one counts.
            if (operand.kind == token::VARIABLE && operand.number == variable) argument = slot + 1;
        }
    });
    if (argument == 0) return TWO_PLACES;
    switch (code) {
        case keyword::GROW:
        case keyword::NPV:
        case keyword::FV: return PERCENT;
        case keyword::PAYMENT: return argument == 1 ? MONEY : argument == 2 ? WHOLE : PERCENT;
        default: return TWO_PLACES;
    }
}

}  // namespace formula
