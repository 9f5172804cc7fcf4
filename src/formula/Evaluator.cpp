#include "formula/Evaluator.h"

#include <algorithm>
#include <string>
#include <utility>

#include "formula/Lines.h"

namespace formula {
namespace {

using decimal::Decimal;
using decimal::DecimalStack;
using decimal::FormatCode;

constexpr int CONSTANT = 0;   // pushed as a constant: a blank beside it is not counted as zero
constexpr int REFERENCE = 1;  // pushed as a reference: a blank counts as zero beside a value

Decimal Constant(std::uint64_t integer) { return decimal::Pack(decimal::MakeRegister(integer, 0, false)); }

bool IsPercent(FormatCode format) { return (format & decimal::FORMAT_PERCENT) != 0; }

Decimal TopValue(const DecimalStack& stack) {
    DecimalStack copy = stack;
    Decimal value;
    copy.storeAndPop(value);
    return value;
}

}  // namespace

// ----- runs and caches -----

// The caches cover the sheet as it is when the run begins (a run changes values only), so that a
// small sheet does not pay for clearing room for the largest.
void Evaluator::beginRun() {
    inRun_ = true;
    runRows_ = sheet_.rowCount + 1;
    runColumns_ = sheet_.columnCount + 1;
    const std::size_t cells = std::size_t(runRows_) * std::size_t(runColumns_);
    if (choiceIndex_.size() < cells) {  // grown: the new cells are not known
        choiceIndex_.resize(cells, 0);
        choiceStamp_.resize(cells, 0);
    }
    if (++runStamp_ == 0) forgetStamps();
    runLinks_ = sheet_.memory().blocks.linkChanges();
    if (shortcuts_) cellValues_.follow(sheet_.memory().blocks);
    runWritesAtBegin_ = sheet_.memory().blocks.writes();
    runCellsWritten_ = 0;
    if (programs_.size() > MOST_PROGRAMS_KEPT) {
        programs_.clear();
        programIndex_.clear();
        recentPrograms_.fill(0);
    }
    choices_.clear();
    std::fill_n(rowChoices_.begin(), runRows_, LineChoice{});
    std::fill_n(columnChoices_.begin(), runColumns_, LineChoice{});
    std::fill_n(rowBare_.begin(), runRows_, std::int8_t(-1));
    std::fill_n(columnBare_.begin(), runColumns_, std::int8_t(-1));
    clauses_.clear();
    listFormats_.clear();
    // Every line that can give a format, in the sheet or not, so that no place is missed.
    percentShown_ = IsPercent(sheet_.globalFormat);
    for (int r = 0; r <= model::MAX_ROWS && !percentShown_; ++r)
        percentShown_ = IsPercent(sheet_.rows[std::size_t(r)].format);
    for (int c = 1; c <= model::MAX_COLUMNS && !percentShown_; ++c)
        percentShown_ = IsPercent(sheet_.columns[std::size_t(c)].format);
    // Left empty when the sheet has no comments, so that no cell need be asked.
    commentsInRun_ = sheet_.firstComment() != model::EMPTY_TEXT;
    commentCells_.assign(commentsInRun_ ? cells : 0, false);
    for (model::TextRef c = sheet_.firstComment(); c != model::EMPTY_TEXT; c = sheet_.nextComment(c))
        if (const int cell = runCell(sheet_.commentRow(c), sheet_.commentColumn(c)); cell >= 0)
            commentCells_[std::size_t(cell)] = true;
}

// The stamps used up: nothing stamped by an earlier run may pass for the new run's.
void Evaluator::forgetStamps() {
    std::fill(choiceStamp_.begin(), choiceStamp_.end(), 0);
    for (auto& column : runBlocks_) column.fill(RunBlock{});
    for (FlatLine& line : flatRows_) line.lookedAtInRun = 0;
    for (FlatLine& line : flatColumns_) line.lookedAtInRun = 0;
    for (KeptProgram& kept : programs_) kept.checkedInRun = 0;
    runStamp_ = 1;
}

void Evaluator::locateBlock(int column, std::size_t block, RunBlock& known) {
    assert(sheet_.memory().blocks.linkChanges() == runLinks_);
    known.cells = sheet_.cellBlock(column, int(block));
    const model::BlockPool& pool = sheet_.memory().blocks;
    known.slots =
        known.cells != nullptr
            ? std::uint32_t(CellValues::SlotAt(std::size_t(known.cells - pool.contents().data()), pool.count()))
            : 0;
    known.stamp = runStamp_;
}

__int128 Evaluator::unitsOf(Axis axis, int line, int position) {
    const int row = axis == Axis::Row ? line : position;
    const int column = axis == Axis::Row ? position : line;
    if (!shortcuts_ || !inRunCells(row, column)) return decimal::DecimalSum::UnitsOf(cellAt(row, column));
    const RunPlace place = placeInRun(row, column);
    return runUnits(place.block, place.cell);
}

// Adds a list's members at a position, from the first on, while the binary sum takes them; how
// many it took. For members that are columns the block and the cell within it stay the same from
// member to member.
int Evaluator::sumMembers(decimal::DecimalSum& sum, Axis axis, model::TextRef list, int count, int position) {
    const auto* members = reinterpret_cast<const std::uint8_t*>(heap_.view(list).data()) + (MEMBERS_FIRST - 1);
    if (axis == Axis::Row || !shortcuts_ || !inRun_ || unsigned(position - 1) >= unsigned(runRows_ - 1))
        return sum.takeEach(count, [&](int i) { return unitsOf(axis, int(members[i]), position); });
    const auto block = std::size_t(position - 1) / model::CELLS_PER_BLOCK;
    const auto cell = std::size_t(position - 1) % model::CELLS_PER_BLOCK;
    const auto columns = unsigned(runColumns_ - 1);
    return sum.takeEach(count, [&](int i) {
        const int column = members[i];
        if (unsigned(column - 1) >= columns) return unitsOf(axis, column, position);
        return runUnits(runBlock(column, block), cell);
    });
}

// The run's own writes are the one change to the cells while it lasts.
void Evaluator::noteWritten(int row, int column, const Decimal& value) {
    if (!shortcuts_ || !inRunCells(row, column)) return;
    const RunPlace place = placeInRun(row, column);
    if (place.block.cells != nullptr) cellValues_.written(place.block.slots + place.cell, value);
}

// A cell's place in the run's caches; -1 outside the sheet the run began with.
int Evaluator::runCell(int row, int column) const {
    if (row < 0 || row >= runRows_ || column < 0 || column >= runColumns_) return -1;
    return row * runColumns_ + column;
}

bool Evaluator::commentAt(int row, int column) {
    if (inRun_) {
        const int cell = runCell(row, column);
        return cell >= 0 && commentCells_[std::size_t(cell)];
    }
    for (model::TextRef c = sheet_.firstComment(); c != model::EMPTY_TEXT; c = sheet_.nextComment(c))
        if (sheet_.commentRow(c) == row && sheet_.commentColumn(c) == column) return true;
    return false;
}

bool Evaluator::rowIsBare(int row) {
    if (!inRun_ || !inRunLines(Axis::Row, row)) return sheet_.rowIsBare(row);
    std::int8_t& known = rowBare_[std::size_t(row)];
    if (known < 0) known = sheet_.rowIsBare(row) ? 1 : 0;
    return known == 1;
}

bool Evaluator::columnIsBare(int column) {
    if (!inRun_ || !inRunLines(Axis::Column, column)) return sheet_.columnIsBare(column);
    std::int8_t& known = columnBare_[std::size_t(column)];
    if (known < 0) known = sheet_.columnIsBare(column) ? 1 : 0;
    return known == 1;
}

// ----- choosing the formula and part -----

Choice Evaluator::chooseSlowly(int row, int column, Which which) {
    if (which == Which::Both && inRun_ && sameAlongLine(Axis::Row, row) && sameAlongLine(Axis::Column, column))
        return Stronger(rowChoices_[std::size_t(row)].choice, columnChoices_[std::size_t(column)].choice);
    if (const int cell = which == Which::Both && inRun_ ? runCell(row, column) : -1; cell >= 0) {
        std::uint16_t& index = choiceIndex_[std::size_t(cell)];
        if (std::uint32_t& stamp = choiceStamp_[std::size_t(cell)]; stamp != runStamp_) {
            choices_.push_back(Stronger(chooseOn(Axis::Row, row, column), chooseOn(Axis::Column, row, column)));
            index = std::uint16_t(choices_.size());
            stamp = runStamp_;
        }
        return choices_[std::size_t(index - 1)];
    }
    if (which == Which::Row) return chooseOn(Axis::Row, row, column);
    if (which == Which::Column) return chooseOn(Axis::Column, row, column);
    return Stronger(chooseOn(Axis::Row, row, column), chooseOn(Axis::Column, row, column));
}

// Within a run, a line's formula whose first part that computes has no clause computes every cell
// of the line with that part: it is chosen once.
void Evaluator::learnLine(Axis axis, int line, LineChoice& known) {
    const RecordReader record(heap_, FormulaOf(sheet_, axis, line));
    known.same = 1;
    known.choice = Choice{};
    record.forEachPart([&](int part) {
        if (record.isStartPart(part)) return true;
        if (record.clause(part).kind != CLAUSE_NONE)
            known.same = 0;
        else
            known.choice = PartChoice(record, part, axis);
        return false;
    });
}

Choice Evaluator::PartChoice(const RecordReader& record, int part, Axis axis) {
    return {record.ref(), part, record.partClass(part), axis};
}

Choice Evaluator::chooseOn(Axis axis, int row, int column) {
    const int line = axis == Axis::Row ? row : column;
    if (inRun_ && line >= 1 && inRunLines(axis, line)) {
        const LineChoice& known = (axis == Axis::Row ? rowChoices_ : columnChoices_)[std::size_t(line)];
        if (known.same == 1) return known.choice;
    }
    Choice choice;
    const RecordReader record(heap_, FormulaOf(sheet_, axis, line));
    record.forEachPart([&](int part) {
        if (record.isStartPart(part)) return true;
        const std::uint8_t clause = record.clause(part).kind;
        if (clause != CLAUSE_NONE) {
            const bool named = clauseApplies(record, part, axis, axis == Axis::Row ? column : row);
            if (named != (clause == CLAUSE_FOR)) return true;
        }
        choice = PartChoice(record, part, axis);
        return false;
    });
    return choice;
}

// Whether one of the names of a part's clause names the cross line.
bool Evaluator::clauseApplies(const RecordReader& record, int part, Axis axis, int crossLine) {
    for (const ClauseMatch& known : clauses_)
        if (known.record == record.ref() && known.part == part) return known.lines[std::size_t(crossLine)];
    std::string text = heap_.text(record.source());
    std::replace(text.begin(), text.end(), '"', ' ');
    const Clause clause = record.clause(part);
    const int first = clause.first;
    const int last = std::min<int>(clause.last, int(text.size()) - 1);
    std::bitset<256> lines;
    for (int name = first; name <= last;) {
        int comma = name;
        while (comma <= last && text[std::size_t(comma)] != ',') ++comma;
        if (comma > name) {
            if (axis == Axis::Row) {
                sheet_.findColumns(text, name, comma - 1, 0);
                for (int i = 0; i + 1 < sheet_.matches.count; i += 2) {
                    const int line = sheet_.matches.entries[std::size_t(i)];
                    const int c = sheet_.matches.entries[std::size_t(i + 1)];
                    const model::TextRef group = sheet_.columns[std::size_t(c)].lines[std::size_t(line - 1)].group;
                    const int lastColumn = group != model::EMPTY_TEXT ? sheet_.groupLast(group) : c;
                    for (int n = c; n <= lastColumn && n <= model::MAX_COLUMNS; ++n) lines.set(std::size_t(n));
                }
            } else {
                sheet_.findRows(text, name, comma - 1);
                for (int i = 0; i < sheet_.matches.count; ++i) lines.set(sheet_.matches.entries[std::size_t(i)]);
            }
        }
        name = comma + 1;
    }
    if (inRun_) clauses_.push_back({record.ref(), part, lines});
    return lines[std::size_t(crossLine)];
}

// ----- one cell -----

bool Evaluator::evaluateCell(int row, int column) {
    if (row < 1 || row > sheet_.rowCount || column < 1 || column > sheet_.columnCount) return false;
    if (sheet_.rows[std::size_t(row)].isFill()) return false;
    const Choice choice = choose(row, column, Which::Both);
    if (!choice.exists()) return false;
    if (holdsComment(row, column)) return false;
    ++cellsComputed_;
    const Context context = CellContext::Of(choice, row, column);
    record_ = RecordReader(heap_, choice.record);
    const std::uint8_t formulaState = record_.state();
    Decimal result = decimal::BlankDecimal();
    Outcome outcome = Outcome::Blank;
    DecimalStack stack;
    if (formulaState < state::ERROR) {
        if (FlatLine* flat = inRun_ && shortcuts_ ? flatLine(choice, context.line) : nullptr; flat != nullptr) {
            outcome = runFlat(context, *flat, stack);
        } else if (inRun_ && shortcuts_) {
            const ProgramStep* step = programOf(choice).steps.data();
            outcome = runSequence(context, step, stack);
        } else {
            int at = choice.part + layout::PART_EXPRESSION;
            outcome = evaluateSequence(context, at, stack);
        }
        if (outcome == Outcome::Value) result = resultOf(row, column, stack);
    }
    if (outcome == Outcome::Unchanged) return true;
    if (formulaState >= state::UNKNOWN) {
        const bool crossBare = choice.axis == Axis::Row ? columnIsBare(column) : rowIsBare(row);
        result = crossBare ? decimal::BlankDecimal() : decimal::ErrorDecimal();
        if (formulaState == state::UNKNOWN) {
            unknownMet_ = true;
            heap_.setByte(choice.record, layout::STATE, state::UNKNOWN_REPORTED);
        } else if (formulaState == state::ERROR) {
            heap_.setByte(choice.record, layout::STATE, state::ERROR_REPORTED);
        }
    }
    if (outcome == Outcome::Blank && formulaState < state::UNKNOWN) result = decimal::BlankDecimal();
    storeComputed(row, column, result);
    return true;
}

Decimal Evaluator::resultOf(int row, int column, DecimalStack& stack) {
    if (percentAt(row, column) && stack.size() > 0) {
        stack.pushDecimal(Constant(100), CONSTANT);
        stack.multiplyTop();
    }
    Decimal result = decimal::BlankDecimal();
    stack.storeAndPop(result);
    return result;
}

void Evaluator::writeComputed(int row, int column, const Decimal& result) {
    sheet_.writeCell(row, column, result);
    ++runCellsWritten_;
    noteWritten(row, column, result);
}

// ----- lines whose formula is flat -----

// One sequence of headings' cells, numbers and growths by a number, nothing else.
bool Evaluator::IsFlat(const LineProgram& program) {
    if (program.steps.empty() || program.steps.back().kind != ProgramStep::Kind::End) return false;
    return std::all_of(program.steps.begin(), program.steps.end() - 1, [](const ProgramStep& step) {
        using Kind = ProgramStep::Kind;
        switch (step.kind) {
            case Kind::Cell:
            case Kind::Number: return true;
            case Kind::Keyword: return step.call.code == keyword::Code::Grow && step.fixedArgument;
            case Kind::Fixed:
            case Kind::Blank:
            case Kind::Open:
            case Kind::End:
            case Kind::Stop: return false;
        }
        return false;
    });
}

void Evaluator::lookAlong(Axis axis, int line, FlatLine& known) {
    known.lookedAtInRun = runStamp_;
    known.flat = false;
    if (!sameAlongLine(axis, line)) return;
    known.choice = (axis == Axis::Row ? rowChoices_ : columnChoices_)[std::size_t(line)].choice;
    if (!known.choice.exists()) return;
    known.program = programAt(known.choice);
    known.flat = programs_[known.program].flat;
    std::fill_n(known.positions.begin(), axis == Axis::Row ? runColumns_ : runRows_, std::uint8_t(0));
}

// Whether the line's own part computes the cell at a position (as `counts` chooses), once a run.
bool Evaluator::chosenAt(FlatLine& line, int lineNumber, int position) {
    std::uint8_t& known = line.positions[std::size_t(position)];
    if ((known & FlatLine::CHOICE_KNOWN) == 0) {
        const bool alongRow = line.choice.axis == Axis::Row;
        const Choice there = choose(alongRow ? lineNumber : position, alongRow ? position : lineNumber, Which::Both);
        const bool chosen = there.record == line.choice.record && there.part == line.choice.part;
        known |= std::uint8_t(FlatLine::CHOICE_KNOWN | (chosen ? FlatLine::CHOSEN : 0));
    }
    return (known & FlatLine::CHOSEN) != 0;
}

// Whether the cross line at a position is bare, once a run. A run keeps the first answer it gets
// for a line, and a line's cells may be written while the run lasts: the flat steps ask exactly
// where the general walk asks, so that both get the same answers.
bool Evaluator::bareAt(FlatLine& line, int position) {
    std::uint8_t& known = line.positions[std::size_t(position)];
    if ((known & FlatLine::BARE_KNOWN) == 0)
        known |=
            std::uint8_t(FlatLine::BARE_KNOWN | (crossLineIsBare(line.choice.axis, position) ? FlatLine::BARE : 0));
    return (known & FlatLine::BARE) != 0;
}

// As runSequence over a flat program, with what the positions are looked up rather than worked out.
Evaluator::Outcome Evaluator::runFlat(const Context& context, FlatLine& line, DecimalStack& stack) {
    using Kind = ProgramStep::Kind;
    // The cell's own position is one the line's part computes.
    line.positions[std::size_t(context.position)] |= FlatLine::CHOICE_KNOWN | FlatLine::CHOSEN;
    for (const ProgramStep* step = programs_[line.program].program.steps.data(); step->kind != Kind::End; ++step) {
        switch (step->kind) {
            case Kind::Cell: pushCellStep(context, *step, stack); break;
            case Kind::Number:
                // Where the cross line is bare a number makes the cell blank.
                if (bareAt(line, context.position)) return Outcome::Blank;
                stack.pushRegister(step->number);
                break;
            case Kind::Keyword:
                if (const Outcome outcome = growFlat(context, *step, line, stack); outcome != Outcome::Value)
                    return outcome;
                break;
            case Kind::Fixed:
            case Kind::Blank:
            case Kind::Open:
            case Kind::End:
            case Kind::Stop: assert(false && "not a flat program"); return Outcome::Blank;
        }
        if (step->negate && !stack.topIsZero()) stack.negateTop();
        if (stack.size() > 1 && !combine(context, step->combineBy, stack)) return Outcome::Blank;
    }
    return stack.size() > 0 ? Outcome::Value : Outcome::Blank;
}

// As keywordOutcome and grow for "@Grow by" a number, the previous position looked up.
Evaluator::Outcome Evaluator::growFlat(const Context& context, const ProgramStep& step, FlatLine& line,
                                       DecimalStack& stack) {
    if (bareAt(line, context.position)) return Outcome::Blank;  // a walking keyword asks first
    // Worked out on the sequence's own stack: a flat sequence holds one value below a growth, so
    // the growth's three are far within the stack's depth and give what a stack of its own gives.
    static_assert(DecimalStack::DEPTH >= 4);
    assert(stack.size() <= 1);
    const int q = PositionBefore(context.position, 1, [&](int position) {
        return chosenAt(line, context.line, position) && !bareAt(line, position);
    });
    if (!pushGrowthStart(context, q, stack)) return Outcome::Unchanged;
    AddGrowth(stack, step.number, step.argumentFormat);
    return Outcome::Value;
}

Decimal Evaluator::evaluateScratch(int column, bool percentResult) {
    const Choice choice = chooseOn(Axis::Row, 0, column);
    if (!choice.exists()) return decimal::BlankDecimal();
    record_ = RecordReader(heap_, choice.record);
    if (record_.state() >= state::ERROR) return decimal::ErrorDecimal();
    Context context;
    context.choice = choice;
    context.column = column;
    context.position = column;
    DecimalStack stack;
    calculating_ = true;
    int at = choice.part + layout::PART_EXPRESSION;
    const Outcome outcome = evaluateSequence(context, at, stack);
    calculating_ = false;
    Decimal result = decimal::BlankDecimal();
    if (outcome != Outcome::Value || stack.size() == 0) return result;
    if (percentResult) {
        stack.pushDecimal(Constant(100), CONSTANT);
        stack.multiplyTop();
    }
    stack.storeAndPop(result);
    return result;
}

// ----- lines and positions -----

FormatCode Evaluator::formatOf(Axis axis, int line, int position) const {
    return axis == Axis::Row ? sheet_.effectiveFormat(line, position) : sheet_.effectiveFormat(position, line);
}

bool Evaluator::counts(const Context& context, int position) {
    const int row = context.choice.axis == Axis::Row ? context.line : position;
    const int column = context.choice.axis == Axis::Row ? position : context.line;
    const Choice there = choose(row, column, Which::Both);
    return there.record == context.choice.record && there.part == context.choice.part &&
           !crossIsBare(context, position);
}

int Evaluator::previousPosition(const Context& context, int from, int steps) {
    return PositionBefore(from, steps, [&](int position) { return counts(context, position); });
}

// ----- the expression -----

Evaluator::Outcome Evaluator::evaluateSequence(const Context& context, int& at, DecimalStack& stack) {
    const int length = record_.length();
    std::uint8_t pending = ';';
    const int depthBefore = stack.size();
    while (at <= length) {
        bool negate = false;
        std::uint8_t b = record_.at(at);
        while (b == '+' || b == '-') {
            negate = negate || b == '-';
            if (++at > length) return Outcome::Blank;
            b = record_.at(at);
        }
        if (const Outcome outcome = evaluateOperand(context, at, stack); outcome != Outcome::Value) return outcome;
        if (negate && !stack.topIsZero()) stack.negateTop();
        if (stack.size() > depthBefore + 1 && !combine(context, pending, stack)) return Outcome::Blank;
        if (at > length) break;
        pending = record_.at(at++);
        if (pending == ';' || pending == ')') break;
    }
    return stack.size() > depthBefore ? Outcome::Value : Outcome::Blank;
}

// ----- the expression as steps -----

std::size_t Evaluator::findProgram(const Choice& choice) {
    std::uint32_t& recent = recentPrograms_[RecentSlot(choice)];
    const std::uint64_t key = std::uint64_t(choice.record) << 32 | std::uint32_t(choice.part);
    const std::string_view bytes = heap_.view(choice.record);
    std::size_t index = programs_.size();
    if (const auto known = programIndex_.find(key); known != programIndex_.end()) {
        index = known->second;
    } else {
        programs_.emplace_back();
        programIndex_.emplace(key, index);
    }
    KeptProgram& kept = programs_[index];
    if (kept.checkedInRun == 0 || kept.recordBytes != bytes) {
        // The steps are made from the record's bytes alone, so the same bytes give the same steps.
        const RecordReader record(heap_, choice.record);
        kept.program = CompileLineProgram(record, choice.part, [&](int at) {
            DecimalStack stack;
            pushFixed(record, at, stack, false);
            return stack.topRegister();
        });
        kept.recordBytes.assign(bytes);
        kept.flat = IsFlat(kept.program);
    }
    kept.checkedInRun = runStamp_;
    recent = std::uint32_t(index + 1);
    return index;
}

// As evaluateSequence, following the steps instead of the bytes.
Evaluator::Outcome Evaluator::runSequence(const Context& context, const ProgramStep*& step, DecimalStack& stack) {
    const int depthBefore = stack.size();
    for (;;) {
        const ProgramStep& operand = *step++;
        if (operand.kind == ProgramStep::Kind::End) return stack.size() > depthBefore ? Outcome::Value : Outcome::Blank;
        if (const Outcome outcome = runOperand(context, operand, step, stack); outcome != Outcome::Value)
            return outcome;
        if (operand.negate && !stack.topIsZero()) stack.negateTop();
        if (stack.size() > depthBefore + 1 && !combine(context, operand.combineBy, stack)) return Outcome::Blank;
    }
}

// As evaluateOperand and pushOperand; `next` moves past a parenthesised sequence's steps.
Evaluator::Outcome Evaluator::runOperand(const Context& context, const ProgramStep& step, const ProgramStep*& next,
                                         DecimalStack& stack) {
    using Kind = ProgramStep::Kind;
    switch (step.kind) {
        case Kind::Cell: pushCellStep(context, step, stack); return Outcome::Value;
        case Kind::Number:
        case Kind::Fixed:
            if (crossIsBare(context, context.position)) {
                stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);
                return Outcome::Blank;
            }
            if (step.kind == Kind::Number)
                stack.pushRegister(step.number);
            else
                pushFixed(record_, step.at, stack, record_.at(step.at) == token::INTERSECTION);
            return Outcome::Value;
        case Kind::Blank: stack.pushDecimal(decimal::BlankDecimal(), CONSTANT); return Outcome::Value;
        case Kind::Open: {
            DecimalStack inner;
            const Outcome outcome = runSequence(context, next, inner);
            if (outcome == Outcome::Value) stack.pushRegister(inner.topRegister());
            return outcome;
        }
        case Kind::Keyword: {
            DecimalStack local;
            const KnownArgument argument{step.number, step.argumentFormat};
            const Outcome outcome = keywordOutcome(context, step.call, local, step.fixedArgument ? &argument : nullptr);
            if (outcome == Outcome::Value && local.size() > 0) stack.pushRegister(local.topRegister());
            return outcome;
        }
        case Kind::End:
        case Kind::Stop: return Outcome::Blank;
    }
    return Outcome::Blank;
}

