// The chart screen (Shift-F5) through the real program loop: what it shows at 80x25 and in a larger
// window, its keys, and the way back.
#include <gtest/gtest.h>

#include <string>

#include "support/EditedSheet.h"
#include "support/TempDir.h"

namespace {

using testing_support::EditedSheet;

void Budget(EditedSheet& f) {
    f.Rows({"Sales", "Costs", "Regions", "  North", "  South"});
    f.Columns({"Jan", "Feb", "Mar", "Apr"});
    f.Values(1, {"1200", "1350", "", "1410"});
    f.Values(2, {"800", "-840", "910", "905"});
    f.Values(4, {"10", "20", "30", "40"});
    f.Values(5, {"5", "5", "5", "5"});
}

// The screen when the keys ran out, in the program's characters as they show.
std::string ScreenAfter(EditedSheet& sheet, const std::string& keys) {
    sheet.Edit(keys);
    return sheet.run.Screen().text();
}

TEST(ChartScreen, ShowsTheRowOverTheColumnHeadings) {
    EditedSheet sheet;
    Budget(sheet);
    const std::string screen = ScreenAfter(sheet, "Shift-F5");
    EXPECT_NE(screen.find("Sales"), std::string::npos) << screen;
    for (const char* label : {"Jan", "Feb", "Mar", "Apr"}) EXPECT_NE(screen.find(label), std::string::npos) << label;
    EXPECT_NE(screen.find("1,600"), std::string::npos) << screen;     // a round step, in the sheet's format
    EXPECT_NE(screen.find("\u2588"), std::string::npos) << screen;    // bars of blocks
    EXPECT_EQ(screen.find("Headings"), std::string::npos) << screen;  // the grid is gone
    EXPECT_NE(sheet.run.Text(24).find("Esc: back"), std::string::npos);
}

TEST(ChartScreen, EscOrShiftF5GoesBackWhereTheCursorWas) {
    for (const char* back : {"Esc", "Shift-F5"}) {
        EditedSheet sheet;
        Budget(sheet);
        const std::string screen = ScreenAfter(sheet, std::string("Down Tab Shift-F5 \"l\" ") + back);
        EXPECT_NE(screen.find("Headings"), std::string::npos) << back << "\n" << screen;
        EXPECT_EQ(sheet.run.program->DesignEditor()->row(), 2) << back;
        EXPECT_EQ(sheet.run.program->DesignEditor()->column(), 2) << back;
    }
}

TEST(ChartScreen, LinesNegativeValuesAndAGroupsRows) {
    EditedSheet costs;
    Budget(costs);
    const std::string lines = ScreenAfter(costs, "Down Shift-F5 \"l\"");
    EXPECT_NE(lines.find('*'), std::string::npos) << lines;
    EXPECT_NE(lines.find("-1,000"), std::string::npos) << lines;  // the axis reaches below zero
    EditedSheet group;
    Budget(group);
    const std::string regions = ScreenAfter(group, "Down Down Left Shift-F5");
    EXPECT_NE(regions.find("Regions"), std::string::npos) << regions;
    EXPECT_NE(regions.find("North"), std::string::npos) << regions;  // the legend
    EXPECT_NE(regions.find("South"), std::string::npos) << regions;
    EditedSheet column;
    Budget(column);
    const std::string april = ScreenAfter(column, "Up Tab Tab Tab Shift-F5");
    EXPECT_NE(april.find("Apr"), std::string::npos) << april;
    EXPECT_NE(april.find("Costs"), std::string::npos) << april;  // the rows are its labels
}

// A larger window: the chart takes all of it, its keys on the last line.
TEST(ChartScreen, FillsALargerWindow) {
    EditedSheet sheet;
    sheet.run.terminal->resize({132, 43});
    Budget(sheet);
    sheet.Edit("Shift-F5");
    EXPECT_NE(sheet.run.Screen().rowText(42).find("Esc: back"), std::string::npos);
    EXPECT_NE(sheet.run.Screen().rowText(41).find("Apr"), std::string::npos) << sheet.run.Screen().text();
    EXPECT_EQ(sheet.run.Screen().rowText(0).find("Sales"), std::size_t(63));  // centred in 132
}

TEST(ChartScreen, F1GivesItsHelpAndTheChartComesBack) {
    EditedSheet sheet;
    Budget(sheet);
    std::string help;
    sheet.run.terminal->setBeforeEachKey([&] {
        if (sheet.run.terminal->screenText().find("Help: Chart") != std::string::npos) help = "shown";
    });
    const std::string screen = ScreenAfter(sheet, "Shift-F5 F1 Esc");
    EXPECT_EQ(help, "shown");
    EXPECT_NE(sheet.run.Text(24).find("Esc: back"), std::string::npos) << screen;
}

// P prints through the print options (here to a file); S writes an SVG beside the sheet.
TEST(ChartScreen, PrintsAndSavesAsSvg) {
    testing_support::TempDir dir;
    EditedSheet sheet;
    Budget(sheet);
    sheet.run.program->PrintSettings().printTo = dir / "chart.txt";
    sheet.run.program->Shell().WorkingCopyName = dir / "PLAN.TAB";
    sheet.Edit("Shift-F5 \"p\" \"s\"");
    const std::string printed = dir.read("chart.txt");
    EXPECT_NE(printed.find("Sales"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Apr"), std::string::npos) << printed;
    const std::string svg = dir.read("PLAN-Sales.svg");
    EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(sheet.run.Text(24).find("Chart saved as " + (dir / "PLAN-Sales.svg")), std::string::npos)
        << sheet.run.Text(24);
}

TEST(ChartScreen, RefusesAPlaceWithoutALine) {
    EditedSheet sheet;
    Budget(sheet);
    sheet.Edit("Shift-F9 Shift-F5");
    EXPECT_EQ(sheet.Message(), "Chart works on a row or a column with a heading");
}

}  // namespace
