/*
 * Reserves two zeroed byte arenas if their sizes fit the limit given, and can zero them again in
 * place.
 */
#include "model/MemoryPools.h"

#include <algorithm>
#include <new>

namespace model {

bool MemoryPools::SetUp(PoolSizes sizes, std::size_t bytesAvailable) {
    // An empty text heap is refused, as Ready tests that arena alone.
    if (sizes.bytesNeeded() > bytesAvailable || sizes.textHeapBytes == 0) return false;
    sizes_ = sizes;
    textHeap_.assign(sizes.textHeapBytes, 0);
    cellBlocks_.assign(sizes.cellBlocks * CELL_BLOCK_BYTES, 0);
    return true;
}

void MemoryPools::Empty() {
    std::fill(textHeap_.begin(), textHeap_.end(), 0);
    std::fill(cellBlocks_.begin(), cellBlocks_.end(), 0);
}

}  // namespace model
