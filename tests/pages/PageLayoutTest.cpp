/*
 * Lays out small sheets as printed pages and checks the resulting lines: their number, their
 * width, and where headings, rows, variables and formulas land. A test fills a sheet through
 * LayoutSheet, picks its PageSettings and gets the pages from a PageLayout built on the spot, so
 * sheet changes must be made before the pages are asked for. Exact positions are counted from the
 * margins of a page without smaller margins. Golden files cover whole printouts, and a run of
 * random sheets checks the limits that hold for whatever prints.
 */
#include "pages/PageLayout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "support/EditedSheet.h"

namespace {

using testing_support::EditedSheet;

// Kept apart from testing::Test so that a test can make further sheets of its own, as the margin
// test and the random trials do.
struct LayoutSheet : EditedSheet {
    // `rows` rows of two values under the columns Jan and Feb.
    void Build(int rows, int columns = 2) {
        std::vector<std::string> headings;
        for (int r = 1; r <= rows; ++r) headings.push_back("Row " + std::to_string(r));
        Rows(headings);
        std::vector<std::string> names;
        for (int c = 1; c <= columns; ++c) names.push_back("C" + std::to_string(c));
        Columns(names);
        // Every value in row r is r itself. The tests find rows by the text "Row " and columns by
        // "C1", so these heading texts must stay as they are.
        for (int r = 1; r <= rows; ++r) Values(r, std::vector<std::string>(std::size_t(columns), std::to_string(r)));
    }
    std::vector<pages::Page> Pages(const pages::PageSettings& settings) {
        return pages::PageLayout(Sheet(), settings).Pages();
    }
    // A length of 0 stands for one continuous page. Being static, it can be called without a
    // sheet, as the test of printed views does.
    static pages::PageSettings Settings(int lines, int width = 80) {
        pages::PageSettings settings;
        settings.linesPerPage = lines;
        settings.pageWidth = width;
        return settings;
    }
    static std::string Trim(const std::string& line) { return std::string(model::Trim(line)); }
};

struct Layout : testing::Test, LayoutSheet {};

// Golden pages, checked by eye once and kept as files: a page, its frame, two column blocks
// across with group headings, formulas and variables.
TEST_F(Layout, PrintsAsTheGoldenFilesShow) {
    // Besides ordinary rows there is one with an empty heading and no values, and one whose
    // heading is a line of equals signs, so the golden files cover these as well.
    Rows({"Sales", "Costs", "", "Profit", "===="});
    Columns({"Jan", "Feb", "Mar", "Apr", "Total"});
    Sheet().headingLineCount = 2;
    Sheet().storeGroupHeading(2, 1, 3, "First quarter", [](int, int, int) { return false; });
    Values(1, {"1200", "1350", "1280", "1410", "5240"});
    Values(2, {"800", "840", "910", "905", "3455"});
    Values(4, {"400", "510", "370", "505", "1785"});
    RowFormula(4, "Sales - Costs");
    ColumnFormula(5, "@Total");
    Sheet().stripWidths[0] = 14;  // as the Formulas screen makes it for "Sales - Costs"
    Sheet().addComment(3, 2, "costs rose in March");
    Sheet().variableCount = 2;
    Sheet().variables[1].name = Text().store("Rate");
    Sheet().variables[1].value = decimal::parseDecimal("5");
    Sheet().variables[2].name = Text().store("Years");
    Sheet().variables[2].value = decimal::parseDecimal("3");
    // Each lambda is called at once to fill in its settings. None captures anything, which works
    // because Settings is static.
    const std::pair<const char*, pages::PageSettings> cases[] = {
        {"plain.txt",
         [] {
             pages::PageSettings settings = Settings(0);
             settings.headings = {"Budget 1987", "Head office"};
             return settings;
         }()},
        {"across.txt",
         [] {
             pages::PageSettings settings = Settings(30, 44);
             settings.formulas = true;
             settings.variables = true;
             return settings;
         }()},
    };
    for (const auto& [file, settings] : cases) {
        std::string printed;
        for (const pages::Page& page : Pages(settings))
            for (const std::string& line : page.lines) printed += line + "\n";
        // Binary mode keeps line ends as stored, so the comparison is byte for byte. The directory
        // is joined to "print/" without a separator and has to end in one itself. A file that
        // cannot be opened gives an empty text, which fails against anything printed.
        std::ifstream in(std::string(TABU_TEST_DATA_DIR) + "print/" + file, std::ios::binary);
        std::ostringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(printed, golden.str()) << file;
    }
}

TEST(ControlCodes, EveryNumberFromOneTo255IsAByte) {
    EXPECT_EQ(pages::ControlCodeBytes("27,69"), "\x1b\x45");
    // 0 and 300 lie outside 1 to 255 and are dropped without spoiling the 7 after them.
    EXPECT_EQ(pages::ControlCodeBytes("0,300,7"), "\x07");
    // A space, a semicolon and even a letter only separate the numbers: 27, 15 and 12 become 1b,
    // 0f and 0c.
    EXPECT_EQ(pages::ControlCodeBytes("27 15;x12"), "\x1b\x0f\x0c");
    EXPECT_EQ(pages::ControlCodeBytes(""), "");
}

TEST_F(Layout, NoPageLengthPrintsOneContinuousPageFramedOnce) {
    Build(3);
    pages::PageSettings settings = Settings(0);
    settings.headings = {"Budget"};
    const std::vector<pages::Page> pages = Pages(settings);
    // Fatal, as is the check of the line count, because the lines below are read by index.
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string>& lines = pages[0].lines;
    // 3 blanks, the heading, 2 blanks, the column heading, the rule, 3 rows, 2 blanks, the number, 3 blanks.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(Trim(lines[3]), "Budget");
    // The heading is centred on the page width: "Budget" has 6 characters, so (80 - 6) / 2 = 37
    // spaces stand before it.
    EXPECT_EQ(lines[3].find("Budget"), std::size_t((80 - 6) / 2));
    EXPECT_NE(lines[6].find("C1"), std::string::npos);
    EXPECT_NE(lines[7].find("---"), std::string::npos);
    EXPECT_EQ(Trim(lines[8]).substr(0, 5), "Row 1");
    EXPECT_EQ(Trim(lines[10]).substr(0, 5), "Row 3");
    EXPECT_EQ(Trim(lines[13]), "Page 1");
    // Compared untrimmed: a blank line has to be empty, not filled with spaces.
    for (const int blank : {0, 1, 2, 4, 5, 11, 12, 14, 15, 16}) EXPECT_EQ(lines[std::size_t(blank)], "") << blank;
}

TEST_F(Layout, EveryPageHasTheLinesPerPage) {
    Build(120);
    const std::vector<pages::Page> pages = Pages(Settings(66));
    ASSERT_GE(pages.size(), 2u);
    // The last page is held to this too, so a page that runs out of rows is filled up to 66 lines.
    for (const pages::Page& page : pages) EXPECT_EQ(page.lines.size(), 66u);
    int rows = 0;
    // Each line that starts with a row heading adds one, so a row lost or repeated at a page break
    // would change the sum.
    for (const pages::Page& page : pages)
        for (const std::string& line : page.lines) rows += Trim(line).starts_with("Row ");
    EXPECT_EQ(rows, 120);
}

// A page takes 66 - 13 fixed lines = 53 rows; 56 rows print on one page with smaller margins.
TEST_F(Layout, ThreeRowsOverAPageShareItsMargins) {
    // The 13 fixed lines are 3 top blanks, 2 blanks after the page headings, the column heading,
    // the rule, 2 blanks, the page number and 3 bottom blanks. 56 rows are 3 more than 53 and
    // still share one page; 57 rows, 4 more, need a second.
    Build(56);
    const std::vector<pages::Page> pages = Pages(Settings(66));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lines.size(), 66u);
    EXPECT_EQ(Trim(pages[0].lines[2 + 1]).substr(0, 2), "C1");  // 2 top blanks, 1 after the headings
    LayoutSheet more;
    more.Build(57);
    EXPECT_EQ(more.Pages(Settings(66)).size(), 2u);
}