// The operand at `at`, a parenthesised sequence or a keyword, pushed; `at` moves past it.
Evaluator::Outcome Evaluator::evaluateOperand(const Context& context, int& at, DecimalStack& stack) {
    const std::uint8_t b = record_.at(at);
    if (b <= token::EMPTY) {
        const Outcome outcome = pushOperand(context, at, stack, nullptr);
        at += token::Size(b);
        return outcome;
    }
    if (b == '(') {
        ++at;
        DecimalStack inner;
        const Outcome outcome = evaluateSequence(context, at, inner);
        if (outcome == Outcome::Value) stack.pushRegister(inner.topRegister());
        return outcome;
    }
    if (keyword::IsKeyword(b)) return evaluateKeyword(context, at, stack);
    return Outcome::Blank;  // a delimiter where an operand belongs: only a record in error has one
}

// A division across a ratio of the other direction leaves the cell blank: false then.
bool Evaluator::divideAcross(const Context& context, DecimalStack& stack) {
    const Choice cross =
        choose(context.row, context.column, context.choice.axis == Axis::Row ? Which::Column : Which::Row);
    if (cross.exists() && cross.partClass == part_class::RATIO) return false;
    stack.divideTop();
    return true;
}

// A percent operand is its hundredth part. The same few come again and again (the rates of
// "@Grow by 5%" rows, cell after cell), so recent divisions are kept, by their leading digits.
void Evaluator::pushScaled(DecimalStack& stack, const Decimal& value, FormatCode format, bool reference) {
    if (!IsPercent(format)) {
        stack.pushDecimal(value, reference ? REFERENCE : CONSTANT);
        return;
    }
    const bool roomy = stack.size() + 2 <= DecimalStack::DEPTH;
    // The exponent and the leading digits, folded into a slot.
    const unsigned mixed = value.bytes[0] ^ value.bytes[5] ^ value.bytes[6] ^ value.bytes[7];
    PercentScaled& kept = percents_[(mixed ^ (mixed >> 4)) % percents_.size()];
    if (roomy && kept.known && kept.value == value && kept.reference == reference) {
        stack.pushRegister(kept.scaled);
        return;
    }
    stack.pushDecimal(value, reference ? REFERENCE : CONSTANT);
    stack.pushDecimal(Constant(100), CONSTANT);
    stack.divideTop();
    if (roomy) kept = {true, value, reference, stack.topRegister()};
}

