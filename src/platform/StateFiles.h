#pragma once
// The user's own files of the program's state, kept apart from the documents: the state folder
// ($XDG_STATE_HOME/tabulor, else ~/.local/state/tabulor), files in it that only the user may read,
// written so that a power cut leaves the old file or the new one, and locks that end with the
// process that holds them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {

// The state folder the environment names; empty when it names none (no XDG_STATE_HOME, no HOME).
std::string StateFolder();
// Makes the folder and those above it as needed; the last one only the user may enter.
FsError MakePrivateFolder(const std::string& folder);
// The file's new contents, readable by the user alone, written beside it, forced to the disk and
// renamed over it, the folder forced too; hang-up and termination wait meanwhile.
FsError WritePrivateFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A file's full name: its links followed where it exists, else the name from the root.
std::string AbsolutePath(const std::string& path);

// A file's size and last change, to tell later whether it changed.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
FsError StampOf(const std::string& path, FileStamp& stamp);

// Seconds since the epoch, for what is written down with the time.
std::int64_t SecondsNow();
// A time as the user reads it: "2027-01-04 22:38", in the local time zone.
std::string LocalTimeText(std::int64_t seconds);
int ProcessId();

// An advisory lock on a file of its own (created as needed), which holds the holder's process
// number; it ends with the process, however that ends.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // True when this process holds it now; otherwise `holder` is the process that does (0 when
    // unknown).
    bool take(const std::string& path, int& holder);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace platform
