#pragma once
// The Design/Edit grid on the normal screen: column heading lines, the row headings region, one
// slot per shown column with its bar, the cells, fill rows and comments. Everything is drawn into
// the screen image and copied to the screen; only cells that changed reach the terminal, so a
// full redraw after each change costs no more on the wire than drawing just the change.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/Console.h"
#include "design/Place.h"
#include "model/Worksheet.h"
#include "shell/FixedTables.h"

namespace design {

// The last grid line of the 80x25 screen (line 22: the message line follows). Every room rule of the
// sheet counts with it, whatever the window, so that a sheet fits the screen it was designed for.
inline constexpr int LAST_GRID_LINE = console::SCREEN_ROWS - 3;
using model::HEADINGS_LABEL_WIDTH;
inline constexpr std::uint8_t BAR = 0xB0;  // the program's vertical line

inline constexpr int SETTINGS_LINES = 2;
inline constexpr int VIEW_SETTINGS_LINES = 4;
inline constexpr int VIEW_NAME_FIELD_COLUMN = 40;
inline constexpr int VIEW_NAME_LINE = 2;
inline constexpr int VARIABLES_LINES = 3;
inline constexpr int VARIABLE_LABEL_WIDTH = 7;  // "Value:" and one more
inline constexpr int MIN_WIDTH_FIELD_COLUMN = 32;
inline constexpr int GLOBAL_FORMAT_FIELD_COLUMN = 59;
inline constexpr int RECALCULATION_FIELD_COLUMN = 45;
using model::FORMULA_LINE;

enum class ScrollDirection { Up = 0, Down = 1, Left = 2, Right = 3 };

// Moves a rectangle of the screen image (both layers) by n lines or columns; what is uncovered at
// the far side becomes blanks in the fill attribute. Only the image changes.
void ScrollRectangle(console::ScreenImage& image, ScrollDirection direction, int n, int top, int bottom, int left,
                     int right, int fillAttribute);

class Grid {
public:
    Grid(console::Console& console, const shell::FixedTables& tables, const model::Worksheet& sheet)
        : console_(console), tables_(tables), sheet_(sheet) {}

    // Draws the whole grid with the cursor's row and column positions on the screen.
    // The cursor's row and column positions kept in view; a column of 0 keeps the columns shown.
    void FullRedraw(int cursorRow, int cursorColumn);

    int firstShownRow() const { return firstRow_; }
    int lastShownRow() const { return lastRow_; }
    int firstShownColumn() const { return firstColumn_; }
    // A comment typed at a column runs in lines from its slot to the edge of the 80-column
    // screen, its columns scrolled as that screen would scroll them, whatever the window.
    int classicCommentLineWidth(int position) const;
    int lastShownColumn() const { return lastColumn_; }
    // Where things are on the screen: the line of a shown row position, the first screen column
    // of a shown column position's slot, the width of the row headings region.
    int rowLine(int position) const;
    // Lines a shown row takes: on the Formulas screen as many as its formula needs.
    int rowHeight(int position) const;
    // While a formula is typed its row is as high as the entry.
    void SetTypingHeight(int row, int lines) {
        typingRow_ = row;
        typingLines_ = lines;
    }
    int slotColumn(int position) const;
    int rowHeadingsWidth() const;
    // A shown column position's slot: its display width and the bar.
    int slotWidth(int position) const;
    int firstCellLine() const { return firstHeadingLine() + sheet_.headingLineCount + sheet_.columnGap; }
    // The grid takes the whole window but its last two lines (the message and status lines).
    int LastLine() const { return console_.GetScreenSize().rows - 3; }
    int ScreenColumns() const { return console_.GetScreenSize().columns; }
    // Screen line of heading line k (1 is next to the values).
    int headingLine(int line) const { return firstHeadingLine() + sheet_.headingLineCount - line; }
    int settingsLines() const { return SettingsLinesOf(screen_); }
    static int SettingsLinesOf(Screen screen) {
        return screen == Screen::Normal ? 0 : screen == Screen::View ? VIEW_SETTINGS_LINES : SETTINGS_LINES;
    }
    static int StripIndexOf(Screen screen) {
        return screen == Screen::Formulas ? 0 : screen == Screen::Formats ? 1 : 2;
    }
    int variablesLines() const { return variablesShown_ ? VARIABLES_LINES : 0; }
    int columnStripLine() const { return settingsLines() + variablesLines(); }
    int firstHeadingLine() const { return columnStripLine() + stripHeight(); }
    int stripWidth() const { return screen_ == Screen::Normal ? 0 : sheet_.stripWidths[StripIndex()]; }
    int stripHeight() const { return screen_ == Screen::Normal ? 0 : sheet_.stripHeights[StripIndex()]; }
    int rowHeadingsColumn() const { return stripWidth(); }
    void SetScreen(Screen screen) { screen_ = screen; }
    void ShowVariables(bool shown) { variablesShown_ = shown; }
    // The View screen: the question answered (D, S or R) and the view whose marks the strips show.
    void SetViewScreen(char choice, int view) {
        viewChoice_ = choice;
        markedView_ = view;
    }
    bool VariablesShown() const { return variablesShown_; }
    // The variables area: the slot of a variable and the shown range.
    int variableColumn(int variable) const;
    int variableWidth(int variable) const;
    int firstShownVariable() const { return firstVariable_; }
    int lastShownVariable() const { return lastVariable_; }
    // Paging: the next full redraw starts at this row unless the cursor is off the screen.
    void SetFirstShownRow(int position) { firstRow_ = std::max(position, 1); }
    // The first row of the screenful that ends just above a row.
    int FirstRowOfPageEndingAt(int position) const;
    // After the window was resized: the rows and columns scrolled back as far as the cursor
    // allows, so that a larger window shows more of the sheet rather than blank lines below it.
    void FillWindow(int cursorRow, int cursorColumn);
    // Draws with the cursor on a variable kept visible.
    void KeepVariableVisible(int variable);
    Screen screen() const { return screen_; }
    // While an entry is typed its column (or the row headings region, column 0) is at least as
    // wide as the text needs; 0 width ends it.
    void SetTypingWidth(int column, int width) {
        typingColumn_ = column;
        typingWidth_ = width;
    }
    // The next redraw draws every line, as after a screen drawn another way from blank.
    void ForgetDrawn() { drawnValid_ = false; }

private:
    void KeepVisible(int cursorRow, int cursorColumn);
    void ComputeLastShown();
    int lastPosition() const;
    int firstSlotColumn() const { return stripWidth() + rowHeadingsWidth() + sheet_.columnGap; }
    void DrawFormatsScreen();
    void DrawFormulasScreen();
    void DrawViewScreen();
    void DrawStripTitle(const std::string& name, int attribute);
    int StripIndex() const { return StripIndexOf(screen_); }
    void DrawVariables();
    void ComputeLastVariable();
    void Put(int row, int column, std::string_view text, int attribute);
    void DrawCorner();
    void DrawColumnHeadings();
    void DrawRow(int position);
    void DrawComments();
    // What a redraw's lines depend on: the layout (scroll position, slots, screen), and each row
    // line's contents (its row, heading and cells as the slots show them).
    std::vector<std::int64_t> LayoutSignature() const;
    void RowSignature(int position, std::vector<std::int64_t>& signature) const;
    // Whether the image still holds a line as the last redraw left it (no entry, prompt or other
    // screen drawn over it since).
    bool LineAsDrawn(int line) const;
    void BlankLine(int line);
    void DrawRowsKeepingUnchanged();
    void KeepDrawn();

