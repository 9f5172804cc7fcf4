/*
 * Imports forms from a data file into a sheet by way of the main menu. Each test starts with four
 * forms in ORDERS.DAT, in a temporary folder made the current one, and with a sheet whose headings
 * match most of their cities and products. Import plays the menu keys and then those for the
 * Search Spec, which chooses forms, and the Tabu Spec, which says what goes into rows, columns and
 * values. The tests then read the cells, the last screen and the specs stored in the file itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/CardinorFile.h"
#include "support/EditedSheet.h"
#include "support/FileSizeLimit.h"
#include "support/ProgramFiles.h"
#include "support/TempDir.h"

namespace {

using namespace formats::cardinor;
using testing_support::EditedSheet;

// The test's own folder as the current one, so that the data file has a short name.
struct InFolder {
    // Set before the constructor's body runs, so it holds the old folder. The current folder
    // belongs to the whole process, and without going back to it later tests would start in the
    // wrong place.
    std::filesystem::path before = std::filesystem::current_path();
    explicit InFolder(const std::string& folder) { std::filesystem::current_path(folder); }
    ~InFolder() { std::filesystem::current_path(before); }
};

// Boston and Chicago have rows in the sheet, but Paris has none, so its 9 must not turn up in any
// total.
std::vector<std::uint8_t> Orders() {
    FormDesign design;
    design.fields = {{"City:", 1, 2, 2, 14}, {"Product:", 1, 3, 2, 14}, {"Amount:", 1, 4, 2, 10}};
    design.indexedField = 0;
    return BuildDataFile(design, {{"Boston", "Widgets", "100"},
                                  {"Chicago", "Gadgets", "250.50"},
                                  {"Boston", "Gadgets", "75"},
                                  {"Paris", "Widgets", "9"}});
}

struct ImportMenu : testing::Test, EditedSheet {
    testing_support::TempDir dir;
    // Declared after dir and so destroyed before it: the old folder is current again by the time
    // the temporary one goes.
    InFolder folder{dir.path()};

    void SetUp() override {
        const std::vector<std::uint8_t> bytes = Orders();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the program opens it.
        std::ofstream(dir / "ORDERS.DAT", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Rows({"Boston", "Chicago", "Total"});
        Columns({"Widgets", "Gadgets"});
        RowFormula(3, "@Total");
        run.program->Shell().SheetExists = true;
        run.program->Shell().EditAfterGet = true;  // into Design/Edit first, to compile the formula
    }
    // From the main menu: Get, choice 3, the data file, then the keys of the Search Spec and Tabu Spec.
    std::string Import(const std::string& keys) {
        run.terminal->pushKeys(testing_support::Keys("Esc \"2\" Enter \"3\" Tab \"ORDERS.DAT\" Enter " + keys));
        run.program->MainMenuLoop();
        run.program->End();
        std::string screen;
        // With a line break after each row, a test can look for "\n  City:\n" and find the label
        // only where it stands alone on its line.
        for (int row = 0; row < 25; ++row) screen += run.Text(row) + "\n";
        return screen;
    }
    std::string At(int row, int column) {
        const decimal::Decimal value = Sheet().cellAt(row, column);
        // A blank cell gives an empty string, which keeps "nothing was added" apart from a stored
        // 0.
        return value.isBlank() ? "" : decimal::plainText(value);
    }
    std::vector<std::string> StoredSpec(Spec spec) {
        // Opened again from the disk, so the result shows what was really written and not what the
        // program holds in memory.
        DataFile file;
        EXPECT_EQ(DataFile::Open(testing_support::FileBytes(dir / "ORDERS.DAT"), file), DataStatus::Ok);
        std::vector<std::string> fields;
        EXPECT_EQ(file.ReadSpec(spec, fields), DataStatus::Ok);
        return fields;
    }
};

TEST_F(ImportMenu, TheSpecsAreTypedOnTheFormAndTheFormsAdded) {
    // The first F10 leaves the Search Spec empty, which takes all forms. City gets R, Product C
    // and Amount V, so the 75 for Boston and Gadgets goes to row 1, column 2; the letters are
    // typed small and stored as capitals.
    const std::string screen = Import("F10 \"r\" Tab \"c\" Tab \"v\" F10");
    EXPECT_EQ(At(1, 1), "100") << screen;
    EXPECT_EQ(At(1, 2), "75");
    EXPECT_EQ(At(2, 2), "250.5");
    // 75 + 250.5 = 325.5, the sum of the Gadgets column.
    EXPECT_EQ(At(3, 2), "325.5");  // recalculated afterwards
    EXPECT_EQ(StoredSpec(Spec::Tabu), (std::vector<std::string>{"R", "C", "V"}));
    EXPECT_EQ(run.program->Shell().WorkingCopyName, shell::WORKING_COPY);
}

TEST_F(ImportMenu, TheSearchSpecChoosesTheFormsAndIsShownAgainNextTime) {
    // Two Tabs reach Amount, where ">80" lets 100 and 250.50 through and stops 75 and 9.
    Import("Tab Tab \">80\" F10 \"R\" Tab \"C\" Tab \"V\" F10");
    EXPECT_EQ(At(1, 1), "100");
    EXPECT_EQ(At(2, 2), "250.5");
    EXPECT_EQ(At(1, 2), "");
    EXPECT_EQ(StoredSpec(Spec::Search), (std::vector<std::string>{"", "", ">80"}));
}

TEST_F(ImportMenu, TheSpecScreenShowsTheFormDesignWithItsTitle) {
    // The screen as the keys ran out, on the Search Spec; Esc then left the import.
    const std::string screen = Import("");
    EXPECT_NE(screen.find("\n  City:\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\n  Amount:\n"), std::string::npos);
    EXPECT_NE(screen.find(std::string(80, '-')), std::string::npos);
    EXPECT_NE(screen.find("Search Spec"), std::string::npos);
    EXPECT_NE(screen.find("ORDERS.DAT"), std::string::npos);
    EXPECT_NE(screen.find("Page 1"), std::string::npos);
    EXPECT_EQ(At(1, 1), "");
    // Three empty fields: looking at the form and leaving it with Esc stores nothing.
    EXPECT_EQ(StoredSpec(Spec::Search), std::vector<std::string>(3));
}

TEST_F(ImportMenu, ABrokenRuleIsShownAndTheTabuSpecEditedAgain) {
    // One field has R alone and another RV, the mixture the rule forbids.
    const std::string screen = Import("F10 \"R\" Tab \"C\" Tab \"RV\" F10");
    EXPECT_NE(screen.find("Enter one R or many RVs, but not both"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Tabu Spec"), std::string::npos);
    EXPECT_EQ(At(1, 1), "");
}

TEST_F(ImportMenu, AMissingFileAsksForTheDiskette) {
    std::filesystem::rename(dir / "ORDERS.DAT", dir / "ELSEWHERE.DAT");
    run.terminal->pushKeys(testing_support::Keys("Esc \"2\" Enter \"3\" Tab \"ORDERS.DAT\" Enter F10"));
    run.program->MainMenuLoop();
    run.program->End();
    EXPECT_NE(run.Text(10).find("Put data diskette in"), std::string::npos) << run.Text(10);
    EXPECT_NE(run.Text(13).find("Esc"), std::string::npos);
    EXPECT_EQ(At(1, 1), "");  // F10 found it still missing; Esc gave up
}

TEST_F(ImportMenu, AFileThatIsNotADataFileIsRefused) {
    // Opening the file for writing empties it first, so nothing of the forms from SetUp remains.
    std::ofstream(dir / "ORDERS.DAT") << "not a data file";
    const std::string screen = Import("");
    EXPECT_NE(screen.find("Not an OXU Cardinor file"), std::string::npos) << screen;
}

TEST_F(ImportMenu, AFailedWriteLeavesTheDataFileAsItWas) {
    const std::vector<std::uint8_t> before = testing_support::FileBytes(dir / "ORDERS.DAT");
    {
        // Half the file's size is too little to write it again in full. The block ends the limit
        // before the file is read back and compared.
        testing_support::FileSizeLimit limit(before.size() / 2);
        Import("F10 \"R\" Tab \"C\" Tab \"V\" F10");
    }
    EXPECT_EQ(testing_support::FileBytes(dir / "ORDERS.DAT"), before);
    EXPECT_EQ(At(1, 1), "");  // nothing is added when the specs could not be stored
}

TEST_F(ImportMenu, ASearchSpecStoredWithF10StaysWhenTheTabuSpecIsLeftWithEsc) {
    // Each spec is stored by its own F10, so Esc on the second loses the "R" typed there but not
    // the ">80" stored before.
    Import("Tab Tab \">80\" F10 \"R\" Esc");
    EXPECT_EQ(StoredSpec(Spec::Search), (std::vector<std::string>{"", "", ">80"}));
    EXPECT_EQ(StoredSpec(Spec::Tabu), std::vector<std::string>(3));
    EXPECT_EQ(At(1, 1), "");
}

// Down and Up go to the field on the line below or above, wherever its label ends.
TEST_F(ImportMenu, UpAndDownMoveFromFieldToField) {
    // Down goes from City to Product and on to Amount, and two Ups lead back to City, so the
    // letters are typed in the order C, V, R and still have to end up as R, C, V.
    Import("F10 Down \"C\" Down \"V\" Up Up \"R\" F10");
    EXPECT_EQ(StoredSpec(Spec::Tabu), (std::vector<std::string>{"R", "C", "V"}));
    EXPECT_EQ(At(1, 1), "100");
}

TEST_F(ImportMenu, AFileWhoseFreeSlotsLieOnAFormIsRefusedAndLeftAsItWas) {
    std::vector<std::uint8_t> bytes = Orders();
    DataFile file;
    ASSERT_EQ(DataFile::Open(bytes, file), DataStatus::Ok);
    std::vector<std::uint16_t> forms;
    ASSERT_EQ(file.Forms(forms), DataStatus::Ok);
    // The number is stored with its low byte first, so 0x0102 would go in as 02 and then 01. The
    // free list now begins at the second form, and taking a slot from it to store a spec would
    // write over that form.
    bytes[14] = std::uint8_t(forms[1] & 0xFF);  // the free list's head
    bytes[15] = std::uint8_t(forms[1] >> 8);
    std::ofstream(dir / "ORDERS.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string screen = Import("F10 \"R\" Tab \"C\" Tab \"V\" F10");
    EXPECT_NE(screen.find("Not an OXU Cardinor file"), std::string::npos) << screen;
    // The refusal has to come before anything is written, so the file still equals the altered
    // bytes exactly.
    EXPECT_EQ(testing_support::FileBytes(dir / "ORDERS.DAT"), bytes);
    EXPECT_EQ(At(1, 1), "");
}

}  // namespace
