/*
 * Plays the file menus from end to end: scripted keys go into a terminal, the program's main loop
 * acts on them, and the tests then look at the screen, the files in a temporary folder and the
 * Working Copy. Most round trips save a small sheet, get it back and look for the same heading and
 * value, either in one session with a clear in between or in two sessions that share only the
 * file. Other tests cover the names typed, the kinds of file, refusals, listings, removal, and a
 * text heap too small for the formulas. Keys are only queued when pushed, so hooks, recording and
 * Working Copy contents have to be set up before the main loop starts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "decimal/NumberFormat.h"
#include "files/FileMenus.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"
#include "support/ZipMember.h"

namespace {

using testing_support::TempDir;

// An extension keeps three characters, so SHEETS becomes SHE, and blanks at either end go.
TEST(FileNames, AreCleanedAsTyped) {
    EXPECT_EQ(files::CleanFileName("REPORT.SHEETS"), "REPORT.SHE");
    EXPECT_EQ(files::CleanFileName("  my budget.tab  "), "my budget.tab");  // blanks inside stay
    EXPECT_EQ(files::CleanFileName("/home/ann/budget.tab"), "/home/ann/budget.tab");
    // The last dot here is in a folder's name and starts no extension; cutting three characters
    // after it would leave "/home/v1.2/b".
    EXPECT_EQ(files::CleanFileName("/home/v1.2/budget"), "/home/v1.2/budget");
    EXPECT_EQ(files::DirectoryOf("/home/ann/budget.tab"), "/home/ann/");
    EXPECT_EQ(files::DirectoryOf("budget.tab"), "");
}

// A Working Copy that holds a heading and a value, with changes not saved, as Design/Edit leaves it.
void FillWithSales(testing_support::ScriptedRun& run) {
    model::Worksheet& sheet = run.program->WorkingCopyForTests()->sheet;
    // The value sits in row 2, column 2, with row 1 and column 1 left empty, so a file kind that
    // drops empty rows or columns would bring the 42 back in another cell.
    sheet.growTo(2, 2, model::GrowPlace::CellArea);
    sheet.storeRowHeading(2, "Sales");
    sheet.setCell(2, 2, decimal::parseDecimal("42"));
    sheet.unsavedChanges = true;
    // The Save menu asks for this flag: without it a save is answered with "Create a spreadsheet
    // first", however full the sheet is.
    run.program->Shell().SheetExists = true;
}

// The main loop with a Working Copy that holds a heading and a value, as Design/Edit leaves it.
struct MenuFixture : testing::Test {
    TempDir dir;
    testing_support::ScriptedRun run;

    void SetUp() override { ASSERT_TRUE(run.program->StartUp()); }
    model::Worksheet& Sheet() { return run.program->WorkingCopyForTests()->sheet; }
    void Fill() { FillWithSales(run); }
    // Keys a test has pushed before are still waiting and are read first, so a long script can be
    // given in parts with Play adding the last one.
    void Play(const std::string& script) {
        run.terminal->pushKeys(testing_support::Keys(script));
        run.program->MainMenuLoop();
        run.program->End();
    }
    // The screen as it stood when the script ran out, which is the one a user would be looking at,
    // and not what is left after the program has ended.
    std::string Shown() { return run.terminal->screenWhenKeysRanOut().text(); }
    // In a key script, text in quotes is typed character by character, while bare words such as
    // Enter or Tab name keys.
    static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
};

// Fill is not called, so there is no sheet to save. The message must come with the Save Menu still
// on the screen.
TEST_F(MenuFixture, SaveBeforeAnythingExistsIsRefused) {
    Play("\"3\" Enter \"1\" Tab " + Quoted(dir / "budget.tab") + " Enter");
    EXPECT_NE(Shown().find("Create a spreadsheet first"), std::string::npos);
    EXPECT_NE(Shown().find("Save Menu"), std::string::npos);
}

TEST_F(MenuFixture, SaveThenGetBringsTheWorkingCopyBack) {
    Fill();
    // The keys run as one session: save, clear the Working Copy, get the file, leave Design/Edit,
    // and open the Get menu again.
    run.terminal->pushKeys(testing_support::Keys("\"3\" Enter \"1\" Tab " + Quoted(dir / "budget.tab") + " Enter"));
    run.terminal->pushKeys(testing_support::Keys("\"6\" Enter \"1\" Enter Esc"));  // clear it again
    run.terminal->pushKeys(testing_support::Keys("\"2\" Enter \"1\" Tab " + Quoted(dir / "budget.tab") + " Enter Esc"));
    Play("\"2\" Enter");  // and the Get menu once more
    // The sheet was cleared after the save, so the 42 can only have come from the file.
    EXPECT_EQ(Sheet().cellAt(2, 2), decimal::parseDecimal("42"));
    EXPECT_EQ(run.program->Shell().WorkingCopyName, dir / "budget.tab");
    EXPECT_EQ(run.program->Shell().LastDirectoryOrFile, dir.path());
    EXPECT_FALSE(run.program->WorkingCopyForTests()->sheet.unsavedChanges);
    EXPECT_NE(Shown().find(dir.path()), std::string::npos);  // the next menu offers the directory
}

// Each kind has one number in the Save menu and another in the Get menu: DIF is 2 and 4, SYLK is 3
// and 5. Saving and getting run in separate sessions, so nothing but the file passes between them.
TEST_F(MenuFixture, ADifAndASylkFileAreSavedAndGotBack) {
    for (const auto& [save, get, file] : {std::tuple{"2", "4", "budget.dif"}, std::tuple{"3", "5", "budget.slk"}}) {
        SCOPED_TRACE(file);
        {
            testing_support::ScriptedRun saving;
            ASSERT_TRUE(saving.program->StartUp());
            FillWithSales(saving);
            saving.program->Shell().WorkingCopyName = "mine.tab";
            saving.terminal->pushKeys(testing_support::Keys("\"3\" Enter \"" + std::string(save) + "\" Tab " +
                                                            Quoted(dir / file) + " Enter"));
            saving.program->MainMenuLoop();
            saving.program->End();
            EXPECT_EQ(saving.program->Shell().WorkingCopyName, "mine.tab");  // saving another kind names nothing
        }
        // A DIF file opens with the word TABLE and a SYLK file with an ID;P record; four
        // characters are enough to tell them apart.
        EXPECT_EQ(dir.read(file).substr(0, 4), std::string(save) == "2" ? "TABL" : "ID;P");
        testing_support::ScriptedRun getting;
        ASSERT_TRUE(getting.program->StartUp());
        getting.terminal->pushKeys(
            testing_support::Keys("\"2\" Enter \"" + std::string(get) + "\" Tab " + Quoted(dir / file) + " Enter"));
        getting.program->MainMenuLoop();
        getting.program->End();
        const model::Worksheet& sheet = getting.program->WorkingCopyForTests()->sheet;
        // The heading must come back in row 2, so the empty row above it has to survive the trip
        // through the file.
        EXPECT_EQ(getting.program->WorkingCopyForTests()->memory.text.text(sheet.rows[2].heading), "Sales");
        EXPECT_EQ(sheet.cellAt(2, 2), decimal::parseDecimal("42"));
        EXPECT_EQ(getting.program->Shell().WorkingCopyName, "Working Copy");
        EXPECT_TRUE(getting.program->Shell().SheetExists);
    }
}

// A spreadsheet holds the whole Working Copy; a DIF or SYLK file keeps no formulas, so after it the
// changes are still unsaved.
TEST(SavingKinds, OnlyASpreadsheetLeavesNothingToSave) {
    TempDir dir;
    for (const auto& [choice, file, unsavedAfter] :
         {std::tuple{"1", "budget.tab", false}, std::tuple{"2", "budget.dif", true},
          std::tuple{"3", "budget.slk", true}}) {
        SCOPED_TRACE(file);
        testing_support::ScriptedRun saving;
        ASSERT_TRUE(saving.program->StartUp());
        FillWithSales(saving);
        const model::Worksheet& sheet = saving.program->WorkingCopyForTests()->sheet;
        saving.terminal->pushKeys(
            testing_support::Keys("\"3\" Enter \"" + std::string(choice) + "\" Tab \"" + (dir / file) + "\" Enter"));
        saving.program->MainMenuLoop();
        saving.program->End();
        // The flag starts out true, so for DIF and SYLK it would look right even if nothing had
        // been saved. This makes sure that a file was written.
        ASSERT_FALSE(dir.read(file).empty());
        EXPECT_EQ(sheet.unsavedChanges, unsavedAfter);
    }
}

// Our own format is never written under another kind's name: "1. Save spreadsheet" under a name
// ending in .csv, .xlsx, .ods or .dif writes that kind, and says what it keeps; the changes stay unsaved.
TEST(SavingKinds, ANameOfAnotherKindIsSavedAsThatKind) {
    TempDir dir;
    // The extension of a workbook is kept whole although it is longer than three characters, while
    // an unknown one such as .text is cut.
    EXPECT_EQ(files::CleanFileName("book.xlsx"), "book.xlsx");
    EXPECT_EQ(files::CleanFileName("notes.text"), "notes.tex");
    // Each case gives the name typed, the first characters expected in the file and the text
    // expected on the message row. PK opens a ZIP archive, which is what XLSX and ODS files are.
    // BOOK.XLSX shows that capitals in the extension don't matter.
    for (const auto& [file, starts, said] :
         {std::tuple{"y.csv", ",", "Saved as CSV: values and headings"},
          std::tuple{"BOOK.XLSX", "PK", "Saved as an XLSX workbook"},
          std::tuple{"plan.ods", "PK", "Saved as an ODS document"}, std::tuple{"y.dif", "TABLE", ""}}) {
        SCOPED_TRACE(file);
        testing_support::ScriptedRun saving;
        ASSERT_TRUE(saving.program->StartUp());
        FillWithSales(saving);
        const model::Worksheet& sheet = saving.program->WorkingCopyForTests()->sheet;
        saving.terminal->pushKeys(testing_support::Keys("\"3\" Enter \"1\" Tab \"" + (dir / file) + "\" Enter"));
        saving.program->MainMenuLoop();
        saving.program->End();
        EXPECT_TRUE(dir.read(file).starts_with(starts)) << dir.read(file).substr(0, 20);
        EXPECT_TRUE(sheet.unsavedChanges);
        EXPECT_EQ(saving.program->Shell().WorkingCopyName, "Working Copy");
        EXPECT_NE(saving.Row(23).find(said), std::string::npos) << saving.Row(23);
    }
    // Row 2 as CSV: the heading, the empty first column, then 42 in the second.
    EXPECT_NE(dir.read("y.csv").find("Sales,,42"), std::string::npos) << dir.read("y.csv");
    // The member's name runs straight into its content only when it is stored uncompressed and
    // with no extra field between them, which lets other programs recognize the document from its
    // raw bytes.
    EXPECT_NE(dir.read("plan.ods").find("mimetypeapplication/vnd.oasis.opendocument.spreadsheet"), std::string::npos);
}

// A workbook of two sheets, each a small table.
std::string TwoSheetWorkbook() {
    // Jan in B1 is the column heading and the name in A2 the row heading, so B2 becomes row 1,
    // column 1 of the Working Copy. Inline strings keep the text in the cell, and the archive
    // needs no table of shared strings.
    const auto sheet = [](const std::string& name, const std::string& value) {
        return R"(<worksheet><sheetData><row r="1"><c r="B1" t="inlineStr"><is><t>Jan</t></is></c></row>)"
               R"(<row r="2"><c r="A2" t="inlineStr"><is><t>)" +
               name + R"(</t></is></c><c r="B2"><v>)" + value + "</v></c></row></sheetData></worksheet>";
    };
    // The parts lead to one another: the package relationships name the workbook, its sheets carry
    // the ids a and b, and the workbook's own relationships turn these into one.xml and two.xml,
    // relative to the xl folder.
    const std::vector<std::uint8_t> bytes = testsupport::ZipArchive(
        {{"_rels/.rels",
          R"(<Relationships><Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
         {"xl/workbook.xml",
          R"(<workbook><sheets><sheet name="North" r:id="a" xmlns:r="r"/><sheet name="South" r:id="b" xmlns:r="r"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels",
          R"(<Relationships><Relationship Id="a" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="one.xml"/>)"
          R"(<Relationship Id="b" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="two.xml"/></Relationships>)"},
         {"xl/one.xml", sheet("Apples", "10")},
         {"xl/two.xml", sheet("Pears", "20")}});
    return {bytes.begin(), bytes.end()};
}

// An ODS document of the same two tables.
std::string TwoTableDocument() {
    // The short prefixes o, t and p are bound to the OpenDocument namespaces on the root element,
    // so a reader has to go by the namespace and not by the usual prefix names.
    const auto table = [](const std::string& name, const std::string& heading, const std::string& value) {
        return R"(<t:table t:name=")" + name +
               R"("><t:table-row><t:table-cell/><t:table-cell o:value-type="string"><p:p>Jan</p:p></t:table-cell>)"
               R"(</t:table-row><t:table-row><t:table-cell o:value-type="string"><p:p>)" +
               heading + R"(</p:p></t:table-cell><t:table-cell o:value-type="float" o:value=")" + value +
               R"("/></t:table-row></t:table>)";
    };
    const std::vector<std::uint8_t> bytes = testsupport::ZipArchive(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
         {"content.xml", R"(<o:document-content xmlns:o="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
                         R"( xmlns:t="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
                         R"( xmlns:p="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><o:body><o:spreadsheet>)" +
                             table("North", "Apples", "10") + table("South", "Pears", "20") +
                             "</o:spreadsheet></o:body></o:document-content>"}},
        true);
    return {bytes.begin(), bytes.end()};
}

// Getting a workbook (or an ODS document) of several sheets lists them to choose from; Esc gets
// nothing. Started on it, the program takes the first.
TEST(GettingWorkbooks, ASheetIsChosenFromTheList) {
    for (const auto& [file, bytes] :
         {std::pair{"two.xlsx", TwoSheetWorkbook()}, std::pair{"two.ods", TwoTableDocument()}}) {
        SCOPED_TRACE(file);
        TempDir dir;
        const std::string book = dir.write(file, bytes);
        // Each answer gets a session of its own, so what one leaves in the Working Copy can't pass
        // for the result of the other.
        for (const auto& [answer, heading] : {std::pair{"\"2\" Enter", "Pears"}, std::pair{"Esc", ""}}) {
            testing_support::ScriptedRun getting;
            ASSERT_TRUE(getting.program->StartUp());
            getting.terminal->pushKeys(testing_support::Keys("\"2\" Enter \"1\" Tab \"" + book + "\" Enter"));
            std::string listed;
            // The list is gone again once it has been answered, so the screen at the end of the
            // script can't show it. The hook looks before each key and keeps the first screen that
            // has the list on it.
            getting.terminal->setBeforeEachKey([&] {
                if (listed.empty() &&
                    getting.terminal->screenText().find("The workbook has 2 sheets") != std::string::npos)
                    listed = getting.terminal->screenText();
            });
            getting.terminal->pushKeys(testing_support::Keys(answer));
            getting.program->MainMenuLoop();
            getting.program->End();
            // The list must have been shown for both answers; if it never came up, the kept text
            // is empty and this fails.
            EXPECT_NE(listed.find("2. South"), std::string::npos) << listed;
            const model::Worksheet& sheet = getting.program->WorkingCopyForTests()->sheet;
            if (std::string(heading).empty()) {
                EXPECT_FALSE(getting.program->Shell().SheetExists);
            } else {
                EXPECT_EQ(getting.program->WorkingCopyForTests()->memory.text.text(sheet.rows[1].heading), heading)
                    << getting.Screen().text();
                // 20 is the value of South, the second sheet; the first would give 10.
                EXPECT_EQ(sheet.cellAt(1, 1), decimal::parseDecimal("20"));
            }
        }
        app::ProgramOptions options;
        options.startFile = book;
        testing_support::ScriptedRun started(true, std::move(options));
        // No keys are given, so nothing could answer a list: the first sheet has to be taken
        // without asking.
        started.Play("");
        const model::Worksheet& first = started.program->WorkingCopyForTests()->sheet;
        EXPECT_EQ(started.program->WorkingCopyForTests()->memory.text.text(first.rows[1].heading), "Apples");
    }
}

// Choices 4 and 5 ask for one kind by name, and a text file must be turned down with the message
// of that kind. Each choice is tried in a session of its own.
TEST_F(MenuFixture, AFileOfAnotherKindIsRefused) {
    dir.write("plain.txt", "hello\r\n");
    for (const auto& [get, shown] :
         {std::pair{"4", "File is not in DIF"}, std::pair{"5", "File is not in SYLK format"}}) {
        testing_support::ScriptedRun session;
        ASSERT_TRUE(session.program->StartUp());
        session.terminal->pushKeys(testing_support::Keys("\"2\" Enter \"" + std::string(get) + "\" Tab " +
                                                         Quoted(dir / "plain.txt") + " Enter"));
        session.program->MainMenuLoop();
        session.program->End();
        EXPECT_NE(session.terminal->screenWhenKeysRanOut().text().find(shown), std::string::npos) << get;
    }
}

TEST_F(MenuFixture, NamesAreCleanedBeforeSaving) {
    Fill();
    Play("\"3\" Enter \"1\" Tab " + Quoted(dir / "REPORT.SHEETS") + " Enter");
    EXPECT_NE(dir.read("REPORT.SHE"), "");
    // The Working Copy takes the name the file really has, and not the longer one that was typed.
    EXPECT_EQ(run.program->Shell().WorkingCopyName, dir / "REPORT.SHE");
}

TEST_F(MenuFixture, ANameWithABlankIsSavedAndGotWhole) {
    Fill();
    // A decoy: a name cut at its blank would lead to this file, for the save as well as for the
    // get.
    dir.write("my", "another file");
    run.terminal->pushKeys(testing_support::Keys("\"3\" Enter \"1\" Tab " + Quoted(dir / "my budget") + " Enter"));
    run.terminal->pushKeys(testing_support::Keys("\"6\" Enter \"1\" Enter Esc"));
    Play("\"2\" Enter \"1\" Tab " + Quoted(dir / "my budget") + " Enter Esc");
    EXPECT_EQ(dir.read("my"), "another file");
    EXPECT_EQ(Sheet().cellAt(2, 2), decimal::parseDecimal("42"));
    EXPECT_EQ(run.program->Shell().WorkingCopyName, dir / "my budget");
}

TEST_F(MenuFixture, AnEightyCharacterNameIsSavedWhole) {
    Fill();
    // The name runs over three rows of the form; the word carried to the next row leaves blanks
    // behind it that are not part of the name.
    std::string name = dir / "my ";
    // Fills the name up to 80 characters, four of them for ".tab": after a start of 20 characters
    // come 80 - 20 - 4 = 56 letters. The start may be at most 76 long, as the subtraction is
    // unsigned.
    name += std::string(80 - name.size() - 4, 'b') + ".tab";
    ASSERT_EQ(name.size(), 80u);
    Play("\"3\" Enter \"1\" Tab " + Quoted(name) + " Enter");
    EXPECT_EQ(run.program->Shell().WorkingCopyName, name);
    EXPECT_NE(dir.read(name.substr(dir.path().size())), "");
}

// Saved in capitals and asked for in small letters, the file is still found, and the Working Copy
// takes the spelling on the disk.
TEST_F(MenuFixture, GetFindsTheOneFileWhoseNameDiffersOnlyInCase) {
    Fill();
    run.terminal->pushKeys(testing_support::Keys("\"3\" Enter \"1\" Tab " + Quoted(dir / "BUDGET.TAB") + " Enter"));
    run.terminal->pushKeys(testing_support::Keys("\"6\" Enter \"1\" Enter Esc"));
    Play("\"2\" Enter \"1\" Tab " + Quoted(dir / "budget.tab") + " Enter Esc");
    EXPECT_EQ(Sheet().cellAt(2, 2), decimal::parseDecimal("42"));
    EXPECT_EQ(run.program->Shell().WorkingCopyName, dir / "BUDGET.TAB");  // a later save writes that file
}

// The script stops at the warning without an answer, and the end of the keys counts as Esc. Both
// the old content and the Working Copy's name must stay as they were.
TEST_F(MenuFixture, OverwritingAsksFirstAndEscKeepsTheOldFile) {
    Fill();
    dir.write("old.tab", "precious");
    Play("\"3\" Enter \"1\" Tab " + Quoted(dir / "old.tab") + " Enter");
    EXPECT_NE(Shown().find("old.tab about to be overwritten"), std::string::npos);
    EXPECT_EQ(dir.read("old.tab"), "precious");  // the script ran out: Esc
    EXPECT_EQ(run.program->Shell().WorkingCopyName, "Working Copy");
}

TEST_F(MenuFixture, GettingSomethingElseShowsTheProblem) {
    // 600 bytes that belong to no kind the program reads, so the get has to end in the problem
    // screen.
    dir.write("image.bin", std::string(600, '\x01'));
    Play("\"2\" Enter \"1\" Tab " + Quoted(dir / "image.bin") + " Enter");
    EXPECT_NE(Shown().find("P R O B L E M"), std::string::npos);
    EXPECT_NE(Shown().find("Not an OXU Tabulor spreadsheet"), std::string::npos);
}

// Another program's file given where a spreadsheet is asked for is got as the kind it holds, as
// the Get menu's own choice for that kind would get it: a Working Copy without a name.
TEST_F(MenuFixture, AnotherKindOfFileGotAsASpreadsheetIsReadAsItsKind) {
    struct Case {
        std::string name;
        std::string bytes;
    };
    // All three hold the same table, so one set of checks serves. The column headings take three
    // lines, the first two empty here, which makes Sales row 1 and its second value row 1, column
    // 2. The DIF text says the same with 3 vectors and 4 tuples: three cells after each BOT.
    const std::vector<Case> cases = {
        {"sales.csv", ",,\r\n,,\r\n,Jan,Feb\r\nSales,1,2\r\n"},
        {"sales.tab", ",,\r\n,,\r\n,Jan,Feb\r\nSales,1,2\r\n"},  // the name does not decide
        {"sales.dif",
         "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,3\r\n\"\"\r\nTUPLES\r\n0,4\r\n\"\"\r\nDATA\r\n0,0\r\n"
         "\"\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"\"\r\n1,0\r\n\"\"\r\n1,0\r\n\"\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"\"\r\n1,0\r\n"
         "\"\"\r\n1,0\r\n\"\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"\"\r\n1,0\r\n\"Jan\"\r\n1,0\r\n\"Feb\"\r\n-1,0\r\nBOT\r\n1,"
         "0\r\n"
         "\"Sales\"\r\n0,1\r\nV\r\n0,2\r\nV\r\n-1,0\r\nEOD\r\n"},
    };
    for (const Case& c : cases) {
        dir.write(c.name, c.bytes);
        Play("\"2\" Enter \"1\" Tab " + Quoted(dir / c.name) + " Enter");
        EXPECT_EQ(Shown().find("P R O B L E M"), std::string::npos) << c.name;
        EXPECT_EQ(Sheet().cellAt(1, 2), decimal::parseDecimal("2")) << c.name;
        EXPECT_EQ(run.program->Shell().WorkingCopyName, "Working Copy") << c.name;
    }
}

// A workbook is got by its own name, though its extension is longer than the three characters a
// typed name keeps.
TEST_F(MenuFixture, AWorkbookIsGotByItsOwnName) {
    std::ifstream fixture(std::string(TABU_TEST_DATA_DIR) + "exchange/header.gnumeric.xlsx", std::ios::binary);
    const std::string workbook{std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>()};
    // A fixture that can't be opened reads as an empty string; stopping here tells that apart from
    // a workbook the program fails to read.
    ASSERT_FALSE(workbook.empty());
    dir.write("fruit.xlsx", workbook);
    Play("\"2\" Enter \"1\" Tab " + Quoted(dir / "fruit.xlsx") + " Enter");
    EXPECT_EQ(Shown().find("P R O B L E M"), std::string::npos) << Shown();
    EXPECT_EQ(Sheet().cellAt(1, 1), decimal::parseDecimal("2"));
    EXPECT_EQ(run.program->Shell().WorkingCopyName, "Working Copy");
}

// Esc while a workbook is read gives the get up: the Working Copy and its name are as they were,
// and Design/Edit does not open.
TEST_F(MenuFixture, EscGivesUpReadingAWorkbook) {
    std::ifstream fixture(std::string(TABU_TEST_DATA_DIR) + "exchange/header.gnumeric.xlsx", std::ios::binary);
    dir.write("fruit.xlsx", {std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>()});
    Fill();
    Sheet().unsavedChanges = false;
    // A name other than the default, so that a get which resets the name before it gives up is
    // noticed.
    run.program->Shell().WorkingCopyName = dir / "mine.tab";
    // The Esc is typed while the workbook is read: it is waiting once the name's Enter is read.
    const std::vector<platform::KeyStroke> keys =
        testing_support::Keys("\"2\" Enter \"1\" Tab " + Quoted(dir / "fruit.xlsx") + " Enter");
    std::size_t read = 0;
    // Counts the keys as they are read and reports typed-ahead input only from the last one, the
    // Enter after the name. The only key left by then is the Esc that Play adds, so it is found
    // waiting while the workbook is read.
    run.terminal->setBeforeEachKey([&] {
        if (++read == keys.size()) run.terminal->setTypedAhead(true);
    });
    run.terminal->pushKeys(keys);
    Play("Esc");
    EXPECT_EQ(Sheet().cellAt(2, 2), decimal::parseDecimal("42"));
    EXPECT_EQ(run.program->WorkingCopyForTests()->memory.text.text(Sheet().rows[2].heading), "Sales");
    EXPECT_EQ(run.program->Shell().WorkingCopyName, dir / "mine.tab");
    EXPECT_FALSE(run.program->Shell().EditAfterGet);
    EXPECT_NE(Shown().find("Main Menu"), std::string::npos) << Shown();
}

TEST_F(MenuFixture, AWrongSelectionAsksAgain) {
    // The Get menu ends at 5, so 7 brings up the message with the choices.
    Play("\"2\" Enter \"7\" Enter");
    EXPECT_NE(Shown().find("Type 1, 2, 3, 4, or 5"), std::string::npos);
}

TEST_F(MenuFixture, ADirectoryIsListedAndItsPagesTurn) {
    // The numbers run from 100 to 199, all of three digits, so the order by name is also the order
    // by number: file100 belongs on the first page and file199 on a later one.
    for (int i = 0; i < 100; ++i) dir.write("file" + std::to_string(100 + i) + ".tab", "");
    Play("\"2\" Enter \"1\" Tab " + Quoted(dir.path()) + " Enter");
    const std::string first = Shown();
    EXPECT_NE(first.find("Directory listing of " + dir.path()), std::string::npos);
    EXPECT_NE(first.find("file100.tab"), std::string::npos);
    EXPECT_NE(first.find("PgDn-More file names"), std::string::npos);
    // The question for the name stays on the screen with the listing, so a name can be typed while
    // reading it.
    EXPECT_NE(first.find(" Name of spreadsheet to get:"), std::string::npos);
    EXPECT_EQ(first.find("file199.tab"), std::string::npos);
}

TEST_F(MenuFixture, TheNextPageShowsTheNamesAfterTheFirst) {
    for (int i = 0; i < 100; ++i) dir.write("file" + std::to_string(100 + i) + ".tab", "");
    Play("\"2\" Enter \"1\" Tab " + Quoted(dir.path()) + " Enter PgDn");
    const std::string second = Shown();
    EXPECT_EQ(second.find("file100.tab"), std::string::npos);
    EXPECT_NE(second.find("PgUp"), std::string::npos);
}

TEST_F(MenuFixture, RemoveAsksAndDeletes) {
    dir.write("gone.tab", "x");
    run.program->Shell().LastDirectoryOrFile = dir.path();
    // The first Enter after the name ends it, and the second answers the question whether to
    // remove the file.
    Play("\"4\" Enter " + Quoted(dir / "gone.tab") + " Enter Enter");
    EXPECT_FALSE(std::filesystem::exists(dir / "gone.tab"));
}

TEST_F(MenuFixture, RemoveOfAMissingFileSaysSoAndWaits) {
    run.program->Shell().LastDirectoryOrFile = dir.path();
    // One Enter only: a missing file is reported at once, and the menu keeps asking for a name.
    Play("\"4\" Enter " + Quoted(dir / "missing.tab") + " Enter");
    EXPECT_NE(Shown().find("Cannot find file"), std::string::npos);
    EXPECT_NE(Shown().find("Name of file to remove:"), std::string::npos);
}

}  // namespace

namespace {

// Formulas come back from a file as text; entering Design/Edit compiles and computes them.
TEST_F(MenuFixture, FormulasGotBackAreCompiledOnEnteringDesignEdit) {
    Fill();
    model::Worksheet& sheet = Sheet();
    model::TextHeap& heap = run.program->WorkingCopyForTests()->memory.text;
    sheet.growTo(12, 2, model::GrowPlace::CellArea);
    // Rows 3 to 12 get ten formulas, each multiplying Sales by its own row number, so a formula
    // that came back in the wrong row would show in its value.
    for (int r = 3; r <= 12; ++r) {
        sheet.storeRowHeading(r, "Line " + std::to_string(r));
        sheet.rows[std::size_t(r)].formulaSource = heap.store("Sales * " + std::to_string(r));
    }
    run.terminal->pushKeys(testing_support::Keys("\"3\" Enter \"1\" Tab " + Quoted(dir / "many.tab") + " Enter"));
    run.terminal->pushKeys(testing_support::Keys("\"6\" Enter \"1\" Enter Esc"));
    run.terminal->pushKeys(testing_support::Keys("\"2\" Enter \"1\" Tab " + Quoted(dir / "many.tab") + " Enter Esc"));
    // Recording starts before any of the queued keys is read, so it covers the save, the clear and
    // the get as well as the last entry into Design/Edit.
    run.terminal->recordEveryUpdate(true);
    Play("\"1\" Enter");
    // Ten formulas: the count is shown as they are compiled.
    int progress = 0;
    for (const platform::ScreenSnapshot& screen : run.terminal->updatedScreens())
        if (screen.rowText(13).find("Getting formula ") != std::string::npos) ++progress;
    // One screen for each formula over the whole script; compiling them a second time would raise
    // the count.
    EXPECT_EQ(progress, 10);
    bool lastShown = false;
    for (const platform::ScreenSnapshot& screen : run.terminal->updatedScreens())
        lastShown = lastShown || screen.rowText(13).find("Getting formula    10") != std::string::npos;
    EXPECT_TRUE(lastShown);
    for (int r = 3; r <= 12; ++r) {
        // Both steps are checked: the compiled form exists, and the value has been computed from
        // it. With Sales at 42, row 3 gives 126 and row 12 gives 504.
        EXPECT_NE(Sheet().rows[std::size_t(r)].formula, model::EMPTY_TEXT) << r;
        EXPECT_EQ(Sheet().cellAt(r, 2), decimal::parseDecimal(std::to_string(42 * r))) << r;
    }
}

}  // namespace

namespace {

// A sheet whose formula texts fit in a small text heap but whose compiled formulas do not.
TEST(GetShortOfMemory, SaysSoAndEmptiesTheWorkingCopy) {
    // The file is written by a session with the usual pool sizes and got by one with a small text
    // heap, so only the get runs short.
    TempDir dir;
    {
        testing_support::ScriptedRun writer;
        ASSERT_TRUE(writer.program->StartUp());
        model::Model& model = *writer.program->WorkingCopyForTests();
        model.sheet.growTo(40, 1, model::GrowPlace::CellArea);
        model.sheet.storeRowHeading(1, "Sales");
        std::string formula = "Sales";
        while (formula.size() < 200) formula += " + Sales";
        // The text grows from 5 characters by 8 at a time until it reaches 200, which it passes at
        // 205. Rows 2 to 40 hold 39 of them, 7995 characters in all.
        for (int r = 2; r <= 40; ++r) model.sheet.rows[std::size_t(r)].formulaSource = model.memory.text.store(formula);
        writer.program->Shell().SheetExists = true;
        writer.terminal->pushKeys(testing_support::Keys("\"3\" Enter \"1\" Tab \"" + dir / "big.tab" + "\" Enter"));
        writer.program->MainMenuLoop();
        writer.program->End();
        ASSERT_NE(dir.read("big.tab"), "");
    }
    app::ProgramOptions options;
    // Room for the 7995 characters of formula text, but not for the compiled formulas on top. A
    // much smaller heap would fail while the text is read, and a larger one might not fail at all.
    options.poolSizes.textHeapBytes = 12000;
    testing_support::ScriptedRun run(true, options);
    ASSERT_TRUE(run.program->StartUp());
    run.terminal->pushKeys(testing_support::Keys("\"2\" Enter \"1\" Tab \"" + dir / "big.tab" + "\" Enter"));
    run.program->MainMenuLoop();
    run.program->End();
    const std::string shown = run.terminal->screenWhenKeysRanOut().text();
    EXPECT_NE(shown.find("Not enough memory available"), std::string::npos) << shown;
    // A get that fails halfway leaves no part of the file behind: the sheet is back to a single
    // row and has the default name.
    EXPECT_EQ(run.program->WorkingCopyForTests()->sheet.rowCount, 1);
    EXPECT_EQ(run.program->Shell().WorkingCopyName, "Working Copy");
}

}  // namespace