TEST_F(Layout, PagesGoAcrossFirstAndAreNumberedByBlock) {
    // 60 rows are more than the 56 one page can hold, and 12 columns do not fit a width of 60, so
    // there are at least two pages down and two across, hence four or more.
    Build(60, 12);
    const std::vector<pages::Page> pages = Pages(Settings(66, 60));
    ASSERT_GE(pages.size(), 4u);
    const auto numberOf = [](const pages::Page& page) {
        for (const std::string& line : page.lines)
            if (Trim(line).starts_with("Page ")) return Trim(line);
        // Both returns must give a std::string, since the lambda's return type is deduced from
        // them. A page without a number gives an empty text, which fails the comparisons below.
        return std::string();
    };
    EXPECT_EQ(numberOf(pages[0]), "Page 1-1");
    EXPECT_EQ(numberOf(pages[1]), "Page 1-2");
    // The last page is also the last block across, and blocks count from 1, so its block number is
    // how many blocks there are. With pages counted from 0, that same number is the index of the
    // first page of the second row of pages.
    const int blocks = pages.back().columnBlock;
    EXPECT_EQ(numberOf(pages[std::size_t(blocks)]), "Page 2-1");
    for (const pages::Page& page : pages)
        for (const std::string& line : page.lines) EXPECT_LE(line.size(), 60u);
}

