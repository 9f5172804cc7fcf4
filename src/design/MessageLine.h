#pragma once
// The message line above the status line: a message or an error that the next key clears, a
// standing prompt that stays while its mode lasts, "Please wait..." at most once a key, and the
// "Recalculating" notice that gives the line back to what it showed before.
#include <string>

#include "shell/Forms.h"

namespace design {

class MessageLine {
public:
    explicit MessageLine(shell::Forms& forms) : forms_(forms) {}

    // A new key: its first error is shown, and it may ask the user to wait once.
    void startKey() {
        errorThisKey_ = false;
        pleaseWaitShown_ = false;
    }
    void show(const std::string& message, bool error, bool beep);
    // Only the first error of a key is shown.
    void error(const std::string& message);
    // A prompt that stays on the line, shown again after every key, until its mode ends.
    void showStanding(const std::string& text);
    void clear();
    // Clears the line only when it holds a standing prompt.
    void clearStanding() {
        if (standing_) clear();
    }
    void pleaseWait();
    // A text drawn on the line that is not a message: the next key does not clear it.
    void showPrompt(const std::string& text);
    // A question asked while its answer is read; the answer clears it.
    void ask(const std::string& question) { showPrompt(question); }
    // Recalculation's notice, and the line as it was before it.
    void showRecalculating();
    void restoreAfterRecalculating();

    bool shown() const { return shown_; }
    bool standing() const { return standing_; }
    bool errorThisKey() const { return errorThisKey_; }

    // The window's last line but one (line 23 of the 80x25 screen).
    int line() const { return forms_.Console().GetScreenSize().rows - 2; }

private:
    shell::Forms& forms_;
    bool shown_ = false;
    bool standing_ = false;
    bool errorThisKey_ = false;
    bool pleaseWaitShown_ = false;
    std::string last_;  // what the line showed before "Recalculating"
    bool lastError_ = false;
};

}  // namespace design
