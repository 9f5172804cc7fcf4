#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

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
    if (file.fd < 0 && (errno == EACCES || errno == EROFS)) file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

FsError CreateBeside(const std::string& target, OsFile& file, std::string& temporaryPath) {
    const auto slash = target.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string pattern = directory + ".tabu-save-XXXXXX";
    file.fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (file.fd < 0) return ErrorFromErrno(errno);
    // The new file gets the permissions of the one it replaces, else the usual ones.
    struct stat status {};
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(file.fd, stat(target.c_str(), &status) == 0 ? (status.st_mode & 07777) : (0666 & ~mask));
    temporaryPath = pattern;
    return FsError::None;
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

FsError Append(OsFile& file, const std::uint8_t* buffer, std::size_t count, std::size_t& put) {
    put = 0;
    while (put < count) {
        const ssize_t n = write(file.fd, buffer + put, count - put);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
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

FsError Replace(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0 ? FsError::None : ErrorFromErrno(errno);
}

FsError Remove(const std::string& path) {
    return unlink(path.c_str()) == 0 ? FsError::None : ErrorFromErrno(errno);
}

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

std::string ProgramDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string text(path, std::size_t(n));
    return text.substr(0, text.find_last_of('/') + 1);
}

}  // namespace platform
