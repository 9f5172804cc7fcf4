#pragma once
// Computing one cell from the formula of its row or column: choosing the formula and the part
// that apply, evaluating the expression strictly left to right, and every keyword.
#include <algorithm>
#include <array>
#include <bitset>
#include <cassert>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "decimal/Decimal.h"
#include "decimal/NumberFormat.h"
#include "formula/CellValues.h"
#include "formula/LineProgram.h"
#include "formula/RecordReader.h"
#include "model/Model.h"

namespace formula {

struct Choice {
    model::TextRef record = model::EMPTY_TEXT;  // none when no formula computes the cell
    int part = 0;
    int partClass = 0;
    Axis axis = Axis::Row;
    bool exists() const { return record != model::EMPTY_TEXT; }
};

// The cell being computed and the line whose formula computes it.
struct CellContext {
    Choice choice;
    int row = 0;
    int column = 0;
    int line = 0;      // the formula's own row or column
    int position = 0;  // the column (row formula) or row (column formula) being computed

    static CellContext Of(const Choice& choice, int row, int column) {
        return {choice, row, column, choice.axis == Axis::Row ? row : column, choice.axis == Axis::Row ? column : row};
    }
};

class Evaluator {
public:
    explicit Evaluator(model::Model& model)
        : sheet_(model.sheet), heap_(model.memory.text), record_(model.memory.text, model::EMPTY_TEXT) {}

    // Within a run the choices and the bare lines are worked out once; outside one, afresh for
    // every cell.
    void beginRun();
    void endRun() {
        // A run writes cells only where it computes them, and notes each: what is kept unpacked
        // is up to date.
        if (inRun_ && shortcuts_) {
            assert(sheet_.memory().blocks.writes() - runWritesAtBegin_ == runCellsWritten_);
            cellValues_.caughtUp(sheet_.memory().blocks);
        }
        inRun_ = false;
    }

    // The formula and part that compute a cell, of the row, the column, or whichever wins.
    enum class Which : std::uint8_t { Row, Column, Both };
    Choice choose(int row, int column, Which which) {
        // The common case within a run, asked for every cell: both lines chosen once already.
        if (which == Which::Both && inRun_ && inRunLines(Axis::Row, row) && inRunLines(Axis::Column, column)) {
            const LineChoice& onRow = rowChoices_[std::size_t(row)];
            const LineChoice& onColumn = columnChoices_[std::size_t(column)];
            if (onRow.same == 1 && onColumn.same == 1) return Stronger(onRow.choice, onColumn.choice);
        }
        return chooseSlowly(row, column, which);
    }
    // Computes a cell and stores the result; false when no formula computes it.
    bool evaluateCell(int row, int column);
    // The scratch row's formula (the calculator line) at a column, without storing it: blank for
    // no value, error for a formula in error; multiplied by 100 for a result shown as a percent.
    decimal::Decimal evaluateScratch(int column, bool percentResult);
    // Whether an unknown reference was met since the flag was last cleared.
    bool unknownMet() const { return unknownMet_; }
    void clearUnknownMet() { unknownMet_ = false; }

    // Within a run, each part's expression is walked once into steps that every cell it computes
    // then follows, and cells are read as registers kept unpacked from run to run; off, every
    // cell walks the record's bytes and unpacks every value it reads (the two must agree).
    void useRunShortcuts(bool use) { shortcuts_ = use; }

    // Cells computed since the evaluator was made, for checks of how often recalculation visits.
    long cellsComputed() const { return cellsComputed_; }

    bool rowIsBare(int row);
    bool holdsComment(int row, int column) {
        if (inRun_ && !commentsInRun_) return false;  // the common case, asked for every cell
        return commentAt(row, column);
    }
    bool columnIsBare(int column);

    // ----- walking along a line as evaluation walks it, for whoever writes a formula out -----

