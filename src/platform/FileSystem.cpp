#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {
// How long a device or pipe may take nothing before a write gives up: a printer's time-out.
constexpr int DEVICE_TIMEOUT_MS = 30000;
}  // namespace

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

FsError ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return FsError::NoSuchFile;
        case ENOSPC:
        case EFBIG:
        case EDQUOT: return FsError::NoSpace;
        case EROFS: return FsError::ReadOnly;
        case EIO: return FsError::Io;
        case EACCES:
        case EPERM: return FsError::AccessDenied;
        case EISDIR: return FsError::IsDirectory;
        case ENXIO:
        case EPIPE: return FsError::NotReady;
        case ENAMETOOLONG:
        case EINVAL: return FsError::BadName;
        default: return FsError::Other;
    }
}

FsError Inspect(const std::string& path, PathInfo& info) {
    info = {};
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        const FsError error = ErrorFromErrno(errno);
        return error == FsError::NoSuchFile ? FsError::None : error;  // a new name is fine
    }
    info.exists = true;
    info.directory = S_ISDIR(status.st_mode);
    return FsError::None;
}

FsError OpenExisting(const std::string& path, OsFile& file) {
    file.fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    // A program that is running cannot be opened for writing, but it can be read.
    if (file.fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY))
        file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd >= 0) {
        struct stat status {};
        if (fstat(file.fd, &status) == 0 && S_ISDIR(status.st_mode)) {
            close(file.fd);
            file.fd = -1;
            return FsError::IsDirectory;
        }
        return FsError::None;
    }
    return ErrorFromErrno(errno);
}

namespace {

// The file a name finally stands for, following symbolic links even when the last one points at
// a file not yet made.
std::string FollowLinks(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n <= 0) return path;
        link.resize(std::size_t(n));
        path = link.front() == '/' ? link : DirectoryOf(path) + link;
    }
    return path;
}

void TakeOwnership(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)!fchown(fd, uid_t(-1), old.st_gid);
}

// Writes the whole of one open file over another from its start, then cuts the other to length.
FsError CopyContents(int from, int to) {
    std::uint8_t buffer[65536];
    off_t offset = 0;
    while (true) {
        const ssize_t n = pread(from, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ErrorFromErrno(errno);
        if (n == 0) break;
        for (ssize_t put = 0; put < n;) {
            const ssize_t m = pwrite(to, buffer + put, std::size_t(n - put), offset + put);
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) return m < 0 ? ErrorFromErrno(errno) : FsError::NoSpace;
            put += m;
        }
        offset += n;
    }
    if (ftruncate(to, offset) != 0 || fsync(to) != 0) return ErrorFromErrno(errno);
    return FsError::None;
}

FsError CopyOver(const std::string& from, const std::string& to) {
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return ErrorFromErrno(errno);
    const int target = open(to.c_str(), O_WRONLY | O_CLOEXEC);
    FsError error = target < 0 ? ErrorFromErrno(errno) : CopyContents(source, target);
    if (target >= 0 && close(target) != 0 && error == FsError::None) error = ErrorFromErrno(errno);
    close(source);
    return error;
}

}  // namespace

namespace {

// Hang-up, termination and a broken pipe wait while a file of the program's own is under way:
// the handlers that end the program then find it renamed or removed, never left behind.
void HoldSignals(bool& signalsHeld, sigset_t& heldFrom) {
    sigset_t held;
    sigemptyset(&held);
    for (const int signalNumber : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE}) sigaddset(&held, signalNumber);
    signalsHeld = sigprocmask(SIG_BLOCK, &held, &heldFrom) == 0;
}

void ReleaseSignals(bool& signalsHeld, const sigset_t& heldFrom) {
    if (!signalsHeld) return;
    signalsHeld = false;
    // A reader that went away has been reported as an error; its signal must not end the program.
    if (!sigismember(&heldFrom, SIGPIPE)) {
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        const timespec now{};
        while (sigtimedwait(&brokenPipe, nullptr, &now) == SIGPIPE) {}
    }
    sigprocmask(SIG_SETMASK, &heldFrom, nullptr);
}

void HoldSignals(Replacement& replacement) { HoldSignals(replacement.signalsHeld, replacement.heldFrom); }
void ReleaseSignals(Replacement& replacement) { ReleaseSignals(replacement.signalsHeld, replacement.heldFrom); }

bool IsDeviceOrPipe(const struct stat& status) { return !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode); }

// A device or pipe is written as it stands. Opening does not wait for a pipe's reader, and writes
// wait for a stalled one only as long as for a printer.
FsError OpenDirectly(const std::string& target, OsFile& file, Replacement& replacement) {
    HoldSignals(replacement);
    file.fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) {
        const FsError error = ErrorFromErrno(errno);
        ReleaseSignals(replacement);
        return error;
    }
    replacement.direct = true;
    return FsError::None;
}

