/*
 * Joins a model and the formula subsystem working on it, so that a test can store headings, values
 * and formulas and look at the outcome without running the program. The storing methods grow the
 * sheet as far as they need first, apart from those for variables. Recalculation is a separate
 * step: a test stores its entries, calls Recalculate and then reads cells as text, or examines the
 * compiled records and the dependency pairs.
 */
#pragma once
// A worksheet with the formula subsystem, built up entry by entry as the editor would store them:
// as a test fixture, or as a part of one that builds several.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formula/Describe.h"
#include "formula/Formulas.h"
#include "model/Model.h"

namespace testsupport {

struct SheetWithFormulas {
    explicit SheetWithFormulas(model::PoolSizes sizes = {}) : model(sizes), formulas(model) {}
    // Copying is ruled out because `sheet` refers into this object's own model and `formulas` was
    // built on it; a copied reference would still point at the source's sheet.
    SheetWithFormulas(const SheetWithFormulas&) = delete;
    SheetWithFormulas& operator=(const SheetWithFormulas&) = delete;

    // The model must stay declared before the two members below, since members are initialised in
    // declaration order and both need it.
    model::Model model;
    model::Worksheet& sheet = model.sheet;
    formula::Formulas formulas;

    // Where the cursor stands when an entry is stored.
    static formula::CursorPlace At(formula::CursorPlace::Side side, int row, int column) {
        formula::CursorPlace place;
        place.side = side;
        place.row = row;
        place.column = column;
        return place;
    }