    // Whether the cross line at a position is bare, so that a fixed value there is blank.
    bool crossIsBare(const CellContext& context, int position) {
        return crossLineIsBare(context.choice.axis, position);
    }
    bool crossLineIsBare(Axis axis, int position) {
        if (calculating_) return false;
        // Within a run each line's answer is kept once known: asked for every cell computed.
        const Axis cross = axis == Axis::Row ? Axis::Column : Axis::Row;
        if (inRun_ && inRunLines(cross, position)) {
            const std::int8_t known = (axis == Axis::Row ? columnBare_.data() : rowBare_.data())[position];
            if (known >= 0) return known == 1;
        }
        return axis == Axis::Row ? columnIsBare(position) : rowIsBare(position);
    }
    // Whether a position counts for a walk along the line: the same formula and part compute it
    // and its cross line is not bare.
    bool counts(const CellContext& context, int position);
    // The position `steps` counting positions before `from`; 0 or less when the line runs out
    // first (0 is one before the first counting position, -1 two before, and so on).
    int previousPosition(const CellContext& context, int from, int steps);
    // The same for positions that count when `counts` says so.
    template <typename Counts>
    static int PositionBefore(int from, int steps, Counts counts) {
        int found = 0;
        for (int q = from - 1; q >= 1; --q)
            if (counts(q) && ++found == steps) return q;
        return 1 - (steps - found);
    }
    decimal::FormatCode formatOf(Axis axis, int line, int position) const;
    // A keyword argument's value at a position of the line: a heading's cell there, read as a
    // formula reads it, or the slot's constant.
    decimal::DecimalRegister slotValue(const CellContext& context, int slotAt, int position);
    // The value a keyword of the context's formula gives the cell; false when it gives none.
    bool keywordValue(const CellContext& context, const KeywordCall& call, decimal::DecimalRegister& value);

private:
    enum class Outcome : std::uint8_t { Value, Blank, Unchanged };
    using Context = CellContext;

    Choice chooseSlowly(int row, int column, Which which);
    // Of a row's and a column's choice for a cell, the column's wins only with a higher part class.
    static Choice Stronger(const Choice& onRow, const Choice& onColumn) {
        if (onColumn.exists() && (!onRow.exists() || onColumn.partClass > onRow.partClass)) return onColumn;
        return onRow;
    }
    Choice chooseOn(Axis axis, int row, int column);
    bool commentAt(int row, int column);
    static Choice PartChoice(const RecordReader& record, int part, Axis axis);
    bool clauseApplies(const RecordReader& record, int part, Axis axis, int crossLine);
    decimal::Decimal cellOf(Axis axis, int line, int position) {
        return axis == Axis::Row ? cellAt(line, position) : cellAt(position, line);
    }
    // A cell as the sheet holds it; within a run read where its block was found (a run changes
    // values only, so no chain is relinked while it lasts).
    decimal::Decimal cellAt(int row, int column) {
        if (!inRunCells(row, column)) return sheet_.cellAt(row, column);
        const RunPlace place = placeInRun(row, column);
        decimal::Decimal value;
        if (place.block.cells != nullptr) std::copy_n(place.block.cells + 8 * place.cell, 8, value.bytes.begin());
        return value;
    }
    // What the members of a list have of their own formats, for telling at once whether any of
    // them can be a percent at a position; within a run worked out once a list.
    struct ListFormats {
        bool ownPercent = false;   // a member's own format is a percent
        bool unformatted = false;  // a member has no format of its own
    };
    ListFormats listFormats(Axis axis, model::TextRef list, int count);
    bool listMayHoldPercent(Axis axis, model::TextRef list, int count, int position);

    Outcome evaluateSequence(const Context& context, int& at, decimal::DecimalStack& stack);
    // The value a sequence left on the stack, as the cell holds it: a percent cell's multiplied by 100.
    decimal::Decimal resultOf(int row, int column, decimal::DecimalStack& stack);
    // Writes a computed value where the cell holds another.
    void storeComputed(int row, int column, const decimal::Decimal& result) {
        if (result != cellAt(row, column)) writeComputed(row, column, result);
    }
    void writeComputed(int row, int column, const decimal::Decimal& result);

