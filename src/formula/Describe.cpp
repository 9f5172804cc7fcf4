/*
 * Turns a compiled record into one line of text by walking its bytes in stored order. Each part
 * yields its class and clause, then its expression, where the record reader decodes keyword calls
 * and operand tokens and other bytes print as characters. Nothing is evaluated, and the heap is
 * only read.
 */
#include "formula/Describe.h"

#include "decimal/NumberFormat.h"
#include "formula/RecordReader.h"

namespace formula {
namespace {

// A number as it was written, with its percent sign.
std::string NumberText(const decimal::Decimal& value, decimal::FormatCode format) {
    // The value is not divided by 100 here: a stored 10 with the percent flag prints as 10%, while
    // the evaluator scales it when pushing.
    const std::string text = decimal::plainText(value);
    return (format & decimal::FORMAT_PERCENT) != 0 ? text + "%" : text;
}

class Describer {
public:
    Describer(const model::TextHeap& heap, model::TextRef record, Axis axis) : record_(heap, record), axis_(axis) {}

    std::string run() {
        std::string text;
        int number = 0;
        record_.forEachPart([&](int part) {
            if (number > 0) text += "; ";
            text += describePart(++number, part);
            // True keeps the walk going; false would stop after this part.
            return true;
        });
        return text;
    }

private:
    // Headings are stored as bare numbers, so the caller's axis decides the letter: 3 gives R3 in
    // a row formula, C3 in a column formula.
    std::string line(int number) const { return (axis_ == Axis::Row ? "R" : "C") + std::to_string(number); }

    std::string describePart(int number, int part) {
        const int partClass = record_.partClass(part);
        std::string text = "part " + std::to_string(number) + " class ";
        text +=
            partClass >= 40 && partClass <= 47 ? std::string("'") + char(partClass) + "'" : std::to_string(partClass);
        const Clause clause = record_.clause(part);
        if (clause.kind != CLAUSE_NONE)
            text += std::string(clause.kind == CLAUSE_FOR ? " for " : " except ") + std::to_string(clause.first) + "-" +
                    std::to_string(clause.last);
        text += ":";
        const int length = record_.length();
        // Each branch must move past its whole item, so that a data byte inside a token is never
        // taken for the ';' that ends the part.
        for (int position = RecordReader::Expression(part); position <= length;) {
            const std::uint8_t byte = record_.at(position);
            if (byte == ';') break;
            text += " ";
            // Tested first because keyword codes also lie above token::EMPTY and would otherwise
            // print as raw characters.
            if (keyword::IsKeyword(byte)) {
                const KeywordCall call = record_.call(position);
                text += describeKeyword(call);
                position = call.end;
            } else if (byte > token::EMPTY) {
                text += char(byte);
                ++position;
            } else {
                text += describeToken(position);
                position += token::Size(byte);
            }
        }
        return text;
    }

    std::string describeKeyword(const KeywordCall& call) const {
        std::string text = std::string(keyword::NameOf(std::uint8_t(call.code))) + "[";
        // Empty slots are printed too, so an argument's place in the brackets is its slot number.
        for (int slot = 0; slot < call.slotCount; ++slot)
            text += (slot > 0 ? ", " : "") + describeToken(call.slot(slot));
        return text + "]";
    }

    std::string describeToken(int position) const {
        const Operand operand = record_.operand(position);
        // Only the token's own flag shows here; a minus between operands is a separate byte of the
        // expression.
        const std::string sign = operand.negative ? " signed" : "";
        switch (operand.kind) {
            case token::HEADING: return line(operand.number) + sign;
            case token::VARIABLE: return "VARIABLE " + std::to_string(operand.number) + sign;
            case token::INTERSECTION:
                return "R" + std::to_string(operand.row) + " IN C" + std::to_string(operand.column) + sign;
            case token::NUMBER:
                return "NUMBER " + NumberText(record_.number(position), record_.numberFormat(position)) + sign;
            case token::LIST: return "LIST(" + listMembers(operand.list) + ")";
            case token::EMPTY: return "EMPTY";
            default: return "UNKNOWN";
        }
    }

    std::string listMembers(model::TextRef list) const {
        std::string text;
        for (int i = 0; i < record_.memberCount(list); ++i) text += (i > 0 ? ", " : "") + line(record_.member(list, i));
        return text;
    }

    RecordReader record_;
    Axis axis_;
};

}  // namespace

std::string Describe(const model::TextHeap& heap, model::TextRef record, Axis axis) {
    // Returns before a reader is built on a record that does not exist.
    if (record == model::EMPTY_TEXT) return "";
    return Describer(heap, record, axis).run();
}

}  // namespace formula
