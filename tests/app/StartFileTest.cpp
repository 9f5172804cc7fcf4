// The program started on a file named on its command line.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

using testing_support::ScriptedRun;

std::string Sample(const std::string& name) { return std::string(TABU_SAMPLES_DIR) + name; }

// A run started on `file`, with the keys of `script` typed once Design/Edit (or the problem
// screen) is up.
std::unique_ptr<ScriptedRun> StartedOn(const std::string& file, const std::string& script = "") {
    app::ProgramOptions options;
    options.startFile = file;
    auto run = std::make_unique<ScriptedRun>(true, std::move(options));
    run->Play(script);
    return run;
}

std::string ScreenText(const ScriptedRun& run) { return run.Screen().text(); }

// An existing file of each kind opens Design/Edit on what it holds, whatever its name says; a
// spreadsheet keeps its name for Save, another program's file is a Working Copy without one.
TEST(StartFile, AFileOfEachKindOpensDesignEditOnIt) {
    testing_support::TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;  // "" for a file of the samples or the fixtures
        std::string shown;  // a heading the screen shows
        bool keepsName;
    };
    const std::vector<Case> cases = {
        {Sample("BUDGET.TAB"), "", "Profit", true},
        {std::string(TABU_TEST_DATA_DIR) + "exchange/numbers.libreoffice.dif", "", "Sales", false},
        {"table.csv", ",,\r\n,,\r\n,Jan,Feb\r\nSales,1,2\r\n", "Sales", false},
        {"export", ",,\r\n,,\r\n,Jan,Feb\r\nCosts,1,2\r\n", "Costs", false},
        {std::string(TABU_TEST_DATA_DIR) + "exchange/numbers.gnumeric.xlsx", "", "Sales", false},
        {std::string(TABU_TEST_DATA_DIR) + "exchange/numbers.libreoffice.ods", "", "Sales", false},
        {"records.slk", "ID;PTEST\r\nC;Y3;X2;K\"Jan\"\r\nC;Y4;X1;K\"Rent\"\r\nC;Y4;X2;K5\r\nE\r\n", "Rent", false},
    };
    for (const Case& c : cases) {
        const std::string path = c.bytes.empty() ? c.name : dir.write(c.name, c.bytes);
        const auto run = StartedOn(path);
        EXPECT_NE(ScreenText(*run).find("F1-Help"), std::string::npos) << c.name;  // Design/Edit's status line
        EXPECT_NE(ScreenText(*run).find(c.shown), std::string::npos) << c.name << "\n" << ScreenText(*run);
        EXPECT_EQ(run->program->Shell().WorkingCopyName == "Working Copy", !c.keepsName) << c.name;
    }
}

// A name no file has yet: an empty Working Copy under that name, which Save then offers.
TEST(StartFile, ANewNameStartsAnEmptyWorkingCopyUnderIt) {
    testing_support::TempDir dir;
    const std::string path = dir / "PLAN.TAB";
    const auto run = StartedOn(path, "\"Sales\" Enter Esc \"3\" Enter \"1\" Enter");
    EXPECT_EQ(run->program->Shell().WorkingCopyName, path);
    std::string shown = ScreenText(*run);
    std::erase(shown, '\n');  // the offered name runs on into the next line
    EXPECT_NE(shown.find("Save working copy as: " + path), std::string::npos) << ScreenText(*run);
}

// A name on the command line comes in UTF-8 and is taken as the program names files, in code page
// 437; a name the code page cannot hold is refused.
TEST(StartFile, ANameInUtf8IsTakenInTheProgramsCharacters) {
    std::string name;
    EXPECT_TRUE(app::StartFileName("plain/BUDGET.TAB", name));
    EXPECT_EQ(name, "plain/BUDGET.TAB");
    EXPECT_TRUE(app::StartFileName("caf\u00e9.TAB", name));
    EXPECT_EQ(name, "caf\x82.TAB");
    for (const char* refused : {"\u20ac.TAB", "\u6771\u4eac.TAB", "caf\xff.TAB"})
        EXPECT_FALSE(app::StartFileName(refused, name)) << refused;

    testing_support::TempDir dir;
    std::string budget;
    {
        std::FILE* file = std::fopen(Sample("BUDGET.TAB").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) budget.append(buffer, got);
        std::fclose(file);
    }
    const std::string path = dir.write("caf\u00e9.TAB", budget);
    ASSERT_TRUE(app::StartFileName(path, name));
    const auto run = StartedOn(name);
    EXPECT_NE(ScreenText(*run).find("Profit"), std::string::npos) << ScreenText(*run);
    EXPECT_NE(ScreenText(*run).find("F1-Help    caf\u00e9.TAB"), std::string::npos) << ScreenText(*run);

    const std::string refused =
        std::string(TABU_PROGRAM_FILE) + " '" + dir.path() + "/caf\u20ac.TAB' 2>" + (dir / "said");
    EXPECT_EQ(WEXITSTATUS(std::system(refused.c_str())), 2);
    EXPECT_NE(dir.read("said").find("code page 437"), std::string::npos) << dir.read("said");
}

