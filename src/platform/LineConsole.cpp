#include "platform/LineConsole.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include <string>

#include "charset/CodePage437.h"

namespace platform {
namespace {

constexpr int ESC = 27;
constexpr int ENTER = 13;
constexpr int BACKSPACE = 8;
constexpr int DELETE = 127;
constexpr int CTRL_C = 3;
constexpr int CTRL_D = 4;
// A lone Esc is a key; Esc followed at once by more bytes is a terminal's key sequence.
constexpr int SEQUENCE_GAP_MS = 30;

}  // namespace

TtyLineConsole::TtyLineConsole() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    // Keys one at a time, echoed by the program only when they are accepted; Ctrl-C is read as a key
    // so that the terminal is always given back as it was found.
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG));
    raw.c_iflag &= tcflag_t(~ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
}

TtyLineConsole::~TtyLineConsole() {
    if (raw_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

int TtyLineConsole::ReadByte(int waitMs) {
    if (waitMs >= 0) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        if (poll(&ready, 1, waitMs) <= 0) return LINE_END_OF_INPUT;
    }
    unsigned char byte = 0;
    while (true) {
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        return LINE_END_OF_INPUT;
    }
}

int TtyLineConsole::ReadUtf8Rest(int lead) {
    std::string bytes(1, char(lead));
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    for (int i = 0; i < more; ++i) {
        const int next = ReadByte(SEQUENCE_GAP_MS);
        if (next == LINE_END_OF_INPUT) break;
        bytes.push_back(char(next));
    }
    const std::string code = charset::Cp437FromUtf8(bytes);
    return code.size() == 1 ? static_cast<unsigned char>(code[0]) : 0;
}

int TtyLineConsole::ReadKey() {
    while (true) {
        const int byte = ReadByte(-1);
        if (byte == LINE_END_OF_INPUT || byte == CTRL_C || byte == CTRL_D) return LINE_END_OF_INPUT;
        if (byte == '\n' || byte == '\r') return ENTER;
        if (byte == DELETE || byte == BACKSPACE) return BACKSPACE;
        if (byte == ESC) {
            if (ReadByte(SEQUENCE_GAP_MS) == LINE_END_OF_INPUT) return ESC;
            while (ReadByte(SEQUENCE_GAP_MS) != LINE_END_OF_INPUT) {}  // an arrow or function key: nothing here
            continue;
        }
        if (byte >= 0x80) {
            if (const int code = ReadUtf8Rest(byte); code != 0) return code;
            continue;
        }
        return byte;
    }
}

void TtyLineConsole::Write(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out.push_back(c);
        else
            charset::AppendUtf8(out, charset::UnicodeFromCp437(byte));
    }
    for (std::size_t done = 0; done < out.size();) {
        const ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

}  // namespace platform
