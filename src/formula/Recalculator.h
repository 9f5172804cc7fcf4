#pragma once
// Recalculating the whole worksheet: the calculation order built from the dependents lists, the
// warning about circular formulas, and the passes over every cell.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formula/Dependents.h"
#include "formula/Evaluator.h"
#include "model/Model.h"

namespace formula {

// What recalculation tells the user; the editor shows it.
struct RecalcFeedback {
    std::function<std::uint32_t()> ticks;
    std::function<void()> showRecalculating;  // "Recalculating", before a slow run
    std::function<void()> restoreMessage;     // puts back the message line saved before it
    std::function<void(const std::string&, bool beep)> circularWarning;
    std::function<void()> pleaseWait;  // once the run has taken more than about a second
};

class Recalculator {
public:
    Recalculator(model::Model& model, Dependents& dependents, Evaluator& evaluator)
        : sheet_(model.sheet), dependents_(dependents), evaluator_(evaluator) {}

    void setFeedback(RecalcFeedback feedback) { feedback_ = std::move(feedback); }
    // `mayAnnounce`: the caller is in a state where "Recalculating" may be shown.
    void recalculate(bool forced, bool mayAnnounce);
    void rebuildOrder();

    int direction() const { return direction_; }
    int rowAt(int position) const { return rowOrder_[std::size_t(position)]; }
    int columnAt(int position) const { return columnOrder_[std::size_t(position)]; }
    int warningCounter() const { return warningCounter_; }
    bool lastRunSlow() const { return lastRunSlow_; }
    // Whether the last run computed only the cells the reported changes reach.
    bool lastRunFollowedChanges() const { return followedChanges_; }
    bool circularShown() const { return circularShown_; }
    // Whether the calculation order lets one full pass compute every cell after the cells it
    // reads; when not (the circular warning says so), a full pass may change what the one before
    // left.
    bool orderSettled() const { return orderSettled_; }

private:
    enum class Walkers : std::uint8_t { None, Rows, Columns };
    bool hasSingleNpv() const;
    void noteActiveLines();
    // Whether the stores reported since the last run can be followed line by line; `orderWasValid`
    // says whether the calculation order was kept from that run, without a circular warning.
    bool canFollowChanges(bool orderWasValid) const;
    bool anyFormulaUnreported() const;
    // Marks in `reached_` every cell the stored cells can reach; a cell left out keeps its value.
    void markReachOfChanges();
    bool reached(int row, int column) const {
        return reached_[std::size_t(row) * std::size_t(model::MAX_COLUMNS + 1) + std::size_t(column)] == reachStamp_;
    }
    // One pass in the calculation order over every cell with something to compute or, when told,
    // over those of them that are reached.
    void computePass(std::uint32_t start, bool reachedOnly = false);
    void orderAxis(Owner owner, int count, std::array<std::uint8_t, 256>& order, bool warnOnMove);
    void warnCircular(Owner owner, int number);
    bool anyLineReadsItself() const;
    void computeWithPropagation(int row, int column);
    void recomputeColumn(int column, int skipRow);
    void recomputeRow(int row, int skipColumn);
    bool visit(int row, int column);

    model::Worksheet& sheet_;
    Dependents& dependents_;
    Evaluator& evaluator_;
    RecalcFeedback feedback_;

    int direction_ = 0;
    std::array<std::uint8_t, 256> rowOrder_{};
    std::array<std::uint8_t, 256> columnOrder_{};
    int warningCounter_ = 0;
    bool warnedThisRebuild_ = false;
    // The order last built lets every cell be computed after the cells it reads: no line reads
    // itself, no circle among the lines, and walks along one axis only. Otherwise a full pass may
    // change what the one before left, and only a full pass gives what the next full pass gives.
    bool orderSettled_ = false;
    bool circularShown_ = false;
    bool lastRunSlow_ = false;
    bool followedChanges_ = false;
    // The sheet's size at the end of the last run; a run is yet to be made when it is 0.
    int lastRows_ = 0;
    int lastColumns_ = 0;
    // Within a run: lines whose cells intersections name, and lines with anything to compute.
    std::array<bool, 256> rowNamed_{};
    std::array<bool, 256> columnNamed_{};
    std::array<bool, 256> rowActive_{};
    std::array<bool, 256> columnActive_{};
    // A cell a row, MAX_COLUMNS + 1 to a row: reached in this marking when it holds its stamp (so
    // that a marking does not clear the sheet's worth of cells a change mostly does not reach).
    std::vector<std::uint32_t> reached_;
    std::uint32_t reachStamp_ = 0;
    static constexpr int MAX_VISITED = 100;
    std::array<std::uint16_t, MAX_VISITED> visited_{};
    int visitedCount_ = 0;
};

}  // namespace formula
