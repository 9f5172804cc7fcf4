#pragma once
// Tables built once at start-up and only read afterwards: the month names of quick entry and the
// attributes of the Design/Edit screen's entry regions.
#include <array>
#include <cstdint>
#include <string>

namespace shell {

// Attribute indexes of one Design/Edit entry region.
struct RegionAttributes {
    std::uint8_t shown;
    std::uint8_t typing;
    std::uint8_t highlight;
    std::uint8_t separator;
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

struct FixedTables {
    std::array<std::string, 12> months;
    std::array<RegionAttributes, REGION_COUNT> regionAttributes{};

    const RegionAttributes& attributesOf(Region region) const { return regionAttributes[int(region)]; }
};

void BuildFixedTables(FixedTables& tables);

}  // namespace shell
