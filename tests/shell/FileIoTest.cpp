#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "support/ScriptedRun.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace {

using namespace shell;
using testing_support::TempDir;

struct FileIoFixture : testing::Test {
    TempDir dir;
    testing_support::ScriptedRun run{true, Options()};
    FileIo& files = run.program->Files();

    shell::ProgramOptions Options() {
        shell::ProgramOptions options;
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
    EXPECT_EQ(record.State, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceNames,
                         testing::Values(DeviceCase{"prn", device::PRN}, DeviceCase{"PRN:", device::PRN},
                                         DeviceCase{"lpt1", device::LPT1}, DeviceCase{"Lpt3:", device::LPT3},
                                         DeviceCase{"com2", device::COM2}, DeviceCase{"aux", device::AUX},
                                         DeviceCase{"con", device::SCREEN}, DeviceCase{"SCREEN", device::SCREEN},
                                         DeviceCase{"printer", device::LPT1}));

TEST_F(FileIoFixture, PrinterFollowsTheConfiguredPort) {
    const auto printerWith = [&](const std::string& port) {
        run.program->Configuration().printerPort = port;
        FileRecord record;
        files.OpenName(record, "PRINTER:");
        return record.Device;
    };
    EXPECT_EQ(printerWith("COM2:"), device::COM2);
    EXPECT_EQ(printerWith("LPT2"), device::LPT2);
    EXPECT_EQ(printerWith("B:REPORT"), device::LPT1);  // not a device: the first printer port
    EXPECT_EQ(printerWith("PRINTER"), device::LPT1);
}

struct BadNameCase {
    const char* what;
    std::string name;
    std::int16_t state;
};

TEST_F(FileIoFixture, BadNamesGetTheirStates) {
    mkdir((dir / "sub").c_str(), 0755);
    const BadNameCase cases[] = {
        {"empty", "", file_state::NOT_A_FILE},
        {"control character", dir / "a\tb", file_state::BAD_NAME},
        {"a directory", dir / "sub", file_state::NOT_A_FILE},
        {"ends in a slash", dir / "new/", file_state::NOT_A_FILE},
        {"too long", dir / std::string(300, 'n'), file_state::BAD_NAME},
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
    EXPECT_EQ(record.FoundName, "");
}

TEST_F(FileIoFixture, ReadingFourRecordsOfA600ByteFileReadsOneAndSucceeds) {
    std::string bytes(600, 'a');
    bytes[512] = 'b';
    dir.write("short", bytes);
    FileRecord record;
    files.OpenName(record, dir / "short");
    files.OpenFile(record);
    ASSERT_EQ(record.State, 0);
    std::vector<std::uint8_t> buffer(4 * RECORD_BYTES, 0);
    EXPECT_EQ(files.ReadRecords(record, buffer.data(), 4, 0), 1);
    EXPECT_EQ(record.State, 0);
    EXPECT_EQ(buffer[512], 'b');  // the part record is there too
    EXPECT_EQ(files.ReadRecords(record, buffer.data(), 1, 5), 0);
    EXPECT_EQ(record.State, file_state::END_OF_FILE);
    files.CloseFile(record);
}

TEST_F(FileIoFixture, OpeningOrDeletingAMissingFileCannotFindIt) {
    FileRecord record;
    files.OpenName(record, dir / "gone");
    files.OpenFile(record);
    EXPECT_EQ(record.State, file_state::NOT_FOUND);
    files.DeleteFile(record);
    EXPECT_EQ(record.State, file_state::NOT_FOUND);
    files.OpenName(record, dir / "missing-folder/file");
    files.CreateFile(record);
    EXPECT_EQ(record.State, file_state::NOT_FOUND);
}

TEST_F(FileIoFixture, ASaveReplacesTheOldFileOnlyWhenComplete) {
    dir.write("sheet", "old contents");
    std::vector<std::uint8_t> record512(RECORD_BYTES, 'N');
    FileRecord record;
    files.OpenName(record, dir / "sheet");
    files.CreateFile(record);
    files.WriteRecords(record, record512.data(), 1, 0);
    files.DeleteFile(record);  // the writer gave up: the old file is still there
    EXPECT_EQ(dir.read("sheet"), "old contents");
    files.OpenName(record, dir / "sheet");
    files.CreateFile(record);
    EXPECT_EQ(files.WriteRecords(record, record512.data(), 1, 0), 1);
    files.CloseFile(record);
    EXPECT_EQ(record.State, 0);
    EXPECT_EQ(dir.read("sheet"), std::string(RECORD_BYTES, 'N'));
    int others = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) others += entry.path().filename() != "sheet";
    EXPECT_EQ(others, 0);  // no file left beside it
}

TEST_F(FileIoFixture, AFullDiskGivesDiskIsFull) {
    std::vector<std::uint8_t> buffer(4 * RECORD_BYTES, 'x');
    FileRecord record;
    files.OpenName(record, dir / "big");
    files.CreateFile(record);
    int written = 0;
    {
        testing_support::FileSizeLimit limit(1024);
        written = files.WriteRecords(record, buffer.data(), 4, 0);
    }
    EXPECT_EQ(written, 2);
    EXPECT_EQ(record.State, file_state::DISK_FULL);
    EXPECT_EQ(MessageText(record.State), "Disk is full");
    files.DeleteFile(record);
}

TEST_F(FileIoFixture, AReadOnlyDirectoryGivesAccessDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    mkdir((dir / "locked").c_str(), 0555);
    FileRecord record;
    files.OpenName(record, dir / "locked/file");
    files.CreateFile(record);
    EXPECT_EQ(record.State, file_state::ACCESS_DENIED);
    EXPECT_EQ(MessageText(record.State), "Access denied");
}

TEST_F(FileIoFixture, BytesWrittenToAFileShowLineDrawingAsCharacters) {
    FileRecord record;
    files.OpenName(record, dir / "text");
    files.CreateFile(record);
    files.DeviceReady(record);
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
    files.CloseFile(record);
    EXPECT_EQ(record.State, 0);
    EXPECT_EQ(dir.read("printed"), "Total\xC4");
}

TEST_F(FileIoFixture, APrinterThatStopsTakingBytesTimesOutAndEscCancels) {
    const std::string fifo = dir / "lp1";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a printer that never reads
    run.terminal->setTickStep(40);
    run.terminal->pushKeys(testing_support::Keys("Esc"));
    FileRecord record;
    files.OpenName(record, "LPT2");
    files.DeviceReady(record);
    ASSERT_EQ(record.State, 0);
    files.WriteBytes(record, std::string(200000, 'p'), false);
    EXPECT_EQ(record.State, file_state::CANCELLED);
    EXPECT_NE(run.terminal->screenText().find("Printer is not ready"), std::string::npos);
    EXPECT_GE(run.terminal->beeps(), 1);
    close(reader);
}

TEST_F(FileIoFixture, AMissingSerialPrinterIsNotReady) {
    run.terminal->pushKeys(testing_support::Keys("Enter Esc"));  // ask again once, then give up
    FileRecord record;
    files.OpenName(record, "COM1");
    files.DeviceReady(record);
    EXPECT_EQ(record.State, file_state::CANCELLED);
    EXPECT_EQ(run.terminal->beeps(), 2);
}

}  // namespace
