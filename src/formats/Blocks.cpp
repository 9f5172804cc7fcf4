/*
 * Serves whole blocks from a byte vector with a file's counts and states: reading stops at the
 * first block the bytes cannot fill, and writing past the end grows the vector.
 */
#include "formats/Blocks.h"

#include <algorithm>

namespace formats {

// With 700 bytes, reading 3 blocks from block 0 returns 1 and Ok: block 1 gets 188 bytes and
// zeros, and the third stays untouched. Reading from block 1 returns 0 and EndOfFile.
int MemoryBlocks::Read(std::uint8_t* buffer, int count, std::uint32_t first) {
    state_ = message::FileState::Ok;
    int whole = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t from = (std::size_t(first) + std::size_t(i)) * BLOCK_BYTES;
        std::uint8_t* to = buffer + std::size_t(i) * BLOCK_BYTES;
        const std::size_t available =
            from < bytes_.size() ? std::min<std::size_t>(BLOCK_BYTES, bytes_.size() - from) : 0;
        // The start is clamped because an iterator past the end is invalid even when nothing is
        // copied.
        std::copy_n(bytes_.begin() + std::ptrdiff_t(std::min(from, bytes_.size())), available, to);
        if (available < std::size_t(BLOCK_BYTES)) {
            std::fill(to + available, to + BLOCK_BYTES, std::uint8_t(0));
            // Running out of bytes after some whole blocks is no failure, as with a file.
            if (whole == 0) state_ = message::FileState::EndOfFile;
            break;
        }
        ++whole;
    }
    return whole;
}

int MemoryBlocks::Write(const std::uint8_t* buffer, int count, std::uint32_t first) {
    state_ = message::FileState::Ok;
    const std::size_t from = std::size_t(first) * BLOCK_BYTES;
    const std::size_t end = from + std::size_t(count) * BLOCK_BYTES;
    // A write beyond the end leaves zeros in the gap.
    if (bytes_.size() < end) bytes_.resize(end, 0);
    std::copy_n(buffer, std::size_t(count) * BLOCK_BYTES, bytes_.begin() + std::ptrdiff_t(from));
    return count;
}

}  // namespace formats
