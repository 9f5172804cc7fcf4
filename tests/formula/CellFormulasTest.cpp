// The formula computing a cell, as a cell formula of a workbook: written only where it computes the
// very value the cell holds when blanks count as zero, left to right as ours computes. Random
// sheets check the text itself: each formula written is computed as the other spreadsheets compute
// it, by a small reading of its own, and must give the cell's value. TABU_CELL_FORMULA_SHEETS sets
// how many sheets (60 unless told).
#include "formula/CellFormulas.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "decimal/NumberFormat.h"
#include "formats/Exchange.h"
#include "formats/Xlsx.h"
#include "support/FormulaSheet.h"
#include "support/RandomSheet.h"

namespace {

using testsupport::FormulaSheet;

struct CellFormulasTest : FormulaSheet {
    CellFormulasTest() {
        RowHeadings({"A", "B", "Blank", "Result"});
        ColumnHeadings({"Jan", "Feb", "Mar"});
        Values(1, {"6", "8", "10"});
        Values(2, {"4", "2", "5"});
    }

    // What the cell gets: its formula, "value" or "none".
    std::string Translated(int row, int column) {
        const formula::CellNaming naming{
            [](int r, int c, bool fixed) {
                return std::string(fixed ? "$" : "") + "r" + std::to_string(r) + "c" + std::to_string(c);
            },
            [](int variable) { return "v" + std::to_string(variable); },
        };
        formula::CellFormulas cellFormulas(model, formulas.evaluator(), naming);
        std::string text;
        switch (cellFormulas.translate(row, column, text)) {
            case formula::Translation::Formula: return text;
            case formula::Translation::Value: return "value";
            case formula::Translation::None: return "none";
        }
        return "";
    }
};

TEST_F(CellFormulasTest, OperatorsKeepTheOrderOursComputesIn) {
    Variable(1, "Rate", "5", decimal::FORMAT_PERCENT);
    Variable(2, "Empty");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A+B*2", "(r1c2+r2c2)*2"},
        {"A-(B-1)", "r1c2-(r2c2-1)"},
        {"A*(B+1)", "r1c2*(r2c2+1)"},
        {"A/B/2", "r1c2/r2c2/2"},
        {"-A*B", "-r1c2*r2c2"},
        {"A*-B", "r1c2*(-r2c2)"},
        {"A-(-B)", "r1c2-(-r2c2)"},
        {"A*50%", "r1c2*(50/100)"},
        {"A*Rate", "r1c2*v1"},
        {"A IN Mar + B", "$r1c3+r2c2"},
        {"A + Blank", "r1c2+r3c2"},    // a blank beside a value counts as zero in both
        {"@Total", "SUM(r1c2:r3c2)"},  // the rows above, blank or not
        {"@Avg", "AVERAGE(r1c2:r3c2)"},
        {"@Max", "MAX(r1c2:r3c2)"},
        {"@Prev A", "r1c1"},
        {"@Cum B", "SUM(r2c1:r2c2)"},
        {"@Grow by 10%", "r4c1+r4c1*(10/100)"},
        {"@Grow by B", "r4c1+r2c2"},
        {"A for Feb; B", "r1c2"},
        {"A for Jan; B", "r2c2"},
        // Where ours gives what no cell formula over these cells gives, the value is written.
        {"(Blank + 5) + A", "r3c2+5+r1c2"},
        {"(Blank + 5) * A + B", "value"},  // a product with a blank is blank in ours, 40 there
        {"@NPV of A at 10%", "none"},      // only its first column holds a value
        {"A*Empty + B", "value"},          // a variable without a value has no name
    };
    Value(4, 1, "1");  // the first column's value, for the keywords that walk back to it
    for (const auto& [text, expected] : cases) {
        ASSERT_EQ(RowFormula(4, text).message, "") << text;
        Recalculate();
        if (text.starts_with("@Grow")) Value(4, 1, "1");  // a grow leaves its first column as typed
        Recalculate();
        EXPECT_EQ(Translated(4, 2), expected) << text;
    }
}

TEST_F(CellFormulasTest, APercentResultIsShownAHundredTimes) {
    sheet.rows[4].format = decimal::FORMAT_PERCENT;
    ASSERT_EQ(RowFormula(4, "B/A").message, "");
    Recalculate();
    EXPECT_EQ(Cell(4, 2), "25");
    EXPECT_EQ(Translated(4, 2), "r2c2/r1c2*100");
    // A percent cell is read as its hundredth part.
    ASSERT_EQ(RowFormula(3, "Result * 2").message, "");
    Recalculate();
    EXPECT_EQ(Translated(3, 2), "r4c2/100*2");
}

TEST_F(CellFormulasTest, CellsNoFormulaComputesGetNothing) {
    ASSERT_EQ(RowFormula(4, "@Grow by 10%").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 1), "none");  // left as typed (blank): no start value
    EXPECT_EQ(Translated(1, 2), "none");  // a typed value
    ASSERT_EQ(RowFormula(4, "Blank * 2").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 2), "none");  // blank: nothing to write
    ASSERT_EQ(RowFormula(4, "A / 0").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 2), "none");  // an error is written as one
}

