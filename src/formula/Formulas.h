#pragma once
// The formula subsystem as the rest of the program sees it: storing a typed formula, compiling
// every formula after a spreadsheet was read, the compile runs around heading stores, and
// recalculation.
#include <cstdint>
#include <string>
#include <string_view>

#include "formula/CompileLevels.h"
#include "formula/Compiler.h"
#include "formula/Dependents.h"
#include "formula/Evaluator.h"
#include "formula/Recalculator.h"
#include "model/Model.h"

namespace formula {

struct StoreOutcome {
    bool stored = true;          // false: a shortage undid the store
    std::string message;         // the error shown, if any
    int position = 0;            // where the cursor goes in the text after an error
    bool recalculate = true;     // whether the store is followed by the recalculation rule
};

class Formulas {
public:
    explicit Formulas(model::Model& model);
    Formulas(const Formulas&) = delete;
    Formulas& operator=(const Formulas&) = delete;

    // Stores the typed text as the formula of a row or column (an empty text removes it).
    StoreOutcome storeFormula(Axis axis, int number, std::string_view typed, const CursorPlace& place);
    // Compiles every formula from its text (after a spreadsheet was read); reports each error
    // with the line it is on.
    void compileAll();
    // Sets every cell of the line that a formula computes to blank.
    void blankComputedCells(Axis axis, int number);

    // Around a store that may change what heading words resolve to: the levels and the first
    // compile run before the change, the second run and the commit after it. False when a
    // shortage rolled the entry back.
    void beginResolutionChange(const CursorPlace& place);
    void removeMarkedPairs() { levels_.compileMarked(CompileMode::RemovePairs); }
    bool finishResolutionChange(bool namesChanged);

    // Recalculates when it is pending (or always when forced).
    void recalculate(bool forced, bool mayAnnounce);

    Compiler& compiler() { return compiler_; }
    CompileLevels& levels() { return levels_; }
    Evaluator& evaluator() { return evaluator_; }
    Recalculator& recalculator() { return recalculator_; }
    Dependents& dependents() { return dependents_; }

private:
    model::Model& model_;
    model::Worksheet& sheet_;
    Dependents dependents_;
    Compiler compiler_;
    CompileLevels levels_;
    Evaluator evaluator_;
    Recalculator recalculator_;
};

}  // namespace formula
