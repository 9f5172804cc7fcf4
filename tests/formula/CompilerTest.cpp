/*
 * Tests how a formula's text becomes a compiled record and how errors in it are reported. A test
 * lays out headings, stores the text through RowFormula or ColumnFormula and compares the message,
 * the line's state, the record as bytes or as Described writes it, and the dependents lists of
 * what it names. Where values matter, Recalculate runs before the cells are read.
 */
#include <gtest/gtest.h>

#include "support/FormulaSheet.h"

namespace {

using formula::Axis;
using formula::Owner;
using testsupport::FormulaSheet;

struct Compiler : FormulaSheet {
    // Sales, Costs, Profit down the side; Jan, Feb, Mar across.
    void Budget() {
        RowHeadings({"Sales", "Costs", "Profit"});
        ColumnHeadings({"Jan", "Feb", "Mar"});
        Values(1, {"100", "200", "300"});
        Values(2, {"60", "70", "80"});
    }
    // The text goes into row 3, so under Budget Sales and Costs are the rows above it and Profit
    // is its own heading. An empty message means it compiled.
    std::string Error(const std::string& text) { return RowFormula(3, text).message; }
};

TEST_F(Compiler, ArithmeticCompilesToOperandsAndDelimitersInTextOrder) {
    Budget();
    ASSERT_EQ(RowFormula(3, "2+3*4").message, "");
    EXPECT_EQ(Described(Axis::Row, 3), "part 1 class '+': NUMBER 2 + NUMBER 3 * NUMBER 4");
    // The record byte by byte, as the layout lays it out.
    const std::vector<std::uint8_t> bytes = RecordBytes(Axis::Row, 3);
    // The first operand starts at byte 13; each number takes 11 bytes and the delimiter after it
    // one, so 13 + 3 * 12 = 49.
    ASSERT_EQ(bytes.size(), 49u);
    EXPECT_EQ(bytes[0], 48);                      // position of the last byte
    EXPECT_EQ(bytes[6], formula::keyword::NONE);  // no keyword
    EXPECT_EQ(bytes[7], formula::state::COMPILED);
    EXPECT_EQ(bytes[8], 0);    // the only part
    EXPECT_EQ(bytes[9], 0);    // no clause
    EXPECT_EQ(bytes[12], 43);  // part class
    const std::vector<std::pair<int, char>> shape = {{13, 4}, {24, '+'}, {25, 4}, {36, '*'}, {37, 4}, {48, ';'}};
    for (const auto& [at, byte] : shape) EXPECT_EQ(bytes[std::size_t(at)], std::uint8_t(byte)) << at;
    EXPECT_EQ(
        decimal::Decimal({bytes[15], bytes[16], bytes[17], bytes[18], bytes[19], bytes[20], bytes[21], bytes[22]}),
        decimal::parseDecimal("2"));
    EXPECT_EQ(sheet.rows[3].lineKind, formula::keyword::NONE);
    // Operators are worked from left to right with no precedence: 2 + 3 is 5, and 5 * 4 gives 20,
    // not 14.
    Recalculate();
    EXPECT_EQ(RowCells(3), "20 20 20");
}

// The class counts when a row's and a column's formula meet in one cell. A subtraction gets the
// class of '+', and so does a sign after the division, while a sign at the very start leaves 20,
// the class of a heading alone.
TEST_F(Compiler, PartClassFollowsTheOperators) {
    Budget();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sales*Costs", "class '*': R1 * R2"},
        {"Sales*Costs+Sales", "class '+': R1 * R2 + R1"},
        {"Sales/Costs", "class '/': R1 / R2"},
        {"(Sales+Costs)", "class ')': ( R1 + R2 )"},
        {"-Sales", "class 20: - R1"},
        {"+Sales", "class 20: + R1"},
        {"Sales", "class 20: R1"},
        {"@Total", "class '+': @Total[LIST(R1, R2)]"},
        {"@Max", "class 50: @Max[LIST(R1, R2)]"},
        {"Sales-Costs", "class '+': R1 - R2"},
        {"Sales/-Costs", "class '+': R1 / - R2"},
    };
    for (const auto& [text, described] : cases) {
        ASSERT_EQ(Error(text), "") << text;
        EXPECT_EQ(Described(Axis::Row, 3), "part 1 " + described) << text;
    }
}

