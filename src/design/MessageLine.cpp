/*
 * Draws texts centred on one screen line and remembers the last message well enough to redraw it.
 * Messages, errors and standing prompts go through show(), which records text and colour;
 * pleaseWait() and showPrompt() bypass that record, so restoreAfterRecalculating() never brings
 * their texts back. error() and pleaseWait() each act once until startKey() resets their flags.
 */
#include "design/MessageLine.h"

#include "message/Messages.h"

namespace design {

void MessageLine::show(const std::string& message, bool error, bool beep) {
    standing_ = false;
    if (beep) forms_.Console().Beep();
    forms_.CentreLine(error ? console::attr::ERROR : console::attr::FIELD, message, line());
    shown_ = true;
    last_ = message;
    lastError_ = error;
}

void MessageLine::error(const std::string& message) {
    if (errorThisKey_) return;
    errorThisKey_ = true;
    show(message, true, true);
}

void MessageLine::showStanding(const std::string& text) {
    show(text, false, false);
    // Set after show(), which resets the flag for every message.
    standing_ = true;
}

void MessageLine::clear() {
    forms_.CentreLine(console::attr::FIELD, "", line());
    shown_ = false;
    standing_ = false;
    last_.clear();
}

void MessageLine::pleaseWait() {
    if (pleaseWaitShown_) return;
    pleaseWaitShown_ = true;
    // Not a message to put back after "Recalculating": the work it announces is then over.
    forms_.CentreLine(console::attr::FIELD, message::text::PLEASE_WAIT, line());
    shown_ = true;
    forms_.Console().UpdateScreen();
}

void MessageLine::showPrompt(const std::string& text) { forms_.CentreLine(console::attr::FIELD, text, line()); }

void MessageLine::showRecalculating() {
    // show() overwrites both fields, so the earlier message is saved here and put back for
    // restoreAfterRecalculating() to redraw in its own colour.
    const std::string before = last_;
    const bool beforeError = lastError_;
    show(message::text::RECALCULATING, false, false);
    forms_.Console().UpdateScreen();
    last_ = before;
    lastError_ = beforeError;
}

void MessageLine::restoreAfterRecalculating() {
    if (last_.empty()) {
        forms_.CentreLine(console::attr::FIELD, "", line());
        shown_ = false;
    } else {
        forms_.CentreLine(lastError_ ? console::attr::ERROR : console::attr::FIELD, last_, line());
    }
}

}  // namespace design
