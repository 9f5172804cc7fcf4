/*
 * Runs the curses terminal without a real one: key bytes go in through a pipe and what it sends is
 * collected in a temporary file. Some tests type a sequence and compare the keystroke read; others
 * measure the bytes sent, or feed them to an AnsiScreen and compare the image that makes.
 * Everything happens in one thread, so bytes must be typed, or the pipe closed, before a read that
 * would otherwise wait for them. Each test first makes sure that the terminal exists and is ready.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/BiosKeys.h"
#include "platform/CursesTerminal.h"
#include "support/AnsiScreen.h"

namespace {

using platform::KeyStroke;
namespace bios = platform::bios;

// The terminal backend on a pipe for its keyboard and a temporary file for its screen, as an
// xterm-compatible terminal of 80x25.
struct PipedTerminal {
    // -1 stands for an end that is not open, which the destructor relies on.
    int keyboard[2] = {-1, -1};
    std::FILE* input = nullptr;
    std::FILE* output = std::tmpfile();
    std::unique_ptr<platform::CursesTerminal> terminal;

    explicit PipedTerminal(const char* type = "xterm-256color", int lines = 25, int columns = 80) {
        // Curses takes the window size from these variables when they are set. They belong to the
        // whole process, so each terminal sets both anew and does not inherit the size of an
        // earlier test.
        setenv("LINES", std::to_string(lines).c_str(), 1);
        setenv("COLUMNS", std::to_string(columns).c_str(), 1);
        // Leaves the terminal null, which the tests check before using it.
        if (pipe(keyboard) != 0) return;
        input = fdopen(keyboard[0], "r");
        terminal = std::make_unique<platform::CursesTerminal>(output, input, type);
    }
    ~PipedTerminal() {
        // The terminal goes first, because it still writes to the output as it ends. Closing the
        // input stream also closes the pipe's read end, so only the write end is closed by
        // descriptor, unless a test has done so and set it to -1.
        terminal.reset();
        if (input) std::fclose(input);
        if (keyboard[1] >= 0) close(keyboard[1]);
        std::fclose(output);
    }
    void Type(const std::string& bytes) {
        // A failed ASSERT only leaves this function; the test itself goes on.
        ASSERT_EQ(write(keyboard[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // For reads that must give a key. Tests that expect the end of the input call readKey
    // themselves.
    KeyStroke Read() {
        bool ended = false;
        KeyStroke stroke = terminal->readKey(ended);
        EXPECT_FALSE(ended);
        return stroke;
    }
    long BytesSent() {
        // Flushed first, so that the file holds everything counted. The position is the total
        // since the start, so what one step sent is the difference of two calls.
        std::fflush(output);
        return std::ftell(output);
    }
    // Returns everything sent since the start, not just what is new.
    std::string Sent() {
        std::fflush(output);
        std::string bytes(std::size_t(std::ftell(output)), '\0');
        std::rewind(output);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), output));
        // Going back to the end lets later output follow the earlier bytes and keeps BytesSent
        // right. C also requires a change of position between reading a stream and writing to it.
        std::fseek(output, 0, SEEK_END);
        return bytes;
    }
};

struct SequenceCase {
    const char* name;
    const char* bytes;
    KeyStroke stroke;
};

class TerminalKeys : public testing::TestWithParam<SequenceCase> {};

TEST_P(TerminalKeys, BecomeBiosKeystrokes) {
    PipedTerminal piped;
    // Fatal, because the calls below go through the terminal pointer.
    ASSERT_TRUE(piped.terminal && piped.terminal->ready());
    piped.Type(GetParam().bytes);
    piped.Type("z");  // a plain key after it shows that the whole sequence was taken
    EXPECT_EQ(piped.Read(), GetParam().stroke) << GetParam().name;
    EXPECT_EQ(piped.Read(), bios::Typed('z')) << GetParam().name;
}

// In xterm's sequences the number after the semicolon is the modifier, 2 for Shift and 5 for Ctrl:
// "1;5D" is Ctrl-Left. UTF-8 characters become their code page 437 numbers, so U+2502 gives 0xB3
// and e acute gives 130, while the euro sign has none there. The case names contain spaces and
// brackets, which is possible because they appear only in failure messages and not as test names.
INSTANTIATE_TEST_SUITE_P(
    Xterm, TerminalKeys,
    testing::Values(
        SequenceCase{"F1", "\033OP", bios::F(1)}, SequenceCase{"F5", "\033[15~", bios::F(5)},
        SequenceCase{"F10", "\033[21~", bios::F(10)}, SequenceCase{"Shift-F2", "\033[1;2Q", bios::ShiftF(2)},
        SequenceCase{"Shift-F3", "\033[1;2R", bios::ShiftF(3)}, SequenceCase{"Shift-F4", "\033[1;2S", bios::ShiftF(4)},
        SequenceCase{"Shift-F7", "\033[18;2~", bios::ShiftF(7)},
        SequenceCase{"Shift-F9", "\033[20;2~", bios::ShiftF(9)}, SequenceCase{"Shift-Tab", "\033[Z", bios::SHIFT_TAB},
        SequenceCase{"Ctrl-Left", "\033[1;5D", bios::CTRL_LEFT},
        SequenceCase{"Ctrl-Right", "\033[1;5C", bios::CTRL_RIGHT},
        SequenceCase{"Ctrl-Home", "\033[1;5H", bios::CTRL_HOME}, SequenceCase{"Ctrl-End", "\033[1;5F", bios::CTRL_END},
        SequenceCase{"Ctrl-PgUp", "\033[5;5~", bios::CTRL_PGUP},
        SequenceCase{"Ctrl-PgDn", "\033[6;5~", bios::CTRL_PGDN}, SequenceCase{"Up", "\033[A", bios::UP},
        SequenceCase{"Left (application mode)", "\033OD", bios::LEFT}, SequenceCase{"Home", "\033[H", bios::HOME},
        SequenceCase{"End", "\033[4~", bios::END}, SequenceCase{"PgDn", "\033[6~", bios::PGDN},
        SequenceCase{"Ins", "\033[2~", bios::INS}, SequenceCase{"Del", "\033[3~", bios::DEL},
        SequenceCase{"Backspace as DEL", "\x7F", bios::BACKSPACE},
        SequenceCase{"Backspace as Ctrl-H", "\b", bios::BACKSPACE}, SequenceCase{"Enter", "\r", bios::ENTER},
        SequenceCase{"Tab", "\t", bios::TAB}, SequenceCase{"Ctrl-U", "\x15", KeyStroke{21, 0}},
        SequenceCase{"Ctrl-C does not interrupt", "\x03", KeyStroke{3, 0}},
        SequenceCase{"e acute in UTF-8", "\xC3\xA9", bios::Typed(130)},
        SequenceCase{"box line in UTF-8", "\xE2\x94\x82", bios::Typed(0xB3)},
        SequenceCase{"character outside code page 437", "\xE2\x82\xAC", bios::UNTYPABLE},
        SequenceCase{"Alt-x", "\033x", bios::UNKNOWN}, SequenceCase{"unknown sequence", "\033[99;9~", bios::UNKNOWN}));

TEST(CursesTerminal, LoneEscIsEsc) {
    PipedTerminal piped;
    ASSERT_TRUE(piped.terminal && piped.terminal->ready());
    // The same byte starts every escape sequence, and the pipe stays open, so only the lack of
    // further bytes tells that this is the key itself.
    piped.Type("\033");
    EXPECT_EQ(piped.Read(), bios::ESC);
}

TEST(CursesTerminal, ClosedInputEndsTheKeys) {
    PipedTerminal piped;
    ASSERT_TRUE(piped.terminal && piped.terminal->ready());
    // With its only write end closed the pipe reports end of file. The -1 keeps the destructor
    // from closing the descriptor a second time.
    close(piped.keyboard[1]);
    piped.keyboard[1] = -1;
    bool ended = false;
    piped.terminal->readKey(ended);
    EXPECT_TRUE(ended);
}

TEST(CursesTerminal, KeyWaitingDoesNotLoseTheKey) {
    PipedTerminal piped;
    ASSERT_TRUE(piped.terminal && piped.terminal->ready());
    piped.Type("q");
    // Asking must not use the key up: the read after it still gets "q", and only then is nothing
    // waiting.
    EXPECT_TRUE(piped.terminal->keyWaiting());
    EXPECT_EQ(piped.Read(), bios::Typed('q'));
    EXPECT_FALSE(piped.terminal->keyWaiting());
}

TEST(CursesTerminal, OnlyChangedCellsAreSent) {
    PipedTerminal piped;
    ASSERT_TRUE(piped.terminal && piped.terminal->ready());
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) piped.terminal->putCell(row, column, {'.', 0x17});
    piped.terminal->update();
    const long fullScreen = piped.BytesSent();
    piped.terminal->update();
    EXPECT_EQ(piped.BytesSent(), fullScreen);  // nothing changed, nothing sent
    piped.terminal->putCell(12, 40, {'X', 0x17});
    piped.terminal->update();
    const long oneCell = piped.BytesSent() - fullScreen;
    EXPECT_GT(oneCell, 0);
    // Room for moving the cursor, setting the colours and one character, but far from a whole row
    // of 80.
    EXPECT_LT(oneCell, 40);
    // 25 rows of 80 are 2000 cells, each taking at least a byte. This shows that the first update
    // did send the whole screen, which the comparisons above depend on.
    EXPECT_GT(fullScreen, 2000);
}

// What curses sends on starting and what the screen writer sends after it make, on an xterm, the
// image the program drew; waiting for a key, and the end, send nothing that spoils it.
TEST(CursesTerminal, AnXtermShowsTheImage) {
    // Outlives the terminal in the block below, so that it can show what state the terminal leaves
    // behind.
    testing_support::AnsiScreen screen(25, 80);
    {
        PipedTerminal piped;
        ASSERT_TRUE(piped.terminal && piped.terminal->ready());
        // Letters run on diagonally, so neighbours differ and a misplaced cell shows: row 1,
        // column 9 gives 10, the letter K. Every tenth column is black on blue, the others white
        // on blue.
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column)
                piped.terminal->putCell(
                    row, column,
                    {std::uint8_t('A' + (row + column) % 26), std::uint8_t(column % 10 == 9 ? 0x10 : 0x1F)});
        piped.terminal->putCell(3, 5, {0xB3, 0xCE});  // a box line, intense yellow on red, blinking
        piped.terminal->setCursor(7, 9);
        piped.Type("z");
        // No update is called here: the read has to bring the screen up to date before it returns
        // the key.
        EXPECT_EQ(piped.Read(), bios::Typed('z'));
        screen.feed(piped.Sent());
        EXPECT_EQ(screen.problems(), std::vector<std::string>{});
        // Attributes hold the PC's colour numbers and the screen the ANSI ones, which swap red and
        // blue: 0x1F is white, 15, on blue, which is 1 on the PC and 4 in ANSI. In 0xCE the top
        // bit is blinking, the background 4 is red, ANSI 1, and the foreground 14 is yellow, ANSI
        // 11.
        EXPECT_EQ(screen.at(0, 0), (testing_support::AnsiCell{U'A', 15, 4}));
        EXPECT_EQ(screen.at(24, 78), (testing_support::AnsiCell{U'A' + (24 + 78) % 26, 15, 4}));
        EXPECT_EQ(screen.at(1, 9), (testing_support::AnsiCell{U'K', 0, 4}));
        EXPECT_EQ(screen.at(3, 5), (testing_support::AnsiCell{U'\u2502', 11, 1, false, true}));
        EXPECT_EQ(screen.row(), 7);
        EXPECT_EQ(screen.column(), 9);
        const long before = piped.BytesSent();
        piped.terminal.reset();  // the end: the terminal's own attributes come back
        const std::string sent = piped.Sent();
        // Only the bytes sent since the first feed; feeding the start again would draw everything
        // twice.
        screen.feed(sent.substr(std::size_t(before)));
    }
    screen.feed("x");
    // The cursor has moved on past the "x", hence the column before it. The cell must have the
    // default attributes, with none of the program's colours left.
    EXPECT_EQ(screen.at(screen.row(), screen.column() - 1), (testing_support::AnsiCell{U'x'}));
}

// Most terminals open at 80x24: the program asks for 80x25, and while the window stays small,
// Ctrl-C ends the program unless that would lose changes.
TEST(CursesTerminal, ATooSmallWindowAsksToGrowAndCtrlCQuitsWhenNothingIsLost) {
    for (const bool unsaved : {false, true}) {
        PipedTerminal piped("xterm-256color", 24);
        ASSERT_TRUE(piped.terminal && piped.terminal->ready());
        // The callback answers whether quitting loses nothing.
        piped.terminal->setMayQuit([unsaved] { return !unsaved; });
        // Xterm's request to resize the window to 25 rows and 80 columns.
        EXPECT_NE(piped.Sent().find("\033[8;25;80t"), std::string::npos);
        EXPECT_NE(piped.Sent().find("Ctrl-C quits"), std::string::npos);
        piped.Type("q\003");
        EXPECT_FALSE(piped.terminal->keyWaiting());  // "q" does nothing
        EXPECT_FALSE(piped.terminal->keyWaiting());  // nor does Ctrl-C, but it may end the keys
        if (unsaved) {
            EXPECT_NE(piped.Sent().find("unsaved changes"), std::string::npos);
            close(piped.keyboard[1]);  // so that the read below returns
            piped.keyboard[1] = -1;
        }
        // With nothing unsaved the pipe is still open, so the end can only come from Ctrl-C. With
        // unsaved changes Ctrl-C was refused, and it comes from the pipe closed above.
        bool ended = false;
        piped.terminal->readKey(ended);
        EXPECT_TRUE(ended);
    }
}

// In a window narrower than its lines the notice is wrapped between words, each line within the
// window, and the second text starts a line of its own.
TEST(CursesTerminal, TheTooSmallNoticeIsWrappedToTheWindow) {
    PipedTerminal piped("xterm-256color", 20, 30);
    ASSERT_TRUE(piped.terminal && piped.terminal->ready());
    testing_support::AnsiScreen screen(20, 30);
    screen.feed(piped.Sent());
    std::vector<std::string> rows;
    for (int row = 0; row < 20; ++row) {
        std::string text;
        for (int column = 0; column < 30; ++column) text += char(screen.at(row, column).character);
        // On a row of spaces the search finds nothing and returns npos; adding 1 wraps to 0, so
        // the whole text is erased and the row is skipped.
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) rows.push_back(text);
    }
    // The first line has 26 characters, and " least" would make it 32, over the 30 available.
    // "Ctrl-C quits." would still fit after "rows high.", at 24 characters, so its separate line
    // shows that the second text starts anew.
    const std::vector<std::string> expected = {"Please make this window at", "least 80 columns wide and 25",
                                               "rows high.", "Ctrl-C quits."};
    EXPECT_EQ(rows, expected);
}

}  // namespace
