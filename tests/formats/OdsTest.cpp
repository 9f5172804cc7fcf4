// ODS documents: the document written for a sheet, read back from its archive; documents as other
// programs write them, every kind of cell, repeats, merged cells, choices of table and refusals.
#include "formats/Ods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "model/Model.h"
#include "support/MessagePrinting.h"
#include "support/ZipMember.h"

namespace {

// OpenFormula puts cell references in brackets with a point before them, turns the commas between
// arguments into semicolons and puts of:= in front.
TEST(OdsFormula, IsTheWorkbookFormulaInOpenFormulaNotation) {
    struct Case {
        const char* cellFormula;
        const char* openFormula;
    };
    // The cases also hold what must not be taken for a cell: the names Tax, _A1 and Growth.rate,
    // functions such as TRUNC, and the E-07 of a number. A range shares one pair of brackets, and
    // the $ signs stay behind the point, as in [.$B$4].
    const std::vector<Case> cases = {
        {"B4-B5", "of:=[.B4]-[.B5]"},
        {"SUM(B4:B8)", "of:=SUM([.B4:.B8])"},
        {"SUM(B4:B9,B12,AA300)", "of:=SUM([.B4:.B9];[.B12];[.AA300])"},
        {"$B$4*Tax+_A1", "of:=[.$B$4]*Tax+_A1"},
        {"NPV(0.1,B4:D4)+B4", "of:=NPV(0.1;[.B4:.D4])+[.B4]"},
        {"PMT(0.01,TRUNC(B7),-(B8+1))", "of:=PMT(0.01;TRUNC([.B7]);-([.B8]+1))"},
        {"1.5E-07*C9/100", "of:=1.5E-07*[.C9]/100"},
        {"Growth.rate*(1+B4)", "of:=Growth.rate*(1+[.B4])"},
    };
    for (const Case& c : cases) EXPECT_EQ(formats::OpenFormula(c.cellFormula), c.openFormula) << c.cellFormula;
}

// A small budget: headings as texts, values as numbers in their formats, blanks kept in a row
// heading.
model::Model& SmallBudget(model::Model& model) {
    // The model passed in is filled and returned, so a caller can go on to its sheet in the same
    // line. Row 3 and cell 2,1 stay empty; one test later puts a comment at 3,1.
    model::Worksheet& sheet = model.sheet;
    EXPECT_TRUE(sheet.growTo(3, 2, model::GrowPlace::CellArea));
    EXPECT_TRUE(sheet.storeRowHeading(1, "Sales"));
    EXPECT_TRUE(sheet.storeRowHeading(2, "Costs &  fees"));
    EXPECT_TRUE(sheet.storeColumnHeadings(1, {"Jan", "", ""}));
    EXPECT_TRUE(sheet.storeColumnHeadings(2, {"Feb", "", ""}));
    sheet.setCell(1, 1, decimal::parseDecimal("1200.5"));
    sheet.setCell(1, 2, decimal::parseDecimal("1300"));
    sheet.setCell(2, 2, decimal::parseDecimal("-3"));
    // One number holds both the flags and, combined with them, the count of decimals, here 2. The
    // number style looked for in the written document shows the three parts: the $ sign, two
    // places and grouping.
    sheet.columns[2].format = decimal::FORMAT_SEPARATORS | decimal::FORMAT_CURRENCY | 2;
    return model;
}

// The budget written with a formula and its cached value, read back as the same table; a comment is
// a text where it starts.
TEST(Ods, HoldsTheWorkbookGridWithFormulas) {
    model::Model model{model::PoolSizes{}};
    model::Worksheet& sheet = SmallBudget(model).sheet;
    std::vector<std::uint8_t> bytes;
    // The writer asks this for a formula; false means that the cell has none. Only cell 1,2
    // answers true, and its text is given in the workbook's notation, which the writer turns into
    // [.B4]+100.
    const auto formulaOf = [](int row, int column, std::string& formula) {
        if (row != 1 || column != 2) return false;
        formula = "B4+100";
        return true;
    };
    ASSERT_EQ(formats::WriteOds(sheet, bytes, formulaOf), message::Code());
    // The mimetype first and stored, where a reader of the first bytes finds it.
    const std::string start(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 200));
    EXPECT_TRUE(formats::IsOdsStart(start));
    EXPECT_EQ(testsupport::ZipMember(bytes, "mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    EXPECT_NE(testsupport::ZipMember(bytes, "META-INF/manifest.xml").find(R"(manifest:full-path="content.xml")"),
              std::string::npos);
    const std::string content = testsupport::ZipMember(bytes, "content.xml");
    // Pieces are looked for instead of comparing the whole document, so other parts of it may
    // change freely. The two blanks before fees become a text:s element, because plain runs of
    // blanks in a paragraph collapse to one. The value 1300 beside the formula is the one stored
    // in the cell; the writer does not calculate it.
    for (
        const char* part : {
            R"(<text:p>Jan</text:p>)",
            R"(<text:p>Costs &amp;<text:s text:c="2"/>fees</text:p>)",
            R"(office:value-type="float" office:value="1200.5")",
            R"(table:formula="of:=[.B4]+100" office:value-type="float" office:value="1300")",
            R"(<number:text>$</number:text><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>)",
            R"(style:column-width=)",
        })
        EXPECT_NE(content.find(part), std::string::npos) << part << "\n" << content;

    // Read back, it is the same table.
    model::Model back{model::PoolSizes{}};
    // No formula is supplied in this direction: cell 1,2 must come back with its stored 1300. The
    // heading checks that the blanks written as an element are blanks again.
    ASSERT_EQ(formats::ReadOds(bytes, back.sheet, {}), message::Code());
    EXPECT_EQ(back.sheet.lineText(1, 1), "Jan");
    EXPECT_EQ(back.memory.text.text(back.sheet.rows[2].heading), "Costs &  fees");
    EXPECT_EQ(back.sheet.cellAt(1, 1), decimal::parseDecimal("1200.5"));
    EXPECT_EQ(back.sheet.cellAt(1, 2), decimal::parseDecimal("1300"));
    EXPECT_EQ(back.sheet.cellAt(2, 2), decimal::parseDecimal("-3"));

    // The angle brackets would break the XML if written as they are, so the text also tests the
    // escaping.
    ASSERT_TRUE(sheet.addComment(3, 1, "to be <checked>"));
    ASSERT_EQ(formats::WriteOds(sheet, bytes, formulaOf), message::Code());
    EXPECT_NE(testsupport::ZipMember(bytes, "content.xml").find(R"(<text:p>to be &lt;checked&gt;</text:p>)"),
              std::string::npos);
}

TEST(Ods, TheSameSheetGivesTheSameBytesAndVariablesAreNamed) {
    model::Model model{model::PoolSizes{}};
    model::Worksheet& sheet = SmallBudget(model).sheet;
    model::VariableEntry tax;
    // A percentage is held as the number shown, 20, and is written as the fraction it stands for:
    // 20 / 100 = 0.2 in the named expression.
    tax.value = decimal::parseDecimal("20");
    tax.format = decimal::FORMAT_PERCENT;
    ASSERT_TRUE(sheet.loadVariable(1, tax, "Tax"));
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    ASSERT_EQ(formats::WriteOds(sheet, first), message::Code());
    ASSERT_EQ(formats::WriteOds(sheet, second), message::Code());
    // Equal bytes mean that nothing which differs from one writing to the next, such as the time
    // of day, gets into the archive.
    EXPECT_EQ(first, second);
    EXPECT_NE(
        testsupport::ZipMember(first, "content.xml")
            .find(
                R"(<table:named-expression table:name="Tax" table:base-cell-address="$Sheet1.$A$1" table:expression="of:=0.2"/>)"),
        std::string::npos);
}

const char* const MIMETYPE = "application/vnd.oasis.opendocument.spreadsheet";

// A document of the tables given (their rows' XML), as a peer writes it.
std::vector<std::uint8_t> Document(const std::vector<std::pair<std::string, std::string>>& tables,
                                   const std::string& manifest = "") {
    // The table namespace is bound to the prefix t, unlike the table: prefix the writer uses. A
    // reader that compared prefixes and not namespaces would find no tables here.
    std::string content = R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content)"
                          R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
                          R"( xmlns:t="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
                          R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
                          R"( xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0">)"
                          R"(<office:body><office:spreadsheet>)";
    // Names and rows go in as they are, so a caller must escape them: the name Second & last has
    // to be given with &amp;.
    for (const auto& [name, rows] : tables) content += R"(<t:table t:name=")" + name + R"(">)" + rows + "</t:table>";
    content += "</office:spreadsheet></office:body></office:document-content>";
    // The mimetype stays the first member, where a look at the start of the archive expects it.
    // The manifest is added only when given, since the reader does without one.
    std::vector<std::pair<std::string, std::string>> parts = {{"mimetype", MIMETYPE}, {"content.xml", content}};
    if (!manifest.empty()) parts.emplace_back("META-INF/manifest.xml", manifest);
    return testsupport::ZipArchive(parts, true);
}

