#pragma once
// The formula subsystem as the rest of the program sees it: storing a typed formula, compiling
// every formula after a spreadsheet was read, the compile runs around heading stores, and
// recalculation.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/CompileLevels.h"
#include "formula/Compiler.h"
#include "formula/Dependents.h"
#include "formula/Evaluator.h"
#include "formula/Recalculator.h"
#include "message/Messages.h"
#include "model/Snapshot.h"
#include "model/Model.h"
#include "model/UndoHistory.h"

namespace formula {

struct StoreOutcome {
    bool stored = true;       // false: a shortage undid the store
    std::string message;      // the error shown, if any
    int position = 0;         // where the cursor goes in the text after an error
    bool recalculate = true;  // whether the store is followed by the recalculation rule
};

class Formulas {
public:
    explicit Formulas(model::Model& model);
    Formulas(const Formulas&) = delete;
    Formulas& operator=(const Formulas&) = delete;

    // ----- the stores of Design/Edit -----
    // Each is one entry of the change log with every formula it affects compiled again: all of
    // it happens, or the Working Copy stays as it was and the answer is false (the memory flags
    // say whether memory or a full dependents list ran short). `place` is where the cursor is.

    // Stores the typed text as the formula of a row or column (an empty text removes it).
    StoreOutcome storeFormula(Axis axis, int number, std::string_view typed, const CursorPlace& place);
    bool storeValue(const CursorPlace& place, int row, int column, const decimal::Decimal& value);
    // A typed row heading, indent and all; a fill text makes a fill row, which keeps no formula.
    bool storeRowHeading(const CursorPlace& place, int row, std::string_view typed);
    // The own texts of a column's heading lines, line 1 first.
    bool storeColumnHeadings(const CursorPlace& place, int column,
                             const std::array<std::string, model::MAX_HEADING_LINES>& lines);
    // A heading typed over columns first..last of a heading line (see Worksheet::storeGroupHeading).
    bool storeGroupHeading(const CursorPlace& place, int line, int first, int last, std::string_view typed,
                           const std::function<bool(int first, int last, int textLength)>& fits);
    bool storeVariableName(const CursorPlace& place, int variable, std::string_view name);

    // ----- the stores that no formula reads as text -----
    // Like the stores above, each marks the sheet as changed since it was saved, asks for
    // recalculation where a value may now come out differently, keeps the widths the screens
    // lay the sheet out by, and adds what it changed to the model's report. Those that may add a
    // row or column first answer false when memory ran out for it (nothing else changed).

    // A row's or column's own format.
    bool storeFormat(Axis axis, int number, decimal::FormatCode format);
    void storeGlobalFormat(decimal::FormatCode format);
    // At least 3 and at most 25: the caller says why when it had to bring a typed width in range.
    void storeMinimumWidth(int width);
    void storeAutoRecalc(bool automatic);
    // A variable's value as typed, with the format its text shows (see decimal::parseTypedValue).
    void storeVariableValue(int variable, std::string_view typed);
    // The comment on a row from a first column; an empty text removes it.
    bool storeComment(int row, int column, std::string_view typed);
    // A view mark: model::MARK_INCLUDED, model::MARK_EXCLUDED or 0.
    bool storeViewMark(int view, Axis axis, int number, std::uint8_t mark);
    // A view being defined takes the slot after the last view, empty, until it is kept.
    void startViewDefinition();
    void nameView(int view, std::string_view name);
    // The view defined is kept among the sheet's views and remembered as the last one.
    void keepView(int view);
    // Later views move down one place, and the remembered view number follows them.
    void removeView(int view);
    // Shows a view's rows and columns (0: the whole sheet), remembering a view as the last one.
    void showView(int view);
    // The row strip as wide as the longest row formula (9 to 25 characters), the column strip as
    // high as the tallest column formula.
    void fitFormulaStrips();
    // What was pending is no longer asked for: a structure change recalculated as its setting said.
    void dropPendingRecalculation() { sheet_.recalcNeeded = false; }

