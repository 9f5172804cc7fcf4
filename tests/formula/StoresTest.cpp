// Every store reports what it changed in one form, marks the sheet as changed since it was saved,
// and asks for recalculation exactly where a value may now come out differently.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/FormulaSheet.h"

namespace {

using formula::Axis;
using formula::CursorPlace;

// Starts each test from a recalculated sheet of three rows and two columns, with one row formula
// and one variable. The headings and values come before the formula, since "Sales - Costs" names
// rows by their headings.
struct Stores : testsupport::FormulaSheet {
    Stores() {
        RowHeadings({"Sales", "Costs", "Profit"});
        ColumnHeadings({"Jan", "Feb"});
        Values(1, {"10", "20"});
        Values(2, {"4", "5"});
        Variable(1, "Rate", "2");
        // EXPECT, not ASSERT, since a fatal assertion returns from its function and cannot be used
        // in a constructor.
        EXPECT_EQ(RowFormula(3, "Sales - Costs").message, "");
        Recalculate();
        // The setup above sets these itself. Clearing them last makes whatever a test finds in
        // them the work of its own store.
        sheet.unsavedChanges = false;
        sheet.recalcNeeded = false;
        sheet.changes = {};
    }
};

// What a store is expected to report, as a text that names every part of the report.
std::string Report(const model::Changes& changes) {
    // The parts come in a fixed order, each followed by a space, so the expected texts end in a
    // space too: a row formula gives "row 2 compiled ". A part reported beyond those expected also
    // makes the texts differ.
    std::string text;
    for (const model::CellPlace& cell : changes.cells)
        text += "cell " + std::to_string(cell.row) + "," + std::to_string(cell.column) + " ";
    for (const int row : changes.rows) text += "row " + std::to_string(row) + " ";
    for (const int column : changes.columns) text += "column " + std::to_string(column) + " ";
    for (const int variable : changes.variables) text += "variable " + std::to_string(variable) + " ";
    if (changes.comments) text += "comments ";
    if (changes.views) text += "views ";
    if (changes.settings) text += "settings ";
    if (changes.structure) text += "structure ";
    if (changes.compiled) text += "compiled ";
    if (changes.layout) text += "layout ";
    return text;
}

struct StoreCase {
    const char* name;
    std::function<void(Stores&)> store;
    std::string report;
    // Whether the store asks for recalculation; nothing where the compile runs around a heading
    // decide it.
    std::optional<bool> recalculation;
};

// Adds the parameter to the fixture, so each case runs on a freshly built sheet and no store sees
// the effects of the one before.
struct StoreReports : Stores, testing::WithParamInterface<StoreCase> {};

TEST_P(StoreReports, WhatTheStoreChangedAndThatTheSheetChanged) {
    const StoreCase& c = GetParam();
    c.store(*this);
    EXPECT_EQ(Report(sheet.changes), c.report);
    EXPECT_TRUE(sheet.unsavedChanges);
    // Tests whether an expectation is given, not its value: a case with false still checks that no
    // recalculation was asked for.
    if (c.recalculation) {
        EXPECT_EQ(sheet.recalcNeeded, *c.recalculation);
    }
}

// Cases come in pairs where only the argument decides on recalculation: a percent format asks for
// it and a plain one does not, and automatic recalculation asks when switched on but not when
// switched off.
const StoreCase STORE_CASES[] = {
    {"value",
     [](Stores& s) {
         s.formulas.storeValue(Stores::At(CursorPlace::Side::Cells, 1, 2), 1, 2, decimal::parseDecimal("7"));
     },
     "cell 1,2 ", true},
    {"formula", [](Stores& s) { s.RowFormula(2, "Sales / 2"); }, "row 2 compiled ", true},
    {"row heading",
     [](Stores& s) { s.formulas.storeRowHeading(Stores::At(CursorPlace::Side::Rows, 2, 0), 2, "Expenses"); },
     "row 2 compiled layout ", std::nullopt},
    {"percent format", [](Stores& s) { s.formulas.storeFormat(Axis::Column, 2, decimal::FORMAT_PERCENT | 2); },
     "column 2 layout ", true},
    {"format", [](Stores& s) { s.formulas.storeFormat(Axis::Row, 1, 2); }, "row 1 layout ", false},
    {"global format", [](Stores& s) { s.formulas.storeGlobalFormat(3); }, "settings layout ", false},
    {"minimum width", [](Stores& s) { s.formulas.storeMinimumWidth(12); }, "settings layout ", false},
    {"manual recalculation", [](Stores& s) { s.formulas.storeAutoRecalc(false); }, "settings ", false},
    {"automatic recalculation", [](Stores& s) { s.formulas.storeAutoRecalc(true); }, "settings ", true},
    {"variable value", [](Stores& s) { s.formulas.storeVariableValue(1, "$1,234.50"); }, "variable 1 ", true},
    {"comment", [](Stores& s) { s.formulas.storeComment(2, 1, "  a note "); }, "cell 2,1 comments ", true},
    {"view mark", [](Stores& s) { s.formulas.storeViewMark(1, Axis::Row, 2, model::MARK_EXCLUDED); }, "views ", false},
};

INSTANTIATE_TEST_SUITE_P(EachStore, StoreReports, testing::ValuesIn(STORE_CASES),
                         [](const testing::TestParamInfo<StoreCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "row heading" becomes "row_heading". Two cases must not
                             // end up with the same name.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST_F(Stores, AVariableValueTakesTheFormatItsTextShows) {
    // The setup defines variable 1 only, so this store also raises the count to 2. The dollar sign
    // and the comma end up in the format, not in the value.
    formulas.storeVariableValue(2, "$1,234.50");
    const model::VariableEntry& v = sheet.variables[2];
    EXPECT_EQ(sheet.variableCount, 2);
    EXPECT_EQ(decimal::plainText(v.value), "1234.5");
    EXPECT_EQ(v.format, decimal::FORMAT_CURRENCY | decimal::FORMAT_SEPARATORS | 2);
    // Blanking the value keeps the format it had.
    formulas.storeVariableValue(2, "   ");
    EXPECT_TRUE(sheet.variables[2].value.isBlank());
    EXPECT_EQ(sheet.variables[2].format, decimal::FORMAT_CURRENCY | decimal::FORMAT_SEPARATORS | 2);
}

TEST_F(Stores, AStoreBeyondTheSheetGrowsItFirst) {
    // The sheet starts with 3 rows and 2 columns. Column 5 raises the column count to 5, and
    // below, marking row 9 in a view raises the row count to 9.
    ASSERT_TRUE(formulas.storeFormat(Axis::Column, 5, 1));
    EXPECT_EQ(sheet.columnCount, 5);
    EXPECT_EQ(sheet.columns[5].format, 1);
    ASSERT_TRUE(formulas.storeViewMark(1, Axis::Row, 9, model::MARK_INCLUDED));
    EXPECT_EQ(sheet.rowCount, 9);
    EXPECT_EQ(sheet.views[1].rowMark(9), model::MARK_INCLUDED);
}

TEST_F(Stores, AnEmptyCommentRemovesTheOneThere) {
    ASSERT_TRUE(formulas.storeComment(1, 1, "first"));
    // A cell holds one comment: the second text replaces the first and the count stays at 1. Text
    // of spaces alone counts as empty and removes it.
    ASSERT_TRUE(formulas.storeComment(1, 1, "second"));
    EXPECT_EQ(sheet.commentCount(), 1);
    EXPECT_EQ(sheet.commentText(sheet.firstComment()), "second");
    ASSERT_TRUE(formulas.storeComment(1, 1, "   "));
    EXPECT_EQ(sheet.commentCount(), 0);
}

TEST_F(Stores, ViewsAreKeptRemovedAndRemembered) {
    formulas.startViewDefinition();
    formulas.nameView(1, "First");
    // Cleared after naming, so that the flag checked below can only have been set by keepView.
    sheet.unsavedChanges = false;
    formulas.keepView(1);
    EXPECT_EQ(sheet.viewCount, 1);
    EXPECT_TRUE(sheet.unsavedChanges) << "a new view, even without marks, is a change to save";
    formulas.startViewDefinition();
    formulas.nameView(2, "Second");
    formulas.keepView(2);
    EXPECT_EQ(sheet.lastView, 2);
    // Removing view 1 moves "Second" from place 2 to place 1, so a remembered number of 2 has to
    // drop to 1 to mean the same view.
    formulas.removeView(1);
    EXPECT_EQ(sheet.viewCount, 1);
    EXPECT_EQ(sheet.views[1].name(), "Second");
    EXPECT_EQ(sheet.lastView, 1) << "the remembered view follows it down";
}

TEST_F(Stores, ConsolidationAndImportAddThroughOneCallThatReportsIt) {
    sheet.addToCell(1, 1, decimal::parseDecimal("5"));
    sheet.addToCell(9, 9, decimal::parseDecimal("5"));  // outside the sheet: nothing
    sheet.addToCell(2, 2, decimal::BlankDecimal());     // a blank adds nothing
    // 10 from the setup plus 5. Unlike the stores that grow the sheet, addToCell leaves its size
    // alone and ignores a cell beyond it.
    EXPECT_EQ(Cell(1, 1), "15");
    // The two calls without effect must leave no trace in the report either.
    EXPECT_EQ(Report(sheet.changes), "cell 1,1 ");
    EXPECT_TRUE(sheet.unsavedChanges);
    EXPECT_TRUE(sheet.recalcNeeded);
}

}  // namespace
