/*
 * Checks that adding a saved spreadsheet into a Working Copy matches cells by heading and leaves
 * everything but values alone. The first tests build two small sheets in memory, save one to bytes
 * and consolidate those bytes into the other. The last two drive the same work through the Get
 * menu with scripted keys, to cover the warning and the recalculation that follows.
 */
#include <gtest/gtest.h>

#include "decimal/NumberFormat.h"
#include "formats/SpreadsheetFile.h"
#include "support/MessagePrinting.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

using decimal::parseDecimal;

// A sheet in a model of its own, as a department's saved spreadsheet.
struct Sheet {
    // Stays ahead of the sheet reference, which binds to a member of it: members are initialized
    // in the order they are declared.
    model::Model model{model::PoolSizes{}};
    pages::PrintOptions options;
    model::Worksheet& sheet = model.sheet;

    // Rows and columns count from 1, so rows[0] becomes row 1. A column heading has three lines,
    // and only the first is filled.
    Sheet(const std::vector<std::string>& rows, const std::vector<std::string>& columns) {
        sheet.growTo(int(rows.size()), int(columns.size()), model::GrowPlace::CellArea);
        for (std::size_t r = 0; r < rows.size(); ++r) sheet.storeRowHeading(int(r) + 1, rows[r]);
        for (std::size_t c = 0; c < columns.size(); ++c) sheet.storeColumnHeadings(int(c) + 1, {columns[c], "", ""});
    }
    void Set(int row, int column, const char* value) { sheet.writeCell(row, column, parseDecimal(value)); }
    std::string Value(int row, int column) {
        const decimal::Decimal value = sheet.cellAt(row, column);
        // A blank cell reads as "blank" and not as a number, so a test can tell that nothing was
        // added from a sum of zero.
        return value.isBlank() ? "blank" : decimal::plainText(value);
    }
    formats::MemoryBlocks Saved() {
        formats::MemoryBlocks blocks;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't stand in a
        // function that returns one.
        EXPECT_EQ(formats::WriteSpreadsheet(blocks, {sheet, options}), message::Code());
        return blocks;
    }
    message::Code Consolidate(Sheet& file) {
        formats::MemoryBlocks blocks = file.Saved();
        return formats::ConsolidateSpreadsheet(blocks, sheet);
    }
};

// The file has its rows and columns in another order. Its row 3, column 3 is Sales Jan and goes to
// row 1, column 1: 100 + 20 = 120. Costs Feb gives 7 + 5 = 12.
TEST(Consolidation, AddsEachRowIntoTheRowOfTheSameHeadingColumnByColumn) {
    Sheet working({"Sales", "Costs"}, {"Jan", "Feb"});
    working.Set(1, 1, "100");
    working.Set(2, 2, "7");
    Sheet file({"Costs", "Other", "Sales"}, {"Feb", "Mar", "Jan"});
    file.Set(1, 1, "5");    // Costs Feb
    file.Set(3, 3, "20");   // Sales Jan
    file.Set(3, 2, "999");  // Sales Mar: no such column
    file.Set(2, 1, "999");  // Other: no such row
    ASSERT_EQ(working.Consolidate(file), message::Code());
    EXPECT_EQ(working.Value(1, 1), "120");
    EXPECT_EQ(working.Value(2, 2), "12");
    EXPECT_EQ(working.Value(1, 2), "blank");
    // Matching by position would put the 999 of the file's row 2, column 1 here.
    EXPECT_EQ(working.Value(2, 1), "blank");
    EXPECT_TRUE(working.sheet.unsavedChanges);
    EXPECT_EQ(working.sheet.rowCount, 2);  // nothing but values comes from the file
    EXPECT_EQ(working.sheet.columnCount, 2);
}

// The indented Sales belongs to the heading above it. By its own text alone it would match row 2,
// under East, before row 4, under West.
TEST(Consolidation, EqualHeadingsAreToldApartByTheirParents) {
    Sheet working({"East", "  Sales", "West", "  Sales"}, {"Jan"});
    Sheet file({"West", "  Sales"}, {"Jan"});
    file.Set(2, 1, "30");
    ASSERT_EQ(working.Consolidate(file), message::Code());
    EXPECT_EQ(working.Value(4, 1), "30");
    EXPECT_EQ(working.Value(2, 1), "blank");
}

