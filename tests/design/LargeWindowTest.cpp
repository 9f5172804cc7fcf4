// Design/Edit on a window larger than 80x25: the grid takes every line but the message and status
// lines, which are the window's last two, and every column up to its right edge; menus and help
// keep their 80x25 layout at the top left; the sheet itself is what the same entries make at 80x25.
#include <gtest/gtest.h>

#include <string>

#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

using testing_support::ScriptedRun;

// A table of 120 rows ("Row1"...) and 40 columns ("C1"...), every value its row times 100 plus its
// column.
std::string BigTable() {
    std::string csv = ",\r\n,\r\n";
    for (int c = 1; c <= 40; ++c) csv += ",C" + std::to_string(c);
    csv += "\r\n";
    for (int r = 1; r <= 120; ++r) {
        csv += "Row" + std::to_string(r);
        for (int c = 1; c <= 40; ++c) csv += "," + std::to_string(r * 100 + c);
        csv += "\r\n";
    }
    return csv;
}

std::unique_ptr<ScriptedRun> StartedOn(const std::string& file, platform::ScreenSize size,
                                       const std::string& script = "") {
    app::ProgramOptions options;
    options.startFile = file;
    auto run = std::make_unique<ScriptedRun>(true, std::move(options), size);
    run->Play(script);
    return run;
}

// The row headings the grid shows, from the top.
std::vector<std::string> RowsShown(const ScriptedRun& run) {
    std::vector<std::string> rows;
    for (int line = 0; line < run.Screen().size.rows; ++line)
        if (const std::string text = run.Text(line); text.starts_with("Row"))
            rows.push_back(text.substr(0, text.find(' ')));
    return rows;
}

int ColumnsShown(const ScriptedRun& run) {
    const std::string headings = run.Text(2);
    int count = 0;
    for (std::size_t at = headings.find(" C"); at != std::string::npos; at = headings.find(" C", at + 1)) ++count;
    return count;
}

TEST(LargeWindow, TheGridFillsTheWindowAndTheStatusLineIsItsLast) {
    testing_support::TempDir dir;
    const std::string table = dir.write("big.csv", BigTable());
    struct Case {
        platform::ScreenSize size;
        int rows;     // rows of the sheet shown
        int columns;  // columns shown
    };
    for (const Case c : {Case{{80, 25}, 20, 8}, Case{{132, 43}, 38, 15}, Case{{200, 60}, 55, 23}}) {
        const auto run = StartedOn(table, c.size);
        const std::string where = std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows);
        EXPECT_TRUE(run->Text(c.size.rows - 1).starts_with("F1-Help")) << where << "\n" << run->Screen().text();
        EXPECT_NE(run->Text(c.size.rows - 1).find("R1   C1"), std::string::npos) << where;
        EXPECT_EQ(run->Text(c.size.rows - 2), "") << where;  // the message line
        const std::vector<std::string> rows = RowsShown(*run);
        EXPECT_EQ(int(rows.size()), c.rows) << where;
        EXPECT_EQ(rows.front(), "Row1") << where;
        EXPECT_EQ(ColumnsShown(*run), c.columns) << where;
    }
}

// Page Down moves by the rows the window shows, Tab by its columns.
TEST(LargeWindow, PagesAreAsLongAsTheWindowShows) {
    testing_support::TempDir dir;
    const std::string table = dir.write("big.csv", BigTable());
    const auto small = StartedOn(table, {}, "PgDn");
    const auto large = StartedOn(table, {200, 60}, "PgDn");
    const std::vector<std::string> smallRows = RowsShown(*small);
    const std::vector<std::string> largeRows = RowsShown(*large);
    EXPECT_EQ(smallRows.front(), "Row20");  // the last row shown comes to the top
    EXPECT_EQ(largeRows.front(), "Row55");
    EXPECT_NE(large->Text(59).find("R55  C1"), std::string::npos) << large->Text(59);
}

// Menus and help are drawn at the top left as on the 80x25 screen, the rest of the window blank.
TEST(LargeWindow, MenusAndHelpKeepTheirScreen) {
    ScriptedRun wide(true, {}, {132, 43});
    wide.Play("");
    ScriptedRun classic;
    classic.Play("");
    for (int line = 0; line < 25; ++line) EXPECT_EQ(wide.Text(line), classic.Text(line)) << "line " << line;
    for (int line = 25; line < 43; ++line) EXPECT_EQ(wide.Text(line), "") << "line " << line;
    ScriptedRun wideHelp(true, {}, {132, 43});
    wideHelp.Play("F1");
    ScriptedRun classicHelp;
    classicHelp.Play("F1");
    for (int line = 0; line < 25; ++line) EXPECT_EQ(wideHelp.Text(line), classicHelp.Text(line)) << "line " << line;
}

