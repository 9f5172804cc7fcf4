#include "platform/CursesTerminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>
#include <term.h>
// terminfo names its capabilities as macros; these two would stand for the fields of a size.
#undef columns
#undef lines

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/BiosKeys.h"
#include "charset/CodePage437.h"

namespace platform {
namespace {

// Escape sequences that terminals send for keys their terminfo entries often leave out.
struct KnownSequence {
    const char* sequence;
    KeyStroke stroke;
};

// clang-format off
const KnownSequence KNOWN_SEQUENCES[] = {
    {"\033[1;2P", bios::ShiftF(1)},  {"\033[1;2Q", bios::ShiftF(2)},  {"\033[1;2R", bios::ShiftF(3)},
    {"\033[1;2S", bios::ShiftF(4)},  {"\033[15;2~", bios::ShiftF(5)}, {"\033[17;2~", bios::ShiftF(6)},
    {"\033[18;2~", bios::ShiftF(7)}, {"\033[19;2~", bios::ShiftF(8)}, {"\033[20;2~", bios::ShiftF(9)},
    {"\033[21;2~", bios::ShiftF(10)}, {"\033O2P", bios::ShiftF(1)},   {"\033O2Q", bios::ShiftF(2)},
    {"\033O2R", bios::ShiftF(3)},    {"\033O2S", bios::ShiftF(4)},    {"\033[25~", bios::ShiftF(3)},
    {"\033[26~", bios::ShiftF(4)},   {"\033[28~", bios::ShiftF(5)},   {"\033[29~", bios::ShiftF(6)},
    {"\033[31~", bios::ShiftF(7)},   {"\033[32~", bios::ShiftF(8)},   {"\033[33~", bios::ShiftF(9)},
    {"\033[34~", bios::ShiftF(10)},  {"\033[23$", bios::ShiftF(1)},   {"\033[24$", bios::ShiftF(2)},
    {"\033[1;5D", bios::CTRL_LEFT},  {"\033[1;5C", bios::CTRL_RIGHT}, {"\033[1;5H", bios::CTRL_HOME},
    {"\033[1;5F", bios::CTRL_END},   {"\033[5;5~", bios::CTRL_PGUP},  {"\033[6;5~", bios::CTRL_PGDN},
    {"\033Od", bios::CTRL_LEFT},     {"\033Oc", bios::CTRL_RIGHT},    {"\033[7^", bios::CTRL_HOME},
    {"\033[8^", bios::CTRL_END},     {"\033[5^", bios::CTRL_PGUP},    {"\033[6^", bios::CTRL_PGDN},
    {"\033[Z", bios::SHIFT_TAB},     {"\033OP", bios::F(1)},          {"\033OQ", bios::F(2)},
    {"\033OR", bios::F(3)},          {"\033OS", bios::F(4)},          {"\033[11~", bios::F(1)},
    {"\033[12~", bios::F(2)},        {"\033[13~", bios::F(3)},        {"\033[14~", bios::F(4)},
    {"\033[15~", bios::F(5)},        {"\033[17~", bios::F(6)},        {"\033[18~", bios::F(7)},
    {"\033[19~", bios::F(8)},        {"\033[20~", bios::F(9)},        {"\033[21~", bios::F(10)},
    {"\033[[A", bios::F(1)},         {"\033[[B", bios::F(2)},         {"\033[[C", bios::F(3)},
    {"\033[[D", bios::F(4)},         {"\033[[E", bios::F(5)},         {"\033[A", bios::UP},
    {"\033[B", bios::DOWN},          {"\033[C", bios::RIGHT},         {"\033[D", bios::LEFT},
    {"\033OA", bios::UP},            {"\033OB", bios::DOWN},          {"\033OC", bios::RIGHT},
    {"\033OD", bios::LEFT},          {"\033[H", bios::HOME},          {"\033[F", bios::END},
    {"\033OH", bios::HOME},          {"\033OF", bios::END},           {"\033[1~", bios::HOME},
    {"\033[4~", bios::END},          {"\033[7~", bios::HOME},         {"\033[8~", bios::END},
    {"\033[2~", bios::INS},          {"\033[3~", bios::DEL},          {"\033[5~", bios::PGUP},
    {"\033[6~", bios::PGDN},
};
// clang-format on

void UseUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The one thing a signal handler may safely leave for the program: which signal asked it to end.
volatile std::sig_atomic_t endingSignal = 0;

void NoteEndingSignal(int signalNumber) { endingSignal = signalNumber; }

void RestoreAndDie(int signalNumber) {
    // The screen is written past curses, which does not know the colours or the cursor in force.
    if (exit_attribute_mode != nullptr) putp(exit_attribute_mode);
    if (cursor_normal != nullptr) putp(cursor_normal);
    endwin();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

}  // namespace

void RestoreTerminalOnSignals() {
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signalNumber, RestoreAndDie);
    // Without SA_RESTART, so that a wait for a key is cut short.
    struct sigaction ending {};
    ending.sa_handler = NoteEndingSignal;
    sigemptyset(&ending.sa_mask);
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(signalNumber, &ending, nullptr);
}

int EndingSignal() { return endingSignal; }

void EndAsSignalled() {
    const int signalNumber = endingSignal;
    if (signalNumber == 0) return;
    std::signal(signalNumber, SIG_DFL);
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, signalNumber);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    std::raise(signalNumber);
}