// Room on the disk for the whole new contents of a file written in place, so that a full disk
// stops the save before the first byte of the old contents is overwritten.
FsError ReserveRoom(const std::string& from, const std::string& to) {
    struct stat status {};
    if (stat(from.c_str(), &status) != 0) return ErrorFromErrno(errno);
    const int target = open(to.c_str(), O_WRONLY | O_CLOEXEC);
    if (target < 0) return ErrorFromErrno(errno);
    int result = 0;
    do {
        result = fallocate(target, FALLOC_FL_KEEP_SIZE, 0, status.st_size);
    } while (result != 0 && errno == EINTR);
    const int error = result == 0 ? 0 : errno;
    close(target);
    // Where the file system cannot reserve, the copy goes ahead as it always did.
    if (error == 0 || error == EOPNOTSUPP || error == ENOSYS) return FsError::None;
    return ErrorFromErrno(error);
}

// A renamed file is in its folder for good only once the folder itself reached the disk.
void SyncDirectory(const std::string& directory) {
    const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

}  // namespace

FsError CreateBeside(const std::string& name, OsFile& file, Replacement& replacement, NonRegularTarget nonRegular) {
    replacement = {};
    replacement.target = FollowLinks(name);
    struct stat old {};
    const bool exists = stat(replacement.target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return FsError::IsDirectory;
    if (exists && IsDeviceOrPipe(old))
        return nonRegular == NonRegularTarget::WriteDirectly ? OpenDirectly(replacement.target, file, replacement)
                                                             : FsError::NotRegular;
    // A running program refuses to be written but may be replaced, which is all that happens here.
    if (exists && faccessat(AT_FDCWD, replacement.target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ETXTBSY)
        return ErrorFromErrno(errno);
    std::string pattern = DirectoryOf(replacement.target) + ".tabu-save-XXXXXX";
    HoldSignals(replacement);
    file.fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (file.fd < 0) {
        const FsError error = ErrorFromErrno(errno);
        ReleaseSignals(replacement);
        return error;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(file.fd, exists ? (old.st_mode & 07777) : (0666 & ~mask));
    if (exists) TakeOwnership(file.fd, old);
    replacement.copyOver = exists && old.st_nlink > 1;
    replacement.temporary = pattern;
    return FsError::None;
}

FsError FinishReplacement(Replacement& replacement) {
    if (replacement.temporary.empty()) {
        ReleaseSignals(replacement);
        return FsError::None;
    }
    // With other links to the old file, its contents are replaced so that every name sees the
    // new ones. A disk without room for them leaves every name as it was; should the copy still
    // fail part way, the complete new file takes this name.
    if (replacement.copyOver) {
        if (const FsError reserved = ReserveRoom(replacement.temporary, replacement.target);
            reserved != FsError::None) {
            AbandonReplacement(replacement);
            return reserved;
        }
        if (CopyOver(replacement.temporary, replacement.target) == FsError::None) {
            AbandonReplacement(replacement);
            return FsError::None;
        }
    }
    const FsError error = Replace(replacement.temporary, replacement.target);
    if (error != FsError::None) {
        AbandonReplacement(replacement);
        return error;
    }
    replacement.temporary.clear();
    SyncDirectory(DirectoryOf(replacement.target));
    ReleaseSignals(replacement);
    return FsError::None;
}

void AbandonReplacement(Replacement& replacement) {
    if (!replacement.temporary.empty()) Remove(replacement.temporary);
    replacement.temporary.clear();
    ReleaseSignals(replacement);
}

FsError ReadAt(OsFile& file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    while (got < count) {
        const ssize_t n = pread(file.fd, buffer + got, count - got, off_t(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
        }
        if (n == 0) return FsError::EndOfFile;
        got += std::size_t(n);
    }
    return FsError::None;
}

FsError WriteAt(OsFile& file, std::uint64_t offset, const std::uint8_t* buffer, std::size_t count, std::size_t& put) {
    put = 0;
    while (put < count) {
        const ssize_t n = pwrite(file.fd, buffer + put, count - put, off_t(offset + put));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
        }
        if (n == 0) return FsError::NoSpace;
        put += std::size_t(n);
    }
    return FsError::None;
}

namespace {

// A device or pipe opened without waiting takes nothing while it is busy: wait for it a while.
bool WaitUntilWritable(OsFile& file) {
    pollfd ready{file.fd, POLLOUT, 0};
    int result = 0;
    do {
        result = poll(&ready, 1, DEVICE_TIMEOUT_MS);
    } while (result < 0 && errno == EINTR);
    if (result <= 0) errno = EAGAIN;
    return result > 0;
}

}  // namespace

FsError Append(OsFile& file, const std::uint8_t* buffer, std::size_t count, std::size_t& put) {
    put = 0;
    while (put < count) {
        const ssize_t n = write(file.fd, buffer + put, count - put);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN && WaitUntilWritable(file)) continue;
            return errno == EAGAIN ? FsError::NotReady : ErrorFromErrno(errno);
        }
        put += std::size_t(n);
    }
    return FsError::None;
}

FsError Close(OsFile& file) {
    if (file.fd < 0) return FsError::None;
    FsError result = FsError::None;
    if (fsync(file.fd) != 0 && errno != EINVAL && errno != EROFS) result = ErrorFromErrno(errno);
    if (close(file.fd) != 0 && result == FsError::None) result = ErrorFromErrno(errno);
    file.fd = -1;
    return result;
}

bool IsRegularFile(const OsFile& file) {
    struct stat status {};
    return fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode);
}

