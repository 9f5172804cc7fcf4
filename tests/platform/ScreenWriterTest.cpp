#include "platform/ScreenWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <span>

#include "charset/CodePage437.h"
#include "support/AnsiScreen.h"

namespace {

using platform::SCREEN_COLUMNS;
using platform::SCREEN_ROWS;
using platform::VideoCell;
using Cells = std::array<VideoCell, SCREEN_COLUMNS * SCREEN_ROWS>;
using testing_support::AnsiCell;
using testing_support::AnsiScreen;

std::string Printed(const char* format, int a, int b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

platform::TerminalControls AnsiControls(int colours) {
    platform::TerminalControls controls;
    controls.moveTo = [](int row, int column) { return Printed("\033[%d;%dH", row + 1, column + 1); };
    controls.moveRight = [](int columns) { return Printed("\033[%dC", columns); };
    controls.moveLeft = [](int columns) { return Printed("\033[%dD", columns); };
    controls.leftOne = "\b";
    controls.moveDown = [](int rows) { return Printed("\033[%dB", rows); };
    controls.foreground = [](int c) { return c < 8 ? Printed("\033[3%dm", c) : Printed("\033[9%dm", c - 8); };
    controls.background = [](int c) { return c < 8 ? Printed("\033[4%dm", c) : Printed("\033[10%dm", c - 8); };
    controls.normal = "\033[m";
    controls.bold = "\033[1m";
    controls.blink = "\033[5m";
    controls.reverse = "\033[7m";
    controls.boldOff = "\033[22m";
    controls.blinkOff = "\033[25m";
    controls.reverseOff = "\033[27m";
    controls.hideCursor = "\033[?25l";
    controls.showCursor = "\033[?12l\033[?25h";
    controls.showTallCursor = "\033[?12;25h";
    controls.colours = colours;
    controls.scrollRegion = [](int top, int bottom) { return Printed("\033[%d;%dr", top + 1, bottom + 1); };
    controls.scrollUp = "\n";
    controls.scrollDown = "\033M";
    controls.eraseCharacters = [](int columns) { return Printed("\033[%dX", columns); };
    controls.eraseToLineEnd = "\033[K";
    controls.clearScreen = "\033[H\033[2J";
    controls.eraseKeepsBackground = true;
    return controls;
}

// What an xterm must show for a PC cell. The PC numbers its colours blue, green, red in bits 0
// to 2, the terminal red, green, blue.
AnsiCell Expected(VideoCell cell, int colours, bool monochrome) {
    constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int foreground = cell.attribute & 0x0F;
    const int background = (cell.attribute >> 4) & 0x07;
    AnsiCell shown;
    shown.character = charset::UnicodeFromCp437(cell.character);
    shown.blink = (cell.attribute & 0x80) != 0;
    if (monochrome || colours == 0) {  // a terminal without colours shows the monochrome set
        shown.reverse = background != 0;
        shown.bold = foreground >= 8;
        if (foreground == 0 && background == 0) shown.character = U' ';
        return shown;
    }
    const int visible = colours == 16 ? foreground : foreground & 7;
    shown.bold = colours == 8 && foreground >= 8;
    shown.foreground = ANSI_OF_PC[visible & 7] + (visible >= 8 ? 8 : 0);
    shown.background = ANSI_OF_PC[background];
    if (visible == background) {
        shown.character = U' ';
        shown.foreground = -2;  // not seen: not compared
    }
    return shown;
}

void ExpectScreen(const AnsiScreen& screen, std::span<const VideoCell> cells, int colours, bool monochrome, int round,
                  platform::ScreenSize size = {}) {
    ASSERT_EQ(screen.problems(), std::vector<std::string>{}) << "round " << round;
    for (int r = 0; r < size.rows; ++r)
        for (int c = 0; c < size.columns; ++c) {
            AnsiCell wanted = Expected(cells[std::size_t(r * size.columns + c)], colours, monochrome);
            AnsiCell shown = screen.at(r, c);
            if (wanted.foreground == -2) shown.foreground = -2;
            if (wanted.character == U' ') {  // a blank shows only its background
                shown.foreground = wanted.foreground;
                shown.bold = wanted.bold;
                shown.blink = wanted.blink;
            }
            ASSERT_EQ(shown, wanted) << "round " << round << " at " << r << "," << c;
        }
}

// Rows 2 to the third last move up (down when negative) by some lines, as the grid does when it
// scrolls; the rows that come in are new.
void MoveRows(std::span<VideoCell> cells, int lines, platform::ScreenSize size = {}) {
    const std::vector<VideoCell> before(cells.begin(), cells.end());
    const int last = size.rows - 3;
    for (int r = 2; r <= last; ++r) {
        const int from = r + lines;
        for (int c = 0; c < size.columns; ++c)
            cells[std::size_t(r * size.columns + c)] =
                from >= 2 && from <= last ? before[std::size_t(from * size.columns + c)]
                                          : VideoCell{std::uint8_t('0' + r % 10), std::uint8_t(0x30 + r % 16)};
    }
}

struct Mode {
    int colours;
    bool monochrome;
    // A plainer terminal: erased cells take its own colours, attributes end only all together.
    bool plain = false;
    platform::ScreenSize size{};  // a window larger than 80x25 is written whole
};

class ScreenWriting : public testing::TestWithParam<Mode> {};

// Screens change at random, a few cells or most of them, in every colour, blinking or not, with
// the characters of the whole code page; what the terminal then shows is the image every time.
TEST_P(ScreenWriting, TheTerminalShowsExactlyTheImage) {
    const auto [colours, monochrome, plain, size] = GetParam();
    platform::TerminalControls controls = AnsiControls(colours);
    if (plain) {
        controls.eraseKeepsBackground = false;
        controls.boldOff = controls.blinkOff = controls.reverseOff = "";
    }
    platform::ScreenWriter writer(controls, size);
    writer.setWindowSize(size.rows, size.columns);
    writer.setMonochrome(monochrome);
    AnsiScreen screen(size.rows, size.columns);
    if (plain) screen.eraseToOwnColours();
    std::mt19937 random(7);
    std::vector<VideoCell> cells(std::size_t(size.columns * size.rows));
    for (int round = 0; round < 60; ++round) {
        const int changes = round % 5 == 0 ? size.columns * size.rows : int(random() % 40);
        // Attributes come from a few at a time, as on real screens, so runs of one look occur.
        const std::uint8_t attributes[4] = {std::uint8_t(random()), 0x1F, 0x10, std::uint8_t(random())};
        for (int k = 0; k < changes; ++k) {
            VideoCell& cell = cells[random() % cells.size()];
            cell.character = std::uint8_t(random() % 3 == 0 ? 0xB3 : random());
            cell.attribute = attributes[random() % 4];
        }
        // Runs of blanks, as the screens have between their fields and at the ends of lines.
        for (int k = 0; k < 3; ++k) {
            const auto start = std::size_t(random() % cells.size());
            const auto length = std::size_t(random() % 60);
            const std::uint8_t attribute = attributes[random() % 4];
            for (std::size_t at = start; at < std::min(start + length, cells.size()); ++at)
                cells[at] = {' ', attribute};
        }
        if (round % 7 == 3) MoveRows(cells, int(random() % 9) - 4, size);
        if (round == 30) {  // the terminal cleared behind the writer's back
            screen.feed("\033[H\033[2J");
            writer.forget();
        }
        const int row = int(random() % std::uint32_t(size.rows));
        const int column = int(random() % std::uint32_t(size.columns));
        screen.feed(writer.update(cells, row, column, {6, 7}));
        ExpectScreen(screen, cells, colours, monochrome, round, size);
        EXPECT_EQ(screen.row(), row);
        EXPECT_EQ(screen.column(), column);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenWriting,
                         testing::Values(Mode{16, false}, Mode{8, false}, Mode{16, true}, Mode{0, false},
                                         Mode{16, false, true}, Mode{0, false, true}, Mode{16, false, false, {132, 43}},
                                         Mode{8, false, true, {200, 60}}));

// A row of figures between separators in another colour on the same background: the background
// is sent once, each colour change is the foreground alone, and the separators are not sent again
// when only a figure changes.
TEST(ScreenWriter, SendsOnlyWhatChanged) {
    platform::ScreenWriter writer(AnsiControls(16));
    Cells cells{};
    for (auto& cell : cells) cell = {' ', 0x17};
    const std::string row = "  123 \xB3  456 \xB3  789 \xB3";
    for (std::size_t c = 0; c < row.size(); ++c)
        cells[SCREEN_COLUMNS + c] = {std::uint8_t(row[c]), std::uint8_t(row[c] == '\xB3' ? 0x10 : 0x1F)};
    const std::string first = writer.update(cells, 1, 0, {6, 7});
    std::size_t backgrounds = 0;
    // The background alone or joined to a foreground: "ESC[44m", "ESC[97;44m".
    for (std::size_t at = first.find("44m"); at != std::string::npos; at = first.find("44m", at + 1)) ++backgrounds;
    EXPECT_EQ(backgrounds, 1u);
    EXPECT_EQ(writer.update(cells, 1, 0, {6, 7}), "");  // nothing changed, nothing sent
    cells[SCREEN_COLUMNS + 8] = {'7', 0x1F};            // 456 becomes 476
    cells[SCREEN_COLUMNS + 14] = {'8', 0x1F};           // 789 becomes 889
    const std::string second = writer.update(cells, 1, 0, {6, 7});
    EXPECT_EQ(second.find("\xe2\x94\x82"), std::string::npos) << second;  // no separator again
    EXPECT_LE(second.size(), 30u) << second;
    AnsiScreen screen(SCREEN_ROWS, SCREEN_COLUMNS);
    screen.feed(first + second);
    ExpectScreen(screen, cells, 16, false, 0);
}

// The grid moved by a few lines: the terminal scrolls its rows into place, a row that moved and
// changed a little with them, and only the rows that came in and the changed cells are written, a
// small part of writing them all.
TEST(ScreenWriter, ScrollsRowsThatMoved) {
    for (const int lines : {1, 3, -1, -6}) {
        platform::ScreenWriter writer(AnsiControls(16));
        AnsiScreen screen(SCREEN_ROWS, SCREEN_COLUMNS);
        Cells cells{};
        for (std::size_t at = 0; at < cells.size(); ++at)
            cells[at] = {std::uint8_t('A' + at * 7 % 26), std::uint8_t(at % 80 < 10 ? 0x70 : 0x1F)};
        const std::string whole = writer.update(cells, 0, 0, {6, 7});
        screen.feed(whole);
        MoveRows(cells, lines);
        // The first moved row also changed in two cells, as the row the cursor leaves does.
        cells[2 * SCREEN_COLUMNS + 3] = {'#', 0x4E};
        cells[2 * SCREEN_COLUMNS + 4] = {'#', 0x4E};
        const std::string sent = writer.update(cells, 0, 0, {6, 7});
        screen.feed(sent);
        ExpectScreen(screen, cells, 16, false, lines);
        EXPECT_LT(sent.size(), whole.size() * std::size_t(std::abs(lines) + 2) / SCREEN_ROWS) << lines;
    }
}

// A row that scrolls in is blank in the background in force where erasing keeps it: set first to
// the row's commonest blank, only the row's figures are written. A terminal that erases to its own
// colours is sent the row's blanks.
TEST(ScreenWriter, ARowScrolledInIsSentOnlyWhatItsBackgroundDoesNotShow) {
    for (const bool keepsBackground : {true, false}) {
        platform::TerminalControls controls = AnsiControls(16);
        controls.eraseKeepsBackground = keepsBackground;
        platform::ScreenWriter writer(controls);
        AnsiScreen screen(SCREEN_ROWS, SCREEN_COLUMNS);
        if (!keepsBackground) screen.eraseToOwnColours();
        Cells cells{};
        for (std::size_t at = 0; at < cells.size(); ++at)
            cells[at] = {std::uint8_t(at % 8 == 7 ? '1' + at / 80 % 9 : ' '), std::uint8_t(0x1F)};
        screen.feed(writer.update(cells, 0, 0, {6, 7}));
        MoveRows(cells, 1);
        const int row = SCREEN_ROWS - 3;  // the row that came in: a blue line with ten figures
        for (int c = 0; c < SCREEN_COLUMNS; ++c)
            cells[std::size_t(row * SCREEN_COLUMNS + c)] = {std::uint8_t(c % 8 == 7 ? '5' : ' '), 0x1F};
        const std::string sent = writer.update(cells, 0, 0, {6, 7});
        screen.feed(sent);
        ExpectScreen(screen, cells, 16, false, keepsBackground);
        if (keepsBackground)
            EXPECT_LT(sent.size(), 90u) << sent;  // the scroll, and ten figures with moves between them
        else
            EXPECT_GT(sent.size(), std::size_t(SCREEN_COLUMNS)) << sent;
    }
}

// With automatic margins and no delayed wrap the bottom-right cell would scroll the window.
TEST(ScreenWriter, LeavesTheCornerThatWouldScroll) {
    platform::TerminalControls controls = AnsiControls(16);
    controls.cornerScrolls = true;
    platform::ScreenWriter writer(controls);
    Cells cells{};
    for (auto& cell : cells) cell = {'x', 0x1F};
    const std::string sent = writer.update(cells, 0, 0, {0x20, 0});
    AnsiScreen screen(SCREEN_ROWS, SCREEN_COLUMNS);
    screen.feed(sent);
    EXPECT_EQ(screen.at(SCREEN_ROWS - 1, SCREEN_COLUMNS - 2).character, U'x');
    EXPECT_EQ(screen.at(SCREEN_ROWS - 1, SCREEN_COLUMNS - 1).character, U' ');
    EXPECT_NE(sent.find("\033[?25l"), std::string::npos);  // the hidden cursor is hidden
}

// A new screen in the colours of the grid is cleared to its commonest blank first; in a line that
// changed, blanks up to its end are erased and a long run of them erased and moved over; colours
// go as one control, and bold ends alone.
TEST(ScreenWriter, ErasesBlanksAndJoinsColours) {
    platform::ScreenWriter writer(AnsiControls(16));
    Cells cells{};
    for (auto& cell : cells) cell = {'x', 0x07};
    AnsiScreen screen(SCREEN_ROWS, SCREEN_COLUMNS);
    screen.feed(writer.update(cells, 0, 0, {6, 7}));
    for (auto& cell : cells) cell = {' ', 0x17};
    cells[0] = {'*', 0x1F};
    const std::string cleared = writer.update(cells, 0, 0, {6, 7});
    screen.feed(cleared);
    ExpectScreen(screen, cells, 16, false, 0);
    EXPECT_EQ(cleared, "\033[44m\033[H\033[2J\033[97m*\b");

    const auto setRow = [&](int row, const std::string& text, std::uint8_t attribute) {
        for (std::size_t c = 0; c < SCREEN_COLUMNS; ++c)
            cells[std::size_t(row * SCREEN_COLUMNS) + c] = {std::uint8_t(c < text.size() ? text[c] : ' '), attribute};
    };
    setRow(5, std::string(SCREEN_COLUMNS, 'y'), 0x1F);
    screen.feed(writer.update(cells, 0, 0, {6, 7}));
    setRow(5, std::string(40, ' ') + "Total   \xB3", 0x1F);
    const std::string erased = writer.update(cells, 0, 0, {6, 7});
    screen.feed(erased);
    ExpectScreen(screen, cells, 16, false, 1);
    EXPECT_EQ(erased, "\033[5B\033[40X\033[40CTotal   \xe2\x94\x82\033[K\033[1;1H");

    cells[0] = {'*', 0x97};  // bold where the terminal has eight colours: here blinking
    screen.feed(writer.update(cells, 0, 0, {6, 7}));
    cells[0] = {'*', 0x1F};
    const std::string ended = writer.update(cells, 0, 0, {6, 7});
    screen.feed(ended);
    ExpectScreen(screen, cells, 16, false, 2);
    EXPECT_EQ(ended, "\033[25;97m*\b");
}

// A new grid of figures with a black bar after each on blue: the bars are written last, a column
// at a time with a step down between them, instead of two colour changes around each one.
TEST(ScreenWriter, WritesTheBarsOfAGridColumnByColumn) {
    platform::ScreenWriter writer(AnsiControls(16));
    AnsiScreen screen(SCREEN_ROWS, SCREEN_COLUMNS);
    Cells cells{};
    for (auto& cell : cells) cell = {'.', 0x07};
    screen.feed(writer.update(cells, 0, 0, {6, 7}));
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            const bool bar = c % 8 == 7;
            const char figure = c % 8 >= 4 && c % 8 <= 6 ? char('0' + (r + c) % 10) : ' ';
            cells[std::size_t(r * SCREEN_COLUMNS + c)] = {std::uint8_t(bar ? 0xB3 : figure),
                                                          std::uint8_t(bar ? 0x10 : 0x17)};
        }
    const std::string sent = writer.update(cells, 0, 0, {6, 7});
    screen.feed(sent);
    ExpectScreen(screen, cells, 16, false, 0);
    EXPECT_NE(sent.find("\xe2\x94\x82\033[1B\b\xe2\x94\x82"), std::string::npos);
    // Each of the 250 bars written in place would cost two colour changes of 5 bytes.
    std::size_t colourChanges = 0;
    for (std::size_t at = sent.find("m"); at != std::string::npos; at = sent.find("m", at + 1)) ++colourChanges;
    EXPECT_LT(colourChanges, 40U) << sent.size();
}

// On a window wider and taller than the screen, what lies beyond the screen keeps the terminal's
// own colours: neither a clear nor an erase to the line's end may paint it.
TEST(ScreenWriter, LeavesTheWindowBeyondTheScreenAlone) {
    platform::ScreenWriter writer(AnsiControls(16));
    writer.setWindowSize(SCREEN_ROWS + 5, SCREEN_COLUMNS + 20);
    AnsiScreen screen(SCREEN_ROWS + 5, SCREEN_COLUMNS + 20);
    Cells cells{};
    for (auto& cell : cells) cell = {'x', 0x07};
    screen.feed(writer.update(cells, 0, 0, {6, 7}));
    for (auto& cell : cells) cell = {' ', 0x17};
    cells[0] = {'*', 0x1F};
    const std::string sent = writer.update(cells, 0, 0, {6, 7});
    screen.feed(sent);
    EXPECT_EQ(sent.find("\033[2J"), std::string::npos);
    EXPECT_EQ(sent.find("\033[K"), std::string::npos);
    for (int r = 0; r < SCREEN_ROWS + 5; ++r)
        for (int c = 0; c < SCREEN_COLUMNS + 20; ++c)
            if (r >= SCREEN_ROWS || c >= SCREEN_COLUMNS) {
                ASSERT_EQ(screen.at(r, c), AnsiCell{}) << r << "," << c;
            }
    EXPECT_EQ(screen.at(3, 40).background, 4);  // the screen itself is blue
}

// Handing the terminal over leaves its own colours in force, so that what others write is plain.
TEST(ScreenWriter, HandsOverWithTheTerminalsOwnAttributes) {
    platform::ScreenWriter writer(AnsiControls(16));
    Cells cells{};
    cells[0] = {'a', 0x9E};
    AnsiScreen screen(SCREEN_ROWS, SCREEN_COLUMNS);
    screen.feed(writer.update(cells, 0, 1, {6, 7}));
    screen.feed(writer.handOver());
    screen.feed("b");
    EXPECT_EQ(screen.at(0, 1), (AnsiCell{U'b'}));
    EXPECT_EQ(writer.handOver(), "");  // already plain
}

}  // namespace
