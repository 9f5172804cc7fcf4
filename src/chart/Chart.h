#pragma once
// A row or a column of the sheet as a chart: its values over the headings of the other axis, the
// value axis in round steps, worked out once here and drawn by the screen, the printer and the SVG
// writer, which therefore agree. Several lines (a group's rows, a view's) make grouped bars or
// several lines.
#include <cstdint>
#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "decimal/NumberFormat.h"
#include "model/Worksheet.h"

namespace chart {

inline constexpr int MOST_LINES = 6;  // lines charted together, each with its own character

enum class Along : std::uint8_t { Row, Column };  // a row over the columns, or a column over the rows
enum class Style : std::uint8_t { Bars, Lines };

struct Series {
    std::string name;                      // code page 437
    std::vector<decimal::Decimal> values;  // one per category: a number, a blank (a gap) or an error
};

// The value axis: from `low` to `high` (zero among them) in `steps` equal round steps.
struct Scale {
    double low = 0;
    double high = 1;
    double step = 0.2;
    int steps = 5;
    int places = 1;  // the decimal places a step needs
    double at(int tick) const { return low + step * tick; }
};

// A value as a chart draws it (a number, not blank or error): its size, in binary floating point.
double NumberOf(const decimal::Decimal& value);

// Round steps (1, 2, 2.5 or 5 times a power of ten) from `smallest` to `largest`, at most
// `mostSteps` of them (at least 2), the axis taking in zero.
Scale RoundScale(double smallest, double largest, int mostSteps);

struct Chart {
    std::string title;
    std::vector<std::string> labels;  // one per category, code page 437, trimmed
    std::vector<Series> series;
    decimal::FormatCode format = 0;  // the first line's, for the axis numbers
    Scale scale;
    // The axis number of a step, in the first line's format.
    std::string tickText(int tick) const;
    // The category labels shortened to `width` characters each.
    static std::string Shortened(const std::string& text, int width);
};

// The chart of the lines (rows or columns, by number) over every row or column of the other axis
// that the display order shows; `title` is the chart's (the line's heading when "").
Chart MakeChart(const model::Worksheet& sheet, Along along, const std::vector<int>& lines,
                const std::string& title = "");
// The rows a chart of a row takes: the rows of the next level under it when it heads a group (as
// many as a chart takes), else the row itself.
std::vector<int> RowsCharted(const model::Worksheet& sheet, int row);
// A line's heading as its chart names it: a row's heading, a column's heading lines top first.
std::string LineName(const model::Worksheet& sheet, Along along, int line);

// The chart drawn in the sheet's characters (code page 437: the block and the line-drawing set)
// in `height` lines of `width` characters: the title, a legend for several lines, the plot with
// its value axis and zero line, the labels. A bar fills every line it reaches into.
std::vector<std::string> DrawText(const Chart& chart, Style style, int width, int height);
// The same as a standalone SVG document (UTF-8 texts, escaped) on a fixed viewBox.
std::string DrawSvg(const Chart& chart, Style style);

// The characters of the lines in the text drawing, in order: a bar's fill, and a line's mark.
// (The block, the square and the triple bar are in the screen's own set; its line-drawing codes
// do not reach the shade and half-block characters of code page 437.)
inline constexpr char BAR_FILLS[MOST_LINES] = {char(0xDB), char(0xFE), char(0xF0), '#', '%', '+'};
inline constexpr char LINE_MARKS[MOST_LINES] = {'*', 'o', '+', 'x', '#', '@'};

}  // namespace chart
