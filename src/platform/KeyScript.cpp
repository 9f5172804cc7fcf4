/*
 * Turns a script of key presses, written as text, into the list of keystrokes it stands for. One
 * pass moves a single index through the text: blanks and commas separate, "#" skips to the end of
 * the line, quoted text gives a keystroke per character, and other words are looked up by name or
 * read as an Alt code. The first mistake ends the pass with an error message, and the keys read
 * before it stay in the result.
 */
#include "platform/KeyScript.h"

#include <cctype>
#include <charconv>
#include <map>

#include "platform/BiosKeys.h"
#include "charset/CodePage437.h"

namespace platform {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast matters: tolower is undefined for the negative values a plain char can hold.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::map<std::string, KeyStroke> NamedKeys() {
    // clang-format off
    std::map<std::string, KeyStroke> keys = {
        {"esc", bios::ESC},         {"enter", bios::ENTER},       {"tab", bios::TAB},
        {"shift-tab", bios::SHIFT_TAB}, {"backspace", bios::BACKSPACE}, {"space", {' ', 0x39}},
        {"home", bios::HOME},       {"end", bios::END},           {"pgup", bios::PGUP},
        {"pgdn", bios::PGDN},       {"up", bios::UP},             {"down", bios::DOWN},
        {"left", bios::LEFT},       {"right", bios::RIGHT},       {"ins", bios::INS},
        {"del", bios::DEL},         {"ctrl-left", bios::CTRL_LEFT}, {"ctrl-right", bios::CTRL_RIGHT},
        {"ctrl-home", bios::CTRL_HOME}, {"ctrl-end", bios::CTRL_END}, {"ctrl-pgup", bios::CTRL_PGUP},
        {"ctrl-pgdn", bios::CTRL_PGDN}, {"f11", bios::F11},       {"f12", bios::F12},
    };
    // clang-format on
    for (int n = 1; n <= 10; ++n) {
        const std::string number = std::to_string(n);
        keys["f" + number] = bios::F(n);
        keys["shift-f" + number] = bios::ShiftF(n);
        keys["ctrl-f" + number] = bios::CtrlF(n);
        keys["alt-f" + number] = bios::AltF(n);
    }
    // Names are stored in lower case because words are lowered before the lookup, so "Ctrl-A"
    // finds "ctrl-a".
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string lower(1, char(std::tolower(letter)));
        keys["ctrl-" + lower] = bios::Ctrl(letter);
        keys["alt-" + lower] = bios::Alt(letter);
    }
    return keys;
}

// "Alt+179": a character code entered with Alt and the numeric keypad.
bool ParseKeypadCode(std::string_view word, KeyStroke& key) {
    if (word.size() < 5 || Lower(word.substr(0, 4)) != "alt+") return false;
    unsigned value = 0;
    auto digits = word.substr(4);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must fill the rest of the word and fit a byte: "alt+179" gives 179, while
    // "alt+256" and "alt+17x" are refused.
    if (error != std::errc() || end != digits.data() + digits.size() || value > 255) return false;
    key = bios::Typed(std::uint8_t(value));
    return true;
}

// On entry i is at the opening quote; on success it is just past the closing one. A backslash
// makes the next character literal, so \" does not end the text.
bool ParseQuoted(std::string_view script, std::size_t& i, std::vector<KeyStroke>& keys) {
    std::string utf8;
    for (++i; i < script.size() && script[i] != '"'; ++i) {
        if (script[i] == '\\' && i + 1 < script.size()) ++i;
        utf8 += script[i];
    }
    if (i >= script.size()) return false;
    ++i;
    // Converted only once complete, since a character may take several UTF-8 bytes.
    for (unsigned char c : charset::Cp437FromUtf8(utf8)) keys.push_back(bios::Typed(c));
    return true;
}

}  // namespace

KeyScriptResult ParseKeyScript(std::string_view script) {
    const auto named = NamedKeys();
    KeyScriptResult result;
    std::size_t i = 0;
    while (i < script.size()) {
        const char c = script[i];
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
        } else if (c == '#') {
            while (i < script.size() && script[i] != '\n') ++i;
        } else if (c == '"') {
            if (!ParseQuoted(script, i, result.keys)) {
                result.error = "unterminated quoted text";
                return result;
            }
        } else {
            std::size_t start = i;
            // A quote ends a word but "#" does not: enter"ab" is a key and then text, while up#x
            // is one unknown word.
            while (i < script.size() && !std::isspace(static_cast<unsigned char>(script[i])) && script[i] != ',' &&
                   script[i] != '"')
                ++i;
            const std::string_view word = script.substr(start, i - start);
            KeyStroke key;
            if (auto found = named.find(Lower(word)); found != named.end()) {
                result.keys.push_back(found->second);
            } else if (ParseKeypadCode(word, key)) {
                result.keys.push_back(key);
            } else {
                result.error = "unknown key name: " + std::string(word);
                return result;
            }
        }
    }
    return result;
}

}  // namespace platform
