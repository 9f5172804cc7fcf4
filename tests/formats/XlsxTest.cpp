// The workbook written for a sheet, read back from its archive: the cells, their values and texts,
// the number formats and the column widths.
#include "formats/Xlsx.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "model/Model.h"
#include "support/MessagePrinting.h"
#include "support/ZipMember.h"

namespace {

// A format code joins flag bits with a number of decimal places: FORMAT_CURRENCY |
// FORMAT_SEPARATORS | 2 becomes a dollar sign, grouped digits and two places. Code 0 means no
// format of its own and gives an empty string, so no decimals at all needs a code of its own,
// FORMAT_NO_PLACES. The percent sign is expected in quotes because a bare % in a workbook's format
// makes spreadsheet programs multiply the shown value by 100.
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
    // The cast makes a failure print the code as a number, whatever integer type FormatCode is.
    for (const Case& c : cases) EXPECT_EQ(formats::XlsxNumberFormat(c.format), c.numberFormat) << int(c.format);
}

// A small budget: its headings as texts where the exchange grid has them, its values as numbers in
// their formats, a comment as a text where it starts, its columns as wide as on screen.
TEST(Xlsx, HoldsTheExchangeGrid) {
    model::Model model{model::PoolSizes{}};
    model::Worksheet& sheet = model.sheet;
    // Rows come first, then columns, both counted from 1. In the grid written, three heading lines
    // and one column of row headings stand before the cells, so cell (row, column) goes to line
    // row + 3, one letter further right: (1, 1) is B4 and (2, 2) is C5.
    ASSERT_TRUE(sheet.growTo(2, 2, model::GrowPlace::CellArea));
    ASSERT_TRUE(sheet.storeRowHeading(1, "Sales"));
    ASSERT_TRUE(sheet.storeRowHeading(2, "Costs"));
    ASSERT_TRUE(sheet.storeColumnHeadings(1, {"Jan", "", ""}));
    ASSERT_TRUE(sheet.storeColumnHeadings(2, {"Feb", "", ""}));
    sheet.setCell(1, 1, decimal::parseDecimal("1200.5"));
    sheet.setCell(2, 2, decimal::parseDecimal("-3"));
    // Column 2 gets a format of its own, so that its cells need another style than those of column
    // 1, which follow the sheet's format.
    sheet.columns[2].format = decimal::FORMAT_SEPARATORS | 2;
    // The sheet grows again after its values are stored, so the checks of B4 and C5 below also
    // show that growing keeps them. The new third row holds nothing but the comment.
    ASSERT_TRUE(sheet.growTo(3, 2, model::GrowPlace::CellArea));
    ASSERT_TRUE(sheet.addComment(3, 1, "to be checked"));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(formats::WriteXlsx(sheet, bytes), message::Code());
    // Fatal if it fails, because the next check reads four bytes from the start of the vector.
    ASSERT_GT(bytes.size(), 4U);
    // These four bytes open a zip member's local header. An archive without members would begin
    // with another signature.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("PK\x03\x04", 4));
    // A workbook spreads a cell over several parts: t="s" marks a value that is an index into the
    // shared strings, and s="2" is an index, from 0, into the cell formats of the styles. Hence
    // the texts are looked for in one part, their addresses in another and the format codes in a
    // third.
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
    // C4 is Feb's cell in the Sales row, which was given no value.
    EXPECT_EQ(cells.find("r=\"C4\""), std::string::npos);  // a blank cell is not written
    EXPECT_NE(styles.find("formatCode=\"#,##0.00\""), std::string::npos) << styles;
    EXPECT_NE(cells.find("<col min=\"1\" max=\"1\""), std::string::npos);  // the row headings' width
}