TEST_F(Compiler, ASignBeforeAHeadingIsItsOwnByte) {
    Budget();
    ASSERT_EQ(Error("-Sales"), "");
    EXPECT_EQ(Described(Axis::Row, 3), "part 1 class 20: - R1");
}

TEST_F(Compiler, EveryErrorFromAMinimalFormula) {
    Budget();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sales+", "Error in formula"},
        {"Sales(", "Error in formula"},
        {"Sales)", "Parentheses used incorrectly"},
        {"(Sales", "Parentheses used incorrectly"},
        {"((((((Sales))))))", "Too many parentheses"},
        {"\"Sales", "Odd number of quotation marks"},
        {"Sales+Nothing", "Unknown reference in formula "},
        {"@Nothing", "Error in formula"},
        {"Profit+Sales", "Formula cannot use its own heading"},
        {"@Grow", "Keyword is incomplete"},
        {"@Payment on 1000 over 12", "Keyword is incomplete"},
        {"@Start 1 2 3 4 5 6", "Only 5 start values are allowed"},
        {"@Start 1+Sales", "Error in formula"},
        {"Sales for Jan except Feb", "Only one FOR or EXCEPT in a formula"},
        {"(Sales) Costs", "Error in formula"},
        {"Sales for Nothing", "Unknown reference in formula "},
        {"*Sales", "Error in formula"},
        {"@Cum Sales Costs", "Error in formula"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(Error(text), message) << text;
    // Five parentheses deep still compiles; the six in the list above are the first depth refused.
    EXPECT_EQ(Error("(((((Sales)))))"), "");
}

TEST_F(Compiler, TheCursorGoesToTheChunkInError) {
    Budget();
    const formula::StoreOutcome outcome = RowFormula(3, "Sales + Nothing");
    EXPECT_EQ(outcome.message, "Unknown reference in formula ");
    // Positions count from 0, so 8 is the N of Nothing.
    EXPECT_EQ(outcome.position, 8);
}

TEST_F(Compiler, TooManyOperatorsBeyondTheRecord) {
    Budget();
    std::string text = "1";
    for (int i = 0; i < 25; ++i) text += "+1";  // 26 numbers of 11 bytes each do not fit
    // The 26 numbers alone need 286 bytes, and a record can't pass 256 because its first byte
    // holds the position of its last. A record is still left, in the error state.
    EXPECT_EQ(Error(text), "Too many operators in formula");
    EXPECT_LE(RecordBytes(Axis::Row, 3).size(), 256u);
    EXPECT_EQ(State(Axis::Row, 3), formula::state::ERROR);
}

TEST_F(Compiler, AmbiguousAndUnknownHeadingsAndTheirStates) {
    RowHeadings({"Sales", "Sales", "Total"});
    ColumnHeadings({"Jan"});
    EXPECT_EQ(RowFormula(3, "Sales").message, "Ambiguous heading in formula ");
    EXPECT_EQ(State(Axis::Row, 3), formula::state::ERROR);
    EXPECT_EQ(RowFormula(3, "Costs").message, "Unknown reference in formula ");
    // An unknown name has a state apart from that of an ambiguous one, and the record keeps its
    // place as an UNKNOWN operand.
    EXPECT_EQ(State(Axis::Row, 3), formula::state::UNKNOWN);
    EXPECT_EQ(Described(Axis::Row, 3), "part 1 class 20: UNKNOWN");
}

TEST_F(Compiler, AHeadingWithAMinusSignIsNamedInQuotationMarks) {
    RowHeadings({"Cost-plus", "Total"});
    ColumnHeadings({"Jan"});
    Value(1, 1, "7");
    EXPECT_EQ(RowFormula(2, "\"Cost-plus\" * 2").message, "");
    EXPECT_EQ(model.memory.text.text(sheet.rows[2].formulaSource), "\"Cost-plus\" * 2");
    Recalculate();
    EXPECT_EQ(Cell(2, 1), "14");
    // Without the quotation marks the minus is an operator, so the text asks for Cost and plus,
    // and neither is a heading.
    EXPECT_EQ(RowFormula(2, "Cost-plus * 2").message, "Unknown reference in formula ");
}

TEST_F(Compiler, PaymentSlotsFollowTheirWordsInAnyOrder) {
    RowHeadings({"Loan"});
    ColumnHeadings({"Y1"});
    ASSERT_EQ(RowFormula(1, "@Payment over 36 at 1% on 1000").message, "");
    // Principal, periods, rate.
    EXPECT_EQ(Described(Axis::Row, 1), "part 1 class 20: @Payment[NUMBER 1000, NUMBER 36, NUMBER 1%]");
    EXPECT_EQ(sheet.rows[1].lineKind, formula::keyword::PAYMENT);
}

TEST_F(Compiler, StartTakesFiveValuesInAnyCase) {
    RowHeadings({"Sales"});
    ColumnHeadings({"Jan"});
    ASSERT_EQ(RowFormula(1, "@start 1 2 3 4 -5; @Grow by 10%").message, "");
    // The fifth value has its sign flag; "@Start" folds class 0.
    EXPECT_EQ(Described(Axis::Row, 1),
              "part 1 class 0: @Start[NUMBER 1, NUMBER 2, NUMBER 3, NUMBER 4, NUMBER 5 signed]; "
              "part 2 class 20: @Grow[NUMBER 10%]");
    // The line takes its kind from the @Grow part, not from the @Start before it.
    EXPECT_EQ(sheet.rows[1].lineKind, formula::keyword::GROW);
}

TEST_F(Compiler, TwoPartsWithAForClauseRecordTheClauseText) {
    RowHeadings({"Sales", "Bonus"});
    ColumnHeadings({"Jan", "Feb", "Mar"});
    const std::string text = "Sales * 2 for Jan, Feb; Sales";
    ASSERT_EQ(RowFormula(2, text).message, "");
    EXPECT_EQ(Described(Axis::Row, 2), "part 1 class '*' for 14-21: R1 * NUMBER 2; part 2 class 20: R1");
    EXPECT_EQ(text.substr(14, 21 - 14 + 1), "Jan, Feb");
    Values(1, {"5", "6", "7"});
    // Jan and Feb take the first part, 5 * 2 and 6 * 2; Mar is outside its clause and falls to the
    // second, which gives 7.
    Recalculate();
    EXPECT_EQ(RowCells(2), "10 12 7");
}

TEST_F(Compiler, DependentsListsGainAndLosePairs) {
    RowHeadings({"Sales", "Costs", "Profit"});
    ColumnHeadings({"Jan", "Total"});
    Variable(1, "Rate");
    ASSERT_EQ(RowFormula(3, "Sales - Costs * Rate").message, "");
    using P = std::vector<std::pair<int, int>>;
    // A pair is the kind of use and the line whose formula makes it: 0 for a row formula naming a
    // row, 7 for one naming a variable, 1 for a column formula using a column.
    EXPECT_EQ(Pairs(Owner::Row, 1), (P{{0, 3}}));
    EXPECT_EQ(Pairs(Owner::Row, 2), (P{{0, 3}}));
    EXPECT_EQ(Pairs(Owner::Variable, 1), (P{{7, 3}}));
    ASSERT_EQ(ColumnFormula(2, "@Total").message, "");
    EXPECT_EQ(Pairs(Owner::Column, 1), (P{{1, 2}}));
    // A new formula takes away the pairs of the old one, here those on Costs and Rate. Kind 6 is a
    // row formula reading a column through IN; kind 3 lists row 3 as its own dependent, because of
    // @Grow.
    ASSERT_EQ(RowFormula(3, "Sales IN Jan + @Grow by 5").message, "");
    EXPECT_TRUE(Pairs(Owner::Row, 2).empty());
    EXPECT_TRUE(Pairs(Owner::Variable, 1).empty());
    EXPECT_EQ(Pairs(Owner::Column, 1), (P{{1, 2}, {6, 3}}));
    EXPECT_EQ(Pairs(Owner::Row, 3), (P{{3, 3}}));
    // An empty text removes the formula and its pairs, while column 2's pair on Jan stays.
    ASSERT_EQ(RowFormula(3, "").message, "");
    EXPECT_EQ(Pairs(Owner::Column, 1), (P{{1, 2}}));
    EXPECT_TRUE(Pairs(Owner::Row, 3).empty());
    EXPECT_EQ(sheet.rows[3].formula, model::EMPTY_TEXT);
}

}  // namespace
