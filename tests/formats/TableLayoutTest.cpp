// Other programs' tables placed with their column names and row names, and this program's own
// exchange grid placed as before.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "formats/Csv.h"
#include "formats/Exchange.h"
#include "formats/ExchangeFiles.h"
#include "formats/Ods.h"
#include "formats/Xlsx.h"
#include "model/Model.h"
#include "support/MessagePrinting.h"

namespace {

const std::string DATA = std::string(TABU_TEST_DATA_DIR) + "exchange/";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a file of the fixtures as another program's table.
message::Code ReadTable(const std::string& name, model::Worksheet& sheet, formats::LeftOut& leftOut,
                        const formats::LayoutChoice& choice = {}) {
    const std::string bytes = ReadFile(DATA + name);
    if (name.ends_with(".csv")) {
        formats::CsvOptions options;
        options.layout = choice;
        return formats::ReadCsv(bytes, sheet, options, &leftOut);
    }
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    if (name.ends_with(".xlsx")) return formats::ReadXlsx(data, sheet, choice, &leftOut);
    if (name.ends_with(".ods")) return formats::ReadOds(data, sheet, choice, &leftOut);
    formats::MemoryBlocks blocks(data);
    return name.ends_with(".dif") ? formats::ReadDif(blocks, sheet, &leftOut, &choice)
                                  : formats::ReadSylk(blocks, sheet, &leftOut, &choice);
}

std::string RowHeading(const model::Model& model, int row) {
    return model.memory.text.text(model.sheet.rows[std::size_t(row)].heading);
}

struct HeaderRowTable : testing::TestWithParam<const char*> {};

// "Item,Q1,Q2,Note" over three rows of fruit, as CSV and as Gnumeric and LibreOffice write it in DIF,
// SYLK and XLSX: the first line names the columns, the first column the rows; the two texts among the
// values are left out and counted.
TEST_P(HeaderRowTable, KeepsItsColumnAndRowNames) {
    model::Model model{model::PoolSizes{}};
    formats::LeftOut leftOut;
    ASSERT_EQ(ReadTable(GetParam(), model.sheet, leftOut), message::Code());
    const model::Worksheet& sheet = model.sheet;
    ASSERT_EQ(sheet.columnCount, 3);
    ASSERT_EQ(sheet.rowCount, 3);
    EXPECT_EQ(sheet.lineText(1, 1), "Q1");
    EXPECT_EQ(sheet.lineText(2, 1), "Q2");
    EXPECT_EQ(sheet.lineText(3, 1), "Note");
    EXPECT_EQ(RowHeading(model, 1), "Apples");
    EXPECT_EQ(RowHeading(model, 3), "Plums");
    EXPECT_EQ(sheet.cellAt(1, 1), decimal::parseDecimal("2"));
    EXPECT_EQ(sheet.cellAt(2, 1), decimal::parseDecimal("4.5"));
    EXPECT_EQ(sheet.cellAt(2, 2), decimal::parseDecimal("-1"));
    EXPECT_TRUE(sheet.cellAt(3, 1).isBlank());
    EXPECT_EQ(sheet.cellAt(3, 2), decimal::parseDecimal("7"));
    EXPECT_EQ(leftOut.texts, 2);
    // The same table as a report has it, under a title and two columns in: the title is counted.
    EXPECT_EQ(leftOut.textsAbove, std::string(GetParam()).starts_with("offset") ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeaderRowTable,
                         testing::Values("header.csv", "header.gnumeric.dif", "header.gnumeric.slk",
                                         "header.libreoffice.dif", "header.libreoffice.slk", "header.gnumeric.xlsx",
                                         "header.libreoffice.xlsx", "offset.csv", "offset.gnumeric.dif",
                                         "offset.gnumeric.slk", "offset.libreoffice.dif", "offset.libreoffice.slk",
                                         "offset.gnumeric.xlsx", "offset.libreoffice.xlsx", "header.gnumeric.ods",
                                         "header.libreoffice.ods", "offset.gnumeric.ods", "offset.libreoffice.ods"));

// "Łódź €" and "Tōkyō" over "Zürich" and "Kraków", as CSV and as both peers write it: the letters the
// code page lacks are written in their nearest form, the rest kept. (Gnumeric's SYLK has lost them
// already: it writes "?".)
struct LettersTable : testing::TestWithParam<const char*> {};

TEST_P(LettersTable, KeepsWhatTheCodePageHolds) {
    model::Model model{model::PoolSizes{}};
    formats::LeftOut leftOut;
    ASSERT_EQ(ReadTable(GetParam(), model.sheet, leftOut), message::Code());
    EXPECT_EQ(model.sheet.lineText(1, 1),
              "L\xa2"
              "dz EUR");
    EXPECT_EQ(model.sheet.lineText(2, 1), "Tokyo");
    EXPECT_EQ(RowHeading(model, 1), "Z\x81rich");
    EXPECT_EQ(RowHeading(model, 2), "Krak\xa2w");
    EXPECT_EQ(model.sheet.cellAt(2, 2), decimal::parseDecimal("4.5"));
    EXPECT_EQ(leftOut.charactersChanged, 5);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LettersTable,
                         testing::Values("letters.csv", "letters.gnumeric.dif", "letters.gnumeric.xlsx",
                                         "letters.libreoffice.dif", "letters.libreoffice.slk",
                                         "letters.libreoffice.xlsx", "letters.gnumeric.ods",
                                         "letters.libreoffice.ods"));

// Dates and date-times as CSV, and as both peers write them (Gnumeric's DIF rounds them to the
// digits shown, so it is left out): day numbers under their names.
struct DatesTable : testing::TestWithParam<const char*> {};

TEST_P(DatesTable, AreDayNumbers) {
    model::Model model{model::PoolSizes{}};
    formats::LeftOut leftOut;
    ASSERT_EQ(ReadTable(GetParam(), model.sheet, leftOut), message::Code());
    EXPECT_EQ(model.sheet.lineText(1, 1), "Begun");
    EXPECT_EQ(RowHeading(model, 2), "Repair");
    EXPECT_EQ(model.sheet.cellAt(1, 1), decimal::parseDecimal("44200"));
    EXPECT_EQ(model.sheet.cellAt(1, 2), decimal::parseDecimal("44197.423726852"));
    EXPECT_EQ(model.sheet.cellAt(2, 1), decimal::parseDecimal("36525"));
    EXPECT_EQ(model.sheet.cellAt(2, 2), decimal::parseDecimal("36526.75"));
    EXPECT_EQ(leftOut.texts, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DatesTable,
                         testing::Values("dates.csv", "dates.gnumeric.slk", "dates.gnumeric.xlsx",
                                         "dates.libreoffice.dif", "dates.libreoffice.slk", "dates.libreoffice.xlsx",
                                         "dates.gnumeric.ods", "dates.libreoffice.ods"));

// What is worked out from a table, and what the user's choice overrides.
TEST(TableLayout, IsWorkedOutFromTheTableUnlessChosen) {
    struct Case {
        std::string csv;
        formats::LayoutChoice choice;
        formats::TableLayout layout;
    };
    const std::vector<Case> cases = {
        {",,\r\n,,\r\n,Jan,Feb\r\nSales,1,2\r\n", {}, {3, true}},        // this program's own grid
        {",Jan,Feb\r\nSales,1,2\r\n", {}, {1, true}},                    // an empty corner, one line
        {"Item,Jan,Feb\r\nSales,1,2\r\n", {}, {1, true}},                // column names first
        {"Region,Year,Jan\r\n,,Q1\r\nNorth,1,2\r\n", {}, {2, true}},     // two lines without numbers
        {"1,2,3\r\n4,5,6\r\n", {}, {0, false}},                          // numbers only
        {"Jan,Feb\r\n1,2\r\n3,4\r\n", {}, {1, false}},                   // names over numbers
        {"a,b\r\nc,d\r\n", {}, {1, true}},                               // texts only
        {"1,2,3\r\n4,5,6\r\n", {1, true}, {1, true}},                    // both chosen
        {"Item,Jan\r\nSales,1\r\n", {0, std::nullopt}, {0, true}},       // the heading lines chosen
        {"Item,Jan\r\nSales,1\r\n", {std::nullopt, false}, {1, false}},  // the row headings chosen
        {"Item,Jan\r\nApples,\r\nPears,5\r\n", {}, {1, true}},           // a row without values is no heading line
        // Tables that start further in: the blank lines and columns before them do not count.
        {",,,\r\n,,,\r\n,,Item,Jan\r\n,,Sales,1\r\n", {}, {1, true, 3, 3}},
        {",,,\r\n,,Item,Jan\r\n,,Sales,1\r\n,,Costs,2\r\n,,Other,3\r\n", {}, {1, true, 2, 3}},
        // Numbers alone one column in: in CSV this program's grid without row headings looks the same.
        {",Jan,Feb\r\n,1,2\r\n", {}, {2, true, 1, 1}},
        {"Sales 2026,,\r\n,,\r\nItem,Jan,Feb\r\nSales,1,2\r\n", {}, {1, true, 3, 1}},  // under a title
        {"Sales 2026,,\r\n,,\r\n,Jan,Feb\r\nSales,1,2\r\n", {}, {1, true, 3, 1}},      // the corner empty
        {",,\r\n,,\r\n,,\r\n,,\r\nSales,1,2\r\n", {}, {3, true, 1, 1}},                // this program's, no headings
        {",,,\r\n,,Item,Jan\r\n,,Sales,1\r\n", {1, false}, {1, false, 1, 1}},          // chosen whole: in place
    };
    for (const Case& c : cases) {
        model::Model model{model::PoolSizes{}};
        model::Worksheet& sheet = model.sheet;
        formats::StartExchangeRead(sheet);
        formats::GridPlacer placer(sheet, c.choice);
        // The fields, one line at a time (no field of these is quoted).
        std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
        for (const char ch : c.csv) {
            if (ch == '\r') continue;
            if (ch == ',')
                lines.back().emplace_back();
            else if (ch == '\n')
                lines.emplace_back(1);
            else
                lines.back().back() += ch;
        }
        lines.pop_back();
        for (std::size_t r = 0; r < lines.size(); ++r)
            for (std::size_t k = 0; k < lines[r].size(); ++k)
                if (placer.accepts(int(r) + 1, int(k) + 1)) placer.placeField(int(r) + 1, int(k) + 1, lines[r][k]);
        ASSERT_EQ(placer.finish(true, nullptr), message::Code()) << c.csv;
        EXPECT_EQ(placer.layout(), c.layout) << c.csv;
    }
}

// A report as exported: a title, a blank line, then the table two columns in. The table keeps
// its names; the title has no heading line to go to and is counted, as is the table's corner.
TEST(TableLayout, ATableUnderATitleAndFurtherInKeepsItsNames) {
    std::string csv = "Fruit sales 2026,,,\r\n,,,\r\n,,Item,Q1,Q2\r\n,,Apples,10,20\r\n,,Pears,5,6.5\r\n";
    for (int column = 1; column <= 69; ++column) csv.insert(csv.find("Q2") + 2, ",c");  // 71 columns in all
    model::Model model{model::PoolSizes{}};
    formats::LeftOut leftOut;
    ASSERT_EQ(formats::ReadCsv(csv, model.sheet, formats::CsvOptions{}, &leftOut), message::Code());
    ASSERT_EQ(model.sheet.rowCount, 2);
    EXPECT_EQ(model.sheet.lineText(1, 1), "Q1");
    EXPECT_EQ(RowHeading(model, 1), "Apples");
    EXPECT_EQ(RowHeading(model, 2), "Pears");
    EXPECT_EQ(model.sheet.cellAt(2, 2), decimal::parseDecimal("6.5"));
    EXPECT_EQ(model.sheet.lineText(model::MAX_COLUMNS, 1), "c") << "the columns further in still fit";
    EXPECT_EQ(leftOut.columns, 1);
    EXPECT_EQ(leftOut.textsAbove, 1);
    EXPECT_EQ(leftOut.cornerTexts, 1);
    EXPECT_NE(formats::LeftOutNotice(leftOut).find("1 text above the table left out"), std::string::npos);
}

// More lines than the sheet takes: what is left out depends on the layout found.
TEST(TableLayout, CountsWhatIsLeftOutAfterTheLayout) {
    std::string csv = "Item,Amount\r\n";
    for (int row = 1; row <= 260; ++row) csv += "R" + std::to_string(row) + "," + std::to_string(row) + "\r\n";
    model::Model model{model::PoolSizes{}};
    formats::LeftOut leftOut;
    ASSERT_EQ(formats::ReadCsv(csv, model.sheet, formats::CsvOptions{}, &leftOut), message::Code());
    EXPECT_EQ(model.sheet.rowCount, 255);
    EXPECT_EQ(leftOut.rows, 5);  // one heading line, 260 rows: the last five
}

}  // namespace