// The same sheet gives the same workbook: the time inside is SOURCE_DATE_EPOCH's, or a fixed one.
TEST(Xlsx, TheSameSheetGivesTheSameBytes) {
    model::Model model{model::PoolSizes{}};
    model.sheet.growTo(1, 1, model::GrowPlace::CellArea);
    model.sheet.setCell(1, 1, decimal::parseDecimal("7"));
    // Writes the workbook anew at each call, so that the environment as it is at that moment
    // decides the time. It returns the 20 characters after the end of the opening tag, the length
    // of "1980-01-01T00:00:00Z". The tag is searched without its ">" because it may carry
    // attributes. An element that is missing gives an empty string, which fails the comparison.
    const auto created = [&] {
        std::vector<std::uint8_t> bytes;
        // A message code counts as false when there is no message, so this expects the writing to
        // succeed.
        EXPECT_FALSE(formats::WriteXlsx(model.sheet, bytes));
        const std::string core = testsupport::ZipMember(bytes, "docProps/core.xml");
        const std::size_t at = core.find("<dcterms:created");
        return at == std::string::npos ? std::string() : core.substr(core.find('>', at) + 1, 20);
    };
    const char* before = std::getenv("SOURCE_DATE_EPOCH");
    // Copied before the variable is changed, since setenv and unsetenv may make the text behind
    // the pointer invalid. Afterwards the pointer is only compared with nullptr.
    const std::string kept = before != nullptr ? before : "";
    // A value set by the surrounding build would otherwise decide the first result.
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(created(), "1980-01-01T00:00:00Z");
    // 86400 seconds are one day after the start of 1970, which gives the 2nd of January.
    setenv("SOURCE_DATE_EPOCH", "86400", 1);
    EXPECT_EQ(created(), "1970-01-02T00:00:00Z");
    // Later tests in the same process see the variable as it was, set or unset. The checks above
    // do not end the test when they fail, so this part is still reached.
    if (before != nullptr)
        setenv("SOURCE_DATE_EPOCH", kept.c_str(), 1);
    else
        unsetenv("SOURCE_DATE_EPOCH");
}

// ----- reading -----

const char* const PACKAGE_RELATIONSHIPS =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// Each sheet points to its part by r:id, which has to be looked up in the workbook's
// relationships. The order of the sheet elements makes "First" the one read when no sheet is
// chosen.
const char* const WORKBOOK =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
    R"(<sheet name="First" sheetId="1" r:id="rId7"/><sheet name="Second" sheetId="2" r:id="rId8"/></sheets></workbook>)";
// The second sheet's relationship stands before the first's, so a reader that took the first
// worksheet listed would open the wrong part. One target is relative to xl/ and the other starts
// at the root of the package, and the shared strings have an unusual file name, to be found by
// their type.
const char* const WORKBOOK_RELATIONSHIPS =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/other.xml"/>)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/first.xml"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>)"
    R"(</Relationships>)";
// Index 0 is "Jan". Index 1 is made of two runs, "Fe" and "b", which must be joined to "Feb",
// while the phonetic text in rPh must not be added to it.
const char* const STRINGS =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>Jan</t></si><si><r><t>Fe</t></r><r><rPr><b/></rPr><t>b</t></r><rPh><t>ignored</t></rPh></si></sst>)";
// Shared and inline texts, a formula's last result, a boolean, an error, a date's day number, cells
// without their addresses, and a second sheet that is not read.
const char* const FIRST_SHEET =
    R"(<?xml version="1.0"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
    R"(<x:row r="1"><x:c r="B1" t="s"><x:v>0</x:v></x:c><x:c r="C1" t="s"><x:v>1</x:v></x:c></x:row>)"
    R"(<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t>Sales</x:t></x:is></x:c><x:c r="B2"><x:f>1+0.5</x:f><x:v>1.5</x:v></x:c>)"
    R"(<x:c r="C2" t="b"><x:v>1</x:v></x:c></x:row>)"
    R"(<x:row><x:c t="str"><x:f>"Co"&amp;"sts"</x:f><x:v>Costs</x:v></x:c><x:c t="e"><x:v>#DIV/0!</x:v></x:c><x:c s="3"><x:v>45000</x:v></x:c></x:row>)"
    R"(</x:sheetData></x:worksheet>)";