// The attributes follow the element's name directly, so a text that is not empty has to begin with
// a blank.
std::string Row(const std::string& cells, const std::string& attributes = "") {
    return "<t:table-row" + attributes + ">" + cells + "</t:table-row>";
}

// A cell with its paragraph only. The text is not escaped, so it must be valid XML already.
std::string TextCell(const std::string& text) {
    return R"(<t:table-cell office:value-type="string"><text:p>)" + text + "</text:p></t:table-cell>";
}

// A cell with a value and no paragraph, so the reader cannot lean on the text shown.
std::string NumberCell(const std::string& number) {
    return R"(<t:table-cell office:value-type="float" office:value=")" + number + R"("/>)";
}

// Every kind of cell a document holds, under a table's prefix of its own choosing (namespaces
// decide, not prefixes).
TEST(OdsReading, EveryKindOfCell) {
    const std::string number = R"(<t:table-cell office:value-type="float" office:value=")";
    const std::string rows =
        Row("<t:table-cell/>" + TextCell("Jan") + TextCell("Feb") + TextCell("Mar")) +
        Row(TextCell("Sales") + number + R"(1.5E3"><text:p>1,500</text:p></t:table-cell>)" +
            R"(<t:table-cell office:value-type="percentage" office:value="0.25"/>)" +
            R"(<t:table-cell office:value-type="currency" office:currency="EUR" office:value="-12.5"/>)") +
        Row(TextCell("Dated") + R"(<t:table-cell office:value-type="date" office:date-value="2021-01-01T12:00:00"/>)" +
            R"(<t:table-cell office:value-type="time" office:time-value="PT10H10M10S"/>)" +
            R"(<t:table-cell office:value-type="boolean" office:boolean-value="true"/>)") +
        Row(std::string(
                R"(<t:table-cell office:value-type="string"><text:p>Net <text:span>of</text:span><text:s text:c="2"/>tax</text:p></t:table-cell>)") +
            R"(<t:table-cell t:formula="of:=1/0" office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#DIV/0!</text:p></t:table-cell>)" +
            R"(<t:table-cell t:formula="of:=[.Z1]" office:value-type="string"><text:p>Err:502</text:p></t:table-cell>)" +
            R"(<t:table-cell office:value-type="string"><text:p>4210</text:p><office:annotation><text:p>99</text:p></office:annotation></t:table-cell>)") +
        Row(std::string(
                R"(<t:table-cell office:value-type="string"><text:p>Two</text:p><text:p>lines</text:p></t:table-cell>)") +
            R"(<t:table-cell t:number-columns-spanned="2" office:value-type="float" office:value="7"/>)" +
            R"(<t:covered-table-cell office:value-type="float" office:value="8"/>)");
    model::Model model{model::PoolSizes{}};
    // Counts what the reader changed or dropped. The checks at the end of the test compare both
    // the counts and the sentence made from them.
    formats::LeftOut leftOut;
    ASSERT_EQ(formats::ReadOds(Document({{"Plan", rows}}), model.sheet, {}, &leftOut), message::Code());
    const model::Worksheet& sheet = model.sheet;
    ASSERT_EQ(sheet.rowCount, 4);
    EXPECT_EQ(sheet.lineText(3, 1), "Mar");
    EXPECT_EQ(sheet.cellAt(1, 1), decimal::parseDecimal("1500"));
    EXPECT_EQ(sheet.cellAt(1, 2), decimal::parseDecimal("0.25"));
    EXPECT_EQ(sheet.cellAt(1, 3), decimal::parseDecimal("-12.5"));
    // Noon is half a day, so this is day 44197 plus 0.5. The time alone is only the fraction: 10 *
    // 3600 + 10 * 60 + 10 = 36610 seconds of 86400, kept to 14 digits.
    EXPECT_EQ(sheet.cellAt(2, 1), decimal::parseDecimal("44197.5"));
    EXPECT_EQ(sheet.cellAt(2, 2), decimal::parseDecimal("0.42372685185185"));
    EXPECT_EQ(sheet.cellAt(2, 3), decimal::parseDecimal("1"));
    // The span is joined without a break, and the element with a count of 2 gives two blanks.
    EXPECT_EQ(model.memory.text.text(sheet.rows[3].heading), "Net of  tax");
    // Both are errors although typed as strings. One is marked as an error by an extra attribute,
    // the other only has a formula and the text Err:502.
    EXPECT_TRUE(sheet.cellAt(3, 1).isError());
    EXPECT_TRUE(sheet.cellAt(3, 2).isError());
    EXPECT_EQ(sheet.cellAt(3, 3), decimal::parseDecimal("4210"));  // the annotation is no part of it
    // Two paragraphs become one line with a blank between them, which counts as one heading
    // changed in the notice.
    EXPECT_EQ(model.memory.text.text(sheet.rows[4].heading), "Two lines");
    EXPECT_EQ(sheet.cellAt(4, 1), decimal::parseDecimal("7"));
    // The covered cell still takes up its column, so its 8 belongs to cell 4,2. It is counted and
    // not placed, as it would add a number the document does not show.
    EXPECT_TRUE(sheet.cellAt(4, 2).isBlank());  // hidden under the merged cell
    EXPECT_EQ(leftOut.textsCut, 1);
    EXPECT_EQ(leftOut.numbersFromTexts, 1);
    EXPECT_EQ(leftOut.hidden, 1);
    EXPECT_EQ(formats::LeftOutNotice(leftOut),
              "1 heading made one line of at most 25 characters; 1 number kept as texts read as numbers; 1 cell "
              "hidden under merged cells left out");
}

