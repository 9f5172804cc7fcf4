/*
 * Turns a help context into a chain of full-screen pages, each read from its own file and shown
 * until an accepted key is pressed. ShowHelp picks the chain and ShowHelpPage draws one page. The
 * page's key and the missing_ flag together decide whether the next page follows, so both must be
 * current when a page returns.
 */
#include "shell/Help.h"

#include <algorithm>
#include <array>

#include "console/KeyCodes.h"

namespace shell {

std::string HelpTopic(int context) {
    switch (context) {
        case -3: return "MM";
        case -5: return "PR";
        case -8: return "GET";
        case -9: return "SAVE";
        case -1: return "RET";
        case -7: return "OXU";
        case 2:
        case 5: return "FOR";
        case 3: return "FMT";
        case 4:
        case 24: return "VIE";
        case 20: return "END";
        case 21:
        case 22:
        case 30: return "IR";
        case 25: return "TGT";
        case 28: return "CALK";
        case 29: return "QUIK";
        case 31: return "MOV";
        case 34: return "MOV2";
        case 32: return "KWD";
        case 33: return "KWD2";
        case 35: return "CHT";
        default: return "DE";
    }
}

// Takes the first place whose file opens with state Ok; a failed open moves on to the next. On
// true the record is left open for the caller to close. Directories are joined without a
// separator, so each must already end in one.
bool Help::OpenPage(const std::string& topic, FileRecord& record) {
    const std::string name = "TABU" + topic + ".HLP";
    std::vector<std::string> places{name};
    for (const std::string& directory : dataDirectories_) places.push_back(directory + name);
    for (const std::string& place : places) {
        if (!files_.OpenName(record, place) || record.FoundName.empty()) continue;
        files_.OpenFile(record);
        if (record.State == message::FileState::Ok) return true;
    }
    return false;
}

std::uint8_t Help::WaitForKey() {
    while (true) {
        const std::uint8_t key = console_.ReadKey();
        if (key == key::ESC || key == key::F10 || key == key::F1 || key == key::ENTER) return key;
    }
}

std::uint8_t Help::ShowHelpPage(const std::string& topic) {
    console_.SetCursorShape(console::CursorKind::Hidden);
    FileRecord record;
    // Blanks first, so whatever a short read leaves unfilled shows as spaces. The copy below takes
    // 25 * 80 = 2000 bytes, which the four records must cover.
    std::array<std::uint8_t, 4 * RECORD_BYTES> page{};
    page.fill(' ');
    const bool found = OpenPage(topic, record);
    if (found) {
        // A short or unreadable file shows whatever could be read.
        files_.ReadRecords(record, page.data(), 4, 0);
        files_.CloseFile(record);
    }
    // Set afresh for each page, since ShowHelp tests it right after the page returns.
    missing_ = !found;
    forms_.ClearForm(console::attr::HELP);
    if (missing_) {
        forms_.CentreLine(console::attr::HELP, "Cannot find Help file", 9);
        forms_.CentreLine(console::attr::HELP, prompts_[PromptText::Continue], 13);
        return WaitForKey();
    }
    // The page is 80x25 at the top left of the screen; a larger window is blank beyond it.
    auto& image = console_.Image();
    image.fill(' ', std::uint8_t(console::attr::FIELD));
    for (int row = 0; row < console::SCREEN_ROWS; ++row) {
        const auto first = page.begin() + row * console::SCREEN_COLUMNS;
        // The page advances 80 bytes a row, but the image by its own width, hence at(): row 2
        // starts at page byte 160.
        std::copy_n(first, console::SCREEN_COLUMNS, image.characters.begin() + image.at(row, 0));
        std::fill_n(image.attributes.begin() + image.at(row, 0), console::SCREEN_COLUMNS,
                    std::uint8_t(row < console::SCREEN_ROWS - 1 ? console::attr::HELP : console::attr::HELP_LAST_ROW));
    }
    console_.RefreshRows(0, image.rows - 1);
    return WaitForKey();
}

// Context 2 shows FOR, KWD, KWD2, MOV, MOV2; Esc or a missing page ends the chain early. F1, Enter
// and F10 all come back as F10.
std::uint8_t Help::ShowHelp(int context) {
    std::uint8_t key = ShowHelpPage(HelpTopic(context));
    const auto goOn = [&] { return key != key::ESC && !missing_; };
    if ((context == 2 || context == 5) && goOn()) {
        key = ShowHelpPage("KWD");
        if (goOn()) key = ShowHelpPage("KWD2");
    }
    const bool menuContext =
        context == -3 || context == -5 || context == -8 || context == -9 || context == -1 || context == -7;
    constexpr int CHART_CONTEXT = 35;  // the chart screen, where the cursor does not move
    if (!menuContext && context != CHART_CONTEXT && goOn()) {
        key = ShowHelpPage("MOV");
        if (goOn()) key = ShowHelpPage("MOV2");
    }
    return key == key::ESC ? key::ESC : key::F10;
}

}  // namespace shell
