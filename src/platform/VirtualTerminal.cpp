/*
 * Keeps a screen as two cell buffers, the one written to and the one last shown, and feeds the
 * program keys from a script. Writes land in the first; update() copies the differing cells to the
 * second and counts them. readKey() brings the screen up to date, runs the hook and records a copy
 * before it takes a key, so each recorded screen is the one that key answers.
 */
#include "platform/VirtualTerminal.h"

#include "charset/CodePage437.h"

namespace platform {

VideoCell ScreenSnapshot::cell(int row, int column) const {
    const bool inside = row >= 0 && row < size.rows && column >= 0 && column < size.columns;
    return inside ? cells[std::size_t(row * size.columns + column)] : VideoCell{};
}

std::string ScreenSnapshot::rowText(int row) const {
    std::string text;
    for (int column = 0; column < size.columns; ++column) text += char(cell(row, column).character);
    return text;
}

std::string ScreenSnapshot::text() const {
    std::string text;
    for (int row = 0; row < size.rows; ++row) {
        std::string line = rowText(row);
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line goes.
        line.erase(line.find_last_not_of(' ') + 1);
        text += charset::Utf8FromCp437(line);
        text += '\n';
    }
    return text;
}

void VirtualTerminal::resize(ScreenSize size) {
    size_ = size;
    cells_.assign(std::size_t(size.columns * size.rows), VideoCell{});
    // Both buffers start alike, so the next update() counts no cells for the change of size.
    shown_ = cells_;
}

void VirtualTerminal::putCell(int row, int column, VideoCell cell) {
    if (inside(row, column)) cells_[std::size_t(row * size_.columns + column)] = cell;
}

void VirtualTerminal::putCells(int row, int column, std::span<const VideoCell> cells) {
    // A start outside the screen drops the whole span, even cells that would reach inside.
    if (!inside(row, column)) return;
    // Cut at the row's end so that nothing runs into the next row: five cells at column 78 of 80
    // write two.
    const auto count = std::min(cells.size(), std::size_t(size_.columns - column));
    std::copy_n(cells.begin(), count, cells_.begin() + row * size_.columns + column);
}

VideoCell VirtualTerminal::cellAt(int row, int column) const {
    return inside(row, column) ? cells_[std::size_t(row * size_.columns + column)] : VideoCell{};
}

void VirtualTerminal::setCursor(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
}

void VirtualTerminal::update() {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i] == shown_[i]) continue;
        shown_[i] = cells_[i];
        ++cellsSent_;
    }
    if (recordEveryUpdate_) updatedScreens_.push_back(snapshot());
}

KeyStroke VirtualTerminal::readKey(bool& ended) {
    update();
    if (beforeEachKey_) beforeEachKey_();
    if (recordEveryScreen_) recordedScreens_.push_back(snapshot());
    if (keys_.empty()) {
        // Only the first empty read keeps the screen; later reads, while the program ends, must
        // not replace it.
        if (!keysRanOut_) screenWhenKeysRanOut_ = snapshot();
        keysRanOut_ = true;
        ended = true;
        return {};
    }
    ended = false;
    KeyStroke key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace platform