    // A failed ASSERT returns from Grow alone. The calling method carries on, with the failure
    // recorded for the test.
    void Grow(int rows, int columns) { ASSERT_TRUE(sheet.growTo(rows, columns, model::GrowPlace::CellArea)); }
    void RowHeading(int row, const std::string& typed) {
        // The 0 asks for no columns, so a heading can be stored before the sheet has cells.
        Grow(row, 0);
        ASSERT_TRUE(sheet.storeRowHeading(row, typed));
    }
    void ColumnHeading(int column, const std::string& typed) {
        Grow(0, column);
        std::array<std::string, model::MAX_HEADING_LINES> lines{typed, "", ""};
        ASSERT_TRUE(sheet.storeColumnHeadings(column, lines));
    }
    void RowHeadings(const std::vector<std::string>& headings) {
        for (std::size_t i = 0; i < headings.size(); ++i) RowHeading(int(i) + 1, headings[i]);
    }
    void ColumnHeadings(const std::vector<std::string>& headings) {
        for (std::size_t i = 0; i < headings.size(); ++i) ColumnHeading(int(i) + 1, headings[i]);
    }
    void Value(int row, int column, const std::string& text) {
        Grow(row, column);
        sheet.setCell(row, column, decimal::parseDecimal(text));
    }
    void Values(int row, const std::vector<std::string>& texts) {
        // An empty text skips its cell: {"1", "", "3"} stores columns 1 and 3 and leaves column 2
        // as it was. Trailing empty texts do not grow the sheet either.
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (!texts[i].empty()) Value(row, int(i) + 1, texts[i]);
    }
    // Writes the entry directly instead of going through `formulas`. The count is raised to
    // `number` when lower and never reduced, so storing variable 3 first makes the count 3 with
    // entries 1 and 2 untouched.
    void Variable(int number, const std::string& name, const std::string& value = "", decimal::FormatCode format = 0) {
        sheet.variableCount = std::max(sheet.variableCount, number);
        model::VariableEntry& v = sheet.variables[std::size_t(number)];
        v.name = model.memory.text.store(name);
        v.value = decimal::parseDecimal(value);
        v.format = format;
    }
    formula::StoreOutcome RowFormula(int row, const std::string& text) { return Store(formula::Axis::Row, row, text); }
    formula::StoreOutcome ColumnFormula(int column, const std::string& text) {
        return Store(formula::Axis::Column, column, text);
    }
    // Grows the sheet along the formula's own axis only, then stores with the cursor on that line:
    // row 4 gives the Rows side, row 4, column 1. The outcome goes back to the test, which can so
    // check refused formulas too.
    formula::StoreOutcome Store(formula::Axis axis, int number, const std::string& text) {
        if (axis == formula::Axis::Row)
            sheet.growTo(number, 0, model::GrowPlace::RowSide);
        else
            sheet.growTo(0, number, model::GrowPlace::ColumnSide);
        formula::CursorPlace place;
        place.side =
            axis == formula::Axis::Row ? formula::CursorPlace::Side::Rows : formula::CursorPlace::Side::Columns;
        place.row = axis == formula::Axis::Row ? number : 1;
        place.column = axis == formula::Axis::Column ? number : 1;
        return formulas.storeFormula(axis, number, text, place);
    }
    // The first argument forces the recalculation, as `forced` does in RandomSheet::Run.
    void Recalculate() { formulas.recalculate(true, false); }
    // The cell as text: its digits as the general format shows them, "blank" or "error".
    std::string Cell(int row, int column) const {
        const decimal::Decimal value = sheet.cellAt(row, column);
        // Errors and blanks are sorted out first, so plainText gets only ordinary numbers.
        if (value.isError()) return "error";
        if (value.isBlank()) return "blank";
        return decimal::plainText(value);
    }
    std::string RowCells(int row) const {
        std::string all;
        for (int c = 1; c <= sheet.columnCount; ++c) all += (c > 1 ? " " : "") + Cell(row, c);
        return all;
    }
    // The raw bytes of a compiled formula, or an empty list when the line has none.
    std::vector<std::uint8_t> RecordBytes(formula::Axis axis, int number) const {
        const model::TextRef record = axis == formula::Axis::Row ? sheet.rows[std::size_t(number)].formula
                                                                 : sheet.columns[std::size_t(number)].formula;
        std::vector<std::uint8_t> bytes;
        if (record == model::EMPTY_TEXT) return bytes;
        // The bound is inclusive: `length` is the last index read, so a record of length 5 gives 6
        // bytes.
        for (int i = 0; i <= model.memory.text.length(record); ++i) bytes.push_back(model.memory.text.byte(record, i));
        return bytes;
    }
    // The compiled formula of a row or column as text (see formula::Describe).
    std::string Described(formula::Axis axis, int number) const {
        const model::TextRef record = axis == formula::Axis::Row ? sheet.rows[std::size_t(number)].formula
                                                                 : sheet.columns[std::size_t(number)].formula;
        return formula::Describe(model.memory.text, record, axis);
    }
    std::uint8_t State(formula::Axis axis, int number) const {
        // A line without a formula has no bytes, so at() throws instead of reading past the end.
        return RecordBytes(axis, number).at(std::size_t(formula::layout::STATE));
    }
    // The pairs keep the order in which they are visited. Both bytes are widened to int, which
    // also lets them print as numbers instead of characters.
    std::vector<std::pair<int, int>> Pairs(formula::Owner owner, int number) const {
        std::vector<std::pair<int, int>> pairs;
        formulas_const().dependents().forEachPair(
            owner, number, [&](std::uint8_t kind, std::uint8_t n) { pairs.emplace_back(kind, n); });
        return pairs;
    }

private:
    // Lets the const method Pairs reach dependents(). The cast removes the compiler's check, so
    // callers must only read through the result.
    formula::Formulas& formulas_const() const { return const_cast<formula::Formulas&>(formulas); }
};

// gtest makes a new fixture object for each test, so no sheet carries over from one to the next.
// The constructor's default lets TEST_F create it, while a derived fixture can pass other pool
// sizes.
struct FormulaSheet : testing::Test, SheetWithFormulas {
    explicit FormulaSheet(model::PoolSizes sizes = {}) : SheetWithFormulas(sizes) {}
};

}  // namespace testsupport
