/*
 * Checks that saving a file leaves either the complete new contents or the old ones, with no
 * temporary file beside them. Replaced goes through the whole sequence: create a file beside the
 * target, append, close, then finish or abandon. Pipes and devices must be refused or written
 * directly, and must still be what they were afterwards. Steps that get killed or need a disk of
 * their own run in a child process, which reports back through its exit status.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "platform/FileSystem.h"
#include "support/TempDir.h"

namespace {

using platform::FsError;
using platform::NonRegularTarget;
using testing_support::TempDir;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Uses lstat so that a symbolic link in the target's place would show as a link. The zeroed struct
// gives 0 when there is no such file, which matches no kind.
mode_t KindOf(const std::string& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status.st_mode & S_IFMT;
}

// Counts temporary files by the start of their names; the tests expect 0 after success and failure
// alike.
int LeftBeside(const TempDir& dir) {
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left += entry.path().filename().string().rfind(".tabu-save", 0) == 0;
    return left;
}

// Writes a whole new file through a replacement, as the file layer does.
FsError Replaced(const std::string& name, const std::string& contents, NonRegularTarget nonRegular) {
    platform::OsFile file;
    platform::Replacement replacement;
    if (const FsError error = platform::CreateBeside(name, file, replacement, nonRegular); error != FsError::None)
        return error;
    std::size_t put = 0;
    FsError error =
        platform::Append(file, reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size(), put);
    // Closes even after a failed append. The append's error is kept as the first cause; an error
    // from closing counts only when there was none before, and it also leads to abandoning the new
    // file.
    const FsError closed = platform::Close(file);
    if (error == FsError::None) error = closed;
    if (error != FsError::None) {
        platform::AbandonReplacement(replacement);
        return error;
    }
    return platform::FinishReplacement(replacement);
}

struct PipeCase {
    NonRegularTarget nonRegular;
    bool reader;
    FsError expected;
};

TEST(NonRegularTargets, APipeIsWrittenOrRefusedButNeverReplaced) {
    const PipeCase cases[] = {
        {NonRegularTarget::Refuse, true, FsError::NotRegular},
        {NonRegularTarget::WriteDirectly, false, FsError::NotReady},  // nobody reads: no wait
        {NonRegularTarget::WriteDirectly, true, FsError::None},
    };
    for (const PipeCase& c : cases) {
        TempDir dir;
        const std::string fifo = dir / "fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Without O_NONBLOCK, opening the read end would wait for a writer, and the test would
        // hang.
        const int reader = c.reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        EXPECT_EQ(Replaced(fifo, "page one\n", c.nonRegular), c.expected);
        EXPECT_EQ(KindOf(fifo), mode_t(S_IFIFO));
        EXPECT_EQ(LeftBeside(dir), 0);
        if (reader >= 0) {
            char got[64] = {};
            const ssize_t n = read(reader, got, sizeof got);
            // A failed read gives -1, which is raised to 0 before it becomes a string length. A
            // refused write must have put nothing into the pipe.
            EXPECT_EQ(std::string(got, std::size_t(std::max<ssize_t>(n, 0))),
                      c.expected == FsError::None ? "page one\n" : "");
            close(reader);
        }
    }
}

TEST(NonRegularTargets, WholeFilesGoIntoAPipeAsTheyWouldFromCat) {
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // Replacing would swap the pipe for a file, so it is refused; writing goes into the pipe.
    // Exactly 4 bytes arrive, so the refused call sent nothing.
    EXPECT_EQ(platform::ReplaceWholeFile(fifo, Bytes("a,b\n")), FsError::NotRegular);
    EXPECT_EQ(platform::WriteWholeFile(fifo, Bytes("a,b\n")), FsError::None);
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 4);
    EXPECT_EQ(std::string(got), "a,b\n");
    close(reader);
    EXPECT_EQ(KindOf(fifo), mode_t(S_IFIFO));
    EXPECT_EQ(LeftBeside(dir), 0);
}

// Device nodes of our own, so that a fault replaces nothing of the system's; making them needs
// the superuser.
TEST(NonRegularTargets, ADeviceIsWrittenAndAFullOneReportsNoSpace) {
    TempDir dir;
    const std::string null = dir / "null";
    const std::string full = dir / "full";
    // On Linux, character device 1,3 is the null device and 1,7 the full one, where each write
    // fails for lack of space.
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "device nodes need the superuser";
    EXPECT_EQ(Replaced(null, "report", NonRegularTarget::WriteDirectly), FsError::None);
    EXPECT_EQ(Replaced(full, "report", NonRegularTarget::WriteDirectly), FsError::NoSpace);
    EXPECT_EQ(Replaced(null, "report", NonRegularTarget::Refuse), FsError::NotRegular);
    EXPECT_EQ(platform::WriteWholeFile(null, Bytes("csv")), FsError::None);
    EXPECT_EQ(platform::WriteWholeFile(full, Bytes("csv")), FsError::NoSpace);
    EXPECT_EQ(KindOf(null), mode_t(S_IFCHR));
    EXPECT_EQ(KindOf(full), mode_t(S_IFCHR));
    EXPECT_EQ(LeftBeside(dir), 0);
}

// Runs a step in a child process and gives how it ended: its exit status, or 1000 plus the
// signal that ended it.
int InChild(const std::function<int()>& step) {
    const pid_t child = fork();
    // _exit skips the exit handlers and buffered output copied from the parent, which would
    // otherwise run or print twice.
    if (child == 0) _exit(step());
    int status = 0;
    waitpid(child, &status, 0);
    // An exit status is at most 255, so the two ranges can't meet: SIGTERM, 15, gives 1015.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST(Replacement, TerminationDuringASaveWaitsUntilTheNewFileIsInPlaceOrGone) {
    for (const bool finish : {true, false}) {
        TempDir dir;
        const std::string sheet = dir.write("sheet", "old");
        // The child ends by a signal or _exit, so the folder is not removed there and the parent
        // can look into it afterwards.
        const int ended = InChild([&] {
            platform::OsFile file;
            platform::Replacement replacement;
            if (platform::CreateBeside(sheet, file, replacement) != FsError::None) return 2;
            std::size_t put = 0;
            platform::Append(file, reinterpret_cast<const std::uint8_t*>("new"), 3, put);
            // Both signals arrive with the new file written but not yet in place, and must be held
            // until the replacement is finished or abandoned.
            raise(SIGTERM);
            raise(SIGHUP);
            platform::Close(file);
            if (finish)
                platform::FinishReplacement(replacement);
            else
                platform::AbandonReplacement(replacement);
            return 3;  // not reached: the held signal ends the process here
        });
        // Two signals are waiting by then, and either may be the one that ends the process.
        EXPECT_TRUE(ended == 1000 + SIGTERM || ended == 1000 + SIGHUP) << ended;
        EXPECT_EQ(dir.read("sheet"), finish ? "new" : "old");
        EXPECT_EQ(LeftBeside(dir), 0);
    }
}

// A disk of 64 KB of its own, in a mount namespace of a child process; the step runs there and
// its exit status is the result (77: no such disk could be made here).
int OnSmallDisk(const std::string& folder, const std::function<int()>& step) {
    return InChild([&] {
        // The mounts are made private first, so that the new disk does not appear outside the
        // child's namespace. It goes away with the child.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            return 77;
        return step();
    });
}

TEST(Replacement, AFullDiskLeavesAHardLinkedFileAndItsOtherNameAsTheyWere) {
    TempDir dir;
    const std::string sheet = dir / "sheet";
    const std::string other = dir / "other";
    // The old file and a new one beside it take 8192 + 40960 = 49152 of 65536 bytes. Growing the
    // old file to the new size as well would need 81920.
    const std::string old(8192, 'o');
    const std::string contents(40960, 'n');
    // The files are written inside the step, because the new disk covers the folder and exists
    // only in the child. Test macros failing there would not reach the parent, so each check has
    // its own number.
    const int result = OnSmallDisk(dir.path(), [&] {
        dir.write("sheet", old);
        if (link(sheet.c_str(), other.c_str()) != 0) return 2;
        // The new file fits beside the old one; its contents over the old file's do not.
        if (Replaced(sheet, contents, NonRegularTarget::Refuse) != FsError::NoSpace) return 3;
        if (dir.read("sheet") != old || dir.read("other") != old) return 4;
        if (LeftBeside(dir) != 0) return 5;
        struct stat a {
        }, b{};
        stat(sheet.c_str(), &a);
        stat(other.c_str(), &b);
        // The same inode shows that both names still belong to one file.
        return a.st_ino == b.st_ino ? 0 : 6;
    });
    if (result == 77) GTEST_SKIP() << "no disk of its own can be made here";
    EXPECT_EQ(result, 0);
}

}  // namespace
