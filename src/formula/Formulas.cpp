/*
 * Carries each change of a formula, heading, variable name or value into the sheet and brings the
 * compiled formulas into line with it. Most stores take the same path: mark the formulas the
 * change may reach, remove their dependency pairs, change the sheet, compile the marked formulas
 * again, then commit the log or roll it back. A shortage travels through the shared allocationOk
 * flag, which the finishing step reads to choose between the two. Old text and records are
 * released only after the commit, because a rollback puts their handles back. Inserting or moving
 * lines instead drops all compiled formulas and compiles them anew, with a snapshot to fall back
 * on.
 */
#include "formula/Formulas.h"

#include <algorithm>
#include <vector>

#include "formula/Lines.h"
#include "formula/RecordReader.h"
#include "model/Snapshot.h"
#include "message/Messages.h"

namespace formula {
namespace {

// Only spaces are cut, and text of nothing but spaces becomes empty, which putFormula takes as
// removing the formula. For "A+B  " the last other character is at 2, so the first 3 characters
// stay.
std::string TrimEnd(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

}  // namespace

Formulas::Formulas(model::Model& model)
    : model_(model), sheet_(model.sheet), dependents_(model), compiler_(model, dependents_),
      levels_(model, dependents_, compiler_), evaluator_(model), recalculator_(model, dependents_, evaluator_) {
    // The lambda holds this object's address, so the object must stay in place for as long as the
    // log may call it.
    model_.log.setFormulaReleaser([this](model::TextRef record) { compiler_.release(record); });
}

// When the job is projected to take more than about a second, message::text::PLEASE_WAIT is shown.
void Formulas::blankComputedCells(Axis axis, int number, std::vector<KeptCell>* kept) {
    const int count = axis == Axis::Row ? sheet_.columnCount : sheet_.rowCount;
    const std::uint32_t start = levels_.ticks();
    for (int i = 1; i <= count; ++i) {
        // The time so far is scaled up to the whole line and compared with 18 ticks. With 200
        // cells, 5 ticks spent by cell 50 give 5 * 200 = 1000 > 18 * 50 = 900, so the notice is
        // asked for; 4 ticks give 800 and it is not. The unsigned 32-bit difference stays right
        // when the tick counter wraps, and the products are taken in 64 bits.
        if (std::uint64_t(levels_.ticks() - start) * std::uint64_t(count) > 18u * std::uint64_t(i))
            levels_.pleaseWait();
        const int row = axis == Axis::Row ? number : i;
        const int column = axis == Axis::Row ? i : number;
        // Cells that no formula computes hold typed values and must stay. The choice is made from
        // the formulas now in the sheet, so this has to run while the line still has its old one.
        if (!evaluator_.choose(row, column, Evaluator::Which::Both).exists()) continue;
        const decimal::Decimal value = sheet_.cellAt(row, column);
        if (value.isBlank()) continue;
        // The value is noted before the cell is blanked, so that a caller that has to roll back
        // can write it again. A null list means nobody will.
        if (kept != nullptr) kept->push_back({row, column, value});
        sheet_.writeCell(row, column, decimal::BlankDecimal());
    }
}

StoreOutcome Formulas::putFormula(Axis axis, int number, std::string_view typed, const CursorPlace& place) {
    StoreOutcome outcome;
    const std::string text = TrimEnd(typed);
    sheet_.recalcNeeded = true;
    model::TextRef& slot = FormulaSlot(sheet_, axis, number);
    model::TextRef& source = SourceSlot(sheet_, axis, number);
    std::uint8_t& lineKind = LineKind(sheet_, axis, number);
    std::uint8_t& ownLevel = CompileLevel(sheet_, axis, number);
    // The four references above point into the sheet itself, so the old handles are copied before
    // any of them is assigned. They are what the rollback puts back and what the success path
    // releases.
    const model::TextRef oldRecord = slot;
    const model::TextRef oldSource = source;
    const std::uint8_t oldLineKind = lineKind;

    levels_.setCompileLevels(false, place);
    levels_.markDependents(false, axis == Axis::Row ? Owner::Row : Owner::Column, number);
    // The line itself joins the pass that removes pairs. It goes back to 0 before the Again pass,
    // since by then the line has been compiled directly and only the other marked formulas are
    // left to do.
    ownLevel = 1;
    levels_.compileMarked(CompileMode::RemovePairs);
    std::vector<KeptCell> blanked;
    // This comes before the slot changes below: afterwards the old formula could no longer tell
    // which cells it had computed.
    blankComputedCells(axis, number, &blanked);

    const model::TextRef newSource = model_.memory.text.store(text);
    if (model_.memory.flags.allocationOk) {
        source = newSource;
        if (text.empty()) {
            // The old record is not released yet, only detached, because a shortage in the Again
            // pass would still need it back. The same holds for the old source text.
            slot = model::EMPTY_TEXT;
            if (lineKind >= keyword::NONE) lineKind = keyword::NONE;
        } else {
            compiler_.compile(CompileMode::Typed, axis, number);
            if (sheet_.formulasExist == 0) sheet_.formulasExist = 1;
            // A formula with an error in it is still kept: the message and position go to the
            // caller, and the code goes on to the commit. Only a shortage leads to the rollback.
            outcome.message = compiler_.error().message;
            outcome.position = compiler_.error().position;
        }
        ownLevel = 0;
        levels_.compileMarked(CompileMode::Again);
    }
    // This catches a shortage in storing the text, in compiling the line and in compiling its
    // dependents alike.
    if (!model_.memory.flags.allocationOk) {
        // Everything goes back as it was, the text the user typed included.
        if (slot != oldRecord) compiler_.release(slot);
        // If the new text was already assigned, source still equals newSource after this release,
        // so the next test does not release it a second time. If it was never assigned, this test
        // fails and the next one handles it.
        if (source != oldSource) model_.memory.text.release(source);
        if (newSource != source) model_.memory.text.release(newSource);  // made after a shortage
        slot = oldRecord;
        source = oldSource;
        lineKind = oldLineKind;
        ownLevel = 0;
        // Read before the rollback and the Undo pass, which work on the same model, so that the
        // message names the shortage that stopped the store.
        const bool memory = model_.memory.flags.shortageIsMemory;
        // The slot, source and line kind are already the old ones at this point, so the Undo pass
        // works on the formulas as they were. The blanked values follow last.
        model_.log.rollbackEntry();
        levels_.compileMarked(CompileMode::Undo);
        for (const KeptCell& cell : blanked) sheet_.writeCell(cell.row, cell.column, cell.value);
        outcome.stored = false;
        outcome.message =
            memory ? message::Text(message::Message::NotEnoughMemory) : message::text::HEADING_USED_TOO_OFTEN;
        outcome.position = 0;
        outcome.recalculate = false;
        return outcome;
    }
    model_.log.commitEntry();
    // Only the record of a removed formula is released here, and only after the commit, since
    // until then the rollback could have put it back into the slot.
    if (slot == model::EMPTY_TEXT && oldRecord != model::EMPTY_TEXT) compiler_.release(oldRecord);
    if (oldSource != source) model_.memory.text.release(oldSource);
    // Without automatic recalculation a record in state UNKNOWN or ERROR moves on to the next
    // state value; other states stay. The slot is tested first because a removed formula has no
    // state byte to change.
    if (slot != model::EMPTY_TEXT && !recalculatesAutomatically()) {
        model::TextHeap& heap = model_.memory.text;
        const std::uint8_t formulaState = heap.byte(slot, layout::STATE);
        if (formulaState == state::UNKNOWN || formulaState == state::ERROR)
            heap.setByte(slot, layout::STATE, std::uint8_t(formulaState + 1));
    }
    sheet_.orderValid = false;
    if (axis == Axis::Column) sheet_.recomputeFormulaWidth(number);
    fitFormulaStrips();
    axis == Axis::Row ? sheet_.changes.addRow(number) : sheet_.changes.addColumn(number);
    sheet_.changes.compiled = true;
    noteStored();
    // A formula that reported an error leaves recalculation pending for a later store.
    outcome.recalculate = outcome.message.empty();
    return outcome;
}

// True means the recalculation met an unknown reference. False covers both a clean result and a
// shortage, which the caller tells apart by allocationOk.
bool Formulas::settleAfterGet(std::function<void(int)> progress,
                              std::function<void(const CompileError&, Axis, int)> report, bool mayAnnounce) {
    bool reported = false;
    // The wrapper notes that an error occurred even when the caller passed no report function,
    // because an error also keeps the recalculation below from announcing itself.
    compileAll(std::move(progress), [&reported, &report](const CompileError& error, Axis axis, int number) {
        reported = true;
        if (report) report(error, axis, number);
    });
    if (!model_.memory.flags.allocationOk) return false;
    // Cleared just before the recalculation, so the answer is about this pass alone. If nothing
    // needs recalculating, the flag stays clear and the result is false.
    evaluator_.clearUnknownMet();
    recalculate(false, mayAnnounce && !reported);
    return evaluator_.unknownMet();
}

void Formulas::compileAll(std::function<void(int)> progress,
                          std::function<void(const CompileError&, Axis, int)> report) {
    levels_.setProgress(std::move(progress));
    levels_.setErrorReport(std::move(report));
    compileEveryFormula();
    // The callbacks may refer to local variables of the caller, as those in settleAfterGet and
    // changeStructure do, so they are dropped before this returns.
    levels_.setProgress(nullptr);
    levels_.setErrorReport(nullptr);
}

void Formulas::compileEveryFormula() {
    CursorPlace place;
    place.side = CursorPlace::Side::Elsewhere;
    levels_.setCompileLevels(true, place);
    levels_.compileMarked(CompileMode::Again);
    if (model_.memory.flags.allocationOk) {
        model_.log.commitEntry();
    } else {
        model_.log.rollbackEntry();
        // Set again after the rollback because callers learn of the failure only from this flag:
        // settleAfterGet stops on it and changeStructure restores its snapshot.
        model_.memory.flags.allocationOk = false;
    }
    bool any = false;
    for (int r = 1; r <= sheet_.rowCount; ++r) any = any || sheet_.rows[std::size_t(r)].formula != model::EMPTY_TEXT;
    for (int c = 1; c <= sheet_.columnCount; ++c)
        any = any || sheet_.columns[std::size_t(c)].formula != model::EMPTY_TEXT;
    // Only 0 is raised to 1; another value already there is kept. recalcNeeded, by contrast, is
    // set outright, so a sheet without formulas ends with nothing pending.
    if (any && sheet_.formulasExist == 0) sheet_.formulasExist = 1;
    sheet_.recalcNeeded = any;
    sheet_.changes.compiled = true;
}

// Releases compiled records and dependents lists but leaves each line's formulaSource. Row 0, the
// scratch row, is not touched. Each handle is set to EMPTY_TEXT after its release so that no later
// step releases it again.
void Formulas::dropCompiledFormulas() {
    model::TextHeap& heap = model_.memory.text;
    for (int r = 1; r <= sheet_.rowCount; ++r) {
        model::RowEntry& row = sheet_.rows[std::size_t(r)];
        compiler_.release(row.formula);
        heap.release(row.dependents);
        row.formula = row.dependents = model::EMPTY_TEXT;
    }
    for (int c = 1; c <= sheet_.columnCount; ++c) {
        model::ColumnEntry& column = sheet_.columns[std::size_t(c)];
        compiler_.release(column.formula);
        heap.release(column.dependents);
        column.formula = column.dependents = model::EMPTY_TEXT;
    }
    for (int v = 1; v <= sheet_.variableCount; ++v) {
        heap.release(sheet_.variables[std::size_t(v)].dependents);
        sheet_.variables[std::size_t(v)].dependents = model::EMPTY_TEXT;
    }
}

// The step returns an empty message when it succeeded. Formulas that no longer compile do not undo
// the change; they are only reported in the outcome.
Formulas::StructureOutcome Formulas::changeStructure(const std::function<std::string(model::Worksheet&)>& step) {
    StructureOutcome outcome;
    // Taken before the compiled formulas are dropped, so restoring it brings them back as well
    // without another compile.
    const model::Snapshot before(model_);
    // Compiled operands hold row and column numbers, which would point at the wrong lines once the
    // step has moved them.
    dropCompiledFormulas();
    outcome.message = step(sheet_);
    if (outcome.message.empty() && model_.memory.flags.allocationOk) {
        compileAll(nullptr, [&outcome](const CompileError& error, Axis axis, int number) {
            // Unknown references only raise a flag, while the first error of another kind is kept
            // with its line. Lines count from 1, so firstErrorNumber 0 means none yet. An unknown
            // reference in row 2, then other errors in rows 5 and 7, leave the flag set and 5 as
            // the number.
            if (error.kind == CompileError::Kind::UnknownReference) outcome.unknownReference = true;
            if (error.kind == CompileError::Kind::UnknownReference || outcome.firstErrorNumber != 0) return;
            outcome.firstError = error;
            outcome.firstErrorAxis = axis;
            outcome.firstErrorNumber = number;
        });
    }
    if (!outcome.message.empty() || !model_.memory.flags.allocationOk) {
        // A message from the step itself takes precedence; the shortage text is filled in only
        // when the step gave none.
        if (outcome.message.empty())
            outcome.message = model_.memory.flags.shortageIsMemory ? message::Text(message::Message::NotEnoughMemory)
                                                                   : message::text::HEADING_USED_TOO_OFTEN;
        before.restore(model_);
        // The errors noted while compiling belong to the structure just undone, so they must not
        // reach the caller. With the number back at 0, firstError counts as absent.
        outcome.unknownReference = false;
        outcome.firstErrorNumber = 0;
        return outcome;
    }
    sheet_.recomputeWidths();
    sheet_.rebuildDisplayOrder(0);
    sheet_.changes.structure = sheet_.changes.layout = true;
    noteStored();
    outcome.changed = true;
    return outcome;
}

void Formulas::headingStored(Axis axis, int first, int last) {
    for (int n = first; n <= last; ++n) axis == Axis::Row ? sheet_.changes.addRow(n) : sheet_.changes.addColumn(n);
    sheet_.changes.compiled = sheet_.changes.layout = true;
    noteStored();
}

// First half of a pair: the caller then removes the marked pairs, changes the sheet and calls
// finishResolutionChange. Marking has to come first, while the formulas still stand as compiled
// against the old state.
void Formulas::beginResolutionChange(const CursorPlace& place) { levels_.setCompileLevels(false, place); }

// On false the formulas have been rolled back, but the headings or names the caller changed have
// not; the caller must restore those itself. A caller whose own store failed clears allocationOk
// before the call, which leads into the same rollback.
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

namespace formula {

bool Formulas::storeValue(const CursorPlace& place, int row, int column, const decimal::Decimal& value) {
    return edit(Counts::AsChange, [&] {
        // A list formula without argument may take a line that has just been added.
        const int compiledBefore = levels_.compiledCount();
        beginResolutionChange(place);
        removeMarkedPairs();
        // The cell has not been written yet, so a shortage here leaves the old value in place with
        // nothing more to undo.
        if (!finishResolutionChange(false)) return false;
        if (levels_.compiledCount() != compiledBefore) sheet_.changes.compiled = true;
        // Formulas read a bare line differently (their cells there stay blank): a store that makes a
        // line bare, or ends its being bare, may reach any cell.
        const bool bareBefore = sheet_.rowIsBare(row) || sheet_.columnIsBare(column);
        if (sheet_.writeCell(row, column, value)) sheet_.changes.layout = true;
        // Bareness is tested on both sides of the write. The first value in a bare row is caught
        // by the test before it, and blanking the last value of a row by the test after it.
        if (bareBefore || sheet_.rowIsBare(row) || sheet_.columnIsBare(column)) sheet_.changes.everything = true;
        sheet_.changes.addCell(row, column);
        return true;
    });
}

bool Formulas::putRowHeading(const CursorPlace& place, int row, std::string_view typed) {
    model::RowEntry& entry = sheet_.rows[std::size_t(row)];
    const model::RowEntry before = entry;
    const int widest = sheet_.widestRowHeading;
    const auto first = typed.find_first_not_of(' ');
    // The indent is the number of leading spaces, held to 255 to fit its byte: "   Sales" gives 3.
    // Text of spaces alone gives 0.
    const std::uint8_t indent = first == std::string_view::npos ? 0 : std::uint8_t(std::min<std::size_t>(first, 255));
    const bool fill = model::Worksheet::IsFillText(typed);
    beginResolutionChange(place);
    levels_.markRowHeading(row, typed, indent, fill);
    removeMarkedPairs();
    if (fill) {
        // The formulas are compiled against the row without its heading and formula; what a
        // fill row loses besides (values, comments, view marks) goes only once that held.
        entry.heading = model::EMPTY_TEXT;
        entry.formula = model::EMPTY_TEXT;
        entry.formulaSource = model::EMPTY_TEXT;
        // Indexing with first requires a character other than a space in the text, so this line
        // depends on IsFillText turning down blank text.
        entry.lineKind = model::Fold(std::uint8_t(typed[first]));
        if (!finishResolutionChange(true)) {
            entry = before;
            return false;
        }
        // The fields set aside come back for the store; the dependents list stays the one the
        // entry committed.
        entry.heading = before.heading;
        entry.formula = before.formula;
        entry.formulaSource = before.formulaSource;
        entry.lineKind = before.lineKind;
        sheet_.storeRowHeading(row, typed);
        entry.formulaSource = model::EMPTY_TEXT;
        compiler_.release(before.formula);
        model_.memory.text.release(before.formulaSource);
        headingStored(Axis::Row, row, row);
        return true;
    }
    const bool stored = sheet_.storeRowHeading(row, typed);
    // The failed store is passed on through the flag, so that finishResolutionChange rolls the
    // formulas back instead of committing them.
    if (!stored) sheet_.memory().flags.allocationOk = false;
    if (finishResolutionChange(true)) {
        headingStored(Axis::Row, row, row);
        return true;
    }
    // The heading goes back with the formulas; the rollback kept the blocks it refers to.
    if (entry.heading != before.heading) model_.memory.text.release(entry.heading);
    entry = before;
    // The widest heading belongs to the sheet and not to the row's entry, so copying the entry
    // back would not restore it.
    sheet_.widestRowHeading = widest;
    return false;
}

bool Formulas::putColumnHeadings(const CursorPlace& place, int column,
                                 const std::array<std::string, model::MAX_HEADING_LINES>& lines) {
    model::ColumnEntry& entry = sheet_.columns[std::size_t(column)];
    const model::ColumnEntry before = entry;
    // The words a formula finds the column by: its lines from the top one down.
    std::string lookup;
    for (int l = sheet_.headingLineCount; l >= 1; --l) {
        const std::string_view own = model::Trim(lines[std::size_t(l - 1)]);
        if (own.empty()) continue;
        lookup += (lookup.empty() ? "" : " ") + std::string(own);
    }
    beginResolutionChange(place);
    levels_.markColumnHeadings(column, column, lookup);
    removeMarkedPairs();
    if (!sheet_.storeColumnHeadings(column, lines)) sheet_.memory().flags.allocationOk = false;
    if (finishResolutionChange(true)) {
        headingStored(Axis::Column, column, column);
        return true;
    }
    // A text block that differs from the kept one was made by the failed store and would be lost
    // once the old lines are copied back, so it is released first.
    for (int l = 0; l < model::MAX_HEADING_LINES; ++l)
        if (entry.lines[std::size_t(l)].text != before.lines[std::size_t(l)].text)
            model_.memory.text.release(entry.lines[std::size_t(l)].text);
    // Only the lines and the width are put back, not the whole entry, so the other fields stay as
    // the rollback left them.
    entry.lines = before.lines;
    entry.headingWidth = before.headingWidth;
    return false;
}

bool Formulas::putGroupHeading(const CursorPlace& place, int line, int first, int last, std::string_view typed,
                               const std::function<bool(int, int, int)>& fits) {
    // The whole heading line is kept, not just first to last, because storing a group can also
    // change the extent of groups outside that range.
    const HeadingLineKeep kept = keepHeadingLine(line);
    beginResolutionChange(place);
    levels_.markColumnHeadings(first, last, model::Trim(typed));
    removeMarkedPairs();
    if (!sheet_.storeGroupHeading(line, first, last, typed, fits)) sheet_.memory().flags.allocationOk = false;
    if (finishResolutionChange(true)) {
        headingStored(Axis::Column, first, last);
        return true;
    }
    restoreHeadingLine(kept);
    return false;
}

// A heading line of every column as it is, with the extent of each group on it.
Formulas::HeadingLineKeep Formulas::keepHeadingLine(int line) const {
    HeadingLineKeep kept;
    kept.line = line;
    kept.lineCount = sheet_.headingLineCount;
    for (int c = 1; c <= sheet_.columnCount; ++c) {
        const model::ColumnEntry& column = sheet_.columns[std::size_t(c)];
        const model::HeadingLine& entry = column.lines[std::size_t(line - 1)];
        kept.columns.push_back({entry, column.headingWidth});
        // A group over three columns is noted three times with the same extent. That does no harm,
        // as restoring writes the same two bytes again.
        if (entry.group != model::EMPTY_TEXT)
            kept.groups.push_back({entry.group, sheet_.groupFirst(entry.group), sheet_.groupLast(entry.group)});
    }
    return kept;
}

// Puts a kept heading line back; the blocks it refers to were kept by the rollback, and the
// blocks the failed store made are released.
void Formulas::restoreHeadingLine(const HeadingLineKeep& kept) {
    // Requires the same number of columns as when the line was kept: kept.columns counts from 0
    // and the sheet's columns from 1, hence the c - 1 below.
    model::TextHeap& heap = model_.memory.text;
    const auto wasKept = [&](model::TextRef block, bool group) {
        return std::any_of(kept.columns.begin(), kept.columns.end(),
                           [&](const KeptColumn& c) { return (group ? c.entry.group : c.entry.text) == block; });
    };
    // Several columns can share one group record, so new groups are gathered without duplicates
    // and released once each after the loop. Texts are released column by column.
    std::vector<model::TextRef> made;
    for (int c = 1; c <= sheet_.columnCount; ++c) {
        model::HeadingLine& entry = sheet_.columns[std::size_t(c)].lines[std::size_t(kept.line - 1)];
        if (entry.text != model::EMPTY_TEXT && !wasKept(entry.text, false)) heap.release(entry.text);
        if (entry.group != model::EMPTY_TEXT && !wasKept(entry.group, true) &&
            std::find(made.begin(), made.end(), entry.group) == made.end())
            made.push_back(entry.group);
        entry = kept.columns[std::size_t(c - 1)].entry;
        sheet_.columns[std::size_t(c)].headingWidth = kept.columns[std::size_t(c - 1)].headingWidth;
    }
    for (const model::TextRef group : made) {
        // The block named at offset 4 is released first, since its handle can only be read while
        // the group's record still exists.
        heap.release(heap.word(group, 4));
        heap.release(group);
    }
    // A kept record may have had its extent changed in place by the failed store, so putting back
    // the handles is not enough. Bytes 1 and 2 hold the first and last column.
    for (const KeptGroup& group : kept.groups) {
        heap.setByte(group.record, 1, std::uint8_t(group.first));
        heap.setByte(group.record, 2, std::uint8_t(group.last));
    }
    sheet_.headingLineCount = kept.lineCount;
}

bool Formulas::putVariableName(const CursorPlace& place, int variable, std::string_view name) {
    // The table grows before v is taken, so that the entry exists and the reference is not older
    // than the growth.
    sheet_.growVariablesTo(variable);
    model::VariableEntry& v = sheet_.variables[std::size_t(variable)];
    beginResolutionChange(place);
    removeMarkedPairs();
    const model::TextRef stored = model_.memory.text.store(name);
    const model::TextRef old = v.name;
    if (model_.memory.flags.allocationOk) v.name = stored;
    if (!finishResolutionChange(true)) {
        // Picks the new block in both cases: if the name was assigned, v.name differs from old and
        // is the new one; after a shortage v.name is still old, and stored is released instead.
        model_.memory.text.release(v.name == old ? stored : v.name);
        v.name = old;
        return false;
    }
    model_.memory.text.release(old);
    sheet_.recomputeVariableWidths(variable);
    sheet_.changes.addVariable(variable);
    sheet_.changes.compiled = true;
    noteStored();
    return true;
}

// The line compiled as the scratch row's formula for `use`, and released whatever happened;
// `use` is told whether it compiled (false when it did not fit in memory).
void Formulas::withScratchFormula(std::string_view line, const std::function<void(bool compiled)>& use) {
    model::RowEntry& scratch = sheet_.rows[0];
    const std::uint8_t lineKind = scratch.lineKind;
    model::TextHeap& heap = model_.memory.text;
    scratch.formulaSource = heap.store(line);
    if (scratch.formulaSource != model::EMPTY_TEXT) compiler_.compile(CompileMode::Typed, Axis::Row, 0);
    // True says only that there was room: a line with an error in it also arrives as true, so the
    // callback has to look at compiler_.error(). Whatever it needs from the record must be read
    // inside the callback, as the record is released next.
    use(scratch.formulaSource != model::EMPTY_TEXT && model_.memory.flags.allocationOk);
    // The pairs are removed while the record still exists, and only then is it released. The line
    // kind is put back last because compiling may have changed it.
    compiler_.compile(CompileMode::RemovePairs, Axis::Row, 0);
    compiler_.release(scratch.formula);
    scratch.formula = model::EMPTY_TEXT;
    heap.release(scratch.formulaSource);
    scratch.formulaSource = model::EMPTY_TEXT;
    scratch.lineKind = lineKind;
}

Formulas::Calculation Formulas::calculate(std::string_view line, int column, bool percentResult) {
    Calculation calculation;
    withScratchFormula(line, [&](bool compiled) {
        if (!compiled) {
            calculation.memory = false;
        } else if (!compiler_.error().message.empty()) {
            calculation.message = compiler_.error().message;
            calculation.position = compiler_.error().position;
        } else {
            calculation.value = evaluator_.evaluateScratch(column, percentResult);
        }
    });
    return calculation;
}

Formulas::NamedPlace Formulas::namePlace(std::string_view text) {
    NamedPlace place;
    // The refusal is the starting answer, so each plain return below means that the text is no
    // place.
    place.message = message::text::NOT_A_PLACE;
    withScratchFormula(text, [&](bool compiled) {
        if (!compiled) {
            place.message = message::Text(message::Message::NotEnoughMemory);
            return;
        }
        if (!compiler_.error().message.empty()) {
            place.message = compiler_.error().message;
            return;
        }
        const RecordReader record(model_.memory.text, sheet_.rows[0].formula);
        int parts = 0;
        // Counting stops at the second part, since two are already too many. A single part must
        // also have no clause.
        record.forEachPart([&](int) { return ++parts < 2; });
        if (!record.exists() || parts != 1 || record.clause(layout::FIRST_PART).kind != CLAUSE_NONE) return;
        const int at = RecordReader::Expression(layout::FIRST_PART);
        const Operand operand = record.operand(at);
        const int after = at + operand.size;
        // After the one operand the record must either end or continue with ';'. Anything else
        // there is an operator or another operand, so an expression such as a sum of two cells is
        // no place.
        if (after <= record.length() && record.at(after) != ';') return;  // more than one operand
        if (operand.kind == token::UNKNOWN) {
            place.message = message::text::UNKNOWN_REFERENCE;
        } else if (operand.kind == token::INTERSECTION && !operand.negative) {
            // The whole result is replaced, which also clears the message. A reference with a
            // minus sign is not matched here and keeps the refusal.
            place = {operand.row, operand.column, 0, {}};
        } else if (operand.kind == token::VARIABLE && !operand.negative) {
            place = {0, 0, operand.number, {}};
        }
    });
    return place;
}

Formulas::NamedPlace Formulas::goToPlace(std::string_view text) {
    NamedPlace place = namePlace(text);
    // Headings are tried only when the text was no place or an unknown reference. A shortage or
    // another compile error is returned as it is.
    if (place.found() ||
        (place.message != message::text::NOT_A_PLACE && place.message != message::text::UNKNOWN_REFERENCE))
        return place;
    const std::string_view name = model::Trim(text);
    if (name.empty()) return place;
    const int last = int(name.size()) - 1;
    sheet_.findRowsInBlock(name, 0, last, 0);
    // Copied before findColumns runs, because both searches leave their results in the same
    // matches list. A row can be listed more than once, so duplicates are removed before counting.
    std::vector<int> rows(sheet_.matches.entries.begin(), sheet_.matches.entries.begin() + sheet_.matches.count);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    sheet_.findColumns(name, 0, last, 0);
    // Column matches take two entries each: a count of 2 is one column, whose number is the second
    // entry.
    const int columns = sheet_.matches.count / 2;
    const int column = columns > 0 ? sheet_.matches.entries[1] : 0;
    // Rows and columns are counted together, so one matching row and one matching column are
    // already ambiguous.
    if (rows.size() + std::size_t(columns) > 1) return {0, 0, 0, message::text::AMBIGUOUS_HEADING};
    if (rows.size() == 1) return {rows.front(), 0, 0, {}};
    if (columns == 1) return {0, column, 0, {}};
    return {0, 0, 0, message::text::UNKNOWN_REFERENCE};
}

bool Formulas::lineTotals(Axis axis, int line) const {
    const RecordReader record(model_.memory.text, FormulaOf(sheet_, axis, line));
    if (!record.exists()) return false;
    bool totals = false;
    // Returning true goes on to the next part and false stops. Start parts are passed over, so the
    // answer comes from the first other part: whether its expression begins with a keyword that
    // takes a list.
    record.forEachPart([&](int part) {
        if (record.isStartPart(part)) return true;
        totals = keyword::TakesList(record.at(RecordReader::Expression(part)));
        return false;
    });
    return totals;
}

bool Formulas::lineWalks(Axis axis) const {
    const Owner owner = axis == Axis::Row ? Owner::Row : Owner::Column;
    const int count = axis == Axis::Row ? sheet_.rowCount : sheet_.columnCount;
    for (int n = 1; n <= count; ++n)
        if (dependents_.containsKind(owner, n, pair::WALKS_OWN_LINE)) return true;
    return false;
}

}  // namespace formula

namespace formula {

// The stores that formulas name run as one edit each; a heading or format can make a line bare or
// end its being bare.

StoreOutcome Formulas::storeFormula(Axis axis, int number, std::string_view typed, const CursorPlace& place) {
    StoreOutcome outcome;
    edit(Counts::AsChange, [&] {
        outcome = putFormula(axis, number, typed, place);
        // The result tells edit whether the store held; the message and position reach the caller
        // through the captured outcome.
        return outcome.stored;
    });
    return outcome;
}

bool Formulas::storeRowHeading(const CursorPlace& place, int row, std::string_view typed) {
    return editLines(Axis::Row, row, row, [&] { return putRowHeading(place, row, typed); });
}

bool Formulas::storeColumnHeadings(const CursorPlace& place, int column,
                                   const std::array<std::string, model::MAX_HEADING_LINES>& lines) {
    return editLines(Axis::Column, column, column, [&] { return putColumnHeadings(place, column, lines); });
}

bool Formulas::storeGroupHeading(const CursorPlace& place, int line, int first, int last, std::string_view typed,
                                 const std::function<bool(int, int, int)>& fits) {
    // The range covers all columns the group spans, since its heading can change whether any of
    // them is bare.
    return editLines(Axis::Column, first, last, [&] { return putGroupHeading(place, line, first, last, typed, fits); });
}

bool Formulas::storeVariableName(const CursorPlace& place, int variable, std::string_view name) {
    return edit(Counts::AsChange, [&] { return putVariableName(place, variable, name); });
}

std::vector<bool> Formulas::bareLines(Axis axis, int first, int last) const {
    std::vector<bool> bare;
    for (int n = first; n <= last; ++n)
        bare.push_back(axis == Axis::Row ? sheet_.rowIsBare(n) : sheet_.columnIsBare(n));
    return bare;
}

}  // namespace formula
