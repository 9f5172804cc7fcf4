#include <gtest/gtest.h>

#include "console/KeyCodes.h"
#include "platform/KeyScript.h"
#include "platform/VirtualTerminal.h"
#include "shell/Forms.h"
#include "shell/PromptTexts.h"

namespace {

using shell::FORM_COLUMNS;
using shell::FORM_ROWS;

// A protected page with three fields: "Name:" with positions 5 to 10 of row 2 (the value starts
// at 6), "City:" with positions 5 to 20 of row 4, and "Notes:" whose field starts at column 76 of
// row 6 and runs over rows 7 and 8.
struct FormFixture : testing::Test {
    // Members are constructed in the order they are declared. The console takes the terminal and
    // config, and the forms take the console, so these four must keep their order.
    platform::VirtualTerminal terminal{true};
    console::ConfigBlock config;
    console::Console console{terminal, config};
    shell::Forms forms{console};

    void SetUp() override {
        console.ConsoleInit();
        forms.ClearForm(console::attr::LABEL);
        Label(0, 2, "Name:");
        Field(5, 2, 6);
        Label(0, 4, "City:");
        Field(5, 4, 16);
        Label(70, 6, "Notes:");
        // Four positions are left in row 6 (columns 76 to 79), and two full rows follow: 164 in
        // all. The value starts at column 77.
        Field(76, 6, 4 + 2 * 80);
    }
    // A field is simply a run of blanks written with the FIELD attribute. Writing goes on from
    // column 79 to column 0 of the next row, which the notes field depends on.
    void Field(int column, int row, int length) {
        forms.FormGoto(column, row);
        forms.FormWrite(console::attr::FIELD, std::string(std::size_t(length), ' '));
    }
    void Label(int column, int row, const std::string& text) {
        forms.FormGoto(column, row);
        forms.FormWrite(console::attr::LABEL, text);
    }
    // Adds F10 so that editing ends once the script is used up. A script holding a key that itself
    // ends editing would leave this F10 queued for the next call; such keys are pushed directly
    // instead, as in OtherKeysEndEditingAndAreReturned.
    shell::FormEditResult Edit(const std::string& script, int startField = 0, int helpContext = 0,
                               bool enterIsF10 = false) {
        const auto parsed = platform::ParseKeyScript(script + " F10");
        EXPECT_EQ(parsed.error, "");
        terminal.pushKeys(parsed.keys);
        return forms.EditForm(startField, FORM_ROWS, FORM_COLUMNS, helpContext, enterIsF10);
    }
    // Takes the row first, unlike FormGoto, Field and Label, which take the column first. It reads
    // the console's own image, so blanks in a field are kept, where ReadFieldText would drop the
    // outer ones.
    std::string Image(int row, int column, int length) {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += char(console.Image().characters[std::size_t(console.Image().at(row, column + i))]);
        return text;
    }
    std::pair<int, int> Cursor() { return {terminal.cursorRow(), terminal.cursorColumn()}; }
};

TEST_F(FormFixture, TypingStartsAtTheFirstValuePositionAndMarksTheFormChanged) {
    const auto result = Edit("\"Ann\"");
    EXPECT_EQ(result.key, key::F10);
    EXPECT_TRUE(result.changed);
    // Position 5 stays blank because typing starts at 6.
    EXPECT_EQ(Image(2, 5, 6), " Ann  ");
    EXPECT_EQ(forms.ReadFieldText(1, false), "Ann");
    EXPECT_EQ(terminal.rowText(2).substr(0, 11), "Name: Ann  ");
}

TEST_F(FormFixture, MovingWithoutTypingIsNoChange) {
    const auto result = Edit("Right Left Down Tab");
    EXPECT_FALSE(result.changed);
}

TEST_F(FormFixture, StartFieldPutsTheCursorOnThatFieldsValue) {
    Edit("\"Rome\"", 2);
    EXPECT_EQ(forms.ReadFieldText(2, false), "Rome");
    EXPECT_EQ(forms.ReadFieldText(1, false), "");
}

TEST_F(FormFixture, TypingPastTheEndOfAFieldBeepsAndIsIgnored) {
    Edit("\"abcdefg\"");
    // Positions 6 to 10 hold five characters, so "abcde" fills them and the cursor rests on the e.
    EXPECT_EQ(Image(2, 5, 6), " abcde");
    EXPECT_EQ(terminal.beeps(), 2);  // f and g
    // Left goes from the e in column 10 to the d in column 9, which Z overwrites.
    Edit("\"abcde\" Left \"Z\"");    // a movement key lets typing go on
    EXPECT_EQ(Image(2, 5, 6), " abcZe");
}

TEST_F(FormFixture, TabAndShiftTabGoFromFieldToFieldAndWrap) {
    Edit("Tab \"c\" Tab \"n\" Tab \"x\"");
    EXPECT_EQ(forms.ReadFieldText(1, false), "x");
    EXPECT_EQ(forms.ReadFieldText(2, false), "c");
    EXPECT_EQ(forms.ReadFieldText(3, false), "n");
    Edit("Shift-Tab \"L\"");  // from the first field back to the last
    EXPECT_EQ(forms.ReadFieldText(3, false), "L");
    // The two moves cancel out, so F lands on the x left by the first script.
    Edit("Ctrl-Right Ctrl-Left \"F\"");
    EXPECT_EQ(forms.ReadFieldText(1, false), "F");
}

TEST_F(FormFixture, HomeGoesToTheFirstField) {
    Edit("Tab Tab Home \"h\"");
    EXPECT_EQ(forms.ReadFieldText(1, false), "h");
}

TEST_F(FormFixture, UpAndDownSkipRowsWhereTheColumnIsProtected) {
    Edit("Down \"v\"");  // row 3 is protected: on to row 4
    EXPECT_EQ(forms.ReadFieldText(2, false), "v");
    Edit("Up \"w\"");  // nothing editable above: the cursor stays
    EXPECT_EQ(forms.ReadFieldText(1, false), "w");
}

TEST_F(FormFixture, LeftAndRightPassOverLabels) {
    // The first Left reaches column 5 of row 4, still in the field; the second jumps the label to
    // column 10 of row 2.
    Edit("Tab Left Left \"q\"");  // from the city value back over "City:" to the name's end
    EXPECT_EQ(Image(2, 10, 1), "q");
    // Starting at column 6, four moves reach column 10 and the fifth lands on column 5 of row 4.
    Edit("Right Right Right Right Right \"r\"");  // and forward over it again
    EXPECT_EQ(Image(4, 5, 1), "r");
}

TEST_F(FormFixture, EnterMovesToTheFieldOfTheNextRowsLabel) {
    Edit("Enter \"e\"");  // row 3 is all label: on to the field of row 4
    EXPECT_EQ(forms.ReadFieldText(2, false), "e");
    const auto result = Edit("\"1\"", 0, 0, true);  // with Enter-is-F10, Enter ends editing
    EXPECT_EQ(result.key, key::F10);
}

TEST_F(FormFixture, OtherKeysEndEditingAndAreReturned) {
    terminal.pushKeys(platform::ParseKeyScript("PgDn").keys);
    EXPECT_EQ(forms.EditForm(0, FORM_ROWS, FORM_COLUMNS, 0, false).key, key::PGDN);
    terminal.pushKeys(platform::ParseKeyScript("Esc").keys);
    EXPECT_EQ(forms.EditForm(0, FORM_ROWS, FORM_COLUMNS, 0, false).key, key::ESC);
    // Shift-F1 and F11 are swallowed without ending the call. F1 comes back as the result here
    // because there is a help context, -7, but no viewer has been set.
    terminal.pushKeys(platform::ParseKeyScript("Shift-F1 F11 F1").keys);  // no keys, then help
    EXPECT_EQ(forms.EditForm(0, FORM_ROWS, FORM_COLUMNS, -7, false).key, key::F1);
}

TEST_F(FormFixture, BackspaceBlanksToTheLeftAndStopsAtLabels) {
    Edit("\"abc\" Backspace");
    EXPECT_EQ(Image(2, 5, 6), " ab   ");
    // The cursor starts at column 6: the first Backspace moves it to 5, and the other two cannot
    // go further, so z lands in column 5.
    Edit("Backspace Backspace Backspace \"z\"");  // the blank before the value, then the label
    EXPECT_EQ(Image(2, 5, 6), "zab   ");
}

TEST_F(FormFixture, BackspaceInInsertModeClosesTheGap) {
    // Left puts the cursor on the c. Backspace then removes the b, and the c moves up beside the
    // a.
    Edit("\"abc\" Left Ins Backspace");
    EXPECT_EQ(Image(2, 5, 6), " ac   ");
}

TEST_F(FormFixture, DelPullsTheRestOfTheFieldLeft) {
    Edit("\"abcd\" Home Del");
    EXPECT_EQ(Image(2, 5, 6), " bcd  ");
}

TEST_F(FormFixture, InsertModeOpensRoomAndRefusesWhenTheFieldIsFull) {
    Edit("\"ac\" Left Ins \"b\"");
    EXPECT_EQ(Image(2, 5, 6), " abc  ");
    EXPECT_EQ(terminal.cursorShape().startLine, 4);  // the insert cursor
    // This works only if insert mode is off again when a new call starts: "abcde" has to overwrite
    // the old "abc". After Ins the x is refused, since the e in the last position would have
    // nowhere to go.
    Edit("\"abcde\" Home Ins \"x\"");
    EXPECT_EQ(Image(2, 5, 6), " abcde");
}

// Typing writes over the old value; F6 blanks the field under the cursor first, wherever in it
// the cursor stands, and typing starts at the field's value.
TEST_F(FormFixture, F6BlanksTheFieldUnderTheCursor) {
    Edit("Tab \"PRINTER\"");
    Edit("Tab \"p.txt\"");
    EXPECT_EQ(forms.ReadFieldText(2, false), "p.txtER");  // overtyping, as designed
    const auto result = Edit("Tab Right Right F6 \"p.txt\"");
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(forms.ReadFieldText(2, false), "p.txt");
    Edit("\"Ann\"");
    Edit("Tab Tab F6");  // the other fields stay
    EXPECT_EQ(forms.ReadFieldText(1, false), "Ann");
    EXPECT_EQ(forms.ReadFieldText(2, false), "p.txt");
    EXPECT_EQ(forms.ReadFieldText(3, false), "");
}

TEST_F(FormFixture, ReadingSkipsLeadingBlanksKeepsInnerOnesAndDropsTrailingOnes) {
    Edit("Tab \" 1 2 \"");
    EXPECT_EQ(forms.ReadFieldText(2, false), "1 2");
    EXPECT_EQ(forms.ReadFieldNumber(2), 12);
}

struct NumberCase {
    const char* typed;
    std::uint16_t value;
};

class FieldNumbers : public FormFixture, public testing::WithParamInterface<NumberCase> {};

// Characters other than digits are skipped, so "x1y2" reads as 12, and no digits give 0. Larger
// numbers wrap at 16 bits: 65537 - 65536 = 1, and 1000000 - 15 * 65536 = 16960.
TEST_P(FieldNumbers, TakeOnlyTheDigitsModulo65536) {
    Edit(std::string("Tab Tab \"") + GetParam().typed + "\"");
    EXPECT_EQ(forms.ReadFieldNumber(3), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(ReadField, FieldNumbers,
                         testing::Values(NumberCase{"65537", 1}, NumberCase{"65535", 65535}, NumberCase{"x1y2", 12},
                                         NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{"0009", 9},
                                         NumberCase{"1000000", 16960}));

TEST_F(FormFixture, UpperCaseReadingFoldsAccentedLetters) {
    // The keys are Unicode characters, but the form holds one byte for each in the PC code page.
    // In upper case, é and ÿ become plain E and Y, while ä, ñ and æ become their accented or
    // joined capitals.
    Edit("Tab Tab \"v\u00e9\u00e4\u00f1\u00ff\u00e6z\"");
    EXPECT_EQ(forms.ReadFieldText(3, true), "VE\x8E\xA5Y\x92Z");
    EXPECT_EQ(forms.ReadFieldText(3, false), "v\x82\x84\xA4\x98\x91z");
}

TEST_F(FormFixture, ReadingIsCutAt80Characters) {
    // Written directly, not typed, so no word wrap takes part: 3 characters go to row 6, 80 to row
    // 7 and 17 to row 8. The reading crosses row ends before it is cut.
    forms.FormGoto(77, 6);
    forms.FormWrite(console::attr::FIELD, std::string(100, 'k'));
    EXPECT_EQ(forms.ReadFieldText(3, false), std::string(80, 'k'));
}

TEST_F(FormFixture, AWordTypedIntoTheLastColumnWrapsToTheNextRow) {
    // The notes value starts at column 77: "q", a blank, and the "a" lands in the last column.
    Edit("Tab Tab \"q abcd\"");
    EXPECT_EQ(Image(6, 76, 4), " q  ");
    EXPECT_EQ(Image(7, 0, 5), "abcd ");
    // The a was carried to column 0 and "bcd" followed it, leaving the cursor at column 4.
    EXPECT_EQ(Cursor(), std::make_pair(7, 4));
}

TEST_F(FormFixture, AWordTooLongToWrapSendsTheCursorToTheNextField) {
    forms.FormGoto(40, 7);
    forms.FormWrite(console::attr::FIELD, std::string(39, 'w'));  // a long word up to column 78
    // Two Tabs reach column 77 of row 6, Down keeps the column, and two Rights reach column 79.
    // The typed w then completes a word of 40 characters.
    Edit("Tab Tab Down Right Right \"w!\"");
    // The word is too long to carry: the cursor went on to the next field (round to the first),
    // where the character was typed.
    EXPECT_EQ(Image(8, 0, 1), " ");
    EXPECT_EQ(Image(7, 79, 1), "w");
    EXPECT_EQ(forms.ReadFieldText(1, false), "!");
}

TEST_F(FormFixture, ShiftF3CyclesTheColoursAndRedrawsTheForm) {
    Edit("Shift-F3");
    EXPECT_EQ(console.ActiveColourSet(), 2);
    // This cell belongs to the "Name:" label, drawn in SetUp with the first colour set, so the new
    // attribute shows that text already on the page was recoloured.
    EXPECT_EQ(terminal.cellAt(2, 0).attribute, console::ColourSetBytes(2)[console::attr::LABEL]);
}

TEST_F(FormFixture, F1WithoutHelpContextShowsTheMessageWithABeep) {
    Edit("F1");
    EXPECT_EQ(terminal.beeps(), 1);
    EXPECT_NE(terminal.rowText(23).find("Help is not available here"), std::string::npos);
}

TEST_F(FormFixture, F1WithAHelpContextAsksTheHelpViewer) {
    int askedFor = 0;
    forms.SetHelpViewer([&](int context) {
        askedFor = context;
        return true;
    });
    Edit("F1", 0, -8);
    EXPECT_EQ(askedFor, -8);
    EXPECT_EQ(terminal.beeps(), 0);
}

TEST_F(FormFixture, CentreLineBlanksTheRowAndCentres) {
    forms.CentreLine(console::attr::WARNING, "Warning", 6);
    // 80 - 7 leaves 73 blanks; the odd one goes to the right. Text wider than the row is cut at
    // 80, as the next case shows.
    EXPECT_EQ(terminal.rowText(6), std::string(36, ' ') + "Warning" + std::string(37, ' '));
    forms.CentreLine(console::attr::WARNING, std::string(90, 'L'), 7);
    EXPECT_EQ(terminal.rowText(7), std::string(80, 'L'));
}

TEST_F(FormFixture, ShowMessageBeepsAndCentresTheText) {
    forms.ShowMessage(message::Code(-5000), 23);
    EXPECT_EQ(terminal.beeps(), 1);
    // The code is shown as an unsigned 16-bit number: 65536 - 5000 = 60536.
    EXPECT_NE(terminal.rowText(23).find("I/O ERROR 60536"), std::string::npos);
    EXPECT_EQ(terminal.cellAt(23, 0).attribute, console::ColourSetBytes(1)[console::attr::ERROR]);
}

}  // namespace
