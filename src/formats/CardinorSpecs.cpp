/*
 * Interprets the texts typed on the form design. A SearchSpec turns them into one optional
 * condition per field, by position; Matches tests a form against these, and IndexKeyFor tells
 * whether the index can supply the candidates. ParseTabuSpec reads each mark into a Mark, gathers
 * fields in a TabuSpec and tallies in MarkCounts, and checks the rules last, when all marks are
 * known. DatePartForms gives the texts to look up for a mark with a date part.
 */
#include "formats/CardinorSpecs.h"

#include <algorithm>
#include <cctype>

#include "charset/Folding.h"
#include "decimal/NumberFormat.h"
#include "model/Worksheet.h"

namespace formats::cardinor {
namespace {

std::string Folded(std::string_view text) {
    std::string folded(model::Trim(text));
    for (char& c : folded) c = char(charset::FoldCharacter(static_cast<std::uint8_t>(c)));
    return folded;
}

bool IsNumber(std::string_view text) {
    return !text.empty() && !decimal::parseDecimal(text).isError() && !decimal::parseDecimal(text).isBlank();
}

// -1, 0 or 1 as a is less than, equal to or greater than b.
int CompareNumbers(std::string_view a, std::string_view b, decimal::DecimalStack& stack) {
    // Clears whatever an earlier comparison left, as one stack is shared by all forms; the sign of
    // a - b then gives the order.
    stack.resetStack();
    stack.pushDecimal(decimal::parseDecimal(a), 0);
    stack.pushDecimal(decimal::parseDecimal(b), 0);
    stack.subtractTop();
    decimal::Decimal difference;
    stack.storeAndPop(difference);
    if (difference.isZero()) return 0;
    return difference.isNegative() ? -1 : 1;
}

// "10" against "9" is greater as numbers but would be less as texts. An empty field is no number,
// so it compares as a text and comes before any value that is not empty.
int Compare(std::string_view field, std::string_view value, decimal::DecimalStack& stack) {
    if (IsNumber(field) && IsNumber(value)) return CompareNumbers(field, value, stack);
    const std::string a = Folded(field), b = Folded(value);
    return a < b ? -1 : a == b ? 0 : 1;
}

// Both texts must be used up together, so a pattern without ".." has to cover the whole field. A
// single "." stands for itself.
bool MatchFrom(std::string_view pattern, std::string_view text) {
    while (!pattern.empty()) {
        if (pattern.starts_with("..")) {
            pattern.remove_prefix(2);
            // Tries every rest of the text, the empty one included, which lets a closing ".."
            // match: for "A.." and "ABC" the loop succeeds at skip 2, where nothing is left. For
            // "A..C" it succeeds at skip 1.
            for (std::size_t skip = 0; skip <= text.size(); ++skip)
                if (MatchFrom(pattern, text.substr(skip))) return true;
            return false;
        }
        if (text.empty() || (pattern[0] != '?' && pattern[0] != text[0])) return false;
        pattern.remove_prefix(1);
        text.remove_prefix(1);
    }
    return text.empty();
}

std::optional<DatePart> DatePartOf(char letter) {
    switch (letter) {
        case 'D': return DatePart::Day;
        case 'M': return DatePart::Month;
        case 'Y': return DatePart::Year;
        default: return std::nullopt;
    }
}

// One field's mark. `axis` is 'R' or 'C' for a row or column mark, `valueMark` for RV and CV.
struct Mark {
    char axis = 0;
    bool value = false;
    bool plainValue = false;
    DatePart part = DatePart::None;
    bool badDate = false;
    bool secondDate = false;
};

// Text that is none of the known marks leaves the axis 0 and plainValue false, and ParseTabuSpec
// then takes nothing from it.
Mark ReadMark(std::string_view text) {
    Mark mark;
    const std::string typed = Folded(text);
    if (typed == "V") mark.plainValue = true;
    if (typed == "R" || typed == "C" || typed == "RV" || typed == "CV") {
        mark.axis = typed[0];
        mark.value = typed.size() == 2;
    }
    // A date mark: R or C, then "-" and a part, once or twice.
    if ((typed[0] == 'R' || typed[0] == 'C') && typed.size() >= 3 && typed[1] == '-') {
        mark.axis = typed[0];
        const std::string_view rest = std::string_view(typed).substr(2);
        const std::size_t dashes = std::size_t(std::count(typed.begin(), typed.end(), '-'));
        // "R-M" and "R--M" both give the month. "R-X" has no known part and is a bad date.
        const bool oneDash = typed.size() == 3 && dashes == 1;
        const bool twoDashes = typed.size() == 4 && dashes == 2;
        const auto part = rest.empty() ? std::nullopt : DatePartOf(rest.back());
        if ((!oneDash && !twoDashes) || !part) mark.badDate = true;
        mark.part = part.value_or(DatePart::None);
        // "R-M-D" asks for two parts. It is reported as more than one row, not as an invalid date,
        // so badDate is cleared again and the second part is counted in TakeLineMark.
        mark.secondDate = typed.size() > 4 && dashes >= 2;
        if (mark.secondDate) mark.badDate = false;
    }
    return mark;
}

}  // namespace

bool TextMatches(std::string_view pattern, std::string_view text) { return MatchFrom(Folded(pattern), Folded(text)); }

SearchSpec::SearchSpec(const std::vector<std::string>& conditions) {
    for (const std::string& typed : conditions) {
        std::string_view text = model::Trim(typed);
        if (text.empty()) {
            // A blank text still takes a place, since conditions and form fields are paired by
            // position.
            conditions_.emplace_back();
            continue;
        }
        Condition condition;
        // A "/" alone leaves an empty pattern, which matches only a blank field; negated, it
        // chooses the forms where the field is filled in.
        if (text.starts_with('/')) {
            condition.negated = true;
            text = model::Trim(text.substr(1));
        }
        if (!text.empty() && (text[0] == '<' || text[0] == '=' || text[0] == '>')) {
            while (!text.empty()) {
                // The search starts after the relation sign, and the last word ends with the text.
                // ">10 <20" gives '>' with "10", then '<' with "20".
                const std::size_t end = std::min(text.find(' ', 1), text.size());
                const std::string_view word = text.substr(0, end);
                condition.comparisons.push_back({word[0], std::string(model::Trim(word.substr(1)))});
                text = model::Trim(text.substr(end));
            }
        } else {
            condition.pattern = std::string(text);
        }
        conditions_.push_back(condition);
    }
}

bool SearchSpec::Holds(const Condition& condition, std::string_view field, decimal::DecimalStack& stack) {
    bool holds = true;
    if (condition.comparisons.empty()) {
        holds = TextMatches(condition.pattern, field);
    } else {
        for (const Comparison& comparison : condition.comparisons) {
            const int order = Compare(field, comparison.value, stack);
            const bool ok = comparison.relation == '<'   ? order < 0
                            : comparison.relation == '>' ? order > 0
                                                         : order == 0;
            holds = holds && ok;
        }
    }
    // The negation applies to the comparisons as a whole: "/>10 <20" fails for 15 and holds for 10
    // and for 25.
    return holds != condition.negated;
}

bool SearchSpec::Matches(const std::vector<std::string>& fields, decimal::DecimalStack& stack) const {
    for (std::size_t f = 0; f < conditions_.size(); ++f) {
        if (!conditions_[f]) continue;
        // A field the form lacks counts as empty, so its condition is still tested.
        const std::string_view field = f < fields.size() ? std::string_view(fields[f]) : std::string_view();
        if (!Holds(*conditions_[f], field, stack)) return false;
    }
    return true;
}

// The index finds equal keys only, which rules out negated conditions and wildcards. Comparisons
// are ruled out too, even "=": they can hold for numbers written differently, such as 5 and 5.0,
// whose keys differ.
std::optional<IndexKey> SearchSpec::IndexKeyFor(int indexedField) const {
    if (indexedField < 0 || std::size_t(indexedField) >= conditions_.size()) return std::nullopt;
    const auto& condition = conditions_[std::size_t(indexedField)];
    if (!condition || condition->negated || !condition->comparisons.empty()) return std::nullopt;
    if (condition->pattern.find("..") != std::string::npos || condition->pattern.find('?') != std::string::npos)
        return std::nullopt;
    return KeyOf(model::Trim(condition->pattern));
}

namespace {

// The spec keeps only the last R and the last C field, so these tallies are what shows that there
// were several.
struct MarkCounts {
    int rows = 0;
    int columns = 0;
    int rowDates = 0;
    int columnDates = 0;
    bool badDate = false;
};

// One line mark (R or C, maybe with a date part) added to the marks read so far.
void TakeLineMark(const Mark& mark, int field, TabuSpec& spec, MarkCounts& counts) {
    // A mark with one date part adds 1 to the date count and one with a second part adds 2, which
    // is enough for BrokenRule to refuse it.
    const bool row = mark.axis == 'R';
    (row ? counts.rows : counts.columns) += 1;
    (row ? spec.rowField : spec.columnField) = field;
    (row ? spec.rowPart : spec.columnPart) = mark.part;
    (row ? counts.rowDates : counts.columnDates) += (mark.part != DatePart::None ? 1 : 0) + (mark.secondDate ? 1 : 0);
}

// Gives the first broken rule, or an empty code: missing marks come first, then surplus ones, then
// bad dates. RV marks stand in for R and V together, so they still need a C; CV marks likewise
// need an R.
message::Code BrokenRule(const TabuSpec& spec, const MarkCounts& counts) {
    using message::Message;
    const bool rowValues = !spec.rowValueFields.empty(), columnValues = !spec.columnValueFields.empty();
    if (counts.rows == 0 && !rowValues) return Message::EnterRowOnSpec;
    if (counts.columns == 0 && !columnValues) return Message::EnterColumnOnSpec;
    if (spec.valueField < 0 && !rowValues && !columnValues) return Message::EnterVariableOnSpec;
    // RV and CV cannot be combined, nor can RV and R, because the row would then be named in two
    // ways.
    if (counts.rows > 1 || (counts.rows > 0 && rowValues) || (rowValues && columnValues) || counts.rowDates > 1)
        return Message::EnterOneRow;
    if (counts.columns > 1 || (counts.columns > 0 && columnValues) || counts.columnDates > 1)
        return Message::EnterOneColumn;
    if (counts.badDate) return Message::InvalidDate;
    return {};
}

}  // namespace

message::Code ParseTabuSpec(const std::vector<std::string>& marks, TabuSpec& spec) {
    // Marks of an earlier call are dropped. The spec is filled in even when a rule is broken, so
    // it is fit for use only after an empty code.
    spec = TabuSpec{};
    MarkCounts counts;
    for (std::size_t f = 0; f < marks.size(); ++f) {
        if (model::Trim(marks[f]).empty()) continue;
        const Mark mark = ReadMark(marks[f]);
        const int field = int(f);
        counts.badDate = counts.badDate || mark.badDate;
        if (mark.plainValue) spec.valueField = field;
        if (mark.axis != 0 && mark.value)
            (mark.axis == 'R' ? spec.rowValueFields : spec.columnValueFields).push_back(field);
        if (mark.axis != 0 && !mark.value) TakeLineMark(mark, field, spec, counts);
    }
    return BrokenRule(spec, counts);
}

std::vector<std::string> DatePartForms(std::string_view date, DatePart part,
                                       const std::array<std::string, 12>& months) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : model::Trim(date)) {
        if (c == '/' || c == '-' || c == '.') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    // No separator follows the last piece, so it is added here. "3/07/85" gives "3", "07" and
    // "85".
    pieces.push_back(piece);
    const std::size_t index = part == DatePart::Month ? 0 : part == DatePart::Day ? 1 : 2;
    // Also keeps empty pieces, as in "3//85", from otherZero, which reads the first character.
    if (part == DatePart::None || index >= pieces.size() || pieces[index].empty()) return {};
    const std::string& written = pieces[index];
    const auto otherZero = [](const std::string& text) {
        if (text.size() == 1) return "0" + text;
        return text[0] == '0' ? text.substr(1) : text;
    };
    // "85" gives "85" and then "1985".
    if (part == DatePart::Year) return {written, "19" + written};
    std::vector<std::string> forms;
    if (part == DatePart::Month) {
        const bool digits = std::all_of(written.begin(), written.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The limit of two digits keeps std::stoi within range; a month written in letters gets
        // number 0 and is looked up as written.
        const int number = digits && written.size() <= 2 ? std::stoi(written) : 0;
        if (number >= 1 && number <= 12) forms.push_back(months[std::size_t(number - 1)]);
    }
    forms.push_back(written);
    // "7" also gives "07", and "07" also gives "7"; "12" stays the same and is not listed twice.
    if (const std::string other = otherZero(written); other != written) forms.push_back(other);
    return forms;
}

}  // namespace formats::cardinor