TEST_F(CellFormulasTest, ColumnFormulasAndTheStrongerOfTwo) {
    ColumnHeading(4, "Total");
    ASSERT_EQ(ColumnFormula(4, "@Total").message, "");
    ASSERT_EQ(RowFormula(4, "A - B").message, "");
    Recalculate();
    EXPECT_EQ(Translated(1, 4), "SUM(r1c1:r1c3)");
    // The row's subtraction (class 43) and the column's total (43): the row wins the tie.
    EXPECT_EQ(Translated(4, 4), "r1c4-r2c4");
}

TEST_F(CellFormulasTest, APresentValueTakesItsFirstCashValueUndiscounted) {
    ASSERT_EQ(RowFormula(4, "@NPV of A at 10%").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 1), "r1c1+NPV(10/100,r1c2:r1c3)");
    ASSERT_EQ(RowFormula(4, "@NPV of A at B").message, "");  // a rate that changes along the row
    Recalculate();
    EXPECT_EQ(Translated(4, 1), "value");
}

TEST_F(CellFormulasTest, APaymentIsTheStandardFunctionsAndRepeatsAlongTheLine) {
    ASSERT_EQ(RowFormula(4, "@Payment on 1000 over 2 at 10%").message, "");
    Recalculate();
    EXPECT_EQ(Translated(4, 1), "PMT(10/100,2,-1000)");
    EXPECT_EQ(Translated(4, 2), "r4c1");
    EXPECT_EQ(Translated(4, 3), "none");  // paid after two periods: blank
}

// A cell formula as the other spreadsheets compute it: products before sums, a sign before both,
// a blank cell as zero where it is an operand and passed over in a function's ranges.
class OtherSpreadsheet {
public:
    OtherSpreadsheet(const model::Worksheet& sheet, std::map<std::string, double> names)
        : sheet_(sheet), names_(std::move(names)) {}

    std::optional<double> compute(const std::string& text) {
        text_ = text;
        at_ = 0;
        failed_ = false;
        const double value = sum();
        if (failed_ || at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    // A function's argument: a number, or the cells of a reference (nullopt for a blank one).
    using Cells = std::vector<std::optional<double>>;
    struct Argument {
        bool reference = false;
        double number = 0;
        Cells cells;
    };

    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    double sum() {
        double value = product();
        for (;;) {
            if (take('+'))
                value += product();
            else if (take('-'))
                value -= product();
            else
                return value;
        }
    }
    double product() {
        double value = signedValue();
        for (;;) {
            if (take('*'))
                value *= signedValue();
            else if (take('/'))
                value /= signedValue();
            else
                return value;
        }
    }
    double signedValue() { return take('-') ? -signedValue() : primary(); }
    double primary() {
        if (take('(')) {
            const double value = sum();
            if (!take(')')) failed_ = true;
            return value;
        }
        if (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) != 0 || text_[at_] == '.')) {
            const std::size_t from = at_;
            while (at_ < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[at_])) != 0 || text_[at_] == '.'))
                ++at_;
            return std::stod(text_.substr(from, at_ - from));
        }
        const std::size_t from = at_;
        Cells cells;
        if (reference(cells)) return cells.size() == 1 ? cells[0].value_or(0) : (failed_ = true, 0);
        at_ = from;
        std::string word;
        while (at_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[at_])) != 0 || text_[at_] == '_' || text_[at_] == '.'))
            word += text_[at_++];
        if (take('(')) return function(word);
        if (const auto name = names_.find(word); name != names_.end()) return name->second;
        failed_ = true;
        return 0;
    }
    // "B4", "$B$4" or "B4:D4", as the sheet's cells.
    bool reference(Cells& cells) {
        int firstRow = 0;
        int firstColumn = 0;
        if (!address(firstRow, firstColumn)) return false;
        int lastRow = firstRow;
        int lastColumn = firstColumn;
        if (take(':') && !address(lastRow, lastColumn)) return false;
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstColumn; c <= lastColumn; ++c) {
                const decimal::Decimal value = sheet_.cellAt(r - formats::EXCHANGE_HEADING_ROWS, c - 1);
                if (value.isError()) failed_ = true;
                cells.push_back(value.isBlank() ? std::nullopt
                                                : std::optional<double>(std::stod(decimal::plainText(value))));
            }
        return true;
    }
    bool address(int& row, int& column) {
        const std::size_t from = at_;
        take('$');
        column = 0;
        while (at_ < text_.size() && std::isupper(static_cast<unsigned char>(text_[at_])) != 0)
            column = column * 26 + (text_[at_++] - 'A' + 1);
        take('$');
        row = 0;
        const std::size_t digits = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])) != 0)
            row = row * 10 + (text_[at_++] - '0');
        const bool whole = column > 0 && at_ > digits &&
                           (at_ == text_.size() || (std::isalnum(static_cast<unsigned char>(text_[at_])) == 0 &&
                                                    text_[at_] != '_' && text_[at_] != '('));
        if (!whole) at_ = from;
        return whole;
    }
    Argument argument() {
        const std::size_t from = at_;
        Argument made;
        if (reference(made.cells) && (at_ == text_.size() || text_[at_] == ',' || text_[at_] == ')')) {
            made.reference = true;
            return made;
        }
        at_ = from;
        made.cells.clear();
        made.number = sum();
        return made;
    }
    // The numbers of the arguments in order: every number given, a reference's cells but its blanks.
    static std::vector<double> Numbers(const std::vector<Argument>& arguments, std::size_t first = 0) {
        std::vector<double> numbers;
        for (std::size_t i = first; i < arguments.size(); ++i) {
            if (!arguments[i].reference) numbers.push_back(arguments[i].number);
            for (const auto& cell : arguments[i].cells)
                if (cell) numbers.push_back(*cell);
        }
        return numbers;
    }
    double function(const std::string& name) {
        std::vector<Argument> arguments;
        do arguments.push_back(argument());
        while (take(','));
        if (!take(')')) failed_ = true;
        const std::vector<double> numbers = Numbers(arguments);
        const auto scalar = [&](std::size_t i) {
            if (i >= arguments.size()) return failed_ = true, 0.0;
            return arguments[i].reference ? arguments[i].cells.at(0).value_or(0) : arguments[i].number;
        };
        if (name == "SUM" || name == "AVERAGE") {
            double total = 0;
            for (const double n : numbers) total += n;
            if (name == "SUM") return total;
            if (numbers.empty()) failed_ = true;
            return total / double(numbers.size());
        }
        if (name == "MIN" || name == "MAX") {
            if (numbers.empty()) return 0;
            return name == "MIN" ? *std::min_element(numbers.begin(), numbers.end())
                                 : *std::max_element(numbers.begin(), numbers.end());
        }
        if (name == "TRUNC") return std::trunc(scalar(0));
        if (name == "NPV") {
            const double rate = scalar(0);
            double total = 0;
            double factor = 1;
            for (const double n : Numbers(arguments, 1)) total += n / (factor *= 1 + rate);
            return total;
        }
        if (name == "PMT") {
            const double rate = scalar(0);
            const double periods = scalar(1);
            const double present = scalar(2);
            if (rate == 0) return -present / periods;
            const double growth = std::pow(1 + rate, periods);
            return -present * rate * growth / (growth - 1);
        }
        failed_ = true;
        return 0;
    }

    const model::Worksheet& sheet_;
    std::map<std::string, double> names_;
    std::string text_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

