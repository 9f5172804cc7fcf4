#pragma once
// Rows and columns: the two directions a formula belongs to and reads along.
#include <cstdint>

namespace formula {

enum class Axis : std::uint8_t { Row, Column };
inline Axis Cross(Axis axis) { return axis == Axis::Row ? Axis::Column : Axis::Row; }

}  // namespace formula
