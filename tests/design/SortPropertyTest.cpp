// Sorting random sheets of every kind of formula: every row keeps its heading, values, formula and
// format wherever it goes, and the sorted sheet recalculated holds what the original held,
// permuted. TABU_SORT_SHEETS sets how many sheets are tried (a long run).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "design/RowSort.h"
#include "message/Messages.h"
#include "support/RandomSheet.h"

namespace {

struct RowImage {
    std::string heading;
    int indent = 0;
    std::string formula;
    int format = 0;
    std::string cells;
    bool operator==(const RowImage&) const = default;
};

void PrintTo(const RowImage& image, std::ostream* out) {
    *out << "'" << image.heading << "' indent " << image.indent << " = " << image.formula << " format " << image.format
         << " | " << image.cells;
}

RowImage ImageOf(const testsupport::RandomSheet& s, int row) {
    const model::RowEntry& entry = s.sheet.rows[std::size_t(row)];
    RowImage image{s.model.memory.text.text(entry.heading), entry.indent, s.model.memory.text.text(entry.formulaSource),
                   int(entry.format), ""};
    for (int c = 1; c <= s.sheet.columnCount; ++c) image.cells += s.CellBytes(row, c) + ' ';
    return image;
}

TEST(SortProperty, RowsKeepTheirContentAndFormulasTheirValues) {
    const int sheets = testsupport::SheetsToTry("TABU_SORT_SHEETS", 150);
    int sorted = 0;
    int refused = 0;
    for (int seed = 1; seed <= sheets; ++seed) {
        testsupport::RandomSheet s;
        s.Build(std::uint64_t(seed) * 7919);
        // Column formulas that walk down the rows compute from the order (the sort warns of them);
        // formulas in a circle leave a full pass unsettled.
        if (s.formulas.lineWalks(formula::Axis::Column) || !s.formulas.recalculator().orderSettled()) continue;
        // The sheet as a structure change leaves it, every formula compiled again from its text
        // (as after a get): what the sort is compared with.
        ASSERT_TRUE(s.formulas.changeStructure([](model::Worksheet&) { return std::string(); }).changed);
        s.formulas.recalculate(true, false);
        // A sheet that a further full pass changes (a cell that reads itself) settles nowhere.
        const std::string settled = s.Image();
        s.formulas.recalculate(true, false);
        if (s.Image() != settled) continue;
        std::vector<RowImage> before;
        const std::string described = s.Described();
        for (int r = 1; r <= s.sheet.rowCount; ++r) before.push_back(ImageOf(s, r));
        const int row = 1 + s.Pick(s.sheet.rowCount);
        const int column = s.Pick(s.sheet.columnCount + 1);
        const design::RowOrder order = design::SortedRows(s.formulas, row, column, s.Chance(50));
        if (!order.changes()) continue;
        const auto outcome = s.formulas.changeStructure(
            [&order](model::Worksheet& sheet) { return design::ReorderKeepingOutline(sheet, order); });
        if (!outcome.changed) {
            // Refused, and the sheet left as it was.
            ASSERT_EQ(outcome.message, message::text::SORT_REGROUPS);
            for (int r = 1; r <= s.sheet.rowCount; ++r) ASSERT_EQ(ImageOf(s, r), before[std::size_t(r - 1)]);
            ++refused;
            continue;
        }
        s.formulas.recalculate(true, false);
        ++sorted;
        for (int r = 1; r <= s.sheet.rowCount; ++r) {
            const bool moved = r >= order.first && r < order.first + int(order.order.size());
            const int from = moved ? order.order[std::size_t(r - order.first)] : r;
            if (!(ImageOf(s, r) == before[std::size_t(from - 1)]) && std::getenv("TABU_SORT_DEBUG") != nullptr) {
                for (int q = 1; q <= s.sheet.rowCount; ++q)
                    std::printf("before %d: %s\nafter  %d: %s\n", q,
                                testing::PrintToString(before[std::size_t(q - 1)]).c_str(), q,
                                testing::PrintToString(ImageOf(s, q)).c_str());
            }
            ASSERT_EQ(ImageOf(s, r), before[std::size_t(from - 1)])
                << "seed " << seed << ": row " << r << " came from row " << from << "\n"
                << described << "sorted from row " << row << " by column " << column << ":\n"
                << s.Described();
        }
    }
    RecordProperty("sorted", sorted);
    RecordProperty("refused", refused);
    EXPECT_GT(sorted, sheets / 6);  // the sheets tried were sorted, not all passed over
    EXPECT_LT(refused, sorted);
}

}  // namespace