// Packs the parts above into an archive, with the first sheet replaceable so that a test can
// damage that part alone. The second sheet holds a single 9 in Z9, easy to tell from anything in
// the first.
std::vector<std::uint8_t> SmallWorkbook(const std::string& firstSheet = FIRST_SHEET) {
    return testsupport::ZipArchive(
        {{"_rels/.rels", PACKAGE_RELATIONSHIPS},
         {"xl/workbook.xml", WORKBOOK},
         {"xl/_rels/workbook.xml.rels", WORKBOOK_RELATIONSHIPS},
         {"xl/strings.xml", STRINGS},
         {"xl/worksheets/first.xml", firstSheet},
         {"xl/worksheets/other.xml",
          "<worksheet><sheetData><row r=\"9\"><c r=\"Z9\"><v>9</v></c></row></sheetData></worksheet>"}});
}

TEST(XlsxReading, TakesTheFirstSheetsCellsOfEveryKind) {
    model::Model model{model::PoolSizes{}};
    const model::Worksheet& sheet = model.sheet;
    formats::LeftOut leftOut;
    ASSERT_EQ(formats::ReadXlsx(SmallWorkbook(), model.sheet, {}, &leftOut), message::Code());
    ASSERT_EQ(sheet.rowCount, 2);
    ASSERT_EQ(sheet.columnCount, 2);
    EXPECT_EQ(sheet.lineText(1, 1), "Jan");
    EXPECT_EQ(sheet.lineText(2, 1), "Feb");
    EXPECT_EQ(model.memory.text.text(sheet.rows[1].heading), "Sales");
    EXPECT_EQ(model.memory.text.text(sheet.rows[2].heading), "Costs");
    EXPECT_EQ(sheet.cellAt(1, 1), decimal::parseDecimal("1.5"));
    // The boolean true is read as the number 1.
    EXPECT_EQ(sheet.cellAt(1, 2), decimal::parseDecimal("1"));
    EXPECT_TRUE(sheet.cellAt(2, 1).isError());
    // The cell names style 3, but this workbook has no styles part, so its number is expected just
    // as it stands.
    EXPECT_EQ(sheet.cellAt(2, 2), decimal::parseDecimal("45000"));
    EXPECT_EQ(leftOut.texts, 0);
}

