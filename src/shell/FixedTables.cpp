/*
 * Fills the caller's tables in place: one row of four attribute indexes per entry region, in the
 * order of the Region enum, whose value attributesOf uses as the index.
 */
#include "shell/FixedTables.h"

namespace shell {

void BuildFixedTables(FixedTables& tables) {
    // clang-format off
    tables.regionAttributes = {{
        {10, 11, 12, 28}, {13, 14, 15, 29}, {16, 17, 18, 30}, {19, 20, 21, 31},
        {22, 23, 24, 32}, {13, 14, 12, 29}, {10, 11, 12, 28}, {16, 17, 18, 30},
        {19, 20, 21, 31}, {19, 20, 21, 31}, {22, 23, 24, 32}, {25, 26, 27, 27},
    }};
    tables.months = {"january", "february", "march",     "april",   "may",      "june",
                     "july",    "august",   "september", "october", "november", "december"};
    // clang-format on
}

}  // namespace shell