// Pushes an operand token's value at the context's position, percent-scaled.
Evaluator::Outcome Evaluator::pushOperand(const Context& context, int at, DecimalStack& stack, FormatCode* format) {
    const Operand operand = record_.operand(at);
    if (operand.isFixed() && crossIsBare(context, context.position)) {
        stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);  // callers may read the top
        return Outcome::Blank;
    }
    FormatCode used = 0;
    if (operand.isHeading()) {
        used = formatOf(context.choice.axis, operand.number, context.position);
        pushScaled(stack, cellOf(context.choice.axis, operand.number, context.position), used, true);
        ApplySign(operand, stack);
    } else if (operand.isFixed()) {
        used = pushFixed(record_, at, stack, operand.kind == token::INTERSECTION);
    } else {
        stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);
    }
    if (format != nullptr) *format = used;
    return Outcome::Value;
}

// A variable, an intersection or a number of a record: a value that does not depend on the
// position. Pushed with its sign; the result is the format that scaled it.
FormatCode Evaluator::pushFixed(const RecordReader& record, int at, DecimalStack& stack, bool asReference) {
    const Operand operand = record.operand(at);
    FormatCode format = 0;
    if (operand.kind == token::VARIABLE) {
        const model::VariableEntry& variable = sheet_.variables[std::size_t(operand.number)];
        format = variable.format;
        pushScaled(stack, variable.value, format, asReference);
    } else if (operand.kind == token::INTERSECTION) {
        format = sheet_.effectiveFormat(operand.row, operand.column);
        pushScaled(stack, cellAt(operand.row, operand.column), format, asReference);
    } else {
        format = record.numberFormat(at);
        pushScaled(stack, record.number(at), format, asReference);
    }
    ApplySign(operand, stack);
    return format;
}

