#include "formula/Recalculator.h"
#include "message/Messages.h"

#include <algorithm>
#include <cstdio>

#include "formula/Lines.h"

namespace formula {
namespace {

constexpr std::uint32_t SLOW_TICKS = 18;

}  // namespace

// After a store of values only, the pass computes just the cells the stored cells can reach, in the
// same order, which gives exactly what the whole pass gives; anything else, and F5, computes every
// cell. The report of changes is taken by the run.
void Recalculator::recalculate(bool forced, bool mayAnnounce) {
    followedChanges_ = false;
    if (sheet_.rowCount < 1 || sheet_.columnCount < 1 || sheet_.formulasExist == 0) {
        lastRows_ = 0;
        sheet_.changes = {};
        return;
    }
    circularShown_ = false;
    const bool orderWasValid = sheet_.orderValid && warningCounter_ == 0;
    if (!sheet_.orderValid || warningCounter_ != 0) rebuildOrder();
    // A circular warning from the rebuild is what the user must read: it is not covered.
    const bool announce = (forced || (lastRunSlow_ && mayAnnounce)) && !circularShown_;
    if (announce && feedback_.showRecalculating) feedback_.showRecalculating();
    const std::uint32_t start = feedback_.ticks ? feedback_.ticks() : 0;
    noteActiveLines();
    evaluator_.beginRun();
    if (!forced && canFollowChanges(orderWasValid)) {
        markReachOfChanges();
        computePass(start, true);
        followedChanges_ = true;
    } else {
        for (int pass = hasSingleNpv() ? 2 : 1; pass > 0; --pass) computePass(start);
    }
    evaluator_.endRun();
    lastRows_ = sheet_.rowCount;
    lastColumns_ = sheet_.columnCount;
    sheet_.changes = {};
    lastRunSlow_ = feedback_.ticks && feedback_.ticks() - start > SLOW_TICKS;
    if (announce && !circularShown_ && feedback_.restoreMessage) feedback_.restoreMessage();
}

// A formula that is a single "@NPV" needs the line it reads complete: the sheet is computed twice.
bool Recalculator::hasSingleNpv() const {
    for (int r = 1; r <= sheet_.rowCount; ++r)
        if (sheet_.rows[std::size_t(r)].lineKind == keyword::NPV) return true;
    for (int c = 1; c <= sheet_.columnCount; ++c)
        if (sheet_.columns[std::size_t(c)].lineKind == keyword::NPV) return true;
    return false;
}

// Only values were stored, into a sheet of the size the last run left, whose calculation order
// stands; no cell is read across by an intersection, no formula reads its whole line twice
// (@NPV), and no formula still has an unknown reference or an error to report on its first cell.
bool Recalculator::canFollowChanges(bool orderWasValid) const {
    const model::Changes& changes = sheet_.changes;
    const bool valuesOnly = !changes.cells.empty() && !changes.everything && changes.rows.empty() &&
                            changes.columns.empty() && changes.variables.empty() && !changes.comments &&
                            !changes.settings && !changes.structure && !changes.compiled;
    if (!valuesOnly || !orderWasValid || !orderSettled_ || lastRows_ != sheet_.rowCount ||
        lastColumns_ != sheet_.columnCount)
        return false;
    for (int r = 1; r <= sheet_.rowCount; ++r)
        if (rowNamed_[std::size_t(r)]) return false;
    for (int c = 1; c <= sheet_.columnCount; ++c)
        if (columnNamed_[std::size_t(c)]) return false;
    return !hasSingleNpv() && !anyFormulaUnreported();
}

bool Recalculator::anyFormulaUnreported() const {
    const model::TextHeap& heap = sheet_.memory().text;
    const auto unreported = [&](model::TextRef record) {
        if (record == model::EMPTY_TEXT) return false;
        const std::uint8_t formulaState = heap.byte(record, layout::STATE);
        return formulaState == state::UNKNOWN || formulaState == state::ERROR;
    };
    for (int r = 1; r <= sheet_.rowCount; ++r)
        if (unreported(FormulaOf(sheet_, Axis::Row, r))) return true;
    for (int c = 1; c <= sheet_.columnCount; ++c)
        if (unreported(FormulaOf(sheet_, Axis::Column, c))) return true;
    return false;
}

// A row formula reads the cells of the rows it names in its own column, and a column formula
// those of the columns it names in its own row; a formula that walks along its own line ("@Grow",
// "@Cum", "@Prev") reads the cells before a cell, so what changes one cell of such a line may
// change every later cell of it. A changed cell reaches those cells, and they reach further in
// turn.
void Recalculator::markReachOfChanges() {
    const int rows = sheet_.rowCount;
    const int columns = sheet_.columnCount;
    const std::size_t cells = std::size_t(rows + 1) * std::size_t(model::MAX_COLUMNS + 1);
    if (reached_.size() < cells || ++reachStamp_ == 0) {
        reached_.assign(std::max(cells, reached_.size()), 0);
        reachStamp_ = 1;
    }
    std::array<bool, 256> rowWalks{};
    std::array<bool, 256> columnWalks{};
    for (int r = 1; r <= rows; ++r)
        rowWalks[std::size_t(r)] = dependents_.containsKind(Owner::Row, r, pair::WALKS_OWN_LINE);
    for (int c = 1; c <= columns; ++c)
        columnWalks[std::size_t(c)] = dependents_.containsKind(Owner::Column, c, pair::WALKS_OWN_LINE);
    std::vector<model::CellPlace> waiting;
    const auto mark = [&](int row, int column) {
        if (row < 1 || row > rows || column < 1 || column > columns || reached(row, column)) return;
        reached_[std::size_t(row) * std::size_t(model::MAX_COLUMNS + 1) + std::size_t(column)] = reachStamp_;
        waiting.push_back({row, column});
    };
    const auto readers = [&](Owner owner, int line, const auto& markReader) {
        dependents_.forEachPair(owner, line, [&](std::uint8_t kind, std::uint8_t reader) {
            if (kind == pair::HEADING || kind == pair::LIST_MEMBER) markReader(int(reader));
        });
    };
    for (const model::CellPlace& cell : sheet_.changes.cells) mark(cell.row, cell.column);
    while (!waiting.empty()) {
        const model::CellPlace cell = waiting.back();
        waiting.pop_back();
        readers(Owner::Row, cell.row, [&](int row) { mark(row, cell.column); });
        readers(Owner::Column, cell.column, [&](int column) { mark(cell.row, column); });
        if (rowWalks[std::size_t(cell.row)])
            for (int c = cell.column + 1; c <= columns; ++c) mark(cell.row, c);
        if (columnWalks[std::size_t(cell.column)])
            for (int r = cell.row + 1; r <= rows; ++r) mark(r, cell.column);
    }
}

// A line is active when it has a formula or cells of it are named in intersections: a cell where
// neither its row nor its column is active has nothing to compute and starts no propagation.
void Recalculator::noteActiveLines() {
    for (int r = 1; r <= sheet_.rowCount; ++r) {
        rowNamed_[std::size_t(r)] = dependents_.containsKind(Owner::Row, r, pair::INTERSECTION);
        rowActive_[std::size_t(r)] = rowNamed_[std::size_t(r)] || FormulaOf(sheet_, Axis::Row, r) != model::EMPTY_TEXT;
    }
    for (int c = 1; c <= sheet_.columnCount; ++c) {
        columnNamed_[std::size_t(c)] = dependents_.containsKind(Owner::Column, c, pair::INTERSECTION);
        columnActive_[std::size_t(c)] =
            columnNamed_[std::size_t(c)] || FormulaOf(sheet_, Axis::Column, c) != model::EMPTY_TEXT;
    }
}

// Every cell once, in the calculation order and direction; along an inactive outer line only the
// cells of active inner lines, in the same order. Told so, only the cells that are reached.
void Recalculator::computePass(std::uint32_t start, bool reachedOnly) {
    visitedCount_ = 0;
    const bool rowsOuter = direction_ == 0;
    const int outer = rowsOuter ? sheet_.rowCount : sheet_.columnCount;
    const int inner = rowsOuter ? sheet_.columnCount : sheet_.rowCount;
    const auto& outerOrder = rowsOuter ? rowOrder_ : columnOrder_;
    const auto& innerOrder = rowsOuter ? columnOrder_ : rowOrder_;
    const auto& outerActive = rowsOuter ? rowActive_ : columnActive_;
    const auto& innerActive = rowsOuter ? columnActive_ : rowActive_;
    std::array<std::uint8_t, 256> activeInner{};
    int activeCount = 0;
    for (int j = 1; j <= inner; ++j)
        if (innerActive[innerOrder[std::size_t(j)]])
            activeInner[std::size_t(activeCount++)] = innerOrder[std::size_t(j)];
    const auto compute = [&](int outerLine, int innerLine) {
        const int row = rowsOuter ? outerLine : innerLine;
        const int column = rowsOuter ? innerLine : outerLine;
        if (!reachedOnly || reached(row, column)) computeWithPropagation(row, column);
    };
    for (int i = 1; i <= outer; ++i) {
        if (feedback_.pleaseWait && feedback_.ticks && feedback_.ticks() - start > SLOW_TICKS) feedback_.pleaseWait();
        const int outerLine = outerOrder[std::size_t(i)];
        if (outerActive[std::size_t(outerLine)]) {
            for (int j = 1; j <= inner; ++j) compute(outerLine, innerOrder[std::size_t(j)]);
        } else {
            for (int j = 0; j < activeCount; ++j) compute(outerLine, activeInner[std::size_t(j)]);
        }
    }
}

void Recalculator::computeWithPropagation(int row, int column) {
    evaluator_.evaluateCell(row, column);
    if (rowNamed_[std::size_t(row)] && dependents_.contains(Owner::Row, row, pair::INTERSECTION, column)) {
        if (visit(row, column))
            recomputeColumn(column, row);
        else
            warnCircular(Owner::Row, row);
    }
    if (columnNamed_[std::size_t(column)] && dependents_.contains(Owner::Column, column, pair::INTERSECTION, row)) {
        if (visit(row, column))
            recomputeRow(row, column);
        else
            warnCircular(Owner::Column, column);
    }
}

// Records a cell that starts a propagation; false when it did so before in this pass. Beyond the
// record's room a start is refused like a repeated one, without a warning.
bool Recalculator::visit(int row, int column) {
    const auto cell = std::uint16_t(row * 256 + column);
    for (int i = 0; i < visitedCount_; ++i)
        if (visited_[std::size_t(i)] == cell) return false;
    if (visitedCount_ == MAX_VISITED) return false;
    visited_[std::size_t(visitedCount_++)] = cell;
    return true;
}

void Recalculator::recomputeColumn(int column, int skipRow) {
    for (int r = 1; r <= sheet_.rowCount; ++r) {
        if (r == skipRow)
            evaluator_.evaluateCell(r, column);
        else
            computeWithPropagation(r, column);
    }
}

void Recalculator::recomputeRow(int row, int skipColumn) {
    for (int c = 1; c <= sheet_.columnCount; ++c) {
        if (c == skipColumn)
            evaluator_.evaluateCell(row, c);
        else
            computeWithPropagation(row, c);
    }
}

void Recalculator::rebuildOrder() {
    sheet_.orderValid = true;
    if (warningCounter_ > 0) --warningCounter_;
    warnedThisRebuild_ = false;
    direction_ = 0;
    Walkers walkers = Walkers::None;
    bool rowsWalk = false;
    for (int r = 1; r <= sheet_.rowCount; ++r)
        if (dependents_.containsKind(Owner::Row, r, pair::WALKS_OWN_LINE)) {
            direction_ = 1;
            walkers = Walkers::Rows;
            rowsWalk = true;
            break;
        }
    for (int c = 1; c <= sheet_.columnCount; ++c)
        if (dependents_.containsKind(Owner::Column, c, pair::WALKS_OWN_LINE)) {
            direction_ = 0;
            walkers = Walkers::Columns;
            break;
        }
    orderSettled_ = !(direction_ == 0 && walkers == Walkers::Columns && rowsWalk) && !anyLineReadsItself();
    orderAxis(Owner::Row, sheet_.rowCount, rowOrder_, walkers == Walkers::Columns);
    orderAxis(Owner::Column, sheet_.columnCount, columnOrder_, walkers == Walkers::Rows);
}

// Every line moves after the lines its formula reads, as far as the reading allows.
void Recalculator::orderAxis(Owner owner, int count, std::array<std::uint8_t, 256>& order, bool warnOnMove) {
    std::array<std::uint8_t, 256> positionOf{};
    for (int p = 1; p <= count; ++p) {
        order[std::size_t(p)] = std::uint8_t(p);
        positionOf[std::size_t(p)] = std::uint8_t(p);
    }
    for (int k = count; k >= 1; --k) {
        int moves = 0;
        while (true) {
            int reader = 0;
            dependents_.forEachPair(owner, order[std::size_t(k)], [&](std::uint8_t kind, std::uint8_t number) {
                const bool reads = kind == pair::HEADING || kind == pair::LIST_MEMBER;
                if (reader == 0 && reads && number <= count && positionOf[number] < k) reader = number;
            });
            if (reader == 0) break;
            const int from = positionOf[std::size_t(reader)];
            for (int p = from; p < k; ++p) {
                order[std::size_t(p)] = order[std::size_t(p + 1)];
                positionOf[order[std::size_t(p)]] = std::uint8_t(p);
            }
            order[std::size_t(k)] = std::uint8_t(reader);
            positionOf[std::size_t(reader)] = std::uint8_t(k);
            ++moves;
            if (warnOnMove) warnCircular(owner, reader);
            if (moves >= k) {
                warnCircular(owner, reader);
                break;
            }
        }
    }
}

bool Recalculator::anyLineReadsItself() const {
    const auto readsItself = [this](Owner owner, int line) {
        bool found = false;
        dependents_.forEachPair(owner, line, [&](std::uint8_t kind, std::uint8_t reader) {
            found = found || ((kind == pair::HEADING || kind == pair::LIST_MEMBER) && reader == line);
        });
        return found;
    };
    for (int r = 1; r <= sheet_.rowCount; ++r)
        if (readsItself(Owner::Row, r)) return true;
    for (int c = 1; c <= sheet_.columnCount; ++c)
        if (readsItself(Owner::Column, c)) return true;
    return false;
}

void Recalculator::warnCircular(Owner owner, int number) {
    orderSettled_ = false;
    if (warnedThisRebuild_ || warningCounter_ >= 2) {
        warnedThisRebuild_ = true;
        return;
    }
    warnedThisRebuild_ = true;
    const bool beep = warningCounter_ == 0;
    warningCounter_ = 2;
    circularShown_ = true;
    char number3[8];
    std::snprintf(number3, sizeof number3, "%3d", number);
    const std::string message = std::string(message::text::POSSIBLY_CIRCULAR) +
                                (owner == Owner::Row ? "row " : "column ") + number3 + ", you may recalculate using F5";
    if (feedback_.circularWarning) feedback_.circularWarning(message, beep);
}

}  // namespace formula
