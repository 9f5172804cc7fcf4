/*
 * Builds the prompts with a two-byte placeholder for each key and later swaps in the key names
 * from the console. The constructor stores the raw form, so ExpandPlaceholders must run before a
 * prompt is shown.
 */
#include "shell/PromptTexts.h"

#include "console/KeyCodes.h"
#include "console/KeyTables.h"

namespace shell {
namespace {

std::string Placeholder(std::uint8_t keyCode) { return {char(176), char(keyCode)}; }

}  // namespace

std::string ExpandPlaceholders(const std::string& text) {
    std::string expanded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A 176 in last place has no key code after it and is copied unchanged. Otherwise ++i
        // consumes the code as well, so a code that is itself 176 does not start another
        // placeholder.
        if (static_cast<std::uint8_t>(text[i]) == 176 && i + 1 < text.size()) {
            expanded += console::KeyName(static_cast<std::uint8_t>(text[++i]));
        } else {
            expanded += text[i];
        }
    }
    return expanded;
}

PromptTexts::PromptTexts()
    : texts_{
          "Press " + Placeholder(key::ESC) + " to stop printing and return to Main Menu",
          "Press " + Placeholder(key::ESC) + " to cancel this operation",
          "Press " + Placeholder(key::ENTER_SYMBOL) + " to continue printing",
          "Press " + Placeholder(key::ENTER_SYMBOL) + " to continue",
          "Type a calculation, then press " + Placeholder(key::ENTER_SYMBOL),
          "Type a target value, then press " + Placeholder(key::F10),
          "Move to the value to solve for, then press " + Placeholder(key::F10),
          "To show entire spreadsheet, press " + Placeholder(key::F3),
      } {}

void PromptTexts::ExpandPlaceholders() {
    // The shell:: is needed because the member of the same name hides the free function here.
    for (std::string& text : texts_) text = shell::ExpandPlaceholders(text);
}

}  // namespace shell
