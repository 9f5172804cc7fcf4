// Random sheets written as DIF, SYLK and CSV and got back as the Get menu gets another program's
// file, with the layout told from the file: this program's own grid must come back in its place,
// whatever its shape (blank first rows, no column headings, no row headings, one to three heading
// lines). TABU_ROUND_TRIP_RUNS sets how many sheets (300 by default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "decimal/NumberFormat.h"
#include "formats/Csv.h"
#include "formats/Exchange.h"
#include "formats/ExchangeFiles.h"
#include "model/Model.h"
#include "support/MessagePrinting.h"

namespace {

// A text that atoi cannot read counts as 0, and then no sheet is tried. A higher number starts
// with the same sheets and goes on from there, because the test seeds its generator once.
int Runs() {
    const char* runs = std::getenv("TABU_ROUND_TRIP_RUNS");
    return runs != nullptr ? std::atoi(runs) : 300;
}

// What a sheet holds, as the exchange grid carries it: row headings, heading lines, values.
struct Contents {
    // Entry 0 is unused in the row and column lists, so the indexes match those of the sheet. Each
    // column has three heading lines, and those the sheet does not have stay empty.
    std::vector<std::string> rowHeadings;            // by row, from 1
    std::vector<std::vector<std::string>> headings;  // by column, then line
    std::vector<std::vector<std::string>> values;    // by row, then column: "" for blank
};

// Fills the sheet and the record of it side by side, so that the record never depends on reading
// the sheet back. An added or removed draw changes the sheets that follow it, since one generator
// serves all the runs.
Contents Fill(model::Model& model, std::mt19937& random) {
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    const int rows = 1 + int(random() % 10);
    const int columns = 1 + int(random() % 7);
    const int lines = 1 + int(random() % 3);
    // 0, 45 or 90 percent here and 0, 40 or 80 for the column headings. The zeros matter: they
    // give sheets without any row headings or column headings, where the layout is hardest to
    // tell.
    const int rowHeadingChance = int(random() % 3) * 45;  // none, about half, nearly all
    const int headingChance = int(random() % 3) * 40;     // the same for column headings
    // Up to three rows without values, in about 30 of 100 sheets. It can reach or exceed the
    // number of rows, and the sheet then has no values at all.
    const int blankFirstRows = chance(30) ? 1 + int(random() % 3) : 0;
    model::Worksheet& sheet = model.sheet;
    sheet.growTo(rows, columns, model::GrowPlace::CellArea);
    sheet.loadHeadingLineCount(lines);
    Contents contents;
    contents.rowHeadings.assign(std::size_t(rows) + 1, "");
    contents.headings.assign(std::size_t(columns) + 1, std::vector<std::string>(3, ""));
    contents.values.assign(std::size_t(rows) + 1, std::vector<std::string>(std::size_t(columns) + 1, ""));
    for (int r = 1; r <= rows; ++r)
        if (chance(rowHeadingChance)) {
            contents.rowHeadings[std::size_t(r)] = "Row" + std::to_string(r);
            sheet.storeRowHeading(r, contents.rowHeadings[std::size_t(r)]);
        }
    for (int c = 1; c <= columns; ++c) {
        std::array<std::string, model::MAX_HEADING_LINES> text{};
        for (int line = 0; line < lines; ++line)
            if (chance(headingChance))
                text[std::size_t(line)] = "C" + std::to_string(c) + "L" + std::to_string(line + 1);
        for (int line = 0; line < 3; ++line)
            contents.headings[std::size_t(c)][std::size_t(line)] = text[std::size_t(line)];
        sheet.storeColumnHeadings(c, text);
    }
    for (int r = blankFirstRows + 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            if (chance(55)) {
                // From -10000 to 10000, then a point and 0 to 99 without a leading zero: a 5 gives
                // .5 and not .05.
                const std::string value =
                    std::to_string(int(random() % 20001) - 10000) + "." + std::to_string(random() % 100);
                sheet.writeCell(r, c, decimal::parseDecimal(value));
                // Recorded in the form plainText gives, which Got uses too. 12.0 and 12 are then
                // the same text, and a 0 stays different from the empty text of a blank.
                contents.values[std::size_t(r)][std::size_t(c)] = decimal::plainText(decimal::parseDecimal(value));
            }
    return contents;
}

// Takes the size from the wanted contents, so that both sides have lists of equal length for
// Difference to index.
Contents Got(const model::Model& model, int rows, int columns) {
    const model::Worksheet& sheet = model.sheet;
    Contents contents;
    contents.rowHeadings.assign(std::size_t(rows) + 1, "");
    contents.headings.assign(std::size_t(columns) + 1, std::vector<std::string>(3, ""));
    contents.values.assign(std::size_t(rows) + 1, std::vector<std::string>(std::size_t(columns) + 1, ""));
    // A reader may return fewer rows or columns, for instance when the last ones were blank. Their
    // places keep the empty text, which equals a blank, while a lost value shows as a difference.
    for (int r = 1; r <= std::min(rows, sheet.rowCount); ++r) {
        contents.rowHeadings[std::size_t(r)] = model.memory.text.text(sheet.rows[std::size_t(r)].heading);
        for (int c = 1; c <= std::min(columns, sheet.columnCount); ++c) {
            const decimal::Decimal value = sheet.cellAt(r, c);
            contents.values[std::size_t(r)][std::size_t(c)] = value.isBlank() ? "" : decimal::plainText(value);
        }
    }
    // Lines beyond the heading line count of the sheet read stay empty, so a lost line matters
    // only if it held something. Texts are trimmed, since the grid pads them to the column's
    // width.
    for (int c = 1; c <= std::min(columns, sheet.columnCount); ++c)
        for (int line = 1; line <= sheet.headingLineCount; ++line)
            contents.headings[std::size_t(c)][std::size_t(line - 1)] =
                std::string(model::Trim(sheet.lineText(c, line)));
    return contents;
}

// Where the two differ, in words; "" when they agree.
std::string Difference(const Contents& wanted, const Contents& got) {
    // Stops at the first difference, going row by row with the heading before the values, then
    // through the column headings. The text quotes what was got, not what was wanted.
    for (std::size_t r = 1; r < wanted.rowHeadings.size(); ++r) {
        if (wanted.rowHeadings[r] != got.rowHeadings[r])
            return "row heading " + std::to_string(r) + ": \"" + got.rowHeadings[r] + "\"";
        for (std::size_t c = 1; c < wanted.values[r].size(); ++c)
            if (wanted.values[r][c] != got.values[r][c])
                return "value " + std::to_string(r) + "," + std::to_string(c) + ": \"" + got.values[r][c] + "\"";
    }
    for (std::size_t c = 1; c < wanted.headings.size(); ++c)
        for (std::size_t line = 0; line < 3; ++line)
            if (wanted.headings[c][line] != got.headings[c][line])
                return "heading " + std::to_string(c) + " line " + std::to_string(line + 1) + ": \"" +
                       got.headings[c][line] + "\"";
    return {};
}

enum class Kind : std::uint8_t { Dif, Sylk, Csv };

message::Code WriteAndGet(Kind kind, const model::Worksheet& written, model::Worksheet& got) {
    // Passing this default choice makes the DIF and SYLK readers work out the heading lines from
    // the file. Without it they would count on three.
    const formats::LayoutChoice guessed;
    switch (kind) {
        case Kind::Dif:
        case Kind::Sylk: {
            formats::MemoryBlocks out;
            const message::Code wrote =
                kind == Kind::Dif ? formats::WriteDif(out, written) : formats::WriteSylk(out, written);
            // A code that tests true is a failure. It goes back at once, so a failed writing is
            // not taken for a fault in reading.
            if (wrote) return wrote;
            // A second set of blocks made from the bytes, so that reading begins at the start of
            // the file.
            formats::MemoryBlocks in(out.bytes());
            return kind == Kind::Dif ? formats::ReadDif(in, got, nullptr, &guessed)
                                     : formats::ReadSylk(in, got, nullptr, &guessed);
        }
        case Kind::Csv: return formats::ReadCsv(formats::WriteCsv(written, {}), got, {}, nullptr);
    }
    // Each Kind returns above. A new one without a case would come here and report success with
    // nothing read.
    return {};
}

TEST(GridRoundTrip, ThisProgramsOwnGridComesBackInPlace) {
    // One generator runs through all the sheets, so the sheet of run 40 comes only after the draws
    // of runs 0 to 39. To repeat a failure, run the test from the start.
    std::mt19937 random(20270104);
    const int runs = Runs();
    for (int run = 0; run < runs; ++run) {
        model::Model model{model::PoolSizes{}};
        const Contents wanted = Fill(model, random);
        // Less one for the unused entry 0.
        const int rows = int(wanted.rowHeadings.size()) - 1;
        const int columns = int(wanted.headings.size()) - 1;
        for (const Kind kind : {Kind::Dif, Kind::Sylk, Kind::Csv}) {
            // A new model for each format, so that nothing left by one can hide a loss in the
            // next.
            model::Model back{model::PoolSizes{}};
            ASSERT_EQ(WriteAndGet(kind, model.sheet, back.sheet), message::Code());
            const std::string difference = Difference(wanted, Got(back, rows, columns));
            // The first difference ends the test. The message adds the sheet as CSV, so the
            // failing shape can be seen without running it again.
            ASSERT_EQ(difference, "") << "run " << run << ", "
                                      << (kind == Kind::Dif    ? "DIF"
                                          : kind == Kind::Sylk ? "SYLK"
                                                               : "CSV")
                                      << ": " << rows << " rows, " << columns << " columns, "
                                      << model.sheet.headingLineCount << " heading lines\n"
                                      << formats::WriteCsv(model.sheet, {});
        }
    }
}

}  // namespace