    // ----- lines whose formula is flat -----
    // A line its own formula computes with one part for every cell, whose steps are one flat
    // sequence of headings' cells, numbers and growths by a number: its cells follow the steps
    // without the general walk's calls, and what each of its positions is (whether the line's
    // part computes it, whether its cross line is bare) is worked out once a run, when first asked.
    static bool IsFlat(const LineProgram& program);
    struct FlatLine {
        std::uint32_t lookedAtInRun = 0;  // the stamp of the run that looked at it
        bool flat = false;
        Choice choice;
        std::size_t program = 0;  // among the kept programs
        static constexpr std::uint8_t CHOICE_KNOWN = 1, CHOSEN = 2, BARE_KNOWN = 4, BARE = 8;
        std::array<std::uint8_t, model::MAX_ROWS + 1> positions{};  // by position, from 1
        static_assert(model::MAX_COLUMNS <= model::MAX_ROWS, "a column's positions are counted in room for the rows'");
    };
    std::array<FlatLine, model::MAX_ROWS + 1> flatRows_{};
    std::array<FlatLine, model::MAX_COLUMNS + 1> flatColumns_{};
    FlatLine* flatLine(const Choice& choice, int line) {
        FlatLine& known = (choice.axis == Axis::Row ? flatRows_.data() : flatColumns_.data())[line];
        if (known.lookedAtInRun != runStamp_) lookAlong(choice.axis, line, known);
        const bool same = known.choice.record == choice.record && known.choice.part == choice.part;
        return known.flat && same ? &known : nullptr;
    }
    void lookAlong(Axis axis, int line, FlatLine& known);
    bool chosenAt(FlatLine& line, int lineNumber, int position);
    bool bareAt(FlatLine& line, int position);
    Outcome runFlat(const Context& context, FlatLine& line, decimal::DecimalStack& stack);
    Outcome growFlat(const Context& context, const ProgramStep& step, FlatLine& line, decimal::DecimalStack& stack);
    // Within a run, the program of a choice's part: found by a small hash of record and part (the
    // same few are asked for cell after cell), else made.
    const LineProgram& programOf(const Choice& choice) { return programs_[programAt(choice)].program; }
    std::size_t programAt(const Choice& choice) {
        const std::uint32_t recent = recentPrograms_[RecentSlot(choice)];
        if (recent != 0) {
            const KeptProgram& kept = programs_[recent - 1];
            if (kept.program.record == choice.record && kept.program.part == choice.part &&
                kept.checkedInRun == runStamp_)
                return recent - 1;
        }
        return findProgram(choice);
    }
    // Records lie at scattered places of the heap: a multiplicative hash spreads them over the slots.
    static std::size_t RecentSlot(const Choice& choice) {
        const std::uint32_t key = std::uint32_t(choice.record) << 8 | std::uint32_t(choice.part & 0xFF);
        return (key * 2654435761U) >> (32 - RECENT_BITS);
    }
    static constexpr int RECENT_BITS = 8;
    std::size_t findProgram(const Choice& choice);
    Outcome runSequence(const Context& context, const ProgramStep*& step, decimal::DecimalStack& stack);
    Outcome runOperand(const Context& context, const ProgramStep& step, const ProgramStep*& next,
                       decimal::DecimalStack& stack);
    Outcome evaluateOperand(const Context& context, int& at, decimal::DecimalStack& stack);
    // Combines the two top values by the pending operator; false when a division leaves the cell blank.
    bool combine(const Context& context, std::uint8_t pending, decimal::DecimalStack& stack) {
        switch (pending) {
            case '+': stack.addTop(); break;
            case '-': stack.subtractTop(); break;
            case '*': stack.multiplyTop(); break;
            case '/': return divideAcross(context, stack);
            default: break;
        }
        return true;
    }
    bool divideAcross(const Context& context, decimal::DecimalStack& stack);
    Outcome pushOperand(const Context& context, int at, decimal::DecimalStack& stack, decimal::FormatCode* format);
    decimal::FormatCode pushFixed(const RecordReader& record, int at, decimal::DecimalStack& stack, bool asReference);
    static void ApplySign(const Operand& operand, decimal::DecimalStack& stack);
    void pushScaled(decimal::DecimalStack& stack, const decimal::Decimal& value, decimal::FormatCode format,
                    bool reference);
    Outcome evaluateKeyword(const Context& context, int& at, decimal::DecimalStack& stack);
    // A keyword argument worked out before, the same for every cell.
    struct KnownArgument {
        decimal::DecimalRegister value;
        decimal::FormatCode format = 0;
    };
    Outcome keywordOutcome(const Context& context, const KeywordCall& call, decimal::DecimalStack& stack,
                           const KnownArgument* known = nullptr);
    bool startValue(Axis axis, int line, int position, decimal::DecimalStack& stack);
    void pushLineValue(const Context& context, int slotAt, int position, decimal::DecimalStack& stack);
    // A cell of a line the formula walks along, read as every operand is: a percent cell as its
    // fraction. Within a run a cell that is no percent is pushed as kept unpacked.
    void pushLineCell(const Context& context, int line, int position, decimal::DecimalStack& stack) {
        const int row = context.choice.axis == Axis::Row ? line : position;
        const int column = context.choice.axis == Axis::Row ? position : line;
        if (percentAt(row, column) || !shortcuts_ || !inRunCells(row, column)) {
            pushScaledCell(context, line, position, stack);
            return;
        }
        const RunPlace place = placeInRun(row, column);
        decimal::DecimalRegister value = runRegister(place.block, place.cell);
        // As pushDecimal sets it for a reference: a blank is blank, anything else counts a blank as zero.
        const bool blank = (value.flags & decimal::FLAG_ERROR) == 0 && (value.flags & decimal::FLAG_BLANK) != 0;
        value.blankMode = blank ? decimal::IS_BLANK : decimal::BLANK_AS_ZERO;
        stack.pushRegister(value);
    }
    void pushScaledCell(const Context& context, int line, int position, decimal::DecimalStack& stack);

