// DIF, SYLK, XLSX and ODS files written by other spreadsheets (tests/data/exchange, made from the CSV tables
// beside them by make-fixtures.sh) are read as their tables say, laid on the exchange grid: the
// first three rows are heading lines, the first column the row headings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/Exchange.h"
#include "formats/ExchangeFiles.h"
#include "formats/Ods.h"
#include "formats/Xlsx.h"
#include "model/Model.h"
#include "support/MessagePrinting.h"

namespace {

const std::string DATA = std::string(TABU_TEST_DATA_DIR) + "exchange/";

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps every byte
// as stored, which the zipped XLSX and ODS files need.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// RFC 4180 fields: quotes around a field, a doubled quote inside it.
std::vector<std::vector<std::string>> Csv(const std::string& text) {
    // One row with one empty field exists from the start, and a comma or newline adds the next, so
    // rows.back().back() is valid at every step.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                rows.back().back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                rows.back().back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\n') {
            rows.emplace_back(1);
        } else if (c != '\r') {
            // A carriage return is dropped only outside quotes: CRLF ends a line just as LF does,
            // while one inside a quoted field is kept.
            rows.back().back() += c;
        }
    }
    // A newline at the end of the text has already opened a row of one empty field, which must not
    // count as a grid row.
    if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
    return rows;
}

double Number(const decimal::Decimal& value) { return std::stod(decimal::plainText(value)); }

// The parameter is the fixture's file name. Its ending picks the reader, and the part before the
// first dot picks the table.
struct PeerFile : testing::TestWithParam<const char*> {};

TEST_P(PeerFile, IsReadAsItsTableSays) {
    const std::string name = GetParam();
    const std::string path = DATA + name;
    const std::string bytes = ReadFile(path);
    const bool dif = name.ends_with(".dif");
    // Gnumeric's DIF writer keeps six significant digits.
    const double tolerance = dif && name.find("gnumeric") != std::string::npos ? 1e-5 : 0;
    model::Model model{model::PoolSizes{}};
    model::Worksheet& sheet = model.sheet;
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    if (name.ends_with(".xlsx")) {
        ASSERT_EQ(formats::ReadXlsx(data, sheet, {}), message::Code());
    } else if (name.ends_with(".ods")) {
        ASSERT_EQ(formats::ReadOds(data, sheet, {}), message::Code());
    } else {
        formats::MemoryBlocks blocks(data);
        // The probe and the reader share one MemoryBlocks, so the read passes only if probing
        // still lets it see the file from its start.
        ASSERT_TRUE(dif ? formats::IsDif(blocks) : formats::IsSylk(blocks));
        ASSERT_EQ(dif ? formats::ReadDif(blocks, sheet) : formats::ReadSylk(blocks, sheet), message::Code());
    }
    // "numbers.gnumeric.dif" is compared with "numbers.csv", so all the files made from one table
    // must agree with each other too.
    const auto table = Csv(ReadFile(DATA + name.substr(0, name.find('.')) + ".csv"));
    int checked = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = 0; j < table[i].size(); ++j) {
            const int g = int(i) + 1;
            const int k = int(j) + 1;
            const std::string text = table[i][j];
            SCOPED_TRACE(name + " grid " + std::to_string(g) + "," + std::to_string(k) + " " + text);
            if (g <= 3 && k >= 2) {
                EXPECT_EQ(sheet.lineText(k - 1, 4 - g), text);
            } else if (g > 3 && k == 1) {
                EXPECT_EQ(model.memory.text.text(sheet.rows[std::size_t(g - 3)].heading), text);
            } else if (g > 3) {
                const decimal::Decimal cell = sheet.cellAt(g - 3, k - 1);
                const std::optional<decimal::Decimal> number = formats::ExchangeNumber(text);
                // A table field that is not a number, an empty one included, must leave its cell
                // blank.
                if (!number) {
                    EXPECT_TRUE(cell.isBlank());
                } else if (tolerance == 0) {
                    // Comparing the plain text checks every digit, where a double could hide a
                    // difference in the last ones.
                    EXPECT_EQ(decimal::plainText(cell), decimal::plainText(*number));
                } else {
                    // The tolerance is relative: 1234.5 may be off by about 0.012, and a zero must
                    // be exact.
                    EXPECT_NEAR(Number(cell), Number(*number), tolerance * std::fabs(Number(*number)));
                }
            }
            ++checked;
        }
    // The product assumes that each row is as wide as the first, so a ragged table fails here.
    EXPECT_EQ(checked, int(table.size() * table[0].size()));
}

// Three tables, each from two programs in four formats, make 24 cases.
INSTANTIATE_TEST_SUITE_P(Fixtures, PeerFile,
                         testing::Values("numbers.gnumeric.dif", "numbers.gnumeric.slk", "numbers.libreoffice.dif",
                                         "numbers.libreoffice.slk", "single.gnumeric.dif", "single.gnumeric.slk",
                                         "single.libreoffice.dif", "single.libreoffice.slk", "full.gnumeric.dif",
                                         "full.gnumeric.slk", "full.libreoffice.dif", "full.libreoffice.slk",
                                         "numbers.gnumeric.xlsx", "numbers.libreoffice.xlsx", "single.gnumeric.xlsx",
                                         "single.libreoffice.xlsx", "full.gnumeric.xlsx", "full.libreoffice.xlsx",
                                         "numbers.gnumeric.ods", "numbers.libreoffice.ods", "single.gnumeric.ods",
                                         "single.libreoffice.ods", "full.gnumeric.ods", "full.libreoffice.ods"));

}  // namespace