CursesTerminal::CursesTerminal(std::FILE* output, std::FILE* input, const char* terminalType, bool classic)
    : output_(output), inputFd_(input != nullptr ? fileno(input) : STDIN_FILENO), classic_(classic) {
    UseUtf8Locale();
    screen_ = newterm(terminalType, output, input);
    if (screen_ == nullptr) return;
    set_term(screen_);
    raw();  // the interrupt key must not interrupt: the program ignores it
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(25);
    leaveok(stdscr, FALSE);
    colourDisplay_ = has_colors();
    if (colourDisplay_) setUpColours();
    writer_ = std::make_unique<ScreenWriter>(Controls(colourDisplay_ ? (sixteenColours_ ? 16 : 8) : 0));
    marginScrolls_ = tigetflag("am") == 1 && tigetflag("xenl") != 1;
    defineKeys();
    startNanoseconds_ =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    tooSmall_ = !windowLargeEnough();
    if (tooSmall_) {
        askForStandardSize();
        showTooSmallNotice();
    } else {
        followWindow();
        clearScreen();
    }
}

ScreenSize CursesTerminal::sizeForWindow() const {
    if (classic_) return {};
    return {std::clamp(COLS, SCREEN_COLUMNS, MAX_SCREEN_COLUMNS), std::clamp(LINES, SCREEN_ROWS, MAX_SCREEN_ROWS)};
}

// What the image held stays where it was, as far as it reaches; the program draws the rest when it
// learns of the new size.
bool CursesTerminal::followWindow() {
    const ScreenSize size = sizeForWindow();
    if (size == size_) return false;
    std::vector<VideoCell> cells(std::size_t(size.columns * size.rows));
    for (int row = 0; row < std::min(size.rows, size_.rows); ++row)
        std::copy_n(cells_.begin() + row * size_.columns, std::min(size.columns, size_.columns),
                    cells.begin() + row * size.columns);
    cells_ = std::move(cells);
    size_ = size;
    writer_->resize(size);
    return true;
}

std::string CursesTerminal::Capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
    // Padding ("$<5>") is for terminals of long ago: it is left out.
    std::string text;
    for (const char* c = value; *c != '\0'; ++c) {
        if (c[0] == '$' && c[1] == '<') {
            while (*c != '\0' && *c != '>') ++c;
            if (*c == '\0') break;
            continue;
        }
        text += *c;
    }
    return text;
}

