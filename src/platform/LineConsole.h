#pragma once
// A plain line-oriented console, for setup: text goes out as it is written, keys come in one at a
// time without echo. No screen handling.
#include <string_view>

#include <termios.h>

namespace platform {

inline constexpr int LINE_END_OF_INPUT = -1;

class LineConsole {
public:
    virtual ~LineConsole() = default;
    // The next key as a code page 437 byte (Enter is 13, Esc 27, Backspace 8), or
    // LINE_END_OF_INPUT when no more input will come.
    virtual int ReadKey() = 0;
    // Code page 437 text with CR LF line ends.
    virtual void Write(std::string_view text) = 0;
};

// The terminal the program was started from, or plain standard input and output.
class TtyLineConsole final : public LineConsole {
public:
    TtyLineConsole();
    ~TtyLineConsole() override;
    TtyLineConsole(const TtyLineConsole&) = delete;
    TtyLineConsole& operator=(const TtyLineConsole&) = delete;

    int ReadKey() override;
    void Write(std::string_view text) override;

private:
    int ReadByte(int waitMs);
    int ReadUtf8Rest(int lead);

    bool raw_ = false;
    termios saved_{};
};

}  // namespace platform
