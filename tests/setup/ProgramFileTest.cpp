/*
 * Checks the patching of a configuration block inside a program file: finding the block, writing
 * single fields, and refusing files that hold no usable one. The ProgramCopy tests work on a
 * temporary copy of the built program, the others on a small DOS image or on damaged bytes. Tests
 * that patch read the file back afterwards, so the contents on disk count as well as the returned
 * result. Two tests also start the program with patched settings, one inside this process and one
 * as a child on a pseudo-terminal.
 */
#include <gtest/gtest.h>

#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "console/ConfigBlock.h"
#include "platform/VirtualTerminal.h"
#include "setup/ProgramFile.h"
#include "support/ProgramFiles.h"
#include "support/TempDir.h"

namespace {

using setup::FieldData;
using setup::PatchResult;
using Bytes = std::vector<std::uint8_t>;
namespace field = console::config_field;

Bytes Read(const std::string& path) { return testing_support::FileBytes(path); }

void Write(const std::string& path, const Bytes& bytes) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a Read or a patch straight afterwards sees all the bytes.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Text(std::string_view text) { return console::StoredText(text); }

// The positions where two files of the same length differ.
std::vector<std::size_t> Differences(const Bytes& a, const Bytes& b) {
    std::vector<std::size_t> at;
    // Stops at the shorter length, so extra bytes at the end of one file are not reported; sizes
    // have to be compared separately.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

using testing_support::DosProgram;
using testing_support::ImageAt;

struct ProgramCopy : testing::Test {
    testing_support::TempDir dir;
    std::string path = dir / "tabupgm";
    Bytes original;

    void SetUp() override {
        std::filesystem::copy_file(TABU_PROGRAM_FILE, path);
        original = Read(path);
    }
};

TEST_F(ProgramCopy, TheBlockIsFoundInTheProgramsOwnSection) {
    const auto block = setup::LocateConfigBlock(original);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->variant, 3);
    EXPECT_EQ(ImageAt(original, block->offset), console::ShippedConfigImage());
}

TEST_F(ProgramCopy, ColourOffChangesOneByteAndTheProgramStartsWithoutColours) {
    ASSERT_EQ(setup::PatchProgramFile(path, {{field::COLOUR_FLAG, {console::COLOUR_FLAG_NO_COLOUR}}}), PatchResult::Ok);
    const Bytes patched = Read(path);
    ASSERT_EQ(patched.size(), original.size());
    // Locating the block in the original bytes is enough, because patching moves nothing. The
    // flag's single data byte lies 14 bytes into a variant 3 block.
    const auto block = setup::LocateConfigBlock(original);
    EXPECT_EQ(Differences(original, patched), std::vector<std::size_t>{block->offset + 14});
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::status(TABU_PROGRAM_FILE).permissions());

    platform::VirtualTerminal terminal{true};
    app::ProgramOptions options;
    options.configBlock = ImageAt(patched, block->offset);
    app::Program program(terminal, std::move(options));
    ASSERT_TRUE(program.StartUp());
    EXPECT_EQ(program.Console().ActiveColourSet(), console::MONOCHROME_SET);
    EXPECT_FALSE(program.Console().ColourCycling());
    EXPECT_EQ(program.Shell().ColumnGap, 1);
}

TEST_F(ProgramCopy, FieldsAreWrittenInPositionOrderUntilOneDoesNotFit) {
    // The colour flag lies before the port: it is written, the port that is too long is not.
    const PatchResult result = setup::PatchProgramFile(
        path, {{field::PRINTER_PORT, Text("COM1:xyz")}, {field::COLOUR_FLAG, {console::COLOUR_FLAG_NO_COLOUR}}});
    // The port is given first and the flag second, so a written flag shows that the position in
    // the block decides the order: 14 comes before 162. What was written before the failure stays
    // in the file.
    EXPECT_EQ(result, PatchResult::DoesNotFit);
    const Bytes patched = Read(path);
    const auto block = setup::LocateConfigBlock(patched);
    const console::ConfigBlock config(ImageAt(patched, block->offset));
    EXPECT_EQ(config.ColourFlag(), console::COLOUR_FLAG_NO_COLOUR);
    EXPECT_EQ(config.PrinterPort(), "LPT1:");
    EXPECT_EQ(patched.size(), original.size());
}

// The program reads its settings from its own file at run time: a title written into a copy
// appears on the screen that copy draws, and the running copy can be rewritten.
TEST_F(ProgramCopy, TheRunningProgramShowsWhatIsWrittenInItsFileAndCanBeSetUp) {
    const auto block = setup::LocateConfigBlock(original);
    Bytes patched = original;
    const std::string title = "PATCHEDTITLEXYZ";
    // The 2 skips the module's capacity word and lands in its data, where the title line's
    // position is counted from.
    const std::size_t at =
        block->offset + console::config_position::MACHINE_MODULE + 2 + console::machine_module::TITLE_LINE_1;
    // A text is stored as a length byte followed by its characters: here 15, then the letters from
    // at + 1 to at + 15.
    patched[at] = std::uint8_t(title.size());
    std::copy(title.begin(), title.end(), patched.begin() + std::ptrdiff_t(at + 1));
    Write(path, patched);
    chmod(path.c_str(), 0755);

    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int terminal = -1;
    // The child draws on a terminal of 25 by 80, and the parent reads the other end. Between the
    // check below and waitpid only EXPECT is used, because a failing ASSERT would leave the test
    // with the child still running.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("TERM", "xterm", 1);
        // The terminal's own size, not one another test left in the environment.
        unsetenv("LINES");
        unsetenv("COLUMNS");
        // execl returns only on failure. The child must then leave through _exit, or it would
        // carry on as a second copy of the test run.
        if (chdir(dir.path().c_str()) == 0) execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The output is gathered and searched as a whole, since one read may end in the middle of the
    // title.
    while (shown.find(title) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 200) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        // On Linux the read fails once the child has gone and its side of the terminal is closed.
        if (n <= 0) break;
        shown.append(buffer, std::size_t(n));
    }
    // A program that is running can be set up too.
    EXPECT_EQ(setup::PatchProgramFile(path, {{field::COLOUR_FLAG, {console::COLOUR_FLAG_NO_COLOUR}}}), PatchResult::Ok);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    close(terminal);
    EXPECT_NE(shown.find(title), std::string::npos);
    EXPECT_EQ(Differences(patched, Read(path)), std::vector<std::size_t>{block->offset + 14});
}

