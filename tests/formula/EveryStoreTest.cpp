// Every kind of change to the Working Copy, made on random sheets with automatic recalculation on
// and followed as Design/Edit follows it (recalculated when the change asked for it): the sheet
// then holds what a full recalculation of the same state gives, cell by cell, formula state by
// formula state, and in the file it saves; undoing the change gives back the earlier file byte
// for byte, and redoing it the later one. TABU_STORE_SHEETS sets how many sheets (40 unless told).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "design/RowSort.h"
#include "formats/Blocks.h"
#include "formats/CardinorFile.h"
#include "formats/CardinorImport.h"
#include "formats/SpreadsheetFile.h"
#include "model/ReuseBuffer.h"
#include "model/Snapshot.h"
#include "model/UndoHistory.h"
#include "formula/Target.h"
#include "pages/PrintOptions.h"
#include "support/RandomSheet.h"

namespace {

using formula::Axis;
using formula::CursorPlace;

struct Sheet : testsupport::RandomSheet {
    // The cells where two images differ.
    std::string Differences(const std::string& one, const std::string& other) const {
        std::istringstream a(one);
        std::istringstream b(other);
        std::string x;
        std::string y;
        std::ostringstream out;
        for (int i = 0; a >> x && b >> y; ++i)
            if (x != y && i < sheet.rowCount * sheet.columnCount)
                out << "R" << i / sheet.columnCount + 1 << " C" << i % sheet.columnCount + 1 << ": " << x << " against "
                    << y << '\n';
        return out.str();
    }
    static CursorPlace CellPlace(int row, int column) { return At(CursorPlace::Side::Cells, row, column); }
    int SomeRow() { return 1 + Pick(sheet.rowCount); }
    int SomeColumn() { return 1 + Pick(sheet.columnCount); }
};

// A structure command's step, made as the commands make it.
void Structure(Sheet& s, const std::function<void(model::Worksheet&)>& step) {
    s.formulas.changeStructure([&](model::Worksheet& sheet) {
        step(sheet);
        return std::string();
    });
}

// Whether a sheet's formulas settle: a sheet whose formulas go round in a circle computes anew at
// each full pass, so that no change can leave it in the one state a full recalculation gives.
bool Settles(Sheet& s) {
    s.formulas.recalculate(true, false);
    const std::string settled = s.Image();
    s.formulas.recalculate(true, false);
    return s.Image() == settled;
}

// Another random sheet, saved, for the kinds of change that read a file.
formats::MemoryBlocks Another(Sheet& s) {
    Sheet other;
    other.Build(s.Pick(1000) + 1);
    formats::MemoryBlocks blocks;
    pages::PrintOptions options;
    EXPECT_FALSE(formats::WriteSpreadsheet(blocks, {other.sheet, options}));
    return blocks;
}

// A view without one line, defined as Design/Edit defines it and shown.
void ShowAPartView(Sheet& s, Axis axis, int line) {
    s.formulas.startViewDefinition();
    s.formulas.nameView(1, "Part");
    s.formulas.storeViewMark(1, axis, line, model::MARK_EXCLUDED);
    s.formulas.keepView(1);
    s.formulas.showView(1);
}

struct StoreKind {
    const char* name;
    std::function<void(Sheet&)> store;
    bool recalculatesItself = false;
};

const StoreKind STORE_KINDS[] = {
    {"value",
     [](Sheet& s) {
         const int row = s.SomeRow();
         const int column = s.SomeColumn();
         s.formulas.storeValue(s.CellPlace(row, column), row, column, decimal::parseDecimal(s.Number()));
     }},
    {"value beyond the sheet",
     [](Sheet& s) {
         // As Design/Edit stores it: the sheet grows to the cell first.
         const int row = s.sheet.rowCount + 1 + s.Pick(2);
         const int column = s.sheet.columnCount + s.Pick(2);
         if (!s.formulas.growTo(row, column, model::GrowPlace::CellArea)) return;
         s.formulas.storeValue(s.CellPlace(row, column), row, column, decimal::parseDecimal(s.Number()));
     }},
    {"values cleared", [](Sheet& s) { s.formulas.clearValues(); }},
    {"row heading",
     [](Sheet& s) {
         const int row = s.SomeRow();
         s.formulas.storeRowHeading(Sheet::At(CursorPlace::Side::Rows, row, 0), row,
                                    s.OneOf<std::string>({"Sales", "  East", "Extra", ""}));
     }},
    {"column heading",
     [](Sheet& s) {
         const int column = s.SomeColumn();
         s.formulas.storeColumnHeadings(Sheet::At(CursorPlace::Side::Columns, 0, column), column,
                                        {s.OneOf<std::string>({"Jan", "Q1", "New", ""}), "", ""});
     }},
    {"row formula",
     [](Sheet& s) {
         const int row = s.SomeRow();
         s.formulas.storeFormula(Axis::Row, row, s.RowName() + " * 2", s.CellPlace(row, 1));
     }},
    {"percent format", [](Sheet& s) { s.formulas.storeFormat(Axis::Row, s.SomeRow(), decimal::FORMAT_PERCENT | 1); }},
    {"column format", [](Sheet& s) { s.formulas.storeFormat(Axis::Column, s.SomeColumn(), 2); }},
    {"global format", [](Sheet& s) { s.formulas.storeGlobalFormat(s.Chance(50) ? decimal::FORMAT_PERCENT : 0x30); }},
    {"minimum width", [](Sheet& s) { s.formulas.storeMinimumWidth(3 + s.Pick(10)); }},
    {"recalculation switched off and on",
     [](Sheet& s) {
         s.formulas.storeAutoRecalc(false);
         const int row = s.SomeRow();
         s.formulas.storeValue(s.CellPlace(row, 1), row, 1, decimal::parseDecimal(s.Number()));
         s.formulas.storeAutoRecalc(true);
     }},
    {"variable value", [](Sheet& s) { s.formulas.storeVariableValue(1 + s.Pick(2), s.Number()); }},
    {"comment typed", [](Sheet& s) { s.formulas.storeComment(s.SomeRow(), s.SomeColumn(), "a note over cells"); }},
    {"comment removed",
     [](Sheet& s) {
         const model::TextRef first = s.sheet.firstComment();
         if (first != model::EMPTY_TEXT)
             s.formulas.storeComment(s.sheet.commentRow(first), s.sheet.commentColumn(first), "");
     }},
    {"view mark", [](Sheet& s) { s.formulas.storeViewMark(1, Axis::Column, s.SomeColumn(), model::MARK_EXCLUDED); }},
    {"view shown", [](Sheet& s) { ShowAPartView(s, Axis::Column, s.SomeColumn()); }},
    {"row inserted",
     [](Sheet& s) {
         const int row = s.SomeRow();
         Structure(s, [row](model::Worksheet& sheet) { sheet.insertRow(row); });
     }},
    {"row deleted",
     [](Sheet& s) {
         const int row = s.SomeRow();
         Structure(s, [row](model::Worksheet& sheet) { sheet.deleteRow(row); });
     }},
    {"column copied and pasted",
     [](Sheet& s) {
         const int column = s.SomeColumn();
         Structure(s, [column](model::Worksheet& sheet) { sheet.pasteColumn(column, sheet.copyColumn(column)); });
     }},
    {"variable name",
     [](Sheet& s) {
         s.formulas.storeVariableName(CursorPlace{}, 1 + s.Pick(3), s.OneOf<std::string>({"Rate", "Cash", ""}));
     }},
    {"group heading",
     [](Sheet& s) {
         if (s.sheet.columnCount < 2) return;
         s.formulas.storeGroupHeading(Sheet::At(CursorPlace::Side::Columns, 0, 1), 1, 1, 2, "-- Half --", nullptr);
     }},
    {"heading line inserted",
     [](Sheet& s) {
         s.formulas.changeStructure([](model::Worksheet& sheet) {
             if (sheet.headingLineCount >= model::MAX_HEADING_LINES) return std::string("full");
             sheet.insertHeadingLine(1);
             return std::string();
         });
     }},
    {"variable deleted", [](Sheet& s) { Structure(s, [](model::Worksheet& sheet) { sheet.deleteVariable(1); }); }},
    {"column deleted",
     [](Sheet& s) {
         const int column = s.SomeColumn();
         Structure(s, [column](model::Worksheet& sheet) { sheet.deleteColumn(column); });
     }},
    {"target solved",
     [](Sheet& s) {
         // The first computed cell with a value, solved for by the first typed value of its row or
         // column.
         for (int r = 1; r <= s.sheet.rowCount; ++r)
             for (int c = 1; c <= s.sheet.columnCount; ++c) {
                 using Which = formula::Evaluator::Which;
                 const decimal::Decimal value = s.sheet.cellAt(r, c);
                 if (value.isBlank() || value.isError() || !s.formulas.evaluator().choose(r, c, Which::Both).exists())
                     continue;
                 for (int i = 1; i <= s.sheet.columnCount; ++i) {
                     if (s.formulas.evaluator().choose(r, i, Which::Both).exists() || s.sheet.cellAt(r, i).isBlank())
                         continue;
                     formula::TargetSolver solver(s.formulas);
                     const decimal::Decimal wanted = decimal::parseDecimal(value.isZero() ? "10" : "0");
                     solver.solve(r, c, wanted, formula::TargetInput{r, i, 0},
                                  {[] { return false; }, [] { return 0u; }});
                     return;
                 }
             }
     },
     true},
    {"value added by a consolidation",
     [](Sheet& s) { s.sheet.addToCell(s.SomeRow(), s.SomeColumn(), decimal::parseDecimal(s.Number())); }},
    {"spreadsheet consolidated",
     [](Sheet& s) {
         formats::MemoryBlocks blocks = Another(s);
         s.formulas.transferFile(
             [&](model::Worksheet& sheet) { return formats::ConsolidateSpreadsheet(blocks, sheet, {}); });
     }},
    {"spreadsheet got",
     [](Sheet& s) {
         formats::MemoryBlocks blocks = Another(s);
         pages::PrintOptions options;
         s.formulas.transferFile([&](model::Worksheet& sheet) {
             return formats::ReadSpreadsheet(blocks, {sheet, options});
         });
         // Its formulas compiled; the recalculation that follows every get is the one it asks for.
         s.formulas.compileAll();
     }},
    {"forms imported from a data file",
     [](Sheet& s) {
         using namespace formats::cardinor;
         FormDesign design;
         design.fields = {{"Line:", 1, 2, 2, 20}, {"Month:", 1, 3, 2, 20}, {"Amount:", 1, 4, 2, 10}};
         design.indexedField = 0;
         DataFile file;
         const std::vector<std::uint8_t> bytes =
             BuildDataFile(design, {{s.RowName(), s.ColumnName(), s.Number()}, {s.RowName(), s.ColumnName(), "7"}});
         ASSERT_EQ(DataFile::Open(bytes, file), DataStatus::Ok);
         TabuSpec tabu;
         ASSERT_FALSE(ParseTabuSpec({"R", "C", "V"}, tabu));
         const std::array<std::string, 12> months{};
         s.formulas.transferFile([&](model::Worksheet& sheet) {
             AddForms(file, SearchSpec(std::vector<std::string>(3)), tabu, sheet, months, {});
             return message::Code();
         });
     }},
    {"calculator result stored",
     [](Sheet& s) {
         // As the calculator line gives it: a formula over the sheet computed at the cell's column,
         // then stored as the cell's value.
         const int row = s.SomeRow();
         const int column = s.SomeColumn();
         const formula::Formulas::Calculation result = s.formulas.calculate(s.RowName() + " * 2 + 1", column, false);
         if (!result.message.empty() || result.value.isBlank() || result.value.isError()) return;
         s.formulas.storeValue(s.CellPlace(row, column), row, column, result.value);
     }},
    {"values typed in turn, as quick entry stores them",
     [](Sheet& s) {
         const int column = s.SomeColumn();
         for (int row = 1; row <= s.sheet.rowCount && row <= 4; ++row)
             s.formulas.storeValue(s.CellPlace(row, column), row, column, decimal::parseDecimal(s.Number()));
     }},
    {"row taken and reused elsewhere",
     [](Sheet& s) {
         const int from = s.SomeRow();
         const int to = s.SomeRow();
         model::ReuseBuffer taken;
         Structure(s, [&](model::Worksheet& sheet) { taken.row = sheet.deleteRow(from); });
         if (to > s.sheet.rowCount) return;
         Structure(s, [&](model::Worksheet& sheet) { sheet.pasteRow(to, taken.row); });
     }},
    {"rows sorted",
     [](Sheet& s) {
         // As Shift-F6 sorts: the cursor's group (or the sheet) by a column's values or the headings.
         const design::RowOrder order =
             design::SortedRows(s.formulas, s.SomeRow(), s.Pick(s.sheet.columnCount + 1), s.Chance(50));
         if (!order.changes()) return;
         s.formulas.changeStructure(
             [&order](model::Worksheet& sheet) { return design::ReorderKeepingOutline(sheet, order); });
     }},
    {"view defined and removed",
     [](Sheet& s) {
         ShowAPartView(s, Axis::Row, s.SomeRow());
         s.formulas.removeView(1);
     }},
};

TEST(EveryStore, LeavesWhatAFullRecalculationGivesAndIsUndoneExactly) {
    const int sheets = testsupport::SheetsToTry("TABU_STORE_SHEETS", 40);
    int recalculated = 0;
    int left = 0;
    for (int n = 1; n <= sheets; ++n) {
        for (const StoreKind& kind : STORE_KINDS) {
            SCOPED_TRACE(std::string(kind.name) + " on sheet " + std::to_string(n));
            Sheet s;
            s.Build(std::uint64_t(n) * 7919u);
            s.sheet.autoRecalc = true;  // the promise holds while recalculation is automatic
            if (!Settles(s)) continue;
            s.sheet.changes = {};
            model::UndoHistory history;
            history.reset(s.model);
            const std::vector<std::uint8_t> before = s.Saved();

            // The change and its upkeep, as Design/Edit makes them...
            kind.store(s);
            s.model.memory.flags.allocationOk = true;
            s.formulas.trimEmpty();
            const model::Snapshot stored(s.model);
            // ...followed by the recalculation it asked for, when it asked...
            const bool owed = s.formulas.recalculationOwedNow();
            if (owed) s.formulas.recalculate(false, false);
            (owed ? recalculated : left) += 1;
            const std::string followed = s.Image();
            const std::vector<std::uint8_t> after = s.Saved();
            // ...gives what a full recalculation of the same state gives.
            const model::Snapshot kept(s.model);
            stored.restore(s.model);
            s.formulas.recalculate(true, false);
            const std::string full = s.Image();
            const std::vector<std::uint8_t> fullFile = s.Saved();
            // A change that recalculates as it goes (target solving) leaves what its last full pass
            // gave. Where the calculation order cannot put every cell after the cells it reads, the
            // circular warning says that a full pass may change what the one before left: that
            // state is then no full recalculation's to compare with.
            if (!kind.recalculatesItself || s.formulas.recalculator().orderSettled()) {
                ASSERT_EQ(followed, full) << s.Differences(followed, full) << s.Described();
                ASSERT_TRUE(after == fullFile) << "the file differs from the one a full recalculation gives";
            }
            kept.restore(s.model);

            history.record(s.model, kind.name);
            if (after == before) continue;  // nothing to undo
            ASSERT_TRUE(history.undo(s.model).has_value());
            ASSERT_TRUE(before == s.Saved()) << "undo does not give back the earlier sheet";
            ASSERT_TRUE(history.redo(s.model).has_value());
            ASSERT_TRUE(after == s.Saved()) << "redo does not give back the later sheet";
        }
    }
    // Both roads are taken: changes that ask for recalculation and changes that need none.
    EXPECT_GT(recalculated, 0);
    EXPECT_GT(left, 0);
}

}  // namespace
