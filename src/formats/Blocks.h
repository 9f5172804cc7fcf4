#pragma once
// Whole 512-byte blocks of one file, by block number: what the readers and writers of the file
// formats work through. The file layer gives the blocks of an open file; bytes in memory serve
// tests, the fuzz targets and conversions that never touch a disk.
#include <cstdint>
#include <vector>

#include "message/Messages.h"

namespace formats {

inline constexpr int BLOCK_BYTES = 512;

class Blocks {
public:
    virtual ~Blocks() = default;
    // The number of whole blocks transferred, as the file layer's ReadRecords and WriteRecords
    // count them; the state says why a transfer stopped short.
    virtual int Read(std::uint8_t* buffer, int count, std::uint32_t first) = 0;
    virtual int Write(const std::uint8_t* buffer, int count, std::uint32_t first) = 0;
    virtual message::FileState state() const = 0;
};

// Blocks in memory: a file's bytes, read as the file layer reads them (a short last block is
// filled with zeros and not counted) and growing as blocks are written.
class MemoryBlocks final : public Blocks {
public:
    MemoryBlocks() = default;
    explicit MemoryBlocks(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int Read(std::uint8_t* buffer, int count, std::uint32_t first) override;
    int Write(const std::uint8_t* buffer, int count, std::uint32_t first) override;
    message::FileState state() const override { return state_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    message::FileState state_ = message::FileState::Ok;
};

}  // namespace formats
