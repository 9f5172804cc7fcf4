#pragma once
// What a terminal must be sent to show the screen image: only the cells that changed, each colour
// or attribute change once and only the part that changed, rows that moved scrolled into place,
// the cursor moved by the shortest of the terminal's own controls. The controls come from the
// terminal's description (terminfo), so the writer itself knows no terminal.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/Terminal.h"

namespace platform {

struct TerminalControls {
    std::function<std::string(int row, int column)> moveTo;  // absolute, 0-based
    std::function<std::string(int columns)> moveRight;       // "" when the terminal has none
    std::function<std::string(int columns)> moveLeft;        // "" when the terminal has none
    std::string leftOne;                                     // one column left ("" when none)
    std::function<std::string(int rows)> moveDown;           // "" when the terminal has none
    std::function<std::string(int colour)> foreground;       // colours as the terminal numbers them
    std::function<std::string(int colour)> background;
    std::string normal;  // every attribute off, the terminal's own colours
    std::string bold;
    std::string blink;
    std::string reverse;
    // Each attribute off alone ("" when only `normal` ends it).
    std::string boldOff;
    std::string blinkOff;
    std::string reverseOff;
    std::string hideCursor;
    std::string showCursor;
    std::string showTallCursor;  // the insert cursor; the normal one where the terminal has none
    int colours = 8;             // 16 shows the intense colours as colours, 8 as bold
    // Writing the bottom-right cell of the window would scroll it (automatic margins without
    // the delayed wrap): that cell is then never written.
    bool cornerScrolls = false;
    // Lines that moved up or down are scrolled by the terminal within a region, when it has one:
    // the region's rows (0-based, inclusive; "" when the terminal has none), and what scrolls
    // the region a line up from its bottom line and a line down from its top line.
    std::function<std::string(int top, int bottom)> scrollRegion;
    std::string scrollUp;
    std::string scrollDown;
    int windowRows = SCREEN_ROWS;  // the region is set back to the whole window
    int windowColumns = SCREEN_COLUMNS;
    // Blanks by erasing rather than writing them: cells from the cursor on, and the rest of the
    // line ("" when the terminal has none). Erased cells take the background in force only where
    // the terminal says so (back colour erase); elsewhere they take its own.
    std::function<std::string(int columns)> eraseCharacters;
    std::string eraseToLineEnd;
    std::string clearScreen;  // the whole window, the cursor to its top-left corner
    bool eraseKeepsBackground = false;
};

class ScreenWriter {
public:
    // A writer of images of `size`, shown at the top-left of the window.
    explicit ScreenWriter(TerminalControls controls, ScreenSize size = {})
        : controls_(std::make_shared<const TerminalControls>(std::move(controls))),
          canScroll_(controls_->scrollRegion && !controls_->scrollRegion(0, 1).empty() &&
                     !controls_->scrollUp.empty() && !controls_->scrollDown.empty()),
          cornerScrolls_(controls_->cornerScrolls), windowRows_(controls_->windowRows),
          windowColumns_(controls_->windowColumns), columns_(size.columns), rows_(size.rows),
          shown_(Cells(std::size_t(size.columns * size.rows))), known_(std::size_t(size.columns * size.rows), 0),
          given_(shown_), wanted_(shown_), rowChanged_(std::size_t(size.rows), 0) {}

