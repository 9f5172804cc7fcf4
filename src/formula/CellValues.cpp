#include "formula/CellValues.h"

#include <algorithm>

namespace formula {

void CellValues::follow(const model::BlockPool& pool) {
    const std::size_t bytes = pool.contents().size();
    const std::size_t blocks = pool.count();
    const model::WriteStamps& stamps = pool.stamps();
    if (stamps.allWrittenSince(followedAt_)) {
        forgetAll();
    } else {
        for (std::size_t at = stamps.nextWrittenSince(0, bytes, followedAt_); at < bytes;) {
            const std::size_t chunkEnd = (at / model::WriteStamps::CHUNK + 1) * model::WriteStamps::CHUNK;
            const std::size_t end = std::min(chunkEnd, bytes);
            forget(at, end, blocks);
            at = stamps.nextWrittenSince(end, bytes, followedAt_);
        }
    }
    // Room for the cells of every block handed out; the new slots are not known.
    const std::size_t slots = (blocks + 1 - std::min(pool.top(), blocks + 1)) * model::CELLS_PER_BLOCK;
    if (values_.size() < slots) {
        values_.resize(slots);
        units_.resize(slots);
        known_.resize(slots, 0);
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

void CellValues::forget(std::size_t from, std::size_t to, std::size_t blocks) {
    for (std::size_t at = from; at < to;) {
        const std::size_t within = at % model::CELL_BLOCK_BYTES;
        if (within >= model::CELLS_PER_BLOCK * 8) {  // the block's links
            at += model::CELL_BLOCK_BYTES - within;
            continue;
        }
        // A block not handed out when the slots were last counted has none yet.
        if (const std::size_t slot = SlotAt(at, blocks); slot < known_.size()) known_[slot] = 0;
        at += 8 - within % 8;
    }
}

}  // namespace formula