// A workbook of one sheet whose parts are given: the worksheet's rows, and the workbook's own
// properties (its date system).
std::vector<std::uint8_t> OneSheetWorkbook(const std::string& rows, const std::string& workbookProperties = "",
                                           const std::string& styles = "") {
    std::string relationships =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/first.xml"/>)"
        R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>)";
    // The relationship and the part itself, added further down, depend on the same condition, so
    // that the workbook never points to styles it does not hold.
    if (!styles.empty())
        relationships +=
            R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    relationships += "</Relationships>";
    // These elements carry no namespace, while FIRST_SHEET writes them with the prefix x. Both
    // have to be read, so elements must be recognised by their local names.
    std::vector<std::pair<std::string, std::string>> parts = {
        {"_rels/.rels", PACKAGE_RELATIONSHIPS},
        {"xl/workbook.xml", "<workbook>" + workbookProperties +
                                R"(<sheets><sheet name="A" sheetId="1" r:id="rId7" xmlns:r="r"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", relationships},
        {"xl/strings.xml", STRINGS},
        {"xl/worksheets/first.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}};
    if (!styles.empty()) parts.emplace_back("xl/styles.xml", styles);
    return testsupport::ZipArchive(parts);
}

// Dates of every kind are day numbers of the 1900 numbering: an ISO date cell, and a number shown
// as a date in a workbook whose dates count from 1904. Numbers kept as texts are numbers, counted.
TEST(XlsxReading, DatesOfEveryKindAndNumbersKeptAsTexts) {
    const std::string table =
        R"(<row r="1"><c r="B1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
        R"(<row r="2"><c r="A2" t="inlineStr"><is><t>Sales</t></is></c>)"
        R"(<c r="B2" t="d"><v>2021-01-01T12:00:00</v></c><c r="C2" t="d"><v>1900-02-28</v></c></row>)"
        R"(<row r="3"><c r="A3" t="inlineStr"><is><t>Costs</t></is></c>)"
        R"(<c r="B3" t="inlineStr"><is><t>4210</t></is></c><c r="C3" t="str"><v>100000.00</v></c></row>)"
        R"(<row r="4"><c r="A4" t="inlineStr"><is><t>Dated</t></is></c>)"
        R"(<c r="B4" s="1"><v>42000</v></c><c r="C4" s="0"><v>42000</v></c></row>)";
    // A cell's s counts the xf entries from 0, here in the opposite order to the numFmt entries:
    // s="1" is the date format, s="0" is "[Red]0.00". The d in the colour's name must not be taken
    // for a day, nor the quoted word "Day" for part of the date.
    const std::string styles =
        R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="&quot;Day&quot; dd/mm/yyyy"/>)"
        R"(<numFmt numFmtId="165" formatCode="[Red]0.00"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="165"/><xf numFmtId="164"/></cellXfs></styleSheet>)";
    // Only B4 may differ between the two rounds. The two numberings are 1462 days apart, so 42000
    // counted from 1904 is 43462 in the 1900 numbering. ISO dates name their day themselves and
    // come out alike in both.
    for (const bool from1904 : {false, true}) {
        SCOPED_TRACE(from1904);
        model::Model model{model::PoolSizes{}};
        formats::LeftOut leftOut;
        ASSERT_EQ(formats::ReadXlsx(OneSheetWorkbook(table, from1904 ? R"(<workbookPr date1904="1"/>)" : "", styles),
                                    model.sheet, {}, &leftOut),
                  message::Code());
        const model::Worksheet& sheet = model.sheet;
        ASSERT_EQ(sheet.rowCount, 3);
        EXPECT_EQ(sheet.cellAt(1, 1), decimal::parseDecimal("44197.5"));  // 2021-01-01 noon
        // 31 days of January and 28 of February. The 1900 numbering counts a 29th of February that
        // year as day 60, so later dates are one higher than a plain count of days, but this one
        // is not.
        EXPECT_EQ(sheet.cellAt(1, 2), decimal::parseDecimal("59"));       // before the 29th of February 1900
        EXPECT_EQ(sheet.cellAt(2, 1), decimal::parseDecimal("4210"));
        EXPECT_EQ(sheet.cellAt(2, 2), decimal::parseDecimal("100000"));
        // The texts 4210 and 100000.00. As they became numbers, they do not count among the texts
        // left out.
        EXPECT_EQ(leftOut.numbersFromTexts, 2);
        EXPECT_EQ(leftOut.texts, 0);
        // A date shown as one moves to the 1900 numbering; a number in another format stays.
        EXPECT_EQ(sheet.cellAt(3, 1), decimal::parseDecimal(from1904 ? "43462" : "42000"));
        EXPECT_EQ(sheet.cellAt(3, 2), decimal::parseDecimal("42000"));
    }
}

// A workbook protected by a password is a compound file holding an encrypted package.
TEST(XlsxReading, AWorkbookProtectedByAPasswordSaysSo) {
    // The signature of a compound file, followed by zeros up to byte 512, where the name is
    // placed.
    std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    compound.resize(512, '\0');
    // Names in a compound file are UTF-16, low byte first, so each letter is followed by a zero
    // byte: 16 letters make 32 bytes.
    for (const char c : std::string("EncryptedPackage")) compound += std::string{c, '\0'};
    compound.resize(2048, '\0');
    model::Model model{model::PoolSizes{}};
    EXPECT_EQ(formats::ReadXlsx({reinterpret_cast<const std::uint8_t*>(compound.data()), compound.size()}, model.sheet,
                                {}, nullptr),
              message::Code(message::Message::WorkbookEncrypted));
    // Overwrites exactly the 32 bytes of the name and keeps the length and the signature, so the
    // name alone decides between the two messages.
    compound.replace(512, 32, 32, '\0');  // another compound file: an old workbook, say
    EXPECT_EQ(formats::ReadXlsx({reinterpret_cast<const std::uint8_t*>(compound.data()), compound.size()}, model.sheet,
                                {}, nullptr),
              message::Code(message::Message::NotXlsx));
    EXPECT_EQ(message::Text(message::Message::WorkbookEncrypted), "Workbook is protected by a password");
}

