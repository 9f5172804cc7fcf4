// The workbook written for a sheet, read back from its archive: the cells, their values and texts,
// the number formats and the column widths.
#include "formats/Xlsx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "model/Model.h"
#include "support/MessagePrinting.h"
#include "support/ZipMember.h"

namespace {

TEST(Xlsx, NumberFormatsAreTheCellFormatsOwn) {
    struct Case {
        decimal::FormatCode format;
        std::string numberFormat;
    };
    const std::vector<Case> cases = {
        {0, ""},
        {decimal::FORMAT_NO_PLACES, "0"},
        {2, "0.00"},
        {decimal::FORMAT_SEPARATORS | decimal::FORMAT_NO_PLACES, "#,##0"},
        {decimal::FORMAT_CURRENCY | decimal::FORMAT_SEPARATORS | 2, "\"$\"#,##0.00"},
        {decimal::FORMAT_PERCENT | 1, "0.0\"%\""},
    };
    for (const Case& c : cases) EXPECT_EQ(formats::XlsxNumberFormat(c.format), c.numberFormat) << int(c.format);
}

// A small budget: its headings as texts where the exchange grid has them, its values as numbers in
// their formats, a comment as a text where it starts, its columns as wide as on screen.
TEST(Xlsx, HoldsTheExchangeGrid) {
    model::Model model{model::PoolSizes{}};
    model::Worksheet& sheet = model.sheet;
    ASSERT_TRUE(sheet.growTo(2, 2, model::GrowPlace::CellArea));
    ASSERT_TRUE(sheet.storeRowHeading(1, "Sales"));
    ASSERT_TRUE(sheet.storeRowHeading(2, "Costs"));
    ASSERT_TRUE(sheet.storeColumnHeadings(1, {"Jan", "", ""}));
    ASSERT_TRUE(sheet.storeColumnHeadings(2, {"Feb", "", ""}));
    sheet.setCell(1, 1, decimal::parseDecimal("1200.5"));
    sheet.setCell(2, 2, decimal::parseDecimal("-3"));
    sheet.columns[2].format = decimal::FORMAT_SEPARATORS | 2;
    ASSERT_TRUE(sheet.growTo(3, 2, model::GrowPlace::CellArea));
    ASSERT_TRUE(sheet.addComment(3, 1, "to be checked"));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(formats::WriteXlsx(sheet, bytes), message::Code());
    ASSERT_GT(bytes.size(), 4U);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("PK\x03\x04", 4));
    const std::string cells = testsupport::ZipMember(bytes, "xl/worksheets/sheet1.xml");
    const std::string strings = testsupport::ZipMember(bytes, "xl/sharedStrings.xml");
    const std::string styles = testsupport::ZipMember(bytes, "xl/styles.xml");
    ASSERT_FALSE(cells.empty());
    for (const char* text : {"Sales", "Costs", "Jan", "Feb", "to be checked"})
        EXPECT_NE(strings.find(text), std::string::npos) << text;
    EXPECT_NE(cells.find("<c r=\"B6\" t=\"s\">"), std::string::npos) << cells;  // the comment where it starts
    // Jan in the sheet's own format, Feb in its column's.
    EXPECT_NE(cells.find("<c r=\"B4\" s=\"1\"><v>1200.5</v></c>"), std::string::npos) << cells;
    EXPECT_NE(cells.find("<c r=\"C5\" s=\"2\"><v>-3</v></c>"), std::string::npos) << cells;
    EXPECT_EQ(cells.find("r=\"C4\""), std::string::npos);  // a blank cell is not written
    EXPECT_NE(styles.find("formatCode=\"#,##0.00\""), std::string::npos) << styles;
    EXPECT_NE(cells.find("<col min=\"1\" max=\"1\""), std::string::npos);  // the row headings' width
}

}  // namespace
