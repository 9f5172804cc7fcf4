#pragma once
// Tables built once at start-up and only read afterwards: months, keywords and connecting words
// for the formula language, and the geometry, attributes and fields of the Design/Edit screen.
#include <array>
#include <cstdint>
#include <string>

#include "decimal/Decimal.h"

namespace shell {

struct KeywordEntry {
    std::string text;
    std::uint8_t code;
};

struct KeywordAttributes {
    std::uint8_t first;
    std::uint8_t second;
};

struct DisplayGeometry {
    int headingLabelWidth;
    int formulaLabelWidth;
    int valueLabelWidth;
    int rowsMinus3;
    int rowsMinus2;
    int rowsMinus1;
    int columns;
    int columnsMinus1;
};

// Attribute indexes of one Design/Edit entry region.
struct RegionAttributes {
    std::uint8_t shown;
    std::uint8_t typing;
    std::uint8_t highlight;
    std::uint8_t separator;
};

struct FieldPlace {
    int maximumLength;
    int line;  // 0 with column 0: placed by the grid
    int column;
};

// The entry regions of Design/Edit, in table order.
enum class Region {
    Cells,
    Headings,
    Formulas,
    Formats,
    ViewMarks,
    VariableNames,
    VariableValues,
    Recalculation,
    MinimumWidth,
    GlobalFormat,
    ViewName,
    Calculator,
};
inline constexpr int REGION_COUNT = 12;

// The number constants made at start-up from their texts.
struct DecimalConstants {
    decimal::Decimal zero;
    decimal::Decimal one;
    decimal::Decimal hundred;
    decimal::Decimal blank;
};

struct FixedTables {
    DecimalConstants constants;
    std::array<std::string, 12> months;
    std::array<KeywordEntry, 16> keywords;
    std::array<KeywordAttributes, 11> keywordAttributes;  // for codes 129 to 139
    std::array<std::string, 8> connectingWords;
    DisplayGeometry geometry{};
    std::array<RegionAttributes, REGION_COUNT> regionAttributes{};
    std::array<FieldPlace, REGION_COUNT> fields{};

    const RegionAttributes& attributesOf(Region region) const { return regionAttributes[int(region)]; }
    const FieldPlace& fieldOf(Region region) const { return fields[int(region)]; }
};

// Build every table for a screen of the given size.
void BuildFixedTables(FixedTables& tables, int screenColumns, int screenRows);

}  // namespace shell