// The controls of the terminal's own description, for the screen writer.
TerminalControls CursesTerminal::Controls(int colours) {
    TerminalControls controls;
    // Working out a control takes the description's little interpreter a thousand steps or more,
    // and a screen asks for the same few again and again: each is remembered once made.
    const auto parameterised = [](const char* name) {
        auto made = std::make_shared<std::unordered_map<std::uint64_t, std::string>>();
        return [text = Capability(name), made](int a, int b) -> std::string {
            if (text.empty()) return "";
            const std::uint64_t key = std::uint64_t(std::uint32_t(a)) << 32 | std::uint32_t(b);
            auto found = made->find(key);
            if (found == made->end()) found = made->emplace(key, tiparm(text.c_str(), a, b)).first;
            return found->second;
        };
    };
    controls.moveTo = parameterised("cup");
    const auto right = parameterised("cuf");
    // A standard relative move by one goes without its parameter, which is 1 when left out.
    const auto byOne = [](std::string move) {
        if (move.size() == 4 && move.starts_with("\033[1") &&
            std::string_view("ABCD").find(move[3]) != std::string_view::npos)
            move.erase(2, 1);
        return move;
    };
    controls.moveRight = [right, byOne](int count) { return byOne(right(count, 0)); };
    const auto left = parameterised("cub");
    controls.moveLeft = [left, byOne](int count) { return byOne(left(count, 0)); };
    controls.leftOne = Capability("cub1");
    const auto down = parameterised("cud");
    controls.moveDown = [down, byOne](int count) { return byOne(down(count, 0)); };
    const auto foreground = parameterised("setaf");
    const auto background = parameterised("setab");
    controls.foreground = [foreground](int colour) { return foreground(colour, 0); };
    controls.background = [background](int colour) { return background(colour, 0); };
    controls.normal = Capability("sgr0");
    controls.bold = Capability("bold");
    controls.blink = Capability("blink");
    controls.reverse = Capability("rev");
    // Terminals whose attributes are the standard renditions (ESC[1m...) end each alone; the
    // description has no name for that.
    const auto standardOff = [](const std::string& on, const char* standard, const char* off) {
        return on == standard ? std::string(off) : std::string();
    };
    controls.boldOff = standardOff(controls.bold, "\033[1m", "\033[22m");
    controls.blinkOff = standardOff(controls.blink, "\033[5m", "\033[25m");
    controls.reverseOff = standardOff(controls.reverse, "\033[7m", "\033[27m");
    controls.hideCursor = Capability("civis");
    controls.showCursor = Capability("cnorm");
    controls.showTallCursor = Capability("cvvis");
    if (controls.showTallCursor.empty()) controls.showTallCursor = controls.showCursor;
    controls.colours = Capability("setaf").empty() ? 0 : colours;
    controls.scrollRegion = parameterised("csr");
    controls.scrollUp = Capability("ind");
    controls.scrollDown = Capability("ri");
    const auto erase = parameterised("ech");
    controls.eraseCharacters = [erase](int count) { return erase(count, 0); };
    controls.eraseToLineEnd = Capability("el");
    controls.clearScreen = Capability("clear");
    controls.eraseKeepsBackground = tigetflag("bce") == 1;
    return controls;
}

// Curses clears the screen; what it showed before is then forgotten.
void CursesTerminal::clearScreen() {
    writeOut(writer_->handOver());
    clearok(curscr, TRUE);
    clear();
    refresh();
    writer_->forget();
}

void CursesTerminal::writeOut(const std::string& bytes) {
    if (bytes.empty()) return;
    std::fwrite(bytes.data(), 1, bytes.size(), output_);
    std::fflush(output_);
}

// Many terminals open at 80x24; most of them take the xterm request to resize the window. The
// answer, if any, arrives as a resize.
void CursesTerminal::askForStandardSize() {
    std::fprintf(output_, "\033[8;%d;%dt", SCREEN_ROWS, SCREEN_COLUMNS);
    std::fflush(output_);
}

CursesTerminal::~CursesTerminal() {
    if (screen_ == nullptr) return;
    set_term(screen_);
    writeOut(writer_->release());
    endwin();
    delscreen(screen_);
}

void CursesTerminal::setUpColours() {
    start_color();
    use_default_colors();
    sixteenColours_ = COLORS >= 16;
}

void CursesTerminal::defineKeys() {
    for (int n = 1; n <= 10; ++n) {
        keyCodes_[KEY_F(n)] = bios::F(n);
        keyCodes_[KEY_F(12 + n)] = bios::ShiftF(n);  // the usual numbering: F13 is Shift-F1
        keyCodes_[KEY_F(24 + n)] = bios::CtrlF(n);
        keyCodes_[KEY_F(48 + n)] = bios::AltF(n);
    }
    keyCodes_[KEY_F(11)] = bios::F11;
    keyCodes_[KEY_F(12)] = bios::F12;
    keyCodes_[KEY_UP] = bios::UP;
    keyCodes_[KEY_DOWN] = bios::DOWN;
    keyCodes_[KEY_LEFT] = bios::LEFT;
    keyCodes_[KEY_RIGHT] = bios::RIGHT;
    keyCodes_[KEY_HOME] = bios::HOME;
    keyCodes_[KEY_END] = bios::END;
    keyCodes_[KEY_PPAGE] = bios::PGUP;
    keyCodes_[KEY_NPAGE] = bios::PGDN;
    keyCodes_[KEY_IC] = bios::INS;
    keyCodes_[KEY_DC] = bios::DEL;
    keyCodes_[KEY_BTAB] = bios::SHIFT_TAB;
    keyCodes_[KEY_BACKSPACE] = bios::BACKSPACE;
    keyCodes_[KEY_ENTER] = bios::ENTER;
    keyCodes_[KEY_A1] = bios::HOME;
    keyCodes_[KEY_A3] = bios::PGUP;
    keyCodes_[KEY_C1] = bios::END;
    keyCodes_[KEY_C3] = bios::PGDN;
    // Sequences the terminfo entry already knows keep its key code and take our meaning; the
    // others become new key codes of their own.
    // Well above the codes ncurses gives the terminfo entry's own extended keys.
    int nextCode = 0x6000;
    for (const KnownSequence& known : KNOWN_SEQUENCES) {
        int code = key_defined(known.sequence);
        if (code <= 0) {
            if (code < 0) continue;  // a prefix of a longer known sequence: leave it be
            code = nextCode++;
            if (define_key(known.sequence, code) != OK) continue;
        }
        keyCodes_[code] = known.stroke;
    }
}

