#pragma once
// The formula that computes a cell, written as a formula of the cell-addressed spreadsheets that
// take workbooks: every operand a cell address or a name, computed left to right as ours is. A
// translation is kept only when the cell formula, worked out over the sheet's values as those
// spreadsheets would (a blank cell counts as zero, wherever it stands), gives the very value the
// cell holds; where the two languages part (a blank that makes ours blank, a value left as typed,
// a keyword no standard function computes the same way) the cell is written as its value.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "decimal/Decimal.h"
#include "formula/Evaluator.h"
#include "model/Model.h"

namespace formula {

// How the workbook names what a formula refers to.
struct CellNaming {
    // A cell of the sheet; `fixed` asks for an address that stays when the formula is copied.
    std::function<std::string(int row, int column, bool fixed)> cell;
    // A variable, by number; "" when the workbook has no name for it.
    std::function<std::string(int variable)> variable;
};

enum class Translation : std::uint8_t {
    None,     // no formula computes the cell (or it holds a comment, a typed value, a blank, an error)
    Formula,  // the text is the cell formula, without its "="
    Value,    // a formula computes the cell, but no cell formula computes the same: write the value
};

class CellFormulas {
public:
    // The evaluator's choices are those of a run over the sheet as it stands: begun here, ended
    // when the translator goes.
    CellFormulas(const model::Model& model, Evaluator& evaluator, CellNaming naming);
    ~CellFormulas() { evaluator_.endRun(); }
    CellFormulas(const CellFormulas&) = delete;
    CellFormulas& operator=(const CellFormulas&) = delete;

    Translation translate(int row, int column, std::string& formula);

private:
    // An operand as written, and its value as the other spreadsheet computes it.
    struct Term {
        std::string text;
        enum class Shape : std::uint8_t { Atom, Signed, Product, Sum } shape = Shape::Atom;
        decimal::DecimalRegister value;
    };
    using Context = CellContext;

    bool sequence(const Context& context, int& at, Term& result);
    bool operand(const Context& context, int& at, Term& result);
    bool combine(Term& left, std::uint8_t pending, const Term& right) const;
    static void Negate(Term& term);
    static void Hundredth(Term& term);
    bool token(const Context& context, int at, int position, Term& result, decimal::FormatCode* format);
    bool lineCell(Axis axis, int line, int position, bool fixed, Term& result);
    bool fixedToken(const RecordReader& record, int at, Term& result, decimal::FormatCode* format);
    static bool SignedBy(const Operand& operand, Term& result);
    bool lineValue(const Context& context, int slotAt, int position, Term& result);
    bool startValue(Axis axis, int line, int position, Term& result, bool& found);

    bool keywordTerm(const Context& context, int& at, Term& result);
    bool grow(const Context& context, const KeywordCall& call, Term& result);
    bool cumulative(const Context& context, const KeywordCall& call, Term& result);
    bool previous(const Context& context, const KeywordCall& call, Term& result);
    bool list(const Context& context, const KeywordCall& call, Term& result);
    bool futureValue(const Context& context, const KeywordCall& call, Term& result);
    bool payment(const Context& context, const KeywordCall& call, Term& result);
    bool presentValue(const Context& context, const KeywordCall& call, Term& result);

    // The cell of a line at a position, as (row, column).
    static std::pair<int, int> CellOn(Axis axis, int line, int position);
    std::string ranges(std::vector<int> numbers, const std::function<std::pair<int, int>(int)>& cellOf) const;

    const model::Worksheet& sheet_;
    const model::TextHeap& heap_;
    Evaluator& evaluator_;
    RecordReader record_;  // the record of the formula being translated
    CellNaming naming_;
    bool unchanged_ = false;  // the formula leaves the cell as it was typed
};

// The translator as a workbook's writer asks it, cell by cell: true with the cell formula's text,
// false for a cell written as its value (counted in `asValues` when a formula computes it).
std::function<bool(int row, int column, std::string& text)> CellFormulaOf(CellFormulas& translator, int& asValues);

// Whether two stored values are the same number (or both blank, or both an error).
bool SameValue(const decimal::Decimal& a, const decimal::Decimal& b);

}  // namespace formula
