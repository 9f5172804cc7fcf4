// Every kind of change to the Working Copy, made on random sheets with automatic recalculation on
// and followed as Design/Edit follows it (recalculated when the change asked for it): the sheet
// then holds what a full recalculation of the same state gives, cell by cell, formula state by
// formula state, and in the file it saves; undoing the change gives back the earlier file byte
// for byte, and redoing it the later one. TABU_STORE_SHEETS sets how many sheets (12 unless told).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "formats/Blocks.h"
#include "formats/SpreadsheetFile.h"
#include "model/ReuseBuffer.h"
#include "model/Snapshot.h"
#include "model/UndoHistory.h"
#include "pages/PrintOptions.h"
#include "support/RandomSheet.h"

namespace {

using formula::Axis;
using formula::CursorPlace;

int SheetsToTry() {
    const char* told = std::getenv("TABU_STORE_SHEETS");
    return told != nullptr ? std::max(1, std::atoi(told)) : 12;
}

struct Sheet : testsupport::RandomSheet {
    std::string Image() const {
        std::ostringstream out;
        for (int r = 1; r <= sheet.rowCount; ++r)
            for (int c = 1; c <= sheet.columnCount; ++c) out << CellBytes(r, c) << ' ';
        const auto stateOf = [this](model::TextRef record) {
            return record == model::EMPTY_TEXT ? -1 : int(model.memory.text.byte(record, formula::layout::STATE));
        };
        for (int r = 1; r <= sheet.rowCount; ++r) out << stateOf(sheet.rows[std::size_t(r)].formula) << ' ';
        for (int c = 1; c <= sheet.columnCount; ++c) out << stateOf(sheet.columns[std::size_t(c)].formula) << ' ';
        for (int v = 1; v <= sheet.variableCount; ++v)
            out << 'v' << decimal::plainText(sheet.variables[std::size_t(v)].value);
        return out.str();
    }
    std::vector<std::uint8_t> Saved() {
        formats::MemoryBlocks blocks;
        pages::PrintOptions options;
        EXPECT_FALSE(formats::WriteSpreadsheet(blocks, {sheet, options}));
        return blocks.bytes();
    }
    CursorPlace CellPlace(int row, int column) {
        CursorPlace place;
        place.side = CursorPlace::Side::Cells;
        place.row = row;
        place.column = column;
        return place;
    }
    int SomeRow() { return 1 + Pick(sheet.rowCount); }
    int SomeColumn() { return 1 + Pick(sheet.columnCount); }
};

struct StoreKind {
    const char* name;
    std::function<void(Sheet&)> store;
};

const StoreKind STORE_KINDS[] = {
    {"value",
     [](Sheet& s) {
         const int row = s.SomeRow();
         const int column = s.SomeColumn();
         s.formulas.storeValue(s.CellPlace(row, column), row, column, decimal::parseDecimal(s.Number()));
     }},
    {"row heading",
     [](Sheet& s) {
         const int row = s.SomeRow();
         CursorPlace place;
         place.side = CursorPlace::Side::Rows;
         place.row = row;
         s.formulas.storeRowHeading(place, row, s.OneOf<std::string>({"Sales", "  East", "Extra", ""}));
     }},
    {"column heading",
     [](Sheet& s) {
         const int column = s.SomeColumn();
         CursorPlace place;
         place.side = CursorPlace::Side::Columns;
         place.column = column;
         s.formulas.storeColumnHeadings(place, column, {s.OneOf<std::string>({"Jan", "Q1", "New", ""}), "", ""});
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
    {"view shown",
     [](Sheet& s) {
         s.formulas.startViewDefinition();
         s.formulas.nameView(1, "Part");
         s.formulas.storeViewMark(1, Axis::Column, s.SomeColumn(), model::MARK_EXCLUDED);
         s.formulas.keepView(1);
         s.formulas.showView(1);
     }},
    {"row inserted",
     [](Sheet& s) {
         const int row = s.SomeRow();
         s.formulas.changeStructure(
             [row](model::Worksheet& sheet) { return std::string(sheet.insertRow(row) ? "" : "full"); });
     }},
    {"row deleted",
     [](Sheet& s) {
         const int row = s.SomeRow();
         s.formulas.changeStructure([row](model::Worksheet& sheet) {
             sheet.deleteRow(row);
             return std::string();
         });
     }},
    {"column copied and pasted",
     [](Sheet& s) {
         const int column = s.SomeColumn();
         s.formulas.changeStructure([column](model::Worksheet& sheet) {
             const model::ColumnItem item = sheet.copyColumn(column);
             return std::string(sheet.pasteColumn(column, item) ? "" : "full");
         });
     }},
    {"value added by a consolidation",
     [](Sheet& s) { s.sheet.addToCell(s.SomeRow(), s.SomeColumn(), decimal::parseDecimal(s.Number())); }},
};

TEST(EveryStore, LeavesWhatAFullRecalculationGivesAndIsUndoneExactly) {
    const int sheets = SheetsToTry();
    for (int n = 1; n <= sheets; ++n) {
        for (const StoreKind& kind : STORE_KINDS) {
            SCOPED_TRACE(std::string(kind.name) + " on sheet " + std::to_string(n));
            Sheet s;
            s.Build(std::uint64_t(n) * 7919u);
            s.formulas.recalculate(true, false);
            // A sheet whose formulas go round in a circle computes anew at each full pass: there
            // is no one state for a change to be compared with.
            const std::string settled = s.Image();
            s.formulas.recalculate(true, false);
            if (s.Image() != settled) continue;
            s.sheet.changes = {};
            model::UndoHistory history;
            history.reset(s.model);
            const std::vector<std::uint8_t> before = s.Saved();

            kind.store(s);
            s.model.memory.flags.allocationOk = true;
            s.sheet.trimEmpty();
            if (s.formulas.recalculationOwedNow()) s.formulas.recalculate(false, false);
            const std::string followed = s.Image();
            const std::vector<std::uint8_t> after = s.Saved();
            history.record(s.model, kind.name);

            const model::Snapshot kept(s.model);
            s.formulas.recalculate(true, false);
            ASSERT_EQ(followed, s.Image());
            ASSERT_TRUE(after == s.Saved()) << "the file differs after a full recalculation";
            kept.restore(s.model);

            if (after == before) continue;  // the change changed nothing to undo
            ASSERT_TRUE(history.undo(s.model).has_value());
            ASSERT_TRUE(before == s.Saved()) << "undo does not give back the earlier sheet";
            ASSERT_TRUE(history.redo(s.model).has_value());
            ASSERT_TRUE(after == s.Saved()) << "redo does not give back the later sheet";
        }
    }
}

}  // namespace
