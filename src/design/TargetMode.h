#pragma once
// Target mode: Shift-F4 starts it, F10 takes the value typed into a computed cell as the target
// and then solves for the value under the cursor; Esc, Shift-F4 again or a message ends it.
#include <optional>

#include "decimal/Decimal.h"
#include "console/KeyCodes.h"
#include "design/Mode.h"
#include "formula/Target.h"

namespace design {

class TargetMode : public Mode {
public:
    enum class Step { WaitingForTarget, WaitingForInput };

    TargetMode(EditorParts& parts, ModeHost& host) : Mode(parts, host), solver_(parts.formulas) {}

    std::optional<std::uint8_t> StartKey() const override { return key::SHIFT_F4; }
    void Start() override;
    Step step() const { return step_; }

    bool Key(std::uint8_t key) override;
    void End() override;
    bool EndsWithMessage() const override { return true; }
    int HelpContext() const override { return HELP_CONTEXT_TARGET; }
    std::string StepName() const override { return "target solution"; }
    StepRule Steps() const override { return StepRule::OneForTheMode; }

private:
    void PressF10();
    void TakeTarget();
    void Solve();
    // Why the value under the cursor cannot be solved for; "" when it can, with `input` set.
    std::string InputHere(formula::TargetInput& input) const;

    formula::TargetSolver solver_;
    Step step_ = Step::WaitingForTarget;
    // The solver recalculates when it means to: automatic recalculation is held while the mode runs.
    std::optional<formula::Formulas::AutoRecalcHold> autoRecalcHold_;
    int targetRow_ = 0;
    int targetColumn_ = 0;
    decimal::Decimal targetValue_{};
};

}  // namespace design
