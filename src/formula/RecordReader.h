#pragma once
// The one reader of compiled formula records: its parts and their clauses, the operand tokens of
// an expression, a keyword's argument slots and a line's start values, each decoded from the
// record's bytes in one place. Evaluation, the workbook translator, the description a test reads
// and target's choice of format all read records through it.
#include <array>
#include <cassert>
#include <cstdint>

#include "decimal/Decimal.h"
#include "formula/Record.h"

namespace formula {

// The parts of a record in order; visit(part) returns false to stop.
template <typename Visit>
void ForEachPart(const model::TextHeap& heap, model::TextRef record, Visit visit) {
    if (record == model::EMPTY_TEXT) return;
    const int length = heap.length(record);
    for (int part = layout::FIRST_PART; part + layout::PART_EXPRESSION <= length;) {
        if (!visit(part)) return;
        const int next = heap.byte(record, part + layout::PART_NEXT);
        if (next <= part) return;  // the last part: links only ever point forwards
        part = next;
    }
}

// Every keyword code and every whole operand token of a record, in text order:
// visit(position, byte), the byte being the keyword code or the token class.
template <typename Visit>
void ForEachItem(const model::TextHeap& heap, model::TextRef record, Visit visit) {
    const int length = heap.length(record);
    ForEachPart(heap, record, [&](int part) {
        for (int at = part + layout::PART_EXPRESSION; at <= length;) {
            const std::uint8_t b = heap.byte(record, at);
            if (b == ';') break;
            if (keyword::IsKeyword(b)) {
                visit(at, b);
                at += b == keyword::START ? 2 : 1;  // "@Start" has its count byte
                continue;
            }
            if (b > token::EMPTY) {  // a delimiter
                ++at;
                continue;
            }
            if (at + token::Size(b) - 1 > length) break;
            visit(at, b);
            at += token::Size(b);
        }
        return true;
    });
}

// An operand token, as its bytes give it.
struct Operand {
    std::uint8_t kind = token::EMPTY;
    bool negative = false;  // written after a "-" among a keyword's arguments
    int number = 0;         // a heading's line, a variable's number
    int row = 0;            // an intersection's cell
    int column = 0;
    model::TextRef list = model::EMPTY_TEXT;  // a list's members
    int size = token::Size(token::EMPTY);     // the token's bytes

    bool isHeading() const { return kind == token::HEADING; }
    // A value that does not depend on the position computed.
    bool isFixed() const { return kind == token::VARIABLE || kind == token::INTERSECTION || kind == token::NUMBER; }
};

// A keyword with its argument slots, each slot one operand token.
struct KeywordCall {
    keyword::Code code = keyword::Code::Grow;
    int slotCount = 0;
    std::array<int, keyword::MAX_START_VALUES> slots{};  // where each slot's token starts
    int end = 0;                                         // the first byte after the last slot
    int slot(int index) const { return slots[std::size_t(index)]; }
};

// The clause of a part: "for" or "except" and where its names lie in the source text.
struct Clause {
    std::uint8_t kind = CLAUSE_NONE;
    int first = 0;
    int last = 0;
};

class RecordReader {
public:
    RecordReader(const model::TextHeap& heap, model::TextRef record) : heap_(&heap), record_(record) {}

    bool exists() const { return record_ != model::EMPTY_TEXT; }
    model::TextRef ref() const { return record_; }
    int length() const { return heap_->length(record_); }
    std::uint8_t at(int position) const { return heap_->byte(record_, position); }
    std::uint8_t state() const { return at(layout::STATE); }
    std::uint8_t highestKeyword() const { return at(layout::HIGHEST_KEYWORD); }
    model::TextRef source() const { return heap_->word(record_, layout::SOURCE); }

    // ----- parts -----

    // visit(part) for each part in order, until it returns false.
    template <typename Visit>
    void forEachPart(Visit visit) const {
        ForEachPart(*heap_, record_, visit);
    }
    static int Expression(int part) { return part + layout::PART_EXPRESSION; }
    // The "@Start" part gives values to positions before the line's first counting position only.
    bool isStartPart(int part) const { return at(Expression(part)) == keyword::START; }
    std::uint8_t partClass(int part) const { return at(part + layout::PART_CLASS); }
    Clause clause(int part) const {
        return {at(part + layout::PART_CLAUSE), at(part + layout::PART_CLAUSE_START),
                at(part + layout::PART_CLAUSE_END)};
    }

    // ----- operands -----

    Operand operand(int position) const {
        Operand operand;
        operand.kind = at(position);
        operand.size = token::Size(operand.kind);
        switch (operand.kind) {
            case token::HEADING:
            case token::VARIABLE:
                operand.negative = at(position + 1) != 0;
                operand.number = at(position + 2);
                break;
            case token::INTERSECTION:
                operand.negative = at(position + 1) != 0;
                operand.row = at(position + 2);
                operand.column = at(position + 3);
                break;
            case token::NUMBER: operand.negative = at(position + 1) != 0; break;
            case token::LIST: operand.list = heap_->word(record_, position + 1); break;
            default: break;  // an unknown name or an empty slot: nothing more to read
        }
        return operand;
    }
    // A number token's value and the format it was written in (a percent for "5%").
    decimal::Decimal number(int position) const {
        decimal::Decimal value;
        for (int i = 0; i < 8; ++i) value.bytes[std::size_t(i)] = at(position + 2 + i);
        return value;
    }
    decimal::FormatCode numberFormat(int position) const { return at(position + 10); }

    // A list operand's members, the lines it names in order.
    int memberCount(model::TextRef list) const {
        return list == model::EMPTY_TEXT ? 0 : heap_->byte(list, MEMBERS_COUNT);
    }
    int member(model::TextRef list, int index) const { return heap_->byte(list, MEMBERS_FIRST + index); }

    // ----- keywords -----

    KeywordCall call(int position) const {
        KeywordCall call;
        call.code = keyword::Code(at(position));
        const bool start = call.code == keyword::Code::Start;
        call.slotCount = start ? at(position + 1) : keyword::Slots(at(position));
        assert(call.slotCount <= keyword::MAX_START_VALUES);
        int slot = position + (start ? 2 : 1);
        for (int i = 0; i < call.slotCount; ++i) {
            call.slots[std::size_t(i)] = slot;
            slot += token::Size(at(slot));
        }
        call.end = slot;
        return call;
    }

    // Where the "@Start" part holds the start value for a position before the line's first
    // counting position (0 one before it takes the last value, -1 the one before that); 0 when
    // it gives that position none.
    int startValueSlot(int position) const {
        int found = 0;
        forEachPart([&](int part) {
            if (!isStartPart(part)) return true;
            const KeywordCall start = call(Expression(part));
            const int index = start.slotCount + position;
            if (index >= 1 && index <= start.slotCount) found = start.slot(index - 1);
            return false;
        });
        return found;
    }

private:
    const model::TextHeap* heap_;
    model::TextRef record_;
};

}  // namespace formula