// Real documents repeat empty rows and columns to a million; a repeated row or cell that holds
// something is placed as far as the grid reaches, and what lies beyond is reported, at once.
TEST(OdsReading, RepeatsAreExpandedOnlyAsFarAsTheGrid) {
    // The heading row and the last row hold long repeats of nothing, which must neither widen nor
    // lengthen the sheet. The two rows between hold values: three rows of three fives, then a
    // million rows of 16000 ones. Expanded in full, that would be 16 thousand million cells.
    const std::string rows =
        Row("<t:table-cell/>" + TextCell("Q1") + R"(<t:table-cell t:number-columns-repeated="16380"/>)") +
        Row(TextCell("Same") +
                R"(<t:table-cell t:number-columns-repeated="3" office:value-type="float" office:value="5"/>)",
            R"( t:number-rows-repeated="3")") +
        Row(TextCell("Wide") +
                R"(<t:table-cell t:number-columns-repeated="16000" office:value-type="float" office:value="1"/>)",
            R"( t:number-rows-repeated="1000000")") +
        Row(R"(<t:table-cell t:number-columns-repeated="1024"/>)", R"( t:number-rows-repeated="1048000")");
    model::Model model{model::PoolSizes{}};
    formats::LeftOut leftOut;
    ASSERT_EQ(formats::ReadOds(Document({{"Big", rows}}), model.sheet, {}, &leftOut), message::Code());
    const model::Worksheet& sheet = model.sheet;
    EXPECT_EQ(sheet.rowCount, model::MAX_ROWS);
    EXPECT_EQ(sheet.columnCount, model::MAX_COLUMNS);
    // The repeats of rows and cells multiply: one cell element fills all nine places. Column 4 of
    // these rows stays blank, though the rows below are wider.
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 3; ++column) EXPECT_EQ(sheet.cellAt(row, column), decimal::parseDecimal("5"));
    EXPECT_TRUE(sheet.cellAt(1, 4).isBlank());
    EXPECT_EQ(sheet.cellAt(model::MAX_ROWS, model::MAX_COLUMNS), decimal::parseDecimal("1"));
    // Below the heading line, three rows and a million; the empty rows after them are nothing.
    EXPECT_EQ(leftOut.rows, 3 + 1000000 - model::MAX_ROWS);
    // Counted by the widest row and once for the whole grid, not again for each of the million
    // rows. The 16380 empty cells beside Q1 do not count.
    EXPECT_EQ(leftOut.columns, 16000 - model::MAX_COLUMNS);
}