int CellFormulaSheets() {
    const char* told = std::getenv("TABU_CELL_FORMULA_SHEETS");
    return told != nullptr ? std::max(1, std::atoi(told)) : 60;
}

TEST(CellFormulasOfRandomSheets, EveryFormulaWrittenGivesTheCellsValue) {
    int written = 0;
    int asValues = 0;
    const int sheets = CellFormulaSheets();
    for (int s = 1; s <= sheets; ++s) {
        testsupport::RandomSheet random;
        random.Build(std::uint64_t(s) * 7919);
        const model::Worksheet& sheet = random.sheet;
        const auto variableNames = formats::WorkbookVariableNames(sheet);
        std::map<std::string, double> names;
        for (int v = 1; v <= model::MAX_VARIABLES; ++v) {
            if (variableNames[std::size_t(v)].empty()) continue;
            const model::VariableEntry& variable = sheet.variables[std::size_t(v)];
            const double value = std::stod(decimal::plainText(variable.value));
            names[variableNames[std::size_t(v)]] =
                (variable.format & decimal::FORMAT_PERCENT) != 0 ? value / 100 : value;
        }
        OtherSpreadsheet other(sheet, names);
        formula::CellFormulas cellFormulas(
            random.model, random.formulas.evaluator(),
            {formats::WorkbookCellName, [&](int variable) { return variableNames[std::size_t(variable)]; }});
        for (int r = 1; r <= sheet.rowCount; ++r)
            for (int c = 1; c <= sheet.columnCount; ++c) {
                std::string text;
                const formula::Translation translation = cellFormulas.translate(r, c, text);
                asValues += translation == formula::Translation::Value;
                if (translation != formula::Translation::Formula) continue;
                ++written;
                const double cell = std::stod(decimal::plainText(sheet.cellAt(r, c)));
                const std::optional<double> computed = other.compute(text);
                ASSERT_TRUE(computed.has_value()) << "sheet " << s << " R" << r << " C" << c << ": " << text;
                EXPECT_LE(std::fabs(*computed - cell), 1e-9 * std::max(1.0, std::fabs(cell)))
                    << "sheet " << s << " R" << r << " C" << c << ": " << text << " gives " << *computed
                    << ", the cell holds " << cell;
            }
    }
    // The check means something only when most computed cells became formulas.
    EXPECT_GT(written, 4 * asValues) << written << " formulas, " << asValues << " values";
}

}  // namespace
