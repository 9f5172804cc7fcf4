/*
 * Checks the two specs that steer an import, and the date forms that go with them. Tables of cases
 * show which field texts a search condition takes and which message a faulty set of marks gives.
 * Further tests cover when a condition can be looked up in the index, which field numbers the
 * marks leave in the spec, and in what order the forms of a date part are tried.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/CardinorSpecs.h"

namespace {

using namespace formats::cardinor;
using message::Message;

struct ConditionCase {
    const char* condition;
    const char* field;
    bool matches;
};

TEST(SearchSpec, ConditionsOfEveryKind) {
    // Where both sides are numbers they compare as numbers: "=75" takes "75.00", and ">9" takes
    // "10", which as text would sort before "9". Two comparisons in one condition must both hold,
    // and a leading slash turns round the whole condition, so "/>10 <20" takes 25.
    const ConditionCase cases[] = {
        {"Boston", "boston", true},
        {"Boston", "Boston Common", false},
        {"B..", "Boston", true},
        {"..ton", "Boston", true},
        {"b..n", "Boston", true},
        {"B..", "Austin", false},
        {"Bo?ton", "BOSTON", true},
        {"Bo?ton", "Bostton", false},
        {"..", "", true},
        {">100", "250.5", true},
        {">100", "99", false},
        {"<100", "99", true},
        {"=75", "75.00", true},
        {">10 <20", "15", true},
        {">10 <20", "20", false},
        {"/Boston", "Chicago", true},
        {"/Boston", "boston", false},
        {"/>10 <20", "25", true},
        {">M", "Portland", true},
        {"<M", "Boston", true},
        {">9", "10", true},
        {"  Boston  ", " Boston ", true},
    };
    decimal::DecimalStack stack;
    for (const auto& [condition, field, matches] : cases)
        EXPECT_EQ(SearchSpec({condition}).Matches({field}, stack), matches) << condition << " on " << field;
}

TEST(SearchSpec, EveryConditionMustHoldAndEmptyOnesTakeEveryForm) {
    decimal::DecimalStack stack;
    // Conditions go with fields by position, so ">50" tests the third text. The form with 25 fails
    // on it although "B.." holds.
    const SearchSpec spec({"B..", "", ">50"});
    EXPECT_TRUE(spec.Matches({"Boston", "anything", "75"}, stack));
    EXPECT_FALSE(spec.Matches({"Boston", "anything", "25"}, stack));
    EXPECT_TRUE(SearchSpec({"", "", ""}).Matches({"x", "y", "z"}, stack));
}

TEST(SearchSpec, OnlyAPlainTextOnTheIndexedFieldReadsThroughTheIndex) {
    // Outer blanks and letter case do not change the key.
    EXPECT_EQ(SearchSpec({" boston ", ""}).IndexKeyFor(0), KeyOf("BOSTON"));
    EXPECT_FALSE(SearchSpec({"", "Boston"}).IndexKeyFor(0).has_value());
    // A pattern, a negation, a comparison or an empty condition does not name one single text to
    // look up.
    for (const char* condition : {"B..", "Bo?ton", "/Boston", ">Boston", ""})
        EXPECT_FALSE(SearchSpec({condition}).IndexKeyFor(0).has_value()) << condition;
}

// The marks stand one for each field, in field order.
struct TabuCase {
    std::vector<std::string> marks;
    Message message;  // 0: accepted
};

TEST(TabuSpec, EveryRuleHasItsMessage) {
    // Several CV or several RV marks may stand together, but not beside a plain mark for the same
    // direction: "R" with "RV" is one row too many. Two date parts, as in "R-M-D", count as a
    // second row, while an unknown part such as "X" or "MM" is an invalid date.
    const TabuCase cases[] = {
        {{"R", "C", "V"}, Message(0)},
        {{"r", "cv", "cv"}, Message(0)},
        {{"RV", "RV", "C"}, Message(0)},
        {{"R-M", "C", "V"}, Message(0)},
        {{"C", "R--Y", "V"}, Message(0)},
        {{"", "C", "V"}, Message::EnterRowOnSpec},
        {{"R", "", "V"}, Message::EnterColumnOnSpec},
        {{"R", "C", ""}, Message::EnterVariableOnSpec},
        {{"R", "R", "C", "V"}, Message::EnterOneRow},
        {{"R", "RV", "C"}, Message::EnterOneRow},
        {{"RV", "CV"}, Message::EnterOneRow},
        {{"R-M-D", "C", "V"}, Message::EnterOneRow},
        {{"R", "C", "C", "V"}, Message::EnterOneColumn},
        {{"R", "C", "CV"}, Message::EnterOneColumn},
        {{"R-X", "C", "V"}, Message::InvalidDate},
        {{"R-MM", "C", "V"}, Message::InvalidDate},
    };
    // A failure prints the first two marks, so each case needs at least two.
    for (const auto& [marks, message] : cases) {
        TabuSpec spec;
        EXPECT_EQ(ParseTabuSpec(marks, spec).number(), message::Code(message).number()) << marks[0] << " " << marks[1];
    }
}

TEST(TabuSpec, MarksNameTheirFields) {
    TabuSpec spec;
    // Field numbers count from 0. With CV fields there is no separate value field, which leaves
    // valueField at -1.
    ASSERT_FALSE(ParseTabuSpec({"", "R-M", "CV", "cv", ""}, spec));
    EXPECT_EQ(spec.rowField, 1);
    EXPECT_EQ(spec.rowPart, DatePart::Month);
    EXPECT_EQ(spec.columnValueFields, (std::vector<int>{2, 3}));
    EXPECT_EQ(spec.valueField, -1);
}

TEST(DateParts, AreTriedInTheirWrittenForms) {
    const std::array<std::string, 12> months = {"january", "february", "march",     "april",   "may",      "june",
                                                "july",    "august",   "september", "october", "november", "december"};
    // The order is part of the result: a month's name comes first, then the number as the form has
    // it, then its other spelling. "03" is followed by "3", and "1" by "01".
    EXPECT_EQ(DatePartForms("03/01/86", DatePart::Month, months), (std::vector<std::string>{"march", "03", "3"}));
    EXPECT_EQ(DatePartForms("3/1/86", DatePart::Day, months), (std::vector<std::string>{"1", "01"}));
    EXPECT_EQ(DatePartForms("12/25/86", DatePart::Day, months), (std::vector<std::string>{"25"}));
    EXPECT_EQ(DatePartForms("12/25/86", DatePart::Year, months), (std::vector<std::string>{"86", "1986"}));
    EXPECT_TRUE(DatePartForms("12/25", DatePart::Year, months).empty());
    // Month 13 has no name, so just its number is left to try.
    EXPECT_EQ(DatePartForms("13/01/86", DatePart::Month, months), (std::vector<std::string>{"13"}));
}

}  // namespace