FsError ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit) {
    bytes.clear();
    // For reading alone: a pipe opened for writing as well would never come to its end.
    OsFile file;
    file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) return ErrorFromErrno(errno);
    if (struct stat status{}; fstat(file.fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(file.fd);
        return FsError::IsDirectory;
    }
    // Read in turn rather than at offsets, so that a pipe (a shell's "<(...)") is read as well.
    std::vector<std::uint8_t> chunk(std::size_t(1) << 16);
    FsError error = FsError::None;
    while (error == FsError::None) {
        if (bytes.size() > limit) {
            error = FsError::TooLarge;
            break;
        }
        const ssize_t got = read(file.fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = ErrorFromErrno(errno);
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    close(file.fd);
    return error;
}

FsError WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !IsDeviceOrPipe(status)) return ReplaceWholeFile(path, bytes);
    OsFile file;
    file.fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) return ErrorFromErrno(errno);
    std::size_t put = 0;
    const FsError error = Append(file, bytes.data(), bytes.size(), put);
    const FsError closed = Close(file);
    return error != FsError::None ? error : closed;
}

FsError ReplaceWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    OsFile file;
    Replacement replacement;
    if (const FsError error = CreateBeside(path, file, replacement); error != FsError::None) return error;
    std::size_t put = 0;
    FsError error = Append(file, bytes.data(), bytes.size(), put);
    const FsError closed = Close(file);
    if (error == FsError::None) error = closed;
    if (error != FsError::None) {
        AbandonReplacement(replacement);
        return error;
    }
    return FinishReplacement(replacement);
}

bool MarkedReadOnly(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

FsError CopyPermissions(const std::string& from, const std::string& to) {
    struct stat status {};
    if (stat(from.c_str(), &status) != 0) return ErrorFromErrno(errno);
    return chmod(to.c_str(), status.st_mode & 07777) == 0 ? FsError::None : ErrorFromErrno(errno);
}

FsError Replace(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0 ? FsError::None : ErrorFromErrno(errno);
}

FsError Remove(const std::string& path) { return unlink(path.c_str()) == 0 ? FsError::None : ErrorFromErrno(errno); }

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

FsError ListDirectory(const std::string& directory, const std::string& pattern, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    const std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    DIR* dir = opendir(prefix.empty() ? "." : prefix.c_str());
    if (dir == nullptr) return ErrorFromErrno(errno);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !WildcardMatch(pattern, name)) continue;
        PathInfo info;
        Inspect(prefix + name, info);
        entries.push_back({name, info.directory});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return FsError::None;
}

std::string OwnProgramFile() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::string(path, std::size_t(n));
}

std::string ProgramDirectory() {
    const std::string file = OwnProgramFile();
    return file.substr(0, file.find_last_of('/') + 1);
}

FsError SizeOf(const OsFile& file, std::uint64_t& size) {
    struct stat status {};
    if (fstat(file.fd, &status) != 0) return ErrorFromErrno(errno);
    size = std::uint64_t(status.st_size);
    return FsError::None;
}

TemporaryFile::TemporaryFile(std::string_view suffix) {
    const char* told = std::getenv("TMPDIR");
    folder_ = told != nullptr && *told != '\0' ? told : "/tmp";
    std::string pattern = folder_ + "/tabulor-XXXXXX" + std::string(suffix);
    HoldSignals(signalsHeld_, heldFrom_);
    const int fd = mkostemps(pattern.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        error_ = ErrorFromErrno(errno);
        ReleaseSignals(signalsHeld_, heldFrom_);
        return;
    }
    close(fd);
    path_ = pattern;
}

TemporaryFile::~TemporaryFile() {
    if (!path_.empty()) unlink(path_.c_str());
    ReleaseSignals(signalsHeld_, heldFrom_);
}

}  // namespace platform