// A file that holds nothing to get, or that is no file on disk, says so, and nothing is got.
TEST(StartFile, AnEmptyFileZerosOrAPipeSayWhatTheyAre) {
    testing_support::TempDir dir;
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {dir.write("empty.tab", ""), "File is empty"},
        {dir.write("zeros.tab", std::string(4096, '\0')), "Not an OXU Tabulor spreadsheet"},
        {pipe, "Bad file name"},
    };
    for (const auto& [file, said] : cases) {
        const auto run = StartedOn(file);
        EXPECT_NE(ScreenText(*run).find(said), std::string::npos) << file << "\n" << ScreenText(*run);
        EXPECT_FALSE(run->program->Shell().SheetExists) << file;
    }
}

// A damaged spreadsheet gives the Get's own message, and the main menu follows with nothing got.
TEST(StartFile, ADamagedFileGivesTheGetsMessage) {
    testing_support::TempDir dir;
    std::string budget;
    {
        std::FILE* file = std::fopen(Sample("BUDGET.TAB").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char buffer[700];
        budget.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
        std::fclose(file);
    }
    const std::string path = dir.write("cut.tab", budget.substr(0, 600));
    const auto run = StartedOn(path);
    EXPECT_NE(ScreenText(*run).find("P R O B L E M"), std::string::npos) << ScreenText(*run);
    EXPECT_FALSE(run->program->Shell().SheetExists);
    EXPECT_EQ(run->program->Shell().WorkingCopyName, "Working Copy");
}

// A DIF file as another program writes it (its column names on the first line) is placed with its
// names, in the program as in tabuconv.
TEST(StartFile, ADifFileOfAnotherProgramKeepsItsNames) {
    testing_support::TempDir dir;
    std::string dif =
        "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,3\r\n\"\"\r\nTUPLES\r\n0,3\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n";
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"Item", "Q1", "Q2"}, {"Apples", "10", "20"}, {"Pears", "5", "6.5"}}) {
        dif += "-1,0\r\nBOT\r\n";
        for (const std::string& field : line)
            dif += std::isdigit(static_cast<unsigned char>(field[0])) != 0 ? "0," + field + "\r\nV\r\n"
                                                                           : "1,0\r\n\"" + field + "\"\r\n";
    }
    dif += "-1,0\r\nEOD\r\n";
    const auto run = StartedOn(dir.write("fruit.dif", dif));
    const model::Worksheet& sheet = run->program->WorkingCopyForTests()->sheet;
    ASSERT_EQ(sheet.rowCount, 2);
    EXPECT_EQ(run->program->WorkingCopyForTests()->memory.text.text(sheet.rows[1].heading), "Apples");
    EXPECT_EQ(sheet.lineText(1, 1), "Q1");
    EXPECT_EQ(sheet.cellAt(2, 2), decimal::parseDecimal("6.5"));
}

// Nothing is left out without a word: a text among the values is said on the message line too.
TEST(StartFile, TextsAmongTheValuesAreSaidToBeLeftOut) {
    testing_support::TempDir dir;
    const auto run = StartedOn(dir.write("prices.csv", "Item,Q1,Q2\r\nApples,10,n/a\r\nPears,5,6\r\n"));
    EXPECT_NE(run->Text(23).find("1 text among the values left out"), std::string::npos) << run->Text(23);
}

// Rows beyond what the sheet can take are left out, and Design/Edit says how many.
TEST(StartFile, RowsLeftOutAreCounted) {
    testing_support::TempDir dir;
    std::string sylk = "ID;PTEST\r\n";
    for (int row = 1; row <= 300; ++row)
        sylk += "C;Y" + std::to_string(row) + ";X1;K\"R" + std::to_string(row) + "\"\r\nC;Y" + std::to_string(row) +
                ";X2;K" + std::to_string(row) + "\r\n";
    sylk += "E\r\n";
    const auto run = StartedOn(dir.write("long.slk", sylk));
    // Placed as another program's table, as tabuconv places it: every line holds a number, so none
    // is a heading line, and rows 1 to 255 fill the sheet.
    EXPECT_NE(ScreenText(*run).find("45 rows beyond row 255 left out"), std::string::npos) << ScreenText(*run);
}

// The command lines of both programs: their help and version on standard output (where a pager
// or a script reads them), and a usage error.
TEST(StartFile, TheCommandLineAnswersHelpAndVersion) {
    struct Case {
        std::string program;
        std::string arguments;
        int status;
        std::string output;
    };
    const std::string program = TABU_PROGRAM_FILE;
    const std::string converter = TABU_CONVERTER;
    const std::vector<Case> cases = {
        {program, "--help", 0, "usage: tabupgm [--classic] [--no-recovery] [FILE]"},
        {program, "--version", 0, "tabupgm " TABU_VERSION "\n"},
        {program, "a.tab b.tab", 2, ""},
        {program, "--bogus", 2, ""},
        {converter, "--help", 0, "usage: tabuconv [options] IN OUT"},
        {converter, "--version", 0, "tabuconv " TABU_VERSION "\n"},
        {converter, "--bogus", 2, ""},
    };
    for (const Case& c : cases) {
        std::FILE* pipe = popen((c.program + " " + c.arguments + " 2>/dev/null").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
        const int status = pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.program << " " << c.arguments;
        EXPECT_EQ(output.substr(0, c.output.size()), c.output) << c.program << " " << c.arguments;
        if (c.status != 0) {
            EXPECT_EQ(output, "") << "a usage error is said on standard error";
        }
    }
}

}  // namespace
