/*
 * Checks CSV text written from a sheet and CSV text read into one, all in memory with no file on
 * disk. Sheets are filled either cell by cell or by parsing a literal, and the results are
 * compared as lines of text or as headings and cells turned into short strings. In the grid, three
 * lines of column headings come first and each row begins with its heading, unless values alone
 * are asked for. Tests about lossy reading also pass a LeftOut, which the reader fills and
 * LeftOutPhrases turns into sentences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/Csv.h"
#include "formats/Exchange.h"
#include "model/Model.h"
#include "support/CrLfLines.h"
#include "support/MessagePrinting.h"

namespace {

using decimal::parseDecimal;

// Googletest builds a new fixture for each test, so the sheet a test starts with holds nothing
// from the test before.
struct Csv : testing::Test {
    model::Model model{model::PoolSizes{}};
    // Refers into the model above, so it has to stay declared after it: members are initialised in
    // order of declaration.
    model::Worksheet& sheet = model.sheet;

    // Three rows and three columns: headings that need quoting, a fill row, a value of each kind.
    void Small() {
        sheet.growTo(3, 3, model::GrowPlace::CellArea);
        sheet.storeRowHeading(1, "Sales, \"net\"");
        sheet.storeRowHeading(2, "  Caf\x82");
        sheet.storeRowHeading(3, "----");
        sheet.storeColumnHeadings(1, {"Jan", "", ""});
        sheet.storeColumnHeadings(3, {"Mar", "Q1", ""});
        sheet.writeCell(1, 1, parseDecimal("1234.5"));
        sheet.writeCell(1, 3, decimal::ErrorDecimal());
        sheet.writeCell(2, 2, parseDecimal("-0.00000000012345"));
        sheet.writeCell(2, 3, parseDecimal("12345678901234"));
    }
    // A fill row's dashes run as wide as the screen shows them.
    std::string Dashes(int column) const {
        // Column 0 stands for the row headings, whose dashes are one fewer than their width.
        // Taking the widths from the sheet keeps the expected text right if the default widths
        // change.
        return std::string(std::size_t(column == 0 ? sheet.rowHeadingsWidth() - 1 : sheet.displayedWidth(column)), '-');
    }
    static std::vector<std::string> Lines(const std::string& text) {
        // Whatever follows the last CR LF lands here, so a missing final line end, or a bare LF,
        // fails the calling test.
        std::string rest;
        std::vector<std::string> lines = testing_support::CrLfLines(text, &rest);
        EXPECT_EQ(rest, "") << "every line ends in CR LF";
        return lines;
    }
    message::Code Read(const std::string& text, formats::CsvOptions options = {}) {
        // Clears the sheet first, so that a test may read several texts in turn without rows or
        // headings of one showing up in the next.
        sheet.newWorksheet();
        return formats::ReadCsv(text, sheet, options);
    }
    // A row holds a reference to its heading, and the text itself is in the model's memory. Rows
    // count from 1, so index 1 is the first row.
    std::string Heading(int row) { return model.memory.text.text(sheet.rows[std::size_t(row)].heading); }
    std::string ColumnLine(int column, int line) { return sheet.lineText(column, line); }
    // Blank and error cells have no digits to compare and are given as words, which lets a test
    // tell an empty cell from a zero.
    std::string Cell(int row, int column) {
        const decimal::Decimal value = sheet.cellAt(row, column);
        return value.isBlank() ? "blank" : value.isError() ? "error" : decimal::plainText(value);
    }
};

TEST_F(Csv, WritesTheExchangeGridWithEveryDigitAndQuotesWhereNeeded) {
    Small();
    const std::vector<std::string> expected = {
        ",,,",
        ",,,Q1",
        ",Jan,,Mar",
        "\"Sales, \"\"net\"\"\",1234.5,,ERROR",
        "  Caf\xC3\xA9,,-0.00000000012345,12345678901234",
        Dashes(0) + "," + Dashes(1) + "," + Dashes(2) + "," + Dashes(3),
    };
    EXPECT_EQ(Lines(formats::WriteCsv(sheet, {})), expected);
}

TEST_F(Csv, WritesValuesAloneFormattedOrWithFormulas) {
    Small();
    // Separators and two decimals for row 2 must leave the first output below untouched: without
    // the formatted option, values keep every digit. The formulas stored next stay out of it too,
    // until their option is set.
    sheet.rows[2].format = decimal::FORMAT_SEPARATORS | 2;
    sheet.rows[1].formulaSource = model.memory.text.store("Jan * 2");
    sheet.columns[3].formulaSource = model.memory.text.store("@Total");
    formats::CsvOptions valuesOnly;
    valuesOnly.valuesOnly = true;
    valuesOnly.delimiter = ';';
    EXPECT_EQ(Lines(formats::WriteCsv(sheet, valuesOnly)),
              (std::vector<std::string>{"1234.5;;ERROR", ";-0.00000000012345;12345678901234",
                                        Dashes(1) + ";" + Dashes(2) + ";" + Dashes(3)}));

    // Starts from fresh options, so headings and the comma are back for the second output.
    formats::CsvOptions formatted;
    formatted.formatted = true;
    formatted.formulas = true;
    const std::vector<std::string> lines = Lines(formats::WriteCsv(sheet, formatted));
    // Three heading lines, three rows and one closing line for the column formulas make 7. The
    // assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 7U);
    EXPECT_EQ(lines[2], ",Jan,,Mar,Formula");
    // The error shows as the screen shows it: asterisks across the column.
    EXPECT_EQ(lines[3], "\"Sales, \"\"net\"\"\",\"1,235\",," +
                            std::string(std::size_t(sheet.displayedWidth(3)) - 1, '*') + ",Jan * 2");
    // At two decimals -0.00000000012345 rounds to zero but keeps its sign. The large value gains
    // separators, and their commas make it a quoted field. The last field is empty because row 2
    // has no formula.
    EXPECT_EQ(lines[4], "  Caf\xC3\xA9,,-0.00,\"12,345,678,901,234.00\",");
    EXPECT_EQ(lines[6], "Formula,,,@Total,");
}

TEST(CsvNumbers, EveryDigitIsWhatThePlainTextOfAValueSays) {
    std::vector<decimal::Decimal> values;
    for (const char* text : {"0", "-0", "1", "-3", "12.5", "0.00000000000001", "-0.00000000012345", "99999999999999",
                             "12345678901234", "1234567.8901234", "-100000", "0.1"})
        values.push_back(parseDecimal(text));
    // A fixed seed gives the same 2000 numbers on every run, so a failure can be repeated.
    std::uint64_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const int point = int(seed >> 60) % 15;
        std::string digits = std::to_string((seed >> 8) % 100'000'000'000'000ULL);
        // Puts the point in front of the last digits while leaving at least one before it: "12345"
        // with point 2 becomes "123.45", with point 9 "1.2345", and with point 0 "12345.".
        digits.insert(digits.size() - std::min(std::size_t(point), digits.size() - 1), ".");
        values.push_back(parseDecimal((seed & 1 ? "-" : "") + digits));
    }
    for (const decimal::Decimal& value : values) EXPECT_EQ(formats::EveryDigit(value), decimal::plainText(value));
    // An error has no digits, so the result is empty; the word ERROR in a written file has to come
    // from elsewhere.
    EXPECT_EQ(formats::EveryDigit(decimal::ErrorDecimal()), "");
}

TEST_F(Csv, ReadsRecordsAsRfc4180HasThem) {
    // The text mixes a byte order mark, lone LF and CR LF line ends, doubled quotes, and a
    // delimiter and a line break inside quotes.
    ASSERT_EQ(Read("\xEF\xBB\xBF"
                   ",,,\r\n"
                   ",\"Q\"\"1\"\"\",,\n"
                   ",Jan,\"Feb, Mar\",\"Apr\r\nMay\"\r\n"
                   "\"Sales, net\",1234.5,1e3,-2.5E-3\r\n"
                   "Caf\xC3\xA9,ERROR,  7  ,note\r\n"
                   "\r\n"
                   "Last,,,\r\n"
                   "\r\n\r\n"),
              message::Code());
    // The rows are Sales, Café, the empty line and Last. Dropping the inner empty line would move
    // Last up to row 3.
    EXPECT_EQ(sheet.rowCount, 4) << "the empty line inside counts, those at the end do not";
    EXPECT_EQ(sheet.columnCount, 3);
    EXPECT_EQ(ColumnLine(1, 2), "Q\"1\"");
    EXPECT_EQ(ColumnLine(1, 1), "Jan");
    EXPECT_EQ(ColumnLine(2, 1), "Feb, Mar");
    EXPECT_EQ(ColumnLine(3, 1), "Apr May");  // a heading is one line
    EXPECT_EQ(Heading(1), "Sales, net");
    EXPECT_EQ(Heading(2), "Caf\x82");
    EXPECT_EQ(Heading(4), "Last");
    EXPECT_EQ(Cell(1, 1), "1234.5");
    // Exponents are accepted in either case: 1e3 is 1000 and -2.5E-3 is -0.0025.
    EXPECT_EQ(Cell(1, 2), "1000");
    EXPECT_EQ(Cell(1, 3), "-0.0025");
    EXPECT_EQ(Cell(2, 1), "error");
    EXPECT_EQ(Cell(2, 2), "7");
    EXPECT_EQ(Cell(2, 3), "blank") << "a text among the values is left out";
}

TEST_F(Csv, ReadsValuesAloneAndStopsAtTheSheetsEdges) {
    formats::CsvOptions valuesOnly;
    valuesOnly.valuesOnly = true;
    valuesOnly.delimiter = '\t';
    ASSERT_EQ(Read("1\t2\r\n3\t4\r\n", valuesOnly), message::Code());
    EXPECT_EQ(sheet.rowCount, 2);
    EXPECT_EQ(sheet.columnCount, 2);
    EXPECT_EQ(Cell(2, 1), "3");

    // Starts with an empty row heading and then 0 to 80, which makes 81 values. The three empty
    // lines put before it use up the heading lines, so it is read as row 1.
    std::string wide(",0");  // this program's grid: numbers alone beside the row headings
    for (int c = 1; c <= 80; ++c) wide += "," + std::to_string(c);
    std::string tall = ",,\r\n,,\r\n,,\r\n" + wide + "\r\n";
    for (int r = 2; r <= 300; ++r) tall += "r" + std::to_string(r) + ",1\r\n";
    ASSERT_EQ(Read(tall), message::Code());
    EXPECT_EQ(sheet.rowCount, model::MAX_ROWS);
    EXPECT_EQ(sheet.columnCount, model::MAX_COLUMNS);
    // Row n carries the heading "rn", so this shows that the surplus rows were dropped from the
    // end and that none were skipped.
    EXPECT_EQ(Heading(model::MAX_ROWS), "r255");
}

TEST_F(Csv, HeadingLinesAreThoseBeforeTheFirstRowHeading) {
    // As programs write it that leave out the empty lines at the top: one heading line.
    ASSERT_EQ(Read(",Q1,Q2\r\nSales,,\r\n  North,300,320\r\n"), message::Code());
    EXPECT_EQ(sheet.rowCount, 2);
    EXPECT_EQ(ColumnLine(1, 1), "Q1");
    EXPECT_EQ(Heading(1), "Sales");
    EXPECT_EQ(Cell(2, 2), "320");
    // Two, the upper one line 2; and a line without a row heading after three is a row.
    ASSERT_EQ(Read(",2026,\r\n,Jan,Feb\r\nSales,1,2\r\n"), message::Code());
    EXPECT_EQ(ColumnLine(1, 2), "2026");
    EXPECT_EQ(ColumnLine(2, 1), "Feb");
    // With three heading lines already taken, ",1,2" counts as a row though its first field is
    // empty. Otherwise its numbers would end up as headings.
    ASSERT_EQ(Read(",,\r\n,,\r\n,Jan,Feb\r\n,1,2\r\n"), message::Code());
    EXPECT_EQ(sheet.rowCount, 1);
    EXPECT_EQ(Cell(1, 2), "2");
}

TEST_F(Csv, AQuotedFieldNeverClosedIsAnEarlyEnd) {
    // The quote before the 2 takes in the rest of the text, line end included, so the end comes
    // inside a field and is reported as EndOfFile.
    EXPECT_EQ(Read(",,\r\n,,\r\n,Jan,\r\nSales,1,\"2\r\n"), message::Code(message::FileState::EndOfFile));
    EXPECT_EQ(Heading(1), "Sales") << "what was read before it stays";
    EXPECT_EQ(Cell(1, 1), "1");
}

TEST_F(Csv, WritingThenReadingKeepsHeadingsAndValues) {
    Small();
    // The full stop is the hard case: 1234.5 then contains the delimiter and must still come back
    // as one number.
    for (const char delimiter : {',', ';', '\t', '.'}) {
        formats::CsvOptions options;
        options.delimiter = delimiter;
        // Marks the delimiter as chosen, so the reader does not work it out from the content.
        options.delimiterGiven = true;
        const std::string first = formats::WriteCsv(sheet, options);
        model::Model other{model::PoolSizes{}};
        ASSERT_EQ(formats::ReadCsv(first, other.sheet, options), message::Code());
        // Writing the second sheet again compares all headings, cells and the fill row at once.
        // The two checks after it guard against a loss that both writes might share.
        EXPECT_EQ(formats::WriteCsv(other.sheet, options), first) << "delimiter " << int(delimiter);
        EXPECT_EQ(other.memory.text.text(other.sheet.rows[1].heading), "Sales, \"net\"");
        // The dashes must come back as a fill row and not as a heading with texts beside it.
        EXPECT_TRUE(other.sheet.rows[3].isFill());
    }
}

// Without --delimiter the delimiter is told from the file; a semicolon's numbers may have decimal
// commas. What was told is said; a comma is nothing to say.
TEST_F(Csv, TheDelimiterIsToldFromTheContent) {
    // A delimiter of 0 means nothing to report, as with the comma. The two semicolon cases differ
    // in 6,5 against 6.5, and both must give 6.5.
    const struct {
        const char* text;
        char delimiter;
        bool decimalComma;
        const char* phrase;
    } cases[] = {
        {",Q1,Q2\nApples,10,6.5\nPears,5,7\n", 0, false, ""},
        {";Q1;Q2\nApples;10;6,5\nPears;5;7\n", ';', true,
         "fields parted by semicolons with decimal commas, as the file shows"},
        {";Q1;Q2\nApples;10;6.5\nPears;5;7\n", ';', false, "fields parted by semicolons, as the file shows"},
        {"\tQ1\tQ2\nApples\t10\t6.5\nPears\t5\t7\n", '\t', false, "fields parted by tabs, as the file shows"},
        {"|Q1|Q2\nApples|10|6.5\nPears|5|7\n", '|', false, "fields parted by bars, as the file shows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        model::Model read{model::PoolSizes{}};
        formats::LeftOut leftOut;
        ASSERT_EQ(formats::ReadCsv(c.text, read.sheet, {}, &leftOut), message::Code());
        ASSERT_EQ(read.sheet.rowCount, 2);
        EXPECT_EQ(read.memory.text.text(read.sheet.rows[1].heading), "Apples");
        EXPECT_EQ(read.sheet.cellAt(1, 2), decimal::parseDecimal("6.5"));
        EXPECT_EQ(leftOut.delimiterGuessed, c.delimiter);
        EXPECT_EQ(leftOut.decimalComma, c.decimalComma);
        const std::vector<std::string> phrases = formats::LeftOutPhrases(leftOut);
        EXPECT_EQ(phrases.empty() ? std::string() : phrases[0], c.phrase);
    }
}

// What a formatted CSV shows reads back as the same numbers.
TEST_F(Csv, NumbersAsTheScreenShowsThemReadBack) {
    const struct {
        const char* field;
        const char* value;
    } cases[] = {{"1,200", "1200"}, {"$ 5.00", "5"}, {"$5.00", "5"}, {"12%", "12"}, {"-1,234,567.5", "-1234567.5"},
                 {"-$ 20", "-20"}};
    // A percent sign is dropped without dividing, so "12%" gives 12 and not 0.12.
    for (const auto& c : cases) EXPECT_EQ(formats::ExchangeNumber(c.field), decimal::parseDecimal(c.value)) << c.field;
    // Commas must part full groups of three with a digit in front, so "1,20", "1,2345" and ",100"
    // are refused, as is a sign with no number.
    for (const char* text : {"1,20", "1,2345", ",100", "$", "12%%", "1.2.3", "n/a"})
        EXPECT_FALSE(formats::ExchangeNumber(text).has_value()) << text;
}

// A heading is one line of at most 25 characters: longer ones are cut, lines joined, and counted.
TEST_F(Csv, HeadingsThatDoNotFitAreMadeToAndCounted) {
    formats::LeftOut leftOut;
    ASSERT_EQ(
        formats::ReadCsv(",\"Q1\nfirst\",A heading far longer than any column\nApples,1,2\n", sheet, {}, &leftOut),
        message::Code());
    EXPECT_EQ(ColumnLine(1, 1), "Q1 first");
    EXPECT_EQ(ColumnLine(2, 1), "A heading far longer than");
    // One heading was joined from two lines and the other cut at 25 characters, and both count.
    EXPECT_EQ(leftOut.textsCut, 2);
    EXPECT_EQ(formats::LeftOutPhrases(leftOut),
              std::vector<std::string>{"2 headings made one line of at most 25 characters"});
}

// Characters the sheet cannot hold are written in their nearest form, and the report says how many.
TEST_F(Csv, CharactersTheSheetCannotHoldAreFittedAndCounted) {
    formats::LeftOut leftOut;
    ASSERT_EQ(formats::ReadCsv(",Q1\n\u0141\u00f3d\u017a \u20ac,1\nT\u014dky\u014d,2\n", sheet, {}, &leftOut),
              message::Code());
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, the d would become part of \xa2.
    EXPECT_EQ(model.memory.text.text(sheet.rows[1].heading),
              "L\xa2"
              "dz EUR");
    EXPECT_EQ(model.memory.text.text(sheet.rows[2].heading), "Tokyo");
    // Ł, ź, € and the two ō make 5. The ó has a place in the sheet's characters and does not
    // count, and € counts once although it becomes three letters.
    EXPECT_EQ(leftOut.charactersChanged, 5);
    EXPECT_EQ(formats::LeftOutPhrases(leftOut),
              std::vector<std::string>{"5 characters the sheet cannot hold written in their nearest form"});
}

}  // namespace