// The sign flag of a token written after a blank "-" in keyword arguments.
void Evaluator::ApplySign(const Operand& operand, DecimalStack& stack) {
    if (operand.negative && !stack.topIsZero()) stack.negateTop();
}

// ----- keywords -----

Evaluator::Outcome Evaluator::evaluateKeyword(const Context& context, int& at, DecimalStack& stack) {
    const KeywordCall call = record_.call(at);
    at = call.end;
    DecimalStack local;
    const Outcome outcome = keywordOutcome(context, call, local);
    if (outcome == Outcome::Value && local.size() > 0) stack.pushRegister(local.topRegister());
    return outcome;
}

Evaluator::Outcome Evaluator::keywordOutcome(const Context& context, const KeywordCall& call, DecimalStack& stack,
                                             const KnownArgument* known) {
    if (keyword::Walks(std::uint8_t(call.code)) && crossIsBare(context, context.position)) return Outcome::Blank;
    switch (call.code) {
        case keyword::Code::Start: return Outcome::Blank;  // it gives values to other positions only
        case keyword::Code::Grow: return grow(context, call, stack, known);
        case keyword::Code::Cum: return cumulative(context, call, stack);
        case keyword::Code::Prev: return previous(context, call, stack);
        case keyword::Code::Total:
        case keyword::Code::Avg:
        case keyword::Code::Min:
        case keyword::Code::Max: return listValue(context, call, stack);
        case keyword::Code::Npv: return netPresentValue(context, call, stack);
        case keyword::Code::Fv: return futureValue(context, call, stack);
        case keyword::Code::Payment: return payment(context, call, stack);
    }
    return Outcome::Blank;
}

