#pragma once
// The cells of the pool as counts of 10^-14 units, for sums: each cell is worked out once and kept
// until its bytes in the pool are written again (the pool stamps every write), so that a
// recalculation adds the values a sum reads instead of unpacking each of them every time.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "decimal/Decimal.h"
#include "model/Memory.h"

namespace formula {

class CellUnits {
public:
    // A cell's slot: its block's cells from 16 x (block - 1), by where its bytes lie in the pool.
    static std::size_t SlotAt(std::size_t offset) {
        return offset / model::CELL_BLOCK_BYTES * model::CELLS_PER_BLOCK + offset % model::CELL_BLOCK_BYTES / 8;
    }
    // Forgets every cell written since the last time (all of them after the pool was put back).
    void follow(const model::BlockPool& pool);
    // The value of the cell at a slot, worked out from its bytes when not known.
    __int128 at(std::size_t slot, const std::uint8_t* bytes) {
        if (known_[slot] != generation_) {
            decimal::Decimal value;
            std::copy_n(bytes, 8, value.bytes.begin());
            units_[slot] = decimal::DecimalSum::UnitsOf(value);
            known_[slot] = generation_;
        }
        return units_[slot];
    }
    // Every write since the last follow was a cell noted as written: nothing need be forgotten
    // for them at the next follow.
    void caughtUp(const model::BlockPool& pool) { followedAt_ = pool.writes(); }
    // The run wrote the cell: its new value is known.
    void written(std::size_t slot, const decimal::Decimal& value) {
        units_[slot] = decimal::DecimalSum::UnitsOf(value);
        known_[slot] = generation_;
    }

private:
    void forget(std::size_t from, std::size_t to);  // the cells whose bytes lie in the range
    void forgetAll();
    std::vector<__int128> units_;
    std::vector<std::uint32_t> known_;  // a slot is known when it holds the generation
    std::uint32_t generation_ = 1;
    std::uint64_t followedAt_ = 0;  // the pool's count of writes when last followed
};

}  // namespace formula
