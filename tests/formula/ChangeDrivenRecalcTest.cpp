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

using testsupport::RandomSheet;

TEST(ChangeDrivenRecalculation, FollowingTheChangesGivesWhatTheFullPassGives) {
    int followed = 0;
    int stores = 0;
    const int sheets = testsupport::SheetsToTry("TABU_RECALC_SHEETS", 40);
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
                << sheetUnderTest.DescribedWithStore();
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