    Outcome grow(const Context& context, const KeywordCall& call, decimal::DecimalStack& stack,
                 const KnownArgument* known);
    bool pushGrowthStart(const Context& context, int q, decimal::DecimalStack& stack);
    void pushCellStep(const Context& context, const ProgramStep& step, decimal::DecimalStack& stack);
    static void AddGrowth(decimal::DecimalStack& stack, const decimal::DecimalRegister& rate,
                          decimal::FormatCode format);
    Outcome cumulative(const Context& context, const KeywordCall& call, decimal::DecimalStack& stack);
    Outcome previous(const Context& context, const KeywordCall& call, decimal::DecimalStack& stack);
    Outcome listValue(const Context& context, const KeywordCall& call, decimal::DecimalStack& stack);
    decimal::Decimal extremeOfList(const Context& context, bool smallest, model::TextRef list, int count);
    Outcome netPresentValue(const Context& context, const KeywordCall& call, decimal::DecimalStack& stack);
    Outcome futureValue(const Context& context, const KeywordCall& call, decimal::DecimalStack& stack);
    Outcome payment(const Context& context, const KeywordCall& call, decimal::DecimalStack& stack);
    void pushOnePlusRate(const Context& context, int rateAt, int position, decimal::DecimalStack& stack);
    bool isHeadingToken(int at) const { return record_.at(at) == token::HEADING; }

    model::Worksheet& sheet_;
    model::TextHeap& heap_;
    RecordReader record_;  // the record being evaluated
    bool unknownMet_ = false;
    bool calculating_ = false;  // the calculator line: numbers count whatever the cross line holds
    long cellsComputed_ = 0;

    bool shortcuts_ = true;
    CellValues cellValues_;
    // Programs are kept from run to run with the bytes of the record they were made from, and
    // made again in a run that finds the record changed (a compile writes records anew).
    struct KeptProgram {
        LineProgram program;
        std::string recordBytes;
        bool flat = false;               // as IsFlat says of the steps
        std::uint32_t checkedInRun = 0;  // the stamp of the run that last checked it
    };
    static constexpr std::size_t MOST_PROGRAMS_KEPT = 4096;  // then they are all made again
    std::vector<KeptProgram> programs_;
    std::unordered_map<std::uint64_t, std::size_t> programIndex_;  // by record and part
    // Recent programs by a hash of record and part: 1 + the index, 0 for none.
    std::array<std::uint32_t, std::size_t(1) << RECENT_BITS> recentPrograms_{};

