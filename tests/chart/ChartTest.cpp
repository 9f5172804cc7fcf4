// The chart model (its round steps, numbers, labels and lines), its drawing in the sheet's
// characters, and its SVG read back by an XML parser.
#include "chart/Chart.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "model/Model.h"

namespace {

TEST(ChartScale, StepsAreRoundAndTakeInZero) {
    struct Case {
        double smallest;
        double largest;
        double low;
        double high;
        double step;
        int places;
    };
    const std::vector<Case> cases = {
        {0, 5240, 0, 6000, 1000, 0},              // a budget's totals
        {-20, 300, -50, 300, 50, 0},              // mixed signs: zero among the steps
        {0, 0.7, 0, 0.7, 0.1, 1},                 // small
        {0, 0.000035, 0, 0.000035, 0.000005, 6},  // very small
        {-5, -1, -5, 0, 1, 0},                    // all below zero: the axis reaches up to it
        {0, 1234567890123, 0, 1.4e12, 2e11, 0},   // fourteen digits
        {0, 0, 0, 1, 0.2, 1},                     // nothing but blanks and zeros
        {3, 3, 0, 3, 0.5, 1},                     // one value
        {-1.5, 2.25, -1.5, 2.5, 0.5, 1},
    };
    for (const Case& c : cases) {
        const chart::Scale scale = chart::RoundScale(c.smallest, c.largest, 8);
        SCOPED_TRACE(std::to_string(c.smallest) + " to " + std::to_string(c.largest));
        EXPECT_NEAR(scale.low, c.low, 1e-9 * std::max(1.0, std::fabs(c.low)));
        EXPECT_NEAR(scale.high, c.high, 1e-9 * std::max(1.0, c.high));
        EXPECT_NEAR(scale.step, c.step, 1e-12 * std::max(1.0, c.step));
        EXPECT_EQ(scale.places, c.places);
        EXPECT_LE(scale.steps, 8);
        EXPECT_NEAR(scale.at(scale.steps), scale.high, 1e-9 * std::max(1.0, scale.high));
    }
}

// A small sheet: Sales with a blank and an error, Costs below zero once, a group of two regions.
struct Sheet {
    model::Model model{model::PoolSizes{}};
    model::Worksheet& sheet = model.sheet;
    Sheet() {
        sheet.growTo(5, 4, model::GrowPlace::CellArea);
        sheet.storeRowHeading(1, "Sales");
        sheet.storeRowHeading(2, "Costs");
        sheet.storeRowHeading(3, "Regions");
        sheet.storeRowHeading(4, "  North");
        sheet.storeRowHeading(5, "  South");
        sheet.storeColumnHeadings(1, {"January", "", ""});
        sheet.storeColumnHeadings(2, {"Feb", "", ""});
        sheet.storeColumnHeadings(3, {"R&D <2>", "", ""});
        sheet.storeColumnHeadings(4, {"Apr", "", ""});
        Set(1, {"1200", "", "-", "1500"});
        Set(2, {"800", "-300", "900", "905"});
        Set(4, {"10", "20", "30", "40"});
        Set(5, {"5", "5", "5", "5"});
        sheet.rows[1].format = decimal::FORMAT_SEPARATORS | decimal::FORMAT_NO_PLACES;
    }
    void Set(int row, const std::vector<std::string>& values) {
        for (std::size_t c = 0; c < values.size(); ++c)
            sheet.setCell(row, int(c) + 1,
                          values[c] == "-"    ? decimal::ErrorDecimal()
                          : values[c].empty() ? decimal::BlankDecimal()
                                              : decimal::parseDecimal(values[c]));
    }
};

TEST(ChartModel, TakesTheLinesValuesOverTheOtherAxissHeadings) {
    Sheet s;
    const chart::Chart sales = chart::MakeChart(s.sheet, chart::Along::Row, {1});
    EXPECT_EQ(sales.title, "Sales");
    EXPECT_EQ(sales.labels, (std::vector<std::string>{"January", "Feb", "R&D <2>", "Apr"}));
    ASSERT_EQ(sales.series.size(), 1U);
    EXPECT_TRUE(sales.series[0].values[1].isBlank());
    EXPECT_TRUE(sales.series[0].values[2].isError());
    EXPECT_EQ(sales.scale.high, 1600);
    EXPECT_EQ(sales.tickText(1), "200");
    EXPECT_EQ(sales.tickText(sales.scale.steps), "1,600");  // in the row's format
    // A column over the rows; a group heading's rows together, as the chart of a group takes them.
    const chart::Chart april = chart::MakeChart(s.sheet, chart::Along::Column, {4});
    EXPECT_EQ(april.title, "Apr");
    EXPECT_EQ(april.labels, (std::vector<std::string>{"Sales", "Costs", "Regions", "North", "South"}));
    EXPECT_EQ(chart::RowsCharted(s.sheet, 3), (std::vector<int>{4, 5}));
    EXPECT_EQ(chart::RowsCharted(s.sheet, 2), (std::vector<int>{2}));
    const chart::Chart regions = chart::MakeChart(s.sheet, chart::Along::Row, {4, 5}, "Regions");
    EXPECT_EQ(regions.series.size(), 2U);
    EXPECT_EQ(regions.series[1].name, "South");
    EXPECT_EQ(chart::Chart::Shortened("January", 3), "Jan");
}

// The text drawing: each category's bar in its slot (a gap for a blank, "!" for an error), bars
// below the zero line for negative values, labels shortened to their slots, a legend for two lines.
TEST(ChartText, DrawsBarsGapsErrorsAndLabels) {
    Sheet s;
    const std::vector<std::string> lines =
        chart::DrawText(chart::MakeChart(s.sheet, chart::Along::Row, {2}), chart::Style::Bars, 30, 20);
    ASSERT_EQ(lines.size(), 20U);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 30U);
    EXPECT_NE(lines[0].find("Costs"), std::string::npos);
    const std::string& labels = lines.back();
    EXPECT_NE(labels.find("Janu"), std::string::npos) << labels;  // cut to its slot
    EXPECT_EQ(labels.find("January"), std::string::npos) << labels;
    // The zero line, and Feb's -300 below it: a bar's characters under the line holding it.
    int zeroLine = -1;
    for (int l = 0; l < 20; ++l)
        if (lines[std::size_t(l)].find(char(0xC4)) != std::string::npos) zeroLine = l;
    ASSERT_GT(zeroLine, 2);
    EXPECT_NE(lines[std::size_t(zeroLine + 1)].find(chart::BAR_FILLS[0]), std::string::npos);
    EXPECT_EQ(lines[std::size_t(zeroLine - 1)].find('-'), std::string::npos);

