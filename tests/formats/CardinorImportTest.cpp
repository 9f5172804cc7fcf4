/*
 * Adds the forms of a small data file, built in memory, into an edited sheet and checks which
 * cells they reach. The fixture opens the file anew for each test. A test first names the sheet's
 * rows and columns, because those names decide where a form lands, then turns search conditions
 * and marks into specs, runs the import and reads the cells back as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/CardinorImport.h"
#include "support/EditedSheet.h"

namespace {

using namespace formats::cardinor;
using testing_support::EditedSheet;

// The position is the month number less one: "02" leads to MONTHS[1], "february".
const std::array<std::string, 12> MONTHS = {"january", "february", "march",     "april",   "may",      "june",
                                            "july",    "august",   "september", "october", "november", "december"};

// Orders of a wholesaler: City, Product, Amount, Date, January, February.
std::vector<std::uint8_t> Orders() {
    // Conditions and marks are matched to these fields by position, from 0 for City to 5 for
    // February.
    FormDesign design;
    design.fields = {{"City:", 1, 2, 2, 14}, {"Product:", 1, 3, 2, 14}, {"Amount:", 1, 4, 2, 10},
                     {"Date:", 1, 5, 2, 8},  {"January:", 1, 7, 2, 10}, {"February:", 1, 8, 2, 10}};
    design.indexedField = 0;
    // The forms carry the awkward cases: "boston" in small letters, " 60 " with blanks around it,
    // and a Sprockets and a Paris form that have no column or row in most sheets here.
    return BuildDataFile(design, {
                                     {"Boston", "Widgets", "100", "01/05/86", "100", "40"},
                                     {"Chicago", "Gadgets", "250.5", "01/19/86", "250.5", "0"},
                                     {"boston", "Gadgets", "75", "02/02/86", "0", "75"},
                                     {"Denver", "Widgets", "320", "02/14/86", "120", "200"},
                                     {"Chicago", "Widgets", " 60 ", "02/20/86", "0", "60"},
                                     {"Boston", "Sprockets", "45.25", "03/03/86", "0", "0"},
                                     {"Paris", "Widgets", "999", "03/04/86", "1", "1"},
                                 });
}

struct Import : testing::Test, EditedSheet {
    DataFile file;
    void SetUp() override { ASSERT_EQ(DataFile::Open(Orders(), file), DataStatus::Ok); }

    // Takes one condition and one mark for each field, in field order. ParseTabuSpec returns a
    // message code, so false means the marks were accepted.
    ImportResult Run(const std::vector<std::string>& search, const std::vector<std::string>& marks,
                     const std::function<bool(int)>& found = {}) {
        TabuSpec tabu;
        EXPECT_FALSE(ParseTabuSpec(marks, tabu));
        return AddForms(file, SearchSpec(search), tabu, Sheet(), MONTHS, found);
    }
    // A blank cell gives "", which keeps a cell nothing was added to apart from one that holds 0.
    std::string At(int row, int column) {
        const decimal::Decimal value = Sheet().cellAt(row, column);
        return value.isBlank() ? "" : decimal::plainText(value);
    }
};

const std::vector<std::string> EVERY_FORM(6);

TEST_F(Import, RowColumnAndValueFieldsAddEachFormIntoItsCell) {
    Rows({"Boston", "Chicago", "Denver"});
    Columns({"Widgets", "Gadgets"});
    const ImportResult result = Run(EVERY_FORM, {"R", "C", "V", "", "", ""});
    // The count is of forms that meet the search, so it includes the two that add to no cell.
    EXPECT_EQ(result.formsFound, 7);
    EXPECT_EQ(At(1, 1), "100");  // the Sprockets and Paris forms name nothing and add nothing
    EXPECT_EQ(At(1, 2), "75");
    EXPECT_EQ(At(2, 2), "250.5");
    EXPECT_EQ(At(2, 1), "60");
    EXPECT_EQ(At(3, 1), "320");
    EXPECT_EQ(At(3, 2), "");
    EXPECT_TRUE(Sheet().unsavedChanges);
}

TEST_F(Import, ColumnValueFieldsAddIntoTheColumnsTheirNamesName) {
    Rows({"Boston", "Chicago", "Denver"});
    Columns({"January", "February"});
    Run(EVERY_FORM, {"R", "", "", "", "CV", "CV"});
    EXPECT_EQ(At(1, 1), "100");
    // The February amounts of the three Boston forms add up: 40 + 75 + 0 = 115. Product is
    // unmarked, so the Sprockets form takes part too.
    EXPECT_EQ(At(1, 2), "115");
    EXPECT_EQ(At(3, 2), "200");
}

TEST_F(Import, DateMarksChooseByMonthNameOrNumber) {
    Rows({"January", "February", "March"});
    Columns({"Widgets", "Gadgets"});
    Run(EVERY_FORM, {"", "C", "V", "R-M", "", ""});
    EXPECT_EQ(At(1, 1), "100");
    EXPECT_EQ(At(1, 2), "250.5");
    // February has two Widgets forms, from Denver and Chicago: 320 + 60 = 380. City is unmarked
    // here, which is also why the Paris form gives 999 in March.
    EXPECT_EQ(At(2, 1), "380");
    EXPECT_EQ(At(3, 1), "999");

    EditedSheet numbered;
    numbered.Rows({"1", "2", "3"});
    numbered.Columns({"Widgets", "Gadgets"});
    TabuSpec tabu;
    ASSERT_FALSE(ParseTabuSpec({"", "C", "V", "R-M", "", ""}, tabu));
    AddForms(file, SearchSpec(EVERY_FORM), tabu, numbered.Sheet(), MONTHS, {});
    EXPECT_EQ(decimal::plainText(numbered.Sheet().cellAt(2, 1)), "380");  // "02" is tried as "2"
    EXPECT_EQ(decimal::plainText(numbered.Sheet().cellAt(1, 2)), "250.5");
}

TEST_F(Import, TheSearchSpecChoosesAndTheIndexFindsWhatTheChainFinds) {
    Rows({"Boston", "Chicago", "Denver"});
    Columns({"Widgets", "Gadgets"});
    // "B.." takes both spellings of Boston, and the Sprockets form counts although it has no
    // column.
    EXPECT_EQ(Run({"B..", "", "", "", "", ""}, {"R", "C", "V", "", "", ""}).formsFound, 3);
    EXPECT_EQ(At(2, 2), "");
    EXPECT_EQ(At(1, 2), "75");
    // "Boston" alone is read through the index; ">0" keeps the chain. Both find the same forms.
    EditedSheet byIndex, byChain;
    for (EditedSheet* sheet : {&byIndex, &byChain}) {
        sheet->Rows({"Boston", "Chicago", "Denver"});
        sheet->Columns({"Widgets", "Gadgets"});
    }
    TabuSpec tabu;
    ASSERT_FALSE(ParseTabuSpec({"R", "C", "V", "", "", ""}, tabu));
    const SearchSpec exact({"boston", "", "", "", "", ""}), ranged({"=Boston", "", ">0", "", "", ""});
    // Without an index key both runs would follow the chain and the comparison would prove
    // nothing.
    ASSERT_TRUE(exact.IndexKeyFor(0).has_value());
    EXPECT_EQ(AddForms(file, exact, tabu, byIndex.Sheet(), MONTHS, {}).formsFound, 3);
    EXPECT_EQ(AddForms(file, ranged, tabu, byChain.Sheet(), MONTHS, {}).formsFound, 3);
    // Comparing the stored bytes also covers the cells that stay blank.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(byIndex.Sheet().cellAt(r, c).bytes, byChain.Sheet().cellAt(r, c).bytes) << r << "," << c;
}

TEST_F(Import, StoppingKeepsWhatWasAdded) {
    Rows({"Boston", "Chicago", "Denver"});
    Columns({"Widgets", "Gadgets"});
    // The callback answers false at the second form. That form's 250.5 is still in the sheet,
    // while the third, Boston's 75 for Gadgets, is not.
    const ImportResult result = Run(EVERY_FORM, {"R", "C", "V", "", "", ""}, [](int found) { return found < 2; });
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.formsFound, 2);
    EXPECT_EQ(At(1, 1), "100");
    EXPECT_EQ(At(2, 2), "250.5");
    EXPECT_EQ(At(1, 2), "");
}

}  // namespace