TEST(XlsxReading, AWorkbookWithPartsMissingOrOfTheWrongKindIsRefused) {
    // B1 asks for shared string 5, but STRINGS has only 0 and 1. The whole workbook is refused,
    // rather than the one cell left blank.
    const std::string texts = R"(<row r="1"><c r="B1" t="s"><v>5</v></c></row><row r="2"><c r="B2"><v>1</v></c></row>)";
    model::Model model{model::PoolSizes{}};
    EXPECT_EQ(formats::ReadXlsx(OneSheetWorkbook(texts), model.sheet, {}, nullptr),
              message::Code(message::Message::NotXlsx));
    // The sheet's part exists and its relationship leads to it, but the type is that of a chart
    // sheet, which has no cells to read.
    const std::vector<std::pair<std::string, std::string>> chartSheet = {
        {"_rels/.rels", PACKAGE_RELATIONSHIPS},
        {"xl/workbook.xml",
         R"(<workbook><sheets><sheet name="A" sheetId="1" r:id="rId7" xmlns:r="r"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/></Relationships>)"},
        {"xl/chartsheets/sheet1.xml", "<chartsheet/>"}};
    EXPECT_EQ(formats::ReadXlsx(testsupport::ZipArchive(chartSheet), model.sheet, {}, nullptr),
              message::Code(message::Message::NotXlsx));
    // Both refused readings used the same model, which must still look like one never read into.
    // The row count is compared with a new model's, so the test does not depend on what a new
    // sheet starts with.
    const model::Model fresh{model::PoolSizes{}};
    EXPECT_EQ(model.sheet.rowCount, fresh.sheet.rowCount);
    EXPECT_EQ(model.sheet.columnCount, 0);
}

// What a workbook repeats does not make the reading keep more: a cell given a hundred thousand
// times is kept once, and texts made large by an entity are refused past what any sheet shows.
TEST(XlsxReading, RepeatsAreBoundedByTheSheet) {
    // Row 2 is left open here, so that the loop can add its cells, and is closed after it.
    std::string rows =
        R"(<row r="1"><c r="B1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>Sales</t></is></c>)";
    for (int i = 0; i < 100000; ++i) rows += R"(<c r="B2"><v>)" + std::to_string(i) + "</v></c>";
    rows += "</row>";
    model::Model model{model::PoolSizes{}};
    ASSERT_EQ(formats::ReadXlsx(OneSheetWorkbook(rows), model.sheet, {}, nullptr), message::Code());
    EXPECT_EQ(model.sheet.cellAt(1, 1), decimal::parseDecimal("99999"));  // the last one given

    // Each of the 70000 strings is 19 characters of XML but stands for 1000, so about 1.3 MB of
    // markup becomes 70 million characters. A limit on the size of the part alone would not notice
    // this; the expanded text has to be counted.
    std::string strings =
        R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY k ")" + std::string(1000, 'x') + R"(">]><sst>)";
    for (int i = 0; i < 70000; ++i) strings += "<si><t>&k;</t></si>";
    strings += "</sst>";
    const std::vector<std::uint8_t> book =
        testsupport::ZipArchive({{"_rels/.rels", PACKAGE_RELATIONSHIPS},
                                 {"xl/workbook.xml", WORKBOOK},
                                 {"xl/_rels/workbook.xml.rels", WORKBOOK_RELATIONSHIPS},
                                 {"xl/strings.xml", strings},
                                 {"xl/worksheets/first.xml", FIRST_SHEET}});
    EXPECT_EQ(formats::ReadXlsx(book, model.sheet, {}, nullptr), message::Code(message::Message::WorkbookTooLarge));
}

