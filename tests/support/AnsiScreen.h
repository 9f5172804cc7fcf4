/*
 * Passes bytes through step, which hands characters to put and escape sequences to escape, and
 * from there to control; step, put and escape return the index of the next byte to read. They
 * share one cursor, one pen and one grid of cells stored row by row. That state lasts from one
 * feed to the next, but a sequence or a UTF-8 character must arrive whole within one call, since
 * no half-read input is kept.
 */
#pragma once
// A small ANSI terminal for tests: it takes the bytes a program sends to an xterm and keeps the
// screen they make (characters, colours and attributes), so that tests can compare it with the
// image the program meant to show. Anything it does not understand is noted as a problem.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Serves both as a cell of the grid and as the pen. The defaults are a blank cell in the
// terminal's own colours, which is also what a reset of the pen gives.
struct AnsiCell {
    char32_t character = U' ';
    int foreground = -1;  // -1: the terminal's own colour
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const AnsiCell&) const = default;
};

// GoogleTest prints cells through this when a comparison fails. The stream goes back to decimal
// before the colours, which would otherwise come out in hex.
inline std::ostream& operator<<(std::ostream& out, const AnsiCell& cell) {
    return out << "U+" << std::hex << std::uint32_t(cell.character) << std::dec << " colours " << cell.foreground << "/"
               << cell.background << (cell.bold ? " bold" : "") << (cell.blink ? " blink" : "")
               << (cell.reverse ? " reverse" : "");
}

class AnsiScreen {
public:
    AnsiScreen(int rows, int columns) : rows_(rows), columns_(columns), cells_(std::size_t(rows * columns)) {}

    void feed(std::string_view bytes) {
        // There is no increment because step returns the next index. That index may lie past the
        // end when a character is cut short, hence the test for less than.
        for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
    }
    // Rows and columns count from 0 and are not checked: with 80 columns, row 2, column 5 is cell
    // 165.
    const AnsiCell& at(int row, int column) const { return cells_[std::size_t(row * columns_ + column)]; }
    int row() const { return row_; }
    int column() const { return column_; }
    const std::vector<std::string>& problems() const { return problems_; }
    void eraseToOwnColours() { backgroundErase_ = false; }

private:
    std::size_t step(std::string_view bytes, std::size_t i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (byte) {
            case 0x1B: return escape(bytes, i);
            case '\r':
                column_ = 0;
                wrapPending_ = false;
                break;
            case '\n': lineFeed(); break;
            case '\b':
                column_ = std::max(column_ - 1, 0);
                wrapPending_ = false;
                break;
            case '\a':
            case 0x0E:
            case 0x0F: break;  // the bell, and the character set shifts
            default:
                if (byte >= 0x20) return put(bytes, i);
                problems_.push_back("control " + std::to_string(byte));
        }
        return i + 1;
    }

