/*
 * Exercises FileIo, which takes a name to a device, a file or a pipe and moves records and bytes
 * through it. A FileRecord carries the work from call to call: OpenName fills it in, OpenFile,
 * CreateFile or DeviceReady prepares it, the read and write calls use it and CloseFile ends it,
 * with the outcome left in State. FileIoFixture starts a complete program over a temporary folder,
 * which also holds the paths of the ports and the spooler. The last test runs the converter as a
 * process of its own.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "support/MessagePrinting.h"
#include "support/ScriptedRun.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace {

using namespace shell;
using testing_support::TempDir;

struct FileIoFixture : testing::Test {
    TempDir dir;
    // Options() reads dir while this member is being built, so dir has to stay declared before it.
    // files comes after it because it refers into the program created here.
    testing_support::ScriptedRun run{true, Options()};
    FileIo& files = run.program->Files();

    app::ProgramOptions Options() {
        app::ProgramOptions options;
        // Nothing exists under these names until a test makes it, so no real port is touched. The
        // lists start with the first port: LPT2 leads to lp1 and COM1 to ttyS0.
        options.devices.parallel = {dir / "no-lp0", dir / "lp1", dir / "lp2"};
        options.devices.serial = {dir / "ttyS0", dir / "ttyS1"};
        options.devices.spooler = dir / "spooler";
        return options;
    }
    void SetUp() override { ASSERT_TRUE(run.program->StartUp()); }
    void TearDown() override { run.program->End(); }
};

struct DeviceCase {
    const char* name;
    std::uint16_t code;
};

class DeviceNames : public FileIoFixture, public testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceNames, AreRecognisedWhateverTheirCase) {
    FileRecord record;
    EXPECT_TRUE(files.OpenName(record, GetParam().name));
    EXPECT_EQ(record.Device, GetParam().code) << GetParam().name;
    EXPECT_EQ(record.State, message::FileState::Ok);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceNames,
                         testing::Values(DeviceCase{"prn", device::PRN}, DeviceCase{"PRN:", device::PRN},
                                         DeviceCase{"lpt1", device::LPT1}, DeviceCase{"Lpt3:", device::LPT3},
                                         DeviceCase{"com2", device::COM2}, DeviceCase{"aux", device::AUX},
                                         DeviceCase{"con", device::SCREEN}, DeviceCase{"SCREEN", device::SCREEN},
                                         DeviceCase{"printer", device::LPT1}));

TEST_F(FileIoFixture, PrinterFollowsTheConfiguredPort) {
    // Each call stores a port and then opens the name anew, so the setting has to be looked up at
    // every opening and not once at the start.
    const auto printerWith = [&](const std::string& port) {
        run.program->Configuration().WriteText(console::config_field::PRINTER_PORT, port);
        FileRecord record;
        files.OpenName(record, "PRINTER:");
        return record.Device;
    };
    EXPECT_EQ(printerWith("COM2:"), device::COM2);
    EXPECT_EQ(printerWith("LPT2"), device::LPT2);
    EXPECT_EQ(printerWith("B:RPT"), device::LPT1);  // not a device: the first printer port
    // A port set to PRINTER would refer back to itself; it ends at the first printer port instead.
    EXPECT_EQ(printerWith("PRINTER"), device::LPT1);
}

struct BadNameCase {
    const char* what;
    std::string name;
    message::FileState state;
};

TEST_F(FileIoFixture, BadNamesGetTheirStates) {
    mkdir((dir / "sub").c_str(), 0755);
    const BadNameCase cases[] = {
        {"empty", "", message::FileState::NotAFile},
        {"control character", dir / "a\tb", message::FileState::BadName},
        {"a directory", dir / "sub", message::FileState::NotAFile},
        {"ends in a slash", dir / "new/", message::FileState::NotAFile},
        {"too long", dir / std::string(300, 'n'), message::FileState::BadName},
    };
    for (const BadNameCase& c : cases) {
        FileRecord record;
        EXPECT_FALSE(files.OpenName(record, c.name)) << c.what;
        EXPECT_EQ(record.State, c.state) << c.what;
    }
}

TEST_F(FileIoFixture, ANewNameIsAcceptedAndAnExistingOneFound) {
    dir.write("Budget.TAB", "x");
    FileRecord record;
    EXPECT_TRUE(files.OpenName(record, dir / "Budget.TAB"));
    EXPECT_EQ(record.FoundName, "Budget.TAB");
    EXPECT_TRUE(files.OpenName(record, dir / "new.tab"));
    // A name that does not exist yet is accepted too, as a save needs it to be. The empty
    // FoundName tells the two cases apart, and the earlier name must not linger in the reused
    // record.
    EXPECT_EQ(record.FoundName, "");
}

TEST_F(FileIoFixture, ReadingFourRecordsOfA600ByteFileReadsOneAndSucceeds) {
    std::string bytes(600, 'a');
    bytes[512] = 'b';
    dir.write("short", bytes);
    FileRecord record;
    files.OpenName(record, dir / "short");
    files.OpenFile(record);
    ASSERT_EQ(record.State, message::FileState::Ok);
    std::vector<std::uint8_t> buffer(4 * RECORD_BYTES, 0);
    // The 600 bytes are one whole record of 512 and 88 bytes of the next. Only whole records are
    // counted, so the result is 1, although the 88 bytes reach the buffer as well.
    EXPECT_EQ(files.ReadRecords(record, buffer.data(), 4, 0), 1);
    EXPECT_EQ(record.State, message::FileState::Ok);
    EXPECT_EQ(buffer[512], 'b');  // the part record is there too
    // Record 5 would start at byte 5 * 512 = 2560, past the end of the file, so there is nothing
    // to read and the state becomes EndOfFile.
    EXPECT_EQ(files.ReadRecords(record, buffer.data(), 1, 5), 0);
    EXPECT_EQ(record.State, message::FileState::EndOfFile);
    files.CloseFile(record);
}

TEST_F(FileIoFixture, OpeningOrDeletingAMissingFileCannotFindIt) {
    FileRecord record;
    files.OpenName(record, dir / "gone");
    files.OpenFile(record);
    EXPECT_EQ(record.State, message::FileState::NotFound);
    files.DeleteFile(record);
    EXPECT_EQ(record.State, message::FileState::NotFound);
    files.OpenName(record, dir / "missing-folder/file");
    files.CreateFile(record);
    EXPECT_EQ(record.State, message::FileState::NotFound);
}

TEST_F(FileIoFixture, ASaveReplacesTheOldFileOnlyWhenComplete) {
    dir.write("sheet", "old contents");
    std::vector<std::uint8_t> record512(RECORD_BYTES, 'N');
    FileRecord record;
    files.OpenName(record, dir / "sheet");
    // What is written after CreateFile stays apart from the old file until CloseFile puts it in
    // place, so DeleteFile at this stage discards only the unfinished contents.
    files.CreateFile(record);
    files.WriteRecords(record, record512.data(), 1, 0);
    files.DeleteFile(record);  // the writer gave up: the old file is still there
    EXPECT_EQ(dir.read("sheet"), "old contents");
    files.OpenName(record, dir / "sheet");
    files.CreateFile(record);
    EXPECT_EQ(files.WriteRecords(record, record512.data(), 1, 0), 1);
    files.CloseFile(record);
    EXPECT_EQ(record.State, message::FileState::Ok);
    EXPECT_EQ(dir.read("sheet"), std::string(RECORD_BYTES, 'N'));
    int others = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        others += entry.path().filename() != "sheet";
    EXPECT_EQ(others, 0);  // no file left beside it
}

TEST_F(FileIoFixture, AFullDiskGivesDiskIsFull) {
    std::vector<std::uint8_t> buffer(4 * RECORD_BYTES, 'x');
    FileRecord record;
    files.OpenName(record, dir / "big");
    files.CreateFile(record);
    int written = 0;
    {
        // The limit lasts only for this inner block. Its 1024 bytes leave room for two of the four
        // records, so the call reports 2 and the state tells why it stopped.
        testing_support::FileSizeLimit limit(1024);
        written = files.WriteRecords(record, buffer.data(), 4, 0);
    }
    EXPECT_EQ(written, 2);
    EXPECT_EQ(record.State, message::FileState::DiskFull);
    EXPECT_EQ(message::Text(record.State), "Disk is full");
    files.DeleteFile(record);
}

// Permissions do not bind the superuser: run as such, the step runs as user "nobody" in a child
// process, in a test folder everyone may enter. The step's result is the child's exit status.
message::FileState AsOrdinaryUser(const std::function<message::FileState()>& step) {
    // The child works on a copy of the memory: the parent sees the files it changes, but not its
    // changes to FileIo or to captured variables.
    const pid_t child = fork();
    if (child < 0) return message::FileState::Cancelled;
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // do it. If either call fails, the step is not run.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        // _exit skips destructors and the test framework's closing work, so the child does not
        // delete the temporary folder the parent is still using.
        _exit(static_cast<int>(step()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The states a step can end in are all below 128; anything else did not end as a step.
    return WIFEXITED(status) ? static_cast<message::FileState>(WEXITSTATUS(status)) : message::FileState::Cancelled;
}

// Saves a file through the file layer as the Save menu does: a new file written and put in place.
message::FileState SaveThrough(FileIo& files, const std::string& name, const std::string& contents) {
    FileRecord record;
    files.OpenName(record, name);
    files.CreateFile(record);
    if (record.State != message::FileState::Ok) return record.State;
    // One record filled up with blanks. The contents must fit into its 512 bytes, since the copy
    // below does not check their length.
    std::vector<std::uint8_t> block(RECORD_BYTES, ' ');
    std::copy(contents.begin(), contents.end(), block.begin());
    files.WriteRecords(record, block.data(), 1, 0);
    files.CloseFile(record);
    return record.State;
}

// The text "new" becomes 3 letters and 509 blanks. Contents longer than a record would make the
// unsigned subtraction wrap round.
std::string Padded(const std::string& contents) { return contents + std::string(RECORD_BYTES - contents.size(), ' '); }

TEST_F(FileIoFixture, SavingThroughASymbolicLinkWritesTheFileItNames) {
    mkdir((dir / "real").c_str(), 0755);
    dir.write("real/sheet.tab", "old");
    // A relative target is looked up from the link's own folder and not from the working
    // directory.
    ASSERT_EQ(symlink("real/sheet.tab", (dir / "link.tab").c_str()), 0);
    ASSERT_EQ(SaveThrough(files, dir / "link.tab", "new"), message::FileState::Ok);
    struct stat status {};
    ASSERT_EQ(lstat((dir / "link.tab").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(dir.read("real/sheet.tab"), Padded("new"));
    // A link to a file not yet made makes that file.
    ASSERT_EQ(symlink("real/later.tab", (dir / "later.tab").c_str()), 0);
    ASSERT_EQ(SaveThrough(files, dir / "later.tab", "made"), message::FileState::Ok);
    EXPECT_EQ(dir.read("real/later.tab"), Padded("made"));
}

TEST_F(FileIoFixture, ASavedFileKeepsItsModeAndEveryHardLink) {
    const std::string sheet = dir.write("sheet.tab", "old");
    chmod(sheet.c_str(), 0640);
    ASSERT_EQ(link(sheet.c_str(), (dir / "other.tab").c_str()), 0);
    struct stat before {};
    stat(sheet.c_str(), &before);
    ASSERT_EQ(SaveThrough(files, sheet, "new"), message::FileState::Ok);
    struct stat after {};
    stat(sheet.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // The same inode number means that the contents went into the existing file. A new file
    // renamed over the old name would have another number and leave other.tab with the old
    // contents.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.read("other.tab"), Padded("new"));  // the other name sees the new contents
    ASSERT_EQ(SaveThrough(files, dir / "fresh.tab", "x"), message::FileState::Ok);
    int others = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        others += entry.path().filename().string().rfind(".tabu-save", 0) == 0;
    EXPECT_EQ(others, 0);
}

TEST_F(FileIoFixture, AFileTheUserMayNotWriteIsLeftAloneWithAccessDenied) {
    const std::string sheet = dir.write("locked.tab", "precious");
    chmod(sheet.c_str(), 0444);
    chmod(dir.path().c_str(), 0777);  // the folder is not what stops the save
    // The folder is open to all, so a save that renamed a new file over the old one would succeed
    // there. The mode of the old file itself has to decide.
    EXPECT_EQ(AsOrdinaryUser([&] { return SaveThrough(files, sheet, "new"); }), message::FileState::AccessDenied);
    EXPECT_EQ(dir.read("locked.tab"), "precious");
}

TEST_F(FileIoFixture, NamesReachTheSystemAsUtf8AndComeBackInTheCodePage) {
    const std::string typed = "Pr\x82vision.tab";  // code page 437 e acute
    ASSERT_EQ(SaveThrough(files, dir / typed, "x"), message::FileState::Ok);
    EXPECT_EQ(dir.read("Pr\xC3\xA9vision.tab"), Padded("x"));
    // A character that cannot be shown becomes one question mark: the three bytes of the euro sign
    // give one together, and each stray Latin-1 byte gives one of its own.
    dir.write("\xE2\x82\xAC.tab", "");  // the euro sign: not in the code page
    dir.write("\xE9t\xE9.tab", "");     // Latin-1 bytes: not UTF-8 at all
    FoundEntry found;
    std::vector<std::string> names;
    // The first call sets the pattern and later ones go on without it, so FileIo keeps the state
    // of the search. Sorting by the converted names would put the question marks (0x3F) before P
    // (0x50).
    for (bool more = files.FindEntry(true, dir / "*", found); more; more = files.FindEntry(false, "", found))
        names.push_back(found.name);
    // Listed in the order of the names on disk.
    EXPECT_EQ(names, std::vector<std::string>({"Pr\x82vision.tab", "?.tab", "?t?.tab"}));
    FileRecord record;
    EXPECT_TRUE(files.OpenName(record, dir / typed));
    EXPECT_EQ(record.FoundName, typed);
}

TEST_F(FileIoFixture, ANameNotFoundMayStandForTheOneFileThatDiffersOnlyInCase) {
    dir.write("BUDGET.TAB", "x");
    dir.write("Plan.tab", "");
    dir.write("PLAN.TAB", "");
    FileRecord record;
    // The last argument allows a match that ignores case. PathName then takes the spelling on
    // disk, so that later calls reach the existing file.
    EXPECT_TRUE(files.OpenName(record, dir / "budget.tab", true));
    EXPECT_EQ(record.PathName, dir / "BUDGET.TAB");
    EXPECT_EQ(record.FoundName, "BUDGET.TAB");
    EXPECT_TRUE(files.OpenName(record, dir / "plan.tab", true));  // two candidates: none is taken
    EXPECT_EQ(record.FoundName, "");
    EXPECT_TRUE(files.OpenName(record, dir / "budget.tab"));  // a save names exactly what it writes
    EXPECT_EQ(record.FoundName, "");
}

TEST_F(FileIoFixture, AReadOnlyDirectoryGivesAccessDenied) {
    chmod(dir.path().c_str(), 0755);  // only the folder inside is locked
    mkdir((dir / "locked").c_str(), 0555);
    EXPECT_EQ(AsOrdinaryUser([&] {
                  FileRecord record;
                  files.OpenName(record, dir / "locked/file");
                  files.CreateFile(record);
                  return record.State;
              }),
              message::FileState::AccessDenied);
    EXPECT_EQ(message::Text(message::FileState::AccessDenied), "Access denied");
}

TEST_F(FileIoFixture, BytesWrittenToAFileShowLineDrawingAsCharacters) {
    FileRecord record;
    files.OpenName(record, dir / "text");
    files.CreateFile(record);
    files.DeviceReady(record);
    // With the last argument true, line codes are translated on the way out: 0xB1 becomes 0xC4 and
    // 0xB0 becomes 0xB3, the horizontal and vertical lines of code page 437.
    files.WriteBytes(record, "a\xB1\xB0z", true);
    files.CloseFile(record);
    EXPECT_EQ(dir.read("text"), "a\xC4\xB3z");
}

TEST_F(FileIoFixture, ListingsMatchPatternsAndSkipHiddenNames) {
    dir.write("one.tab", "");
    dir.write("two.tab", "");
    dir.write("note.txt", "");
    dir.write(".hidden.tab", "");
    mkdir((dir / "archive").c_str(), 0755);
    FoundEntry found;
    std::vector<std::string> names;
    for (bool more = files.FindEntry(true, dir / "*.tab", found); more; more = files.FindEntry(false, "", found))
        names.push_back(found.name);
    EXPECT_EQ(names, std::vector<std::string>({"one.tab", "two.tab"}));
    // A folder given without a pattern lists its contents, and archive comes first in name order.
    ASSERT_TRUE(files.FindEntry(true, dir.path(), found));
    EXPECT_EQ(found.name, "archive");
    EXPECT_TRUE(found.directory);
}

TEST_F(FileIoFixture, ThePrinterGetsItsBytesThroughTheSpooler) {
    const std::string script = dir.write("spooler", "#!/bin/sh\ncat > \"$(dirname \"$0\")/printed\"\n");
    chmod(script.c_str(), 0755);
    FileRecord record;
    files.OpenName(record, "prn");
    files.DeviceReady(record);
    files.WriteBytes(record, "Total\xB1", true);
    // CloseFile has to wait until the script has finished, or the read below could find only part
    // of the text.
    files.CloseFile(record);
    EXPECT_EQ(record.State, message::FileState::Ok);
    EXPECT_EQ(dir.read("printed"), "Total\xC4");
}

TEST_F(FileIoFixture, APrinterThatStopsTakingBytesTimesOutAndEscCancels) {
    const std::string fifo = dir / "lp1";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A non-blocking open for reading returns at once although nobody writes yet. This end stays
    // open until the test is over, so the writer meets a full pipe and not a missing reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a printer that never reads
    run.terminal->setTickStep(40);
    run.terminal->pushKeys(testing_support::Keys("Esc"));
    FileRecord record;
    files.OpenName(record, "LPT2");
    files.DeviceReady(record);
    ASSERT_EQ(record.State, message::FileState::Ok);
    // This is more than the 65536 bytes a pipe holds by default on Linux, so the write is bound to
    // stall.
    files.WriteBytes(record, std::string(200000, 'p'), false);
    EXPECT_EQ(record.State, message::FileState::Cancelled);
    EXPECT_NE(run.terminal->screenText().find("Printer is not ready"), std::string::npos);
    EXPECT_GE(run.terminal->beeps(), 1);
    close(reader);
}

TEST_F(FileIoFixture, AMissingSerialPrinterIsNotReady) {
    run.terminal->pushKeys(testing_support::Keys("Enter Esc"));  // ask again once, then give up
    FileRecord record;
    files.OpenName(record, "COM1");
    files.DeviceReady(record);
    EXPECT_EQ(record.State, message::FileState::Cancelled);
    // One beep for each time the question is put: at first, and again after Enter.
    EXPECT_EQ(run.terminal->beeps(), 2);
}

}  // namespace

namespace {

// A print run writes to a pipe as asked; a save refuses it; neither leaves a plain file there.
TEST_F(FileIoFixture, APipeIsPrintedToButNeverSavedOver) {
    const std::string fifo = dir / "printer-pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_EQ(SaveThrough(files, fifo, "sheet"), message::FileState::NotAFile);
    EXPECT_EQ(message::Text(message::FileState::NotAFile), "Bad file name");
    FileRecord record;
    files.OpenName(record, fifo);
    files.CreateFile(record, true);
    ASSERT_EQ(record.State, message::FileState::Ok);
    files.WriteBytes(record, "Budget\r\n", false);
    files.CloseFile(record);
    EXPECT_EQ(record.State, message::FileState::Ok);
    // Zeroed so that the string ends after the 8 bytes read: six letters, CR and LF.
    char got[32] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 8);
    EXPECT_EQ(std::string(got), "Budget\r\n");
    close(reader);
    struct stat status {};
    lstat(fifo.c_str(), &status);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // With nobody reading, the print stops at once instead of waiting for ever.
    files.OpenName(record, fifo);
    files.CreateFile(record, true);
    EXPECT_EQ(record.State, message::FileState::NotReady);
    lstat(fifo.c_str(), &status);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(ConverterOutput, APipeGetsTheConvertedFileAndStaysAPipe) {
    TempDir dir;
    const std::string fifo = dir / "out";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The converter needs a reader at the other end, so this is opened before it starts. It also
    // keeps the written bytes in the pipe after the converter has gone.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const std::string command =
        std::string(TABU_CONVERTER) + " " + TABU_SAMPLES_DIR + "BUDGET.TAB --to csv " + fifo + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::string csv(4096, '\0');
    // The converter has finished by now, so its bytes are already waiting; at most the first 4096
    // are looked at.
    const ssize_t n = read(reader, csv.data(), csv.size());
    close(reader);
    ASSERT_GT(n, 0);
    EXPECT_NE(csv.substr(0, std::size_t(n)).find("Sales"), std::string::npos);
    struct stat status {};
    lstat(fifo.c_str(), &status);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