    bool inRun_ = false;
    int runRows_ = 0;  // the sheet's rows and columns, each with line 0, when the run began
    int runColumns_ = 0;
    int runCell(int row, int column) const;
    bool inRunLines(Axis axis, int line) const {
        return line >= 0 && line < (axis == Axis::Row ? runRows_ : runColumns_);
    }
    // Choice cache: per cell, 1 + index into choices_, known only when the cell's stamp is the
    // run's (a run begins without clearing the whole cache, which a change-driven pass would
    // mostly not read).
    std::vector<std::uint16_t> choiceIndex_;
    std::vector<std::uint32_t> choiceStamp_;
    // Each run's own stamp, for everything worked out once a run (choices, blocks, flat lines,
    // programs checked); 0 is no run's.
    std::uint32_t runStamp_ = 0;
    void forgetStamps();
    // Where a block of a column's cells lies, and its cells' first slot among the kept registers:
    // found once a run (known when its stamp is the run's), good while no chain is relinked.
    struct RunBlock {
        const std::uint8_t* cells = nullptr;  // none past the column's chain
        std::uint32_t slots = 0;
        std::uint32_t stamp = 0;
    };
    static constexpr int BLOCKS = (model::MAX_ROWS + model::CELLS_PER_BLOCK - 1) / model::CELLS_PER_BLOCK;
    std::array<std::array<RunBlock, BLOCKS>, model::MAX_COLUMNS + 1> runBlocks_{};
    const RunBlock& runBlock(int column, std::size_t block) {
        RunBlock& known = runBlocks_[std::size_t(column)][block];
        if (known.stamp != runStamp_) locateBlock(column, block, known);
        return known;
    }
    void locateBlock(int column, std::size_t block, RunBlock& known);
    // A cell of the sheet the run began with: its block and its place within the block.
    struct RunPlace {
        const RunBlock& block;
        std::size_t cell;
    };
    RunPlace placeInRun(int row, int column) {
        const auto index = std::size_t(row - 1);
        return {runBlock(column, index / model::CELLS_PER_BLOCK), index % model::CELLS_PER_BLOCK};
    }
    // A run's cell within the sheet unpacked, as kept; a cell past its column's chain is blank.
    decimal::DecimalRegister runRegister(const RunBlock& block, std::size_t cell) {
        if (block.cells != nullptr) return cellValues_.at(block.slots + cell, block.cells + 8 * cell);
        return decimal::Unpack(decimal::BlankDecimal());
    }
    __int128 runUnits(const RunBlock& block, std::size_t cell) {
        if (block.cells != nullptr) return cellValues_.unitsAt(block.slots + cell, block.cells + 8 * cell);
        return decimal::DecimalSum::REFUSED;  // a blank
    }
    bool inRunCells(int row, int column) const {
        return inRun_ && unsigned(row - 1) < unsigned(runRows_ - 1) && unsigned(column - 1) < unsigned(runColumns_ - 1);
    }
    // A cell's value as a sum takes it: within a run from the kept register, else from its bytes.
    __int128 unitsOf(Axis axis, int line, int position);
    int sumMembers(decimal::DecimalSum& sum, Axis axis, model::TextRef list, int count, int position);
    void noteWritten(int row, int column, const decimal::Decimal& value);
    std::uint32_t runLinks_ = 0;
    std::uint64_t runWritesAtBegin_ = 0;  // the pool's count of writes, and the cells the run wrote
    std::uint64_t runCellsWritten_ = 0;
    std::vector<Choice> choices_;
    struct LineChoice {
        std::int8_t same = -1;  // -1 unknown, 0 the cross line decides, 1 `choice` for every cell
        Choice choice;
    };
    std::array<LineChoice, model::MAX_ROWS + 1> rowChoices_{};
    std::array<LineChoice, model::MAX_ROWS + 1> columnChoices_{};  // sized alike, chosen between at run time
    // Whether the line's formula is chosen once for all its cells (within a run).
    bool sameAlongLine(Axis axis, int line) {
        if (!inRunLines(axis, line)) return false;
        LineChoice& known = (axis == Axis::Row ? rowChoices_ : columnChoices_)[std::size_t(line)];
        if (known.same < 0) learnLine(axis, line, known);
        return known.same == 1;
    }
    void learnLine(Axis axis, int line, LineChoice& known);
    std::array<std::int8_t, model::MAX_ROWS + 1> rowBare_{};  // -1 unknown, 0 no, 1 yes
    std::array<std::int8_t, model::MAX_COLUMNS + 1> columnBare_{};
    struct ClauseMatch {
        model::TextRef record;
        int part;
        std::bitset<256> lines;
    };
    std::vector<ClauseMatch> clauses_;
    std::unordered_map<std::uint32_t, ListFormats> listFormats_;  // by list and axis, within a run
    // Whether a cell's place shows it as a percent; within a run told at once where no line and
    // not the sheet is formatted so.
    bool percentAt(int row, int column) const {
        return (!inRun_ || percentShown_) && (sheet_.effectiveFormat(row, column) & decimal::FORMAT_PERCENT) != 0;
    }
    bool percentShown_ = false;
    std::vector<bool> commentCells_;  // within a run: the cells comments start in
    bool commentsInRun_ = false;
    struct PercentScaled {
        bool known = false;
        decimal::Decimal value;
        bool reference = false;
        decimal::DecimalRegister scaled;
    };
    std::array<PercentScaled, 16> percents_{};
};

}  // namespace formula