TEST_F(Layout, RefusesPagesTooNarrowOrTooShort) {
    Build(3);
    // A default Code means the settings are accepted. 240 is the widest page allowed and 241 is
    // refused; a length of 10 is too short, while 0 passes because it sets no length.
    const std::pair<pages::PageSettings, message::Code> cases[] = {
        {Settings(66, 241), message::Message::MaximumPageWidth},
        {Settings(66, 240), message::Code()},
        {Settings(66, 20), message::Message::PageWidthTooNarrow},
        {Settings(10), message::Message::PageTooShort},
        {Settings(0), message::Code()},
    };
    for (const auto& [settings, expected] : cases)
        EXPECT_EQ(pages::PageLayout(Sheet(), settings).Check().message, expected)
            << settings.linesPerPage << "x" << settings.pageWidth;
}

TEST_F(Layout, TwelveVariablesTakeFiveLinesOfThreeColumnsWhenTheyFit) {
    Build(2);
    Sheet().variableCount = 12;
    // The count is set by hand, so entries 1 to 12 all have to be filled in here.
    for (int v = 1; v <= 12; ++v) {
        Sheet().variables[std::size_t(v)].name = Text().store("Rate" + std::to_string(v));
        Sheet().variables[std::size_t(v)].value = decimal::parseDecimal(std::to_string(v));
    }
    pages::PageSettings settings = Settings(0);
    settings.variables = true;
    const std::vector<std::string> wide = Pages(settings)[0].lines;
    // Variables run down the columns: 1 to 5, 6 to 10, then 11 and 12, so the first line shows 1,
    // 6 and 11. That line has index 5, after 3 top blanks and 2 more. The space in "Rate1 " keeps
    // Rate11 from matching.
    EXPECT_NE(wide[5].find("Rate1 "), std::string::npos);
    EXPECT_NE(wide[5].find("Rate6"), std::string::npos);
    EXPECT_NE(wide[5].find("Rate11"), std::string::npos);
    EXPECT_NE(wide[9].find("Rate5"), std::string::npos);
    EXPECT_EQ(wide[10], "");
    settings.pageWidth = 40;
    const std::vector<std::string> narrow = Pages(settings)[0].lines;
    EXPECT_NE(narrow[5].find("Rate7"), std::string::npos);  // two columns of six
    EXPECT_EQ(narrow[5].find("Rate11"), std::string::npos);
}

TEST_F(Layout, FormulasPrintInTheirStrips) {
    Build(2);
    RowFormula(2, "Row 1 * 2");
    // Wide enough for the strip's title "-Formulas-" of 10 characters and for the formula of 9.
    Sheet().stripWidths[0] = 11;
    pages::PageSettings settings = Settings(0);
    settings.formulas = true;
    const std::vector<std::string> lines = Pages(settings)[0].lines;
    EXPECT_NE(lines[5].find("-Formulas-"), std::string::npos);
    EXPECT_NE(lines[5].find(">"), std::string::npos);
    bool found = false;
    // Both texts must be on one line, which shows the formula beside its own row. The formula
    // itself contains "Row 1", so the row is recognized by "Row 2".
    for (const std::string& line : lines)
        found = found || (line.find("Row 1 * 2") != std::string::npos && line.find("Row 2") != std::string::npos);
    EXPECT_TRUE(found);
}

