// The chart as a standalone SVG document: plain XML written here, every text escaped, on a fixed
// viewBox, with sizes in proportion to the values.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "charset/CodePage437.h"
#include "charset/XmlText.h"
#include "chart/Chart.h"

namespace chart {
namespace {

// The plot area lies inside the 800 by 480 canvas that draw() writes as literals, so the two must
// be changed together. The margins hold the axis numbers on the left, the title and legend above
// and the labels below.
constexpr double WIDTH = 800;
constexpr double LEFT = 80;
constexpr double RIGHT = 780;
constexpr double TOP = 70;
constexpr double BOTTOM = 410;
constexpr const char* COLOURS[MOST_LINES] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b"};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A text of the sheet as SVG holds it: UTF-8, escaped.
std::string Escaped(const std::string& cp437) {
    std::string out;
    // Conversion must come before escaping: byte 3 becomes a heart and is kept, whereas escaping
    // first would drop it as a control.
    charset::AppendXmlEscaped(out, charset::Utf8FromCp437(cp437));
    return out;
}

// Builds the document in out_ from back to front, since SVG paints later elements over earlier
// ones: bars and lines cover the grid. The chart is held by reference and must outlive the plot.
// The drawing methods for series and labels rely on slot_, which draw() sets before calling them.
class SvgPlot {
public:
    SvgPlot(const Chart& chart, Style style) : chart_(chart), style_(style) {}

    std::string draw() {
        out_ = R"(<?xml version="1.0" encoding="UTF-8"?>)"
               "\n"
               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 800 480" width="800" height="480")"
               R"( font-family="sans-serif" font-size="12">)"
               "\n";
        out_ += R"(<rect width="800" height="480" fill="white"/>)"
                "\n";
        text(WIDTH / 2, 28, chart_.title, "middle", 18);
        drawLegend();
        drawAxis();
        const int count = int(chart_.labels.size());
        // Without categories there is no slot width to divide out, and only the title, legend and
        // axis are drawn.
        if (count > 0) {
            slot_ = (RIGHT - LEFT) / count;
            for (std::size_t s = 0; s < chart_.series.size(); ++s) style_ == Style::Bars ? drawBars(s) : drawLine(s);
            drawLabels();
        }
        out_ += "</svg>\n";
        return out_;
    }

private:
    // SVG's y grows downward, so the value's share of the range is taken off BOTTOM. On an axis
    // from 0 to 40, the value 10 lies at 410 - 0.25 * 340 = 325. The scale's high must be above
    // its low.
    double y(double value) const {
        const Scale& scale = chart_.scale;
        return BOTTOM - (value - scale.low) / (scale.high - scale.low) * (BOTTOM - TOP);
    }

    // The content is escaped here, but `extra` goes into the tag as it stands, so it must be
    // well-formed attributes with a leading space.
    void text(double x, double at, const std::string& content, const char* anchor, int size = 12,
              const std::string& extra = "") {
        out_ += R"(<text x=")" + Number(x) + R"(" y=")" + Number(at) + R"(" text-anchor=")" + anchor +
                R"(" font-size=")" + std::to_string(size) + "\"" + extra + ">" + Escaped(content) + "</text>\n";
    }
    void line(double x1, double y1, double x2, double y2, const char* colour, const char* width = "1") {
        out_ += R"(<line x1=")" + Number(x1) + R"(" y1=")" + Number(y1) + R"(" x2=")" + Number(x2) + R"(" y2=")" +
                Number(y2) + R"(" stroke=")" + colour + R"(" stroke-width=")" + width + "\"/>\n";
    }