    std::size_t put(std::string_view bytes, std::size_t i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the length, and its mask shrinks as the length grows. For E2 94 80
        // the length is 3, the mask 0x0F leaves 2, and adding six bits from each following byte
        // gives 0x94, then U+2500.
        const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + std::size_t(k) < bytes.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(bytes[i + std::size_t(k)]) & 0x3F);
        // Writing the last column leaves the cursor there, and only the next character moves it to
        // a new line. A row can so be filled to its edge without the cursor leaving it.
        if (wrapPending_) {
            wrapPending_ = false;
            column_ = 0;
            row_ = std::min(row_ + 1, rows_ - 1);
        }
        AnsiCell& cell = cells_[std::size_t(row_ * columns_ + column_)];
        // The pen is copied whole, its own character included, so the character has to be set
        // after it.
        cell = pen_;
        cell.character = c;
        if (column_ == columns_ - 1)
            wrapPending_ = true;
        else
            ++column_;
        return i + std::size_t(length);
    }

    std::size_t escape(std::string_view bytes, std::size_t i) {
        if (i + 1 >= bytes.size()) return problem("cut escape", i + 1);
        const char kind = bytes[i + 1];
        if (kind == '(' || kind == ')') return i + 3;  // character set choice
        if (kind == '=' || kind == '>' || kind == '7' || kind == '8') return i + 2;
        if (kind == 'M') {  // reverse index: up a line, scrolling the region down at its top
            if (row_ == top_)
                scrollRegion(-1);
            else
                row_ = std::max(row_ - 1, 0);
            return i + 2;
        }
        if (kind != '[') return problem(std::string("escape ") + kind, i + 2);
        // Parameters run up to the first byte from 0x40 to 0x7E, which names the sequence. In ESC
        // [1;31m the scan stops at the m, at index 6, and the parameters are "1;31".
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        if (end >= bytes.size()) return problem("cut sequence", end);
        control(std::string(bytes.substr(i + 2, end - i - 2)), bytes[end]);
        return end + 1;
    }

    std::size_t problem(const std::string& what, std::size_t next) {
        problems_.push_back(what);
        return next;
    }

    // The result has at least one number, so n[0] can be read without a check. A missing number is
    // 0: "" gives {0} and ";5" gives {0, 5}.
    static std::vector<int> Numbers(const std::string& text) {
        std::vector<int> numbers{0};
        for (char c : text) {
            if (c == ';')
                numbers.push_back(0);
            else if (c >= '0' && c <= '9')
                numbers.back() = numbers.back() * 10 + (c - '0');
        }
        return numbers;
    }

    void control(const std::string& parameters, char final) {
        if (!parameters.empty() && parameters[0] == '?') return;  // private modes
        const std::vector<int> n = Numbers(parameters);
        // For positions and distances a missing or zero number counts as 1. Sequences for which 0
        // has its own meaning read n[0] instead.
        const int first = std::max(n[0], 1);
        wrapPending_ = false;
        switch (final) {
            case 'H':
            case 'f':
                // Positions arrive counted from 1 and are kept from 0: "5;10" goes to row 4,
                // column 9, and no numbers at all to the top left corner.
                row_ = first - 1;
                column_ = std::max(n.size() > 1 ? n[1] : 1, 1) - 1;
                break;
            case 'G': column_ = first - 1; break;
            case 'd': row_ = first - 1; break;
            case 'C': column_ += first; break;
            case 'D': column_ -= first; break;
            case 'A': row_ -= first; break;
            case 'B': row_ += first; break;
            case 'J': erase(n[0] == 2 ? 0 : row_ * columns_ + column_, rows_ * columns_); break;
            case 'K': erase(row_ * columns_ + column_, (row_ + 1) * columns_); break;
            // Clipped at the row's end so that it cannot run into the next row: 5 cells from
            // column 78 of 80 clear only 78 and 79.
            case 'X': erase(row_ * columns_ + column_, row_ * columns_ + std::min(column_ + first, columns_)); break;
            case 'm': rendition(n); break;
            case 'r':
                // Both rows are inclusive and counted from 1: "2;24" gives 1 and 23. Without
                // numbers the region is the whole screen again.
                top_ = std::max(n[0], 1) - 1;
                bottom_ = (n.size() > 1 && n[1] > 0 ? n[1] : rows_) - 1;
                row_ = column_ = 0;
                break;
            case 't':
            case 'l':
            case 'h': break;
            default: problems_.push_back("sequence " + parameters + final);
        }
        // The moves above are unchecked, so the cursor is brought back here. Put and erase index
        // the grid by it without a check of their own.
        if (row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) {
            problems_.push_back("cursor outside the screen");
            row_ = std::clamp(row_, 0, rows_ - 1);
            column_ = std::clamp(column_, 0, columns_ - 1);
        }
    }

    void lineFeed() {
        // Only the region's bottom row scrolls. Below the region the cursor stops at the last row,
        // and the column never changes.
        if (row_ == bottom_)
            scrollRegion(1);
        else
            row_ = std::min(row_ + 1, rows_ - 1);
    }

    // The rows of the scrolling region move up one (down when negative); the row that comes in
    // is blank in the background colour in force.
    void scrollRegion(int direction) {
        AnsiCell blank;
        blank.background = pen_.background;
        const auto row = [&](int r) { return cells_.begin() + r * columns_; };
        if (direction > 0) {
            // The rows overlap, so the copy direction matters: forward when moving up, backward
            // when moving down. Otherwise a row would be overwritten before it was read.
            std::copy(row(top_ + 1), row(bottom_ + 1), row(top_));
            std::fill(row(bottom_), row(bottom_ + 1), blank);
        } else {
            std::copy_backward(row(top_), row(bottom_), row(bottom_ + 1));
            std::fill(row(top_), row(top_ + 1), blank);
        }
    }

    // Erased cells take the background colour in force, as an xterm does (unless told that the
    // terminal erases to its own colours).
    void erase(int from, int to) {
        // Starting from a default cell also drops bold, blink and reverse, whatever the pen holds.
        AnsiCell blank;
        if (backgroundErase_) blank.background = pen_.background;
        for (int at = from; at < to; ++at) cells_[std::size_t(at)] = blank;
    }

    void rendition(const std::vector<int>& n) {
        // Numbers take effect from left to right, so "0;1" resets and then sets bold. An empty
        // list arrives as a single 0 and resets the pen.
        for (std::size_t k = 0; k < n.size(); ++k) {
            const int p = n[k];
            if (p == 0)
                pen_ = AnsiCell{};
            else if (p == 1)
                pen_.bold = true;
            else if (p == 5)
                pen_.blink = true;
            else if (p == 7)
                pen_.reverse = true;
            else if (p == 22)
                pen_.bold = false;
            else if (p == 25)
                pen_.blink = false;
            else if (p == 27)
                pen_.reverse = false;
            else if (p >= 30 && p <= 37)
                pen_.foreground = p - 30;
            else if (p == 39)
                pen_.foreground = -1;
            else if (p >= 40 && p <= 47)
                pen_.background = p - 40;
            else if (p == 49)
                pen_.background = -1;
            else if (p >= 90 && p <= 97)
                pen_.foreground = p - 90 + 8;
            else if (p >= 100 && p <= 107)
                pen_.background = p - 100 + 8;
            else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5) {
                (p == 38 ? pen_.foreground : pen_.background) = n[k + 2];
                // Steps over the 5 and the colour, which would otherwise be read as renditions.
                // "38;5;12" sets foreground 12, the same as "94".
                k += 2;
            } else {
                problems_.push_back("rendition " + std::to_string(p));
            }
        }
    }

    int rows_;
    int columns_;
    std::vector<AnsiCell> cells_;
    AnsiCell pen_;
    int row_ = 0;
    int column_ = 0;
    int top_ = 0;  // the scrolling region
    // Computed from rows_, which must stay declared before it, as members are initialised in order
    // of declaration.
    int bottom_ = rows_ - 1;
    // True only while the cursor rests on a last column that has just been written.
    bool wrapPending_ = false;
    bool backgroundErase_ = true;
    std::vector<std::string> problems_;
};

}  // namespace testing_support
