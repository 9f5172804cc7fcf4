/*
 * Drives the text console against a virtual terminal and reads the results back from that
 * terminal's cells, border, cursor, bell count and key queue. The fixture initialises the console
 * and clears the screen before a test body runs, so those tests begin with colour set 1 and blank
 * rows. The two monochrome tests build their own terminal and config instead, because the kind of
 * display and the colour flag have to be settled before ConsoleInit looks at them.
 */
#include <gtest/gtest.h>

#include "console/Console.h"
#include "console/KeyCodes.h"
#include "platform/BiosKeys.h"
#include "platform/VirtualTerminal.h"

namespace {

using console::Console;
namespace bios = platform::bios;

// The console is built from the terminal and the config, so both must stay declared above it:
// members are constructed in this order and destroyed in reverse. The true given to the terminal
// makes it a colour display; the monochrome test passes false.
struct ConsoleFixture : testing::Test {
    platform::VirtualTerminal terminal{true};
    console::ConfigBlock config;
    Console console{terminal, config};

    void SetUp() override {
        console.ConsoleInit();
        console.ClearScreen(console::attr::FIELD);
    }
    std::string Row(int row) { return terminal.rowText(row); }
};

TEST_F(ConsoleFixture, WriteTextClipsAtTheLastColumn) {
    // Starting at column 75 leaves five cells, 75 to 79, so ABCDE is drawn and FGHIJ is dropped.
    console.WriteText("ABCDEFGHIJ", console::attr::FIELD, 75, 3);
    EXPECT_EQ(Row(3).substr(70), "     ABCDE");
    // Column 80 is one past the last cell, so row 4 stays blank.
    console.WriteText("XYZ", console::attr::FIELD, 80, 4);
    EXPECT_EQ(Row(4), std::string(80, ' '));
    console.WriteText("", console::attr::FIELD, 0, 5);
    EXPECT_EQ(Row(5), std::string(80, ' '));
    console.WriteText("Q", console::attr::FIELD, 0, 25);  // below the screen: nothing, no fault
    // A column of -1 drops the character; it is not moved to column 0.
    console.WriteText("Q", console::attr::FIELD, -1, 2);
    EXPECT_EQ(Row(2), std::string(80, ' '));
}

TEST_F(ConsoleFixture, WriteTextShowsLineDrawingCodesThroughTheDisplayTable) {
    // The table is not one to one: B0 and C0 both show as B3. AF comes through unchanged.
    console.WriteText("\xB0\xB1\xC0\xE1\xE9\xAF", console::attr::FIELD, 0, 0);
    EXPECT_EQ(Row(0).substr(0, 6), "\xB3\xC4\xB3\x15\xCB\xAF");
}

TEST_F(ConsoleFixture, WriteTextWithTheSubstitutionFlagMakesOutsideBytesHarmless) {
    console.WriteText(std::string("a\x07\xC4", 3), console::attr::FIELD | console::attr::SUBSTITUTE, 0, 0);
    // A control code shows as a dot, and code page 437's own line character stays that character.
    EXPECT_EQ(Row(0).substr(0, 3), "a.\xC4");
    EXPECT_EQ(terminal.cellAt(0, 0).attribute, 0x1B);  // only the low six bits pick the attribute
}

TEST_F(ConsoleFixture, AttributeIndexesGoThroughTheActiveColourSet) {
    console.WriteText("x", 6, 0, 0);
    // WriteText takes column then row, while cellAt takes row then column: the y written at 1, 0
    // is read back at 0, 1.
    console.WriteText("y", 34, 1, 0);
    EXPECT_EQ(terminal.cellAt(0, 0).attribute, 0x1C);
    EXPECT_EQ(terminal.cellAt(0, 1).attribute, 0x8F);
}

TEST_F(ConsoleFixture, ClearScreenFillsBlanksSetsTheBorderAndEmptiesTheLegend) {
    // The legend is filled first so that the blank bottom row and the empty list below can only
    // come from the clearing.
    console.SetLegend({key::F1});
    console.ClearScreen(console::attr::ERROR);
    EXPECT_EQ(Row(24), std::string(80, ' '));
    EXPECT_EQ(terminal.cellAt(12, 40).attribute, 0x1C);
    EXPECT_EQ(terminal.border(), 0x1);
    EXPECT_TRUE(console.GetLegend().empty());
}

TEST_F(ConsoleFixture, RefreshCopiesTheScreenImageWithItsAttributes) {
    auto& image = console.Image();
    // The image holds internal codes; the display table is applied while copying, so B5 arrives on
    // the terminal as DA. The rectangle is given column first, the reverse of at(2, 3).
    image.characters[image.at(2, 3)] = 0xB5;
    image.attributes[image.at(2, 3)] = console::attr::LABEL;
    console.RefreshRectangle(3, 2, 3, 2);
    EXPECT_EQ(terminal.cellAt(2, 3).character, 0xDA);
    EXPECT_EQ(terminal.cellAt(2, 3).attribute, 0x1F);
}

TEST_F(ConsoleFixture, LegendIsDrawnInOrderAndAnEqualListDoesNothing) {
    // A key's text has its own column: Esc stands at 33 here, and also when it is the only key in
    // the list, as the colour change test relies on.
    console.SetLegend({key::F1, key::ESC, key::ENTER_SYMBOL});
    const std::string row = Row(24);
    EXPECT_EQ(row.substr(0, 13), "F1-Help      ");
    EXPECT_EQ(row.substr(33, 13), "Esc-Main Menu");
    EXPECT_EQ(row.substr(68, 12), "\x11\xC4\xD9 Continue");
    // Scribbling over the legend shows whether it is drawn again. The equal list leaves the
    // scribble alone, so the comparison is with the stored list and not with what the screen
    // holds.
    console.WriteText("scribble", console::attr::FIELD, 0, 24);
    console.SetLegend({key::F1, key::ESC, key::ENTER_SYMBOL});
    EXPECT_EQ(Row(24).substr(0, 8), "scribble");
    // An empty list empties the stored legend but does not wipe row 24; ClearScreen does both.
    console.SetLegend({});
    EXPECT_EQ(Row(24).substr(0, 8), "scribble");
    EXPECT_TRUE(console.GetLegend().empty());
}

TEST_F(ConsoleFixture, ColourSetsCycleOneToSevenAndBackToOne) {
    EXPECT_EQ(console.ActiveColourSet(), 1);
    // Six presses go from set 1 to set 7, and the seventh, after the loop, wraps to 1. The border
    // follows byte 0 of the set just chosen.
    for (int press = 1; press <= 6; ++press) {
        EXPECT_TRUE(console.NextColourSet());
        EXPECT_EQ(console.ActiveColourSet(), press + 1);
        EXPECT_EQ(terminal.border(), console::ColourSetBytes(press + 1)[0]);
    }
    EXPECT_TRUE(console.NextColourSet());
    EXPECT_EQ(console.ActiveColourSet(), 1);
}

TEST_F(ConsoleFixture, ColourChangeRedrawsTheLegendInTheNewColours) {
    console.SetLegend({key::ESC});
    console.NextColourSet();
    // Byte 3 of the new set colours the legend text, looked at here in the first cell of Esc.
    EXPECT_EQ(terminal.cellAt(24, 33).attribute, console::ColourSetBytes(2)[3]);
}

TEST(ConsoleMonochrome, NoColourDisplayStaysMonochromeAndTurnsColourOff) {
    platform::VirtualTerminal terminal{false};
    console::ConfigBlock config;
    Console console{terminal, config};
    // Finding no colour, ConsoleInit also writes the flag back into the config block, which the
    // console shares with this test.
    console.ConsoleInit();
    EXPECT_EQ(console.ActiveColourSet(), console::MONOCHROME_SET);
    EXPECT_TRUE(terminal.monochrome());
    EXPECT_FALSE(console.NextColourSet());
    EXPECT_EQ(console.ActiveColourSet(), console::MONOCHROME_SET);
    EXPECT_EQ(config.ColourFlag(), console::COLOUR_FLAG_NO_COLOUR);
    // The item's answer is a single byte of value 1, not the digit as text.
    EXPECT_EQ(console.ConfigItem(console::config_item::COLOUR_FLAG), std::string(1, '\1'));
    console.SetCursorShape(console::CursorKind::Insert);
    EXPECT_EQ(terminal.cursorShape().startLine, 7);
    EXPECT_EQ(terminal.cursorShape().endLine, 12);
}

TEST(ConsoleMonochrome, ColourFlagOffOnAColourDisplayUsesMonochromeWithoutCycling) {
    platform::VirtualTerminal terminal{true};
    console::ConfigBlock config;
    // The flag has to be set before ConsoleInit, which chooses the colour set from it even though
    // this display has colour.
    config.SetColourFlag(console::COLOUR_FLAG_NO_COLOUR);
    Console console{terminal, config};
    console.ConsoleInit();
    EXPECT_EQ(console.ActiveColourSet(), console::MONOCHROME_SET);
    EXPECT_FALSE(console.ColourCycling());
    EXPECT_EQ(console.ConfigItem(console::config_item::NEXT_COLOUR_SET), std::string(1, '\0'));
    console.SetCursorShape(console::CursorKind::Normal);
    EXPECT_EQ(terminal.cursorShape().startLine, 6);
}

TEST_F(ConsoleFixture, CursorShapes) {
    console.SetCursorShape(console::CursorKind::Hidden);
    EXPECT_TRUE(terminal.cursorShape().hidden());
    console.SetCursorShape(console::CursorKind::Insert);
    EXPECT_EQ(terminal.cursorShape().startLine, 4);
    // SetCursor takes row then column, the reverse of WriteText.
    console.SetCursor(5, 9);
    EXPECT_EQ(terminal.cursorRow(), 5);
    EXPECT_EQ(terminal.cursorColumn(), 9);
}

TEST_F(ConsoleFixture, ConfigItemsAnswerTheShippedValues) {
    using namespace console::config_item;
    // The length is given because the value starts with a null byte, at which a plain literal
    // would end.
    EXPECT_EQ(console.ConfigItem(HEADER), std::string("\0\2\0", 3));
    EXPECT_EQ(console.ConfigItem(WORK_DRIVE), "B:");
    EXPECT_EQ(console.ConfigItem(PRINTER_PORT), "LPT1:");
    EXPECT_EQ(console.ConfigItem(SCROLL_STEPS), "");
    EXPECT_EQ(console.ConfigItem(VERSION_TEXT), "Version 1.00");
    EXPECT_EQ(console.ConfigItem(MACHINE_TYPE), std::string(1, '\1'));
    // Only the first character goes through the display table: the leading B1 becomes C4 and the
    // second B1 stays.
    EXPECT_EQ(console.ConfigItem(DISPLAY_TEXT, "\xB1\xB1x"), "\xC4\xB1x");
    EXPECT_EQ(console.ConfigItem(99), "");
    EXPECT_LE(console.ConfigItem(TITLE_LINE_1).size(), 46u);
    EXPECT_LE(console.ConfigItem(TITLE_LINE_2).size(), 46u);
    // Asking for this item has an effect: it moves on to the next colour set, here from 1 to 2,
    // and answers 1. Where cycling is off it answers 0.
    EXPECT_EQ(console.ConfigItem(NEXT_COLOUR_SET), std::string(1, '\1'));
    EXPECT_EQ(console.ActiveColourSet(), 2);
}

TEST_F(ConsoleFixture, KeysAreTranslatedAndEndOfInputReadsAsEsc) {
    terminal.pushKeys({bios::F(10), bios::Typed(179)});
    EXPECT_EQ(console.ReadKey(), key::F10);
    EXPECT_EQ(console.ReadKey(), 192);
    // Taking the last real key does not count as the end; the state changes once a read finds
    // nothing left. Further reads keep giving Esc.
    EXPECT_FALSE(console.InputEnded());
    EXPECT_EQ(console.ReadKey(), key::ESC);
    EXPECT_TRUE(console.InputEnded());
    EXPECT_EQ(console.ReadKey(), key::ESC);
}

TEST_F(ConsoleFixture, FlushKeyboardDiscardsKeysTypedAhead) {
    // With type-ahead on, the pushed keys count as already waiting, which is what gives
    // FlushKeyboard something to discard.
    terminal.setTypedAhead(true);
    terminal.pushKeys({bios::Typed('a'), bios::Typed('b')});
    EXPECT_TRUE(console.KeyWaiting());
    console.FlushKeyboard();
    EXPECT_FALSE(console.KeyWaiting());
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(ConsoleFixture, BeepSoundsTheBell) {
    console.Beep();
    EXPECT_EQ(terminal.beeps(), 1);
}

TEST_F(ConsoleFixture, RestoreLeavesABlankMonochromeScreen) {
    console.WriteText("text", console::attr::ERROR, 0, 0);
    console.ConsoleRestore();
    EXPECT_EQ(Row(0), std::string(80, ' '));
    // Restoring leaves attribute 0x07 in the cells and a visible cursor on the top row, whatever
    // was drawn before.
    EXPECT_EQ(terminal.cellAt(0, 0).attribute, 0x07);
    EXPECT_EQ(terminal.cursorRow(), 0);
    EXPECT_FALSE(terminal.cursorShape().hidden());
}

}  // namespace