    // Automatic recalculation held off for as long as a hold lives, while a job recalculates when
    // it means to (solving for a target, the store of a forced recalculation). The sheet's own
    // setting is left as the user set it, so a hold is never a change to save or undo.
    class AutoRecalcHold {
    public:
        explicit AutoRecalcHold(Formulas& formulas) : formulas_(&formulas) { ++formulas_->autoRecalcHolds_; }
        ~AutoRecalcHold() { --formulas_->autoRecalcHolds_; }
        AutoRecalcHold(const AutoRecalcHold&) = delete;
        AutoRecalcHold& operator=(const AutoRecalcHold&) = delete;

    private:
        Formulas* formulas_;
    };
    // Whether a store is followed by recalculation now: the sheet's setting, unless held.
    bool recalculatesAutomatically() const { return sheet_.autoRecalc && autoRecalcHolds_ == 0; }
    // Whether a change that is not a typed entry (a view shown) left a recalculation to make now.
    bool recalculationOwedNow() const { return sheet_.recalcNeeded && recalculatesAutomatically(); }

    // A change to the sheet's structure: `step` moves rows, columns, variables or heading lines,
    // returning the message of a refusal found on the way ("" when it went ahead); then every
    // formula is compiled again from its text, so that it names the same headings wherever they
    // went. All of it happens, or the Working Copy is put back exactly as it was.
    struct StructureOutcome {
        bool changed = false;
        std::string message;            // a refusal, or the shortage that undid the change
        bool unknownReference = false;  // some formula named a heading that is gone
        // The first formula that no longer compiles for another reason (a heading now named
        // twice), and where.
        CompileError firstError;
        Axis firstErrorAxis = Axis::Row;
        int firstErrorNumber = 0;
    };
    // The step is handed the sheet to change: the one place outside this layer that writes it.
    StructureOutcome changeStructure(const std::function<std::string(model::Worksheet& sheet)>& step);

    // ----- the rest of an entry's road, and undo -----
    // The sheet grown to hold an entry beyond it, from the side the cursor is on; false when
    // memory ran out (what was added stays).
    bool growTo(int row, int column, model::GrowPlace place, bool groupHeadingEntry = false);
    // Rows and columns at the end that hold nothing go, after an entry was stored. Showing the
    // sheet again blanks what a formula computed under a comment: recalculation is then owed.
    void trimEmpty();
    // Whether memory ran short during the key just dealt with; the next key starts with it ample.
    bool takeShortage() { return !std::exchange(model_.memory.flags.allocationOk, true); }
    // Puts back the state before the history's last step, or the one after it; what the step
    // changed, or nothing when there was no step.
    std::optional<std::string> undo(model::UndoHistory& history) { return history.undo(model_); }
    std::optional<std::string> redo(model::UndoHistory& history) { return history.redo(model_); }

    // A file read into the Working Copy or added into it (a consolidation, an import) goes through
    // it: `transfer` is handed the sheet, which a reader builds record by record through the
    // model's own loading calls (a get compiles every formula afterwards, see settleAfterGet), or
    // a consolidation or import adds values into; its answer is the transfer's. Files are saved
    // from the read-only sheet.
    message::Code transferFile(const std::function<message::Code(model::Worksheet& sheet)>& transfer) {
        return transfer(sheet_);
    }
    // What was saved is what the file holds: no changes are left to save.
    void markSaved() { sheet_.markSaved(); }
    // A sheet got back from a recovery copy holds changes that were never saved.
    void markUnsaved() { sheet_.unsavedChanges = true; }
    // The Working Copy put back as it was when the snapshot was taken (a get the user gave up).
    void restore(const model::Snapshot& snapshot) { snapshot.restore(model_); }
    // An empty Working Copy: Clear, or the sheet emptied after a shortage.
    void newWorksheet() { sheet_.newWorksheet(); }
    // "Clear values only": every typed value goes, headings and formulas stay. Whether the sheet
    // counts as saved is the caller's; recalculation is asked for, since formulas may compute
    // values without any typed one.
    void clearValues();
    // A display without colour sets the columns one character apart.
    void setColumnGap(int gap) { sheet_.setColumnGap(gap); }

