#pragma once
// The screen as the reader of a test reads it: regions of a row in Unicode, so that line drawing
// stands as itself ("│", not "\xB3"), and the Design/Edit status line by its fields instead of by
// character positions.
#include <string>
#include <string_view>

#include "charset/CodePage437.h"

namespace testing_support {

// Columns `column` to `column + width - 1` of a screen row given in code page 437, as the
// terminal shows them.
inline std::string Shown(std::string_view row, int column = 0, int width = 80) {
    if (std::size_t(column) >= row.size()) return {};
    return charset::Utf8FromCp437(row.substr(std::size_t(column), std::size_t(width)));
}

// A text centred in a screen row of `width` columns (the extra blank, if any, at the right), as
// the screens centre their lines; characters are counted, not bytes.
inline std::string Centred(std::string_view text, int width = 80) {
    int characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const int left = (width - characters) / 2;
    return std::string(std::size_t(left), ' ') + std::string(text) +
           std::string(std::size_t(width - left - characters), ' ');
}

// The fields of the Design/Edit status line, each without the blanks around it.
struct StatusFields {
    std::string help;    // the help key's name and "-Help"
    std::string name;    // the spreadsheet's name, or "Working Copy"
    std::string view;    // "View: " and the name of the view shown, or nothing
    std::string mode;    // "Inserting" or "Replacing"
    std::string full;    // the figure and "% Full"
    std::string place;   // where the cursor is: "R12  C3", "R12", "Var #3"
    std::string row;     // "R12", or nothing
    std::string column;  // "C3", or nothing
};

inline std::string TrimmedField(std::string_view line, std::size_t from, std::size_t to) {
    if (from >= line.size()) return {};
    std::string_view field = line.substr(from, to - from);
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(field.substr(first, field.find_last_not_of(' ') - first + 1));
}

// The line as the status line lays it out: the help key from the left edge, the name from column
// 11 (up to the view's "View: " at column 26 when one is shown), the insert mode from 48, the
// "% Full" figure ending at 67, the cursor's place from 72 (columns counted from 0).
inline StatusFields StatusOf(std::string_view line) {
    StatusFields status;
    status.help = TrimmedField(line, 0, 11);
    const bool viewShown = line.substr(26, 6) == "View: ";
    status.name = TrimmedField(line, 11, viewShown ? 26 : 48);
    if (viewShown) status.view = TrimmedField(line, 26, 48);
    status.mode = TrimmedField(line, 48, 57);
    status.full = TrimmedField(line, 57, 68);
    status.place = TrimmedField(line, 72, 80);
    if (status.place.starts_with("R")) {
        status.row = TrimmedField(line, 72, 77);
        status.column = TrimmedField(line, 77, 80);
    }
    return status;
}

}  // namespace testing_support
