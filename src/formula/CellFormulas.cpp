/*
 * Rewrites a cell's formula as text for another spreadsheet and offers it only when it computes to
 * the value the cell already holds. translate picks the formula and sequence walks its record from
 * left to right, taking terms from operand, which leads to token for plain operands and
 * keywordTerm for keywords. A Term carries its text, the shape that decides on parentheses, and
 * its value, so text and result grow together in combine. record_ and unchanged_ belong to the
 * cell being translated and are set anew for it, so translations on one object must not overlap.
 */
#include "formula/CellFormulas.h"

#include <algorithm>
#include <utility>

#include "decimal/NumberFormat.h"
#include "formula/Lines.h"

namespace formula {
namespace {

using decimal::Decimal;
using decimal::DecimalRegister;
using decimal::DecimalStack;
using decimal::FormatCode;

// The format pushed with a decimal for arithmetic. It has no percent bit, so percents are brought
// to fractions by explicit divisions by 100 in the code below.
constexpr int CONSTANT = 0;

bool IsPercent(FormatCode format) { return (format & decimal::FORMAT_PERCENT) != 0; }

// A blank enters arithmetic as zero, as an empty cell does in the other spreadsheet's sums and
// products.
DecimalRegister RegisterOf(const Decimal& value) {
    DecimalStack stack;
    stack.pushDecimal(value.isBlank() ? decimal::ZeroDecimal() : value, CONSTANT);
    return stack.topRegister();
}

DecimalRegister WholeNumber(std::uint64_t number) { return decimal::MakeRegister(number, 0, false); }

// The two registers combined as the evaluator combines them.
DecimalRegister Arithmetic(const DecimalRegister& left, std::uint8_t operation, const DecimalRegister& right) {
    DecimalStack stack;
    // The left operand goes in first: subtraction and division depend on the order. combine lets
    // only the four operators through, so the default branch means '/'.
    stack.pushRegister(left);
    stack.pushRegister(right);
    switch (operation) {
        case '+': stack.addTop(); break;
        case '-': stack.subtractTop(); break;
        case '*': stack.multiplyTop(); break;
        default: stack.divideTop(); break;
    }
    return stack.topRegister();
}

// Puts a computed register into the form a cell holds, so that translate compares two stored
// values and not a register with a decimal.
Decimal Stored(const DecimalRegister& value) {
    DecimalStack stack;
    stack.pushRegister(value);
    Decimal stored;
    stack.storeAndPop(stored);
    return stored;
}

}  // namespace

// The function returned keeps references to the translator and the counter, so both must outlive
// it. Only formulas that had to be given up for their value are counted; cells without one are
// not.
std::function<bool(int row, int column, std::string& text)> CellFormulaOf(CellFormulas& translator, int& asValues) {
    return [&translator, &asValues](int row, int column, std::string& text) {
        const Translation translation = translator.translate(row, column, text);
        if (translation == Translation::Value) ++asValues;
        return translation == Translation::Formula;
    };
}

// The order of the tests matters: errors match any error, then blanks match only blanks, so a
// blank and a zero differ. Two zeros match before the plain comparison is reached, however each is
// represented.
bool SameValue(const Decimal& a, const Decimal& b) {
    if (a.isError() || b.isError()) return a.isError() && b.isError();
    if (a.isBlank() || b.isBlank()) return a.isBlank() && b.isBlank();
    if (a.isZero() || b.isZero()) return a.isZero() && b.isZero();
    return a == b;
}

CellFormulas::CellFormulas(const model::Model& model, Evaluator& evaluator, CellNaming naming)
    : sheet_(model.sheet), heap_(model.memory.text), evaluator_(evaluator),
      record_(model.memory.text, model::EMPTY_TEXT), naming_(std::move(naming)) {
    // The run begins before the first choice or slot value is asked of the evaluator.
    evaluator_.beginRun();
}

// None means there is no formula to write for the cell, Value that there is one but its text
// cannot be given or would compute something else, Formula that `formula` has been filled. In the
// first two cases `formula` is left as it was.
Translation CellFormulas::translate(int row, int column, std::string& formula) {
    if (row < 1 || row > sheet_.rowCount || column < 1 || column > sheet_.columnCount) return Translation::None;
    if (sheet_.rows[std::size_t(row)].isFill()) return Translation::None;
    const Choice choice = evaluator_.choose(row, column, Evaluator::Which::Both);
    if (!choice.exists() || evaluator_.holdsComment(row, column)) return Translation::None;
    // The helpers below read through record_, so it has to point at the chosen record before the
    // walk starts.
    record_ = RecordReader(heap_, choice.record);
    if (record_.state() >= state::UNKNOWN) return Translation::None;
    const Decimal stored = sheet_.cellAt(row, column);
    if (stored.isBlank() || stored.isError()) return Translation::None;
    const Context context = CellContext::Of(choice, row, column);
    unchanged_ = false;
    Term result;
    int at = RecordReader::Expression(choice.part);
    // A failed walk usually means the formula cannot be said. When it failed because a line gives
    // no start value, unchanged_ is set and the cell counts as having no formula.
    if (!sequence(context, at, result)) return unchanged_ ? Translation::None : Translation::Value;
    // A percent cell holds its number in hundredths: a result of 0.12 is stored as 12. The factor
    // of 100 has to come before the comparison, which is made against the stored 12.
    if (IsPercent(sheet_.effectiveFormat(row, column)) &&
        !combine(result, '*', {"100", Term::Shape::Atom, WholeNumber(100)}))
        return Translation::Value;
    if (!SameValue(Stored(result.value), stored)) return Translation::Value;
    formula = result.text;
    return Translation::Formula;
}

// ----- the expression, left to right -----

bool CellFormulas::sequence(const Context& context, int& at, Term& result) {
    // Positions in the record run from 1 to its length. `at` is shared with the caller, so a
    // nested call for a parenthesis leaves it just past the ')' and the outer walk goes on from
    // there. An expression without any operand gives false.
    const int length = record_.length();
    std::uint8_t pending = ';';
    bool first = true;
    while (at <= length) {
        bool negate = false;
        std::uint8_t b = record_.at(at);
        while (b == '+' || b == '-') {
            // A run of signs negates once if it holds any minus, so "--5" is read as -5.
            negate = negate || b == '-';
            if (++at > length) return false;
            b = record_.at(at);
        }
        Term next;
        if (!operand(context, at, next)) return false;
        if (negate) Negate(next);
        if (first) {
            result = std::move(next);
            first = false;
        } else {
            // A division is given up when the crossing line's formula is of the ratio class; the
            // cell is then written as its value.
            if (pending == '/') {
                const Choice cross = evaluator_.choose(
                    context.row, context.column,
                    context.choice.axis == Axis::Row ? Evaluator::Which::Column : Evaluator::Which::Row);
                if (cross.exists() && cross.partClass == part_class::RATIO) return false;
            }
            if (!combine(result, pending, next)) return false;
        }
        if (at > length) break;
        pending = record_.at(at++);
        // Both marks end this level. Any other byte is kept as the operator for the next term, and
        // combine refuses it if it is not one of the four.
        if (pending == ';' || pending == ')') break;
    }
    return !first;
}

// Takes one term and moves `at` past it. Parentheses are not copied into the text: the nested term
// keeps its shape, and combine or Negate puts them back where they are needed, so "2+(3*4)" comes
// out as "2+3*4".
bool CellFormulas::operand(const Context& context, int& at, Term& result) {
    const std::uint8_t b = record_.at(at);
    if (b <= token::EMPTY) {
        const bool made = token(context, at, context.position, result, nullptr);
        at += token::Size(b);
        return made;
    }
    if (b == '(') {
        ++at;
        return sequence(context, at, result);
    }
    if (keyword::IsKeyword(b)) return keywordTerm(context, at, result);
    return false;
}

// Anything but an atom is wrapped first, so a percent cell becomes "-(B3/100)". A zero keeps its
// sign flag, which avoids a negative zero.
void CellFormulas::Negate(Term& term) {
    if (term.shape != Term::Shape::Atom) term.text = "(" + term.text + ")";
    term.text = "-" + term.text;
    term.shape = Term::Shape::Signed;
    if ((term.value.flags & decimal::FLAG_ZERO) == 0) term.value.flags ^= decimal::FLAG_NEGATIVE;
}

// The other spreadsheet's operators bind products before sums and a sign before both: each side
// is put in parentheses where that would change the order ours computes in.
bool CellFormulas::combine(Term& left, std::uint8_t pending, const Term& right) const {
    const bool product = pending == '*' || pending == '/';
    if (!product && pending != '+' && pending != '-') return false;
    std::string rightText = right.text;
    // Reading "2+3*4" from left to right, the sum 2+3 is on the left when '*' arrives, so the text
    // becomes "(2+3)*4" and the value 20. On the right even a product is wrapped after '*' or '/',
    // since 12/(2*3) is 2 and 12/2*3 is 18.
    const bool wrapRight = product ? right.shape != Term::Shape::Atom
                                   : right.shape == Term::Shape::Sum || right.shape == Term::Shape::Signed;
    if (wrapRight) rightText = "(" + rightText + ")";
    if (product && left.shape == Term::Shape::Sum) left.text = "(" + left.text + ")";
    left.text += char(pending);
    left.text += rightText;
    left.shape = product ? Term::Shape::Product : Term::Shape::Sum;
    left.value = Arithmetic(left.value, pending, right.value);
    // An arithmetic error such as a division by zero ends the translation. `left` has already been
    // changed by then, so a caller must drop it.
    return (left.value.flags & decimal::FLAG_ERROR) == 0;
}

// ----- operands -----

bool CellFormulas::token(const Context& context, int at, int position, Term& result, FormatCode* format) {
    // A heading stands for its line's cell at `position`; other operands have the same value at
    // every position. `format`, when wanted, receives the operand's own format, because the term's
    // value has already been scaled and no longer shows whether it was a percent.
    const Operand operand = record_.operand(at);
    if (operand.isHeading()) {
        if (format != nullptr) *format = evaluator_.formatOf(context.choice.axis, operand.number, position);
        return lineCell(context.choice.axis, operand.number, position, false, result) && SignedBy(operand, result);
    }
    if (!operand.isFixed()) return false;
    // Only fixed operands are stopped by a bare crossing line; a heading is turned into a cell
    // address without this test.
    if (evaluator_.crossIsBare(context, position)) return false;
    return fixedToken(record_, at, result, format);
}

// A cell as a formula reads it: a percent cell as its hundredth part. A cell that is shown as a
// text there (the start of a comment, a fill row) has no number to read.
bool CellFormulas::lineCell(Axis axis, int line, int position, bool fixed, Term& result) {
    const int row = axis == Axis::Row ? line : position;
    const int column = axis == Axis::Row ? position : line;
    if (row < 1 || row > sheet_.rowCount || column < 1 || column > sheet_.columnCount) return false;
    if (sheet_.rows[std::size_t(row)].isFill() || evaluator_.holdsComment(row, column)) return false;
    const Decimal value = sheet_.cellAt(row, column);
    if (value.isError()) return false;
    // The address is an atom until a percent adds its division: a cell holding 12 as a percent
    // gives "B3/100" and 0.12. A blank cell gives its address with the value zero.
    result = {naming_.cell(row, column, fixed), Term::Shape::Atom, RegisterOf(value)};
    if (IsPercent(sheet_.effectiveFormat(row, column))) Hundredth(result);
    return true;
}

// The text is extended without parentheses, so the term must still be an atom when this is called.
void CellFormulas::Hundredth(Term& term) {
    term.text += "/100";
    term.shape = Term::Shape::Product;
    term.value = Arithmetic(term.value, '/', WholeNumber(100));
}

// A variable (by its name), an intersection (by its fixed address) or a number, of a record.
bool CellFormulas::fixedToken(const RecordReader& record, int at, Term& result, FormatCode* format) {
    // The record is a parameter because startValue passes the record of another line, while
    // record_ must stay on the cell's own formula.
    const Operand operand = record.operand(at);
    FormatCode used = 0;
    if (operand.kind == token::VARIABLE) {
        const model::VariableEntry& variable = sheet_.variables[std::size_t(operand.number)];
        const std::string name = naming_.variable(operand.number);
        if (name.empty() || variable.value.isBlank() || variable.value.isError()) return false;
        used = variable.format;
        // The workbook's name holds the value a formula uses: a percent already as its fraction.
        result = {name, Term::Shape::Atom, RegisterOf(variable.value)};
        if (IsPercent(used)) result.value = Arithmetic(result.value, '/', WholeNumber(100));
    } else if (operand.kind == token::INTERSECTION) {
        // The intersection is read as a position on its row. lineCell does the percent scaling, so
        // the format is only passed on to the caller here.
        used = sheet_.effectiveFormat(operand.row, operand.column);
        if (!lineCell(Axis::Row, operand.row, operand.column, true, result)) return false;
    } else if (operand.kind == token::NUMBER) {
        const Decimal value = record.number(at);
        used = record.numberFormat(at);
        result = {decimal::plainText(value), Term::Shape::Atom, RegisterOf(value)};
        // A constant of 5 percent is written "5/100" and counts as a product from here on.
        if (IsPercent(used)) Hundredth(result);
    } else {
        return false;
    }
    if (format != nullptr) *format = used;
    return SignedBy(operand, result);
}

// The sign a keyword argument was written with.
bool CellFormulas::SignedBy(const Operand& operand, Term& result) {
    if (operand.negative) Negate(result);
    // The answer is always true, which lets callers chain this behind a step that can fail.
    return true;
}

// The value of a slot at a position of the line: a heading's cell there, or the slot's constant.
bool CellFormulas::lineValue(const Context& context, int slotAt, int position, Term& result) {
    // `position` may differ from the one being translated: previous asks for an earlier one. A
    // heading follows it to another cell, while a constant stays the same.
    const Operand operand = record_.operand(slotAt);
    if (!operand.isHeading()) return token(context, slotAt, position, result, nullptr);
    return lineCell(context.choice.axis, operand.number, position, false, result) && SignedBy(operand, result);
}

// The start value a line's formula gives a position before its first counting position; `found`
// is false when it gives none (the cell then keeps what was typed).
bool CellFormulas::startValue(Axis axis, int line, int position, Term& result, bool& found) {
    // The start value comes from the line's own formula, read through a separate reader. The
    // result is false both when there is none and when it cannot be written; `found` tells the two
    // apart.
    const RecordReader record(heap_, FormulaOf(sheet_, axis, line));
    const int at = record.startValueSlot(position);
    found = at != 0;
    return found && fixedToken(record, at, result, nullptr);
}

// ----- keywords -----

bool CellFormulas::keywordTerm(const Context& context, int& at, Term& result) {
    const KeywordCall call = record_.call(at);
    // The walk moves past the whole call before anything can fail or return, so the expression
    // continues behind its arguments.
    at = call.end;
    if (keyword::Walks(std::uint8_t(call.code)) && evaluator_.crossIsBare(context, context.position)) return false;
    switch (call.code) {
        case keyword::Code::Start: return false;
        case keyword::Code::Grow: return grow(context, call, result);
        case keyword::Code::Cum: return cumulative(context, call, result);
        case keyword::Code::Prev: return previous(context, call, result);
        case keyword::Code::Total:
        case keyword::Code::Avg:
        case keyword::Code::Min:
        case keyword::Code::Max: return list(context, call, result);
        case keyword::Code::Fv: return futureValue(context, call, result);
        case keyword::Code::Payment: return payment(context, call, result);
        case keyword::Code::Npv: return presentValue(context, call, result);
    }
    return false;
}

// The value before, grown by an amount or, for a percent, by its part of the value before.
bool CellFormulas::grow(const Context& context, const KeywordCall& call, Term& result) {
    // Below 1 there is no earlier counting position, and the line's start value takes the place of
    // the cell before. Without one the typed value stays, which unchanged_ reports to translate.
    const int q = evaluator_.previousPosition(context, context.position, 1);
    if (q >= 1) {
        if (!lineCell(context.choice.axis, context.line, q, false, result)) return false;
    } else {
        bool found = false;
        const bool made = startValue(context.choice.axis, context.line, q, result, found);
        if (!found) unchanged_ = true;
        if (!made) return false;
    }
    FormatCode format = 0;
    Term rate;
    if (!token(context, call.slot(0), context.position, rate, &format)) return false;
    if (!IsPercent(format)) return combine(result, '+', rate);
    // The term before is needed twice, so it is copied before combine alters it. With 200 in B3
    // and a rate of 5 percent the text is "B3+B3*(5/100)" and the value 210.
    Term part = result;
    return combine(part, '*', rate) && combine(result, '+', part);
}

// Every counting position of a heading's line up to this one, and the start value.
bool CellFormulas::cumulative(const Context& context, const KeywordCall& call, Term& result) {
    const Operand heading = record_.operand(call.slot(0));
    if (!heading.isHeading() || heading.negative) return false;
    const Axis axis = context.choice.axis;
    const int line = heading.number;
    std::vector<int> positions;
    DecimalRegister sum = WholeNumber(0);
    // The walk goes back from this position, which is included without asking, and skips earlier
    // ones that do not count. Skipped positions split the list into several ranges, so positions
    // 2, 3 and 5 make two.
    for (int q = context.position; q >= 1; --q) {
        if (q != context.position && !evaluator_.counts(context, q)) continue;
        Term cell;
        // A percent cell comes back as a product and is refused, since a range inside SUM cannot
        // divide its members by 100.
        if (!lineCell(axis, line, q, false, cell) || cell.shape != Term::Shape::Atom) return false;
        sum = Arithmetic(sum, '+', cell.value);
        positions.push_back(q);
    }
    result = {"SUM(" + ranges(positions, [&](int q) { return CellOn(axis, line, q); }) + ")", Term::Shape::Atom, sum};
    bool found = false;
    Term start;
    // The start value is taken from the line holding the formula, not from the heading's line.
    // Having none is no failure here: the sum stands alone.
    const bool made = startValue(axis, context.line, 0, start, found);
    if (!found) return true;
    return made && combine(result, '+', start);
}

bool CellFormulas::previous(const Context& context, const KeywordCall& call, Term& result) {
    const int countAt = call.slot(0);
    const int headingAt = call.slot(1);
    if (!record_.operand(headingAt).isHeading()) return false;
    std::uint64_t steps = 1;
    if (const std::uint8_t count = record_.at(countAt); count != token::EMPTY) {
        if (count != token::NUMBER) return false;  // a count that may change
        steps = decimal::IntegerPart(evaluator_.slotValue(context, countAt, context.position));
    }
    // The cap comes before the narrowing to int, so a huge count cannot overflow; an omitted count
    // is one step.
    const int q = evaluator_.previousPosition(context, context.position, int(std::min<std::uint64_t>(steps, 512)));
    if (q >= 1) return lineValue(context, headingAt, q, result);
    bool found = false;
    // Before the first counting position it is the named heading's line that supplies the start
    // value, not the line holding the formula.
    const bool made = startValue(context.choice.axis, record_.operand(headingAt).number, q, result, found);
    if (!found) unchanged_ = true;
    return made;
}

// "@Total", "@Avg", "@Min" and "@Max" pass over blanks as SUM, AVERAGE, MIN and MAX pass over
// empty cells; a member shown as a percent would be read as its hundredth part, which a range
// cannot say.
bool CellFormulas::list(const Context& context, const KeywordCall& call, Term& result) {
    const keyword::Code code = call.code;
    if (code == keyword::Code::Total) {
        const Choice cross =
            evaluator_.choose(context.row, context.column,
                              context.choice.axis == Axis::Row ? Evaluator::Which::Column : Evaluator::Which::Row);
        // A total is not written where the crossing line's formula is of the running class.
        if (cross.exists() && cross.partClass == part_class::RUNNING) return false;
    }
    const Operand listed = record_.operand(call.slot(0));
    if (listed.kind != token::LIST) return false;
    const int count = record_.memberCount(listed.list);
    const Axis axis = context.choice.axis;
    std::vector<int> lines;
    DecimalRegister sum = WholeNumber(0);
    int present = 0;
    for (int i = 0; i < count; ++i) {
        const int member = record_.member(listed.list, i);
        const auto [row, column] = CellOn(axis, member, context.position);
        if (row < 1 || row > sheet_.rowCount || column < 1 || column > sheet_.columnCount) return false;
        const Decimal value = sheet_.cellAt(row, column);
        if (value.isError() || evaluator_.holdsComment(row, column) || IsPercent(sheet_.effectiveFormat(row, column)))
            return false;
        if (!value.isBlank()) {
            sum = Arithmetic(sum, '+', RegisterOf(value));
            // Only filled members are counted, and this count divides the average: 4, a blank and
            // 8 give 12 / 2 = 6, as AVERAGE does.
            ++present;
        }
        // Blank members stay in the list, so they do not break a range in two.
        lines.push_back(member);
    }
    // A member named twice counts twice in ours and once in a range.
    std::sort(lines.begin(), lines.end());
    if (present == 0 || std::adjacent_find(lines.begin(), lines.end()) != lines.end()) return false;
    const std::string cells = ranges(lines, [&](int member) { return CellOn(axis, member, context.position); });
    if (code == keyword::Code::Total) {
        result = {"SUM(" + cells + ")", Term::Shape::Atom, sum};
    } else if (code == keyword::Code::Avg) {
        result = {"AVERAGE(" + cells + ")", Term::Shape::Atom,
                  Arithmetic(sum, '/', WholeNumber(std::uint64_t(present)))};
    } else {
        DecimalRegister extreme;
        // The smallest or largest value is asked of the evaluator and passed through its stored
        // form, instead of being worked out again here.
        if (!evaluator_.keywordValue(context, call, extreme)) return false;
        result = {(code == keyword::Code::Min ? "MIN(" : "MAX(") + cells + ")", Term::Shape::Atom,
                  RegisterOf(Stored(extreme))};
    }
    return true;
}

// A balance grown by the rate and the payment into it: the value before, as this cell's own line
// holds it, grown once more.
bool CellFormulas::futureValue(const Context& context, const KeywordCall& call, Term& result) {
    const int slotAt = call.slot(0);
    const int rateAt = call.slot(1);
    Term cash;
    // The payment is read first because it is the whole result when the line has no balance yet.
    if (!lineValue(context, slotAt, context.position, cash)) return false;
    const int q = evaluator_.previousPosition(context, context.position, 1);
    Term balance;
    bool found = false;
    const bool made = q >= 1 ? lineCell(context.choice.axis, context.line, q, false, balance)
                             : startValue(context.choice.axis, context.line, 0, balance, found);
    if (q < 1 && !found) {
        // No balance yet: a blank grown is still blank, and a blank beside the payment counts as none.
        result = cash;
        return true;
    }
    if (!made) return false;
    // The growth factor is built as a sum, so combine wraps it in the product. A balance of 100, a
    // rate of 0.05 and a payment of 20 give 100*(1+0.05)+20 = 125.
    Term growth{"1", Term::Shape::Atom, WholeNumber(1)};
    Term rate;
    if (!lineValue(context, rateAt, context.position, rate) || !combine(growth, '+', rate)) return false;
    result = balance;
    return combine(result, '*', growth) && combine(result, '+', cash);
}

// The first cash value as it is, and the later ones discounted period by period: the standard
// function discounts its first value too, so the first stands before it. Blank cells are passed
// over in both. Only for a rate that is the same in every period, and where every cell of the
// range the function reads is one ours takes or is blank.
bool CellFormulas::presentValue(const Context& context, const KeywordCall& call, Term& result) {
    const int rateAt = call.slot(1);
    const Operand cashLine = record_.operand(call.slot(0));
    if (!cashLine.isHeading() || record_.operand(rateAt).isHeading() || cashLine.negative) return false;
    if (evaluator_.previousPosition(context, context.position, 1) >= 1) return false;  // blank: not the first
    const Axis axis = context.choice.axis;
    const int line = cashLine.number;
    bool found = false;
    Term start;
    // The return value is left aside on purpose: a start value rules the translation out whether
    // or not it could be written, so only `found` matters.
    startValue(axis, line, 0, start, found);
    if (found) return false;
    Term rate;
    if (!token(context, rateAt, context.position, rate, nullptr)) return false;
    Term growth{"1", Term::Shape::Atom, WholeNumber(1)};
    if (!combine(growth, '+', rate)) return false;
    if (!lineCell(axis, line, context.position, false, result) || result.shape != Term::Shape::Atom) return false;
    const int last = axis == Axis::Row ? sheet_.columnCount : sheet_.rowCount;
    DecimalRegister factor = WholeNumber(1);
    for (int i = context.position + 1; i <= last; ++i) {
        const auto [row, column] = CellOn(axis, line, i);
        const Decimal value = sheet_.cellAt(row, column);
        const bool taken = evaluator_.counts(context, i) && !evaluator_.crossIsBare(context, i);
        // A blank is passed over before the factor grows, so it uses up no period, and it is
        // accepted even at a position that does not count.
        if (value.isBlank()) continue;
        if (!taken || value.isError() || IsPercent(sheet_.effectiveFormat(row, column))) return false;
        // The factor grows before the division, so the first later value is discounted once. At 10
        // percent, 100 followed by 110 and 121 is 100 + 110/1.1 + 121/1.21 = 300.
        factor = Arithmetic(factor, '*', growth.value);
        result.value = Arithmetic(result.value, '+', Arithmetic(RegisterOf(value), '/', factor));
    }
    // At the last position there is no range to discount, and the cell's address alone is the
    // formula.
    if (context.position < last) {
        const auto [firstRow, firstColumn] = CellOn(axis, line, context.position + 1);
        const auto [lastRow, lastColumn] = CellOn(axis, line, last);
        result.text += "+NPV(" + rate.text + "," + naming_.cell(firstRow, firstColumn, false) + ":" +
                       naming_.cell(lastRow, lastColumn, false) + ")";
        result.shape = Term::Shape::Sum;
    }
    return true;
}

// P x r / (1 - 1 / (1 + r)^n) is the payment the standard function gives for a present value of
// -P; the periods are cut to whole ones as ours are.
bool CellFormulas::payment(const Context& context, const KeywordCall& call, Term& result) {
    const int slotAt = call.slot(0);
    const int periodsAt = call.slot(1);
    const int rateAt = call.slot(2);
    const bool constants = !record_.operand(slotAt).isHeading() && !record_.operand(periodsAt).isHeading() &&
                           !record_.operand(rateAt).isHeading();
    const int before = evaluator_.previousPosition(context, context.position, 1);
    // With three constants the payment is the same in each period, so the cell before is repeated.
    // For 3 periods and positions that all count, position 3 has nothing three steps back and
    // still pays; position 4 reaches position 1 and is past the end.
    if (constants && before >= 1 && context.choice.partClass == part_class::SINGLE) {
        const std::uint64_t periods = std::min<std::uint64_t>(
            decimal::IntegerPart(evaluator_.slotValue(context, periodsAt, context.position)), 10000);
        if (evaluator_.previousPosition(context, context.position, int(std::max<std::uint64_t>(periods, 1))) >= 1)
            return false;  // the loan is paid: blank
        return lineCell(context.choice.axis, context.line, before, false, result);
    }
    Term principal;
    Term periods;
    Term rate;
    if (!lineValue(context, slotAt, context.position, principal) ||
        !lineValue(context, periodsAt, context.position, periods) ||
        !lineValue(context, rateAt, context.position, rate))
        return false;
    DecimalRegister computed;
    // The value is the evaluator's own, since PMT is written as one function and has no steps here
    // to combine.
    if (!evaluator_.keywordValue(context, call, computed)) return false;
    const std::string whole = record_.at(periodsAt) == token::NUMBER ? periods.text : "TRUNC(" + periods.text + ")";
    // The minus makes PMT's result positive for a positive principal. It is written straight
    // before the text, so anything but an atom needs parentheses, as in "-(B2/100)".
    const std::string present = principal.shape == Term::Shape::Atom ? principal.text : "(" + principal.text + ")";
    result = {"PMT(" + rate.text + "," + whole + ",-" + present + ")", Term::Shape::Atom, computed};
    return true;
}

// ----- cell addresses -----

std::pair<int, int> CellFormulas::CellOn(Axis axis, int line, int position) {
    // The pair is always row first, whichever way the line runs.
    return axis == Axis::Row ? std::pair{line, position} : std::pair{position, line};
}

// The cells of the numbers as ranges of neighbours: "B4:B9,B12".
std::string CellFormulas::ranges(std::vector<int> numbers,
                                 const std::function<std::pair<int, int>(int)>& cellOf) const {
    // Callers may pass the numbers in any order, and cumulative passes them descending; the copy
    // is sorted so neighbours stand together. 4, 5, 6 and 9 become one range and one single cell,
    // which is written without a colon.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
        if (!text.empty()) text += ',';
        const auto [row, column] = cellOf(numbers[i]);
        text += naming_.cell(row, column, false);
        if (last > i) {
            const auto [lastRow, lastColumn] = cellOf(numbers[last]);
            text += ":" + naming_.cell(lastRow, lastColumn, false);
        }
        i = last + 1;
    }
    return text;
}

}  // namespace formula
