/*
 * Turns rows or columns of a sheet into a Chart that holds its own copies of the names and values.
 * MakeChart gathers the categories in display order, reads one series for each line while tracking
 * the extremes, and passes those to RoundScale for the axis. RowsCharted can supply the lines for
 * a row, and tickText later writes the axis numbers with the decimal places that RoundScale worked
 * out.
 */
#include "chart/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace chart {
namespace {

// The decimal places that show a step exactly (0.25 needs 2).
int PlacesOf(double step) {
    for (int places = 0; places < 12; ++places) {
        const double scaled = step * std::pow(10.0, places);
        // The tolerance absorbs binary rounding: 0.25 fails at 0 and 1 places and passes at 2,
        // where it scales to 25.
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) return places;
    }
    return 12;
}

}  // namespace

double NumberOf(const decimal::Decimal& value) { return std::strtod(decimal::plainText(value).c_str(), nullptr); }

Scale RoundScale(double smallest, double largest, int mostSteps) {
    mostSteps = std::max(mostSteps, 2);
    smallest = std::min(smallest, 0.0);
    largest = std::max(largest, 0.0);
    // With nothing but zeros there is no range to divide, and log10 of 0 would follow, so the
    // default axis from 0 to 1 is used.
    if (largest - smallest <= 0) return {};
    const double raw = (largest - smallest) / mostSteps;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    Scale scale;
    // Tries ever coarser steps until few enough fit. For 0 to 37 in at most 8, the magnitude is 1;
    // steps of 1, 2 and 2.5 need 37, 19 and 15, and 5 needs 8, giving 0 to 40. The 20 is there
    // because both ends round outward: -1 to 18 in at most 2 needs three steps of 10 but two of
    // 20.
    for (const double multiple : {1.0, 2.0, 2.5, 5.0, 10.0, 20.0}) {
        scale.step = multiple * magnitude;
        // The small allowance keeps a value that lies on a step, but for binary rounding, from
        // adding a whole step.
        scale.low = std::floor(smallest / scale.step + 1e-9) * scale.step;
        scale.high = std::ceil(largest / scale.step - 1e-9) * scale.step;
        scale.steps = int(std::lround((scale.high - scale.low) / scale.step));
        if (scale.steps <= mostSteps) break;
    }
    scale.steps = std::max(scale.steps, 1);
    scale.places = PlacesOf(scale.step);
    return scale;
}

std::string Chart::tickText(int tick) const {
    char text[64];
    // Rounding to the step's places first removes binary noise: tick 3 of a 0.2 step is
    // 0.6000000000000001 and is parsed as 0.6.
    std::snprintf(text, sizeof text, "%.*f", scale.places, scale.at(tick));
    const decimal::Decimal value = decimal::parseDecimal(text);
    return std::string(model::Trim(decimal::formatValue(value, format, 20)));
}

std::string Chart::Shortened(const std::string& text, int width) {
    // Counts bytes, which are characters only while the text is in code page 437; cut after
    // conversion to UTF-8, a character could be split.
    return width <= 0 ? std::string() : text.substr(0, std::size_t(width));
}

std::string LineName(const model::Worksheet& sheet, Along along, int line) {
    if (along == Along::Row)
        return std::string(model::Trim(sheet.memory().text.text(sheet.rows[std::size_t(line)].heading)));
    std::string name;
    for (int l = sheet.headingLineCount; l >= 1; --l) {
        const model::HeadingLine& heading = sheet.columns[std::size_t(line)].lines[std::size_t(l - 1)];
        if (heading.group != model::EMPTY_TEXT) continue;  // a group heading names its columns together
        const std::string text(model::Trim(sheet.memory().text.text(heading.text)));
        if (!text.empty()) name += (name.empty() ? "" : " ") + text;
    }
    return name;
}

std::vector<int> RowsCharted(const model::Worksheet& sheet, int row) {
    std::vector<int> rows;
    // Rows nested deeper have another parent and are passed over, as are fill rows; the search
    // stops at MOST_LINES rows.
    for (int r = row + 1; r <= sheet.blockEnd(row) && int(rows.size()) < MOST_LINES; ++r)
        if (sheet.outlineParent(r) == row && !sheet.rows[std::size_t(r)].isFill()) rows.push_back(r);
    if (rows.empty()) rows.push_back(row);
    return rows;
}

Chart MakeChart(const model::Worksheet& sheet, Along along, const std::vector<int>& lines, const std::string& title) {
    Chart chart;
    // The categories: the other axis's lines as the display order shows them (a view's own).
    std::vector<int> categories;
    if (along == Along::Row) {
        for (int p = 1; p <= sheet.order.shownColumns; ++p)
            if (const int column = sheet.order.columnAt[std::size_t(p)]; column >= 1 && column <= sheet.columnCount)
                categories.push_back(column);
    } else {
        for (int p = 1; p <= sheet.order.shownRows; ++p)
            if (const int row = sheet.order.rowAt[std::size_t(p)];
                row >= 1 && row <= sheet.rowCount && !sheet.rows[std::size_t(row)].isFill())
                categories.push_back(row);
    }
    const Along other = along == Along::Row ? Along::Column : Along::Row;
    for (const int category : categories) chart.labels.push_back(LineName(sheet, other, category));
    // Both extremes start at zero, so lines holding only blanks or errors leave 0 and 0, and
    // RoundScale answers with its default axis.
    double smallest = 0;
    double largest = 0;
    for (const int line : lines) {
        // Lines past MOST_LINES are ignored, which keeps a series number valid as an index into
        // the per-line colours and characters.
        if (int(chart.series.size()) >= MOST_LINES) break;
        Series series{LineName(sheet, along, line), {}};
        for (const int category : categories) {
            const int row = along == Along::Row ? line : category;
            const int column = along == Along::Row ? category : line;
            const decimal::Decimal& value = sheet.cellAt(row, column);
            // Stored before the test below, so blanks and errors keep their place and values stay
            // matched to labels by index.
            series.values.push_back(value);
            if (value.isBlank() || value.isError()) continue;
            smallest = std::min(smallest, NumberOf(value));
            largest = std::max(largest, NumberOf(value));
        }
        chart.series.push_back(std::move(series));
    }
    if (!lines.empty() && !categories.empty()) {
        const int row = along == Along::Row ? lines.front() : categories.front();
        const int column = along == Along::Row ? categories.front() : lines.front();
        chart.format = sheet.effectiveFormat(row, column);
    }
    chart.title = !title.empty() ? title : chart.series.empty() ? std::string() : chart.series.front().name;
    chart.scale = RoundScale(smallest, largest, 8);
    return chart;
}

}  // namespace chart
