#include "platform/ScreenWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "charset/CodePage437.h"

namespace platform {
namespace {

constexpr int CURSES_COLOUR_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // the ANSI order of the PC colours

int Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

// A relative move by the control given, "" where the terminal has none.
std::string Moved(const std::function<std::string(int)>& control, int count) {
    return control ? control(count) : std::string();
}

// The parameters of a control that sets attributes ("ESC [ params m"), or false when it is
// something else.
bool RenditionParameters(std::string_view control, std::string_view& parameters) {
    if (control.size() < 3 || control.substr(0, 2) != "\033[" || control.back() != 'm') return false;
    parameters = control.substr(2, control.size() - 3);
    return parameters.find_first_not_of("0123456789;") == std::string_view::npos;
}

// Attribute controls sent one after another are sent as one: "ESC[37m ESC[44m" as "ESC[37;44m".
// `since` is where this change of attributes began in `out`.
void AppendRendition(const std::string& control, std::size_t since, std::string& out) {
    std::string_view added;
    const std::size_t lastStart = out.rfind("\033[");
    std::string_view last;
    if (lastStart == std::string::npos || lastStart < since ||
        !RenditionParameters(std::string_view(out).substr(lastStart), last) || !RenditionParameters(control, added)) {
        out += control;
        return;
    }
    // An empty list means 0, all off; it must say so once another number follows it.
    if (last.empty()) out.insert(out.size() - 1, "0");
    out.insert(out.size() - 1, ";");
    out.insert(out.size() - 1, added.empty() ? std::string_view("0") : added);
}

}  // namespace

void ScreenWriter::forget() {
    std::fill(known_.begin(), known_.end(), 0);
    givenKnown_ = false;
    lookKnown_ = false;
    row_ = column_ = -1;
    visibility_ = Visibility::Unknown;
}

void ScreenWriter::setMonochrome(bool monochrome) {
    if (monochrome_ == monochrome) return;
    monochrome_ = monochrome;
    std::fill(known_.begin(), known_.end(), 0);
    givenKnown_ = false;  // blanks take other forms
}

std::string ScreenWriter::handOver() {
    std::string out;
    if (!lookKnown_ || look_ != Look{}) out = controls_->normal;
    look_ = Look{};
    lookKnown_ = true;
    row_ = column_ = -1;
    return out;
}

std::string ScreenWriter::release() {
    std::string out = handOver();
    if (visibility_ != Visibility::Normal) out += controls_->showCursor;
    visibility_ = Visibility::Normal;
    return out;
}

ScreenWriter::Look ScreenWriter::lookOf(VideoCell cell, char32_t& character) const {
    const int foreground = cell.attribute & 0x0F;
    const int background = (cell.attribute >> 4) & 0x07;
    Look look;
    look.blink = (cell.attribute & 0x80) != 0;
    character = charset::UnicodeFromCp437(cell.character);
    if (monochrome_ || controls_->colours < 8) {
        look.reverse = background != 0;
        look.bold = (foreground & 0x08) != 0;
        if (foreground == 0 && background == 0) character = U' ';  // black on black shows nothing
        return look;
    }
    const bool sixteen = controls_->colours >= 16;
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

// A blank shows nothing but its background: every blank of one background is kept in one form,
// so that a change of the colour nobody sees is no change.
VideoCell ScreenWriter::asShown(VideoCell cell) const {
    char32_t character = U' ';
    lookOf(cell, character);
    if (character != U' ') return cell;
    return {std::uint8_t(' '), std::uint8_t(cell.attribute & 0x70)};
}

// The look to write a cell in: a blank keeps the foreground, bold and blinking in force.
ScreenWriter::Look ScreenWriter::lookFor(VideoCell cell, char32_t& character) const {
    Look look = lookOf(cell, character);
    if (character == U' ' && lookKnown_) {
        look.foreground = look_.foreground;
        look.bold = look_.bold;
        look.blink = look_.blink;
    }
    return look;
}

// An attribute is switched off alone where the terminal can, otherwise all of them together;
// colours and attributes that stay are not sent again, and what is sent goes as one control where
// the terminal's controls allow.
void ScreenWriter::changeLook(const Look& wanted, std::string& out) {
    if (lookKnown_ && look_ == wanted) return;
    const auto drops = [&](bool shown, bool kept, const std::string& off) { return shown && !kept && off.empty(); };
    const bool needsReset = !lookKnown_ || drops(look_.bold, wanted.bold, controls_->boldOff) ||
                            drops(look_.blink, wanted.blink, controls_->blinkOff) ||
                            drops(look_.reverse, wanted.reverse, controls_->reverseOff) ||
                            (look_.foreground >= 0 && wanted.foreground < 0) ||
                            (look_.background >= 0 && wanted.background < 0);
    const std::size_t since = out.size();
    if (needsReset) {
        out += controls_->normal;
        look_ = Look{};
        lookKnown_ = true;
    }
    const auto turn = [&](bool shown, bool wantedOn, const std::string& on, const std::string& off) {
        if (wantedOn && !shown) AppendRendition(on, since, out);
        if (!wantedOn && shown) AppendRendition(off, since, out);
    };
    turn(look_.bold, wanted.bold, controls_->bold, controls_->boldOff);
    turn(look_.blink, wanted.blink, controls_->blink, controls_->blinkOff);
    turn(look_.reverse, wanted.reverse, controls_->reverse, controls_->reverseOff);
    if (wanted.foreground != look_.foreground) AppendRendition(controls_->foreground(wanted.foreground), since, out);
    if (wanted.background != look_.background) AppendRendition(controls_->background(wanted.background), since, out);
    look_ = wanted;
}

void ScreenWriter::moveTo(int row, int column, std::string& out) {
    if (row_ == row && column_ == column) return;
    out += movement(row, column);
    row_ = row;
    column_ = column;
}

// The shortest of the terminal's controls from where the cursor is to the place.
std::string ScreenWriter::movement(int row, int column) const {
    std::string move = controls_->moveTo(row, column);
    if (row_ == row && column_ >= 0 && column_ < column) {
        std::string right = Moved(controls_->moveRight, column - column_);
        if (!right.empty() && right.size() < move.size()) move = std::move(right);
    }
    if (row_ == row && column_ > column) {
        std::string left = Moved(controls_->moveLeft, column_ - column);
        std::string steps;
        if (!controls_->leftOne.empty())
            for (int k = column; k < column_; ++k) steps += controls_->leftOne;
        if (!steps.empty() && (left.empty() || steps.size() < left.size())) left = std::move(steps);
        if (!left.empty() && left.size() < move.size()) move = std::move(left);
    }
    if (row_ >= 0 && column_ >= 0 && row > row_) {
        // Down, then along the row: how a column of cells written one under another is reached.
        std::string down = Moved(controls_->moveDown, row - row_);
        if (column < column_) {
            std::string left;
            if (column_ - column == 1 && !controls_->leftOne.empty())
                left = controls_->leftOne;
            else
                left = Moved(controls_->moveLeft, column_ - column);
            down = left.empty() ? std::string() : down + left;
        } else if (column > column_) {
            const std::string right = Moved(controls_->moveRight, column - column_);
            down = right.empty() ? std::string() : down + right;
        }
        if (!down.empty() && down.size() < move.size()) move = std::move(down);
    }
    return move;
}

bool ScreenWriter::shownAs(int at, const Cells& cells) const {
    return known_[std::size_t(at)] && shown_[std::size_t(at)] == cells[std::size_t(at)];
}

void ScreenWriter::writeCell(int row, int column, VideoCell cell, std::string& out) {
    char32_t character = U' ';
    const Look look = lookFor(cell, character);
    changeLook(look, out);
    charset::AppendUtf8(out, character);
    const auto at = std::size_t(row * columns_ + column);
    shown_[at] = cell;
    known_[at] = true;
    column_ = column + 1;
    if (column_ == columns_) row_ = column_ = -1;  // where the cursor is after the margin varies
}

// Whether the unchanged cells between the cursor and a changed cell further along its row are
// written again in fewer bytes than the move over them, without a change of colour.
bool ScreenWriter::gapCheaperThan(int row, int column, std::size_t moveBytes, const Cells& cells) const {
    if (row_ != row || column_ < 0 || column_ >= column) return false;
    std::size_t bytes = 0;
    for (int c = column_; c < column; ++c) {
        const auto at = std::size_t(row * columns_ + c);
        char32_t character = U' ';
        if (!known_[at] || lookFor(cells[at], character) != look_) return false;
        bytes += std::size_t(Utf8Length(character));
    }
    return bytes <= moveBytes;
}

// The changed cells of a row. A short run of unchanged cells between two changed ones is written
// again when that is shorter than moving over it and needs no change of colour; a run of blanks is
// erased when that is shorter than writing it.
void ScreenWriter::writeRow(int row, const Cells& cells, std::string& out) {
    const int first = row * columns_;
    for (int column = 0; column < columns_; ++column) {
        if (shownAs(first + column, cells)) continue;
        const VideoCell cell = cells[std::size_t(first + column)];
        if (deferred_[DeferralKey(cell)]) continue;
        const bool corner = row == rows_ - 1 && column == columns_ - 1;
        if (cornerScrolls_ && corner && cell.character != ' ') continue;
        if (row_ != row || column_ != column) {
            const std::string move = movement(row, column);
            if (gapCheaperThan(row, column, move.size(), cells)) {
                for (int c = column_; c < column; ++c) writeCell(row, c, cells[std::size_t(first + c)], out);
            } else {
                out += move;
                row_ = row;
                column_ = column;
            }
        }
        int next = column;
        if (cell.character == ' ' && eraseBlanks(row, column, cells, out, next)) {
            column = next - 1;
            continue;
        }
        if (cornerScrolls_ && corner) continue;
        writeCell(row, column, cell, out);
    }
}

bool ScreenWriter::erasable(const Look& blank) const {
    return !blank.reverse && (controls_->eraseKeepsBackground || blank.background < 0);
}

// What erases `length` cells from the column given, the rest of the row when it reaches the end
// of a window no wider than the screen; "" when the terminal cannot.
std::string ScreenWriter::erasure(int column, int length) const {
    if (column + length == columns_ && windowColumns_ == columns_ && !controls_->eraseToLineEnd.empty())
        return controls_->eraseToLineEnd;
    return Moved(controls_->eraseCharacters, length);
}

// How many cells from `column` on are the same blank, and how many of them the terminal does not
// show yet.
int ScreenWriter::blankRun(int row, int column, const Cells& cells, int& changed) const {
    const int first = row * columns_;
    const VideoCell blank = cells[std::size_t(first + column)];
    int length = 0;
    changed = 0;
    for (int c = column; c < columns_ && cells[std::size_t(first + c)] == blank; ++c) {
        ++length;
        if (!shownAs(first + c, cells)) ++changed;
    }
    return length;
}

// Erases the run of blanks the cursor stands on when that costs fewer bytes than writing its
// changed cells; `next` is then the column after the run. The cursor does not move.
bool ScreenWriter::eraseBlanks(int row, int column, const Cells& cells, std::string& out, int& next) {
    int changed = 0;
    const int length = blankRun(row, column, cells, changed);
    char32_t character = U' ';
    const Look look = lookFor(cells[std::size_t(row * columns_ + column)], character);
    if (!erasable(look)) return false;
    const std::string erase = erasure(column, length);
    const bool reachesEnd = column + length == columns_;
    const std::size_t moveOn = reachesEnd ? 0 : Moved(controls_->moveRight, length).size();
    if (erase.empty() || erase.size() + moveOn >= std::size_t(changed)) return false;
    changeLook(look, out);
    out += erase;
    for (int c = column; c < column + length; ++c) {
        const auto at = std::size_t(row * columns_ + c);
        shown_[at] = cells[at];
        known_[at] = true;
    }
    next = column + length;
    return true;
}

void ScreenWriter::showCursor(int row, int column, CursorShape shape, std::string& out) {
    // The taller of the two shapes is the insert cursor.
    const Visibility wanted = shape.hidden()                         ? Visibility::Hidden
                              : shape.endLine - shape.startLine >= 3 ? Visibility::Tall
                                                                     : Visibility::Normal;
    if (wanted != Visibility::Hidden) moveTo(row, column, out);
    if (wanted == visibility_) return;
    visibility_ = wanted;
    if (wanted == Visibility::Hidden) out += controls_->hideCursor;
    if (wanted == Visibility::Normal) out += controls_->showCursor;
    if (wanted == Visibility::Tall) out += controls_->showTallCursor;
}

namespace {
// A run of moved rows worth scrolling, and how far a run may have moved.
constexpr int MIN_RUN = 3;
}  // namespace

bool ScreenWriter::shownAt(const Cells& cells, int row, int shownRow) const {
    for (int c = 0; c < columns_; ++c) {
        const auto at = std::size_t(shownRow * columns_ + c);
        if (!known_[at] || shown_[at] != cells[std::size_t(row * columns_ + c)]) return false;
    }
    return true;
}

bool ScreenWriter::nearlyShownAt(const Cells& cells, int row, int shownRow) const {
    if (shownRow < 0 || shownRow >= rows_) return false;
    int same = 0;
    for (int c = 0; c < columns_; ++c) {
        const auto at = std::size_t(shownRow * columns_ + c);
        if (known_[at] && shown_[at] == cells[std::size_t(row * columns_ + c)]) ++same;
    }
    return same >= columns_ * 3 / 4;
}

// The longest run of rows that the terminal shows the same number of lines away, with at least
// MIN_RUN of them out of place; length 0 when there is none.
ScreenWriter::MovedRun ScreenWriter::longestMovedRun(const Cells& cells, const Rows& inPlace) const {
    MovedRun best;
    for (int lines = -rows_ / 2; lines <= rows_ / 2; ++lines) {
        if (lines == 0) continue;
        for (int first = 0; first < rows_;) {
            int length = 0;
            int moved = 0;
            for (int r = first; r < rows_ && r + lines >= 0 && r + lines < rows_ && shownAt(cells, r, r + lines); ++r) {
                ++length;
                if (!inPlace[std::size_t(r)]) ++moved;
            }
            if (moved >= MIN_RUN && length > best.length) best = {first, length, lines};
            first += std::max(length, 1);
        }
    }
    return best;
}

// Rows beside the run that moved with it and changed only a little (the row the cursor left
// loses its highlight) are taken into the region too: only their changed cells are written.
void ScreenWriter::widenMovedRun(const Cells& cells, const Rows& inPlace, MovedRun& run) const {
    while (run.first > 0 && !inPlace[std::size_t(run.first - 1)] &&
           nearlyShownAt(cells, run.first - 1, run.first - 1 + run.lines)) {
        --run.first;
        ++run.length;
    }
    while (run.first + run.length < rows_ && !inPlace[std::size_t(run.first + run.length)] &&
           nearlyShownAt(cells, run.first + run.length, run.first + run.length + run.lines))
        ++run.length;
}

// Rows of the image that the terminal shows elsewhere, a run of at least MIN_RUN of them moved
// by the same number of lines, are scrolled into place rather than written again. True when the
// terminal scrolled.
bool ScreenWriter::scrollMovedLines(const Cells& cells, std::string& out) {
    if (!canScroll_) return false;
    Rows inPlace(std::size_t(rows_), 0);
    int outOfPlace = 0;
    for (int r = 0; r < rows_; ++r) {
        inPlace[std::size_t(r)] = !rowChanged_[std::size_t(r)];
        if (!inPlace[std::size_t(r)]) ++outOfPlace;
    }
    if (outOfPlace < MIN_RUN) return false;  // no run of moved rows is possible: most keys end here
    MovedRun run = longestMovedRun(cells, inPlace);
    if (run.length == 0) return false;
    widenMovedRun(cells, inPlace, run);
    const int last = run.first + run.length - 1;
    if (run.lines > 0)
        scroll(run.first, last + run.lines, run.lines, out);
    else
        scroll(run.first + run.lines, last, run.lines, out);
    return true;
}

// Scrolls rows top..bottom up by `lines` (down when negative). Where erasing keeps the background
// in force, the rows that come in are blanks of it: the background is first set to the blank
// those rows have most of, so that only their other cells need be written. Elsewhere the rows
// that come in are not known.
void ScreenWriter::scroll(int top, int bottom, int lines, std::string& out) {
    const int count = lines > 0 ? lines : -lines;
    const int incoming = lines > 0 ? bottom - count + 1 : top;
    const std::optional<VideoCell> fill = incomingBlank(incoming, count);
    if (fill) {
        char32_t character = U' ';
        changeLook(lookFor(*fill, character), out);
    }
    out += controls_->scrollRegion(top, bottom);
    row_ = column_ = -1;  // setting a region moves the cursor
    moveTo(lines > 0 ? bottom : top, 0, out);
    for (int k = 0; k < count; ++k) out += lines > 0 ? controls_->scrollUp : controls_->scrollDown;
    out += controls_->scrollRegion(0, windowRows_ - 1);
    row_ = column_ = -1;
    const auto copyRow = [&](int to, int from) {
        for (int c = 0; c < columns_; ++c) {
            const auto target = std::size_t(to * columns_ + c);
            const auto source = std::size_t(from * columns_ + c);
            shown_[target] = shown_[source];
            known_[target] = known_[source];
        }
    };
    const auto forgetRow = [&](int row) {
        for (int c = 0; c < columns_; ++c) {
            const auto at = std::size_t(row * columns_ + c);
            known_[at] = fill.has_value();
            if (fill) shown_[at] = *fill;
        }
    };
    if (lines > 0) {
        for (int r = top; r + lines <= bottom; ++r) copyRow(r, r + lines);
        for (int r = bottom - lines + 1; r <= bottom; ++r) forgetRow(r);
    } else {
        for (int r = bottom; r - count >= top; --r) copyRow(r, r - count);
        for (int r = top; r < top + count; ++r) forgetRow(r);
    }
}

// The blank that `count` rows of the image from `first` on have most of, when the terminal fills
// the rows it scrolls in with the background in force and can show it so.
std::optional<VideoCell> ScreenWriter::incomingBlank(int first, int count) const {
    if (!controls_->eraseKeepsBackground || monochrome_) return std::nullopt;
    const auto rows = wanted_.begin() + first * columns_;
    if (std::none_of(rows, rows + count * columns_, [](VideoCell cell) { return cell.character == ' '; }))
        return std::nullopt;
    const VideoCell blank = commonestBlank(first, count);
    char32_t character = U' ';
    if (!erasable(lookFor(blank, character))) return std::nullopt;
    return blank;
}

// The changed rows and the cursor; rows that moved were scrolled before.
void ScreenWriter::render(int cursorRow, int cursorColumn, CursorShape shape, std::string& out) {
    for (int row = 0; row < rows_; ++row)
        if (rowChanged_[std::size_t(row)]) writeRow(row, wanted_, out);
    if (deferred_.any()) writeDeferred(out);
    showCursor(cursorRow, cursorColumn, shape, out);
}

// The deferred cells, in runs along their rows: the longer runs (texts) row by row, then the
// single cells (bars) a column at a time from the top, so that the cursor mostly steps down from
// one to the next.
void ScreenWriter::writeDeferred(std::string& out) {
    const Deferral deferred = std::exchange(deferred_, {});
    const auto pending = [&](int row, int column) {
        const int at = row * columns_ + column;
        const bool corner = row == rows_ - 1 && column == columns_ - 1;
        return deferred[DeferralKey(wanted_[std::size_t(at)])] && !shownAs(at, wanted_) && !(cornerScrolls_ && corner);
    };
    struct Run {
        int column, row, length;
    };
    std::vector<Run> runs;
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_;) {
            int end = column;
            while (end < columns_ && pending(row, end)) ++end;
            if (end > column) runs.push_back({column, row, end - column});
            column = std::max(end, column + 1);
        }
    std::sort(runs.begin(), runs.end(), [](const Run& x, const Run& y) {
        const bool xSingle = x.length == 1;
        const bool ySingle = y.length == 1;
        if (xSingle != ySingle) return !xSingle;
        if (!xSingle) return x.row != y.row ? x.row < y.row : x.column < y.column;
        return x.column != y.column ? x.column < y.column : x.row < y.row;
    });
    for (const Run& run : runs) {
        moveTo(run.row, run.column, out);
        for (int column = run.column; column < run.column + run.length; ++column)
            writeCell(run.row, column, wanted_[std::size_t(run.row * columns_ + column)], out);
    }
}

// The looks worth writing last: those of the changed cells, but the commonest text among them
// (what the others interrupt) and the screen's commonest blank (its background); the three with
// most cells, with a few cells at least. Each is a key of `deferred_`.
std::vector<std::size_t> ScreenWriter::deferrableLooks() const {
    constexpr int FEWEST = 8;
    std::array<int, 512> counts{};
    for (int at = 0; at < columns_ * rows_; ++at)
        if (!shownAs(at, wanted_)) ++counts[DeferralKey(wanted_[std::size_t(at)])];
    const auto commonest = [&](std::size_t first) {
        return std::size_t(
            std::max_element(counts.begin() + std::ptrdiff_t(first), counts.begin() + std::ptrdiff_t(first + 256)) -
            counts.begin());
    };
    counts[commonest(0)] = 0;
    counts[DeferralKey(commonestBlank())] = 0;
    std::vector<std::size_t> looks;
    for (std::size_t key = 0; key < counts.size(); ++key)
        if (counts[key] >= FEWEST) looks.push_back(key);
    std::sort(looks.begin(), looks.end(), [&](std::size_t x, std::size_t y) { return counts[x] > counts[y]; });
    if (looks.size() > 3) looks.resize(3);
    return looks;
}

// Takes the image to be shown, each changed cell in the form it is compared in; notes the rows
// that differ from what the terminal shows, and returns how many cells do. After every update the
// terminal shows all of the image given but the corner it may not write, so a row given as
// before needs no look.
int ScreenWriter::takeImage(std::span<const VideoCell> cells) {
    int changed = 0;
    for (int row = 0; row < rows_; ++row) {
        const auto first = std::size_t(row * columns_);
        // (A cell is two bytes without padding: a row is compared as bytes.)
        static_assert(sizeof(VideoCell) == 2);
        if (givenKnown_ && !(cornerScrolls_ && row == rows_ - 1) &&
            std::memcmp(cells.data() + first, given_.data() + first, std::size_t(columns_) * sizeof(VideoCell)) == 0) {
            rowChanged_[std::size_t(row)] = false;
            continue;
        }
        bool rowChanged = false;
        for (int at = row * columns_; at < (row + 1) * columns_; ++at) {
            const auto i = std::size_t(at);
            if (!givenKnown_ || cells[i] != given_[i]) wanted_[i] = asShown(cells[i]);
            if (!shownAs(at, wanted_)) {
                ++changed;
                rowChanged = true;
            }
        }
        rowChanged_[std::size_t(row)] = rowChanged;
    }
    given_.assign(cells.begin(), cells.end());
    givenKnown_ = true;
    return changed;
}

// The blank the image has most of, in its rows from `firstRow` on (all of them unless told); a
// blank of the first background when they have none.
VideoCell ScreenWriter::commonestBlank(int firstRow, int rows) const {
    const auto first = wanted_.begin() + firstRow * columns_;
    const auto end = rows < 0 ? wanted_.end() : first + rows * columns_;
    std::array<int, 8> blanks{};
    for (auto cell = first; cell != end; ++cell)
        if (cell->character == ' ') ++blanks[std::size_t((cell->attribute >> 4) & 0x07)];
    const auto most = std::max_element(blanks.begin(), blanks.end()) - blanks.begin();
    return {std::uint8_t(' '), std::uint8_t(most << 4)};
}

// The whole window cleared to the blank given, where the terminal can. A window larger than the
// screen is cleared only to the terminal's own colours, which the rest of it shows.
bool ScreenWriter::clearTo(VideoCell blank, std::string& out) {
    char32_t character = U' ';
    const Look look = lookFor(blank, character);
    const bool windowIsScreen = windowRows_ == rows_ && windowColumns_ == columns_;
    if (controls_->clearScreen.empty() || !erasable(look) || (!windowIsScreen && look.background >= 0)) return false;
    changeLook(look, out);
    out += controls_->clearScreen;
    std::fill(shown_.begin(), shown_.end(), blank);
    std::fill(known_.begin(), known_.end(), 1);
    row_ = column_ = 0;
    for (int row = 0; row < rows_; ++row) {
        const auto first = wanted_.begin() + row * columns_;
        rowChanged_[std::size_t(row)] =
            std::any_of(first, first + columns_, [&](VideoCell cell) { return cell != blank; });
    }
    return true;
}

// The rows with a cell the terminal does not show as the image has it.
void ScreenWriter::noteChangedRows() {
    for (int row = 0; row < rows_; ++row) {
        bool changed = false;
        for (int at = row * columns_; at < (row + 1) * columns_ && !changed; ++at) changed = !shownAs(at, wanted_);
        rowChanged_[std::size_t(row)] = changed;
    }
}

// Which looks to try writing last: none, each alone, and with `everyChoice` every choice of them.
std::vector<ScreenWriter::Deferral> ScreenWriter::Deferrals(const std::vector<std::size_t>& looks, bool everyChoice) {
    std::vector<Deferral> deferrals;
    for (unsigned choice = 0; choice < 1U << looks.size(); ++choice) {
        if (!everyChoice && std::popcount(choice) > 1) continue;
        Deferral& deferred = deferrals.emplace_back();
        for (std::size_t k = 0; k < looks.size(); ++k)
            if ((choice >> k & 1U) != 0) deferred.set(looks[k]);
    }
    return deferrals;
}

void ScreenWriter::resize(ScreenSize size) {
    columns_ = size.columns;
    rows_ = size.rows;
    const auto cells = std::size_t(columns_ * rows_);
    shown_.assign(cells, VideoCell{});
    known_.assign(cells, 0);
    given_.assign(cells, VideoCell{});
    wanted_.assign(cells, VideoCell{});
    rowChanged_.assign(std::size_t(rows_), 0);
    givenKnown_ = false;
    forget();
}

std::string ScreenWriter::update(std::span<const VideoCell> cells, int cursorRow, int cursorColumn, CursorShape shape) {
    constexpr int MANY = 40;  // changed cells worth trying other orders for
    const int changed = takeImage(cells);
    // A screen mostly new may be cleared to its commonest blank instead, which makes scrolling
    // needless: that way starts from the writer as it is before any scrolling.
    const bool mostlyNew = changed > columns_ * rows_ / 2;
    std::optional<ScreenWriter> unscrolled;
    if (mostlyNew) unscrolled.emplace(*this);
    std::string out;
    if (scrollMovedLines(wanted_, out)) noteChangedRows();
    if (changed < MANY) {
        render(cursorRow, cursorColumn, shape, out);
        return out;
    }
    // Many cells changed: the ways of writing them are each worked out on a copy of the writer,
    // and the shortest sent; the cells of a look that keeps interrupting the others may be
    // written last.
    std::optional<ScreenWriter> best;
    std::string bestOut;
    const auto attempt = [&](const ScreenWriter& from, const std::string& start, const Deferral& deferred) {
        ScreenWriter trial(from);
        std::string trialOut = start;
        trial.deferred_ = deferred;
        trial.render(cursorRow, cursorColumn, shape, trialOut);
        if (!best || trialOut.size() < bestOut.size()) {
            best.emplace(std::move(trial));
            bestOut = std::move(trialOut);
        }
    };
    for (const Deferral& deferred : Deferrals(deferrableLooks(), mostlyNew)) attempt(*this, out, deferred);
    if (unscrolled) {
        std::string clearing;
        if (unscrolled->clearTo(commonestBlank(), clearing))
            for (const Deferral& deferred : Deferrals(unscrolled->deferrableLooks(), true))
                attempt(*unscrolled, clearing, deferred);
    }
    *this = std::move(*best);
    return bestOut;
}

}  // namespace platform
