/*
 * Decides which row and column formulas a store must compile again and runs the compiler over
 * them. The working state is the sheet's compile level per row and column: 0 leaves a formula
 * alone, and pass n takes those at level n or more. setCompileLevels overwrites every level, so
 * marks made by the other methods must come after it and before compileMarked. Marks follow the
 * pairs the compiler left in each item's dependents list, from the item read to the formula that
 * reads it. compileMarked leaves the levels standing, and noteRecalcNeed reads them.
 */
#include "formula/CompileLevels.h"

#include <algorithm>
#include <string>

#include "formula/RecordReader.h"

namespace formula {
namespace {

constexpr std::uint32_t SLOW_TICKS = 18;

}  // namespace

void CompileLevels::setCompileLevels(bool all, const CursorPlace& place) {
    model_.log.beginEntry();
    using Side = CursorPlace::Side;
    // The cursor in the cells counts for both axes, so one entry there can be in the last row and
    // the last column at once.
    const bool onRows = place.side == Side::Cells || place.side == Side::Rows;
    const bool onColumns = place.side == Side::Cells || place.side == Side::Columns;
    // A formula read back from a file has its text only: compiling all compiles it too.
    const auto level = [&](const auto& entry, bool lastLine) -> std::uint8_t {
        if (all) return entry.formula != model::EMPTY_TEXT || entry.formulaSource != model::EMPTY_TEXT ? 1 : 0;
        if (entry.formula == model::EMPTY_TEXT) return 0;
        return initialLevel(RecordReader(model_.memory.text, entry.formula).state(), lastLine, place.headingEdit);
    };
    for (int r = 1; r <= sheet_.rowCount; ++r)
        sheet_.rowCompileLevel[std::size_t(r)] =
            level(sheet_.rows[std::size_t(r)], onRows && place.row == sheet_.rowCount);
    for (int c = 1; c <= sheet_.columnCount; ++c)
        sheet_.columnCompileLevel[std::size_t(c)] =
            level(sheet_.columns[std::size_t(c)], onColumns && place.column == sheet_.columnCount);
    // Only a heading edit can change what a name refers to, so the readers of the cursor's item
    // are left alone otherwise.
    if (!place.headingEdit) return;
    if (place.side == Side::Rows)
        markDependents(true, Owner::Row, place.row);
    else if (place.side == Side::Columns)
        markDependents(true, Owner::Column, place.column);
    else if (place.side == Side::Variables)
        markDependents(true, Owner::Variable, place.variable);
}

// Formulas in error get another chance whenever a heading or a variable name is stored; a list
// formula is compiled again when an entry is stored in the last line of its axis.
std::uint8_t CompileLevels::initialLevel(std::uint8_t formulaState, bool lastLine, bool headingEdit) const {
    // States from UNKNOWN up are those of formulas that failed to compile.
    if (formulaState >= state::UNKNOWN) return headingEdit ? 1 : 0;
    if (formulaState == state::USES_LIST) return lastLine ? 1 : 0;
    return 0;
}

void CompileLevels::markDependents(bool crossMode, Owner owner, int number) {
    if (number < 1) return;
    // The pair holds only the reader's line number, so its axis follows from the kind and the
    // owner. Row formula 5 reading an intersection in column 3 leaves its pair with column 3, so
    // an intersection pair owned by a column means a row formula. Heading and list pairs stay on
    // the owner's own axis.
    dependents_.forEachPair(owner, number, [&](std::uint8_t kind, std::uint8_t referrer) {
        const bool headingKind = kind == pair::HEADING || kind == pair::LIST_MEMBER;
        const bool crossKind =
            kind == pair::INTERSECTION || kind == pair::ROW_VARIABLE || kind == pair::COLUMN_VARIABLE;
        if (crossMode ? !crossKind : !headingKind) return;
        bool rowFormula = false;
        if (kind == pair::ROW_VARIABLE)
            rowFormula = true;
        else if (kind == pair::COLUMN_VARIABLE)
            rowFormula = false;
        else if (kind == pair::INTERSECTION)
            rowFormula = owner == Owner::Column;
        else
            rowFormula = owner == Owner::Row;
        // A referrer past the sheet's present size is skipped.
        if (rowFormula && referrer <= sheet_.rowCount) sheet_.rowCompileLevel[referrer] = 1;
        if (!rowFormula && referrer <= sheet_.columnCount) sheet_.columnCompileLevel[referrer] = 1;
    });
}

void CompileLevels::compileMarked(CompileMode mode) {
    // The warning depends on how long the previous run took, since this run's length is not known
    // yet.
    if (compileRunSlow_ && pleaseWait_) pleaseWait_();
    const std::uint32_t start = ticks_ ? ticks_() : 0;
    const auto hasFormula = [](const auto& entry) {
        return entry.formulaSource != model::EMPTY_TEXT || entry.formula != model::EMPTY_TEXT;
    };
    bool rose = true;
    // Compiling raises a formula to level 2 when its list has a member below its own line. Which
    // lines a list keeps depends on their compiled records, so row 3 listing rows 4 to 7 is
    // compiled again in pass 2, once those rows have new records. The compiler raises no level
    // beyond 2, so no third pass follows.
    for (int pass = 1; rose; ++pass) {
        rose = false;
        const auto compileOne = [&](Axis axis, int number) {
            compiler_.compile(mode, axis, number);
            rose = rose || compiler_.levelRose();
            // These modes store no new record, so they are neither counted nor reported.
            if (mode == CompileMode::RemovePairs || mode == CompileMode::Undo) return;
            ++compiledCount_;
            if (progress_) progress_(compiledCount_);
            if (report_ && !compiler_.error().message.empty()) report_(compiler_.error(), axis, number);
        };
        for (int r = 1; r <= sheet_.rowCount; ++r)
            if (sheet_.rowCompileLevel[std::size_t(r)] >= pass && hasFormula(sheet_.rows[std::size_t(r)]))
                compileOne(Axis::Row, r);
        for (int c = 1; c <= sheet_.columnCount; ++c)
            if (sheet_.columnCompileLevel[std::size_t(c)] >= pass && hasFormula(sheet_.columns[std::size_t(c)]))
                compileOne(Axis::Column, c);
    }
    compileRunSlow_ = ticks_ && ticks_() - start > SLOW_TICKS;
}

void CompileLevels::noteRecalcNeed() {
    // A formula compiled again may compute otherwise, or not at all: one whose text no longer
    // compiles still has cells that showed what it computed before.
    const auto hasFormula = [](const auto& entry) {
        return entry.formulaSource != model::EMPTY_TEXT || entry.formula != model::EMPTY_TEXT;
    };
    bool marked = sheet_.formulasExist == 2;
    for (int r = 1; r <= sheet_.rowCount && !marked; ++r)
        marked = hasFormula(sheet_.rows[std::size_t(r)]) && sheet_.rowCompileLevel[std::size_t(r)] > 0;
    for (int c = 1; c <= sheet_.columnCount && !marked; ++c)
        marked = hasFormula(sheet_.columns[std::size_t(c)]) && sheet_.columnCompileLevel[std::size_t(c)] > 0;
    // The flag is only ever raised here; a recalculation already due stays due.
    if (marked) sheet_.recalcNeeded = true;
}

// Every row or column that bears the text at some step of a lookup, and every variable of that
// name, has its cross dependents marked.
void CompileLevels::markFound(bool rows, std::string_view reference) {
    const int last = int(reference.size()) - 1;
    if (last < 0) return;
    if (rows) {
        // All the lookups leave their results in the sheet's one match list, so each loop must
        // finish before the next lookup.
        sheet_.findRowsMarking(reference, 0, last);
        for (int i = 0; i < sheet_.matches.count; ++i)
            markDependents(true, Owner::Row, sheet_.matches.entries[std::size_t(i)]);
    } else {
        sheet_.findColumns(reference, 0, last, 0, true);
        // Column matches come as (heading line, column) pairs, so the column numbers are at the
        // odd places.
        for (int i = 1; i < sheet_.matches.count; i += 2)
            markDependents(true, Owner::Column, sheet_.matches.entries[std::size_t(i)]);
    }
    sheet_.findVariables(reference, 0, last);
    for (int i = 0; i < sheet_.matches.count; ++i)
        markDependents(true, Owner::Variable, sheet_.matches.entries[std::size_t(i)]);
}

void CompileLevels::markRowHeading(int row, std::string_view typed, std::uint8_t newIndent, bool becomesFill) {
    const std::string trimmed = [&] {
        const auto first = typed.find_first_not_of(' ');
        if (first == std::string_view::npos) return std::string();
        return std::string(typed.substr(first, typed.find_last_not_of(' ') - first + 1));
    }();
    markFound(true, trimmed);
    if (becomesFill) sheet_.rowCompileLevel[std::size_t(row)] = 1;
    model::RowEntry& entry = sheet_.rows[std::size_t(row)];
    const std::uint8_t oldIndent = entry.indent;
    // The deeper of the two indents stands in while the outline is walked, and the old one is put
    // back at the end because the heading is not stored yet.
    entry.indent = std::max(oldIndent, newIndent);
    for (int ancestor = sheet_.outlineParent(row); ancestor > 0; ancestor = sheet_.outlineParent(ancestor))
        markDependents(true, Owner::Row, ancestor);
    if (newIndent != oldIndent && row < sheet_.rowCount) {
        // The rows whose outline the new indent can change: the sibling block of the row, widened
        // to the parent's block while it ends at the row itself.
        const auto siblingBlock = [this](int r) {
            const int parent = sheet_.outlineParent(r);
            const int indent = sheet_.headingIndent(r, true);
            int end = r;
            while (end < sheet_.rowCount && sheet_.headingIndent(end + 1, true) >= indent) ++end;
            return std::pair<int, int>(parent + 1, end);
        };
        auto block = siblingBlock(row);
        // Suppose row 4 is typed, and rows 2 to 4 have indents 2, 4, 4 and row 5 has 0, with row 2
        // under row 1. The first block is rows 3 to 4, which ends at row 4, so it widens to row
        // 2's block, rows 2 to 4. That ends there too, and so does any wider block that closes at
        // row 4.
        while (block.second == row && block.first > 1) {
            const int before = block.first - 1;
            block = siblingBlock(before);
        }
        // When even the outermost block ends at the row, every row is marked.
        if (block.second == row) block = {1, sheet_.rowCount};
        for (int r = block.first; r <= block.second; ++r) sheet_.rowCompileLevel[std::size_t(r)] = 1;
    }
    entry.indent = oldIndent;
}

void CompileLevels::markColumnHeadings(int first, int last, std::string_view lookup) {
    markFound(false, lookup);
    for (int c = first; c <= last && c <= sheet_.columnCount; ++c) {
        sheet_.columnCompileLevel[std::size_t(c)] = 1;
        markDependents(true, Owner::Column, c);
    }
}

}  // namespace formula
