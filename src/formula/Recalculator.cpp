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
        const Reach reach = reachOfChanges();
        computePass(start, &reach);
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
    if (!valuesOnly || !orderWasValid || lastRows_ != sheet_.rowCount || lastColumns_ != sheet_.columnCount)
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
// those of the columns it names in its own row; a formula that walks along its own line reads its
// line's other cells too. So a changed cell reaches the rows that read its row, the columns that
// read its column, and every walking line across them, and those reach further in turn.
Recalculator::Reach Recalculator::reachOfChanges() const {
    Reach reach;
    for (const model::CellPlace& cell : sheet_.changes.cells) {
        reach.rows[std::size_t(cell.row)] = true;
        reach.columns[std::size_t(cell.column)] = true;
    }
    const auto spread = [&](Owner owner, int count, LineSet& lines) {
        bool grew = false;
        for (int line = 1; line <= count; ++line) {
            if (!lines[std::size_t(line)]) continue;
            dependents_.forEachPair(owner, line, [&](std::uint8_t kind, std::uint8_t reader) {
                const bool reads = kind == pair::HEADING || kind == pair::LIST_MEMBER;
                if (!reads || reader < 1 || reader > count || lines[reader]) return;
                lines[reader] = true;
                grew = true;
            });
        }
        return grew;
    };
    const auto walkersAcross = [&](Owner owner, int count, LineSet& lines, const LineSet& across, int acrossCount) {
        if (std::none_of(across.begin() + 1, across.begin() + acrossCount + 1, [](bool in) { return in; }))
            return false;
        bool grew = false;
        for (int line = 1; line <= count; ++line)
            if (!lines[std::size_t(line)] && dependents_.containsKind(owner, line, pair::WALKS_OWN_LINE)) {
                lines[std::size_t(line)] = true;
                grew = true;
            }
        return grew;
    };
    const int rows = sheet_.rowCount;
    const int columns = sheet_.columnCount;
    for (bool grew = true; grew;) {
        grew = spread(Owner::Row, rows, reach.rows);
        grew = spread(Owner::Column, columns, reach.columns) || grew;
        grew = walkersAcross(Owner::Row, rows, reach.rows, reach.columns, columns) || grew;
        grew = walkersAcross(Owner::Column, columns, reach.columns, reach.rows, rows) || grew;
    }
    return reach;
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
// cells of active inner lines, in the same order. With a reach, only the cells on its lines.
void Recalculator::computePass(std::uint32_t start, const Reach* reach) {
    visitedCount_ = 0;
    const bool rowsOuter = direction_ == 0;
    const int outer = rowsOuter ? sheet_.rowCount : sheet_.columnCount;
    const int inner = rowsOuter ? sheet_.columnCount : sheet_.rowCount;
    const auto& outerOrder = rowsOuter ? rowOrder_ : columnOrder_;
    const auto& innerOrder = rowsOuter ? columnOrder_ : rowOrder_;
    const auto& outerActive = rowsOuter ? rowActive_ : columnActive_;
    const auto& innerActive = rowsOuter ? columnActive_ : rowActive_;
    const LineSet* outerReached = reach == nullptr ? nullptr : rowsOuter ? &reach->rows : &reach->columns;
    const LineSet* innerReached = reach == nullptr ? nullptr : rowsOuter ? &reach->columns : &reach->rows;
    // The inner lines an outer line goes over when it is not reached itself: those reached (all
    // of them along an active outer line, the active ones along another).
    std::array<std::uint8_t, 256> activeInner{};
    std::array<std::uint8_t, 256> reachedInner{};
    int activeCount = 0;
    int reachedCount = 0;
    for (int j = 1; j <= inner; ++j) {
        const int line = innerOrder[std::size_t(j)];
        const bool reached = innerReached == nullptr || (*innerReached)[std::size_t(line)];
        if (reached) reachedInner[std::size_t(reachedCount++)] = std::uint8_t(line);
        if (reached && innerActive[std::size_t(line)]) activeInner[std::size_t(activeCount++)] = std::uint8_t(line);
    }
    const auto compute = [&](int outerLine, int innerLine) {
        if (rowsOuter)
            computeWithPropagation(outerLine, innerLine);
        else
            computeWithPropagation(innerLine, outerLine);
    };
    for (int i = 1; i <= outer; ++i) {
        if (feedback_.pleaseWait && feedback_.ticks && feedback_.ticks() - start > SLOW_TICKS) feedback_.pleaseWait();
        const int outerLine = outerOrder[std::size_t(i)];
        const bool active = outerActive[std::size_t(outerLine)];
        if (outerReached == nullptr || (*outerReached)[std::size_t(outerLine)]) {
            for (int j = 1; j <= inner; ++j)
                if (active || innerActive[innerOrder[std::size_t(j)]]) compute(outerLine, innerOrder[std::size_t(j)]);
        } else if (active) {
            for (int j = 0; j < reachedCount; ++j) compute(outerLine, reachedInner[std::size_t(j)]);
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
    for (int r = 1; r <= sheet_.rowCount; ++r)
        if (dependents_.containsKind(Owner::Row, r, pair::WALKS_OWN_LINE)) {
            direction_ = 1;
            walkers = Walkers::Rows;
            break;
        }
    for (int c = 1; c <= sheet_.columnCount; ++c)
        if (dependents_.containsKind(Owner::Column, c, pair::WALKS_OWN_LINE)) {
            direction_ = 0;
            walkers = Walkers::Columns;
            break;
        }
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

void Recalculator::warnCircular(Owner owner, int number) {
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