// A workbook of several sheets: another sheet is read by its name or its number.
TEST(XlsxReading, AnotherSheetIsChosenByItsNameOrNumber) {
    // A name matches whatever its case, and a number is the sheet's place in the workbook, counted
    // from 1.
    for (const char* choice : {"Second", "second", "2"}) {
        model::Model model{model::PoolSizes{}};
        // With no heading lines and no row headings chosen, the cells stay in place, so Z9 is row
        // 9, column 26. Left to be worked out, the layout could start at the first filled cell
        // instead.
        ASSERT_EQ(formats::ReadXlsx(SmallWorkbook(), model.sheet, {0, false}, nullptr, choice), message::Code())
            << choice;
        EXPECT_EQ(model.sheet.cellAt(9, 26), decimal::parseDecimal("9")) << choice;
    }
    model::Model model{model::PoolSizes{}};
    EXPECT_EQ(formats::ReadXlsx(SmallWorkbook(), model.sheet, {}, nullptr, "Third"),
              message::Code(message::Message::NoSuchWorksheet));
    // The workbook has two sheets, so 3 is neither a place nor a name in it.
    EXPECT_EQ(formats::ReadXlsx(SmallWorkbook(), model.sheet, {}, nullptr, "3"),
              message::Code(message::Message::NoSuchWorksheet));
}

// What is no workbook, or a damaged or hostile one, gives a message and leaves an empty sheet.
TEST(XlsxReading, RefusesDamagedAndHostileArchives) {
    const std::vector<std::uint8_t> good = SmallWorkbook();
    // Two MB of spaces between two elements leave the XML well formed, so the size is the only
    // thing wrong with this part.
    const std::string hugeWorkbook =
        std::string(WORKBOOK).insert(std::string(WORKBOOK).find("<sheets>"), std::string(std::size_t(2) << 20, ' '));
    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
        message::Message expected;
    };
    // Most cases spoil one stage of the reading: finding the archive's directory, which a zip
    // keeps at its end and the first half therefore lacks, then the workbook part, then the
    // sheet's part, then its XML. The last archive also lacks the workbook's relationships, yet
    // the message about size is expected, so the limit must apply while the workbook part is
    // unpacked.
    const std::vector<Case> cases = {
        {"a zip signature and nothing more", {'P', 'K', 3, 4, 'x', 'y'}, message::Message::NotXlsx},
        {"the first half of a workbook",
         {good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)},
         message::Message::NotXlsx},
        {"an archive of other files", testsupport::ZipArchive({{"notes.txt", "hello"}}), message::Message::NotXlsx},
        {"a workbook part that is not XML", testsupport::ZipArchive({{"xl/workbook.xml", "<workbook><sheets><sheet"}}),
         message::Message::NotXlsx},
        {"a sheet the workbook names but the archive lacks",
         testsupport::ZipArchive({{"_rels/.rels", PACKAGE_RELATIONSHIPS},
                                  {"xl/workbook.xml", WORKBOOK},
                                  {"xl/_rels/workbook.xml.rels", WORKBOOK_RELATIONSHIPS}}),
         message::Message::NotXlsx},
        {"a sheet that ends inside a cell", SmallWorkbook("<worksheet><sheetData><row><c><v>1"),
         message::Message::NotXlsx},
        {"a workbook part that unpacks to 2 MB",
         testsupport::ZipArchive({{"_rels/.rels", PACKAGE_RELATIONSHIPS}, {"xl/workbook.xml", hugeWorkbook}}),
         message::Message::WorkbookTooLarge},
    };
    const model::Model fresh{model::PoolSizes{}};
    for (const Case& c : cases) {
        // A new model for each case, so that nothing kept from one refusal can affect the next.
        model::Model model{model::PoolSizes{}};
        EXPECT_EQ(formats::ReadXlsx(c.bytes, model.sheet, {}), message::Code(c.expected)) << c.what;
        EXPECT_EQ(model.sheet.rowCount, fresh.sheet.rowCount) << c.what;
        EXPECT_EQ(model.sheet.columnCount, fresh.sheet.columnCount) << c.what;
    }
}

}  // namespace
