#pragma once
// The two specs of the Cardinor import, typed on the form design: the Search Spec, whose field
// conditions choose the forms, and the Tabu Spec, whose marks say which fields name the row and
// the column and which hold the values.
//
// A condition is, after an optional leading "/" that negates it: one or more comparisons ("<",
// "=" or ">" and a value) separated by blanks, all of which must hold (">10 <20" is a range); or a
// text the field must match, where ".." stands for any run of characters and "?" for any one.
// Values compare as numbers when both sides are numbers, otherwise as texts; letters are compared
// without regard to case, and blanks at both ends of a field do not count.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decimal/Decimal.h"
#include "formats/CardinorFile.h"
#include "message/Messages.h"

namespace formats::cardinor {

bool TextMatches(std::string_view pattern, std::string_view text);

class SearchSpec {
public:
    explicit SearchSpec(const std::vector<std::string>& conditions);

    bool Matches(const std::vector<std::string>& fields, decimal::DecimalStack& stack) const;
    // The index key to read the forms by, when the indexed field's condition is a plain text.
    std::optional<IndexKey> IndexKeyFor(int indexedField) const;

private:
    struct Comparison {
        char relation = '=';
        std::string value;
    };
    struct Condition {
        bool negated = false;
        std::vector<Comparison> comparisons;  // empty: a text to match
        std::string pattern;
    };
    static bool Holds(const Condition& condition, std::string_view field, decimal::DecimalStack& stack);

    std::vector<std::optional<Condition>> conditions_;
};

enum class DatePart { None, Day, Month, Year };

struct TabuSpec {
    int rowField = -1;  // R: its content names the row
    DatePart rowPart = DatePart::None;
    int columnField = -1;  // C: its content names the column
    DatePart columnPart = DatePart::None;
    int valueField = -1;                 // V: its content is the value
    std::vector<int> rowValueFields;     // RV: the field's name is a row heading, its content the value
    std::vector<int> columnValueFields;  // CV: likewise for columns
};

// Reads the marks typed into the fields; a mark that breaks a rule gives its message.
message::Code ParseTabuSpec(const std::vector<std::string>& marks, TabuSpec& spec);

// The written forms of a date's part to look up in turn: a day as written, then without its
// leading zero (or with "0" put in front); a month by its name, then its number in those two forms;
// a year as written, then with "19" in front. Dates are written month/day/year.
std::vector<std::string> DatePartForms(std::string_view date, DatePart part, const std::array<std::string, 12>& months);

}  // namespace formats::cardinor
