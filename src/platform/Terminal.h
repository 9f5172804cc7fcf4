#pragma once
// The machine underneath the console: an 80x25 text buffer of (character, attribute) cells, the
// keyboard as BIOS keystroke pairs, a tick clock, and the speaker. Two backends implement it: the
// ncursesw terminal for real use and an in-memory one for tests and tools. Nothing above this
// layer can tell them apart.
#include <cstdint>
#include <functional>
#include <span>

namespace platform {

inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int SCREEN_ROWS = 25;
// A larger window shows more of a sheet, up to this.
inline constexpr int MAX_SCREEN_COLUMNS = 400;
inline constexpr int MAX_SCREEN_ROWS = 200;

struct ScreenSize {
    int columns = SCREEN_COLUMNS;
    int rows = SCREEN_ROWS;
    bool operator==(const ScreenSize&) const = default;
};

// One cell of the text buffer: a code page 437 character and a PC attribute byte
// (low nibble foreground with bit 3 intensity, bits 4-6 background, bit 7 blink).
struct VideoCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const VideoCell&) const = default;
};

// What the BIOS keyboard service returned: the character byte and the scan code. Keys the PC
// keyboard has no code for arrive with character 0 and scan code NO_SCAN_CODE.
struct KeyStroke {
    std::uint8_t character = 0;
    std::uint8_t scanCode = 0;
    bool operator==(const KeyStroke&) const = default;
};

inline constexpr std::uint8_t NO_SCAN_CODE = 0xFF;

// The two visible cursor shapes by their scan lines, as a video adapter takes them. A start line
// with bit 5 set hides the cursor.
struct CursorShape {
    std::uint8_t startLine = 6;
    std::uint8_t endLine = 7;
    bool hidden() const { return (startLine & 0x20) != 0; }
};

class Terminal {
public:
    virtual ~Terminal() = default;

    // True when the display can show colours (the equivalent of a colour adapter).
    virtual bool colourDisplay() const = 0;
    // The text buffer's size: 80x25, or more where the window is larger.
    virtual ScreenSize size() const { return {}; }
    // True while the monochrome colour set is active: attributes are then shown with the
    // terminal's own colours, bold and reverse video instead of colours.
    virtual void setMonochrome(bool monochrome) = 0;

    virtual void putCell(int row, int column, VideoCell cell) = 0;
    // Cells side by side from the place given, as many as are inside the screen.
    virtual void putCells(int row, int column, std::span<const VideoCell> cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) putCell(row, column + int(i), cells[i]);
    }
    virtual VideoCell cellAt(int row, int column) const = 0;
    virtual void setCursor(int row, int column) = 0;
    virtual void setCursorShape(CursorShape shape) = 0;
    virtual void setBorder(std::uint8_t colour) = 0;
    // Send what changed to the display. The console calls it whenever the program is about to
    // wait, so a burst of writes reaches the terminal as one update of the changed cells.
    virtual void update() = 0;

    // Wait for a keystroke. ended is set instead when no key can ever come again (the terminal
    // went away, or a key script ran out).
    virtual KeyStroke readKey(bool& ended) = 0;
    virtual bool keyWaiting() = 0;

    // Asked when the user presses Ctrl-C while the window is too small to show the program:
    // true when nothing would be lost by ending at once. A terminal that is never too small
    // has no use for it.
    virtual void setMayQuit(std::function<bool()> mayQuit) { (void)mayQuit; }
    // Called once while a wait for a key has lasted the time given (the keyboard idle), at most
    // once each wait; a terminal whose keys never wait has no use for it.
    virtual void setIdleHook(std::function<void()> hook, int milliseconds) {
        (void)hook;
        (void)milliseconds;
    }

    virtual void beep() = 0;
    // Ticks of 65536/1193182 s on the monotonic clock.
    virtual std::uint32_t ticks() = 0;
};

}  // namespace platform
