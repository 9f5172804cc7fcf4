/*
 * Drives whole setup sessions from typed keys and checks both the words setup writes and the bytes
 * it leaves in the program files. SetupDialogue puts a fresh copy of the program in a temporary
 * folder, and each Run starts a new setup with its own scripted console, so one Run hands its
 * results to the next through the files on disk. The tests look for exact pieces of the dialogue
 * and read the configuration block back from the file. One test passes that block to the sheet
 * program and prints with it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/ConfigBlock.h"
#include "platform/LineConsole.h"
#include "setup/PrinterInfo.h"
#include "setup/ProgramFile.h"
#include "setup/Setup.h"
#include "support/EditedSheet.h"
#include "support/ProgramFiles.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Keys typed at setup, one character each ("\r" is Enter, "\x1b" Esc, "\b" Backspace); what it
// writes is kept. When the keys run out, input has ended.
class ScriptedLineConsole final : public platform::LineConsole {
public:
    explicit ScriptedLineConsole(std::string keys) : keys_(std::move(keys)) {}
    int ReadKey() override {
        // Further reads give the end of input again, so a dialogue that asks for more than the
        // script holds is told so instead of waiting.
        if (next_ >= keys_.size()) return platform::LINE_END_OF_INPUT;
        // The cast keeps characters above 0x7F from turning into negative key codes.
        return static_cast<unsigned char>(keys_[next_++]);
    }
    void Write(std::string_view text) override { written_ += text; }
    const std::string& Written() const { return written_; }

private:
    std::string keys_;
    std::size_t next_ = 0;
    std::string written_;
};

Bytes Read(const std::string& path) { return testing_support::FileBytes(path); }

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

constexpr char MENU[] =
    " OXU Vantor Setup menu\r\n\r\n1. Select a printer\r\n2. Set up serial card\r\n3. Turn color off or on\r\n"
    "4. Install program on fixed disk\r\n5. Exit to DOS\r\n Selection Number:  ";

// A folder holding a copy of the program; the help pages, samples and printer information are in
// the build's data folder.
struct SetupDialogue : testing::Test {
    testing_support::TempDir dir;
    std::string program = dir / "tabupgm";
    setup::SetupEnvironment environment;

    void SetUp() override {
        fs::copy_file(TABU_PROGRAM_FILE, program);
        environment.programDirectory = dir.path();
        environment.dataDirectories = {TABU_SAMPLES_DIR};
    }
    // Enter at the opening text, then the keys; returns what setup wrote.
    std::string Run(const std::string& keys) {
        ScriptedLineConsole console("\r" + keys);
        setup::Setup(console, environment).Run();
        return console.Written();
    }
    console::ConfigBlock Block(const std::string& path) {
        const Bytes file = Read(path);
        const auto block = setup::LocateConfigBlock(file);
        // EXPECT is used because ASSERT cannot leave a function that returns a value. When no
        // block is found, a default one is returned, so the empty optional is not read.
        EXPECT_TRUE(block.has_value());
        return block ? console::ConfigBlock(testing_support::ImageAt(file, block->offset)) : console::ConfigBlock();
    }
    console::ConfigBlock Block() { return Block(program); }
};

TEST_F(SetupDialogue, OpensWithThePresentProgramsAndOffersFiveLines) {
    const std::string written = Run("5\r");
    EXPECT_NE(
        written.find(" This is the Setup utility for the\r\n following programs from the OXU\r\n Vantor Series:\r\n"
                     "    OXU Tabulor \r\n\r\n Setup modifies these programs to work\r\n"),
        std::string::npos)
        << written;
    EXPECT_NE(written.find(" Press Enter to continue\r\n\r\n"), std::string::npos);
    EXPECT_NE(written.find(std::string("\r\n") + MENU + "5\r\n"), std::string::npos) << written;
    EXPECT_EQ(Read(program), Read(TABU_PROGRAM_FILE));
}

TEST_F(SetupDialogue, ANumberOffTheMenuIsRefusedAndTheMenuShownAgain) {
    // The literal is split because a hex escape takes every hex digit that follows: with the 5
    // directly behind it, Esc and 5 would be read as one number.
    const std::string written =
        Run("6\r\x1b"
            "5\r");
    EXPECT_NE(written.find("6\r\nType a number from 1 to 5\r\n\r\n" + std::string(MENU)), std::string::npos) << written;
    EXPECT_EQ(Count(written, " OXU Vantor Setup menu"), 3u);  // after 6, after Esc
}

TEST_F(SetupDialogue, ColourOffWritesFieldNineWithoutAskingWhichProgram) {
    // The x and the empty answer are both turned down before n is taken.
    const std::string written = Run("3\rx\r\rn\r5\r");
    EXPECT_NE(written.find(" Type C for color or N for no color\r\n"), std::string::npos);
    EXPECT_NE(written.find(" OXU Tabulor  - OK\r\n\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("Which of the following programs"), std::string::npos);
    EXPECT_EQ(Block().ColourFlag(), console::COLOUR_FLAG_NO_COLOUR);
    Run("3\rC\r5\r");
    EXPECT_EQ(Block().ColourFlag(), console::COLOUR_FLAG_SHOW_COLOURS);
    // Turning colours off and on again gives back the shipped file byte for byte, so nothing but
    // the flag may change, and the shipped flag shows colours.
    EXPECT_EQ(Read(program), Read(TABU_PROGRAM_FILE));
}

TEST_F(SetupDialogue, APrinterIsChosenFromTheListAndItsPortCheckedAndCapitalised) {
    // The 9 is refused because the list has three printers, and 1 is taken. PRINTER, con and lpt17
    // are then refused as ports, each with the message counted below, before lpt2: is accepted.
    const std::string written = Run("1\r9\r1\rPRINTER\rcon\rlpt17\rlpt2:\r5\r");
    EXPECT_NE(written.find(" Select Printer\r\n\r\n1. Plain text printer (ASCII only)\r\n2. ESC/P"), std::string::npos)
        << written;
    EXPECT_NE(written.find("Type a number from 1 to 3\r\n Select Printer"), std::string::npos);
    EXPECT_EQ(Count(written, " Type LPT1:, LPT2:, LPT3:,\r\n      COM1:, or COM2: \r\n"), 3u);
    const console::ConfigBlock block = Block();
    EXPECT_EQ(block.PrinterPort(), "LPT2:");
    const auto info = setup::ReadPrinterInfo(Read(std::string(TABU_SAMPLES_DIR) + "printers.lc"));
    ASSERT_TRUE(info.has_value());
    // The menu counts from 1 and the entries from 0, so choice 1 is entry 0.
    const console::PrinterDescription chosen = setup::DescriptionOf(*info, 0);
    EXPECT_TRUE(std::equal(chosen.begin(), chosen.end(), block.PrinterDescriptionBytes().begin()));
    // The description is indexed by character code, and 0x82 is the e acute of code page 437.
    EXPECT_EQ(block.PrinterDescriptionBytes()[0x82], 'e');  // the plain printer has no é
}

// The description setup writes is what the program then sends to the printer.
TEST_F(SetupDialogue, TheChosenPrinterChangesWhatPrintingSends) {
    Run("1\r1\rPRN\r5\r");
    app::ProgramOptions options;
    options.configBlock = Block().Image();
    options.devices.spooler = dir / "spooler";
    // The script acts as the spooler: it copies its input to a file called printed in its own
    // folder.
    const std::string script = dir.write("spooler", "#!/bin/sh\ncat > \"$(dirname \"$0\")/printed\"\n");
    chmod(script.c_str(), 0755);
    testing_support::EditedSheet sheet(std::move(options));
    // In code page 437 these codes are e acute and one half, which the plain printer gets as e and
    // 1/2.
    sheet.Rows({"Caf\x82 \xAB"});
    sheet.Columns({"Jan"});
    sheet.run.program->Shell().SheetExists = true;
    // The keys are queued first, since MainMenuLoop reads them itself and the test gets no turn
    // until it returns.
    sheet.run.terminal->pushKeys(
        testing_support::Keys("\"5\" Enter Tab Tab Tab Tab Tab Tab Del Del Del Del Del Del Del \"PRINTER\" F10 Enter"));
    sheet.run.program->MainMenuLoop();
    const std::string printed = dir.read("printed");
    EXPECT_NE(printed.find("Cafe 1/2"), std::string::npos) << printed;
}

TEST_F(SetupDialogue, SerialSettingsAreCheckedAndPacked) {
    // The baud rate takes four characters: 19200 is cut to 1920 and refused, while 96000 is cut to
    // 9600 and accepted. After that fast, 9, 3, the empty answer and maybe are turned down, and
    // even, 8, 1 and y are taken.
    const std::string written = Run("2\r19200\r96000\rfast\reven\r9\r8\r3\r1\r\rmaybe\ry\r5\r");
    EXPECT_NE(
        written.find(" 1200,2400,4800,9600)\r\n1920\r\n Type 110, 150, 300, 600, 1200,\r\n      2400, 4800, or 9600\r\n"
                     " Baud rate:"),
        std::string::npos)
        << written;
    EXPECT_NE(written.find(" Type ODD, EVEN or NONE\r\n"), std::string::npos);
    EXPECT_NE(written.find(" Type 7 or 8 for number of data bits\r\n"), std::string::npos);
    EXPECT_NE(written.find(" Type 1 or 2 for number of stop bits\r\n"), std::string::npos);
    EXPECT_NE(written.find(" Type Y if the printer uses XON/XOFF,\r\n      or N if it does not use XON/XOFF\r\n"),
              std::string::npos);
    // 9600 baud (code 7), even parity, eight data bits, one stop bit.
    EXPECT_EQ(Block().SerialSettings(), (console::SerialSettingBytes{1, 0, 7 * 32 + 24 + 3 + 0, 1}));
}

TEST_F(SetupDialogue, EscAtAQuestionLeavesTheProgramAlone) {
    // Three dialogues are broken off at different depths: the serial card after baud rate and
    // parity, colour at its first question, the printer at its port. Setup must therefore hold the
    // answers back and write nothing until the last one is given.
    Run("2\r300\rnone\r\x1b"
        "3\r\x1b"
        "1\r1\r\x1b"
        "5\r");
    EXPECT_EQ(Read(program), Read(TABU_PROGRAM_FILE));
}

TEST_F(SetupDialogue, AProgramNotInTheFolderIsAskedForAndAReadOnlyOneRefused) {
    const std::string elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    fs::rename(program, elsewhere + "/tabupgm");
    // The first folder does not exist, so the question comes a second time; the second one holds
    // the program, which is patched there.
    const std::string written = Run("3\rn\r" + dir.path() + "nowhere\r" + elsewhere + "\r5\r");
    EXPECT_EQ(Count(written, " Drive that OXU Tabulor \r\n is on:  "), 2u) << written;
    EXPECT_EQ(Block(elsewhere + "/tabupgm").ColourFlag(), console::COLOUR_FLAG_NO_COLOUR);

    chmod((elsewhere + "/tabupgm").c_str(), 0555);
    environment.programDirectory = elsewhere + "/";
    EXPECT_NE(Run("3\rc\r5\r").find(" Cannot access file:\r\n\t OXU Tabulor \r\n"), std::string::npos);
    EXPECT_EQ(Block(elsewhere + "/tabupgm").ColourFlag(), console::COLOUR_FLAG_NO_COLOUR);
}

TEST_F(SetupDialogue, PrinterInformationIsAskedForWhenMissingAndRefusedWhenDamaged) {
    environment.dataDirectories = {};
    const std::string other = dir / "disk";
    fs::create_directory(other);
    std::ofstream(other + "/printers.lc") << "XYZ\3";
    // The first folder has no printers.lc, so the question is repeated. The second has one with
    // contents that are not printer information, so finding the file is not enough: setup has to
    // reject what it reads.
    const std::string written = Run("1\r" + dir.path() + "\r" + other + "\r5\r");
    EXPECT_EQ(Count(written, " Drive that the program diskette is on:\r\n"), 2u) << written;
    EXPECT_NE(written.find(" Cannot find printer information.\r\n"), std::string::npos);
    EXPECT_EQ(Read(program), Read(TABU_PROGRAM_FILE));
}

TEST_F(SetupDialogue, InstallCopiesTheProgramHelpAndSamplesOnce) {
    const std::string target = dir / "installed";
    fs::create_directory(target);
    // The empty answer makes setup ask for the path again, which is why the prompt is expected
    // twice in a row.
    const std::string written = Run("4\r\r" + target + "\r5\r");
    EXPECT_NE(written.find("Enter full path name on fixed disk:  \r\nEnter full path name on fixed disk:  "),
              std::string::npos);
    EXPECT_NE(written.find("Copying OXU Tabulor \r\nto \"" + target +
                           "\"\r\n OXU Tabulor  - OK\r\nCopying OXU Tabulor\r\n"
                           "        Help and Spreadsheets\r\n  -  OK\r\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(Read(target + "/tabupgm"), Read(program));
    // The copy needs the same mode, execute bits included, or it could not be started from its new
    // place.
    EXPECT_EQ(fs::status(target + "/tabupgm").permissions(), fs::status(program).permissions());
    for (const char* name : {"TABUDE.HLP", "TABUKWD2.HLP", "BUDGET.TAB", "printers.lc"})
        EXPECT_EQ(Read(target + "/" + name), Read(std::string(TABU_SAMPLES_DIR) + name)) << name;

    const std::string again = Run("4\r" + target + "\r5\r");
    EXPECT_NE(again.find(" OXU Tabulor already exists\r\n on \"" + target + "/tabupgm\"\r\n"), std::string::npos)
        << again;
    EXPECT_NE(Run("4\r" + dir.path() + "missing\r5\r").find(" I/O error.\r\n"), std::string::npos);
}

TEST_F(SetupDialogue, SeveralProgramsAreChosenAmongOrAllAtOnce) {
    // A second program of the series beside the first: its block is another variant.
    environment.settings.programSet = 1 << 1 | 1 << 7;
    // Variant 1: the colour flag's capacity word at 10, its data at 12.
    const Bytes card = testing_support::DosProgram(1);
    std::ofstream(dir / "card", std::ios::binary)
        .write(reinterpret_cast<const char*>(card.data()), std::streamsize(card.size()));

    // With two programs to offer, the menu numbers shift: colour is 4 and exit is 6. In the list
    // of programs 4 is refused, since it runs from 1 to 3, and 3 applies the change to both.
    const std::string written = Run("4\rn\r4\r3\r6\r");
    EXPECT_NE(written.find("Which of the following programs should\r\n this change be applied to?\r\n"
                           "  1. OXU Cardinor \r\n  2. OXU Tabulor \r\n  3. All of the above\r\n Selection Number:  "),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("4\r\nType a number from 1 to 3\r\nWhich"), std::string::npos);
    EXPECT_EQ(Block().ColourFlag(), console::COLOUR_FLAG_NO_COLOUR);
    // The block starts at 64 + 20 = 84 in the DOS image, so the flag is byte 96. Variant 3 keeps
    // its flag 14 bytes in instead of 12, so each program has to be patched by the layout of its
    // own variant.
    EXPECT_EQ(Read(dir / "card")[64 + 20 + 12], console::COLOUR_FLAG_NO_COLOUR);
    EXPECT_NE(written.find(" OXU Cardinor  - OK"), std::string::npos);
}

}  // namespace
