#include "formula/CellValues.h"

#include <algorithm>

namespace formula {

void CellValues::follow(const model::BlockPool& pool) {
    const std::size_t bytes = pool.contents().size();
    const std::size_t slots = bytes / model::CELL_BLOCK_BYTES * model::CELLS_PER_BLOCK;
    const model::WriteStamps& stamps = pool.stamps();
    if (values_.size() != slots) {
        values_.assign(slots, decimal::DecimalRegister{});
        known_.assign(slots, 0);
        generation_ = 1;
    } else if (stamps.allWrittenSince(followedAt_)) {
        forgetAll();
    } else {
        for (std::size_t at = stamps.nextWrittenSince(0, bytes, followedAt_); at < bytes;) {
            const std::size_t chunkEnd = (at / model::WriteStamps::CHUNK + 1) * model::WriteStamps::CHUNK;
            const std::size_t end = std::min(chunkEnd, bytes);
            forget(at, end);
            at = stamps.nextWrittenSince(end, bytes, followedAt_);
        }
    }
    followedAt_ = pool.writes();
}

// A new generation forgets every cell at once.
void CellValues::forgetAll() {
    if (++generation_ == 0) {
        std::fill(known_.begin(), known_.end(), 0);
        generation_ = 1;
    }
}

void CellValues::forget(std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to;) {
        const std::size_t within = at % model::CELL_BLOCK_BYTES;
        if (within >= model::CELLS_PER_BLOCK * 8) {  // the block's links
            at += model::CELL_BLOCK_BYTES - within;
            continue;
        }
        known_[SlotAt(at)] = 0;
        at += 8 - within % 8;
    }
}

}  // namespace formula