bool Evaluator::keywordValue(const CellContext& context, const KeywordCall& call, decimal::DecimalRegister& value) {
    record_ = RecordReader(heap_, context.choice.record);
    DecimalStack stack;
    if (keywordOutcome(context, call, stack) != Outcome::Value || stack.size() == 0) return false;
    value = stack.topRegister();
    return true;
}

decimal::DecimalRegister Evaluator::slotValue(const CellContext& context, int slotAt, int position) {
    record_ = RecordReader(heap_, context.choice.record);
    DecimalStack stack;
    pushLineValue(context, slotAt, position, stack);
    return stack.topRegister();
}

// The start value of a line's formula for a position before its first counting position. A
// start value is a constant wherever it is fetched from.
bool Evaluator::startValue(Axis axis, int line, int position, DecimalStack& stack) {
    const RecordReader record(heap_, FormulaOf(sheet_, axis, line));
    const int at = record.startValueSlot(position);
    if (at == 0) return false;
    if (record.operand(at).isFixed())
        pushFixed(record, at, stack, false);
    else
        stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);
    return true;
}

// The value of the heading in a slot at a position of the line.
void Evaluator::pushLineValue(const Context& context, int slotAt, int position, DecimalStack& stack) {
    const Operand operand = record_.operand(slotAt);
    if (!operand.isHeading()) {
        Context there = context;
        there.position = position;
        if (operand.kind == token::EMPTY)
            stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);
        else
            pushOperand(there, slotAt, stack, nullptr);
        return;
    }
    pushLineCell(context, operand.number, position, stack);
    ApplySign(operand, stack);
}