    void drawLegend() {
        if (chart_.series.size() < 2) return;
        double x = LEFT;
        for (std::size_t s = 0; s < chart_.series.size(); ++s) {
            out_ += R"(<rect class="legend" x=")" + Number(x) + R"(" y="40" width="12" height="12" fill=")" +
                    COLOURS[s] + "\"/>\n";
            text(x + 16, 50, chart_.series[s].name, "start");
            // Advances by an estimated 7 units a character, counting at most 20: a name of 5
            // characters moves x from 80 to 151.
            x += 24 + 7.0 * double(std::min<std::size_t>(chart_.series[s].name.size(), 20)) + 12;
        }
    }

    void drawAxis() {
        // Both ends get a tick, so there is one more tick than there are steps.
        for (int t = 0; t <= chart_.scale.steps; ++t) {
            const double at = y(chart_.scale.at(t));
            line(LEFT, at, RIGHT, at, "#dddddd");
            line(LEFT - 5, at, LEFT, at, "black");
            text(LEFT - 8, at + 4, chart_.tickText(t), "end");
        }
        line(LEFT, TOP, LEFT, BOTTOM, "black");
        // Zero is always within a scale from RoundScale, so this line falls inside the plot.
        line(LEFT, y(0), RIGHT, y(0), "black", "1.5");  // the zero line
    }

    void drawBars(std::size_t s) {
        // The series share the middle 80% of a slot. With 4 categories and 2 series a slot is 175
        // wide and a bar 70, so the first two bars start at 97.5 and 167.5, and 17.5 stays free on
        // each side.
        const double width = slot_ * 0.8 / double(chart_.series.size());
        const std::vector<decimal::Decimal>& values = chart_.series[s].values;
        for (std::size_t c = 0; c < values.size(); ++c) {
            const double x = LEFT + double(c) * slot_ + slot_ * 0.1 + double(s) * width;
            if (values[c].isBlank()) continue;
            if (values[c].isError()) {
                text(x + width / 2, y(0) - 4, "!", "middle", 12, R"( class="error" fill="red")");
                continue;
            }
            const double at = y(NumberOf(values[c]));
            // A rectangle needs its upper edge and a height that is not negative. For a value
            // below zero the upper edge is the zero line, and the bar hangs from it.
            const double top = std::min(at, y(0));
            const double height = std::fabs(at - y(0));
            out_ += R"(<rect class="bar" x=")" + Number(x) + R"(" y=")" + Number(top) + R"(" width=")" + Number(width) +
                    R"(" height=")" + Number(height) + R"(" fill=")" + COLOURS[s] + "\"/>\n";
        }
    }

    // A line through the values, broken at each blank; an error is marked on the zero line.
    void drawLine(std::size_t s) {
        const std::vector<decimal::Decimal>& values = chart_.series[s].values;
        std::string points;
        // Writes the run of points gathered so far and empties it, so the next value starts a
        // separate polyline; an empty run writes nothing.
        const auto flush = [&] {
            if (!points.empty())
                out_ += R"(<polyline class="line" fill="none" stroke=")" + std::string(COLOURS[s]) +
                        R"(" stroke-width="2" points=")" + points + "\"/>\n";
            points.clear();
        };
        for (std::size_t c = 0; c < values.size(); ++c) {
            const double x = LEFT + (double(c) + 0.5) * slot_;
            if (values[c].isBlank() || values[c].isError()) {
                // For the values 1, 2, blank, 4 this ends a run of two points and leaves 4 in a
                // run of its own, where its circle is what makes it visible.
                flush();
                if (values[c].isError()) text(x, y(0) - 4, "!", "middle", 12, R"( class="error" fill="red")");
                continue;
            }
            const double at = y(NumberOf(values[c]));
            points += (points.empty() ? "" : " ") + Number(x) + "," + Number(at);
            out_ +=
                R"(<circle cx=")" + Number(x) + R"(" cy=")" + Number(at) + R"(" r="3" fill=")" + COLOURS[s] + "\"/>\n";
        }
        // The last run has no gap after it to end it, so it is written here.
        flush();
    }

    // Each label under its slot, shortened to what the slot holds; slanted when the slots are
    // narrow.
    void drawLabels() {
        // The plot is 700 wide, so 17 categories give slots of about 41 and level labels of 5
        // characters, while 18 give about 39 and slanted labels of up to 14.
        const bool slanted = slot_ < 40;
        const int characters = slanted ? 14 : std::max(1, int(slot_ / 7));
        for (std::size_t c = 0; c < chart_.labels.size(); ++c) {
            const double x = LEFT + (double(c) + 0.5) * slot_;
            const std::string label = Chart::Shortened(chart_.labels[c], characters);
            // The rotation is about the label's own anchor point. Anchored at its end, a slanted
            // label finishes under its slot and runs down to the left, clear of the plot.
            if (slanted)
                text(x, BOTTOM + 14, label, "end", 10,
                     R"( transform="rotate(-60 )" + Number(x) + " " + Number(BOTTOM + 14) + ")\"");
            else
                text(x, BOTTOM + 18, label, "middle");
        }
    }

    const Chart& chart_;
    Style style_;
    std::string out_;
    double slot_ = 0;
};

}  // namespace

std::string DrawSvg(const Chart& chart, Style style) { return SvgPlot(chart, style).draw(); }

}  // namespace chart