// Random sheets and options: whatever prints keeps to the page's width and length.
TEST(PageLayoutProperty, EveryLineFitsThePageAndEveryPageItsLength) {
    // The standard fixes the numbers this generator gives for a seed, and they are reduced with %
    // instead of a library distribution, whose results may differ between libraries. A failing
    // trial therefore comes back under the same number, as long as the order of the draws is kept.
    std::mt19937 random(20261216);
    int printed = 0;  // trials whose options could print at all
    for (int trial = 0; trial < 150; ++trial) {
        LayoutSheet sheet;
        const int rows = int(random() % 70) + 1;
        const int columns = int(random() % 14) + 1;
        sheet.Build(rows, columns);
        model::Worksheet& ws = sheet.Sheet();
        // Starts at row 1 and moves on by 1 to 7 rows. A row given "----" loses its "Row " heading
        // and is not counted below.
        for (int r = 1; r <= rows; r += int(random() % 7) + 1) {
            if (random() % 4 == 0) ws.storeRowHeading(r, "----");
            if (random() % 3 == 0) sheet.RowFormula(r, std::string(random() % 60, 'x'));
        }
        for (int c = 1; c <= columns; ++c)
            if (random() % 3 == 0) ws.writeCell(1, c, decimal::parseDecimal(std::string(random() % 12 + 1, '9')));
        if (random() % 3 == 0) ws.addComment(int(random() % rows) + 1, 1, std::string(random() % 90 + 1, 'c'));
        ws.variableCount = int(random() % 8);
        for (int v = 1; v <= ws.variableCount; ++v) {
            // The length may be 0, so variables without a name are printed too.
            ws.variables[std::size_t(v)].name = sheet.Text().store(std::string(random() % 12, 'v'));
            ws.variables[std::size_t(v)].value = decimal::parseDecimal(std::to_string(random() % 100000));
        }
        pages::PageSettings settings;
        // 40 to 239, which stays below the maximum width of 240. The length is 0 in about a
        // quarter of the trials and otherwise 20 to 119.
        settings.pageWidth = int(random() % 200) + 40;
        settings.linesPerPage = random() % 4 == 0 ? 0 : int(random() % 100) + 20;
        settings.formulas = random() % 2 == 0;
        settings.variables = random() % 2 == 0;
        settings.pageNumbers = random() % 2 == 0;
        // Up to 99 characters, so the heading can be longer than the page is wide and must still
        // keep to it.
        if (random() % 2 == 0) settings.headings = {std::string(random() % 100, 'h')};
        const pages::PageLayout layout(ws, settings);
        // Settings that Check refuses are no failure here. The count of trials that got past it is
        // tested at the end.
        if (layout.Check().message) continue;
        ++printed;
        int printedRows = 0;
        for (const pages::Page& page : layout.Pages()) {
            if (settings.linesPerPage > 0) {
                EXPECT_EQ(int(page.lines.size()), settings.linesPerPage) << trial;
            }
            for (const std::string& line : page.lines) {
                EXPECT_LE(int(line.size()), settings.pageWidth) << trial << ": " << line;
                // Only the first block across is counted, so a row is not counted again for the
                // columns printed on further pages.
                printedRows += page.columnBlock == 1 && line.find("Row ") != std::string::npos;
            }
        }
        EXPECT_GE(printedRows, 1) << trial;
    }
    // Without this the test would pass even if Check refused every trial.
    EXPECT_GT(printed, 50);
}

}  // namespace

namespace {

// A view printed is laid out in its own order, the sheet left as the screen shows it: a value a
// comment comes to lie over in the view prints blank but stays in the sheet.
TEST(ViewPrinted, BlanksWhatACommentCoversThereWithoutTouchingTheSheet) {
    EditedSheet sheet;
    sheet.Rows({"Sales"});
    sheet.Columns({"Jan", "Feb", "Mar"});
    sheet.Values(1, {"", "", "4242"});
    // The comment has 12 characters and starts at Jan. In the full sheet it stops short of Mar,
    // but with Feb left out Mar moves up next to Jan and comes to lie under it.
    ASSERT_TRUE(sheet.Sheet().addComment(1, 1, "twelve chars"));
    model::ViewRecord& view = sheet.Sheet().views[1];
    view.setName("NoFeb");
    view.setColumnMark(2, model::MARK_EXCLUDED);
    // The record was filled in directly, so the count has to be raised by hand.
    sheet.Sheet().viewCount = 1;
    const auto printed = [&](const model::DisplayOrder& order) {
        std::string text;
        for (const pages::Page& page : pages::PageLayout(sheet.Sheet(), LayoutSheet::Settings(60), order).Pages())
            for (const std::string& line : page.lines) text += line + "\n";
        return text;
    };
    EXPECT_NE(printed(sheet.Sheet().displayOrderOf(0)).find("4,242"), std::string::npos);
    // Looks for "42", not "4,242", so that a value covered only in part would be found by its last
    // digits.
    EXPECT_EQ(printed(sheet.Sheet().displayOrderOf(1)).find("42"), std::string::npos) << "not even its end";
    EXPECT_EQ(sheet.Cell(1, 3), decimal::parseDecimal("4242"));
    // The order is passed to the layout as an argument, so printing a view does not make it the
    // current one.
    EXPECT_EQ(sheet.Sheet().currentView, 0);
}

}  // namespace