// A line's cell from the sheet, scaled as its format says.
void Evaluator::pushScaledCell(const Context& context, int line, int position, DecimalStack& stack) {
    const Axis axis = context.choice.axis;
    pushScaled(stack, cellOf(axis, line, position), formatOf(axis, line, position), true);
}

Evaluator::Outcome Evaluator::grow(const Context& context, const KeywordCall& call, DecimalStack& stack,
                                   const KnownArgument* known) {
    if (!pushGrowthStart(context, previousPosition(context, context.position, 1), stack)) return Outcome::Unchanged;
    if (known != nullptr) {  // a number, pushed as pushOperand pushes it where the cross line is not bare
        AddGrowth(stack, known->value, known->format);
        return Outcome::Value;
    }
    FormatCode format = 0;
    DecimalStack rate;
    if (pushOperand(context, call.slot(0), rate, &format) != Outcome::Value) return Outcome::Blank;
    AddGrowth(stack, rate.topRegister(), format);
    return Outcome::Value;
}

// What a growth starts from, the line's position `q` before the cell being as previousPosition
// gives it: the line's cell there, else the start value before the line's first; false for none.
bool Evaluator::pushGrowthStart(const Context& context, int q, DecimalStack& stack) {
    if (q < 1) return startValue(context.choice.axis, context.line, q, stack);
    pushLineCell(context, context.line, q, stack);
    return true;
}