TEST(OdsReading, ATableIsChosenByItsNameOrNumber) {
    // The two tables differ only in their one value, so cell 1,1 tells which table was read.
    const std::vector<std::uint8_t> document = Document(
        {{"First", Row("<t:table-cell/>" + TextCell("A")) + Row(TextCell("x") + NumberCell("1"))},
         {"Second &amp; last", Row("<t:table-cell/>" + TextCell("B")) + Row(TextCell("y") + NumberCell("2"))}});
    // The names come back with their entities resolved, in the order of the document.
    EXPECT_EQ(formats::OdsSheetNames(document), (std::vector<std::string>{"First", "Second & last"}));
    // An empty choice takes the first table, a number counts from 1, and a name matches in
    // capitals or small letters alike.
    for (const auto& [choice, expected] : std::vector<std::pair<std::string, std::string>>{
             {"", "1"}, {"2", "2"}, {"SECOND & LAST", "2"}, {"first", "1"}}) {
        model::Model model{model::PoolSizes{}};
        ASSERT_EQ(formats::ReadOds(document, model.sheet, {}, nullptr, choice), message::Code()) << choice;
        EXPECT_EQ(model.sheet.cellAt(1, 1), decimal::parseDecimal(expected)) << choice;
    }
    model::Model model{model::PoolSizes{}};
    // With two tables the number 3 finds none, and that has a message of its own instead of
    // falling back on the first.
    EXPECT_EQ(formats::ReadOds(document, model.sheet, {}, nullptr, "3"),
              message::Code(message::Message::NoSuchWorksheet));
}

