/*
 * Finds and makes the state folder, replaces files in it as a whole, stamps files, and guards them
 * with advisory locks. Most failures come back as an FsError taken from errno at the failing call;
 * the text functions return an empty string instead, and a lock attempt returns false. The empty
 * folder name that stands for "no folder" is accepted by the folder maker, which turns it into an
 * error.
 */
#include "platform/StateFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace platform {

// A relative XDG_STATE_HOME is passed over as if unset, so HOME decides then.
std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && *state == '/') return std::string(state) + "/tabulor";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::string(home) + "/.local/state/tabulor";
    return {};
}

FsError MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) return FsError::NoSuchFile;
    // The search starts at 1 to skip the root's own slash: "/a/b/c" makes "/a", then "/a/b", and
    // the last folder follows below with its tighter mode.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string above = folder.substr(0, slash);
        if (mkdir(above.c_str(), 0755) != 0 && errno != EEXIST) return ErrorFromErrno(errno);
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return ErrorFromErrno(errno);
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) return ErrorFromErrno(errno);
    // EEXIST is also what mkdir reports when a plain file has the name, so the kind is checked
    // here.
    if (!S_ISDIR(status.st_mode)) return FsError::NotRegular;
    return access(folder.c_str(), W_OK | X_OK) == 0 ? FsError::None : ErrorFromErrno(errno);
}

namespace {

FsError WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        // A write may take only part of the bytes, and the loop goes on from there; a write of
        // nothing ends as an error, since repeating it could loop forever.
        if (put <= 0) return put < 0 ? ErrorFromErrno(errno) : FsError::Io;
        done += std::size_t(put);
    }
    return FsError::None;
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = DirectoryOf(path);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

// Hang-up and termination wait while the new file stands beside the old one.
class HeldEndingSignals {
public:
    HeldEndingSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signalNumber : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&held, signalNumber);
        held_ = sigprocmask(SIG_BLOCK, &held, &before_) == 0;
    }
    ~HeldEndingSignals() {
        // Puts back the saved mask rather than unblocking the four signals, so one that was
        // blocked before stays blocked.
        if (held_) sigprocmask(SIG_SETMASK, &before_, nullptr);
    }
    HeldEndingSignals(const HeldEndingSignals&) = delete;
    HeldEndingSignals& operator=(const HeldEndingSignals&) = delete;

private:
    bool held_ = false;
    sigset_t before_{};
};

}  // namespace

FsError WritePrivateFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const HeldEndingSignals held;
    // Beside the target because rename cannot cross file systems.
    std::string beside = DirectoryOf(path) + ".tabu-state-XXXXXX";
    const int fd = mkostemp(beside.data(), O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno);
    fchmod(fd, 0600);
    FsError error = WriteAll(fd, bytes);
    // The contents reach the disk before the rename, or a power cut could leave the new name on
    // incomplete data. The first error is the one kept.
    if (error == FsError::None && fsync(fd) != 0) error = ErrorFromErrno(errno);
    if (close(fd) != 0 && error == FsError::None) error = ErrorFromErrno(errno);
    if (error == FsError::None && rename(beside.c_str(), path.c_str()) != 0) error = ErrorFromErrno(errno);
    if (error != FsError::None) {
        unlink(beside.c_str());
        return error;
    }
    SyncFolderOf(path);
    return FsError::None;
}

std::string AbsolutePath(const std::string& path) {
    if (char* real = realpath(path.c_str(), nullptr); real != nullptr) {
        std::string full(real);
        std::free(real);
        return full;
    }
    // For a name that cannot be resolved, the text is only joined to the current folder; ".." and
    // links in it stay.
    if (path.starts_with('/')) return path;
    char here[PATH_MAX];
    return getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + path : path;
}

FsError StampOf(const std::string& path, FileStamp& stamp) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return ErrorFromErrno(errno);
    stamp.size = std::uint64_t(status.st_size);
    // 5 seconds and 20 nanoseconds give 5000000020.
    stamp.changedNanoseconds = std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return FsError::None;
}

std::int64_t SecondsNow() { return std::int64_t(std::time(nullptr)); }

std::string LocalTimeText(std::int64_t seconds) {
    const auto time = std::time_t(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return {};
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) > 0 ? text : "";
}

int ProcessId() { return int(getpid()); }

bool FileLock::take(const std::string& path, int& holder) {
    // An object holds one lock at a time: the earlier one is given up even when the new attempt
    // fails.
    release();
    holder = 0;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char text[16] = {};
        // One byte stays zero to end the text; "4711\n" reads as 4711, and an empty file leaves 0.
        if (pread(fd, text, sizeof text - 1, 0) > 0) holder = std::atoi(text);
        close(fd);
        return false;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    // The number is only information for others: the lock counts as taken even if writing it
    // fails.
    if (ftruncate(fd, 0) == 0) (void)pwrite(fd, pid.data(), pid.size(), 0);
    fd_ = fd;
    path_ = path;
    return true;
}

void FileLock::release() {
    if (fd_ < 0) return;
    // The file goes first, while the lock still keeps another program from taking it meanwhile.
    unlink(path_.c_str());
    // Closing the descriptor is what gives up the lock.
    close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace platform