    // The bytes that make the terminal show `cells` (rows of the writer's size, one after the
    // other) with the cursor as given, and the writer's idea of the screen brought up to date.
    std::string update(std::span<const VideoCell> cells, int cursorRow, int cursorColumn, CursorShape shape);
    ScreenSize size() const { return {columns_, rows_}; }
    // Images of another size from now on; nothing on the terminal is known.
    void resize(ScreenSize size);
    // The terminal was cleared or written by someone else: nothing on it is known any more.
    void forget();
    // Attributes back to the terminal's own, before someone else writes to it.
    std::string handOver();
    // The terminal's own attributes and its normal cursor, for the program's end.
    std::string release();
    void setMonochrome(bool monochrome);
    void setCornerScrolls(bool scrolls) {
        if (scrolls != cornerScrolls_) givenKnown_ = false;  // the corner may be left or due
        cornerScrolls_ = scrolls;
    }
    void setWindowSize(int rows, int columns) {
        windowRows_ = rows;
        windowColumns_ = columns;
    }

private:
    // How a cell looks on this terminal: colours in the terminal's numbering (-1 its own),
    // attributes, and the character as Unicode.
    struct Look {
        int foreground = -1;
        int background = -1;
        bool bold = false;
        bool blink = false;
        bool reverse = false;
        bool operator==(const Look&) const = default;
    };
    using Cells = std::vector<VideoCell>;
    using Rows = std::vector<std::uint8_t>;  // a flag a row
    Look lookOf(VideoCell cell, char32_t& character) const;
    VideoCell asShown(VideoCell cell) const;
    void changeLook(const Look& wanted, std::string& out);
    Look lookFor(VideoCell cell, char32_t& character) const;
    bool erasable(const Look& blank) const;
    std::string erasure(int column, int length) const;
    int blankRun(int row, int column, const Cells& cells, int& changed) const;
    bool eraseBlanks(int row, int column, const Cells& cells, std::string& out, int& next);
    void moveTo(int row, int column, std::string& out);
    std::string movement(int row, int column) const;
    bool gapCheaperThan(int row, int column, std::size_t moveBytes, const Cells& cells) const;
    bool shownAs(int at, const Cells& cells) const;
    void writeCell(int row, int column, VideoCell cell, std::string& out);
    void writeRow(int row, const Cells& cells, std::string& out);
    void showCursor(int row, int column, CursorShape shape, std::string& out);
    void render(int cursorRow, int cursorColumn, CursorShape shape, std::string& out);
    int takeImage(std::span<const VideoCell> cells);
    std::vector<std::size_t> deferrableLooks() const;
    void noteChangedRows();
    void writeDeferred(std::string& out);
    VideoCell commonestBlank(int firstRow = 0, int rows = -1) const;
    bool clearTo(VideoCell blank, std::string& out);
    // Rows `first` to `first + length - 1` of the image, shown `lines` rows further down (up
    // when negative).
    struct MovedRun {
        int first = 0;
        int length = 0;
        int lines = 0;
    };
    bool scrollMovedLines(const Cells& cells, std::string& out);
    // Whether row `row` of the image is what the terminal shows at `shownRow`: all of it, or at
    // least three quarters of its cells.
    bool shownAt(const Cells& cells, int row, int shownRow) const;
    bool nearlyShownAt(const Cells& cells, int row, int shownRow) const;
    MovedRun longestMovedRun(const Cells& cells, const Rows& inPlace) const;
    void widenMovedRun(const Cells& cells, const Rows& inPlace, MovedRun& run) const;
    void scroll(int top, int bottom, int lines, std::string& out);
    std::optional<VideoCell> incomingBlank(int first, int count) const;

    // The terminal's controls stay the same for the writer's life: every copy a trial rendering
    // makes shares them, and copies only the state below.
    std::shared_ptr<const TerminalControls> controls_;
    bool canScroll_;  // the terminal has a scrolling region and the controls that scroll it
    bool monochrome_ = false;
    // What the window is now, given first with the controls.
    bool cornerScrolls_;
    int windowRows_;
    int windowColumns_;
    int columns_;
    int rows_;
    Cells shown_;
    std::vector<std::uint8_t> known_;  // a flag a cell
    bool lookKnown_ = false;
    Look look_;
    Cells given_;  // the image as last given, so that only its changed cells are looked at again
    bool givenKnown_ = false;
    Cells wanted_;     // the image being sent, each blank in one form whatever its colour
    Rows rowChanged_;  // rows with a cell the terminal does not show
    // The looks of the cells written last, column by column, rather than where their rows have
    // them: the bars between the figures of a grid cost a change of colour on either side of each
    // one when written in place. A look is a cell's attribute, of a blank or of a text.
    using Deferral = std::bitset<512>;
    static std::size_t DeferralKey(VideoCell cell) { return cell.attribute + (cell.character == ' ' ? 256U : 0U); }
    Deferral deferred_;
    static std::vector<Deferral> Deferrals(const std::vector<std::size_t>& looks, bool everyChoice);
    int row_ = -1;  // where the terminal's cursor is; -1 when not known
    int column_ = -1;
    enum class Visibility : std::uint8_t { Unknown, Hidden, Normal, Tall };
    Visibility visibility_ = Visibility::Unknown;
};

}  // namespace platform