bool CursesTerminal::windowLargeEnough() const { return COLS >= SCREEN_COLUMNS && LINES >= SCREEN_ROWS; }

namespace {

// A text in lines of at most `width` characters, broken between words (a word longer than a line
// is broken where the line ends).
std::vector<std::string> WrappedLines(std::string_view text, int columns) {
    const auto width = std::size_t(std::max(columns, 1));
    std::vector<std::string> lines(1);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
        while (word.size() > width) {
            if (!lines.back().empty()) lines.emplace_back();
            lines.back() = word.substr(0, width);
            word.remove_prefix(width);
            lines.emplace_back();
        }
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
    }
    return lines;
}

}  // namespace

// The notice is wrapped to the window as it is now, each line written within it, so that a window
// narrower still shows it whole and nothing of an earlier notice stays.
void CursesTerminal::showTooSmallNotice(bool unsavedWork) {
    writeOut(writer_->handOver());
    clearok(curscr, TRUE);
    attrset(A_NORMAL);
    erase();
    int line = 0;
    for (const char* text :
         {"Please make this window at least 80 columns wide and 25 rows high.",
          unsavedWork ? "There are unsaved changes: enlarge the window and save them first." : "Ctrl-C quits."})
        for (const std::string& part : WrappedLines(text, COLS))
            if (line < LINES) mvaddnstr(line++, 0, part.c_str(), COLS);
    refresh();
    writer_->forget();
}

bool CursesTerminal::quitWhileTooSmall() {
    quit_ = !mayQuit_ || mayQuit_();
    if (!quit_) showTooSmallNotice(true);
    return quit_;
}

void CursesTerminal::setMonochrome(bool monochrome) { writer_->setMonochrome(monochrome); }

void CursesTerminal::putCell(int row, int column, VideoCell cell) {
    if (row < 0 || row >= size_.rows || column < 0 || column >= size_.columns) return;
    cells_[std::size_t(row * size_.columns + column)] = cell;
}

void CursesTerminal::putCells(int row, int column, std::span<const VideoCell> cells) {
    if (row < 0 || row >= size_.rows || column < 0 || column >= size_.columns) return;
    const auto count = std::min(cells.size(), std::size_t(size_.columns - column));
    std::copy_n(cells.begin(), count, cells_.begin() + row * size_.columns + column);
}

VideoCell CursesTerminal::cellAt(int row, int column) const {
    if (row < 0 || row >= size_.rows || column < 0 || column >= size_.columns) return {};
    return cells_[std::size_t(row * size_.columns + column)];
}

void CursesTerminal::setCursor(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
}

void CursesTerminal::setCursorShape(CursorShape shape) { cursorShape_ = shape; }

void CursesTerminal::update() {
    if (screen_ == nullptr) return;
    if (tooSmall_) return;
    // Writing the bottom-right cell scrolls a window of exactly this size on some terminals.
    writer_->setCornerScrolls(LINES == size_.rows && COLS == size_.columns && marginScrolls_);
    writer_->setWindowSize(LINES, COLS);
    writeOut(writer_->update(cells_, cursorRow_, cursorColumn_, cursorShape_));
}

KeyStroke CursesTerminal::readKey(bool& ended) {
    ended = false;
    if (!pending_.empty()) {
        KeyStroke stroke = pending_.front();
        pending_.pop_front();
        return stroke;
    }
    KeyStroke stroke;
    while (!fetchKey(true, stroke, ended))
        if (ended) return {};
    return stroke;
}

