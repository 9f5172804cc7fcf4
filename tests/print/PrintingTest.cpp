#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

TEST_F(Printing, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    { std::ofstream(Path("old.txt")) << "keep me"; }
    Print(PrintTo("old.txt") + "F10");  // the keys run out at the warning: Esc
    EXPECT_EQ(Read("old.txt"), "keep me");
    EXPECT_NE(run.Text(10).find("about to be overwritten"), std::string::npos);
}

TEST_F(Printing, EscWhilePrintingHaltsAndLeavesNoFile) {
    run.terminal->setTypedAhead(true);  // the Esc is waiting while the first line goes out
    Print(PrintTo("halt.txt") + "F10 Esc");
    EXPECT_FALSE(std::filesystem::exists(Path("halt.txt")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nor the copy written beside it
}

TEST_F(Printing, FieldsAreCheckedWithTheirMessages) {
    const std::pair<std::string, std::string> cases[] = {
        {"Tab Tab \"Nothing\" F10", "View is not defined"},
        {"Tab Tab Tab Tab Tab Tab Del Del Del Del Del Del Del \"SCREEN\" F10", "Cannot print to the screen"},
        {"Tab Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"241\" F10", "Maximum page width is 240"},
        {"Tab Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"10\" F10", "Page width is not wide enough"},
        {"Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"12\" F10", "Page length is not long enough"},
    };
    for (const auto& [keys, message] : cases) {
        EditedSheet sheet;
        sheet.Rows({"Sales"});
        sheet.Columns({"Jan"});
        sheet.run.program->Shell().SheetExists = true;
        sheet.run.terminal->pushKeys(testing_support::Keys("\"5\" Enter " + keys));
        sheet.run.program->MainMenuLoop();
        sheet.run.program->End();
        EXPECT_NE(sheet.run.Text(23).find(message), std::string::npos) << keys << ": " << sheet.run.Text(23);
    }
}

TEST_F(Printing, WithoutASpreadsheetNothingPrints) {
    run.terminal->pushKeys(testing_support::Keys("\"5\" Enter F10"));
    run.program->MainMenuLoop();
    run.program->End();
    EXPECT_NE(run.Text(23).find("Create a spreadsheet first"), std::string::npos);
}

}  // namespace
