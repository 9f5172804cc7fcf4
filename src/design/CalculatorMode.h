#pragma once
// The calculator (F4): a line of arithmetic at the bottom of the screen, worked out into the
// value under the cursor, which it replaces when the line is left.
#include "console/KeyCodes.h"
#include "decimal/NumberFormat.h"
#include "design/Mode.h"

namespace design {

class CalculatorMode : public Mode {
public:
    using Mode::Mode;

    std::optional<std::uint8_t> StartKey() const override { return key::F4; }
    void Start() override;

    bool Key(std::uint8_t key) override;
    void End() override;
    int HelpContext() const override { return HELP_CONTEXT_CALCULATOR; }
    // A calculation compiles and releases a formula of its own, which moves memory about but
    // changes nothing of the sheet.
    StepRule Steps() const override { return StepRule::JoinPrevious; }
    bool Draw() override;

private:
    // A value typed into a cell that no formula computes, or a variable's value.
    bool WorksHere() const;
    static bool Takes(std::uint8_t key);
    void Calculate();
    void DrawLine();

    struct Origin {
        Place place = Place::Cell;
        int row = 1;
        int column = 1;
        int variable = 1;
        decimal::FormatCode format = 0;
    } from_;
    std::string result_;  // for the value the calculator was opened on; "" none yet
};

}  // namespace design
