/*
 * Checks that an entry which runs out of memory leaves no trace. The fixture prints the sheet and
 * its pool usage into one string, then repeats an entry while making the first, second, third
 * allocation fail, comparing that string after each failure. The tests begin with a small budget,
 * hand one entry to that loop and then look at the result, since the loop ends with the entry
 * stored. One further test does without the forced failures: it fills pools that really are small
 * and compares the saved bytes instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "formats/SpreadsheetFile.h"
#include "model/ReuseBuffer.h"
#include "support/FormulaSheet.h"

namespace {

using formula::Axis;
using formula::CursorPlace;
using formula::Owner;
using testsupport::FormulaSheet;

// Everything an entry may change, written out: the tables with their texts, compiled records,
// dependents lists and cells, and how much of each pool is in use.
struct SheetState : FormulaSheet {
    std::string Bytes(model::TextRef block) const {
        std::ostringstream out;
        if (block == model::EMPTY_TEXT) return "-";
        for (int i = 0; i <= model.memory.text.length(block); ++i) out << int(model.memory.text.byte(block, i)) << '.';
        return out.str();
    }
    std::string Text(model::TextRef block) const { return "'" + model.memory.text.text(block) + "'"; }
    std::string PairsOf(Owner owner, int number) const {
        std::ostringstream out;
        for (const auto& [kind, referrer] : Pairs(owner, number)) out << kind << ':' << referrer << ' ';
        return out.str();
    }
    // The record bytes of a compiled formula, without its backup link and the count of
    // compilations of the current entry.
    std::string Formula(model::TextRef record) const {
        // A row or column without a compiled formula prints "-", so losing a record shows up as
        // clearly as changing one.
        if (record == model::EMPTY_TEXT) return "-";
        std::ostringstream out;
        // Runs up to and including index length, so a record of length 9 gives bytes 0 to 9. The
        // positions left out are those whose values must not count as a difference between two
        // states.
        for (int i = 0; i <= model.memory.text.length(record); ++i)
            if (i != 1 && i != 2 && i != 5) out << int(model.memory.text.byte(record, i)) << '.';
        return out.str();
    }
    // Measures net use and not the position of the pool's end: an entry that is undone may leave a
    // hole behind, but not a block still taken. With top at 101 and free blocks of sizes 9 and 19,
    // the text in use is 100 - 10 - 20 = 70.
    std::string Used() const {
        std::size_t freeBytes = 0;
        // A free block takes one byte more than its size, hence the + 1; without it every hole
        // would count as one byte still in use.
        for (const auto& [block, size] : model.memory.text.freeBlocks()) freeBytes += std::size_t(size) + 1;
        int blocks = 0;
        // The part of this pool handed out lies between top and count, both included, and freed
        // blocks inside it are passed over.
        for (std::size_t b = model.memory.blocks.top(); b <= model.memory.blocks.count(); ++b)
            blocks += !model.memory.blocks.isFree(model::BlockRef(b));
        return "text " + std::to_string(model.memory.text.top() - 1 - freeBytes) + " blocks " + std::to_string(blocks);
    }
    // Prints texts by content and not by block reference, so a text that was put back in another
    // block still compares equal. Dependents come in list order, so a changed order counts as a
    // difference. Anything a new kind of entry can change has to be added here, or Sweep will not
    // notice it.
    std::string State() const {
        std::ostringstream out;
        out << sheet.rowCount << 'x' << sheet.columnCount << " lines " << sheet.headingLineCount << ' ' << Used()
            << '\n';
        for (int r = 1; r <= sheet.rowCount; ++r) {
            const model::RowEntry& row = sheet.rows[std::size_t(r)];
            out << "R" << r << ' ' << int(row.indent) << ' ' << int(row.format) << ' ' << int(row.lineKind) << ' '
                << Text(row.heading) << ' ' << Text(row.formulaSource) << ' ' << Formula(row.formula) << " ["
                << PairsOf(Owner::Row, r) << "]\n";
        }
        for (int c = 1; c <= sheet.columnCount; ++c) {
            const model::ColumnEntry& column = sheet.columns[std::size_t(c)];
            out << "C" << c << ' ' << int(column.valueWidth) << ' ' << int(column.headingWidth) << ' ';
            // A heading line without a group ends in "/-". One with a group adds the group's text
            // and its first and last column, so a group that was cut or widened differs even when
            // its text is the same.
            for (const model::HeadingLine& line : column.lines)
                out << Text(line.text) << '/' << (line.group == model::EMPTY_TEXT ? "-" : sheet.groupText(line.group))
                    << (line.group == model::EMPTY_TEXT ? ""
                                                        : std::to_string(sheet.groupFirst(line.group)) + "-" +
                                                              std::to_string(sheet.groupLast(line.group)))
                    << ' ';
            out << Text(column.formulaSource) << ' ' << Formula(column.formula) << " [" << PairsOf(Owner::Column, c)
                << "] ";
            for (int r = 1; r <= sheet.rowCount; ++r) out << Cell(r, c) << ' ';
            out << '\n';
        }
        for (int v = 1; v <= sheet.variableCount; ++v)
            out << "V" << v << ' ' << Text(sheet.variables[std::size_t(v)].name) << " [" << PairsOf(Owner::Variable, v)
                << "]\n";
        for (model::TextRef c = sheet.firstComment(); c != model::EMPTY_TEXT; c = sheet.nextComment(c))
            out << "K" << sheet.commentRow(c) << ',' << sheet.commentColumn(c) << ' ' << sheet.commentText(c) << '\n';
        for (int c = 1; c <= sheet.columnCount; ++c) out << int(sheet.columns[std::size_t(c)].format) << ' ';
        // Marks are read from view 1 only, the view the mark test below stores into.
        for (int r = 1; r <= sheet.rowCount; ++r) out << int(sheet.views[1].rowMark(r)) << ' ';
        return out.str();
    }

    CursorPlace At(CursorPlace::Side side, int row, int column) {
        CursorPlace place;
        place.side = side;
        place.row = row;
        place.column = column;
        // Any place outside the cells counts as editing a heading; only Side::Cells leaves the
        // flag false.
        place.headingEdit = side != CursorPlace::Side::Cells;
        return place;
    }

    // Runs the entry with the first, second, third... allocation failing until it succeeds;
    // after every failure the sheet must be exactly as before. Returns the failures seen.
    int Sweep(const std::function<bool()>& entry) {
        // Taken once for all rounds: a failed entry must restore the sheet, so each round starts
        // from this same state.
        const std::string before = State();
        int failures = 0;
        // An entry needing three allocations fails for n = 1, 2 and 3 and succeeds for n = 4,
        // giving 3. One that allocates nothing succeeds at once and gives 0, which is why the
        // callers require a minimum. The upper limit only stops an entry that would fail for ever.
        for (long n = 1; n < 10000; ++n) {
            model.memory.flags.failAllocation = n;
            const bool stored = entry();
            // Must be read before the flags are reset below, because it alone tells a shortage
            // from an entry refused for another reason.
            const bool failed = !model.memory.flags.allocationOk;
            // Both flags go back before anything is compared or returned, so the forced failure
            // cannot reach State, the next round or the rest of the test.
            model.memory.flags.failAllocation = 0;
            model.memory.flags.allocationOk = true;
            if (!failed) {
                // No allocation failed in this round, so a refusal here has some other cause and
                // is reported as an error of the test's own setup or of the entry.
                EXPECT_TRUE(stored) << "allocation " << n;
                return failures;
            }
            ++failures;
            EXPECT_FALSE(stored) << "allocation " << n;
            EXPECT_EQ(State(), before) << "allocation " << n;
            // Once the sheet differs, later rounds would only repeat the same complaint against a
            // state that is already lost.
            if (State() != before) return failures;
        }
        ADD_FAILURE() << "the entry never succeeded";
        return failures;
    }

    // A small budget: an outline with a total, formulas naming headings, a variable and a group.
    void Budget() {
        RowHeadings({"Sales", "  East", "  West", "Costs", "Total", "Tax"});
        ColumnHeadings({"Jan", "Feb", "Mar"});
        Values(2, {"10", "20", "30"});
        Values(3, {"1", "2", "3"});
        Values(4, {"5", "5", "5"});
        Variable(1, "Rate", "20");
        ASSERT_EQ(RowFormula(1, "@Total").message, "");
        ASSERT_EQ(RowFormula(5, "Sales - Costs").message, "");
        // "Profit" names nothing yet, and the message is expected. This leaves an unresolved
        // formula in row 6 that later tests resolve by giving a row or a variable that name.
        ASSERT_EQ(RowFormula(6, "Total * Rate / 100 + Profit").message, "Unknown reference in formula ");
        ASSERT_EQ(ColumnFormula(3, "Jan + Feb").message, "");
        ASSERT_TRUE(sheet.storeGroupHeading(2, 1, 2, "-- First --", nullptr));
        sheet.headingLineCount = 2;
        Recalculate();
    }
};

TEST_F(SheetState, AFormulaWithAListIsStoredWholeOrNotAtAll) {
    Budget();
    EXPECT_GT(
        Sweep([&] {
            return formulas.storeFormula(Axis::Row, 4, "@Total Sales + East", At(CursorPlace::Side::Rows, 4, 0)).stored;
        }),
        3);
    EXPECT_EQ(Text(sheet.rows[4].formulaSource), "'@Total Sales + East'");
}

TEST_F(SheetState, ARowHeadingThatResolvesAFormulaIsStoredWholeOrNotAtAll) {
    Budget();
    // Row 5 changes from "Total" to "Profit", and the formula of row 6 names both, so this one
    // entry touches a name that was found and one that was missing.
    EXPECT_GT(Sweep([&] { return formulas.storeRowHeading(At(CursorPlace::Side::Rows, 5, 0), 5, "Profit"); }), 1);
    EXPECT_EQ(Text(sheet.rows[5].heading), "'Profit'");
}

TEST_F(SheetState, ARowMadeAFillRowKeepsItsFormulaWhenTheStoreFails) {
    Budget();
    EXPECT_GT(Sweep([&] { return formulas.storeRowHeading(At(CursorPlace::Side::Rows, 5, 0), 5, "-----"); }), 0);
    EXPECT_TRUE(sheet.rows[5].isFill());
    EXPECT_EQ(sheet.rows[5].formula, model::EMPTY_TEXT);
    EXPECT_EQ(PairsOf(Owner::Row, 5), "1:1 ");  // the pair of Tax (0:6) is gone: Tax finds no "Total"
    // The base class must be named because the State() declared in this fixture hides the overload
    // taking an axis and a number.
    EXPECT_EQ(FormulaSheet::State(Axis::Row, 6), formula::state::UNKNOWN);
}

TEST_F(SheetState, AColumnHeadingIsStoredWholeOrNotAtAll) {
    Budget();
    EXPECT_GT(Sweep([&] {
                  // Replaces "Feb", which the formula of column 3 names, with "Rate", which is
                  // also the name of variable 1 used in row 6.
                  return formulas.storeColumnHeadings(At(CursorPlace::Side::Columns, 0, 2), 2, {"Rate", "", ""});
              }),
              0);
    EXPECT_EQ(sheet.lineText(2, 1), "Rate");
}

TEST_F(SheetState, AGroupHeadingIsStoredWholeOrNotAtAll) {
    Budget();
    EXPECT_GT(Sweep([&] {
                  // Columns 2 to 3 overlap the existing group over 1 to 2 in column 2, so the old
                  // group has to shrink to column 1 in the same entry.
                  return formulas.storeGroupHeading(At(CursorPlace::Side::Columns, 0, 2), 2, 2, 3, "-- Costs --",
                                                    nullptr);
              }),
              0);
    EXPECT_EQ(sheet.lineText(3, 2), "Costs");
    EXPECT_EQ(sheet.lineText(1, 2), "First");  // what is left of the group it cut into
}

TEST_F(SheetState, AVariableNameIsStoredWholeOrNotAtAll) {
    Budget();
    // Takes away "Rate" and brings in "Profit", both named by the formula of row 6.
    EXPECT_GT(Sweep([&] { return formulas.storeVariableName(At(CursorPlace::Side::Variables, 0, 0), 1, "Profit"); }),
              0);
    EXPECT_EQ(Text(sheet.variables[1].name), "'Profit'");
}

// Every structure command moves what it must and compiles every formula again: a shortage at
// any allocation puts back the sheet and both pools as they were.
TEST_F(SheetState, EachStructureCommandHappensWholeOrNotAtAll) {
    Budget();
    // The items are copied before any step runs, so the pastes bring in the budget's original
    // contents, whatever the earlier steps have moved or deleted.
    const model::RowItem row = sheet.copyRow(1);
    const model::ColumnItem column = sheet.copyColumn(1);
    const model::VariableItem variable = sheet.copyVariable(1);
    const model::HeadingLineItem line = sheet.copyHeadingLine(2);
    // The steps build on one another: each sweep ends with its command carried out, and the next
    // one starts from that sheet. Changing their order changes which rows, columns and variables
    // the numbers refer to.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"insert row", [&] { sheet.insertRow(2); }},
        {"delete row", [&] { sheet.deleteRow(3); }},
        {"paste row", [&] { sheet.pasteRow(4, row); }},
        {"insert column in a group", [&] { sheet.insertColumn(2); }},
        {"delete column", [&] { sheet.deleteColumn(1); }},
        {"paste column", [&] { sheet.pasteColumn(3, column); }},
        {"insert variable", [&] { sheet.insertVariable(1); }},
        {"paste variable", [&] { sheet.pasteVariable(1, variable); }},
        {"delete variable", [&] { sheet.deleteVariable(2); }},
        {"insert heading line", [&] { sheet.insertHeadingLine(1); }},
        {"delete heading line", [&] { sheet.deleteHeadingLine(3); }},
        {"paste heading line", [&] { sheet.pasteHeadingLine(2, line); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        EXPECT_GT(Sweep([&] {
                      return formulas
                          .changeStructure([&](model::Worksheet&) {
                              step();
                              return std::string();
                          })
                          .changed;
                  }),
                  1);
    }
    EXPECT_EQ(sheet.rowCount, 8);
    // A source text and its compiled record must be present together or absent together in each
    // row, after all the moves above.
    for (int r = 1; r <= sheet.rowCount; ++r)
        EXPECT_EQ(sheet.rows[std::size_t(r)].formula == model::EMPTY_TEXT,
                  sheet.rows[std::size_t(r)].formulaSource == model::EMPTY_TEXT)
            << r;
}

// With pools small enough to fill, a copied row is pasted again and again until memory runs out:
// the sheet saved after the failed paste is the sheet saved before it, byte for byte.
TEST(StructureShortage, LeavesTheSavedSheetByteForByteAsItWas) {
    // Built by hand inside a plain TEST so that the pool sizes can be passed to the constructor.
    // The empty TestBody is needed because the test base class leaves it pure virtual.
    struct Small : testsupport::FormulaSheet {
        Small() : FormulaSheet(model::PoolSizes{2500, 64}) {}
        void TestBody() override {}
    } small;
    small.RowHeadings({"Sales", "Costs", "Profit"});
    small.ColumnHeadings({"Jan", "Feb", "Mar", "Total"});
    small.Values(1, {"100", "110", "120"});
    small.Values(2, {"30", "35", "40"});
    ASSERT_EQ(small.RowFormula(3, "Sales - Costs").message, "");
    ASSERT_EQ(small.ColumnFormula(4, "@Total").message, "");
    pages::PrintOptions options;
    pages::resetPrintOptions(options);
    // Writes the whole sheet to memory and returns the bytes; a default message code means that
    // writing succeeded.
    const auto saved = [&] {
        formats::MemoryBlocks blocks;
        EXPECT_EQ(formats::WriteSpreadsheet(blocks, {small.sheet, options}), message::Code());
        return blocks.bytes();
    };
    // Row 3 carries a formula, so each paste needs room for its texts and its compiled record as
    // well as its cells.
    const model::RowItem row = small.sheet.copyRow(3);
    int pasted = 0;
    for (; pasted < model::MAX_ROWS; ++pasted) {
        const std::vector<std::uint8_t> before = saved();
        const bool changed = small.formulas
                                 .changeStructure([&](model::Worksheet&) {
                                     small.sheet.pasteRow(1, row);
                                     return std::string();
                                 })
                                 .changed;
        // The flag is set again before the sheet is saved for comparison, and before a next paste,
        // so an earlier shortage is not taken for a new one.
        small.model.memory.flags.allocationOk = true;
        if (!changed) {
            // Compared as a plain truth value, so a failure does not print two whole files.
            EXPECT_TRUE(saved() == before);
            break;
        }
    }
    // Several pastes must have succeeded first, so that the failing one has an already altered
    // sheet to put back.
    EXPECT_GT(pasted, 2);
    EXPECT_LT(pasted, model::MAX_ROWS);  // memory ran out before the rows did
}

// The stores no formula reads as text take memory only for a comment's text or a row or column
// added to the sheet; a shortage leaves the sheet as it was (the editor trims the rows and columns
// a shortage left empty after every store).
TEST_F(SheetState, CommentsFormatsAndViewMarksAreStoredWholeOrNotAtAll) {
    Budget();
    ASSERT_TRUE(formulas.storeComment(2, 1, "a short note"));
    // The store runs first, as the argument, and the trimming follows before Sweep compares. A row
    // or column added by a store that then failed is thus gone by the time State is printed.
    const auto trimmed = [this](bool stored) {
        sheet.trimEmpty();
        return stored;
    };
    // Sixty characters replace a note of twelve, so new text memory is needed while the number of
    // comments stays at 1.
    EXPECT_GT(Sweep([&] { return trimmed(formulas.storeComment(2, 1, std::string(60, 'x'))); }), 0);
    EXPECT_EQ(sheet.commentCount(), 1);
    // Column 9 and, below, row 40 lie beyond the budget's 3 columns and 6 rows, so the sheet must
    // grow and an allocation can fail; inside the sheet these stores would give the sweep nothing
    // to interrupt.
    EXPECT_GT(Sweep([&] { return trimmed(formulas.storeFormat(Axis::Column, 9, 2)); }), 0);
    EXPECT_GT(Sweep([&] { return trimmed(formulas.storeViewMark(1, Axis::Row, 40, model::MARK_INCLUDED)); }), 0);
}

}  // namespace
