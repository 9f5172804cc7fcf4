/*
 * Generates a worksheet from a seed, changes it by random stores and captures what a recalculation
 * makes of it in a form that can be compared. Build must come first: it seeds the generator and
 * fills the name lists from which the formula makers draw. After that a test can alternate
 * StoreRandomValue and Run, comparing the outcomes of forced and unforced runs. Every random
 * choice comes from one generator, so adding, removing or reordering a draw changes what a given
 * seed produces.
 */
#pragma once
// Random worksheets with every kind of formula (clauses, intersections, outlines, groups, percent
// rows, blanks, comments, errors, cycles), built as the editor would store them, from a seed.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/Blocks.h"
#include "formats/SpreadsheetFile.h"
#include "formula/Record.h"
#include "pages/PrintOptions.h"
#include "support/FormulaSheet.h"

namespace testsupport {

// How many random sheets a test tries: the environment variable's number for a long run, else the
// test command's.
inline int SheetsToTry(const char* variable, int usual) {
    // A variable that is set but holds no number counts as 1, because atoi gives 0 and the maximum
    // lifts it: "500" gives 500, "abc" gives 1.
    const char* told = std::getenv(variable);
    return told != nullptr ? std::max(1, std::atoi(told)) : usual;
}

// Derives from the plain holder, not from the gtest fixture, so one test can create many sheets in
// a loop.
struct RandomSheet : SheetWithFormulas {
    std::mt19937_64 random;
    std::vector<std::string> rowNames;
    std::vector<std::string> columnNames;

    // Gives 0 to count - 1; `count` must be above zero, as it is the divisor. The plain remainder
    // is used because the standard fixes the output of mt19937_64 but not that of its
    // distributions.
    int Pick(int count) { return int(random() % std::uint64_t(count)); }
    // Chance(30) holds for the picks 0 to 29 out of 0 to 99.
    bool Chance(int percent) { return Pick(100) < percent; }
    // The list must not be empty, and the reference returned lives only as long as the list.
    template <typename T>
    const T& OneOf(const std::vector<T>& list) {
        return list[std::size_t(Pick(int(list.size())))];
    }
    std::string Number() {
        // Whole parts run from -100 to 499. The decimals are not padded, so a pick of 5 after 12
        // gives "12.5", not "12.05".
        const int whole = Pick(600) - 100;
        return Chance(30) ? std::to_string(whole) + "." + std::to_string(Pick(100)) : std::to_string(whole);
    }
    // A variable stored as Design/Edit stores it: its name compiled against, its value parsed.
    void StoredVariable(int number, const std::string& name, const std::string& value) {
        // When the name is refused, the ASSERT returns before the value is stored.
        ASSERT_TRUE(formulas.storeVariableName(formula::CursorPlace{}, number, name));
        formulas.storeVariableValue(number, value);
    }
    // Spells out the stored bytes, so values that differ only in their representation still
    // compare as different.
    std::string CellBytes(int row, int column) const {
        std::string bytes;
        for (const std::uint8_t b : sheet.cellAt(row, column).bytes) bytes += std::to_string(b) + '.';
        return bytes;
    }

    // Headings such as "  East" carry leading blanks for their indent; these are cut from the name
    // a formula uses.
    std::string RowName() { return model::TrimmedRight(std::string(model::Trim(OneOf(rowNames)))); }
    std::string ColumnName() { return OneOf(columnNames); }