// What the user makes on a large window is saved byte for byte as on the 80x25 screen.
TEST(LargeWindow, TheSheetIsTheSameWhateverTheWindow) {
    testing_support::TempDir dir;
    const std::string entries =
        "\"1\" Enter Left \"Sales\" Down \"Costs\" Down \"Profit\" Ctrl-Home Up \"Jan\" Tab \"Feb\" "
        "Ctrl-Home \"100\" Tab \"120\" Down Home \"60\" Tab \"70\" F9 Ctrl-Home Down Down Left Left "
        "\"Sales - Costs\" Down F9 Ctrl-Home Esc \"3\" Enter \"1\" Tab ";
    ScriptedRun classic;
    classic.Play(entries + "\"" + (dir / "CLASSIC.TAB") + "\" Enter");
    ScriptedRun wide(true, {}, {200, 60});
    wide.Play(entries + "\"" + (dir / "WIDE.TAB") + "\" Enter");
    const std::string saved = dir.read("CLASSIC.TAB");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(dir.read("WIDE.TAB"), saved);
}

// The window grows and shrinks while a sheet is edited: each time Design/Edit is drawn at the new
// size with the cursor on its cell, and the editing goes on.
TEST(LargeWindow, ResizingRedrawsAtTheNewSize) {
    testing_support::TempDir dir;
    const std::string table = dir.write("big.csv", BigTable());
    app::ProgramOptions options;
    options.startFile = table;
    ScriptedRun run(true, std::move(options));
    int keys = 0;
    std::vector<platform::ScreenSnapshot> seen;
    run.terminal->setBeforeEachKey([&] {
        seen.push_back(run.terminal->snapshot());
        ++keys;
        if (keys == 3) run.terminal->resize({160, 50});
        if (keys == 6) run.terminal->resize({90, 30});
    });
    run.Play("Down Down Down \"7\" Enter Down");
    ASSERT_GE(seen.size(), 7U);
    // After the growth, at 160x50: the status line at the bottom, the cursor still on row 4.
    const platform::ScreenSnapshot& grown = seen[3];
    EXPECT_EQ(grown.size, (platform::ScreenSize{160, 50}));
    EXPECT_NE(grown.rowText(49).find("R4   C1"), std::string::npos) << grown.text();
    // After the shrinking, at 90x30, the value typed in between is there (the 7 over the 4 of 401).
    const platform::ScreenSnapshot& shrunk = seen[6];
    EXPECT_EQ(shrunk.size, (platform::ScreenSize{90, 30}));
    EXPECT_NE(shrunk.rowText(29).find("R6   C1"), std::string::npos) << shrunk.text();
    EXPECT_NE(shrunk.text().find("Row4        701"), std::string::npos) << shrunk.text();
}

// Enlarging the window scrolls the grid back as far as the cursor allows: the sheet fills the
// window rather than blank lines below its last row.
TEST(LargeWindow, EnlargingTheWindowFillsItWithTheSheet) {
    testing_support::TempDir dir;
    std::string csv = ",\r\n,\r\n,C1,C2\r\n";
    for (int r = 1; r <= 60; ++r) csv += "Row" + std::to_string(r) + "," + std::to_string(r) + ",1\r\n";
    app::ProgramOptions options;
    options.startFile = dir.write("sixty.csv", csv);
    ScriptedRun run(true, std::move(options), {100, 30});
    bool resized = false;
    run.terminal->setBeforeEachKey([&] {
        if (resized || run.terminal->keysLeft() > 1) return;
        run.terminal->resize({200, 60});
        resized = true;
    });
    std::string down;
    for (int i = 1; i < 60; ++i) down += "Down ";
    run.Play(down + "F5");
    // As much as a window that size shows when the cursor was moved to the last row in it.
    app::ProgramOptions same;
    same.startFile = dir / "sixty.csv";
    ScriptedRun wide(true, std::move(same), {200, 60});
    wide.Play(down + "F5");
    const std::vector<std::string> rows = RowsShown(run);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "Row60");
    EXPECT_EQ(rows, RowsShown(wide)) << run.Screen().text();
    EXPECT_NE(run.Text(59).find("R60"), std::string::npos) << run.Screen().text();
}

}  // namespace
