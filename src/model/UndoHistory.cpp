#include "model/UndoHistory.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace model {
namespace {

// Pools are compared a chunk at a time: a change touches a few bytes of a large pool.
constexpr std::size_t CHUNK = 64;
// Changed runs closer than this are kept as one: a run costs six bytes of its own.
constexpr std::size_t JOIN_GAP = 8;
// A run's length is stored in two bytes, so a longer changed stretch is split into several runs.
constexpr std::size_t MAX_RUN = 0xFFFF;
constexpr std::size_t RUN_HEADER = 6;

// Both spans must be equally long. Numbers go out low byte first: base 1000 and offset 5 give
// 1005, stored as ED 03 00 00.
void PutRun(std::vector<std::uint8_t>& out, std::size_t offset, std::span<const std::uint8_t> before,
            std::span<const std::uint8_t> after, std::size_t base) {
    const std::uint32_t at = std::uint32_t(base + offset);
    const std::uint16_t length = std::uint16_t(before.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(at >> shift));
    out.push_back(std::uint8_t(length));
    out.push_back(std::uint8_t(length >> 8));
    for (std::size_t i = 0; i < before.size(); ++i) out.push_back(std::uint8_t(before[i] ^ after[i]));
}

// Each run of a difference as its offset and its bytes, until `visit` says to stop; whether it
// went through them all.
template <typename Visit>
bool ForEachRun(const std::vector<std::uint8_t>& difference, Visit visit) {
    // An empty difference visits nothing and counts as gone through.
    for (std::size_t at = 0; at + RUN_HEADER <= difference.size();) {
        std::size_t offset = 0;
        // The low byte was stored first, so the offset is put together from the fourth byte down.
        for (int i = 3; i >= 0; --i) offset = offset << 8 | difference[at + std::size_t(i)];
        const std::size_t length = std::size_t(difference[at + 4]) | std::size_t(difference[at + 5]) << 8;
        if (!visit(offset, std::span<const std::uint8_t>(difference).subspan(at + RUN_HEADER, length))) return false;
        at += RUN_HEADER + length;
    }
    return true;
}

// `at` must lie inside the pool, or the subtraction wraps. The last chunk may be short: in a pool
// of 100 bytes, the one at 64 compares 36.
bool ChunkDiffers(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after, std::size_t at) {
    const std::size_t length = std::min(CHUNK, before.size() - at);
    return std::memcmp(before.data() + at, after.data() + at, length) != 0;
}

}  // namespace

// Capacities count, not sizes, as that is the memory held. The figure must not change while the
// step is kept, because `stepBytes_` adds it once and later subtracts it.
std::size_t UndoHistory::Step::bytes() const { return sizeof(Step) + difference.capacity() + what.capacity(); }

// The tops and free lists are not among the pools' bytes, so they are kept beside them for
// restoring.
UndoHistory::PoolState UndoHistory::PoolsOf(const Model& model) {
    return {model.memory.text.top(), model.memory.text.freeList(), model.memory.blocks.top(),
            model.memory.blocks.freeList()};
}

void UndoHistory::reset(const Model& model) {
    const auto text = model.memory.text.contents();
    const auto blocks = model.memory.blocks.contents();
    baseline_.emplace(Baseline{model.sheet,
                               PoolsOf(model),
                               {text.begin(), text.end()},
                               {blocks.begin(), blocks.end()},
                               model.memory.text.writes(),
                               model.memory.blocks.writes()});
    steps_.clear();
    position_ = 0;
    stepBytes_ = 0;
    recorded_ = 0;
    // `nextState_` runs on through a reset, so a number given out earlier cannot come to mean a
    // new state.
    state_ = nextState_++;
    savedState_.reset();
}

