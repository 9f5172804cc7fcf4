#pragma once
// The entry under the cursor as it is being typed: its text, where the typing cursor is in it,
// whether it was changed since it was loaded, and whether typing inserts or replaces.
#include <cstdint>
#include <string>

namespace design {

class EditLine {
public:
    std::string text;
    int position = 0;
    bool changed = false;
    bool inserting = false;

    // The entry as the sheet holds it: nothing typed yet.
    void load(std::string entry) {
        text = std::move(entry);
        position = 0;
        changed = false;
    }
    // An entry put in for the user (quick entry's next one, the calculator's result): stored as
    // if it were typed.
    void offer(std::string entry) {
        text = std::move(entry);
        position = 0;
        changed = true;
    }
    // A character at the typing cursor, inserted or over the one there; false (and nothing
    // changed) when the entry would grow beyond `limit` characters.
    bool type(char character, int limit);
    // Del, Backspace, or F6 (the whole entry).
    void erase(std::uint8_t key);
    void home() { position = 0; }
    void end() { position = int(text.size()); }
};

}  // namespace design
