#pragma once
// Key scripts: readable key names (F10, Esc, Shift-F4, Ctrl-Left, Alt+179 for a character typed on
// the numeric keypad) and text in double quotes, separated by blanks or commas; "#" starts a
// comment that runs to the end of the line.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Terminal.h"

namespace platform {

struct KeyScriptResult {
    std::vector<KeyStroke> keys;
    std::string error;  // empty when the whole script was understood
};

KeyScriptResult ParseKeyScript(std::string_view script);

}  // namespace platform
