// After values are stored, recalculation computes only the cells the stores can reach. It must
// give exactly what computing every cell gives: random sheets (every kind of formula, clauses,
// intersections, outlines, groups, percent rows, blanks, comments, errors, cycles) take random
// stores, and after each one the run that follows the changes is compared with a full pass made
// from the same state: every cell, every formula's state, the unknown references met, the circular
// warning, and the saved file. TABU_RECALC_SHEETS sets how many sheets (40 unless told).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/Blocks.h"
#include "formats/SpreadsheetFile.h"
#include "formula/Record.h"
#include "model/Snapshot.h"
#include "pages/PrintOptions.h"
#include "support/RandomSheet.h"

namespace {

using formula::Axis;
using formula::CursorPlace;

int SheetsToTry() {
    const char* told = std::getenv("TABU_RECALC_SHEETS");
    return told != nullptr ? std::max(1, std::atoi(told)) : 40;
}

struct RandomSheet : testsupport::RandomSheet {
    // Every cell, and the state of every formula.
    std::string Image() const {
        std::ostringstream out;
        for (int r = 1; r <= sheet.rowCount; ++r) {
            for (int c = 1; c <= sheet.columnCount; ++c) out << CellBytes(r, c) << ' ';
            out << '\n';
        }
        const auto stateOf = [this](model::TextRef record) {
            return record == model::EMPTY_TEXT ? -1 : int(model.memory.text.byte(record, formula::layout::STATE));
        };
        for (int r = 1; r <= sheet.rowCount; ++r) out << stateOf(sheet.rows[std::size_t(r)].formula) << ' ';
        for (int c = 1; c <= sheet.columnCount; ++c) out << stateOf(sheet.columns[std::size_t(c)].formula) << ' ';
        return out.str();
    }

    // The sheet's headings and formulas, and the last store, for a failure's message.
    std::string Described() const {
        std::ostringstream out;
        const model::TextHeap& heap = model.memory.text;
        for (int r = 1; r <= sheet.rowCount; ++r) {
            const model::RowEntry& row = sheet.rows[std::size_t(r)];
            out << "R" << r << " '" << heap.text(row.heading) << "' " << heap.text(row.formulaSource) << '\n';
        }
        for (int c = 1; c <= sheet.columnCount; ++c) {
            const model::ColumnEntry& column = sheet.columns[std::size_t(c)];
            out << "C" << c << " '" << heap.text(column.lines[0].text) << "' " << heap.text(column.formulaSource)
                << '\n';
        }
        for (model::TextRef c = sheet.firstComment(); c != model::EMPTY_TEXT; c = sheet.nextComment(c))
            out << "comment at R" << sheet.commentRow(c) << " C" << sheet.commentColumn(c) << '\n';
        for (int r = 1; r <= sheet.rowCount; ++r)
            if (sheet.rows[std::size_t(r)].format != 0) out << "format of R" << r << '\n';
        out << "stored at R" << lastRow << " C" << lastColumn << '\n';
        return out.str();
    }
    int lastRow = 0;
    int lastColumn = 0;

    std::vector<std::uint8_t> Saved() {
        formats::MemoryBlocks blocks;
        pages::PrintOptions options;
        EXPECT_FALSE(formats::WriteSpreadsheet(blocks, {sheet, options}));
        return blocks.bytes();
    }

    struct Outcome {
        std::string image;
        bool unknownMet;
        bool circular;
        std::vector<std::uint8_t> file;
    };
    Outcome Run(bool forced) {
        formulas.evaluator().clearUnknownMet();
        formulas.recalculate(forced, false);
        return {Image(), formulas.evaluator().unknownMet(), formulas.recalculator().circularShown(), Saved()};
    }

    // One store as Design/Edit makes it: the sheet grows to the cell first.
    void StoreRandomValue() {
        const bool beyond = Chance(4);
        const int row = 1 + Pick(sheet.rowCount + (beyond ? 2 : 0));
        const int column = 1 + Pick(sheet.columnCount + (beyond ? 1 : 0));
        ASSERT_TRUE(sheet.growTo(row, column, model::GrowPlace::CellArea));
        CursorPlace place;
        place.side = CursorPlace::Side::Cells;
        place.row = row;
        place.column = column;
        const decimal::Decimal value = Chance(10) ? decimal::BlankDecimal() : decimal::parseDecimal(Number());
        ASSERT_TRUE(formulas.storeValue(place, row, column, value));
        lastRow = row;
        lastColumn = column;
        sheet.trimEmpty();
    }
};

TEST(ChangeDrivenRecalculation, FollowingTheChangesGivesWhatTheFullPassGives) {
    int followed = 0;
    int stores = 0;
    const int sheets = SheetsToTry();
    for (int s = 1; s <= sheets; ++s) {
        RandomSheet sheetUnderTest;
        sheetUnderTest.Build(std::uint64_t(s));
        for (int store = 0; store < 30; ++store) {
            sheetUnderTest.StoreRandomValue();
            const model::Snapshot before(sheetUnderTest.model);
            const RandomSheet::Outcome changed = sheetUnderTest.Run(false);
            const bool partial = sheetUnderTest.formulas.recalculator().lastRunFollowedChanges();
            before.restore(sheetUnderTest.model);
            const RandomSheet::Outcome full = sheetUnderTest.Run(true);
            ++stores;
            followed += partial;
            ASSERT_EQ(changed.image, full.image)
                << "sheet " << s << " store " << store << " partial " << partial << '\n'
                << sheetUnderTest.Described();
            ASSERT_EQ(changed.unknownMet, full.unknownMet) << "sheet " << s << " store " << store;
            if (partial) {
                ASSERT_EQ(changed.circular, full.circular) << "sheet " << s << " store " << store;
            }
            ASSERT_EQ(changed.file, full.file) << "sheet " << s << " store " << store;
        }
    }
    // The check means something only when many stores were followed rather than computed whole.
    EXPECT_GT(followed * 5, stores) << followed << " of " << stores << " stores followed the changes";
}

}  // namespace
