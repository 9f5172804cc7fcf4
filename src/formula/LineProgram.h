#pragma once
// A part's expression turned, once per recalculation run, into steps over cell places: the walk
// along the record's bytes that evaluation makes for every cell (signs, tokens, parentheses,
// keywords and the delimiters between them) is made once, and each cell then only follows the
// steps. The walk never depends on values, only the outcomes do, so the steps give every cell
// what walking the bytes gives it.
#include <cstdint>
#include <vector>

#include "decimal/Decimal.h"
#include "decimal/NumberFormat.h"
#include "formula/RecordReader.h"

namespace formula {

struct ProgramStep {
    enum class Kind : std::uint8_t {
        Cell,     // a heading's cell at the position computed
        Number,   // a number of the formula, already percent-scaled and signed
        Fixed,    // a variable or an intersection, read when the step runs
        Blank,    // an empty slot or an unknown name: a blank constant
        Open,     // a parenthesised sequence, whose steps follow up to its End
        Keyword,  // a keyword call
        End,      // the sequence ends: a value when it pushed one
        Stop,     // the record ends inside a run of signs, or a delimiter stands for an operand
    };
    Kind kind = Kind::Blank;
    bool negate = false;              // a "-" came before the operand
    bool tokenNegative = false;       // the token's own sign (a "-" among a keyword's arguments)
    std::uint8_t combineBy = ';';     // the delimiter before the operand, which combines it
    int line = 0;                     // Cell: the heading's line
    int at = 0;                       // Fixed: the token in the record
    decimal::DecimalRegister number;  // Number; a Keyword's first argument when `fixedArgument`
    KeywordCall call;                 // Keyword
    bool fixedArgument = false;       // a growth's rate written as a number
    decimal::FormatCode argumentFormat = 0;
};

// The steps of one part of one record.
struct LineProgram {
    model::TextRef record = model::EMPTY_TEXT;
    int part = 0;
    std::vector<ProgramStep> steps;
};

// Walks the expression of a part as evaluation walks it; `numberOf` gives a number token's
// pushed value (the evaluator's own percent scaling and sign).
template <typename NumberOf>
LineProgram CompileLineProgram(const RecordReader& record, int part, NumberOf numberOf);

namespace program_detail {

// Each returns false where the walk stops for good (a Stop step).
template <typename NumberOf>
bool CompileSequence(const RecordReader& record, int& at, std::vector<ProgramStep>& steps, NumberOf& numberOf);

template <typename NumberOf>
bool CompileOperand(const RecordReader& record, int& at, ProgramStep step, std::vector<ProgramStep>& steps,
                    NumberOf& numberOf) {
    const std::uint8_t b = record.at(at);
    if (b <= token::EMPTY) {
        const Operand operand = record.operand(at);
        step.tokenNegative = operand.negative;
        if (operand.isHeading()) {
            step.kind = ProgramStep::Kind::Cell;
            step.line = operand.number;
        } else if (operand.kind == token::NUMBER) {
            step.kind = ProgramStep::Kind::Number;
            step.number = numberOf(at);
        } else if (operand.isFixed()) {
            step.kind = ProgramStep::Kind::Fixed;
            step.at = at;
        }
        at += token::Size(b);
        steps.push_back(step);
        return true;
    }
    if (b == '(') {
        ++at;
        step.kind = ProgramStep::Kind::Open;
        steps.push_back(step);
        return CompileSequence(record, at, steps, numberOf);
    }
    if (keyword::IsKeyword(b)) {
        step.kind = ProgramStep::Kind::Keyword;
        step.call = record.call(at);
        // The rate of "@Grow by 5%" is the same for every cell: worked out here once.
        if (step.call.code == keyword::Code::Grow && record.at(step.call.slot(0)) == token::NUMBER) {
            step.fixedArgument = true;
            step.number = numberOf(step.call.slot(0));
            step.argumentFormat = record.numberFormat(step.call.slot(0));
        }
        at = step.call.end;
        steps.push_back(step);
        return true;
    }
    step.kind = ProgramStep::Kind::Stop;
    steps.push_back(step);
    return false;
}

// The steps of a sequence up to its ";" or ")" or the record's end, then its End.
template <typename NumberOf>
bool CompileSequence(const RecordReader& record, int& at, std::vector<ProgramStep>& steps, NumberOf& numberOf) {
    const int length = record.length();
    const auto closing = [&steps](ProgramStep::Kind kind) {
        ProgramStep step;
        step.kind = kind;
        steps.push_back(step);
        return kind == ProgramStep::Kind::End;
    };
    std::uint8_t pending = ';';
    while (at <= length) {
        ProgramStep step;
        step.combineBy = pending;
        std::uint8_t b = record.at(at);
        while (b == '+' || b == '-') {
            step.negate = step.negate || b == '-';
            if (++at > length) return closing(ProgramStep::Kind::Stop);
            b = record.at(at);
        }
        if (!CompileOperand(record, at, step, steps, numberOf)) return false;
        if (at > length) break;
        pending = record.at(at++);
        if (pending == ';' || pending == ')') break;
    }
    return closing(ProgramStep::Kind::End);
}

}  // namespace program_detail

template <typename NumberOf>
LineProgram CompileLineProgram(const RecordReader& record, int part, NumberOf numberOf) {
    LineProgram program;
    program.record = record.ref();
    program.part = part;
    int at = RecordReader::Expression(part);
    program_detail::CompileSequence(record, at, program.steps, numberOf);
    return program;
}

}  // namespace formula
