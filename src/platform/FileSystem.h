#pragma once
// Files and directories through POSIX calls. Every failure comes back as one of a few kinds that
// the file layer turns into its states.
#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class FsError {
    None,
    NoSuchFile,
    NoSpace,
    ReadOnly,
    Io,
    AccessDenied,
    IsDirectory,
    BadName,
    EndOfFile,
    NotRegular,  // a device, pipe or socket where only a file will do
    NotReady,    // a pipe with no reader, or a device that took nothing for the time-out
    TooLarge,    // more than the reader would take
    Other
};

FsError ErrorFromErrno(int error);

// The directory part of a path, up to and including its last "/" (empty when it has none), and
// the name after it.
std::string DirectoryOf(const std::string& path);
std::string BaseName(const std::string& path);

struct PathInfo {
    bool exists = false;
    bool directory = false;
};
FsError Inspect(const std::string& path, PathInfo& info);

// An open file. Closing it is explicit so that its error can be reported.
struct OsFile {
    int fd = -1;
    bool isOpen() const { return fd >= 0; }
};

// Opens for reading and writing, or for reading alone where writing is not allowed.
FsError OpenExisting(const std::string& path, OsFile& file);
// How a save puts its new file in place of the old one.
struct Replacement {
    std::string temporary;  // the new file, beside the target; empty when none is being written
    std::string target;     // the file a symbolic link led to, or the name itself
    bool copyOver = false;  // the target has other hard links: its contents are replaced, not its name
    bool direct = false;    // the target is a device or pipe, written as it stands
    // Hang-up and termination wait while the new file exists, so that it is never left behind.
    bool signalsHeld = false;
    sigset_t heldFrom{};
};
// What becomes of an existing target that is not a regular file: a print run writes to a device or
// a pipe as asked; a save refuses it (NotRegular), since replacing it would put a plain file in
// the place of a device.
enum class NonRegularTarget { Refuse, WriteDirectly };
// A new file in the directory of the file `name` stands for, to take its place once complete, so
// that a failed save never loses the file that was there. The new file has the old one's
// permissions and, where allowed, its owner and group. A file the user may not write is refused.
// A device or pipe written directly is opened without waiting: a pipe nobody reads is NotReady.
FsError CreateBeside(const std::string& name, OsFile& file, Replacement& replacement,
                     NonRegularTarget nonRegular = NonRegularTarget::Refuse);
// Puts the complete new file (closed) in place of the target.
FsError FinishReplacement(Replacement& replacement);
// Throws away the new file of a save that failed.
void AbandonReplacement(Replacement& replacement);
FsError ReadAt(OsFile& file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got);
FsError WriteAt(OsFile& file, std::uint64_t offset, const std::uint8_t* buffer, std::size_t count, std::size_t& put);
FsError Append(OsFile& file, const std::uint8_t* buffer, std::size_t count, std::size_t& put);
// Flushes to the disk and closes.
FsError Close(OsFile& file);
// How many bytes an open file holds.
FsError SizeOf(const OsFile& file, std::uint64_t& size);
FsError Replace(const std::string& from, const std::string& to);
FsError Remove(const std::string& path);

// A file of the program's own in the temporary folder ($TMPDIR, else /tmp), for a library that
// writes only to a named file; removed when it goes. Hang-up and termination wait while it exists,
// so that it is never left behind.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string_view suffix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Empty when it could not be made; error() says why.
    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }
    FsError error() const { return error_; }

private:
    std::string folder_;
    std::string path_;
    FsError error_ = FsError::None;
    bool signalsHeld_ = false;
    sigset_t heldFrom_{};
};

// A whole file at once, for files that are read or written in one piece (program files).
// Past `limit` bytes the reading stops: TooLarge (a device without end, say).
FsError ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit = std::size_t(-1));
// Whether an open file is a file on disk, not a pipe or a device.
bool IsRegularFile(const OsFile& file);
// Writes beside and renames into place, so the file is either the old one or the new one; the
// new file keeps the old one's permissions.
FsError ReplaceWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// As ReplaceWholeFile, except that an existing device or pipe is written as it stands, waiting
// for it as any writer on a pipe would.
FsError WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Whether the file has no write permission for anyone, as a file marked read-only has; the
// superuser may write such a file, but programs that are asked to keep read-only files do not.
bool MarkedReadOnly(const std::string& path);
// Gives `to` the permission bits of `from` (a copied program stays executable).
FsError CopyPermissions(const std::string& from, const std::string& to);

struct DirectoryEntry {
    std::string name;
    bool directory = false;
};
// The entries of a directory that match a pattern with "*" and "?", sorted by name; names that
// start with "." are left out.
FsError ListDirectory(const std::string& directory, const std::string& pattern, std::vector<DirectoryEntry>& entries);
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The running program's own file, or empty when unknown.
std::string OwnProgramFile();
// The directory the running program was started from, ending in "/", or empty when unknown.
std::string ProgramDirectory();

}  // namespace platform