// A flat document is the content alone, as one XML file.
TEST(OdsReading, AFlatDocumentIsReadToo) {
    const std::vector<std::uint8_t> document =
        Document({{"Flat", Row("<t:table-cell/>" + TextCell("Q1")) + Row(TextCell("Sales") + NumberCell("12"))}});
    std::string flat = testsupport::ZipMember(document, "content.xml");
    // Both tags of the root element are renamed, the opening one here and the closing one by rfind
    // below. With only one changed the XML would no longer be well formed.
    flat.replace(flat.find("office:document-content"), std::string("office:document-content").size(),
                 "office:document");
    flat.replace(flat.rfind("office:document-content"), std::string("office:document-content").size(),
                 "office:document");
    EXPECT_TRUE(formats::IsOdsStart(flat));
    model::Model model{model::PoolSizes{}};
    // The reader takes a pointer and a length, so the bytes of the string are passed without a
    // copy. The same function reads archives and flat documents, telling them apart by the bytes.
    ASSERT_EQ(formats::ReadOds({reinterpret_cast<const std::uint8_t*>(flat.data()), flat.size()}, model.sheet, {}),
              message::Code());
    EXPECT_EQ(model.sheet.cellAt(1, 1), decimal::parseDecimal("12"));
}

// What is no document, or a damaged, protected or hostile one, gives a message and an empty sheet.
TEST(OdsReading, RefusesDamagedProtectedAndHostileDocuments) {
    const std::vector<std::uint8_t> good = Document({{"A", Row(TextCell("x") + TextCell("1"))}});
    // An encryption-data element in the manifest entry is the sign of a protected document. The
    // content itself stays readable here, so the message can only come from the manifest.
    const std::string encrypted =
        R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
        R"(<manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data/></manifest:file-entry>)"
        R"(</manifest:manifest>)";
    // Entity a is ten letters, and each of b to j is ten references to the one before. b unfolds
    // to 100 letters and j, nine steps on, to 10 to the power of 10. The reader has to refuse
    // without unfolding it.
    std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY a "aaaaaaaaaa">)";
    for (char entity = 'b'; entity <= 'j'; ++entity)
        laughs += std::string("<!ENTITY ") + entity + " \"" + [&] {
            std::string ten;
            // For the entity b this gives &a; ten times, for c &b; ten times.
            for (int i = 0; i < 10; ++i) ten += std::string("&") + char(entity - 1) + ";";
            return ten;
        }() + "\">";
    laughs += "]><d>&j;</d>";
    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
        message::Message expected;
    };
    // A zip archive has its directory at the end, so the first half of a document has none. The
    // oversized manifest comes with content that alone would give NotOds; its own message shows
    // that the size of the manifest is judged before the content is searched for tables.
    const std::vector<Case> cases = {
        {"the first half of a document",
         {good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)},
         message::Message::NotOds},
        {"an archive without content", testsupport::ZipArchive({{"mimetype", MIMETYPE}}), message::Message::NotOds},
        {"content that is no XML", testsupport::ZipArchive({{"content.xml", "<office:document-content"}}),
         message::Message::NotOds},
        {"a document without tables", testsupport::ZipArchive({{"content.xml", "<x/>"}}), message::Message::NotOds},
        {"a document protected by a password", Document({{"A", Row(TextCell("x"))}}, encrypted),
         message::Message::WorkbookEncrypted},
        {"a billion laughs", testsupport::ZipArchive({{"content.xml", laughs}}), message::Message::NotOds},
        {"a manifest that unpacks to 2 MB",
         testsupport::ZipArchive({{"content.xml", "<x/>"}, {"META-INF/manifest.xml", std::string(2 << 20, ' ')}}),
         message::Message::WorkbookTooLarge},
    };
    // An untouched model gives the size to compare with, so the test needs no knowledge of how
    // large a new sheet is.
    const model::Model fresh{model::PoolSizes{}};
    for (const Case& c : cases) {
        // A new model for each case, so a sheet changed by one refusal cannot affect the next.
        model::Model model{model::PoolSizes{}};
        EXPECT_EQ(formats::ReadOds(c.bytes, model.sheet, {}), message::Code(c.expected)) << c.what;
        EXPECT_EQ(model.sheet.rowCount, fresh.sheet.rowCount) << c.what;
        EXPECT_EQ(model.sheet.columnCount, fresh.sheet.columnCount) << c.what;
    }
    EXPECT_EQ(message::Text(message::Message::NotOds), "File is not an ODS document");
}

}  // namespace
