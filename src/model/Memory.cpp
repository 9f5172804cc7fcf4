/*
 * Hands out, takes back and restores storage in two arenas that do not grow on demand. The text
 * heap carves upward from offset 1 and keeps an address-ordered free list whose neighbours are
 * merged; the block pool carves downward from its highest number and keeps a doubly linked free
 * list. A failed allocation returns 0 and clears the shared flag, so a caller can make several and
 * test once. Around an entry the heap expects holdReleases first, then either freeHeldReleases or
 * keepHeldReleases.
 */
#include "model/Memory.h"

#include <algorithm>

namespace model {

// ----- text heap -----

TextHeap::TextHeap(MemoryFlags& flags, std::size_t bytes)
    : flags_(flags), bytes_(std::clamp<std::size_t>(bytes, 1, 65535), 0) {
    // Sizes the stamps to the clamped heap; while they are empty, stamp() records nothing. The
    // clamp to 65535 bytes keeps every offset within a 16-bit TextRef, and its minimum of 1 leaves
    // room for the empty block.
    stamps_.resize(bytes_.size());
}

void TextHeap::reset() {
    ++writes_;
    stamps_.stampAll(writes_);
    // Offset 0 is a block of length 0 for good. Starting top_ at 1 keeps it from being handed out,
    // which lets 0 also mean "no block" in the free list. The other bytes keep their old contents.
    bytes_[EMPTY_TEXT] = 0;
    top_ = 1;
    freeList_ = 0;
    holding_ = false;
    held_.clear();
}

void TextHeap::restore(std::span<const std::uint8_t> bytes, std::size_t top, TextRef freeList) {
    // The count goes on instead of returning to its value at the time of the copy, so a count
    // noted earlier cannot match a heap with different contents.
    ++writes_;
    bytes_.assign(bytes.begin(), bytes.end());
    stamps_.resize(bytes_.size());
    stamps_.stampAll(writes_);
    top_ = top;
    freeList_ = freeList;
    holding_ = false;
    held_.clear();
}

void TextHeap::setByte(TextRef block, int index, std::uint8_t value) {
    if (block == EMPTY_TEXT) return;  // the shared empty text is never written
    // Raised before stamping, because readers look for stamps greater than the count they noted: a
    // write stamped with the old count would be missed.
    ++writes_;
    stamps_.stamp(std::size_t(block) + std::size_t(index), 1, writes_);
    bytes_[std::size_t(block) + std::size_t(index)] = value;
}

std::uint16_t TextHeap::word(TextRef block, int index) const {
    const std::size_t at = std::size_t(block) + std::size_t(index);
    // Low byte first, as setWord stores it.
    return std::uint16_t(bytes_[at] | bytes_[at + 1] << 8);
}

void TextHeap::setWord(TextRef block, int index, std::uint16_t value) {
    setByte(block, index, std::uint8_t(value));
    setByte(block, index + 1, std::uint8_t(value >> 8));
}

// A free block keeps its size in bytes 0-1 and the next free offset in bytes 2-3. The size leaves
// out one byte, just as a length byte does: size 19 at offset 100 covers 100 to 119.
void TextHeap::setFree(TextRef block, std::uint16_t size, TextRef next) {
    setWord(block, 0, size);
    setWord(block, 2, next);
}

std::string TextHeap::text(TextRef block) const { return std::string(view(block)); }

TextRef TextHeap::allocate(int length) {
    const TextRef block = carve(length);
    // Marks the block as new in this entry, so that release frees it at once instead of holding
    // it.
    if (holding_ && block != EMPTY_TEXT) allocatedWhileHolding_[block] = true;
    return block;
}

TextRef TextHeap::carve(int length) {
    ++writes_;
    length = std::clamp(length, 0, 255);
    if (flags_.failsOnPurpose()) return EMPTY_TEXT;
    // First fit in the free list: an exact size, or one with room for a free block of its own
    // (four bytes at least) beside the new one.
    TextRef previous = 0;
    for (TextRef block = freeList_; block != 0; previous = block, block = freeNext(block)) {
        const int size = freeSize(block);
        if (size == length) {
            if (previous == 0)
                freeList_ = freeNext(block);
            else
                setWord(previous, 2, freeNext(block));
            bytes_[block] = std::uint8_t(length);
            stamps_.stamp(block, 1, writes_);
            return block;
        }
        // The free block keeps its front and gives up its tail, so its address and the links to it
        // stay valid. With length 10 and size 30 at offset 100, it shrinks to size 19 (100 to 119)
        // and the new block starts at 120 and ends at 130. Sizes 11 to 13 are passed over, since
        // the rest could not hold four bytes.
        if (size >= length + 4) {
            setWord(block, 0, std::uint16_t(size - length - 1));
            const auto taken = TextRef(block + size - length);
            bytes_[taken] = std::uint8_t(length);
            return taken;
        }
    }
    // The extra byte is the length byte. Only this step moves top_ up, and releasing never moves
    // it down.
    if (top_ + std::size_t(length) + 1 > bytes_.size()) {
        flags_.allocationOk = false;
        return EMPTY_TEXT;
    }
    const auto block = TextRef(top_);
    top_ += std::size_t(length) + 1;
    bytes_[block] = std::uint8_t(length);
    stamps_.stamp(block, 1, writes_);
    return block;
}

TextRef TextHeap::store(std::string_view text) {
    ++writes_;
    if (text.empty()) return EMPTY_TEXT;
    const int length = std::min<int>(int(text.size()), 255);
    const TextRef block = allocate(length);
    // A shortage gives the same result as an empty text; only the cleared allocationOk tells them
    // apart. Text beyond 255 characters is cut off, as the length has one byte.
    if (block == EMPTY_TEXT) return EMPTY_TEXT;
    ++writes_;
    std::copy_n(text.begin(), length, bytes_.begin() + block + 1);
    stamps_.stamp(std::size_t(block) + 1, std::size_t(length), writes_);
    return block;
}

void TextHeap::holdReleases() {
    held_.clear();
    // Forgets the marks of the previous entry: whatever is in use now counts as old and will be
    // held when released.
    allocatedWhileHolding_.assign(bytes_.size(), false);
    holding_ = true;
}

void TextHeap::freeHeldReleases() {
    holding_ = false;
    for (const TextRef block : held_) freeBlock(block);
    held_.clear();
}

// Only drops the list, so the old blocks stay in use with their bytes untouched. Blocks allocated
// during the entry are not freed here; they need a release of their own.
void TextHeap::keepHeldReleases() {
    holding_ = false;
    held_.clear();
}

void TextHeap::release(TextRef block) {
    if (block == EMPTY_TEXT || block >= top_) return;
    if (holding_ && !allocatedWhileHolding_[block]) {
        // Listed once even if released twice. The block is not written to, as a free-list header
        // would overwrite the first bytes of a text that may have to come back.
        if (std::find(held_.begin(), held_.end(), block) == held_.end()) held_.push_back(block);
        return;
    }
    freeBlock(block);
}

void TextHeap::freeBlock(TextRef block) {
    if (block == EMPTY_TEXT || block >= top_) return;
    const int size = length(block);
    if (size < 3) return;  // too short to hold the free-list fields
    TextRef previous = 0;
    TextRef next = freeList_;
    // Finds the free neighbours on both sides of the block; the list has to stay in address order
    // for the merging below to see them.
    while (next != 0 && next < block) {
        previous = next;
        next = freeNext(next);
    }
    // A block that is free already (released twice) must not enter the list again.
    if (next == block || (previous != 0 && previous + freeSize(previous) >= block)) return;
    setFree(block, std::uint16_t(size), next);
    // Merges with the free block right after: its first byte becomes content, hence the + 1. The
    // merge with the one before works alike: size 19 at 100 and size 10 at 120 become size 30 at
    // 100.
    if (next != 0 && block + size + 1 == next) setFree(block, std::uint16_t(size + freeSize(next) + 1), freeNext(next));
    if (previous == 0) {
        freeList_ = block;
    } else if (previous + freeSize(previous) + 1 == block) {
        setFree(previous, std::uint16_t(freeSize(previous) + freeSize(block) + 1), freeNext(block));
    } else {
        setWord(previous, 2, block);
    }
}

std::vector<std::pair<TextRef, int>> TextHeap::freeBlocks() const {
    std::vector<std::pair<TextRef, int>> blocks;
    // The limit on the count ends the walk even if the links form a circle.
    for (TextRef block = freeList_; block != 0 && blocks.size() < bytes_.size(); block = freeNext(block))
        blocks.emplace_back(block, freeSize(block));
    return blocks;
}

std::vector<bool> TextHeap::UnusedBytes(std::span<const std::uint8_t> bytes, std::size_t top, TextRef freeList) {
    std::vector<bool> unused(bytes.size(), false);
    std::fill(unused.begin() + std::ptrdiff_t(std::min(top, bytes.size())), unused.end(), true);
    const auto word = [&bytes](std::size_t at) { return std::size_t(bytes[at]) | std::size_t(bytes[at + 1]) << 8; };
    std::size_t steps = 0;
    // Works on bytes that may come from elsewhere, so it reads a header only if all four bytes lie
    // inside, cuts a block off at the end, and limits the steps in case the links go round.
    for (std::size_t block = freeList; block != 0 && block + 3 < bytes.size() && steps < bytes.size(); ++steps) {
        const std::size_t end = std::min(block + word(block) + 1, bytes.size());
        std::fill(unused.begin() + std::ptrdiff_t(block), unused.begin() + std::ptrdiff_t(end), true);
        block = word(block + 2);
    }
    return unused;
}

// ----- block pool -----

BlockPool::BlockPool(MemoryFlags& flags, std::size_t blocks)
    : flags_(flags), count_(std::min<std::size_t>(blocks, 65535)), bytes_(count_ * CELL_BLOCK_BYTES, 0),
      top_(count_ + 1) {
    // The pool has at most 65535 blocks so that a number fits a BlockRef; top_ starts one above
    // that and is therefore a wider type.
    stamps_.resize(bytes_.size());
}

std::vector<bool> BlockPool::UnusedBlocks(std::span<const std::uint8_t> bytes, std::size_t top) {
    const std::size_t count = bytes.size() / CELL_BLOCK_BYTES;
    // Entry 0 stands for no block and stays false; block n is at index n.
    std::vector<bool> unused(count + 1, false);
    for (std::size_t block = 1; block <= count; ++block) unused[block] = UnusedBlock(bytes, top, block);
    return unused;
}

void BlockPool::reset() {
    ++writes_;
    stamps_.stampAll(writes_);
    ++linkChanges_;
    top_ = count_ + 1;
    freeList_ = NO_BLOCK;
}

void BlockPool::restore(std::span<const std::uint8_t> bytes, std::size_t top, BlockRef freeList) {
    ++writes_;
    ++linkChanges_;
    // count_ is not adjusted, so the bytes have to come from a pool with the same number of
    // blocks.
    bytes_.assign(bytes.begin(), bytes.end());
    stamps_.resize(bytes_.size());
    stamps_.stampAll(writes_);
    top_ = top;
    freeList_ = freeList;
}

std::uint32_t BlockPool::link(BlockRef block, int at) const {
    const std::size_t o = offset(block) + std::size_t(at);
    return std::uint32_t(bytes_[o]) | std::uint32_t(bytes_[o + 1]) << 8 | std::uint32_t(bytes_[o + 2]) << 16 |
           std::uint32_t(bytes_[o + 3]) << 24;
}

void BlockPool::setLink(BlockRef block, int at, std::uint32_t value) {
    ++writes_;
    ++linkChanges_;
    const std::size_t o = offset(block) + std::size_t(at);
    stamps_.stamp(o, 4, writes_);
    for (int i = 0; i < 4; ++i) bytes_[o + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

// Takes a block out of any place in the list without a search, through its links at 0 (previous)
// and 128 (next). The block's own links and mark stay, for the caller to deal with.
void BlockPool::unlinkFree(BlockRef block) {
    const auto previous = BlockRef(link(block, 0));
    const auto next = BlockRef(link(block, 128));
    if (previous == NO_BLOCK)
        freeList_ = next;
    else
        setLink(previous, 128, next);
    if (next != NO_BLOCK) setLink(next, 0, previous);
}

BlockRef BlockPool::allocate() {
    ++writes_;
    if (flags_.failsOnPurpose()) return NO_BLOCK;
    BlockRef block = freeList_;
    if (block != NO_BLOCK) {
        unlinkFree(block);
    } else if (top_ > 1) {
        // Carves downward: a fresh pool of 4096 hands out 4096, then 4095, and block 1 last.
        block = BlockRef(--top_);
    } else {
        flags_.allocationOk = false;
        return NO_BLOCK;
    }
    ++writes_;
    stamps_.stamp(offset(block), CELLS_PER_BLOCK * 8, writes_);
    // Blanks the 128 bytes of the 16 cells. This also overwrites FREE_MARK at byte 4, without
    // which isFree would still report the block as free.
    std::fill_n(bytes_.begin() + std::ptrdiff_t(offset(block)), CELLS_PER_BLOCK * 8, std::uint8_t(0x40));
    setNext(block, NO_BLOCK);
    return block;
}

void BlockPool::release(BlockRef block) {
    ++writes_;
    if (block == NO_BLOCK || block > count_ || block < top_ || isFree(block)) return;
    ++linkChanges_;
    if (block == top_) {
        // The boundary moves back past this block and past the free blocks right above it.
        ++top_;
        // Keeps the lowest carved block one that is in use: with top_ at 4090 and 4091 free,
        // releasing 4090 moves top_ to 4092 and takes 4091 off the list.
        while (top_ <= count_ && isFree(BlockRef(top_))) {
            unlinkFree(BlockRef(top_));
            ++top_;
        }
        return;
    }
    stamps_.stamp(offset(block) + 4, 1, writes_);
    // The mark sits just behind the four bytes of the back link, so the setLink calls leave it
    // alone.
    bytes_[offset(block) + 4] = FREE_MARK;
    setLink(block, 0, NO_BLOCK);
    setLink(block, 128, freeList_);
    if (freeList_ != NO_BLOCK) setLink(freeList_, 0, block);
    freeList_ = block;
}

void BlockPool::releaseChain(BlockRef first) {
    std::size_t guard = 0;
    while (first != NO_BLOCK && guard++ < count_) {
        // Read before the release, which reuses the same four bytes for the free list. The guard
        // stops a chain that runs in a circle.
        const BlockRef next = this->next(first);
        release(first);
        first = next;
    }
}

// ----- both -----

Memory::Memory(PoolSizes sizes) : text(flags, sizes.textHeapBytes), blocks(flags, sizes.cellBlocks) { reset(); }

void Memory::reset() {
    text.reset();
    blocks.reset();
    // Only the shortage flag is reset; the other fields of flags keep their values.
    flags.allocationOk = true;
}

namespace {

int Percent(std::size_t part, std::size_t total) {
    if (total == 0) return 0;
    // Works in tenths of a percent and rounds half up: 1 of 8 gives 125, then 130 / 10 = 13.
    return int((part * 1000 / total + 5) / 10);
}

}  // namespace

int Memory::percentFull() const {
    // The block pool plays the high region and the text heap the data area.
    const std::size_t highRegion = blocks.count() * CELL_BLOCK_BYTES / PARAGRAPH;
    const std::size_t dataArea = text.size() / PARAGRAPH;
    const std::size_t total = highRegion + dataArea;
    const std::size_t textUse = text.top() / PARAGRAPH;
    const std::size_t blockUse = (blocks.count() + 1 - blocks.top()) * CELL_BLOCK_BYTES / PARAGRAPH;
    // The fuller pool decides, with blocks measured against both areas and text against its own.
    // With the default sizes, 1024 carved blocks are 8448 of 37542 paragraphs, 23 percent; a heap
    // top of 30000 is 1875 of 3750, so the result is 50. Free space inside the carved parts counts
    // as used.
    return std::max(Percent(blockUse, total), Percent(textUse, dataArea));
}

}  // namespace model
