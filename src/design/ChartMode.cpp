/*
 * Builds a chart from the lines the cursor stands for and shows it over the whole window. Start
 * picks the lines and makes `chart_` once; drawing, printing and saving all work from that copy
 * and the current `style_`, so changing the style does not read the sheet again. Print and SaveSvg
 * leave their outcome in `said_`, which Draw shows in place of the key list until another key
 * clears it.
 */
#include "design/ChartMode.h"

#include <algorithm>
#include <cctype>

#include "charset/CodePage437.h"
#include "design/ModeParts.h"
#include "message/Messages.h"
#include "platform/FileSystem.h"

namespace design {
namespace {

// The keys of the chart screen, on its last line.
constexpr const char* KEYS_LINE = "Esc: back   B: bars   L: lines   P: print   S: save as SVG   F1: help";
// A printed chart: as wide as the design's page, and as tall as most of one.
constexpr int PRINTED_WIDTH = 80;
constexpr int PRINTED_LINES = 40;

}  // namespace

// Each byte of the title that is not alphanumeric becomes "_", so "Net sales" gives "Net_sales"
// and the title cannot add a folder or extension. The sheet's stem ends at its first dot: "Q1.2.X"
// gives "Q1".
std::string ChartFileName(const std::string& sheetName, const std::string& title) {
    std::string word;
    for (const char c : title) word += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    if (word.empty()) word = "chart";
    if (sheetName.empty()) return "CHART-" + word + ".svg";
    std::string stem = platform::BaseName(sheetName);
    stem = stem.substr(0, stem.find('.'));
    return platform::DirectoryOf(sheetName) + stem + "-" + word + ".svg";
}

// Expects `lines` and `title` empty, as Start passes them: rows are appended and the view's limit
// counts what is already there. A shown view decides first, whatever heading the cursor is on. For
// a column or a single row the title stays empty.
bool ChartMode::ChooseLines(chart::Along& along, std::vector<int>& lines, std::string& title) const {
    const model::Worksheet& sheet = Sheet();
    const Cursor& cursor = parts_.cursor;
    along = chart::Along::Row;
    if (cursor.viewShown()) {
        // The view's rows, as many as a chart takes.
        for (int p = 1; p <= sheet.order.shownRows && int(lines.size()) < chart::MOST_LINES; ++p)
            if (const int row = sheet.order.rowAt[std::size_t(p)]; row <= sheet.rowCount && !sheet.rows[row].isFill())
                lines.push_back(row);
        title = sheet.views[std::size_t(sheet.currentView)].name();
        return !lines.empty();
    }
    if (cursor.place == Place::ColumnHeading || cursor.place == Place::ColumnStrip) {
        if (cursor.columnNumber() > sheet.columnCount) return false;
        along = chart::Along::Column;
        lines.push_back(cursor.columnNumber());
        return true;
    }
    if (!cursor.onRow() || cursor.rowNumber() > sheet.rowCount || sheet.rows[std::size_t(cursor.rowNumber())].isFill())
        return false;
    const int row = cursor.rowNumber();
    lines = chart::RowsCharted(sheet, row);
    // The row names the chart only when it stands for others: row 7 charted as rows 3 to 5 gives
    // its name as the title, row 7 charted alone does not.
    if (lines.size() > 1 || lines.front() != row) title = chart::LineName(sheet, chart::Along::Row, row);
    return true;
}

// The entry is stored first so that the chart is made from the sheet with it. `style_` is not
// reset, so the chart opens in the style last chosen.
void ChartMode::Start() {
    if (!host_.StoreEntry()) return;
    chart::Along along = chart::Along::Row;
    std::vector<int> lines;
    std::string title;
    if (!ChooseLines(along, lines, title)) return Error(message::text::CHART_NOT_HERE);
    chart_ = chart::MakeChart(Sheet(), along, lines, title);
    said_.clear();
    host_.Activate(*this);
}

void ChartMode::End() {
    if (!active()) return;
    host_.Deactivate(*this);
    parts_.message.clear();
    host_.RedrawScreen();
}

bool ChartMode::Key(std::uint8_t key) {
    switch (key) {
        case key::ESC:
        case key::SHIFT_F5: End(); return true;
        // Returns before `said_` is cleared, so asking for help keeps the last message.
        case key::F1: return false;  // the editor's help, by the mode's context
        default: break;
    }
    said_.clear();
    switch (std::toupper(key)) {
        case 'B': style_ = chart::Style::Bars; break;
        case 'L': style_ = chart::Style::Lines; break;
        case 'P': Print(); break;
        case 'S': SaveSvg(); break;
        default: break;  // the chart stays: no other key works here
    }
    return true;
}

bool ChartMode::Draw() {
    console::Console& console = parts_.console;
    const console::ScreenSize size = console.GetScreenSize();
    console.SetCursorShape(console::CursorKind::Hidden);
    // One row fewer than the screen, since the last one holds the keys or the message.
    const std::vector<std::string> lines = chart::DrawText(chart_, style_, size.columns, size.rows - 1);
    for (int row = 0; row < int(lines.size()); ++row)
        console.WriteText(lines[std::size_t(row)], console::attr::FIELD | console::attr::SUBSTITUTE, 0, row);
    std::string keys = said_.empty() ? KEYS_LINE : said_;
    keys.resize(std::size_t(size.columns), ' ');
    console.WriteText(keys, console::attr::LEGEND, 0, size.rows - 1);
    return true;
}

void ChartMode::Print() {
    // Drawn anew at the page's size, independent of the window. Success leaves `said_` empty, so
    // the key list comes back.
    if (!host_.PrintLines(chart::DrawText(chart_, style_, PRINTED_WIDTH, PRINTED_LINES)))
        said_ = message::text::CHART_NOT_PRINTED;
}

void ChartMode::SaveSvg() {
    const std::string name = ChartFileName(host_.SheetName(), chart_.title);
    const std::string svg = chart::DrawSvg(chart_, style_);
    // Only the file system gets the name as UTF-8; the message below keeps the code page 437 form
    // that the console shows.
    const platform::FsError error =
        platform::ReplaceWholeFile(charset::Utf8FromCp437(name), std::vector<std::uint8_t>(svg.begin(), svg.end()));
    said_ = error == platform::FsError::None ? std::string(message::text::CHART_SAVED) + name
                                             : std::string(message::text::CHART_NOT_SAVED) + name;
}

}  // namespace design