// A heading's cell at the position computed, with the token's own sign.
void Evaluator::pushCellStep(const Context& context, const ProgramStep& step, DecimalStack& stack) {
    pushLineCell(context, step.line, context.position, stack);
    if (step.tokenNegative && !stack.topIsZero()) stack.negateTop();
}

// The value on top grown by a rate: a percent rate is that part of the value, any other is added.
void Evaluator::AddGrowth(DecimalStack& stack, const decimal::DecimalRegister& rate, FormatCode format) {
    if (IsPercent(format)) {
        stack.pushRegister(stack.topRegister());
        stack.pushRegister(rate);
        stack.multiplyTop();
    } else {
        stack.pushRegister(rate);
    }
    stack.addTop();
}

Evaluator::Outcome Evaluator::cumulative(const Context& context, const KeywordCall& call, DecimalStack& stack) {
    const int slotAt = call.slot(0);
    pushLineValue(context, slotAt, context.position, stack);
    for (int q = context.position - 1; q >= 1; --q) {
        if (!counts(context, q)) continue;
        pushLineValue(context, slotAt, q, stack);
        stack.addTop();
    }
    if (startValue(context.choice.axis, context.line, 0, stack)) stack.addTop();
    return Outcome::Value;
}

Evaluator::Outcome Evaluator::previous(const Context& context, const KeywordCall& call, DecimalStack& stack) {
    const int slotAt = call.slot(0);
    const int headingAt = call.slot(1);
    if (!isHeadingToken(headingAt)) {
        stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);
        return Outcome::Value;
    }
    std::uint64_t steps = 1;
    if (record_.at(slotAt) != token::EMPTY) {
        DecimalStack count;
        pushOperand(context, slotAt, count, nullptr);
        steps = decimal::IntegerPart(count.topRegister());
    }
    const int q = previousPosition(context, context.position, int(std::min<std::uint64_t>(steps, 512)));
    if (q >= 1) {
        pushLineValue(context, headingAt, q, stack);
        return Outcome::Value;
    }
    const int line = record_.operand(headingAt).number;
    return startValue(context.choice.axis, line, q, stack) ? Outcome::Value : Outcome::Unchanged;
}

// The smallest (or largest) value among a list's members; blanks are passed over, and the first
// error is the answer.
Decimal Evaluator::extremeOfList(const Context& context, bool smallest, model::TextRef list, int count) {
    Decimal best = decimal::BlankDecimal();
    DecimalStack compare;
    for (int i = 0; i < count; ++i) {
        const int member = record_.member(list, i);
        compare.resetStack();
        pushLineCell(context, member, context.position, compare);
        Decimal value;
        compare.storeAndPop(value);
        if (value.isError()) return value;
        if (value.isBlank()) continue;
        if (best.isBlank()) {
            best = value;
            continue;
        }
        compare.pushDecimal(value, CONSTANT);
        compare.pushDecimal(best, CONSTANT);
        compare.subtractTop();
        const Decimal difference = TopValue(compare);
        if (difference.isZero()) continue;
        if (difference.isNegative() == smallest) best = value;
    }
    return best;
}

Evaluator::Outcome Evaluator::listValue(const Context& context, const KeywordCall& call, DecimalStack& stack) {
    const keyword::Code code = call.code;
    if (code == keyword::Code::Total) {
        const Choice cross =
            choose(context.row, context.column, context.choice.axis == Axis::Row ? Which::Column : Which::Row);
        if (cross.exists() && cross.partClass == part_class::RUNNING) return Outcome::Blank;
    }
    const model::TextRef list = record_.operand(call.slot(0)).list;
    const int count = record_.memberCount(list);
    if (count == 0) {
        stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);
        return Outcome::Value;
    }
    const Axis axis = context.choice.axis;
    if (code == keyword::Code::Min || code == keyword::Code::Max) {
        stack.pushDecimal(extremeOfList(context, code == keyword::Code::Min, list, count), REFERENCE);
        return Outcome::Value;
    }
    // The members up to the first that needs the stack (a blank, an error, a percent) are summed
    // in binary; the stack goes on from their sum.
    decimal::DecimalSum sum;
    int i = 0;
    if (listMayHoldPercent(axis, list, count, context.position)) {
        for (; i < count; ++i) {
            const int member = record_.member(list, i);
            if (IsPercent(formatOf(axis, member, context.position)) ||
                !sum.takeUnits(unitsOf(axis, member, context.position)))
                break;
        }
    } else {
        i = sumMembers(sum, axis, list, count, context.position);
    }
    int present = sum.count();
    if (present > 0) stack.pushRegister(sum.result(REFERENCE));
    for (; i < count; ++i) {
        const int member = record_.member(list, i);
        const Decimal value = cellOf(axis, member, context.position);
        if (!value.isBlank()) ++present;
        pushScaled(stack, value, formatOf(axis, member, context.position), true);
        if (i > 0) stack.addTop();
    }
    if (code == keyword::Code::Avg && present > 0) {
        stack.pushDecimal(Constant(std::uint64_t(present)), CONSTANT);
        stack.divideTop();
    }
    return Outcome::Value;
}

// A member's own format is its row's for a row formula and its column's for a column formula; a
// member without one takes the format the cell's place gives (for a row formula the column's,
// which is the same for every member).
Evaluator::ListFormats Evaluator::listFormats(Axis axis, model::TextRef list, int count) {
    const auto key = std::uint32_t(list) << 1 | (axis == Axis::Row ? 1U : 0U);
    if (inRun_)
        if (const auto found = listFormats_.find(key); found != listFormats_.end()) return found->second;
    ListFormats formats;
    for (int i = 0; i < count; ++i) {
        const int member = record_.member(list, i);
        const bool hasPlace =
            axis == Axis::Row ? member <= model::MAX_ROWS : member >= 1 && member <= model::MAX_COLUMNS;
        const auto own = !hasPlace           ? decimal::FormatCode(0)
                         : axis == Axis::Row ? sheet_.rows[std::size_t(member)].format
                                             : sheet_.columns[std::size_t(member)].format;
        if (own == 0) formats.unformatted = true;
        if (IsPercent(own)) formats.ownPercent = true;
    }
    if (inRun_) listFormats_.emplace(key, formats);
    return formats;
}

