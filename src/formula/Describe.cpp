/*
 * Turns a compiled record into readable text, such as "part 1 class '+' for 2-5: R3 signed; part 2
 * class 12: VARIABLE 4". Describe handles the empty record and hands the rest to a Describer,
 * which walks the parts and decodes each item by its first byte. The heap is only read. The axis
 * has to be that of the formula, since a heading operand stores just a number.
 */
#include "formula/Describe.h"

#include "decimal/NumberFormat.h"

namespace formula {
namespace {

// A number as it was written, with its percent sign.
std::string NumberText(const decimal::Decimal& value, decimal::FormatCode format) {
    // The percent sign comes from a format bit; the value itself is not scaled here.
    const std::string text = decimal::plainText(value);
    return (format & decimal::FORMAT_PERCENT) != 0 ? text + "%" : text;
}

class Describer {
public:
    Describer(const model::TextHeap& heap, model::TextRef record, Axis axis)
        : heap_(heap), record_(record), axis_(axis) {}

    std::string run() {
        std::string text;
        int number = 0;
        ForEachPart(heap_, record_, [&](int part) {
            if (number > 0) text += "; ";
            text += describePart(++number, part);
            return true;
        });
        return text;
    }

private:
    std::uint8_t at(int position) const { return heap_.byte(record_, position); }
    std::string line(int number) const { return (axis_ == Axis::Row ? "R" : "C") + std::to_string(number); }

    std::string describePart(int number, int part) {
        // Classes 40 to 47 are shown as their character, so 43 gives '+', while 48 is printed as a
        // number.
        const int partClass = at(part + layout::PART_CLASS);
        std::string text = "part " + std::to_string(number) + " class ";
        text +=
            partClass >= 40 && partClass <= 47 ? std::string("'") + char(partClass) + "'" : std::to_string(partClass);
        const std::uint8_t clause = at(part + layout::PART_CLAUSE);
        if (clause != CLAUSE_NONE)
            text += std::string(clause == CLAUSE_FOR ? " for " : " except ") +
                    std::to_string(at(part + layout::PART_CLAUSE_START)) + "-" +
                    std::to_string(at(part + layout::PART_CLAUSE_END));
        text += ":";
        const int length = heap_.length(record_);
        for (int position = part + layout::PART_EXPRESSION; position <= length;) {
            const std::uint8_t byte = at(position);
            // Only the first byte of an item is tested. Operands are stepped over whole, so a
            // number or heading byte equal to ';' inside one doesn't end the part.
            if (byte == ';') break;
            text += " ";
            // Keywords are tested first, because the next test would print any code above
            // token::EMPTY as a plain character.
            if (keyword::IsKeyword(byte)) {
                text += describeKeyword(position);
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

    // Advances the caller's position past the keyword and its slots, which describePart relies on
    // to find the next item. START carries its slot count in the byte after the code, so its
    // operands begin two bytes on; other keywords have a fixed count and begin one byte on.
    std::string describeKeyword(int& position) {
        const std::uint8_t code = at(position);
        const int slots = code == keyword::START ? at(position + 1) : keyword::Slots(code);
        position += code == keyword::START ? 2 : 1;
        std::string text = std::string(keyword::NameOf(code)) + "[";
        for (int slot = 0; slot < slots; ++slot) {
            text += (slot > 0 ? ", " : "") + describeToken(position);
            position += token::Size(at(position));
        }
        return text + "]";
    }

    // Leaves the position alone; callers step on by token::Size. The byte after the kind is the
    // sign, except in a LIST, where the list reference starts there, so that case ignores sign.
    std::string describeToken(int position) const {
        const std::uint8_t kind = at(position);
        const std::string sign = at(position + 1) != 0 ? " signed" : "";
        switch (kind) {
            case token::HEADING: return line(at(position + 2)) + sign;
            case token::VARIABLE: return "VARIABLE " + std::to_string(at(position + 2)) + sign;
            case token::INTERSECTION:
                // Always the row first, then the column, whichever axis the formula belongs to.
                return "R" + std::to_string(at(position + 2)) + " IN C" + std::to_string(at(position + 3)) + sign;
            case token::NUMBER: {
                decimal::Decimal value;
                // Eight value bytes follow the kind and sign, then the format byte at offset 10,
                // making 11 bytes in all.
                for (int i = 0; i < 8; ++i) value.bytes[std::size_t(i)] = at(position + 2 + i);
                return "NUMBER " + NumberText(value, at(position + 10)) + sign;
            }
            case token::LIST: return "LIST(" + listMembers(heap_.word(record_, position + 1)) + ")";
            case token::EMPTY: return "EMPTY";
            default: return "UNKNOWN";
        }
    }

    // The list holds a count byte and then one byte per member, each a line on the formula's own
    // axis. An empty reference counts as no members and prints as "LIST()".
    std::string listMembers(model::TextRef list) const {
        std::string text;
        const int count = list == model::EMPTY_TEXT ? 0 : heap_.byte(list, MEMBERS_COUNT);
        for (int i = 0; i < count; ++i) text += (i > 0 ? ", " : "") + line(heap_.byte(list, MEMBERS_FIRST + i));
        return text;
    }

    const model::TextHeap& heap_;
    model::TextRef record_;
    Axis axis_;
};

}  // namespace

std::string Describe(const model::TextHeap& heap, model::TextRef record, Axis axis) {
    if (record == model::EMPTY_TEXT) return "";
    return Describer(heap, record, axis).run();
}

}  // namespace formula
