#pragma once
// Target solving: changing one input value (a typed cell or a variable) until a cell that a
// formula computes equals a wanted value exactly, by secant steps with the whole worksheet
// recalculated after every change of the input.
#include <cstdint>
#include <functional>

#include "decimal/Decimal.h"
#include "formula/Formulas.h"

namespace formula {

struct TargetInput {
    int row = 0;  // a cell of the sheet, or
    int column = 0;
    int variable = 0;  // a variable's value (when not 0)
};

// Solving gives up after this many trials, or this many clock ticks (about ten seconds), when no
// trial has hit the target exactly: a search that never lands would otherwise run until a key.
inline constexpr int MAX_TARGET_TRIALS = 10000;
inline constexpr std::uint32_t MAX_TARGET_TICKS = 182;

class TargetSolver {
public:
    enum class Result : std::uint8_t {
        Matched,       // the target cell holds the target value
        Unrelated,     // the target did not change with the input: the input is put back
        KeyPressed,    // a key ended the search; the input keeps its last trial
        Stuck,         // two trials gave the same value, or the input became an error
        NoExactMatch,  // the bound of trials or time was reached
        NoSolution,    // the search ended on an error: the input is put back
    };
    struct Hooks {
        std::function<bool()> keyWaiting;
        std::function<std::uint32_t()> ticks;
    };

    TargetSolver(model::Model& model, Formulas& formulas) : model_(model), sheet_(model.sheet), formulas_(formulas) {}
    explicit TargetSolver(Formulas& formulas) : TargetSolver(formulas.model_, formulas) {}

    Result solve(int targetRow, int targetColumn, const decimal::Decimal& target, const TargetInput& input,
                 const Hooks& hooks);
    int trials() const { return trials_; }

    // The format a solved variable without decimal places is given, from the keyword the target
    // cell's formula consists of and the argument the variable fills in it.
    decimal::FormatCode formatForVariable(int targetRow, int targetColumn, int variable);
    // A variable to solve for that shows no decimal places is given that format.
    void giveVariableAFormat(int targetRow, int targetColumn, int variable);

private:
    struct Trial {
        decimal::Decimal x;
        decimal::Decimal y;
    };
    decimal::Decimal inputValue() const;
    void setInput(const decimal::Decimal& value);
    void addOneToInput();
    // One trial at the input as it stands (raised while the target is blank); true when it ends
    // the search.
    bool evaluateTrial(Trial& slot);
    Result search(Trial (&slots)[2], int latest, bool finished);
    decimal::Decimal secantStep(const Trial& latest, const Trial& before) const;
    bool overBound() const;

    model::Model& model_;
    model::Worksheet& sheet_;
    Formulas& formulas_;
    Hooks hooks_;
    TargetInput input_;
    int targetRow_ = 0;
    int targetColumn_ = 0;
    decimal::Decimal target_{};
    int trials_ = 0;
    std::uint32_t startTicks_ = 0;
    Result ending_ = Result::Matched;
};

}  // namespace formula
