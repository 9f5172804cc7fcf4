#pragma once
// The two pools that hold the Working Copy: the text heap, a byte arena of length-prefixed blocks
// addressed by 16-bit offsets, and the block pool of 132-byte cell blocks. Their sizes play the
// part of the PC's memory, so that "% Full", the shortage flag and the rollback of a failed entry
// behave as designed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace model {

inline constexpr std::size_t TEXT_HEAP_BYTES = 60000;
inline constexpr std::size_t CELL_BLOCK_COUNT = 4096;
inline constexpr std::size_t CELL_BLOCK_BYTES = 132;
inline constexpr int CELLS_PER_BLOCK = 16;
inline constexpr std::size_t PARAGRAPH = 16;

struct PoolSizes {
    std::size_t textHeapBytes = TEXT_HEAP_BYTES;
    std::size_t cellBlocks = CELL_BLOCK_COUNT;
    std::size_t bytesNeeded() const { return textHeapBytes + cellBlocks * CELL_BLOCK_BYTES; }
};

// The memory flag and its companions: cleared by every failed allocation, tested by whoever
// made a group of allocations.
struct MemoryFlags {
    bool allocationOk = true;
    bool shortageIsMemory = true;
    bool structureChanged = false;
    // For tests of shortage: when set to n, the nth allocation from now fails as if the pool
    // were full (counting both pools); 0 leaves every allocation to the pools themselves.
    long failAllocation = 0;
    // Whether the allocation now being made is the one set to fail; counts it down.
    bool failsOnPurpose() {
        if (failAllocation <= 0 || --failAllocation > 0) return false;
        allocationOk = false;
        return true;
    }
};

// A text heap block: its offset; EMPTY_TEXT is the permanent empty block at offset 0.
using TextRef = std::uint16_t;
inline constexpr TextRef EMPTY_TEXT = 0;

// When each run of CHUNK bytes of a pool was last written, by the pool's count of writes: a
// comparison with a copy taken at some count need look only at the runs written since.
class WriteStamps {
public:
    static constexpr std::size_t CHUNK = 64;
    void resize(std::size_t bytes) {
        stamps_.assign((bytes + CHUNK - 1) / CHUNK, 0);
        groups_.assign((stamps_.size() + GROUP - 1) / GROUP, 0);
    }
    void stamp(std::size_t at, std::size_t length, std::uint64_t count) {
        if (length == 0 || stamps_.empty()) return;
        const std::size_t last = std::min((at + length - 1) / CHUNK, stamps_.size() - 1);
        for (std::size_t c = at / CHUNK; c <= last; ++c) {
            stamps_[c] = count;
            groups_[c / GROUP] = count;
        }
    }
    void stampAll(std::uint64_t count) { whole_ = count; }
    // Whether every byte was written (the pool put back or reset) after the count given.
    bool allWrittenSince(std::uint64_t count) const { return whole_ > count; }
    // The first byte at or after `at` (and before `end`) whose run may have been written after the
    // count given; `end` when there is none. Runs of GROUP chunks not written are passed at once.
    std::size_t nextWrittenSince(std::size_t at, std::size_t end, std::uint64_t count) const {
        if (whole_ > count) return at;
        for (std::size_t c = at / CHUNK; c < stamps_.size() && c * CHUNK < end;) {
            if (groups_[c / GROUP] <= count) {
                c = (c / GROUP + 1) * GROUP;
            } else if (stamps_[c] > count) {
                return std::max(at, c * CHUNK);
            } else {
                ++c;
            }
        }
        return end;
    }

private:
    static constexpr std::size_t GROUP = 64;  // chunks a group stamp covers
    std::vector<std::uint64_t> stamps_;
    std::vector<std::uint64_t> groups_;  // the latest stamp of each group of chunks
    std::uint64_t whole_ = 0;
};

class TextHeap {
public:
    TextHeap(MemoryFlags& flags, std::size_t bytes);

    void reset();
    // A block whose length byte is n, or EMPTY_TEXT (and the memory flag cleared).
    TextRef allocate(int length);
    void release(TextRef block);
    // A block holding the text (at most 255 characters), or EMPTY_TEXT for an empty text.
    TextRef store(std::string_view text);

    int length(TextRef block) const { return bytes_[block]; }
    std::string text(TextRef block) const;
    // The text of a block in place, good until the heap next changes.
    std::string_view view(TextRef block) const {
        return {reinterpret_cast<const char*>(&bytes_[std::size_t(block) + 1]), std::size_t(length(block))};
    }
    std::uint8_t byte(TextRef block, int index) const { return bytes_[std::size_t(block) + std::size_t(index)]; }
    void setByte(TextRef block, int index, std::uint8_t value);
    std::uint16_t word(TextRef block, int index) const;
    void setWord(TextRef block, int index, std::uint16_t value);

    // While an entry is open, a block that was in use before it is not freed when released but
    // kept until the entry ends: committed, it is freed then; rolled back, it stays in use, so
    // that what the entry replaced can be put back as it was. Blocks allocated during the entry
    // are freed at once.
    void holdReleases();
    void freeHeldReleases();
    void keepHeldReleases();

    std::size_t size() const { return bytes_.size(); }
    // Counts every write of the heap's bytes: the heap is as it was while the count stays.
    std::uint64_t writes() const { return writes_; }
    const WriteStamps& stamps() const { return stamps_; }
    std::size_t top() const { return top_; }
    TextRef freeList() const { return freeList_; }

