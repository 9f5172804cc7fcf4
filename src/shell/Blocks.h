#pragma once
// Whole 512-byte blocks of one file, by block number: what the spreadsheet reader and writer
// work through. The file layer gives the blocks of an open file; bytes in memory serve tests, the
// fuzz target and conversions that never touch a disk.
#include <cstdint>
#include <vector>

#include "message/Messages.h"
#include "shell/FileIo.h"

namespace shell {

class Blocks {
public:
    virtual ~Blocks() = default;
    // The number of whole blocks transferred, as ReadRecords and WriteRecords count them; the
    // state says why a transfer stopped short.
    virtual int Read(std::uint8_t* buffer, int count, std::uint32_t first) = 0;
    virtual int Write(const std::uint8_t* buffer, int count, std::uint32_t first) = 0;
    virtual message::FileState state() const = 0;
};

// The blocks of a file opened (or created) through the file layer.
class FileBlocks final : public Blocks {
public:
    FileBlocks(FileIo& files, FileRecord& record) : files_(files), record_(record) {}
    int Read(std::uint8_t* buffer, int count, std::uint32_t first) override {
        return files_.ReadRecords(record_, buffer, count, first);
    }
    int Write(const std::uint8_t* buffer, int count, std::uint32_t first) override {
        return files_.WriteRecords(record_, buffer, count, first);
    }
    message::FileState state() const override { return record_.State; }

private:
    FileIo& files_;
    FileRecord& record_;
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

}  // namespace shell
