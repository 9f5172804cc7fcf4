/*
 * Turns text, attribute indexes and key codes into terminal cells and back into key codes, and
 * sends bytes to the printer ports. Output takes two ways: WriteText and the legend go straight to
 * the terminal, while RefreshRectangle copies image_ there. Both translate characters and resolve
 * attributes only on the way out, so image_ keeps the program's own codes and indexes. The colour
 * set in activeSet_ decides every resolved attribute, so ConsoleInit has to choose it before the
 * first screen is drawn.
 */
#include "console/Console.h"

#include <algorithm>

#include "console/KeyCodes.h"
#include "console/KeyTables.h"

namespace console {
namespace {

constexpr platform::CursorShape HIDDEN_CURSOR{0x27, 7};
constexpr platform::CursorShape COLOUR_NORMAL{6, 7};
constexpr platform::CursorShape COLOUR_INSERT{4, 7};
constexpr platform::CursorShape MONO_NORMAL{11, 12};
constexpr platform::CursorShape MONO_INSERT{7, 12};

// One legend text, found by its key code. compactColumn replaces column when columnOffset_ is 1.
// F10 and Enter share a place, so when a legend names both, the later one covers the earlier.
struct LegendEntry {
    std::uint8_t code;
    int row;
    int column;
    int compactColumn;
    int attribute;
    std::string text;
};

const std::vector<LegendEntry>& LegendEntries() {
    // Built on the first call, so KeyName runs then and not during static initialisation.
    static const std::vector<LegendEntry> entries = {
        {key::F10, 24, 68, 27, attr::LEGEND, "F10-Continue"},
        {key::ENTER_SYMBOL, 24, 68, 27, attr::LEGEND, KeyName(key::ENTER_SYMBOL) + " Continue"},
        {key::F1, 24, 0, 0, attr::LEGEND, "F1-Help      "},
        {key::ESC, 24, 33, 12, attr::LEGEND, "Esc-Main Menu"},
    };
    return entries;
}

}  // namespace

void Console::ConsoleInit() {
    SetCursorShape(CursorKind::Hidden);
    if (!terminal_.colourDisplay()) {
        // The equivalent of a monochrome adapter: no colours whatever the configuration says.
        cursorNormal_ = MONO_NORMAL;
        cursorInsert_ = MONO_INSERT;
        // ConfigItem reads the same config_, so its callers see the forced flag too.
        config_.SetColourFlag(COLOUR_FLAG_NO_COLOUR);
        colourCycling_ = false;
        SelectColourSet(MONOCHROME_SET);
        return;
    }
    cursorNormal_ = COLOUR_NORMAL;
    cursorInsert_ = COLOUR_INSERT;
    colourCycling_ = config_.ColourFlag() != COLOUR_FLAG_NO_COLOUR;
    colourSetNumber_ = 1;
    SelectColourSet(colourCycling_ ? colourSetNumber_ : MONOCHROME_SET);
}

void Console::ConsoleRestore() {
    terminal_.setCursorShape(cursorNormal_);
    // The set has to change before the clearing, because ClearScreen resolves its attribute
    // through the active set.
    SelectColourSet(MONOCHROME_SET);
    ClearScreen(attr::FIELD);
    SetCursor(0, 0);
    terminal_.update();
}

// Keeps activeSet_ and the terminal's monochrome state in step. Nothing is redrawn here: cells
// already sent were resolved through the earlier set.
void Console::SelectColourSet(int set) {
    activeSet_ = set;
    terminal_.setMonochrome(set == MONOCHROME_SET);
}

namespace {
std::uint8_t ShownAttribute(const ColourSet& set, int attributeIndex) {
    // The mask drops the SUBSTITUTE bit, so 0x83 becomes 3, the legend's index. An index beyond
    // the set's last falls back to FIELD instead of reading past the end.
    const int index = attributeIndex & 0x3F;
    return set[index <= HIGHEST_ATTRIBUTE_INDEX ? index : attr::FIELD];
}
}  // namespace

std::uint8_t Console::DisplayAttribute(int attributeIndex) const {
    return ShownAttribute(ColourSetBytes(activeSet_), attributeIndex);
}

// Takes an attribute already resolved by DisplayAttribute, not an index, but a character still in
// the program's own code.
void Console::PutCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    terminal_.putCell(row, column, {DisplayCode(character), attribute});
}

// Each screen starts by clearing: it starts at the window's size as it is then.
void Console::ClearScreen(int attributeIndex) {
    // Must come before the loops, which run to the image's size. Only a change of size blanks
    // image_; otherwise it keeps its old contents, and a later refresh would show them again.
    FollowWindowSize();
    const std::uint8_t attribute = DisplayAttribute(attributeIndex);
    for (int row = 0; row < image_.rows; ++row)
        for (int column = 0; column < image_.columns; ++column) PutCell(row, column, ' ', attribute);
    terminal_.setBorder(attribute >> 4);
    // The legend's row has just been blanked. If the codes were kept, SetLegend with the same list
    // would return early and the row would stay empty.
    legend_.clear();
}

