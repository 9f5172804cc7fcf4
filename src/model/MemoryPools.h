#pragma once
// The two arenas that hold the Working Copy: the text heap and the cell blocks. Their sizes play
// the part of the PC's memory, so that "% Full", the shortage flag and rollback behave as designed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace model {

inline constexpr std::size_t TEXT_HEAP_BYTES = 60000;
inline constexpr std::size_t CELL_BLOCK_COUNT = 4096;
inline constexpr std::size_t CELL_BLOCK_BYTES = 132;

struct PoolSizes {
    std::size_t textHeapBytes = TEXT_HEAP_BYTES;
    std::size_t cellBlocks = CELL_BLOCK_COUNT;
    std::size_t bytesNeeded() const { return textHeapBytes + cellBlocks * CELL_BLOCK_BYTES; }
};

class MemoryPools {
public:
    // Reserve both arenas out of the memory the program may use; false when it is not enough.
    bool SetUp(PoolSizes sizes, std::size_t bytesAvailable);
    void Empty();
    const PoolSizes& Sizes() const { return sizes_; }
    bool Ready() const { return !textHeap_.empty(); }

private:
    PoolSizes sizes_;
    std::vector<std::uint8_t> textHeap_;
    std::vector<std::uint8_t> cellBlocks_;
};

}  // namespace model