    // The Working Copy as every layer above this one reads it.
    const model::Model& model() const { return model_; }
    const model::Worksheet& sheet() const { return sheet_; }

    // Compiles every formula from its text (after a spreadsheet was read), calling `progress`
    // with the running count and `report` with the first error of each formula. The memory flag
    // stays clear when they did not fit.
    void compileAll(std::function<void(int count)> progress = nullptr,
                    std::function<void(const CompileError&, Axis, int)> report = nullptr);
    // What follows every get, in the program and in the converter alike: every formula compiled
    // from its text (as compileAll), then, while memory lasted, the recalculation the sheet asks
    // for, announced only when `mayAnnounce` and no formula was reported. Whether that
    // recalculation met a reference to a heading that is gone.
    bool settleAfterGet(std::function<void(int count)> progress,
                        std::function<void(const CompileError&, Axis, int)> report, bool mayAnnounce);
    // Formulas compiled so far, for the running count.
    int compiledCount() const { return levels_.compiledCount(); }
    // Sets every cell of the line that a formula computes to blank; `kept`, when given, gets
    // the values they held.
    struct KeptCell {
        int row;
        int column;
        decimal::Decimal value;
    };
    void blankComputedCells(Axis axis, int number, std::vector<KeptCell>* kept = nullptr);
    // Long work asks the user to wait through `pleaseWait`; `ticks` is the clock.
    void setHooks(std::function<void()> pleaseWait, std::function<std::uint32_t()> ticks) {
        levels_.setHooks(std::move(pleaseWait), std::move(ticks));
    }

    // The calculator line, compiled as the scratch row's formula and evaluated at a column; the
    // scratch formula is released whatever happened. `percentResult` scales the result for a
    // place shown as a percent.
    struct Calculation {
        decimal::Decimal value{};
        std::string message;  // a compile error; the value is then of no use
        int position = 0;     // where in the line the error was found
        bool memory = true;   // false: the line did not fit, and nothing was kept
    };
    Calculation calculate(std::string_view line, int column, bool percentResult);
    // A place named as a formula names it: a cell by its two headings ("Sales IN Jan") or a
    // variable by its name, matched by the formula language's own rules. `message` is the
    // formula's own message for a name that is ambiguous or unknown, or says that the text names
    // no single place.
    struct NamedPlace {
        int row = 0;  // a cell, or
        int column = 0;
        int variable = 0;  // a variable (when not 0)
        std::string message;
        bool found() const { return message.empty(); }
    };
    NamedPlace namePlace(std::string_view text);
    // Where a name takes the cursor: a cell or a variable as namePlace finds them, or else a row
    // by its heading (an outline path too: "Sales North") or a column by its heading lines, as a
    // formula finds them; a row alone has column 0, a column alone row 0. A name that matches
    // more than one has the message of an ambiguous heading, one that matches none that of an
    // unknown reference.
    NamedPlace goToPlace(std::string_view text);
    // Whether some formula of the axis walks its own line (@Cum, @Prev, @Grow, @FV, @Payment):
    // a column formula that does reads the rows in their order.
    bool lineWalks(Axis axis) const;
    // Whether a line's formula totals its group: its first part that computes is @Total, @Avg,
    // @Min or @Max (under any of their names), as compiled.
    bool lineTotals(Axis axis, int line) const;
    // Recalculates when it is pending (or always when forced).
    void recalculate(bool forced, bool mayAnnounce);

