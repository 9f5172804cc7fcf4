/*
 * Answers questions about a sheet in terms of place names. set, target and value all start in
 * find, which resolves a name to a cell or, when its variable number is not 0, to a variable; a
 * refusal comes back as text, and an empty string means done. Names arrive in UTF-8 while the
 * sheet works in code page 437, so text is converted on the way in and out. set does not call
 * recalculate; a caller does that after its last set.
 */
#include "convert/WhatIf.h"

#include <chrono>
#include <string_view>

#include "charset/CodePage437.h"
#include "decimal/NumberFormat.h"
#include "formula/Target.h"
#include "message/Messages.h"
#include "model/Worksheet.h"

namespace convert {
namespace {

constexpr int SHOWN_WIDTH = 40;

std::string Utf8(std::string_view cp437) { return charset::Utf8FromCp437(model::TrimmedRight(std::string(cp437))); }

// Ticks of the PC clock (about 18.2 a second) since a fixed moment, as target solving bounds its
// search in Design/Edit.
std::uint32_t Ticks() {
    // A steady clock does not jump when the system time is set; its starting point is arbitrary,
    // so only differences between ticks mean anything.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 1193182 / 65536 /
                         1000000);
}

}  // namespace

// Goes through the characters one by one and needs at least one digit: "-2.5" and "$ 20" pass,
// while "15-" fails at its sign, "12a" at its letter, and "" or "%" for want of a digit.
bool IsTypedValue(const std::string& text) {
    constexpr std::string_view MARKS = " $%,.";
    bool digits = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '+' || c == '-') {
            if (digits) return false;  // a sign only before the first digit, as Design/Edit takes it
        } else if (MARKS.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return digits;
}

WhatIf::Place WhatIf::find(const std::string& place) {
    Place found{formulas_.namePlace(charset::Cp437FromUtf8(place, '?')), {}};
    // The place is repeated as it was typed; only the message needs converting from code page 437.
    if (!found.named.found()) found.said = place + ": " + Utf8(found.named.message);
    return found;
}

bool WhatIf::computed(int row, int column) {
    return formulas_.evaluator().choose(row, column, formula::Evaluator::Which::Both).exists();
}

// As the screen shows it: in the format of its place, without the field's blanks.
std::string WhatIf::shown(const formula::Formulas::NamedPlace& place) {
    const model::Worksheet& sheet = formulas_.sheet();
    if (place.variable != 0) {
        const model::VariableEntry& variable = sheet.variables[std::size_t(place.variable)];
        return Utf8(model::Trim(decimal::formatValue(variable.value, variable.format, SHOWN_WIDTH)));
    }
    return Utf8(model::Trim(decimal::formatValue(sheet.cellAt(place.row, place.column),
                                                 sheet.effectiveFormat(place.row, place.column), SHOWN_WIDTH)));
}

std::string WhatIf::set(const std::string& place, const std::string& value) {
    const Place found = find(place);
    if (!found.said.empty()) return found.said;
    if (!IsTypedValue(value)) return value + ": " + message::text::NUMBERS_AND_OPERATORS_ONLY;
    const formula::Formulas::NamedPlace& named = found.named;
    if (named.variable != 0) {
        // A variable is handed the typed text itself, a cell further down the parsed number.
        formulas_.storeVariableValue(named.variable, value);
        return {};
    }
    if (computed(named.row, named.column))
        return place + ": a formula computes this cell: only typed values can be set";
    formula::CursorPlace at;
    at.row = named.row;
    at.column = named.column;
    formulas_.storeValue(at, named.row, named.column, decimal::parseDecimal(value));
    return {};
}

std::string WhatIf::target(const std::string& place, const std::string& wanted, const std::string& by,
                           std::string& found, bool& searched) {
    // Stays false through each refusal below, so a caller can tell a question that was turned down
    // from a search that found nothing.
    searched = false;
    const Place target = find(place);
    if (!target.said.empty()) return target.said;
    // The variable test comes first, so computed is asked only about a cell. The target must be a
    // cell that a formula computes, the input below the reverse: a variable, or a cell no formula
    // computes.
    if (target.named.variable != 0 || !computed(target.named.row, target.named.column))
        return place + ": " + message::text::TARGET_NOT_ON_VALUE;
    if (!IsTypedValue(wanted)) return wanted + ": " + message::text::NUMBERS_AND_OPERATORS_ONLY;
    const Place input = find(by);
    if (!input.said.empty()) return input.said;
    if (input.named.variable == 0 && computed(input.named.row, input.named.column))
        return by + ": " + message::text::TARGET_CANNOT_SOLVE;
    const formula::Formulas::AutoRecalcHold hold(formulas_);  // until solving is over
    formula::TargetSolver solver(formulas_);
    if (input.named.variable != 0)
        solver.giveVariableAFormat(target.named.row, target.named.column, input.named.variable);
    using Result = formula::TargetSolver::Result;
    searched = true;
    // The first callback answers false each time, as no key press ends a search here; Ticks
    // supplies the time.
    const Result result =
        solver.solve(target.named.row, target.named.column, decimal::parseDecimal(wanted),
                     {input.named.row, input.named.column, input.named.variable}, {[] { return false; }, Ticks});
    switch (result) {
        case Result::Matched:
            found = by + " = " + shown(input.named) + " gives " + place + " = " + shown(target.named);
            return {};
        case Result::Unrelated: return message::text::NOT_RELATED_TO_TARGET;
        case Result::NoExactMatch: return message::text::NO_EXACT_MATCH;
        case Result::NoSolution: return message::text::NO_SOLUTION;
        case Result::Stuck:
        case Result::KeyPressed: return message::text::TARGET_CANNOT_SOLVE;
    }
    return message::text::TARGET_CANNOT_SOLVE;
}

std::string WhatIf::value(const std::string& place, bool raw, std::string& text) {
    const Place found = find(place);
    if (!found.said.empty()) return found.said;
    if (!raw) {
        text = shown(found.named);
        return {};
    }
    const model::Worksheet& sheet = formulas_.sheet();
    const decimal::Decimal value = found.named.variable != 0 ? sheet.variables[std::size_t(found.named.variable)].value
                                                             : sheet.cellAt(found.named.row, found.named.column);
    // Blank and error are sorted out before plainText. A blank place gives an empty `text` and
    // still counts as done, so only the returned string tells an answer from a refusal.
    text = value.isBlank() ? "" : value.isError() ? "ERROR" : decimal::plainText(value);
    return {};
}

}  // namespace convert