    console::Console& console_;
    const shell::FixedTables& tables_;
    const model::Worksheet& sheet_;
    int firstRow_ = 1;
    int firstColumn_ = 1;
    int classicFirstColumn_ = 1;  // the first column the 80-column screen would show
    int ClassicLastColumn() const;
    void KeepVisibleOnClassicScreen(int cursorColumn);
    // While the grid is drawn its layout stands: where each slot from the first shown column
    // starts is worked out once, not again for every cell.
    void KeepSlotColumns();
    std::array<int, model::MAX_COLUMNS + 2> slotStart_{};
    int slotsKept_ = 0;  // the last position `slotStart_` holds; 0 when it holds none
    // Formatting a value is most of what drawing a cell costs, and a screen shows the same values
    // key after key: each field is kept once made, by the value's bytes, its format and its room.
    const std::string& fieldText(const decimal::Decimal& value, decimal::FormatCode format, int room);
    struct FieldKey {
        std::uint64_t value = 0;  // the stored bytes
        std::uint32_t formatAndRoom = 0;
        bool operator==(const FieldKey&) const = default;
    };
    struct FieldKeyHash {
        std::size_t operator()(const FieldKey& key) const {
            return std::hash<std::uint64_t>()(key.value * 31 + key.formatAndRoom);
        }
    };
    std::unordered_map<FieldKey, std::string, FieldKeyHash> fields_;
    int lastRow_ = 0;
    int lastColumn_ = 0;
    Screen screen_ = Screen::Normal;
    bool variablesShown_ = false;
    int firstVariable_ = 1;
    int lastVariable_ = 0;
    int typingColumn_ = -1;
    int typingRow_ = 0;
    int typingLines_ = 0;
    int typingWidth_ = 0;
    char viewChoice_ = 'D';
    int markedView_ = 0;
    // The last redraw: its layout, each shown row's signature, and the grid's lines as drawn.
    // A redraw in the same layout draws again only the row lines whose signature changed or that
    // something else has drawn over.
    bool drawnValid_ = false;
    std::vector<std::int64_t> drawnLayout_;
    std::vector<std::vector<std::int64_t>> drawnRows_;
    std::vector<std::uint8_t> drawnCharacters_;
    std::vector<std::uint8_t> drawnAttributes_;
    std::vector<bool> redrawn_;  // the lines a redraw that kept the others drew again
};

// The prompt of the View screen's name field for the question's answer.
std::string ViewNamePrompt(char choice);

}  // namespace design