bool CursesTerminal::keyWaiting() {
    if (!pending_.empty()) return true;
    KeyStroke stroke;
    bool ended = false;
    if (!fetchKey(false, stroke, ended)) return false;
    pending_.push_back(stroke);
    return true;
}

// A wait for a key in short slices: a hang-up or termination ends it at once, and once it has lasted
// the idle time the idle hook is called, once.
int CursesTerminal::waitForCharacter(wint_t& character, bool& ended) {
    constexpr int SLICE_MILLISECONDS = 100;
    int waited = 0;
    bool idleTold = false;
    while (true) {
        if (EndingSignal() != 0) {
            ended = true;
            return ERR;
        }
        timeout(0);
        if (const int result = get_wch(&character); result != ERR) return result;
        pollfd input{inputFd_, POLLIN, 0};
        const int ready = poll(&input, 1, SLICE_MILLISECONDS);
        if (ready > 0) {
            timeout(-1);
            const int result = get_wch(&character);
            if (result == ERR && EndingSignal() != 0) ended = true;
            return result;
        }
        if (ready < 0) continue;  // a signal: a resize comes as a key, an ending signal is seen above
        waited += SLICE_MILLISECONDS;
        if (!idleTold && idleHook_ && waited >= idleMilliseconds_) {
            idleTold = true;
            idleHook_();
            update();
        }
    }
}

bool CursesTerminal::fetchKey(bool wait, KeyStroke& stroke, bool& ended) {
    if (screen_ == nullptr || quit_) {
        ended = true;
        return false;
    }
    update();
    wint_t character = 0;
    int result = ERR;
    if (wait) {
        result = waitForCharacter(character, ended);
        if (ended) return false;
    } else {
        timeout(0);
        result = get_wch(&character);
    }
    if (result == ERR) {
        ended = wait;  // a blocking read only fails when the input is gone
        return false;
    }
    if (result == KEY_CODE_YES) {
        if (character == KEY_RESIZE) {
            tooSmall_ = !windowLargeEnough();
            if (tooSmall_) {
                showTooSmallNotice();
                return false;
            }
            const bool resized = followWindow();
            clearScreen();
            update();
            // A key that does nothing wakes the program, which then draws at the new size.
            if (!resized) return false;
            stroke = bios::UNKNOWN;
            return true;
        }
        auto found = keyCodes_.find(int(character));
        stroke = found != keyCodes_.end() ? found->second : bios::UNKNOWN;
    } else {
        if (tooSmall_ && character == 3 && quitWhileTooSmall()) {
            ended = true;
            return false;
        }
        stroke = fromCharacter(character, wait);
    }
    // While the window is too small the notice stays and keys do nothing.
    return !tooSmall_;
}

void CursesTerminal::skipRestOfSequence(unsigned introducer) {
    timeout(0);
    wint_t character = 0;
    if (introducer == 'O') {
        get_wch(&character);
        return;
    }
    // A control sequence ends with a byte from '@' to '~'.
    while (get_wch(&character) == OK)
        if (character >= 0x40 && character <= 0x7E) return;
}

KeyStroke CursesTerminal::fromCharacter(unsigned character, bool wait) {
    switch (character) {
        case 8:
        case 127: return bios::BACKSPACE;  // terminals send DEL or Ctrl-H for Backspace
        case 9: return bios::TAB;
        case 13: return bios::ENTER;
        case 10: return bios::Ctrl('J');
        default: break;
    }
    if (character == 27) {
        // An Esc with more bytes right behind it is an Alt combination or a sequence this
        // program does not know: neither is a key of the PC keyboard.
        timeout(0);
        wint_t next = 0;
        const int result = get_wch(&next);
        timeout(wait ? -1 : 0);
        if (result == ERR) return bios::ESC;
        if (result == OK && (next == '[' || next == 'O')) skipRestOfSequence(next);
        return bios::UNKNOWN;
    }
    if (character < 32) return {std::uint8_t(character), 0};  // the console decides which mean anything
    const int code = charset::Cp437FromUnicode(char32_t(character));
    if (code < 0) return bios::UNTYPABLE;
    return bios::Typed(std::uint8_t(code));
}

void CursesTerminal::beep() {
    if (screen_ != nullptr) ::beep();
}

std::uint32_t CursesTerminal::ticks() {
    const long long now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // 1193182 / 65536 ticks a second.
    return std::uint32_t((now - startNanoseconds_) / 1000 * 1193182 / 65536 / 1000000);
}

}  // namespace platform