// Leaves image_ untouched, so a later refresh of these cells replaces the text. Text running past
// the right edge is cut: 10 characters at column 75 of 80 show 5. A start outside the screen drops
// the whole text.
void Console::WriteText(std::string_view text, int attribute, int column, int row) {
    column += columnOffset_;
    if (row < 0 || row >= image_.rows || column >= image_.columns || column < 0) return;
    const std::uint8_t shown = DisplayAttribute(attribute);
    const bool substitute = (attribute & attr::SUBSTITUTE) != 0;
    const int count = std::min<int>(int(text.size()), image_.columns - column);
    for (int i = 0; i < count; ++i) {
        auto character = static_cast<std::uint8_t>(text[i]);
        if (substitute) character = SubstituteCode(character);
        PutCell(row, column + i, character, shown);
    }
}

void Console::RefreshRectangle(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image_.columns - 1);
    bottom = std::min(bottom, image_.rows - 1);
    // The whole grid goes through here on most keys: the colour set is looked up once.
    const ColourSet& set = ColourSetBytes(activeSet_);
    // Holds one row at a time, so image_ must be no wider than MAX_SCREEN_COLUMNS.
    std::array<platform::VideoCell, platform::MAX_SCREEN_COLUMNS> cells;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const int at = image_.at(row, column);
            cells[std::size_t(column - left)] = {DisplayCode(image_.characters[at]),
                                                 ShownAttribute(set, image_.attributes[at])};
        }
        // With left beyond right the count would be negative and turn huge as a size_t; left 85
        // and right 79 give -5, raised to 0.
        terminal_.putCells(row, left, std::span(cells.data(), std::size_t(std::max(right - left + 1, 0))));
    }
}

void Console::RefreshRows(int top, int bottom) { RefreshRectangle(0, top, image_.columns - 1, bottom); }

bool Console::FollowWindowSize() {
    const ScreenSize window = terminal_.size();
    // Each dimension has its own minimum: a window of 100 by 20 gives an image of 100 by 25.
    const ScreenSize size{std::max(window.columns, SCREEN_COLUMNS), std::max(window.rows, SCREEN_ROWS)};
    if (size == GetScreenSize()) return false;
    image_.resize(size);
    return true;
}

void Console::SetCursor(int row, int column) { terminal_.setCursor(row, column + columnOffset_); }

void Console::SetCursorShape(CursorKind kind) {
    switch (kind) {
        case CursorKind::Hidden: terminal_.setCursorShape(HIDDEN_CURSOR); break;
        case CursorKind::Insert: terminal_.setCursorShape(cursorInsert_); break;
        default: terminal_.setCursorShape(cursorNormal_); break;
    }
}

std::uint8_t Console::ReadKey() {
    while (true) {
        // After the end the terminal is not read again; every further call answers Esc at once.
        if (inputEnded_) return key::ESC;
        bool ended = false;
        const platform::KeyStroke stroke = terminal_.readKey(ended);
        if (ended) {
            inputEnded_ = true;
            return key::ESC;
        }
        const std::uint8_t code = InternalKeyCode(stroke);
        if (code != key::UNTYPABLE) return code;
        // Not dropped without a word: the refusal is said where the screen says such things.
        Beep();
        if (untypable_) untypable_();
    }
}

bool Console::KeyWaiting() {
    terminal_.update();
    // The test of inputEnded_ also ends FlushKeyboard's loop, as ReadKey would go on answering
    // Esc.
    return !inputEnded_ && terminal_.keyWaiting();
}

void Console::FlushKeyboard() {
    while (KeyWaiting()) ReadKey();
}

void Console::Beep() {
    terminal_.update();
    terminal_.beep();
}

void Console::SetLegend(const std::vector<std::uint8_t>& codes) {
    // The same codes cost no redraw. An empty list is only remembered: the row's cells stay as
    // they are.
    if (codes == legend_) return;
    legend_ = codes;
    if (!legend_.empty()) DrawLegend();
}

void Console::DrawLegend() {
    const std::uint8_t blankAttribute = DisplayAttribute(attr::LEGEND);
    for (int column = 0; column < SCREEN_COLUMNS; ++column) PutCell(LEGEND_ROW, column, ' ', blankAttribute);
    for (std::uint8_t code : legend_) {
        const auto& entries = LegendEntries();
        auto entry =
            std::find_if(entries.begin(), entries.end(), [code](const LegendEntry& e) { return e.code == code; });
        if (entry == entries.end()) continue;
        const int column = columnOffset_ == 1 ? entry->compactColumn : entry->column;
        WriteText(entry->text, entry->attribute, column, entry->row);
    }
}

