#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "support/EditedSheet.h"
#include "support/TempDir.h"

namespace {

using testing_support::EditedSheet;

// The sheet of a small budget, printed from the main menu.
// Output names are short fields: the files go to the folder the program runs in.
struct InFolder {
    std::filesystem::path before = std::filesystem::current_path();
    explicit InFolder(const std::string& folder) { std::filesystem::current_path(folder); }
    ~InFolder() { std::filesystem::current_path(before); }
};

struct Printing : testing::Test, EditedSheet {
    testing_support::TempDir dir;
    InFolder folder{dir.path()};
    Printing() {
        Rows({"Sales", "Costs"});
        Columns({"Jan", "Feb"});
        Values(1, {"100", "110"});
        Values(2, {"60", "70"});
    }
    std::string Path(const std::string& name) { return dir / name; }
    // From the main menu: choice 5, the fields as typed (Tab goes to the next), F10 to print.
    void Print(const std::string& fields) {
        run.program->Shell().SheetExists = true;
        run.terminal->pushKeys(testing_support::Keys("\"5\" Enter " + fields));
        run.program->MainMenuLoop();
        run.program->End();
    }
    static std::string PrintTo(const std::string& path) {
        return "Tab Tab Tab Tab Tab Tab Del Del Del Del Del Del Del \"" + path + "\" ";
    }
    std::string Read(const std::string& name) {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(Printing, ToAFileWritesThePagesWithTheirFrame) {
    Print("\"Budget 1987\" " + PrintTo("budget.txt") + "F10");
    const std::string text = Read("budget.txt");
    EXPECT_NE(text.find("Budget 1987\r\n"), std::string::npos);
    EXPECT_NE(text.find("Sales"), std::string::npos);
    EXPECT_NE(text.find("Page 1\r\n"), std::string::npos);
    int lines = 0;
    for (const char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 66);
    EXPECT_EQ(run.program->PrintSettings().printTo, "budget.txt");
    EXPECT_EQ(run.program->PrintSettings().headingLine1, "Budget 1987");
}

TEST_F(Printing, NegativeLinesPerPageAreOneContinuousPage) {
    Print(PrintTo("long.txt") + "Tab Tab Del Del \"-5\" F10");
    EXPECT_EQ(run.program->PrintSettings().linesPerPage, 0);
    const std::string text = Read("long.txt");
    int lines = 0;
    for (const char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 3 + 2 + 1 + 1 + 2 + 2 + 1 + 3);  // the frame once around two rows
}

TEST_F(Printing, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    { std::ofstream(Path("old.txt")) << "keep me"; }
    Print(PrintTo("old.txt") + "F10");  // the keys run out at the warning: Esc
    EXPECT_EQ(Read("old.txt"), "keep me");
    EXPECT_NE(run.Text(10).find("about to be overwritten"), std::string::npos);
}

TEST_F(Printing, AViewPrintsOnlyItsRowsAndColumns) {
    Sheet().views[1].setName("Short");
    Sheet().views[1].setRowMark(2, model::MARK_EXCLUDED);
    Sheet().views[1].setColumnMark(1, model::MARK_EXCLUDED);
    Sheet().viewCount = 1;
    Print("Tab Tab \"short\" Tab Tab Tab Tab Del Del Del Del Del Del Del \"view.txt\" F10");
    const std::string text = Read("view.txt");
    EXPECT_NE(text.find("Sales"), std::string::npos);
    EXPECT_EQ(text.find("Costs"), std::string::npos);
    EXPECT_NE(text.find("Feb"), std::string::npos);
    EXPECT_EQ(text.find("Jan"), std::string::npos);
    EXPECT_EQ(run.program->PrintSettings().viewToPrint, 1);
    EXPECT_EQ(Sheet().currentView, 0);  // the whole sheet again afterwards
}

TEST_F(Printing, EscWhilePrintingHaltsAndLeavesNoFile) {
    run.terminal->setTypedAhead(true);  // the Esc is waiting while the first line goes out
    Print(PrintTo("halt.txt") + "F10 Esc");
    EXPECT_FALSE(std::filesystem::exists(Path("halt.txt")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nor the copy written beside it
}

// A sheet with these row headings under the column Jan, printed from the main menu with the keys
// given after choice 5; the screen as it was when the keys ran out.
std::string PrintedFromTheMenu(const std::string& keys, const std::vector<std::string>& rows = {"Sales"},
                               app::ProgramOptions options = {}) {
    EditedSheet sheet(std::move(options));
    sheet.Rows(rows);
    sheet.Columns({"Jan"});
    sheet.run.program->Shell().SheetExists = true;
    sheet.run.terminal->pushKeys(testing_support::Keys("\"5\" Enter " + keys));
    sheet.run.program->MainMenuLoop();  // when the keys run out, Esc gives up wherever it is
    sheet.run.program->End();
    std::string screen;
    for (int row = 0; row < 25; ++row) screen += sheet.run.Text(row) + "\n";
    return screen;
}

// Options whose printer command keeps what it is sent in the file "printed".
app::ProgramOptions KeepingSpooler(const testing_support::TempDir& dir) {
    app::ProgramOptions options;
    options.devices.spooler = dir / "spooler";
    const std::string script = dir.write("spooler", "#!/bin/sh\ncat > \"$(dirname \"$0\")/printed\"\n");
    chmod(script.c_str(), 0755);
    return options;
}

TEST_F(Printing, FieldsAreCheckedWithTheirMessages) {
    const std::pair<std::string, std::string> cases[] = {
        {"Tab Tab \"Nothing\" F10", "View is not defined"},
        {PrintTo("SCREEN") + "F10", "Cannot print to the screen"},
        {"Tab Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"241\" F10", "Maximum page width is 240"},
        {"Tab Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"10\" F10", "Page width is not wide enough"},
        {"Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"12\" F10", "Page length is not long enough"},
        {"Tab Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"abc\" F10", "Page width is not wide enough"},
        {"Tab Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"99999999\" F10", "Maximum page width is 240"},
    };
    for (const auto& [keys, message] : cases)
        EXPECT_NE(PrintedFromTheMenu(keys).find(message), std::string::npos) << keys;
}

TEST(PrintingToThePrinter, SendsTheCodesAndThePagesThroughTheSpooler) {
    testing_support::TempDir dir;
    // Print to PRN with the codes 27,69 on and 27,70 off; Enter when asked to position the paper.
    PrintedFromTheMenu(Printing::PrintTo("PRN") + "Tab Tab Tab Tab \"27,69\" Tab \"27,70\" F10 Enter", {"Sales"},
                       KeepingSpooler(dir));
    const std::string printed = dir.read("printed");
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(printed.substr(0, 2), "\x1b\x45");
    EXPECT_EQ(printed.substr(printed.size() - 2), "\x1b\x46");
    EXPECT_NE(printed.find("Sales"), std::string::npos);
    EXPECT_NE(printed.find("Page 1\r\n"), std::string::npos);
}

TEST(PrintingToThePrinter, PausesForANewPageBetweenPages) {
    testing_support::TempDir dir;
    // 14 lines a page hold one row: the first page, then the question (Esc there stops).
    const std::string screen = PrintedFromTheMenu(Printing::PrintTo("PRN") + "Tab \"Y\" Tab Del Del \"14\" F10 Enter",
                                                  {"A", "B", "C", "D", "E"}, KeepingSpooler(dir));
    EXPECT_NE(screen.find("Put a new page in your printer"), std::string::npos) << screen;
    const std::string printed = dir.read("printed");
    EXPECT_NE(printed.find("Page 1\r\n"), std::string::npos);
    EXPECT_EQ(printed.find("Page 2"), std::string::npos);
}

TEST(PrintingToThePrinter, WithoutASpoolerSaysThePrinterIsNotReady) {
    testing_support::TempDir dir;
    app::ProgramOptions options;
    options.devices.spooler = dir / "no-such-spooler";
    const std::string screen = PrintedFromTheMenu(Printing::PrintTo("PRN") + "F10 Enter", {"Sales"}, options);
    EXPECT_NE(screen.find("Printer is not ready"), std::string::npos) << screen;
}

TEST_F(Printing, PlacesThatCannotHoldTheFileSaySoAndLeaveNothing) {
    std::filesystem::create_directory(Path("folder"));
    const std::pair<const char*, const char*> cases[] = {
        {"folder", "Bad file name"},
        {"missing/out.txt", "Cannot find file"},
    };
    for (const auto& [name, message] : cases) {
        EXPECT_NE(PrintedFromTheMenu(PrintTo(name) + "F10").find(message), std::string::npos) << name;
        EXPECT_TRUE(std::filesystem::is_empty(Path("folder"))) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

TEST_F(Printing, WithoutASpreadsheetNothingPrints) {
    run.terminal->pushKeys(testing_support::Keys("\"5\" Enter F10"));
    run.program->MainMenuLoop();
    run.program->End();
    EXPECT_NE(run.Text(23).find("Create a spreadsheet first"), std::string::npos);
}

}  // namespace