    const std::vector<std::string> sales =
        chart::DrawText(chart::MakeChart(s.sheet, chart::Along::Row, {1}), chart::Style::Lines, 40, 20);
    std::string all;
    for (const std::string& line : sales) all += line + "\n";
    EXPECT_NE(all.find('!'), std::string::npos) << all;  // the error of R&D
    int marks = 0;
    for (const char c : all) marks += c == chart::LINE_MARKS[0];
    EXPECT_EQ(marks, 2) << all;  // January and Apr: the blank is a gap

    const std::vector<std::string> two =
        chart::DrawText(chart::MakeChart(s.sheet, chart::Along::Row, {4, 5}, "Regions"), chart::Style::Bars, 60, 16);
    EXPECT_NE(two[1].find("North"), std::string::npos);
    EXPECT_NE(two[1].find(std::string(1, chart::BAR_FILLS[1]) + " South"), std::string::npos) << two[1];
}

// What an SVG document holds, as an XML parser reads it: every element's attributes, and texts.
struct SvgRead {
    std::vector<std::map<std::string, std::string>> bars;
    std::vector<std::string> texts;
    bool inText = false;
    bool wellFormed = false;
};

SvgRead ReadSvg(const std::string& svg) {
    SvgRead read;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &read);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& r = *static_cast<SvgRead*>(data);
            std::map<std::string, std::string> values;
            for (int i = 0; attributes[i] != nullptr; i += 2) values[attributes[i]] = attributes[i + 1];
            if (std::string(name) == "rect" && values["class"] == "bar") r.bars.push_back(values);
            if (std::string(name) == "text") {
                r.inText = true;
                r.texts.emplace_back();
            }
        },
        [](void* data, const XML_Char*) { static_cast<SvgRead*>(data)->inText = false; });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto& r = *static_cast<SvgRead*>(data);
        if (r.inText) r.texts.back().append(text, std::size_t(length));
    });
    read.wellFormed = XML_Parse(parser, svg.data(), int(svg.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return read;
}

TEST(ChartSvg, BarsAreInProportionAndTextsEscaped) {
    Sheet s;
    const chart::Chart costs = chart::MakeChart(s.sheet, chart::Along::Row, {2});
    const SvgRead read = ReadSvg(chart::DrawSvg(costs, chart::Style::Bars));
    ASSERT_TRUE(read.wellFormed);
    ASSERT_EQ(read.bars.size(), 4U);
    const std::vector<double> values = {800, -300, 900, 905};
    const double perUnit = std::stod(read.bars[0].at("height")) / values[0];
    for (std::size_t b = 0; b < values.size(); ++b)
        EXPECT_NEAR(std::stod(read.bars[b].at("height")), perUnit * std::fabs(values[b]), 0.02) << b;
    // The negative bar hangs from the zero line the others stand on.
    const double zero = std::stod(read.bars[0].at("y")) + std::stod(read.bars[0].at("height"));
    EXPECT_NEAR(std::stod(read.bars[1].at("y")), zero, 0.02);
    EXPECT_NE(std::find(read.texts.begin(), read.texts.end(), "R&D <2>"), read.texts.end());
    EXPECT_NE(std::find(read.texts.begin(), read.texts.end(), "Costs"), read.texts.end());
    // Lines: a polyline broken at the blank, the error marked, still well formed.
    const std::string lines = chart::DrawSvg(chart::MakeChart(s.sheet, chart::Along::Row, {1}), chart::Style::Lines);
    EXPECT_TRUE(ReadSvg(lines).wellFormed);
    EXPECT_NE(lines.find("class=\"error\""), std::string::npos);
}

}  // namespace