// The runs where two states of a pool differ, offsets counted from `base`, added to `into`.
void UndoHistory::AppendDifference(std::vector<std::uint8_t>& into, std::span<const std::uint8_t> before,
                                   std::span<const std::uint8_t> after, std::size_t base, Written written) {
    std::size_t at = 0;
    while (at < before.size()) {
        // Stretches not written since the baseline are jumped over without being read.
        at = written.stamps.nextWrittenSince(at, before.size(), written.since);
        if (at >= before.size()) break;
        if (!ChunkDiffers(before, after, at)) {
            at += CHUNK;
            continue;
        }
        while (before[at] == after[at]) ++at;
        // A run ends after JOIN_GAP equal bytes, which are then trimmed off. With differences at
        // 10 and 15 only, `end` goes to 24 and back to 16: one run of six bytes at 10.
        std::size_t end = at + 1;
        for (std::size_t same = 0; end < before.size() && same < JOIN_GAP && end - at < MAX_RUN; ++end)
            same = before[end] == after[end] ? same + 1 : 0;
        while (before[end - 1] == after[end - 1]) --end;
        PutRun(into, at, before.subspan(at, end - at), after.subspan(at, end - at), base);
        at = end;
    }
}

bool UndoHistory::record(const Model& model, const std::string& what, bool joined) {
    // With no baseline there is nothing to compare with, so the first call only takes one.
    if (!baseline_) {
        reset(model);
        return false;
    }
    Baseline& baseline = *baseline_;
    const PoolState pools = PoolsOf(model);
    const auto text = model.memory.text.contents();
    const auto blocks = model.memory.blocks.contents();
    if (text.size() != baseline.text.size() || blocks.size() != baseline.blocks.size()) {
        reset(model);  // pools of another size: nothing recorded before can be put back
        return false;
    }
    const std::uint64_t textWrites = model.memory.text.writes();
    const std::uint64_t blockWrites = model.memory.blocks.writes();
    std::vector<std::uint8_t> difference;
    // An unchanged count of writes spares comparing the pool at all.
    if (textWrites != baseline.textWrites)
        AppendDifference(difference, baseline.text, text, 0, {model.memory.text.stamps(), baseline.textWrites});
    if (blockWrites != baseline.blockWrites)
        AppendDifference(difference, baseline.blocks, blocks, baseline.text.size(),
                         {model.memory.blocks.stamps(), baseline.blockWrites});
    // What the screens show of the sheet is left out of the comparison and kept by undo and redo,
    // so the tables last recorded need not follow it.
    const bool sameTables = model.sheet.sameContent(baseline.sheet);
    // Something was written but came out the same. Taking over the counts keeps the next call from
    // comparing those stretches again.
    if (difference.empty() && pools == baseline.pools) {  // the same bytes
        baseline.textWrites = textWrites;
        baseline.blockWrites = blockWrites;
    }
    if (difference.empty() && pools == baseline.pools && sameTables) return false;
    // This must come before the baseline moves on, since it needs both states. An empty difference
    // passes too, so a change in the tops or free lists alone is joined.
    if (sameTables && onlyUnusedBytesDiffer(model, difference)) joined = true;
    // The undone steps lead from a state that is now being left by another way; their bytes are
    // subtracted while they still exist.
    for (std::size_t s = position_; s < steps_.size(); ++s) stepBytes_ -= steps_[s].bytes();
    steps_.erase(steps_.begin() + std::ptrdiff_t(position_), steps_.end());
    const std::uint64_t before = state_;
    state_ = nextState_++;
    steps_.push_back(Step{baseline.sheet, baseline.pools, std::move(difference), what, joined, before, state_});
    stepBytes_ += steps_.back().bytes();
    ++position_;
    ++recorded_;
    // The exclusive-or turns the baseline's bytes into the model's without copying the pools
    // whole. The step has already taken its copy of the old tables, which are overwritten next.
    applyDifference(steps_.back().difference);
    baseline.sheet = model.sheet;
    baseline.pools = pools;
    baseline.textWrites = textWrites;
    baseline.blockWrites = blockWrites;
    while (steps_.size() > 1 && (steps_.size() > MAX_STEPS || stepBytes_ > MAX_BYTES)) dropOldest();
    return true;
}