bool Console::NextColourSet() {
    if (!colourCycling_) return false;
    // Runs 1 to 7 and round again: 3 gives 4, and 7 gives 7 % 7 + 1 = 1.
    colourSetNumber_ = colourSetNumber_ % 7 + 1;
    SelectColourSet(colourSetNumber_);
    terminal_.setBorder(ColourSetBytes(activeSet_)[0]);
    // The legend is not in image_, so a refresh cannot recolour it. The other cells are left for
    // the caller to refresh.
    if (!legend_.empty()) DrawLegend();
    return true;
}

// Single-byte items come back as a text of length 1, even when the byte is 0, so test the length
// and not for a terminator.
std::string Console::ConfigItem(int item, std::string_view callerText) {
    namespace ci = config_item;
    switch (item) {
        // The variant number limits how many header bytes are given: variant 1 gives one, variant
        // 3 all three.
        case ci::HEADER: return config_.HeaderBytes().substr(0, std::min<int>(config_.Variant(), 3));
        case ci::WORK_DRIVE: return config_.WorkDrive();
        case ci::COLOUR_FLAG: return std::string(1, char(config_.ColourFlag()));
        case ci::PRINTER_PORT: return config_.PrinterPort();
        case ci::DISPLAY_TEXT: {
            std::string text(callerText);
            if (!text.empty()) text[0] = char(DisplayCode(static_cast<std::uint8_t>(text[0])));
            return text;
        }
        case ci::TITLE_LINE_1: return config_.TitleLine(1);
        case ci::TITLE_LINE_2: return config_.TitleLine(2);
        case ci::VERSION_TEXT: return config_.VersionText();
        // Asking for this item changes the colour set; the answer is 1 when it moved on and 0 when
        // cycling is off.
        case ci::NEXT_COLOUR_SET: return std::string(1, char(NextColourSet() ? 1 : 0));
        case ci::MACHINE_TYPE: return std::string(1, char(config_.MachineType()));
        default: return {};  // item 9 and every unknown item: an empty text
    }
}

platform::Port* Console::PortOf(int deviceCode) {
    if (devices_ == nullptr) return nullptr;
    // Read anew on each call, so a rewritten serial field applies from the next lookup.
    const SerialSettingBytes settings = config_.SerialSettings();
    const platform::SerialSettings serial{settings[0] == 1, settings[2]};
    return devices_->port(deviceCode, serial);
}

// Retries until the byte is sent, the port fails or the time is up. The caller supplies start, so
// all bytes of one character's sequence share one limit of 546 ticks. The unsigned difference
// survives a wrap: from 0xFFFFFFF0 to 0x10 is 32 ticks.
bool Console::SendWithTimeout(platform::Port& port, std::uint8_t byte, std::uint32_t start) {
    while (true) {
        // A serial printer that sent XOFF is waited for until it sends XON.
        constexpr int XON = 0x11, XOFF = 0x13, WAIT_MS = 50;
        if (port.isSerial() && config_.SerialSettings()[3] == 1 && port.received(0) == XOFF)
            while (port.received(WAIT_MS) != XON) {}
        const platform::PortResult result = port.send(byte);
        if (result == platform::PortResult::Sent) return true;
        if (result == platform::PortResult::Failed) return false;
        // The clock only counts up, so the 30 seconds hold across any hour and any wrap.
        if (std::uint32_t(Ticks() - start) >= PORT_TIMEOUT_TICKS) return false;
    }
}

int Console::PortWrite(std::uint8_t character, int deviceCode, bool raw) {
    platform::Port* port = PortOf(deviceCode);
    if (port == nullptr) return PORT_NOT_A_PORT;
    const std::uint32_t start = Ticks();
    const auto description = config_.PrinterDescriptionBytes();
    const std::uint8_t single = description[character];
    if (raw || single != 0) return SendWithTimeout(*port, raw ? character : single, start) ? PORT_SENT : PORT_FAILED;
    // An offset byte of 10 puts the count at 266; a count of 3 then sends bytes 267 to 269. In the
    // shipped description character 0 leads to a count of 0, so nothing is sent and the result is
    // still PORT_SENT.
    const int sequence = 256 + description[std::size_t(256 + character)];
    const int count = description[std::size_t(std::min(sequence, 511))];
    // The second condition keeps a long count inside the 512 bytes: offset 250 with count 9 sends
    // only bytes 507 to 511.
    for (int i = 1; i <= count && sequence + i < 512; ++i)
        if (!SendWithTimeout(*port, description[std::size_t(sequence + i)], start)) return PORT_FAILED;
    return PORT_SENT;
}

int Console::PortReady(int deviceCode) {
    platform::Port* port = PortOf(deviceCode);
    if (port == nullptr) return PORT_NOT_A_PORT;
    return port->ready() ? PORT_SENT : PORT_FAILED;
}

}  // namespace console
