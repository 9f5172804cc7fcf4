/*
 * Checks that a worksheet survives being written as DIF or SYLK and read back, and that the
 * readers cope with files other programs write. The fixture's helpers turn the sheet into text in
 * memory and text into the sheet, so the files here are plain strings. Layout tests compare the
 * written lines, while reading tests build a file by hand and look at headings, cells and the
 * returned code. The conversion of numbers is tested without a sheet, by calling the two
 * converting functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/Exchange.h"
#include "formats/ExchangeFiles.h"
#include "model/Model.h"
#include "support/CrLfLines.h"
#include "support/MessagePrinting.h"

namespace {

using decimal::parseDecimal;

// GoogleTest builds a new fixture for each test, so nothing carries over between tests. Inside one
// test the same sheet is filled, written, cleared by Read and looked at again.
struct Exchange : testing::Test {
    model::Model model{model::PoolSizes{}};
    // A reference into the model above it. Members are initialised in the order of their
    // declaration, so it has to stay below the model.
    model::Worksheet& sheet = model.sheet;

    // Two rows and three columns: a heading line, an empty row heading, a value of each kind.
    void Small() {
        sheet.growTo(2, 3, model::GrowPlace::CellArea);
        sheet.storeRowHeading(1, "Sales");
        sheet.storeColumnHeadings(1, {"Jan", "", ""});
        sheet.storeColumnHeadings(3, {"Mar", "Q1", ""});
        // Three of the six cells stay blank. DIF still has to give their tuples all four vectors,
        // while SYLK leaves such cells out.
        sheet.writeCell(1, 1, parseDecimal("1234.5"));
        sheet.writeCell(2, 2, parseDecimal("-2"));
        sheet.writeCell(2, 3, parseDecimal("0.125"));
    }
    std::string Written(bool dif) {
        formats::MemoryBlocks blocks;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a string. When writing fails, the failure is recorded and the
        // bytes there are still go to the caller.
        EXPECT_EQ(dif ? formats::WriteDif(blocks, sheet) : formats::WriteSylk(blocks, sheet), message::Code());
        // Built from both ends of the bytes, so the zeros that fill the last block stay in the
        // text.
        return std::string(blocks.bytes().begin(), blocks.bytes().end());
    }
    static std::vector<std::string> Lines(const std::string& text) { return testing_support::CrLfLines(text); }
    // No layout is passed to the readers, and they then take the first three grid rows as heading
    // lines and the fourth as row 1. Hence the files built below begin with three heading tuples
    // or put their first row at Y4.
    message::Code Read(bool dif, const std::string& text) {
        formats::MemoryBlocks blocks(std::vector<std::uint8_t>(text.begin(), text.end()));
        // Clears what an earlier fill or read left, so that the checks see only what this file
        // brought.
        sheet.newWorksheet();
        return dif ? formats::ReadDif(blocks, sheet) : formats::ReadSylk(blocks, sheet);
    }
    // A row holds only a reference to its heading; the characters come from the model's text
    // store. Rows count from 1.
    std::string Heading(int row) { return model.memory.text.text(sheet.rows[std::size_t(row)].heading); }
    std::string Cell(int row, int column) {
        // Blank and error are asked for first, so that a test can tell a blank cell from one
        // holding 0.
        const decimal::Decimal value = sheet.cellAt(row, column);
        return value.isBlank() ? "blank" : value.isError() ? "error" : decimal::plainText(value);
    }
    // A DIF file with the given tuples after the header, each a list of data lines.
    static std::string Dif(const std::vector<std::vector<std::string>>& tuples, bool end = true) {
        // VECTORS and TUPLES are left out of this header, so the reader has to find the size from
        // the tuples, which may differ in length.
        std::string text = "TABLE\r\n0,1\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n";
        for (const auto& tuple : tuples) {
            // Each vector takes two entries of the list: a type line such as 0,15 or 1,0, then a
            // second line such as V or a quoted text. Leaving out one entry would shift the pairs
            // after it.
            text += "-1,0\r\nBOT\r\n";
            for (const std::string& datum : tuple) text += datum + "\r\n";
        }
        return text + (end ? "-1,0\r\nEOD\r\n" : "");
    }
};

TEST_F(Exchange, DifLaysOutTheGridAsTuplesOfVectors) {
    Small();
    const std::string text = Written(true);
    // The file fills whole blocks of 512 bytes, ending in zeros. Lines gives no line for those
    // zeros, which the exact count below and the check of the last line depend on.
    EXPECT_EQ(text.size() % 512, 0u);
    EXPECT_EQ(text.back(), '\0');
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 12),
              (std::vector<std::string>{"TABLE", "0,1", "\"\"", "VECTORS", "0,4", "\"\"", "TUPLES", "0,5", "\"\"",
                                        "DATA", "0,0", "\"\""}));
    int bots = 0;
    for (const std::string& line : lines) bots += line == "BOT";
    EXPECT_EQ(bots, 5);
    // 12 header lines, five tuples of 2 + 4 * 2 = 10 lines and the two lines around EOD make 64.
    // The five tuples are three heading lines and two rows.
    EXPECT_EQ(lines.size(), 12u + 5 * (2 + 4 * 2) + 2);
    // Grid row 3 holds heading line 1, centred in the column's width and its blank.
    const std::size_t row3 = 12 + 2 * 10;
    EXPECT_EQ(lines[row3 + 5], "\"  Jan   \"");  // vector k's value line is 2k + 1 into its tuple
    EXPECT_EQ(lines[row3 + 9], "\"  Mar   \"");
    // Grid row 4: the row heading padded to the headings area, then 1234.5 with eight places.
    const std::size_t row4 = row3 + 10;
    EXPECT_EQ(lines[row4 + 3], "\"Sales    \"");
    // A number stands on the type line and a text on the line below it. So vector 2's number is at
    // 2 * 2 = 4, while the text of vector 1 was at 2 * 1 + 1 = 3.
    EXPECT_EQ(lines[row4 + 4], "0,1234.50000000");
    EXPECT_EQ(lines[row4 + 5], "V");
    EXPECT_EQ(lines[row4 + 10 + 3], "\"         \"");  // an empty heading is the area's blanks
    EXPECT_EQ(lines[row4 + 10 + 6], "0,-2.00000000");
    EXPECT_EQ(lines[lines.size() - 1], "EOD");
}

TEST_F(Exchange, SylkWritesTheWidthsAndOnlyCellsWithSomethingToShow) {
    Small();
    const std::vector<std::string> lines = Lines(Written(false));
    // X4 counts the row headings and three columns, Y5 the three heading lines and two rows. Each
    // F record gives one grid column its width: 9 for the row headings, 8 for a column with its
    // blank.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"ID;PMP", "B;X4;Y5", "F;W1 1 9", "F;W2 2 8", "F;W3 3 8", "F;W4 4 8"}));
    const std::vector<std::string> cells(lines.begin() + 6, lines.end());
    // Seven of the 4 * 5 = 20 grid places get a record. The empty heading of row 2, which DIF
    // writes as nine blanks, gets none here.
    EXPECT_EQ(cells,
              (std::vector<std::string>{"C;Y2;X4;K\"   Q1   \"", "C;Y3;X2;K\"  Jan   \"", "C;Y3;X4;K\"  Mar   \"",
                                        "C;Y4;X1;K\"Sales    \"", "C;Y4;X2;K1234.50000000", "C;Y5;X3;K-2.00000000",
                                        "C;Y5;X4;K0.12500000", "E"}));
}

TEST_F(Exchange, BothFormatsComeBackWithTheirHeadingsAndValues) {
    Small();
    sheet.storeRowHeading(2, "  Costs; \"fixed\"");
    for (const bool dif : {true, false}) {
        SCOPED_TRACE(dif ? "DIF" : "SYLK");
        // Filled anew on each pass, because Read has replaced the sheet with what it got from the
        // file. The second heading carries characters that the formats use themselves: the
        // semicolon parts SYLK fields and the quotes enclose DIF texts.
        Small();
        sheet.storeRowHeading(2, "  Costs; \"fixed\"");
        const std::string text = Written(dif);
        ASSERT_EQ(Read(dif, text), message::Code());
        EXPECT_EQ(Heading(1), "Sales");
        EXPECT_EQ(Heading(2), "Costs; \"fixed\"");
        // The two leading blanks come back as the indent of the row and are no longer part of the
        // heading's text.
        EXPECT_EQ(sheet.rows[2].indent, 2);
        EXPECT_EQ(sheet.lineText(1, 1), "Jan");
        EXPECT_EQ(sheet.lineText(3, 2), "Q1");
        EXPECT_EQ(Cell(1, 1), "1234.5");
        EXPECT_EQ(Cell(2, 2), "-2");
        EXPECT_EQ(Cell(2, 3), "0.125");
        EXPECT_EQ(sheet.headingLineCount, 3);
        EXPECT_TRUE(sheet.autoRecalc);
    }
}

TEST_F(Exchange, FillRowsAndGroupHeadingsAreWrittenAsTheScreenShowsThem) {
    sheet.growTo(2, 3, model::GrowPlace::CellArea);
    sheet.storeRowHeading(1, "-----");
    ASSERT_TRUE(sheet.storeGroupHeading(2, 1, 3, "-- Year --", nullptr));
    const formats::ExchangeGrid grid(sheet);
    // A row heading made of dashes fills its whole row: 8 dashes and a blank in the headings area
    // of 9, 7 dashes and a blank in a column of 8.
    EXPECT_EQ(grid.at(4, 1).text, "-------- ");
    EXPECT_EQ(grid.at(4, 2).text, "------- ");
    // The group's title centred in dashes across three slots of eight, less one.
    EXPECT_EQ(grid.at(2, 2).text + grid.at(2, 3).text + grid.at(2, 4).text, "-------- Year ---------");
    // Three slots make 3 * 8 - 1 = 23 characters. The first piece holds 7, which leaves 16 for the
    // other two, so the title reads right only when the pieces are joined.
    EXPECT_EQ(grid.at(2, 2).text.size(), 7u);
    EXPECT_EQ(grid.at(1, 2).text, "");
}

TEST_F(Exchange, TextsOnlyBecomeHeadingsAndNumbersOnlyValues) {
    const std::string text = Dif({{"1,0", "\"\"", "1,0", "\"Jan\"", "0,2027", "V"},
                                  {"1,0", "\"\"", "1,0", "\"Sales\"", "1,0", "\"\"\"Q\"\" 1\""},
                                  {"1,0", "\"\""},
                                  {"1,0", "\"Rent\"", "1,0", "\"text\"", "0,15", "V", "0,0", "NA", "0,1", "TRUE", "0,0",
                                   "ERROR", "0,0", "FALSE"}});
    ASSERT_EQ(Read(true, text), message::Code());
    EXPECT_EQ(sheet.lineText(1, 3), "Jan");
    EXPECT_EQ(sheet.lineText(2, 3), "2027");  // a number where a heading goes is its text
    EXPECT_EQ(sheet.lineText(1, 2), "Sales");
    // Inside a quoted text a doubled quote stands for one quote.
    EXPECT_EQ(sheet.lineText(2, 2), "\"Q\" 1");
    EXPECT_EQ(Heading(1), "Rent");
    EXPECT_EQ(Cell(1, 1), "blank");  // a text among the values is left out
    EXPECT_EQ(Cell(1, 2), "15");
    // NA, ERROR and FALSE all come with the number 0. Only the word on the second line tells
    // blank, error and 0 apart.
    EXPECT_EQ(Cell(1, 3), "blank");  // NA
    EXPECT_EQ(Cell(1, 4), "1");      // TRUE and FALSE keep their numbers
    EXPECT_EQ(Cell(1, 5), "error");
    EXPECT_EQ(Cell(1, 6), "0");
}

// The fast writer of values agrees with the general formatter, rounding and signs included.
TEST(ExchangeNumbers, AreWrittenAsTheFormatterWritesThemWithEightPlaces) {
    std::vector<decimal::Decimal> values;
    // Chosen around the eighth decimal place, whose half is 0.000000005: one value lies exactly on
    // it and one just below. -0.000000004 is nearer to zero than to the last place written, which
    // puts the sign of a zero to the test.
    for (const char* text : {"0", "1234.5", "-2", "0.000000005", "0.0000000049", "-0.000000004", "99999999.999999999",
                             "99999999999999.99", "12345678901234", "-0.00000000999", "0.12345678901234"})
        values.push_back(parseDecimal(text));
    std::uint64_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        // Unsigned arithmetic wraps round, so an overflow here is well defined, and the fixed
        // start gives the same 2000 values on each run.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const int digits = int(seed % 14) + 1;
        // From -14 to 14. At zero or below it counts the zeros after the point: 57 with -3 becomes
        // 0.00057. Above zero it counts the digits before the point: 12345 with 2 becomes 12.345,
        // and a lone 7 with 2 becomes 7.0.
        const int point = int((seed >> 8) % 29) - 14;
        std::string text = (seed >> 20) % 2 ? "-" : "";
        std::string number = std::to_string((seed >> 24) % 100000000000000ULL).substr(0, std::size_t(digits));
        if (point <= 0)
            text += "0." + std::string(std::size_t(-point), '0') + number;
        else
            text += number.substr(0, std::min<std::size_t>(std::size_t(point), number.size())) + "." +
                    (std::size_t(point) < number.size() ? number.substr(std::size_t(point)) : "0");
        values.push_back(parseDecimal(text));
    }
    for (const decimal::Decimal& value : values) {
        // The formatter pads its field, so the filler is stripped from both ends to leave the bare
        // number. A field of filler alone becomes an empty text.
        std::string field = decimal::formatValue(value, 8, 25);
        const auto first = field.find_first_not_of(" *");
        field = first == std::string::npos ? "" : field.substr(first, field.find_last_not_of(" *") - first + 1);
        EXPECT_EQ(formats::EightPlaces(value), field) << decimal::plainText(value);
    }
    EXPECT_EQ(formats::EightPlaces(decimal::BlankDecimal()), "");
    EXPECT_EQ(formats::EightPlaces(decimal::ErrorDecimal()), "");
}

TEST(ExchangeNumbers, AreReadAsOtherProgramsWriteThem) {
    // Values keep 14 significant digits, and a half rounds away from zero: 1234567890123.45
    // becomes 1234567890123.5. 99999999999999.5 would round up to a fifteenth digit before the
    // point, and so it is an error.
    const std::pair<const char*, const char*> cases[] = {
        {"1.5E3", "1500"},
        {"2.5E-2", "0.025"},
        {"1E5", "100000"},
        {"1e5", "100000"},
        {"1e+06", "1000000"},
        {"1e-06", "0.000001"},
        {"-1.5E-07", "-0.00000015"},
        {"-0.0099999999999999999998", "-0.01"},
        {"0.123456789012345", "0.12345678901235"},
        {"99999999999999.5", "error"},
        {"  42 ", "42"},
        {"+7", "7"},
        {"0", "0"},
        {"1e99", "error"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-0.25", "-0.25"},
        {"12345678901234", "12345678901234"},
        {"0.00000000000001", "0.00000000000001"},
        {"1234567890123.45", "1234567890123.5"},
        // ISO dates, as LibreOffice writes them in DIF and people in CSV: day numbers of the 1900
        // numbering, the time as the fraction.
        {"2021-01-04", "44200"},
        {"1900-02-28", "59"},
        {"1900-03-01", "61"},
        {"2021-01-01T10:10:10", "44197.423726852"},
        {"2000-01-01 18:00:00", "36526.75"},
        {"2000-01-01 18:00", "36526.75"},
    };
    // In the dates, 28 February 1900 is day 59 and 1 March day 61, because this numbering counts a
    // 29 February in 1900. 10:10:10 is 36610 of 86400 seconds, or 0.42372685..., of which nine
    // places fit behind the five digits of 44197.
    for (const auto& [text, expected] : cases) {
        // Two kinds of failure stay apart: no value means that the text is not a number at all, an
        // error value that it is a number too large to hold, such as 1e99.
        const std::optional<decimal::Decimal> value = formats::ExchangeNumber(text);
        ASSERT_TRUE(value.has_value()) << text;
        EXPECT_EQ(value->isError() ? "error" : decimal::plainText(*value), expected) << text;
    }
    // A good beginning is not enough: 12x and a date followed by x are refused whole. Months and
    // days need two digits.
    for (const char* text : {"", "abc", "1.2.3", "1e", "12x", "--1", "-", ".", "1-", "2021-13-01", "2021-01-04x",
                             "2021-1-4", "2021-01-01 25:00", "2021-01-01 10:10:10 PM", "1899-12-31"})
        EXPECT_FALSE(formats::ExchangeNumber(text)) << text;
    // Long runs of digits balanced by a long exponent.
    const std::string zeros(100000, '0');
    // Digits and exponent must be weighed together, since either alone is far out of range. In the
    // second text 25 ends at place 100002 after the point, so e100002 brings it back to 25. In the
    // third, 1000 zeros remain before the point, which is too large.
    EXPECT_EQ(decimal::plainText(*formats::ExchangeNumber("1" + zeros + "e-100000")), "1");
    EXPECT_EQ(decimal::plainText(*formats::ExchangeNumber("0." + zeros + "25e100002")), "25");
    EXPECT_TRUE(formats::ExchangeNumber("1" + zeros + "e-99000")->isError());
}

TEST_F(Exchange, ADifFileOfThreeHundredTuplesKeepsTheFirstRows) {
    // Three empty heading tuples and 297 rows make the 300. Rows past 255 are dropped, and the
    // reading still counts as a success.
    std::vector<std::vector<std::string>> tuples(3, std::vector<std::string>{"1,0", "\"\""});
    for (int r = 1; r <= 297; ++r)
        tuples.push_back({"1,0", "\"R" + std::to_string(r) + "\"", "0," + std::to_string(r), "V"});
    ASSERT_EQ(Read(true, Dif(tuples)), message::Code());
    EXPECT_EQ(sheet.rowCount, 255);
    EXPECT_EQ(Heading(255), "R255");
    EXPECT_EQ(Cell(255, 1), "255");
}

TEST_F(Exchange, AFileThatEndsEarlyKeepsWhatWasRead) {
    const std::string text =
        Dif({{"1,0", "\"\""}, {"1,0", "\"\""}, {"1,0", "\"\""}, {"1,0", "\"Sales\"", "0,5", "V"}}, false);
    // The code reports the missing end, but the sheet keeps what came before it.
    EXPECT_EQ(Read(true, text), message::Code(message::FileState::EndOfFile));
    EXPECT_EQ(Heading(1), "Sales");
    EXPECT_EQ(Cell(1, 1), "5");
    // SYLK ends with an E record, missing here. Read cleared the sheet first, so this Sales comes
    // from the second file.
    EXPECT_EQ(Read(false, "ID;PMP\r\nC;Y4;X1;K\"Sales\"\r\n"), message::Code(message::FileState::EndOfFile));
    EXPECT_EQ(Heading(1), "Sales");
}

TEST_F(Exchange, ALongLineIsCutAndItsRestDropped) {
    const std::string longText = "\"" + std::string(100, 'x') + "\"";
    ASSERT_EQ(Read(true, Dif({{"1,0", "\"\""}, {"1,0", "\"\""}, {"1,0", "\"\""}, {"1,0", longText, "0,3", "V"}})),
              message::Code());
    EXPECT_EQ(Heading(1).size(), 25u);  // as a typed heading keeps
    EXPECT_EQ(Cell(1, 1), "3");         // not shifted by the rest of the long line
}

TEST_F(Exchange, AnyLineEndSeparatesLines) {
    const std::string crlf =
        Dif({{"1,0", "\"\""}, {"1,0", "\"\""}, {"1,0", "\"\""}, {"1,0", "\"Sales\"", "0,7.5", "V"}});
    for (const char* end : {"\n", "\r", "\n\r", "\r\n\r\n"}) {
        std::string text;
        // Copies the text line by line, with the other line end put in. The text ends in CR LF, so
        // nothing is left over when find fails. The last of the four ends puts an empty line after
        // each line, which must not count as data.
        for (std::size_t at = 0, next; (next = crlf.find("\r\n", at)) != std::string::npos; at = next + 2)
            text += crlf.substr(at, next - at) + end;
        ASSERT_EQ(Read(true, text), message::Code()) << end;
        EXPECT_EQ(Heading(1), "Sales");
        EXPECT_EQ(Cell(1, 1), "7.5");
    }
}

TEST_F(Exchange, Utf8FilesAreReadAsUtf8) {
    ASSERT_EQ(Read(false, "ID;PMP\r\nC;Y4;X1;K\"Caf\xC3\xA9 \xE2\x82\xAC\"\r\nE\r\n"), message::Code());
    EXPECT_EQ(Heading(1), "Caf\x82 EUR");  // é is in code page 437, € is not: its nearest form
    // The byte 82 cannot begin a character in UTF-8, so the same heading arrives here in the other
    // encoding.
    ASSERT_EQ(Read(false, "ID;PMP\r\nC;Y4;X1;K\"Caf\x82\"\r\nE\r\n"), message::Code());
    EXPECT_EQ(Heading(1), "Caf\x82");  // not UTF-8: taken as code page 437
    sheet.growTo(1, 1, model::GrowPlace::CellArea);
    sheet.storeRowHeading(1, "Caf\x82");
    // Writing goes the other way: the single byte 82 leaves as the two bytes C3 A9.
    EXPECT_NE(Written(false).find("Caf\xC3\xA9"), std::string::npos);
}

TEST_F(Exchange, SylkRecordsAreReadWhateverTheOrderOfTheirFields) {
    // Only the C records bring content here. A record without Y stays on the row of the one
    // before, so X2 with 1e3 goes to Y4, which is cell 1,1. The doubled semicolon in A;;B is one
    // semicolon of the text and parts no fields.
    const std::string text =
        "ID;PWXL;N;E\r\nP;PGeneral\r\nB;Y6;X100;D0 0 5 99\r\nO;L;D;V0;K47;G100 0.001\r\nF;P0;DG0G8;M255\r\n"
        "C;Y3;X2;K\"Jan\"\r\nC;X3;Y3;K\"Feb\"\r\nC;Y4;X1;K\"A;;B\"\r\nC;X2;K1e3\r\nC;K7;X3\r\nC;Y5;X1;K\"Other\"\r\nS;"
        "X2\r\n"
        "C;X200;Y5;K9\r\nC;Y5;X2;K\"text\"\r\nE\r\n";
    ASSERT_EQ(Read(false, text), message::Code());
    EXPECT_EQ(sheet.lineText(1, 1), "Jan");
    EXPECT_EQ(sheet.lineText(2, 1), "Feb");
    EXPECT_EQ(Heading(1), "A;B");
    EXPECT_EQ(Cell(1, 1), "1000");  // the row kept from the record before
    EXPECT_EQ(Cell(1, 2), "7");     // X taken before K
    EXPECT_EQ(Heading(2), "Other");
    EXPECT_EQ(Cell(2, 1), "blank");  // a text in a value place, and column 200 left out
    // Neither the X100 of the B record nor the cell at X200 widens the sheet. The furthest column
    // kept is X3, which is column 2 after the row headings.
    EXPECT_EQ(sheet.columnCount, 2);
}

TEST_F(Exchange, TheKindOfAFileIsToldByItsStart) {
    const auto blocks = [](const std::string& text) {
        return formats::MemoryBlocks(std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    auto dif = blocks("TABLE\r\n0,1\r\n");
    auto sylk = blocks("ID;PMP\r\n");
    // The mark of a spreadsheet file begins this way; it must not pass for the TABLE of DIF.
    auto other = blocks("Tabu  ");
    EXPECT_TRUE(formats::IsDif(dif));
    EXPECT_FALSE(formats::IsSylk(dif));
    EXPECT_TRUE(formats::IsSylk(sylk));
    EXPECT_FALSE(formats::IsDif(other));
    EXPECT_FALSE(formats::IsSylk(other));
}

}  // namespace