// Whether any member of the list can be shown as a percent at the position; true where that is
// not cheaply told, so that each member is then asked.
bool Evaluator::listMayHoldPercent(Axis axis, model::TextRef list, int count, int position) {
    if (position < 1) return true;
    if (axis == Axis::Row) {
        // A column's own format comes before every member row's.
        if (position > model::MAX_COLUMNS) return true;
        if (const auto columnFormat = sheet_.columns[std::size_t(position)].format; columnFormat != 0)
            return IsPercent(columnFormat);
        const ListFormats formats = listFormats(axis, list, count);
        return formats.ownPercent || (formats.unformatted && IsPercent(sheet_.globalFormat));
    }
    if (position > model::MAX_ROWS) return true;
    const ListFormats formats = listFormats(axis, list, count);
    if (formats.ownPercent) return true;
    if (!formats.unformatted) return false;
    const auto rowFormat = sheet_.rows[std::size_t(position)].format;
    return IsPercent(rowFormat != 0 ? rowFormat : sheet_.globalFormat);
}

// 1 + the rate of a slot at a position of the line.
void Evaluator::pushOnePlusRate(const Context& context, int rateAt, int position, DecimalStack& stack) {
    stack.pushDecimal(Constant(1), CONSTANT);
    pushLineValue(context, rateAt, position, stack);
    stack.addTop();
}

Evaluator::Outcome Evaluator::netPresentValue(const Context& context, const KeywordCall& call, DecimalStack& stack) {
    const int slotAt = call.slot(0);
    const int rateAt = call.slot(1);
    if (sheet_.rowCount < 1 || sheet_.columnCount < 1 || previousPosition(context, context.position, 1) >= 1) {
        stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);
        return Outcome::Value;
    }
    const int last = context.choice.axis == Axis::Row ? sheet_.columnCount : sheet_.rowCount;
    DecimalStack factor;
    factor.pushDecimal(Constant(1), CONSTANT);
    bool first = true;
    stack.pushDecimal(decimal::BlankDecimal(), REFERENCE);
    const auto take = [&](DecimalStack& cash, int ratePosition) {
        const Decimal x = TopValue(cash);
        if (x.isBlank() && !first) return;
        if (!first) {
            pushOnePlusRate(context, rateAt, ratePosition, factor);
            factor.multiplyTop();
        }
        first = false;
        stack.pushRegister(cash.topRegister());
        stack.pushRegister(factor.topRegister());
        stack.divideTop();
        stack.addTop();
    };
    if (isHeadingToken(slotAt)) {
        DecimalStack cash;
        if (startValue(context.choice.axis, record_.operand(slotAt).number, 0, cash)) take(cash, context.position);
    }
    for (int i = context.position; i <= last; ++i) {
        if (i != context.position && !counts(context, i)) continue;
        if (crossIsBare(context, i)) continue;
        DecimalStack cash;
        pushLineValue(context, slotAt, i, cash);
        take(cash, i);
    }
    return Outcome::Value;
}

Evaluator::Outcome Evaluator::futureValue(const Context& context, const KeywordCall& call, DecimalStack& stack) {
    const int slotAt = call.slot(0);
    const int rateAt = call.slot(1);
    if (!startValue(context.choice.axis, context.line, 0, stack)) stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);
    for (int i = 1; i < context.position; ++i) {
        if (!counts(context, i)) continue;
        pushOnePlusRate(context, rateAt, i, stack);
        stack.multiplyTop();
        pushLineValue(context, slotAt, i, stack);
        stack.addTop();
    }
    pushOnePlusRate(context, rateAt, context.position, stack);
    stack.multiplyTop();
    pushLineValue(context, slotAt, context.position, stack);
    stack.addTop();
    return Outcome::Value;
}

Evaluator::Outcome Evaluator::payment(const Context& context, const KeywordCall& call, DecimalStack& stack) {
    const int principalAt = call.slot(0);
    const int periodsAt = call.slot(1);
    const int rateAt = call.slot(2);
    const bool constants = !isHeadingToken(principalAt) && !isHeadingToken(periodsAt) && !isHeadingToken(rateAt);
    DecimalStack count;
    pushLineValue(context, periodsAt, context.position, count);
    const std::uint64_t periods = std::min<std::uint64_t>(decimal::IntegerPart(count.topRegister()), 10000);
    const int before = previousPosition(context, context.position, 1);
    if (constants && before >= 1) {
        if (previousPosition(context, context.position, int(std::max<std::uint64_t>(periods, 1))) >= 1) {
            stack.pushDecimal(decimal::BlankDecimal(), CONSTANT);
            return Outcome::Value;
        }
        if (context.choice.partClass == part_class::SINGLE) {
            pushLineCell(context, context.line, before, stack);
            return Outcome::Value;
        }
    }
    // P x r / (1 - 1 / (1 + r)^n)
    pushLineValue(context, principalAt, context.position, stack);
    pushLineValue(context, rateAt, context.position, stack);
    stack.multiplyTop();
    stack.pushDecimal(Constant(1), CONSTANT);
    stack.pushDecimal(Constant(1), CONSTANT);
    if (periods == 0)
        stack.pushDecimal(Constant(1), CONSTANT);  // (1 + r)^0: the division fails below
    else
        pushOnePlusRate(context, rateAt, context.position, stack);
    for (std::uint64_t i = 1; i < periods; ++i) {
        pushOnePlusRate(context, rateAt, context.position, stack);
        stack.multiplyTop();
    }
    stack.divideTop();
    stack.subtractTop();
    stack.divideTop();
    return Outcome::Value;
}

}  // namespace formula