    void Build(std::uint64_t seed) {
        random.seed(seed);
        // Drawing with repeats gives several rows the same heading, and "Sales" is listed twice to
        // make that likelier. An empty entry leaves its row without a heading.
        const std::vector<std::string> rowPool = {"Sales",  "  East", "  West", "Costs",  "  Rent", "  Wages",
                                                  "Profit", "Tax",    "Total",  "Growth", "Cash",   "Share",
                                                  "Items",  "----",   "",       "Sales"};
        const std::vector<std::string> columnPool = {"Jan", "Feb", "Mar", "Apr", "May", "Q1", "Total", "Avg", ""};
        // Gives 5 to 14 rows and 3 to 9 columns.
        const int rows = 5 + Pick(10);
        const int columns = 3 + Pick(7);
        for (int r = 1; r <= rows; ++r) {
            const std::string& heading = OneOf(rowPool);
            if (!heading.empty()) RowHeading(r, heading);
            // The ruling "----" is a heading but not kept as a name, so no formula is made to
            // refer to it.
            if (!heading.empty() && heading != "----") rowNames.push_back(heading);
        }
        for (int c = 1; c <= columns; ++c) {
            const std::string& heading = OneOf(columnPool);
            if (!heading.empty()) {
                ColumnHeading(c, heading);
                columnNames.push_back(heading);
            }
        }
        // The headings grew the sheet only up to the last line that has one; this brings in the
        // unheaded lines after it.
        Grow(rows, columns);
        // OneOf needs a non-empty list. The name added here heads no row, so formulas using it
        // meet an unknown name.
        if (rowNames.empty()) rowNames.push_back("Sales");
        if (columnNames.empty()) columnNames.push_back("Jan");
        if (Chance(30)) {
            sheet.headingLineCount = 2;
            sheet.storeGroupHeading(2, 1, std::min(columns, 3), "-- 1986 --", nullptr);
        }
        // The variables come before the formulas, so that their names are already known when
        // "@Grow by Rate" and the like are stored.
        StoredVariable(1, "Rate", std::to_string(1 + Pick(20)));
        StoredVariable(2, "Years", "3");
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c)
                if (Chance(65)) Value(r, c, Number());
        if (Chance(30)) formulas.storeFormat(formula::Axis::Row, 1 + Pick(rows), decimal::FORMAT_PERCENT | 1);
        if (Chance(20)) formulas.storeComment(1 + Pick(rows), 1 + Pick(columns), "a note over the cells");
        // The initialiser draws the count once: 1 to 5 row formulas, then 0 to 3 column formulas
        // below. The same line may be drawn twice, in which case it is stored to again.
        for (int f = 1 + Pick(5); f > 0; --f) Store(formula::Axis::Row, 1 + Pick(rows), RowFormula());
        for (int f = Pick(4); f > 0; --f) Store(formula::Axis::Column, 1 + Pick(columns), ColumnFormula());
        // A forced recalculation brings the whole sheet up to date before the first random store.
        Recalculate();
    }

    // The names are drawn without regard to the row the formula will stand in, so a formula can
    // refer to its own row or form a cycle with others. Both names can also be the same, as in
    // "Tax - Tax".
    std::string RowFormula() {
        const std::string a = RowName();
        const std::string b = RowName();
        const std::string month = ColumnName();
        // Every shape is put together on each call and one is picked. "Nothing" is in neither name
        // pool, so "Nothing + 1" exercises an unknown name.
        const std::vector<std::string> shapes = {
            a + " - " + b,
            a + " + " + b + " * 2",
            "@Total",
            "@Total " + a + ", " + b,
            "@Avg " + a + ", " + b,
            "@Max " + a + ", " + b,
            "@Min",
            "@Grow by 5%",
            "@Grow by Rate",
            "@Cum " + a,
            "@Prev " + a,
            "@Prev 2 " + a,
            "@Start 100; @Grow by 10",
            "@Start 7 8; " + a,
            a + " * 2 for " + month + "; " + b,
            a + " except " + month,
            a + " IN " + month + " * 2",
            "@NPV of " + a + " at 10%",
            a + " / " + b,
            a + " * Rate",
            a + " * 5% + " + b,
            "Nothing + 1",
            "@Payment on 1000 over Years at Rate",
        };
        return OneOf(shapes);
    }

    std::string ColumnFormula() {
        const std::string a = ColumnName();
        const std::string b = ColumnName();
        // The row name inside the list is drawn on every call, even when another shape is chosen,
        // so each call uses the same number of draws.
        const std::vector<std::string> shapes = {
            a + " + " + b, "@Total",
            "@Cum " + a,   a + " * 2",
            "@Avg",        RowName() + " IN " + a,
            "@Grow by 2",  a + " - " + b + " * Rate",
        };
        return OneOf(shapes);
    }

    // The sheet and the last store, for a failure's message.
    std::string DescribedWithStore() const {
        return Described() + "stored at R" + std::to_string(lastRow) + " C" + std::to_string(lastColumn) + "\n";
    }
    // Both stay 0 until a random store succeeds, so "R0 C0" in a message means that none has.
    int lastRow = 0;
    int lastColumn = 0;

