#pragma once
// The real terminal: ncursesw sets it up and turns its keys into BIOS keystrokes; the screen
// writer shows the image at the top-left of the window, code page 437 as Unicode, attributes as
// colours. The image is as large as the window (80x25 at least), or 80x25 on a classic screen.
#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ScreenWriter.h"
#include "platform/Terminal.h"

struct screen;  // ncurses' SCREEN

namespace platform {

class CursesTerminal final : public Terminal {
public:
    // Takes over the terminal on the given streams (standard input and output for real use);
    // terminalType names the terminfo entry, or nullptr for $TERM.
    CursesTerminal(std::FILE* output, std::FILE* input, const char* terminalType = nullptr, bool classic = false);
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    // False when the terminal could not be set up (no terminfo entry, say).
    bool ready() const { return screen_ != nullptr; }

    bool colourDisplay() const override { return colourDisplay_; }
    ScreenSize size() const override { return size_; }
    void setMonochrome(bool monochrome) override;
    void putCell(int row, int column, VideoCell cell) override;
    void putCells(int row, int column, std::span<const VideoCell> cells) override;
    VideoCell cellAt(int row, int column) const override;
    void setCursor(int row, int column) override;
    void setCursorShape(CursorShape shape) override;
    void setBorder(std::uint8_t) override {}  // a terminal window has no border to colour
    void update() override;
    KeyStroke readKey(bool& ended) override;
    bool keyWaiting() override;
    void setMayQuit(std::function<bool()> mayQuit) override { mayQuit_ = std::move(mayQuit); }
    void setIdleHook(std::function<void()> hook, int milliseconds) override {
        idleHook_ = std::move(hook);
        idleMilliseconds_ = milliseconds;
    }
    void beep() override;
    std::uint32_t ticks() override;

private:
    void setUpColours();
    void defineKeys();
    static std::string Capability(const char* name);
    static TerminalControls Controls(int colours);
    void clearScreen();
    void writeOut(const std::string& bytes);
    bool windowLargeEnough() const;
    // The image's size for the window as it is; false when that is the size it has.
    bool followWindow();
    ScreenSize sizeForWindow() const;
    void showTooSmallNotice(bool unsavedWork = false);
    void askForStandardSize();
    // Ctrl-C while the window is too small: true when it ends the keys.
    bool quitWhileTooSmall();
    // Read one terminal key and turn it into a keystroke; false when nothing came.
    bool fetchKey(bool wait, KeyStroke& stroke, bool& ended);
    KeyStroke fromCharacter(unsigned character, bool wait);
    void skipRestOfSequence(unsigned introducer);

    std::FILE* output_ = nullptr;
    int inputFd_ = 0;
    // Called once a wait for a key has lasted this long, once each wait.
    std::function<void()> idleHook_;
    int idleMilliseconds_ = 0;
    int waitForCharacter(wint_t& character, bool& ended);
    screen* screen_ = nullptr;
    std::function<bool()> mayQuit_;
    bool colourDisplay_ = false;
    bool sixteenColours_ = false;
    bool tooSmall_ = false;
    bool quit_ = false;  // Ctrl-C ended the keys while the window was too small
    bool classic_ = false;
    ScreenSize size_{};
    std::vector<VideoCell> cells_ = std::vector<VideoCell>(std::size_t(SCREEN_COLUMNS * SCREEN_ROWS));
    std::unique_ptr<ScreenWriter> writer_;
    bool marginScrolls_ = false;  // writing the last column of the last row scrolls the window
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    CursorShape cursorShape_{};
    std::map<int, KeyStroke> keyCodes_;
    std::deque<KeyStroke> pending_;
    long long startNanoseconds_ = 0;
};

// Restore the terminal before the process dies of a crash signal. Hang-up, termination, interrupt
// and quit instead end the input: the program then ends as when its terminal goes away, keeping
// what must be kept, and dies of the signal once the terminal is restored (EndAsSignalled).
void RestoreTerminalOnSignals();
// The hang-up, termination, interrupt or quit signal that asked the program to end; 0 for none.
int EndingSignal();
// Ends the process by the ending signal that came, as it would have ended without a handler.
void EndAsSignalled();

}  // namespace platform
