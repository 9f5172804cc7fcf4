#include "platform/ScreenWriter.h"

#include "charset/CodePage437.h"

namespace platform {
namespace {

constexpr int CURSES_COLOUR_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // the ANSI order of the PC colours

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

int Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

}  // namespace

void ScreenWriter::forget() {
    known_.fill(false);
    lookKnown_ = false;
    row_ = column_ = -1;
    visibility_ = Visibility::Unknown;
}

void ScreenWriter::setMonochrome(bool monochrome) {
    if (monochrome_ == monochrome) return;
    monochrome_ = monochrome;
    known_.fill(false);
}

std::string ScreenWriter::handOver() {
    std::string out;
    if (!lookKnown_ || look_ != Look{}) out = controls_.normal;
    look_ = Look{};
    lookKnown_ = true;
    row_ = column_ = -1;
    return out;
}

std::string ScreenWriter::release() {
    std::string out = handOver();
    if (visibility_ != Visibility::Normal) out += controls_.showCursor;
    visibility_ = Visibility::Normal;
    return out;
}

ScreenWriter::Look ScreenWriter::lookOf(VideoCell cell, char32_t& character) const {
    const int foreground = cell.attribute & 0x0F;
    const int background = (cell.attribute >> 4) & 0x07;
    Look look;
    look.blink = (cell.attribute & 0x80) != 0;
    character = charset::UnicodeFromCp437(cell.character);
    if (monochrome_ || controls_.colours < 8) {
        look.reverse = background != 0;
        look.bold = (foreground & 0x08) != 0;
        if (foreground == 0 && background == 0) character = U' ';  // black on black shows nothing
        return look;
    }
    const bool sixteen = controls_.colours >= 16;
    int shownForeground = sixteen ? foreground : foreground & 0x07;
    if (shownForeground == background) {
        // Text in its own background colour is invisible: a blank shows the same.
        character = U' ';
        shownForeground = background == 0 ? 7 : 0;
    }
    look.bold = !sixteen && (foreground & 0x08) != 0;
    look.foreground = CURSES_COLOUR_OF_PC[shownForeground & 7] + ((shownForeground & 8) != 0 ? 8 : 0);
    look.background = CURSES_COLOUR_OF_PC[background];
    return look;
}

// Attributes can only be switched off all together; colours and attributes that stay are not
// sent again.
void ScreenWriter::changeLook(const Look& wanted, std::string& out) {
    if (lookKnown_ && look_ == wanted) return;
    const bool dropsSomething =
        (look_.bold && !wanted.bold) || (look_.blink && !wanted.blink) || (look_.reverse && !wanted.reverse) ||
        (look_.foreground >= 0 && wanted.foreground < 0) || (look_.background >= 0 && wanted.background < 0);
    if (!lookKnown_ || dropsSomething) {
        out += controls_.normal;
        look_ = Look{};
        lookKnown_ = true;
    }
    if (wanted.bold && !look_.bold) out += controls_.bold;
    if (wanted.blink && !look_.blink) out += controls_.blink;
    if (wanted.reverse && !look_.reverse) out += controls_.reverse;
    if (wanted.foreground != look_.foreground) out += controls_.foreground(wanted.foreground);
    if (wanted.background != look_.background) out += controls_.background(wanted.background);
    look_ = wanted;
}

void ScreenWriter::moveTo(int row, int column, std::string& out) {
    if (row_ == row && column_ == column) return;
    std::string move = controls_.moveTo(row, column);
    if (row_ == row && column_ >= 0 && column_ < column) {
        std::string right = controls_.moveRight(column - column_);
        if (!right.empty() && right.size() < move.size()) move = std::move(right);
    }
    out += move;
    row_ = row;
    column_ = column;
}

bool ScreenWriter::shownAs(int at, const std::array<VideoCell, SCREEN_COLUMNS * SCREEN_ROWS>& cells) const {
    return known_[std::size_t(at)] && shown_[std::size_t(at)] == cells[std::size_t(at)];
}

void ScreenWriter::writeCell(int row, int column, VideoCell cell, std::string& out) {
    char32_t character = U' ';
    const Look look = lookOf(cell, character);
    changeLook(look, out);
    AppendUtf8(character, out);
    const auto at = std::size_t(row * SCREEN_COLUMNS + column);
    shown_[at] = cell;
    known_[at] = true;
    column_ = column + 1;
    if (column_ == SCREEN_COLUMNS) row_ = column_ = -1;  // where the cursor is after the margin varies
}

// The changed cells of a row. A short run of unchanged cells between two changed ones is written
// again when that is shorter than moving over it and needs no change of colour.
void ScreenWriter::writeRow(int row, const std::array<VideoCell, SCREEN_COLUMNS * SCREEN_ROWS>& cells,
                            std::string& out) {
    const int first = row * SCREEN_COLUMNS;
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        if (shownAs(first + column, cells)) continue;
        if (controls_.cornerScrolls && row == SCREEN_ROWS - 1 && column == SCREEN_COLUMNS - 1) continue;
        if (row_ == row && column_ >= 0 && column_ < column) {
            int bytes = 0;
            bool sameLook = true;
            for (int c = column_; c < column && sameLook; ++c) {
                char32_t character = U' ';
                sameLook = known_[std::size_t(first + c)] && lookOf(cells[std::size_t(first + c)], character) == look_;
                bytes += Utf8Length(character);
            }
            const std::string right = controls_.moveRight(column - column_);
            const std::size_t moveBytes = right.empty() ? controls_.moveTo(row, column).size() : right.size();
            if (sameLook && std::size_t(bytes) <= moveBytes)
                for (int c = column_; c < column; ++c) writeCell(row, c, cells[std::size_t(first + c)], out);
        }
        moveTo(row, column, out);
        writeCell(row, column, cells[std::size_t(first + column)], out);
    }
}

void ScreenWriter::showCursor(int row, int column, CursorShape shape, std::string& out) {
    // The taller of the two shapes is the insert cursor.
    const Visibility wanted = shape.hidden()                         ? Visibility::Hidden
                              : shape.endLine - shape.startLine >= 3 ? Visibility::Tall
                                                                     : Visibility::Normal;
    if (wanted != Visibility::Hidden) moveTo(row, column, out);
    if (wanted == visibility_) return;
    visibility_ = wanted;
    if (wanted == Visibility::Hidden) out += controls_.hideCursor;
    if (wanted == Visibility::Normal) out += controls_.showCursor;
    if (wanted == Visibility::Tall) out += controls_.showTallCursor;
}

std::string ScreenWriter::update(const std::array<VideoCell, SCREEN_COLUMNS * SCREEN_ROWS>& cells, int cursorRow,
                                 int cursorColumn, CursorShape shape) {
    std::string out;
    for (int row = 0; row < SCREEN_ROWS; ++row) writeRow(row, cells, out);
    showCursor(cursorRow, cursorColumn, shape, out);
    return out;
}

}  // namespace platform
