#include "shell/FixedTables.h"

#include <algorithm>

#include "decimal/NumberFormat.h"

namespace shell {
namespace {

DisplayGeometry BuildGeometry(int columns, int rows) {
    const int headingLabel = int(std::string("Headings").size()) + 1;
    const int formulaLabel = int(std::string("Formulas").size()) + 1;
    const int valueLabel = int(std::max(std::string("Name:").size(), std::string("Value:").size())) + 1;
    return {headingLabel, formulaLabel, valueLabel, rows - 3, rows - 2, rows - 1, columns, columns - 1};
}

}  // namespace

void BuildFixedTables(FixedTables& tables, int screenColumns, int screenRows) {
    tables.geometry = BuildGeometry(screenColumns, screenRows);
    // clang-format off
    tables.regionAttributes = {{
        {10, 11, 12, 28}, {13, 14, 15, 29}, {16, 17, 18, 30}, {19, 20, 21, 31},
        {22, 23, 24, 32}, {13, 14, 12, 29}, {10, 11, 12, 28}, {16, 17, 18, 30},
        {19, 20, 21, 31}, {19, 20, 21, 31}, {22, 23, 24, 32}, {25, 26, 27, 27},
    }};
    tables.fields = {{
        {25, 0, 0}, {25, 0, 0}, {25, 0, 0}, {4, 0, 0}, {4, 0, 0}, {25, 0, 0}, {25, 0, 0},
        {3, 0, 45}, {3, 0, 32}, {5, 0, 59}, {15, 2, 40}, {screenColumns, screenRows - 1, 0},
    }};
    tables.constants = {decimal::parseDecimal("0"), decimal::parseDecimal("1"), decimal::parseDecimal("100"),
                         decimal::parseDecimal(" ")};
    tables.months = {"january", "february", "march",     "april",   "may",      "june",
                     "july",    "august",   "september", "october", "november", "december"};
    tables.keywords = {{
        {"@Start", 129}, {"@Grow", 130},     {"@Payment", 131}, {"@Prev", 132},
        {"@Total", 133}, {"@Avg", 134},      {"@Min", 135},     {"@Max", 136},
        {"@NPV", 137},   {"@FV", 138},       {"@Cum", 139},     {"@Previous", 132},
        {"@Average", 134}, {"@Minimum", 135}, {"@Maximum", 136}, {"@Tot", 133},
    }};
    tables.keywordAttributes = {{
        {0, 5}, {20, 1}, {20, 3}, {30, 2}, {43, 1}, {43, 1}, {50, 1}, {50, 1}, {60, 2}, {40, 2}, {40, 1},
    }};
    tables.connectingWords = {"at", "by", "on", "of", "over", "with", "for", "except"};
    // clang-format on
}

}  // namespace shell
