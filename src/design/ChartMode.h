#pragma once
// The chart screen (Shift-F5): the row or column under the cursor, a group's rows or a view's
// rows drawn as bars or lines over the whole window; printed or written as SVG beside the sheet.
#include <string>

#include "chart/Chart.h"
#include "console/KeyCodes.h"
#include "design/Mode.h"

namespace design {

class ChartMode : public Mode {
public:
    using Mode::Mode;
    std::optional<std::uint8_t> StartKey() const override { return key::SHIFT_F5; }
    void Start() override;
    StepRule Steps() const override { return StepRule::JoinPrevious; }
    bool Key(std::uint8_t key) override;
    void End() override;
    int HelpContext() const override { return HELP_CONTEXT_CHART; }
    bool Draw() override;

    const chart::Chart& shownChart() const { return chart_; }
    chart::Style style() const { return style_; }

private:
    // The lines the cursor stands for; false (and the message shown) when it stands on none.
    bool ChooseLines(chart::Along& along, std::vector<int>& lines, std::string& title) const;
    void Print();
    void SaveSvg();

    chart::Chart chart_;
    chart::Style style_ = chart::Style::Bars;
    std::string said_;  // what the last key did, on the keys' line
};

// The file an SVG of the chart goes to: beside the sheet, named after it and the chart's title
// ("BUDGET-Sales.svg"); "CHART-Sales.svg" in the current folder for a sheet without a name.
std::string ChartFileName(const std::string& sheetName, const std::string& title);

}  // namespace design
