#pragma once
// The cells of the pool unpacked to registers: each cell is unpacked once and kept until its bytes
// in the pool are written again (the pool stamps every write), so that a recalculation reads the
// values formulas and sums use instead of unpacking each of them every time.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "decimal/Decimal.h"
#include "model/Memory.h"

namespace formula {

class CellValues {
public:
    // A cell's slot, by where its bytes lie in a pool of `blocks` blocks. The pool hands out blocks
    // from its last down, so the slots count from the last block's cells: a sheet keeps as many
    // slots as its blocks have cells.
    static std::size_t SlotAt(std::size_t offset, std::size_t blocks) {
        const std::size_t block = offset / model::CELL_BLOCK_BYTES + 1;
        return (blocks - block) * model::CELLS_PER_BLOCK + offset % model::CELL_BLOCK_BYTES / 8;
    }
    // Forgets every cell written since the last time (all of them after the pool was put back).
    void follow(const model::BlockPool& pool);
    // The register of the cell at a slot (its blank mode unset), unpacked from its bytes when not
    // known.
    const decimal::DecimalRegister& at(std::size_t slot, const std::uint8_t* bytes) {
        know(slot, bytes);
        return values_[slot];
    }
    // The same cell's value as a sum takes it (`DecimalSum::UnitsOf`), kept beside the register.
    __int128 unitsAt(std::size_t slot, const std::uint8_t* bytes) {
        know(slot, bytes);
        return units_[slot];
    }
    // Every write since the last follow was a cell noted as written: nothing need be forgotten
    // for them at the next follow.
    void caughtUp(const model::BlockPool& pool) { followedAt_ = pool.writes(); }
    // The run wrote the cell: its new value is known.
    void written(std::size_t slot, const decimal::Decimal& value) {
        assert(slot < values_.size());
        keep(slot, decimal::Unpack(value));
    }

private:
    void know(std::size_t slot, const std::uint8_t* bytes) {
        assert(slot < values_.size());
        if (known_[slot] == generation_) return;
        decimal::Decimal value;
        std::copy_n(bytes, 8, value.bytes.begin());
        keep(slot, decimal::Unpack(value));
    }
    void keep(std::size_t slot, const decimal::DecimalRegister& value) {
        values_[slot] = value;
        units_[slot] = decimal::DecimalSum::UnitsOf(value);
        known_[slot] = generation_;
    }
    void forget(std::size_t from, std::size_t to, std::size_t blocks);  // the cells whose bytes lie there
    void forgetAll();
    std::vector<decimal::DecimalRegister> values_;
    std::vector<__int128> units_;
    std::vector<std::uint32_t> known_;  // a slot is known when it holds the generation
    std::uint32_t generation_ = 1;
    std::uint64_t followedAt_ = 0;  // the pool's count of writes when last followed
};

}  // namespace formula
