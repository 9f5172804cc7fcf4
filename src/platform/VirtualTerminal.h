#pragma once
// The in-memory backend: a screen held in memory and keys taken from a script. Tests and tools
// drive the real program through it and read back what a user would have seen.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Terminal.h"

namespace platform {

// The screen as it stood at one moment.
struct ScreenSnapshot {
    std::vector<VideoCell> cells = std::vector<VideoCell>(std::size_t(SCREEN_COLUMNS * SCREEN_ROWS));
    int cursorRow = 0;
    int cursorColumn = 0;
    CursorShape cursorShape{};
    ScreenSize size{};

    VideoCell cell(int row, int column) const;
    // One row as code page 437 characters, all of them (80 on a screen of the design's size).
    std::string rowText(int row) const;
    // The whole screen as UTF-8 lines without trailing blanks.
    std::string text() const;
};

class VirtualTerminal final : public Terminal {
public:
    explicit VirtualTerminal(bool colour = true, ScreenSize size = {})
        : colour_(colour), size_(size), cells_(Cells(std::size_t(size.columns * size.rows))), shown_(cells_) {}

    ScreenSize size() const override { return size_; }
    // The window takes another size: the buffer is cleared to it, as a terminal's is.
    void resize(ScreenSize size);

    void pushKeys(const std::vector<KeyStroke>& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
    // A script's keys are typed by someone who waits for the program to ask for each one, so none
    // of them is waiting when the program looks ahead or empties the keyboard buffer. Typed ahead,
    // they all are.
    void setTypedAhead(bool typedAhead) { typedAhead_ = typedAhead; }
    // Keep a copy of the screen each time the program waits for a key.
    void recordEveryScreen(bool on) { recordEveryScreen_ = on; }
    // Keep a copy of the screen each time the program brings it up to date (also while it is busy).
    void recordEveryUpdate(bool on) { recordEveryUpdate_ = on; }
    const std::vector<ScreenSnapshot>& updatedScreens() const { return updatedScreens_; }
    // Called each time the program waits for a key, after the screen was brought up to date.
    void setBeforeEachKey(std::function<void()> check) { beforeEachKey_ = std::move(check); }

    bool colourDisplay() const override { return colour_; }
    void setMonochrome(bool monochrome) override { monochrome_ = monochrome; }
    void putCell(int row, int column, VideoCell cell) override;
    void putCells(int row, int column, std::span<const VideoCell> cells) override;
    VideoCell cellAt(int row, int column) const override;
    void setCursor(int row, int column) override;
    void setCursorShape(CursorShape shape) override { cursorShape_ = shape; }
    void setBorder(std::uint8_t colour) override { border_ = colour; }
    void update() override;
    KeyStroke readKey(bool& ended) override;
    bool keyWaiting() override { return typedAhead_ && !keys_.empty(); }
    void beep() override { ++beeps_; }
    // The clock advances by the tick step each time it is read, so that waits end in tests.
    std::uint32_t ticks() override { return ticks_ += tickStep_; }

    void advanceTicks(std::uint32_t count) { ticks_ += count; }
    void setTicks(std::uint32_t ticks) { ticks_ = ticks; }
    void setTickStep(std::uint32_t step) { tickStep_ = step; }

    ScreenSnapshot snapshot() const { return {cells_, cursorRow_, cursorColumn_, cursorShape_, size_}; }
    std::string rowText(int row) const { return snapshot().rowText(row); }
    std::string screenText() const { return snapshot().text(); }
    // The screen as it was when the key script ran out (before the program restored it on exit).
    const ScreenSnapshot& screenWhenKeysRanOut() const { return screenWhenKeysRanOut_; }
    const std::vector<ScreenSnapshot>& recordedScreens() const { return recordedScreens_; }

    bool monochrome() const { return monochrome_; }
    std::uint8_t border() const { return border_; }
    CursorShape cursorShape() const { return cursorShape_; }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    int beeps() const { return beeps_; }
    bool keysRanOut() const { return keysRanOut_; }
    std::size_t keysLeft() const { return keys_.size(); }
    // Cells that differed from what was last shown, summed over every update.
    std::uint64_t cellsSent() const { return cellsSent_; }

private:
    using Cells = std::vector<VideoCell>;
    bool inside(int row, int column) const {
        return row >= 0 && row < size_.rows && column >= 0 && column < size_.columns;
    }

    bool colour_;
    bool monochrome_ = false;
    ScreenSize size_;
    Cells cells_;
    Cells shown_;
    std::deque<KeyStroke> keys_;
    CursorShape cursorShape_{};
    std::uint8_t border_ = 0;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    int beeps_ = 0;
    std::uint32_t ticks_ = 0;
    std::uint32_t tickStep_ = 0;
    bool keysRanOut_ = false;
    bool recordEveryScreen_ = false;
    std::function<void()> beforeEachKey_;
    bool typedAhead_ = false;
    ScreenSnapshot screenWhenKeysRanOut_;
    std::vector<ScreenSnapshot> recordedScreens_;
    bool recordEveryUpdate_ = false;
    std::vector<ScreenSnapshot> updatedScreens_;
    std::uint64_t cellsSent_ = 0;
};

}  // namespace platform
