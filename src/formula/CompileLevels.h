#pragma once
// Which formulas a store must compile again, and compiling them in passes: a formula whose list
// reaches below its own line is compiled once more after the lines below it.
#include <cstdint>
#include <functional>
#include <string_view>

#include "formula/Compiler.h"
#include "formula/CursorPlace.h"
#include "formula/Dependents.h"
#include "model/Model.h"

namespace formula {

class CompileLevels {
public:
    CompileLevels(model::Model& model, Dependents& dependents, Compiler& compiler)
        : model_(model), sheet_(model.sheet), dependents_(dependents), compiler_(compiler) {}

    // Called before the first compilation of a run that may be slow; and the clock.
    void setHooks(std::function<void()> pleaseWait, std::function<std::uint32_t()> ticks) {
        pleaseWait_ = std::move(pleaseWait);
        ticks_ = std::move(ticks);
    }
    // Called after each compilation with the running count, and with every error met.
    void setProgress(std::function<void(int count)> progress) { progress_ = std::move(progress); }
    void setErrorReport(std::function<void(const CompileError&, Axis, int)> report) { report_ = std::move(report); }

    // Begins a change-log entry and gives every formula its first level.
    void setCompileLevels(bool all, const CursorPlace& place);
    // Level 1 for the formulas named by the pairs of an item's dependents list: in heading mode
    // those that name it as a heading or list member, in cross mode those that read it by an
    // intersection or as a variable.
    void markDependents(bool crossMode, Owner owner, int number);
    void compileMarked(CompileMode mode);
    void noteRecalcNeed();

    // The marks a typed row heading makes, before the heading is stored.
    void markRowHeading(int row, std::string_view typed, std::uint8_t newIndent, bool becomesFill);
    // The marks typed column headings over columns first..last make; `lookup` is the text they
    // are found by.
    void markColumnHeadings(int first, int last, std::string_view lookup);

    bool compileRunSlow() const { return compileRunSlow_; }
    // The hooks, for other long work of the same store.
    void pleaseWait() const {
        if (pleaseWait_) pleaseWait_();
    }
    std::uint32_t ticks() const { return ticks_ ? ticks_() : 0; }
    int compiledCount() const { return compiledCount_; }

private:
    std::uint8_t initialLevel(std::uint8_t formulaState, bool lastLine, bool headingEdit) const;
    void markFound(bool rows, std::string_view reference);

    model::Model& model_;
    model::Worksheet& sheet_;
    Dependents& dependents_;
    Compiler& compiler_;
    std::function<void()> pleaseWait_;
    std::function<std::uint32_t()> ticks_;
    std::function<void(int)> progress_;
    std::function<void(const CompileError&, Axis, int)> report_;
    bool compileRunSlow_ = false;
    int compiledCount_ = 0;
};

}  // namespace formula
