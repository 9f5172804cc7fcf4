// The chart in the sheet's characters, for the screen and the printer.
#include <algorithm>
#include <cmath>

#include "chart/Chart.h"

namespace chart {
namespace {

constexpr char AXIS = char(0xB3);       // │
constexpr char TICK = char(0xB4);       // ┤
constexpr char ZERO_LINE = char(0xC4);  // ─
constexpr char ERROR_MARK = '!';

class TextPlot {
public:
    TextPlot(const Chart& chart, Style style, int width, int height)
        : chart_(chart), style_(style), width_(std::max(width, 20)), height_(std::max(height, 6)),
          lines_(std::size_t(height_), std::string(std::size_t(width_), ' ')), plotRows_(height_ - 3) {}

    std::vector<std::string> draw() {
        drawAxis();
        const int count = int(chart_.labels.size());
        const int series = int(chart_.series.size());
        if (count == 0 || series == 0) {
            put(0, centred(chart_.title));
            put(height_ / 2, centred("Nothing to chart"));
            return lines_;
        }
        const int room = width_ - plotLeft_;
        slot_ = std::max(room / count, style_ == Style::Bars ? series : 1);
        shown_ = std::min(count, room / slot_);
        std::string title = chart_.title;
        if (shown_ < count) title += " (the first " + std::to_string(shown_) + " of " + std::to_string(count) + ")";
        put(0, centred(title));
        if (series > 1) put(1, centred(legend()));
        drawZeroLine();
        for (int s = 0; s < series; ++s)
            for (int c = 0; c < shown_; ++c) drawValue(s, c);
        drawLabels();
        return lines_;
    }

private:
    // The half-row level of a value: 0 at the plot's foot, twice the plot's rows at its top.
    int level(double value) const {
        const Scale& scale = chart_.scale;
        return int(std::lround((value - scale.low) / (scale.high - scale.low) * 2 * plotRows_));
    }
    // The screen line of a plot row counted from the foot.
    int lineOfRow(int row) const { return 2 + plotRows_ - 1 - std::clamp(row, 0, plotRows_ - 1); }
    // The plot row that holds the zero line: the one just below zero, or the foot.
    int zeroRow() const { return std::clamp((level(0) - 1) / 2, 0, plotRows_ - 1); }

    void drawAxis() {
        std::vector<std::pair<int, std::string>> ticks;
        int widest = 0;
        for (int t = 0; t <= chart_.scale.steps; ++t) {
            ticks.emplace_back(std::min(level(chart_.scale.at(t)) / 2, plotRows_ - 1), chart_.tickText(t));
            widest = std::max(widest, int(ticks.back().second.size()));
        }
        plotLeft_ = widest + 1;
        for (int row = 0; row < plotRows_; ++row) at(lineOfRow(row), widest) = AXIS;
        std::vector<bool> labelled(std::size_t(plotRows_), false);
        for (const auto& [row, text] : ticks) {
            if (labelled[std::size_t(row)]) continue;  // two steps on one line: the lower is named
            labelled[std::size_t(row)] = true;
            const int line = lineOfRow(row);
            lines_[std::size_t(line)].replace(std::size_t(widest - int(text.size())), text.size(), text);
            at(line, widest) = TICK;
        }
    }

    void drawZeroLine() {
        const int line = lineOfRow(zeroRow());
        for (int x = plotLeft_; x < plotLeft_ + shown_ * slot_; ++x) at(line, x) = ZERO_LINE;
    }

    void drawValue(int series, int category) {
        const decimal::Decimal& value = chart_.series[std::size_t(series)].values[std::size_t(category)];
        if (value.isBlank()) return;  // a gap
        const int count = int(chart_.series.size());
        const int left = plotLeft_ + category * slot_;
        if (style_ == Style::Lines) {
            const int x = left + slot_ / 2;
            if (value.isError()) return void(at(lineOfRow(zeroRow()), x) = ERROR_MARK);
            at(lineOfRow(level(NumberOf(value)) / 2), x) = LINE_MARKS[std::size_t(series)];
            return;
        }
        const int barWidth = std::max(1, (slot_ - (slot_ > count ? 1 : 0)) / count);
        for (int w = 0; w < barWidth; ++w) {
            const int x = left + series * barWidth + w;
            if (value.isError()) {
                at(lineOfRow(zeroRow()), x) = ERROR_MARK;
                continue;
            }
            // A value too small for half a line still shows, as one.
            const double number = NumberOf(value);
            int reached = level(number);
            if (reached == level(0) && number != 0) reached += number > 0 ? 1 : -1;
            drawBar(x, level(0), reached, series);
        }
    }

    // A bar from the zero level to the value's, in the cells it reaches into: a value that is not
    // zero shows, however small.
    void drawBar(int x, int zero, int value, int series) {
        const int low = std::min(zero, value);
        const int high = std::max(zero, value);
        for (int row = 0; row < plotRows_; ++row) {
            const bool lower = 2 * row >= low && 2 * row < high;
            const bool upper = 2 * row + 1 >= low && 2 * row + 1 < high;
            if (lower || upper) at(lineOfRow(row), x) = BAR_FILLS[std::size_t(series)];
        }
    }

    // Each category's label under its slot, shortened to fit; when the slots are too narrow, every
    // few categories are named.
    void drawLabels() {
        const int every = slot_ >= 3 ? 1 : (4 + slot_ - 1) / slot_;
        const int width = every * slot_ - 1;
        for (int c = 0; c < shown_; c += every) {
            const std::string label = Chart::Shortened(chart_.labels[std::size_t(c)], std::max(width, 1));
            const int x = plotLeft_ + c * slot_;
            lines_[std::size_t(height_ - 1)].replace(std::size_t(x),
                                                     std::min<std::size_t>(label.size(), std::size_t(width_ - x)),
                                                     label.substr(0, std::size_t(width_ - x)));
        }
    }

    std::string legend() const {
        std::string text;
        for (std::size_t s = 0; s < chart_.series.size(); ++s) {
            const char mark = style_ == Style::Bars ? BAR_FILLS[s] : LINE_MARKS[s];
            text += (text.empty() ? "" : "   ") + std::string(1, mark) + " " + chart_.series[s].name;
        }
        return text;
    }

    std::string centred(const std::string& text) const {
        const std::string cut = text.substr(0, std::size_t(width_));
        return std::string(std::size_t((width_ - int(cut.size())) / 2), ' ') + cut;
    }
    void put(int line, const std::string& text) {
        lines_[std::size_t(line)].replace(0, std::min(text.size(), std::size_t(width_)),
                                          text.substr(0, std::size_t(width_)));
    }
    char& at(int line, int x) { return lines_[std::size_t(line)][std::size_t(std::clamp(x, 0, width_ - 1))]; }

    const Chart& chart_;
    Style style_;
    int width_;
    int height_;
    std::vector<std::string> lines_;
    int plotRows_;
    int plotLeft_ = 0;
    int slot_ = 1;
    int shown_ = 0;
};

}  // namespace

std::vector<std::string> DrawText(const Chart& chart, Style style, int width, int height) {
    return TextPlot(chart, style, width, height).draw();
}

}  // namespace chart