TEST(DosProgramFile, TheBlockIsFoundThroughTheHeaderAndPatchedInPlace) {
    testing_support::TempDir dir;
    const Bytes original = DosProgram();
    const std::string path = dir / "TABUPGM.EXE";
    Write(path, original);
    ASSERT_EQ(setup::PatchProgramFile(path, {{field::PRINTER_PORT, Text("LPT2:")}}), PatchResult::Ok);
    const Bytes patched = Read(path);
    ASSERT_EQ(patched.size(), original.size());
    // The port's data start two bytes after its capacity word at position 160 of the block.
    const std::size_t data = 64 + 20 + 160 + 2;
    // The data start at 246 with the length byte 5, so the letters begin at 247 and the digit is
    // at 250.
    EXPECT_EQ(Differences(original, patched), (std::vector<std::size_t>{data + 4}));  // "LPT1:" became "LPT2:"
    EXPECT_EQ(patched[data + 4], '2');
}

struct BadFile {
    const char* what;
    Bytes (*make)(const Bytes& program, const Bytes& dos);
};

Bytes Replaced(Bytes bytes, std::string_view from, std::string_view to) {
    // Only the first match is overwritten, and bytes without a match come back unchanged. The two
    // texts should have the same length, which keeps everything behind them in place.
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    if (at != bytes.end()) std::copy(to.begin(), to.end(), at);
    return bytes;
}

const BadFile BAD_FILES[] = {
    {"a text file", [](const Bytes&, const Bytes&) { return Text("just some text, not a program"); }},
    {"a truncated program",
     [](const Bytes& program, const Bytes&) { return Bytes(program.begin(), program.begin() + 2000); }},
    {"a program without the section",
     [](const Bytes& program, const Bytes&) { return Replaced(program, ".tabucfg", ".tabucfx"); }},
    {"a block of another variant",
     [](const Bytes& program, const Bytes&) { return Replaced(program, "flqvzr\x03", "flqvzr\x04"); }},
    {"a DOS file without a signature",
     [](const Bytes&, const Bytes& dos) { return Replaced(dos, "flqvzr", "flqvzq"); }},
    {"a DOS header pointing past the end",
     [](const Bytes&, const Bytes& dos) {
         Bytes bytes = dos;
         // Bytes 8 and 9 of a DOS header give its size in units of 16 bytes, low byte first. With
         // 0x7F in the high byte that is at least 0x7F00 * 16 = 520192 bytes.
         bytes[9] = 0x7F;
         return bytes;
     }},
    {"a capacity reaching past the file",
     [](const Bytes&, const Bytes& dos) {
         Bytes bytes(dos.begin(), dos.begin() + 64 + 20 + 165);  // ends inside the port's data
         // The port's data begin at 246 and the file ends at 249, so three data bytes are left
         // while the capacity now claims at least 255.
         bytes[64 + 20 + 160] = 0xFF;
         return bytes;
     }},
};

TEST(BadProgramFiles, AreRefusedAndLeftUntouched) {
    const Bytes program = Read(TABU_PROGRAM_FILE);
    for (const BadFile& bad : BAD_FILES) {
        testing_support::TempDir dir;
        const Bytes bytes = bad.make(program, DosProgram());
        const std::string path = dir / "program";
        Write(path, bytes);
        EXPECT_EQ(setup::PatchProgramFile(path, {{field::PRINTER_PORT, Text("COM1:")}}), PatchResult::CannotAccess)
            << bad.what;
        EXPECT_EQ(Read(path), bytes) << bad.what;
    }
}

TEST(BadProgramFiles, AFieldTheVariantLacksOrAReadOnlyFileIsRefused) {
    testing_support::TempDir dir;
    const std::string path = dir / "TABUPGM.EXE";
    const Bytes original = DosProgram();
    Write(path, original);
    // The block itself is found here; the refusal comes from the field having no place in this
    // variant.
    EXPECT_EQ(setup::PatchProgramFile(path, {{field::PLOTTER, {1}}}), PatchResult::CannotAccess);
    chmod(path.c_str(), 0444);
    EXPECT_EQ(setup::PatchProgramFile(path, {{field::COLOUR_FLAG, {1}}}), PatchResult::CannotAccess);
    EXPECT_EQ(Read(path), original);
    EXPECT_EQ(setup::PatchProgramFile(dir / "missing", {{field::COLOUR_FLAG, {1}}}), PatchResult::CannotAccess);
}

}  // namespace
