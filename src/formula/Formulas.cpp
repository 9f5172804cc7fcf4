#include "formula/Formulas.h"

#include "formula/Lines.h"

namespace formula {
namespace {

constexpr const char* LIST_FULL = "Variable or heading used too many times";
constexpr const char* NOT_ENOUGH_MEMORY = "Not enough memory available";

std::string TrimEnd(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

}  // namespace

Formulas::Formulas(model::Model& model)
    : model_(model), sheet_(model.sheet), dependents_(model), compiler_(model, dependents_),
      levels_(model, dependents_, compiler_), evaluator_(model), recalculator_(model, dependents_, evaluator_) {
    model_.log.setFormulaReleaser([this](model::TextRef record) { compiler_.release(record); });
}

// When the job is projected to take more than about a second, "Please wait..." is shown.
void Formulas::blankComputedCells(Axis axis, int number) {
    const int count = axis == Axis::Row ? sheet_.columnCount : sheet_.rowCount;
    const std::uint32_t start = levels_.ticks();
    for (int i = 1; i <= count; ++i) {
        if (std::uint64_t(levels_.ticks() - start) * std::uint64_t(count) > 18u * std::uint64_t(i)) levels_.pleaseWait();
        const int row = axis == Axis::Row ? number : i;
        const int column = axis == Axis::Row ? i : number;
        if (!evaluator_.choose(row, column, Evaluator::Which::Both).exists()) continue;
        if (sheet_.cellAt(row, column).isBlank()) continue;
        sheet_.setCell(row, column, decimal::BlankDecimal());
        sheet_.noteValueWidthChanged(row, column, 0);
    }
}

StoreOutcome Formulas::storeFormula(Axis axis, int number, std::string_view typed, const CursorPlace& place) {
    StoreOutcome outcome;
    const std::string text = TrimEnd(typed);
    sheet_.recalcNeeded = true;
    model::TextRef& slot = FormulaSlot(sheet_, axis, number);
    model::TextRef& source = SourceSlot(sheet_, axis, number);
    std::uint8_t& lineKind = LineKind(sheet_, axis, number);
    std::uint8_t& ownLevel = CompileLevel(sheet_, axis, number);
    const model::TextRef oldRecord = slot;
    const model::TextRef oldSource = source;
    const std::uint8_t oldLineKind = lineKind;

    levels_.setCompileLevels(false, place);
    levels_.markDependents(false, axis == Axis::Row ? Owner::Row : Owner::Column, number);
    ownLevel = 1;
    levels_.compileMarked(CompileMode::RemovePairs);
    blankComputedCells(axis, number);

    const model::TextRef newSource = model_.memory.text.store(text);
    if (model_.memory.flags.allocationOk) {
        source = newSource;
        if (text.empty()) {
            slot = model::EMPTY_TEXT;
            if (lineKind >= keyword::NONE) lineKind = keyword::NONE;
        } else {
            compiler_.compile(CompileMode::Typed, axis, number);
            if (sheet_.formulasExist == 0) sheet_.formulasExist = 1;
            outcome.message = compiler_.error().message;
            outcome.position = compiler_.error().position;
        }
        ownLevel = 0;
        levels_.compileMarked(CompileMode::Again);
    }
    if (!model_.memory.flags.allocationOk) {
        // Everything goes back as it was, the text the user typed included.
        if (slot != oldRecord) compiler_.release(slot);
        if (source != oldSource) model_.memory.text.release(source);
        slot = oldRecord;
        source = oldSource;
        lineKind = oldLineKind;
        ownLevel = 0;
        const bool memory = model_.memory.flags.shortageIsMemory;
        model_.log.rollbackEntry();
        levels_.compileMarked(CompileMode::Undo);
        outcome.stored = false;
        outcome.message = memory ? NOT_ENOUGH_MEMORY : LIST_FULL;
        outcome.position = 0;
        outcome.recalculate = false;
        return outcome;
    }
    model_.log.commitEntry();
    if (slot == model::EMPTY_TEXT && oldRecord != model::EMPTY_TEXT) compiler_.release(oldRecord);
    if (oldSource != source) model_.memory.text.release(oldSource);
    if (slot != model::EMPTY_TEXT && !sheet_.autoRecalc) {
        model::TextHeap& heap = model_.memory.text;
        const std::uint8_t formulaState = heap.byte(slot, layout::STATE);
        if (formulaState == state::UNKNOWN || formulaState == state::ERROR)
            heap.setByte(slot, layout::STATE, std::uint8_t(formulaState + 1));
    }
    sheet_.orderValid = false;
    // A formula that reported an error leaves recalculation pending for a later store.
    outcome.recalculate = outcome.message.empty();
    return outcome;
}

void Formulas::compileAll() {
    CursorPlace place;
    place.side = CursorPlace::Side::Elsewhere;
    levels_.setCompileLevels(true, place);
    levels_.compileMarked(CompileMode::Again);
    if (model_.memory.flags.allocationOk) {
        model_.log.commitEntry();
    } else {
        model_.log.rollbackEntry();
        model_.memory.flags.allocationOk = false;
    }
    bool any = false;
    for (int r = 1; r <= sheet_.rowCount; ++r) any = any || sheet_.rows[std::size_t(r)].formula != model::EMPTY_TEXT;
    for (int c = 1; c <= sheet_.columnCount; ++c) any = any || sheet_.columns[std::size_t(c)].formula != model::EMPTY_TEXT;
    if (any && sheet_.formulasExist == 0) sheet_.formulasExist = 1;
    sheet_.recalcNeeded = any;
}

void Formulas::beginResolutionChange(const CursorPlace& place) { levels_.setCompileLevels(false, place); }

bool Formulas::finishResolutionChange(bool namesChanged) {
    levels_.compileMarked(CompileMode::Again);
    if (!model_.memory.flags.allocationOk) {
        model_.log.rollbackEntry();
        levels_.compileMarked(CompileMode::Undo);
        return false;
    }
    model_.log.commitEntry();
    if (namesChanged) levels_.noteRecalcNeed();
    return true;
}

void Formulas::recalculate(bool forced, bool mayAnnounce) {
    if (!forced && !sheet_.recalcNeeded) return;
    recalculator_.recalculate(forced, mayAnnounce);
    sheet_.recalcNeeded = false;
}

}  // namespace formula