// A change to a cell is in a used block, and found so at its first byte: the maps of the text
// heap's unused bytes, which take the whole heap to make, are made only for a run in the heap.
bool UndoHistory::onlyUnusedBytesDiffer(const Model& model, const std::vector<std::uint8_t>& difference) const {
    const Baseline& baseline = *baseline_;
    std::optional<std::vector<bool>> textNow;
    std::optional<std::vector<bool>> textBefore;
    const std::span<const std::uint8_t> blocksNow = model.memory.blocks.contents();
    const std::size_t textBytes = baseline.text.size();
    const auto unused = [&](std::size_t byte) {
        if (byte >= textBytes) {
            const std::size_t block = (byte - textBytes) / CELL_BLOCK_BYTES + 1;
            return BlockPool::UnusedBlock(blocksNow, model.memory.blocks.top(), block) &&
                   BlockPool::UnusedBlock(baseline.blocks, baseline.pools.blockTop, block);
        }
        if (!textNow) {
            textNow = model.memory.text.unusedBytes();
            textBefore = TextHeap::UnusedBytes(baseline.text, baseline.pools.textTop, baseline.pools.textFree);
        }
        return (*textNow)[byte] && (*textBefore)[byte];
    };
    return ForEachRun(difference, [&](std::size_t offset, std::span<const std::uint8_t> bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (!unused(offset + i)) return false;
        return true;
    });
}

std::size_t UndoHistory::undoableChanges() const {
    return std::size_t(std::count_if(steps_.begin(), steps_.begin() + std::ptrdiff_t(position_),
                                     [](const Step& step) { return !step.joined; }));
}

// Indexes shift down by one with the front gone, so `position_` follows. Only `record` calls this,
// just after a push, when `position_` equals the number of steps and is above zero.
void UndoHistory::dropOldest() {
    stepBytes_ -= steps_.front().bytes();
    steps_.pop_front();
    --position_;
}

// Applying it twice gives back the start: 0x41 and 0x43 differ by 0x02, which turns either into
// the other.
void UndoHistory::applyDifference(const std::vector<std::uint8_t>& difference) {
    Baseline& baseline = *baseline_;
    const std::size_t textBytes = baseline.text.size();
    ForEachRun(difference, [&](std::size_t offset, std::span<const std::uint8_t> bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i, ++offset) {
            std::uint8_t& byte = offset < textBytes ? baseline.text[offset] : baseline.blocks[offset - textBytes];
            byte ^= bytes[i];
        }
        return true;
    });
}

void UndoHistory::swapInto(Step& step, Model& model) {
    Baseline& baseline = *baseline_;
    applyDifference(step.difference);
    std::swap(step.pools, baseline.pools);
    model.memory.text.restore(baseline.text, baseline.pools.textTop, baseline.pools.textFree);
    model.memory.blocks.restore(baseline.blocks, baseline.pools.blockTop, baseline.pools.blockFree);
    model.log.forgetEntry();
    // The order matters: the model takes the step's tables before the step is given the
    // baseline's, and the baseline then copies the model, with the view that was kept.
    model.sheet.takeContent(step.sheet);
    step.sheet = baseline.sheet;
    baseline.sheet = model.sheet;
    // Read after the restore, so that writing done by it is not taken for a change at the next
    // `record`.
    baseline.textWrites = model.memory.text.writes();
    baseline.blockWrites = model.memory.blocks.writes();
}

// Joined steps go back with the step before them: undoing stops after the first step of its own.
std::optional<std::string> UndoHistory::undo(Model& model) {
    if (!baseline_) return std::nullopt;
    while (position_ > 0) {
        Step& step = steps_[--position_];
        swapInto(step, model);
        state_ = step.before;
        // `takeContent` has just set this to true, so it is settled only after the swap.
        model.sheet.unsavedChanges = !atSavedState();
        if (!step.joined) return step.what;
    }
    return std::nullopt;
}

// The next step of its own is redone with the joined steps after it.
std::optional<std::string> UndoHistory::redo(Model& model) {
    if (!baseline_) return std::nullopt;
    std::optional<std::string> what;
    for (; position_ < steps_.size(); ++position_) {
        Step& step = steps_[position_];
        // With steps A, a joined one and B, redoing from the start applies the first two, stops
        // with `position_` at B and returns A's name.
        if (what && !step.joined) break;
        swapInto(step, model);
        state_ = step.after;
        model.sheet.unsavedChanges = !atSavedState();
        if (!step.joined) what = step.what;
    }
    return what;
}

std::size_t UndoHistory::bytes() const {
    if (!baseline_) return 0;
    return stepBytes_ + sizeof(Baseline) + baseline_->text.capacity() + baseline_->blocks.capacity();
}

}  // namespace model
