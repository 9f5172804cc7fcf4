#pragma once
// The compiled form of a row or column formula, as it lies in the text heap, and the constants
// of the formula language that the compiler, the evaluator and recalculation share.
#include <cstdint>

#include "formula/Axis.h"
#include "model/Memory.h"

namespace formula {

// Token classes: the first byte of an operand in the expression bytes (all up to 32).
namespace token {
inline constexpr std::uint8_t UNKNOWN = 0;
inline constexpr std::uint8_t HEADING = 1;
inline constexpr std::uint8_t VARIABLE = 2;
inline constexpr std::uint8_t INTERSECTION = 3;
inline constexpr std::uint8_t NUMBER = 4;
inline constexpr std::uint8_t LIST = 5;
inline constexpr std::uint8_t EMPTY = 32;

inline constexpr int Size(std::uint8_t kind) { return kind == INTERSECTION ? 4 : kind == NUMBER ? 11 : 3; }
}  // namespace token

// Keyword codes, above every delimiter character.
namespace keyword {
inline constexpr std::uint8_t NONE = 0x80;
inline constexpr std::uint8_t START = 0x81;
inline constexpr std::uint8_t GROW = 0x82;
inline constexpr std::uint8_t PAYMENT = 0x83;
inline constexpr std::uint8_t PREV = 0x84;
inline constexpr std::uint8_t TOTAL = 0x85;
inline constexpr std::uint8_t AVG = 0x86;
inline constexpr std::uint8_t MIN = 0x87;
inline constexpr std::uint8_t MAX = 0x88;
inline constexpr std::uint8_t NPV = 0x89;
inline constexpr std::uint8_t FV = 0x8a;
inline constexpr std::uint8_t CUM = 0x8b;
inline constexpr int MAX_START_VALUES = 5;

inline constexpr bool IsKeyword(std::uint8_t byte) { return byte >= START && byte <= CUM; }

// The names a formula writes keywords by; the first name of a code is its short one.
struct Name {
    const char* name;
    std::uint8_t code;
};
inline constexpr Name NAMES[] = {
    {"@Start", START}, {"@Grow", GROW}, {"@Payment", PAYMENT}, {"@Prev", PREV}, {"@Previous", PREV}, {"@Total", TOTAL},
    {"@Tot", TOTAL},   {"@Avg", AVG},   {"@Average", AVG},     {"@Min", MIN},   {"@Minimum", MIN},   {"@Max", MAX},
    {"@Maximum", MAX}, {"@NPV", NPV},   {"@FV", FV},           {"@Cum", CUM},
};
inline constexpr const char* NameOf(std::uint8_t code) {
    for (const Name& name : NAMES)
        if (name.code == code) return name.name;
    return "";
}
inline constexpr bool TakesList(std::uint8_t code) { return code >= TOTAL && code <= MAX; }
// Keywords that walk along the formula's own line.
inline constexpr bool Walks(std::uint8_t code) {
    return code == GROW || code == CUM || code == PREV || code == FV || code == PAYMENT;
}
// The argument slots a keyword's bytes hold (for "@Start" the count byte says).
inline constexpr int Slots(std::uint8_t code) {
    switch (code) {
        case PAYMENT: return 3;
        case PREV:
        case NPV:
        case FV: return 2;
        default: return 1;
    }
}
}  // namespace keyword

// The layout of a formula record and of each of its parts.
namespace layout {
inline constexpr int LENGTH = 0;
inline constexpr int BACKUP = 1;
inline constexpr int SOURCE = 3;
inline constexpr int COMPILE_COUNT = 5;
inline constexpr int HIGHEST_KEYWORD = 6;
inline constexpr int STATE = 7;
inline constexpr int FIRST_PART = 8;
inline constexpr int LAST_POSITION = 255;

inline constexpr int PART_NEXT = 0;
inline constexpr int PART_CLAUSE = 1;
inline constexpr int PART_CLAUSE_START = 2;
inline constexpr int PART_CLAUSE_END = 3;
inline constexpr int PART_CLASS = 4;
inline constexpr int PART_EXPRESSION = 5;
}  // namespace layout

// Part classes: byte PART_CLASS of a part, the largest class folded into it. Delimiters fold
// as their character codes and keywords as their own classes, so the class says what kind of
// result the part gives. Where a row formula and a column formula both compute a cell, the
// higher class wins (rows win ties).
namespace part_class {
inline constexpr std::uint8_t START_VALUES = 0;    // "@Start": never chosen to compute a cell
inline constexpr std::uint8_t SINGLE = 20;         // nothing folded: one operand, "@Grow", "@Payment"
inline constexpr std::uint8_t PREVIOUS = 30;       // "@Prev"
inline constexpr std::uint8_t RUNNING = 40;        // "@FV", "@Cum", "(": no "@Total" across it
inline constexpr std::uint8_t PARENTHESES = 41;    // ")"
inline constexpr std::uint8_t PRODUCT = 42;        // "*"
inline constexpr std::uint8_t SUM = 43;            // "+", "-", "@Total", "@Avg"
inline constexpr std::uint8_t RATIO = 47;          // "/": a ratio is never divided across
inline constexpr std::uint8_t EXTREME = 50;        // "@Min", "@Max"
inline constexpr std::uint8_t PRESENT_VALUE = 60;  // "@NPV"
}  // namespace part_class

namespace state {
inline constexpr std::uint8_t COMPILED = 0;
inline constexpr std::uint8_t USES_LIST = 1;
inline constexpr std::uint8_t UNKNOWN = 2;
inline constexpr std::uint8_t UNKNOWN_REPORTED = 3;
inline constexpr std::uint8_t ERROR = 4;
inline constexpr std::uint8_t ERROR_REPORTED = 5;
}  // namespace state

inline constexpr std::uint8_t CLAUSE_NONE = 0;
inline constexpr std::uint8_t CLAUSE_FOR = 1;
inline constexpr std::uint8_t CLAUSE_EXCEPT = 2;

// Kinds of the pairs in a dependents list: who refers to the list's owner, and how.
namespace pair {
inline constexpr std::uint8_t HEADING = 0;
inline constexpr std::uint8_t LIST_MEMBER = 1;
inline constexpr std::uint8_t WALKS_OWN_LINE = 3;
inline constexpr std::uint8_t INTERSECTION = 6;
inline constexpr std::uint8_t ROW_VARIABLE = 7;
inline constexpr std::uint8_t COLUMN_VARIABLE = 8;
}  // namespace pair

// A dependents list: length byte, backup link, one spare byte, then (kind, number) pairs.
inline constexpr int LIST_FIRST_PAIR = 4;
inline constexpr int LIST_EMPTY_LENGTH = 3;
inline constexpr int LIST_FULL_LENGTH = 254;

// A list operand's record: length byte, the member count, then the members in order (the
// count is kept apart from the length so that a record is never too small to be released).
inline constexpr int MEMBERS_COUNT = 1;
inline constexpr int MEMBERS_FIRST = 2;
inline constexpr int MEMBERS_MIN_LENGTH = 3;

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

// Where a keyword's argument slot starts, the slots from `firstSlot` on being one token each.
inline int SlotPosition(const model::TextHeap& heap, model::TextRef record, int firstSlot, int slot) {
    int at = firstSlot;
    for (int s = 0; s < slot; ++s) at += token::Size(heap.byte(record, at));
    return at;
}

// Reading a record byte by byte through the text heap.
class RecordView {
public:
    RecordView(const model::TextHeap& heap, model::TextRef record) : heap_(heap), record_(record) {}
    bool exists() const { return record_ != model::EMPTY_TEXT; }
    std::uint8_t at(int position) const { return heap_.byte(record_, position); }
    std::uint16_t word(int position) const { return heap_.word(record_, position); }
    std::uint8_t state() const { return at(layout::STATE); }
    std::uint8_t highestKeyword() const { return at(layout::HIGHEST_KEYWORD); }
    model::TextRef ref() const { return record_; }

private:
    const model::TextHeap& heap_;
    model::TextRef record_;
};

}  // namespace formula
