#pragma once
// The changes made to the Working Copy, to be undone and redone. It is kept outside the pools, so
// the memory the sheet may use is what it always was. After each change the whole Working Copy is
// compared with the state last recorded: a step keeps the tables as they were before it (a copy,
// a few kilobytes) and the pool bytes that changed, as the exclusive-or of before and after, so
// that one difference turns either state into the other. Undoing and redoing swap the two.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/Model.h"

namespace model {

class UndoHistory {
public:
    static constexpr std::size_t MAX_STEPS = 100;
    // What all steps together may take; the oldest go first (the newest is always kept).
    static constexpr std::size_t MAX_BYTES = 32u << 20;

    UndoHistory() = default;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Starts afresh from the Working Copy as it is: nothing to undo or redo.
    void reset(const Model& model);
    // When the Working Copy differs from the state last recorded, a step named `what` that can
    // take it back; a new step drops the steps that were undone. Whether there was a change.
    // A change refused for want of memory leaves the sheet as it was, but not every byte of the
    // pools: what it left is `joined` to the step before, undone and redone with it; so is a
    // change only to memory no sheet uses.
    bool record(const Model& model, const std::string& what, bool joined = false);
    // The Working Copy put back one step, or forward again; the step's name, or nothing when there
    // is none. What the screens show of it (the view shown) stays as it is; the sheet counts as
    // changed since it was saved unless the step reached the saved state.
    std::optional<std::string> undo(Model& model);
    std::optional<std::string> redo(Model& model);

    // The state the Working Copy is in now is the one last saved (or got); undoing or redoing back
    // to it makes the sheet unchanged again.
    void markSaved() { savedState_ = state_; }
    bool atSavedState() const { return savedState_ == state_; }

    std::size_t undoable() const { return position_; }
    // The steps Ctrl-Z can take back, leaving out those joined to the step before.
    std::size_t undoableChanges() const;
    // Steps recorded since the history started, those dropped since included.
    std::size_t recorded() const { return recorded_; }
    std::size_t redoable() const { return steps_.size() - position_; }
    // The memory the steps take, and the copy of the state last recorded.
    std::size_t bytes() const;

private:
    struct PoolState {
        std::size_t textTop = 0;
        TextRef textFree = EMPTY_TEXT;
        std::size_t blockTop = 0;
        BlockRef blockFree = NO_BLOCK;
        bool operator==(const PoolState&) const = default;
    };
    struct Step {
        Worksheet sheet;  // the tables of the other state
        PoolState pools;  // and its pools' tops and free lists
        // Runs of changed pool bytes: a 4-byte offset, a 2-byte length, the bytes' exclusive-or.
        std::vector<std::uint8_t> difference;
        std::string what;
        bool joined = false;
        std::uint64_t before = 0;  // the states the step leads between, by number
        std::uint64_t after = 0;
        std::size_t bytes() const;
    };
    // The state last recorded: what the Working Copy is between changes.
    struct Baseline {
        Worksheet sheet;
        PoolState pools;
        std::vector<std::uint8_t> text;
        std::vector<std::uint8_t> blocks;
        // Each pool's count of writes when it last held what `text` or `blocks` holds: while it
        // stays, a key changed nothing of the pool, and only the runs written since need a look.
        std::uint64_t textWrites = 0;
        std::uint64_t blockWrites = 0;
    };

    static PoolState PoolsOf(const Model& model);
    // The runs written since the count `since` are all that may differ.
    struct Written {
        const WriteStamps& stamps;
        std::uint64_t since;
    };
    static void AppendDifference(std::vector<std::uint8_t>& into, std::span<const std::uint8_t> before,
                                 std::span<const std::uint8_t> after, std::size_t base, Written written);
    // Whether the runs of a difference lie wholly in pool memory that neither the baseline nor
    // the Working Copy uses: such a change (a block taken and given back) changes no sheet.
    bool onlyUnusedBytesDiffer(const Model& model, const std::vector<std::uint8_t>& difference) const;
    // Applies a difference to the baseline's bytes, turning them into the other state's.
    void applyDifference(const std::vector<std::uint8_t>& difference);
    // Swaps the step with the baseline and puts the baseline into the Working Copy.
    void swapInto(Step& step, Model& model);
    void dropOldest();

    std::optional<Baseline> baseline_;
    std::deque<Step> steps_;
    std::size_t position_ = 0;  // steps before it can be undone, from it on redone
    std::size_t stepBytes_ = 0;
    std::size_t recorded_ = 0;
    // Every state the Working Copy reaches gets a number of its own; a state undone and redone
    // keeps it.
    std::uint64_t state_ = 0;
    std::uint64_t nextState_ = 1;
    std::optional<std::uint64_t> savedState_;
};

}  // namespace model