    // Everything the heap holds, to put it back exactly as it was; taken between entries.
    struct State {
        std::vector<std::uint8_t> bytes;
        std::size_t top = 1;
        TextRef freeList = 0;
    };
    State save() const { return {bytes_, top_, freeList_}; }
    void restore(const State& state) { restore(state.bytes, state.top, state.freeList); }
    void restore(std::span<const std::uint8_t> bytes, std::size_t top, TextRef freeList);
    // Every byte of the heap, for comparing two states.
    std::span<const std::uint8_t> contents() const { return bytes_; }
    // Which bytes no text uses (the free blocks and what lies beyond the top), for a heap's bytes
    // with its top and free list: this heap's, or a state of it kept elsewhere.
    static std::vector<bool> UnusedBytes(std::span<const std::uint8_t> bytes, std::size_t top, TextRef freeList);
    std::vector<bool> unusedBytes() const { return UnusedBytes(bytes_, top_, freeList_); }
    // Sizes of the free blocks in address order, for checks.
    std::vector<std::pair<TextRef, int>> freeBlocks() const;

private:
    std::uint16_t freeSize(TextRef block) const { return word(block, 0); }
    TextRef freeNext(TextRef block) const { return word(block, 2); }
    void setFree(TextRef block, std::uint16_t size, TextRef next);

    TextRef carve(int length);
    void freeBlock(TextRef block);

    MemoryFlags& flags_;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t writes_ = 0;
    WriteStamps stamps_;
    std::size_t top_ = 1;
    TextRef freeList_ = 0;  // 0: none, as offset 0 is never free
    bool holding_ = false;
    std::vector<bool> allocatedWhileHolding_;  // by offset
    std::vector<TextRef> held_;
};

// A cell block: its number, 1 to the pool's count; 0 is none.
using BlockRef = std::uint16_t;
inline constexpr BlockRef NO_BLOCK = 0;

class BlockPool {
public:
    BlockPool(MemoryFlags& flags, std::size_t blocks);

    void reset();
    // A block with every cell blank and no next link, or NO_BLOCK (and the memory flag cleared).
    BlockRef allocate();
    void release(BlockRef block);
    void releaseChain(BlockRef first);

    std::uint8_t* cells(BlockRef block) {
        ++writes_;
        stamps_.stamp(offset(block), CELLS_PER_BLOCK * 8, writes_);
        return &bytes_[offset(block)];
    }
    const std::uint8_t* cells(BlockRef block) const { return &bytes_[offset(block)]; }
    BlockRef next(BlockRef block) const { return BlockRef(link(block, 128)); }
    void setNext(BlockRef block, BlockRef next) { setLink(block, 128, next); }

    std::size_t count() const { return count_; }

    struct State {
        std::vector<std::uint8_t> bytes;
        std::size_t top = 0;
        BlockRef freeList = NO_BLOCK;
    };
    State save() const { return {bytes_, top_, freeList_}; }
    void restore(const State& state) { restore(state.bytes, state.top, state.freeList); }
    void restore(std::span<const std::uint8_t> bytes, std::size_t top, BlockRef freeList);
    std::span<const std::uint8_t> contents() const { return bytes_; }
    // Which blocks hold no cells (those not carved yet and the free ones), by block number from 1,
    // for a pool's bytes with its top.
    static std::vector<bool> UnusedBlocks(std::span<const std::uint8_t> bytes, std::size_t top);
    // The same for one block.
    static bool UnusedBlock(std::span<const std::uint8_t> bytes, std::size_t top, std::size_t block) {
        return block < top || bytes[(block - 1) * CELL_BLOCK_BYTES + 4] == FREE_MARK;
    }

    // Counts every change that may relink a chain (a link written, a block taken or given back,
    // the pool put back): an index of a chain's blocks made at one count holds while it stays.
    std::uint32_t linkChanges() const { return linkChanges_; }
    // Counts every write of the pool's bytes (and every hand-out of a block's cells to be
    // written): the pool is as it was while the count stays.
    std::uint64_t writes() const { return writes_; }
    const WriteStamps& stamps() const { return stamps_; }
    // Bytes of a block are written through a pointer taken before.
    void noteWrite(const std::uint8_t* at, std::size_t length) {
        ++writes_;
        stamps_.stamp(std::size_t(at - bytes_.data()), length, writes_);
    }

    // The lowest carved block; count + 1 while nothing is carved.
    std::size_t top() const { return top_; }
    BlockRef freeList() const { return freeList_; }
    bool isFree(BlockRef block) const { return bytes_[offset(block) + 4] == FREE_MARK; }

private:
    static constexpr std::uint8_t FREE_MARK = 0xFF;
    std::size_t offset(BlockRef block) const { return (std::size_t(block) - 1) * CELL_BLOCK_BYTES; }
    std::uint32_t link(BlockRef block, int at) const;
    void setLink(BlockRef block, int at, std::uint32_t value);
    void unlinkFree(BlockRef block);

    MemoryFlags& flags_;
    std::size_t count_;
    std::vector<std::uint8_t> bytes_;
    std::size_t top_;
    BlockRef freeList_ = NO_BLOCK;
    std::uint32_t linkChanges_ = 0;
    std::uint64_t writes_ = 0;
    WriteStamps stamps_;
};

// Both pools and the flag they share.
class Memory {
public:
    explicit Memory(PoolSizes sizes = {});

    void reset();
    int percentFull() const;

    MemoryFlags flags;
    TextHeap text;
    BlockPool blocks;
};

}  // namespace model
