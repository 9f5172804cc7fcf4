#pragma once
// The blocks of a file opened (or created) through the file layer, for the file formats' readers
// and writers.
#include "formats/Blocks.h"
#include "shell/FileIo.h"

namespace shell {

class FileBlocks final : public formats::Blocks {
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

}  // namespace shell