    // What a recalculation gives: its image, the messages it raises and the saved file.
    struct Outcome {
        std::string image;
        bool unknownMet;
        bool circular;
        std::vector<std::uint8_t> file;
    };
    Outcome Run(bool forced) {
        // Cleared first, so that the flag read below tells of this run and not of an earlier one.
        formulas.evaluator().clearUnknownMet();
        formulas.recalculate(forced, false);
        // Braces evaluate their items from left to right: the image and both flags are taken
        // before the sheet is written out.
        return {Image(), formulas.evaluator().unknownMet(), formulas.recalculator().circularShown(), Saved()};
    }

    // One store as Design/Edit makes it: the sheet grows to the cell first.
    void StoreRandomValue() {
        // In 4 of 100 cases the pick may reach past the edge: with 10 rows it then runs from 1 to
        // 12, so it can still fall inside. The sheet needs at least one row and one column, or
        // Pick would divide by zero.
        const bool beyond = Chance(4);
        const int row = 1 + Pick(sheet.rowCount + (beyond ? 2 : 0));
        const int column = 1 + Pick(sheet.columnCount + (beyond ? 1 : 0));
        ASSERT_TRUE(sheet.growTo(row, column, model::GrowPlace::CellArea));
        formula::CursorPlace place;
        place.side = formula::CursorPlace::Side::Cells;
        place.row = row;
        place.column = column;
        // One store in ten is a blank, which covers emptying a cell as well as filling it.
        const decimal::Decimal value = Chance(10) ? decimal::BlankDecimal() : decimal::parseDecimal(Number());
        ASSERT_TRUE(formulas.storeValue(place, row, column, value));
        // Noted only once the store has succeeded and before trimming, so the place named can lie
        // outside the sheet as it stands afterwards.
        lastRow = row;
        lastColumn = column;
        sheet.trimEmpty();
    }

    // What a recalculation decides: every cell, the state of every formula, every variable's value.
    std::string Image() const {
        std::ostringstream out;
        for (int r = 1; r <= sheet.rowCount; ++r) {
            for (int c = 1; c <= sheet.columnCount; ++c) out << CellBytes(r, c) << ' ';
            out << '\n';
        }
        // -1 marks a line without a formula; a state is an unsigned byte, so the two cannot be
        // confused.
        const auto stateOf = [this](model::TextRef record) {
            return record == model::EMPTY_TEXT ? -1 : int(model.memory.text.byte(record, formula::layout::STATE));
        };
        for (int r = 1; r <= sheet.rowCount; ++r) out << stateOf(sheet.rows[std::size_t(r)].formula) << ' ';
        for (int c = 1; c <= sheet.columnCount; ++c) out << stateOf(sheet.columns[std::size_t(c)].formula) << ' ';
        for (int v = 1; v <= sheet.variableCount; ++v)
            out << 'v' << decimal::plainText(sheet.variables[std::size_t(v)].value) << ' ';
        return out.str();
    }
    // The sheet as a spreadsheet file holds it.
    std::vector<std::uint8_t> Saved() {
        // Written to blocks in memory, so no file on disk is involved; a true result from
        // WriteSpreadsheet is recorded as a test failure.
        formats::MemoryBlocks blocks;
        pages::PrintOptions options;
        EXPECT_FALSE(formats::WriteSpreadsheet(blocks, {sheet, options}));
        return blocks.bytes();
    }
    // The sheet's lines, formats and comments, for a failure's message.
    std::string Described() const {
        std::ostringstream out;
        const model::TextHeap& heap = model.memory.text;
        for (int r = 1; r <= sheet.rowCount; ++r) {
            const model::RowEntry& row = sheet.rows[std::size_t(r)];
            out << "R" << r << " '" << heap.text(row.heading) << "' " << heap.text(row.formulaSource) << " format "
                << int(row.format) << '\n';
        }
        for (int c = 1; c <= sheet.columnCount; ++c) {
            const model::ColumnEntry& column = sheet.columns[std::size_t(c)];
            // Only the first heading line is shown, so a group heading on the second does not
            // appear in the message.
            out << "C" << c << " '" << heap.text(column.lines[0].text) << "' " << heap.text(column.formulaSource)
                << " format " << int(column.format) << '\n';
        }
        for (model::TextRef c = sheet.firstComment(); c != model::EMPTY_TEXT; c = sheet.nextComment(c))
            out << "comment at R" << sheet.commentRow(c) << " C" << sheet.commentColumn(c) << '\n';
        return out.str();
    }
};

}  // namespace testsupport
