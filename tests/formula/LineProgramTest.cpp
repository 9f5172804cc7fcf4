// Within a recalculation every part's expression is walked once into steps that its cells follow,
// and the cells are read as registers kept unpacked from one run to the next. Both must give
// exactly what walking the record's bytes and unpacking every value for every cell gives: random
// sheets of every kind of formula, with parentheses, signs and keywords inside parentheses added
// (and now and then a column left empty), take random stores, and each recalculation is made both
// ways from the same state: every cell, every formula's state, the messages raised and the saved
// file must agree. TABU_PROGRAM_SHEETS sets how many sheets (60 unless told).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formula/Axis.h"
#include "support/FormulaSheet.h"
#include "support/RandomSheet.h"

namespace {

using formula::Axis;
using testsupport::RandomSheet;

// Formulas whose walk takes the turns the random sheets' own shapes seldom take: parentheses, and
// flat sequences with signs before their operands.
std::string NestedFormula(RandomSheet& sheet) {
    const std::string a = sheet.RowName();
    const std::string b = sheet.RowName();
    const std::vector<std::string> shapes = {
        "(" + a + " + " + b + ") * -" + a,
        "-(" + a + " - 3) / 2",
        a + " * (" + b + " + (Rate - 1))",
        "(@Total " + a + ", " + b + ") + 1",
        "- -" + a + " + (-" + b + ")",
        "(" + a + " IN " + sheet.ColumnName() + ") * 5%",
        "((" + a + "))",
        "(@Grow by 5%) - " + b,
        "2 * (" + a + " / (" + b + " - " + b + "))",
        "(Rate) * 2",
        "-" + a + " * 3 - -2",
        "- -" + a + " / -" + b,
        "-@Grow by 5%",
        "@Grow by -3% + " + b,
        "12.5 * 2",  // numbers alone: blank where the cross line is bare
    };
    return sheet.OneOf(shapes);
}

// Two copies of a random sheet, built and changed alike from the same seed, one recalculated each
// way: no state is put back between the runs, so the kept values follow each run's writes and
// each store's from one run to the next.
struct SheetPair {
    RandomSheet stepped;
    RandomSheet walked;
    explicit SheetPair(std::uint64_t seed) {
        walked.formulas.evaluator().useRunShortcuts(false);
        for (RandomSheet* sheet : {&stepped, &walked}) {
            sheet->Build(seed);
            // A column with nothing in it, where a fixed value is blank.
            if (sheet->Chance(50)) sheet->Grow(sheet->sheet.rowCount, sheet->sheet.columnCount + 1);
            for (int f = 1 + sheet->Pick(3); f > 0; --f)
                sheet->Store(Axis::Row, 1 + sheet->Pick(sheet->sheet.rowCount), NestedFormula(*sheet));
        }
    }
};

TEST(LinePrograms, TheStepsGiveWhatWalkingTheBytesGives) {
    const int sheets = testsupport::SheetsToTry("TABU_PROGRAM_SHEETS", 60);
    for (int s = 1; s <= sheets; ++s) {
        SheetPair pair(std::uint64_t(7000 + s));
        for (int store = 0; store < 12; ++store) {
            if (store > 0) {
                pair.stepped.StoreRandomValue();
                pair.walked.StoreRandomValue();
            }
            const bool forced = store % 3 == 0;  // the others follow the changes where they can
            const RandomSheet::Outcome stepped = pair.stepped.Run(forced);
            const RandomSheet::Outcome walked = pair.walked.Run(forced);
            ASSERT_EQ(walked.image, stepped.image) << "sheet " << s << " store " << store << '\n'
                                                   << pair.stepped.DescribedWithStore();
            ASSERT_EQ(walked.unknownMet, stepped.unknownMet) << "sheet " << s << " store " << store;
            ASSERT_EQ(walked.circular, stepped.circular) << "sheet " << s << " store " << store;
            ASSERT_EQ(walked.file, stepped.file) << "sheet " << s << " store " << store;
        }
    }
}

// The walk of a few records, value by value, where the steps must stop or go on as the bytes do.
TEST(LinePrograms, SignsParenthesesAndBlanksComputeAsWritten) {
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"(A + B) * -A", "-300"},     {"-(A - 3) / 2", "-3.5"},
        {"A * (B + (2 - 1))", "210"}, {"- -A", "-10"},  // a "-" sets the sign; it does not turn it {"(A)", "10"},
        {"A + Nothing", "error"},                       // computed with the unknown name as blank, then marked
    };
    for (const Case& c : cases) {
        for (const bool steps : {false, true}) {
            testsupport::SheetWithFormulas sheet;
            sheet.RowHeading(1, "A");
            sheet.RowHeading(2, "B");
            sheet.RowHeading(3, "R");
            sheet.ColumnHeading(1, "Jan");
            sheet.Value(1, 1, "10");
            sheet.Value(2, 1, "20");
            sheet.formulas.evaluator().useRunShortcuts(steps);
            sheet.RowFormula(3, c.formula);
            sheet.Recalculate();
            EXPECT_EQ(sheet.Cell(3, 1), c.expected) << c.formula << (steps ? " by steps" : " by bytes");
        }
    }
}

}  // namespace