    // The parts, for the tests that look inside them.
    Compiler& compiler() { return compiler_; }
    CompileLevels& levels() { return levels_; }
    Evaluator& evaluator() { return evaluator_; }
    Recalculator& recalculator() { return recalculator_; }
    Dependents& dependents() { return dependents_; }

private:
    void withScratchFormula(std::string_view line, const std::function<void(bool compiled)>& use);
    // Around a store that may change what heading words resolve to: the levels and the first
    // compile run before the change, the second run and the commit after it. False when a
    // shortage rolled the entry back.
    void beginResolutionChange(const CursorPlace& place);
    void removeMarkedPairs() { levels_.compileMarked(CompileMode::RemovePairs); }
    bool finishResolutionChange(bool namesChanged);
    void compileEveryFormula();
    // Compiled records and dependents lists go; every formula keeps its text.
    void dropCompiledFormulas();

    struct KeptColumn {
        model::HeadingLine entry;
        std::uint8_t headingWidth;
    };
    struct KeptGroup {
        model::TextRef record;
        int first;
        int last;
    };
    struct HeadingLineKeep {
        int line = 0;
        int lineCount = 0;
        std::vector<KeptColumn> columns;
        std::vector<KeptGroup> groups;
    };
    HeadingLineKeep keepHeadingLine(int line) const;
    void restoreHeadingLine(const HeadingLineKeep& kept);

    // A store went through: the sheet differs from what was saved.
    void noteStored() { sheet_.unsavedChanges = true; }
    // How a change counts for saving: as a change to the sheet; as a way of showing it that
    // changes the sheet only when it blanks cells a comment comes to cover; or as upkeep after a
    // change that counted already, never on its own.
    enum class Counts { AsChange, AsShowing, AsUpkeep };
    // Runs one change (`change` answers whether it went through) with a report of its own, so
    // that what it changed alone decides what follows: when it went through, the sheet counts as
    // changed since it was saved and, where the report shows a value formulas read may differ,
    // asks for recalculation. The report then joins what earlier changes reported.
    template <typename Change>
    bool edit(Counts counts, Change change) {
        model::Changes earlier = std::exchange(sheet_.changes, {});
        const bool done = change();
        if (done) closeEdit(counts);
        earlier.merge(sheet_.changes);
        sheet_.changes = std::move(earlier);
        return done;
    }
    void closeEdit(Counts counts);
    // A change to the entries of lines first..last, run as `edit` runs it. Formulas read a bare
    // line differently (its cells stay blank): a change that makes one of them bare, or ends its
    // being bare, may reach any cell.
    template <typename Change>
    bool editLines(Axis axis, int first, int last, Change change) {
        return edit(Counts::AsChange, [&] {
            const std::vector<bool> bareBefore = bareLines(axis, first, last);
            if (!change()) return false;
            if (bareLines(axis, first, last) != bareBefore) sheet_.changes.everything = true;
            return true;
        });
    }
    std::vector<bool> bareLines(Axis axis, int first, int last) const;
    // The bodies of the stores that formulas name.
    StoreOutcome putFormula(Axis axis, int number, std::string_view typed, const CursorPlace& place);
    bool putRowHeading(const CursorPlace& place, int row, std::string_view typed);
    bool putColumnHeadings(const CursorPlace& place, int column,
                           const std::array<std::string, model::MAX_HEADING_LINES>& lines);
    bool putGroupHeading(const CursorPlace& place, int line, int first, int last, std::string_view typed,
                         const std::function<bool(int first, int last, int textLength)>& fits);
    bool putVariableName(const CursorPlace& place, int variable, std::string_view name);
    // Headings of lines first..last were stored, and the formulas around them compiled again.
    void headingStored(Axis axis, int first, int last);

    model::Model& model_;
    model::Worksheet& sheet_;
    Dependents dependents_;
    Compiler compiler_;
    CompileLevels levels_;
    Evaluator evaluator_;
    Recalculator recalculator_;
    int autoRecalcHolds_ = 0;

    friend class TargetSolver;  // it tries inputs in the sheet itself
};

}  // namespace formula