TEST(Consolidation, TwiceDoublesAndACommentKeepsItsCell) {
    Sheet working({"Sales", "Notes"}, {"Jan", "Feb"});
    working.sheet.addComment(2, 1, "see the auditors");
    Sheet file({"Sales", "Notes"}, {"Jan", "Feb"});
    file.Set(1, 1, "4");
    file.Set(2, 1, "8");
    ASSERT_EQ(working.Consolidate(file), message::Code());
    ASSERT_EQ(working.Consolidate(file), message::Code());
    EXPECT_EQ(working.Value(1, 1), "8");
    EXPECT_EQ(working.Value(2, 1), "blank");
    EXPECT_EQ(working.sheet.commentText(working.sheet.firstComment()), "see the auditors");
}

TEST(Consolidation, AFileThatIsNotASpreadsheetChangesNothing) {
    Sheet working({"Sales"}, {"Jan"});
    working.Set(1, 1, "1");
    // Cleared so that the last check sees only what the refused call does.
    working.sheet.unsavedChanges = false;
    formats::MemoryBlocks blocks(std::vector<std::uint8_t>(1024, 'x'));
    EXPECT_EQ(formats::ConsolidateSpreadsheet(blocks, working.sheet), message::Code(message::Message::NotASpreadsheet));
    EXPECT_EQ(working.Value(1, 1), "1");
    EXPECT_FALSE(working.sheet.unsavedChanges);
}

// From the Get menu: the warning, answered with `answer`, then Design/Edit with the sum and the
// formulas computed again; Sales then Double (a formula) of the Working Copy.
std::pair<decimal::Decimal, decimal::Decimal> ConsolidateFromTheMenu(const std::string& answer, std::string& name) {
    testing_support::ScriptedRun run;
    EXPECT_TRUE(run.program->StartUp());
    model::Worksheet& sheet = run.program->WorkingCopyForTests()->sheet;
    Sheet file({"Sales"}, {"Jan"});
    file.Set(1, 1, "5");
    const formats::MemoryBlocks saved = file.Saved();
    // A folder of the test's own: the tests run side by side.
    const testing_support::TempDir dir;
    const std::string path = dir.write("consolidate.tab", std::string(saved.bytes().begin(), saved.bytes().end()));
    sheet.growTo(2, 1, model::GrowPlace::CellArea);
    sheet.storeRowHeading(1, "Sales");
    sheet.storeRowHeading(2, "Double");
    sheet.storeColumnHeadings(1, {"Jan", "", ""});
    sheet.writeCell(1, 1, parseDecimal("10"));
    // Only the text of the formula is stored; its value comes once Design/Edit has compiled it.
    sheet.rows[2].formulaSource = run.program->WorkingCopyForTests()->memory.text.store("Sales * 2");
    run.program->Shell().SheetExists = true;
    run.program->Shell().EditAfterGet = true;  // into Design/Edit first, to compile the formula
    // Esc leaves Design/Edit, the first 2 opens the Get menu, the second picks consolidation, and
    // Tab moves on to the name.
    run.terminal->pushKeys(testing_support::Keys("Esc \"2\" Enter \"2\" Tab \"" + path + "\" Enter " + answer));
    run.program->MainMenuLoop();
    run.program->End();
    name = run.program->Shell().WorkingCopyName;
    return {sheet.cellAt(1, 1), sheet.cellAt(2, 1)};
}

// 10 + 5 = 15, and Double must follow with 30; without the recalculation it would still be 20.
TEST(ConsolidationMenu, AsksFirstThenOpensDesignEditRecalculated) {
    std::string name;
    const auto [sales, twice] = ConsolidateFromTheMenu("Enter", name);
    EXPECT_EQ(sales, parseDecimal("15"));
    EXPECT_EQ(twice, parseDecimal("30"));
    EXPECT_EQ(name, shell::WORKING_COPY);  // the Working Copy keeps its name
}

TEST(ConsolidationMenu, EscAtTheWarningAddsNothing) {
    std::string name;
    const auto [sales, twice] = ConsolidateFromTheMenu("Esc", name);
    EXPECT_EQ(sales, parseDecimal("10"));
    EXPECT_EQ(twice, parseDecimal("20"));
}

}  // namespace
