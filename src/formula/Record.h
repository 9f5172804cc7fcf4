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

// Keyword codes, above every delimiter character. A keyword is added here, in NAMES, in the
// compiler's rules, and in the evaluator's and the workbook translator's switches over Code,
// which do not compile until they name it.
namespace keyword {
enum class Code : std::uint8_t {
    Start = 0x81,
    Grow = 0x82,
    Payment = 0x83,
    Prev = 0x84,
    Total = 0x85,
    Avg = 0x86,
    Min = 0x87,
    Max = 0x88,
    Npv = 0x89,
    Fv = 0x8a,
    Cum = 0x8b,
};
inline constexpr std::uint8_t NONE = 0x80;
inline constexpr std::uint8_t START = std::uint8_t(Code::Start);
inline constexpr std::uint8_t GROW = std::uint8_t(Code::Grow);
inline constexpr std::uint8_t PAYMENT = std::uint8_t(Code::Payment);
inline constexpr std::uint8_t PREV = std::uint8_t(Code::Prev);
inline constexpr std::uint8_t TOTAL = std::uint8_t(Code::Total);
inline constexpr std::uint8_t AVG = std::uint8_t(Code::Avg);
inline constexpr std::uint8_t MIN = std::uint8_t(Code::Min);
inline constexpr std::uint8_t MAX = std::uint8_t(Code::Max);
inline constexpr std::uint8_t NPV = std::uint8_t(Code::Npv);
inline constexpr std::uint8_t FV = std::uint8_t(Code::Fv);
inline constexpr std::uint8_t CUM = std::uint8_t(Code::Cum);
inline constexpr std::uint8_t LAST = CUM;
inline constexpr int MAX_START_VALUES = 5;

inline constexpr bool IsKeyword(std::uint8_t byte) { return byte >= START && byte <= LAST; }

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

}  // namespace formula
