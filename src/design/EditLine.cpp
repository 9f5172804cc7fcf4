/*
 * Applies single keys to the text of an entry. Typing works on a copy that replaces the text only
 * when it fits the limit, so a refused character leaves text, position and changed flag as they
 * were.
 */
#include "design/EditLine.h"

#include "console/KeyCodes.h"

namespace design {

bool EditLine::type(char character, int limit) {
    std::string edited = text;
    // The typing cursor may stand past the end: "ab" with position 4 is filled up to "ab  " first.
    if (position > int(edited.size())) edited.resize(std::size_t(position), ' ');
    if (inserting || position == int(edited.size()))
        edited.insert(std::size_t(position), 1, character);
    else
        edited[std::size_t(position)] = character;
    if (int(edited.size()) > limit) return false;
    text = std::move(edited);
    ++position;
    changed = true;
    return true;
}

void EditLine::erase(std::uint8_t key) {
    if (key == key::F6) {
        text.clear();
        position = 0;
        changed = true;
        return;
    }
    if (key == key::BACKSPACE) {
        if (position == 0) return;
        --position;
        changed = true;  // even past the text's end, where nothing is left to delete
    } else if (position >= int(text.size())) {
        return;
    }
    if (position < int(text.size())) {
        text.erase(std::size_t(position), 1);
        changed = true;
    }
}

}  // namespace design
