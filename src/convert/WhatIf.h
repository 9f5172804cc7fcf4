#pragma once
// Questions asked of a sheet from the command line, by the names its formulas use: what if a
// typed value or a variable were another (--set), which input makes a computed cell reach a value
// (--target with --by, the design's target solving without its screen), and what a place holds
// (--print). Places and values are written as in Design/Edit: "Sales IN Jan", "Growth rate";
// 1500, 8%, -2.5.
#include <string>

#include "formula/Formulas.h"

namespace convert {

class WhatIf {
public:
    explicit WhatIf(formula::Formulas& formulas) : formulas_(formulas) {}

    // Each answers "" when done, else what to say (the place or value it is about first).
    std::string set(const std::string& place, const std::string& value);
    // After the values set: the sheet as a full recalculation leaves it.
    void recalculate() { formulas_.recalculate(true, false); }
    // Solved: "" and `found` says what the input became ("Sales IN Mar = 1,531 gives Profit IN
    // Mar = 100"); not: the design's message.
    // `searched` says whether the solver ran (else a place or the value was refused).
    std::string target(const std::string& place, const std::string& wanted, const std::string& by, std::string& found,
                       bool& searched);
    // The value of a place as the screen shows it, or with every digit and no marks (`raw`).
    std::string value(const std::string& place, bool raw, std::string& text);

private:
    struct Place {
        formula::Formulas::NamedPlace named;
        std::string said;  // "" when it names a place
    };
    Place find(const std::string& place);
    bool computed(int row, int column);
    std::string shown(const formula::Formulas::NamedPlace& place);

    formula::Formulas& formulas_;
};

// Whether a text is a value as Design/Edit takes one typed into a cell or a variable: digits, with
// a sign before them only, and the marks of a format ("1,500", "$ 20", "8%").
bool IsTypedValue(const std::string& text);

}  // namespace convert
