// The stores of formats, settings, variable values, comments and views. No formula reads them as
// text, so none is compiled again; but a percent format, a variable's value or a comment laid
// over cells changes what the formulas compute.
#include "decimal/NumberFormat.h"
#include "formula/Formulas.h"

namespace formula {
namespace {

// The exclusive or leaves just the bits that changed, and the mask keeps the percent part of them.
// Two formats that differ in anything else give false and ask for no recalculation.
bool PercentDiffers(decimal::FormatCode before, decimal::FormatCode after) {
    return ((before ^ after) & decimal::FORMAT_PERCENT) != 0;
}

// Which cells of a line are shown, and so read, as percents: a row's or column's own format is
// overruled where the crossing line has a format of its own, so the own formats alone do not say.
std::vector<bool> PercentCells(const model::Worksheet& sheet, Axis axis, int number) {
    const int count = axis == Axis::Row ? sheet.columnCount : sheet.rowCount;
    std::vector<bool> percent(std::size_t(count) + 1);
    for (int i = 1; i <= count; ++i) {
        const decimal::FormatCode format =
            axis == Axis::Row ? sheet.effectiveFormat(number, i) : sheet.effectiveFormat(i, number);
        percent[std::size_t(i)] = (format & decimal::FORMAT_PERCENT) != 0;
    }
    return percent;
}

// The sheet grown to a row or column from its own side, as an entry beside the headings grows it.
bool GrowToLine(model::Worksheet& sheet, Axis axis, int number) {
    // The side the sheet does not grow on is passed as 0.
    return axis == Axis::Row ? sheet.growTo(number, 0, model::GrowPlace::RowSide)
                             : sheet.growTo(0, number, model::GrowPlace::ColumnSide);
}

}  // namespace

void Formulas::closeEdit(Counts counts) {
    const model::Changes& changed = sheet_.changes;
    switch (counts) {
        case Counts::AsChange: noteStored(); break;
        case Counts::AsShowing:
            if (!changed.cells.empty()) noteStored();
            break;
        case Counts::AsUpkeep: break;
    }
    if (changed.mayChangeComputedValues()) sheet_.recalcNeeded = true;
}

// Growing shows the sheet again, which blanks what a formula computed under a comment.
bool Formulas::growTo(int row, int column, model::GrowPlace place, bool groupHeadingEntry) {
    bool grown = false;
    edit(Counts::AsUpkeep, [&] {
        grown = sheet_.growTo(row, column, place, groupHeadingEntry);
        return true;
    });
    return grown;
}

void Formulas::clearValues() {
    edit(Counts::AsUpkeep, [&] {
        sheet_.clearValues();
        return true;
    });
}

void Formulas::trimEmpty() {
    edit(Counts::AsUpkeep, [&] {
        sheet_.trimEmpty();
        return true;
    });
}

bool Formulas::storeFormat(Axis axis, int number, decimal::FormatCode format) {
    return editLines(axis, number, number, [&] {
        if (!GrowToLine(sheet_, axis, number)) return false;
        const bool row = axis == Axis::Row;
        decimal::FormatCode& own =
            row ? sheet_.rows[std::size_t(number)].format : sheet_.columns[std::size_t(number)].format;
        const std::vector<bool> percentBefore = PercentCells(sheet_, axis, number);
        own = format;
        if (PercentCells(sheet_, axis, number) != percentBefore) sheet_.changes.formulaInputs = true;
        if (row) {
            for (int c = 1; c <= sheet_.columnCount; ++c) sheet_.recomputeValueWidth(c);
            sheet_.changes.addRow(number);
        } else {
            sheet_.recomputeValueWidth(number);
            sheet_.changes.addColumn(number);
        }
        sheet_.changes.layout = true;
        return true;
    });
}

void Formulas::storeGlobalFormat(decimal::FormatCode format) {
    edit(Counts::AsChange, [&] {
        if (PercentDiffers(sheet_.globalFormat, format)) sheet_.changes.formulaInputs = true;
        sheet_.globalFormat = format;
        for (int c = 1; c <= sheet_.columnCount; ++c) sheet_.recomputeValueWidth(c);
        sheet_.changes.settings = sheet_.changes.layout = true;
        return true;
    });
}

void Formulas::storeMinimumWidth(int width) {
    edit(Counts::AsChange, [&] {
        sheet_.minColumnWidth = width;
        sheet_.rebuildDisplayOrder(sheet_.currentView);  // comments may now cover other cells
        sheet_.changes.settings = sheet_.changes.layout = true;
        return true;
    });
}

void Formulas::storeAutoRecalc(bool automatic) {
    edit(Counts::AsChange, [&] {
        sheet_.autoRecalc = automatic;
        // Turned on, it recalculates what manual recalculation left; turned off, nothing is owed.
        if (!automatic) sheet_.recalcNeeded = false;
        sheet_.changes.formulaInputs = automatic;
        sheet_.changes.settings = true;
        return true;
    });
}

void Formulas::storeVariableValue(int variable, std::string_view typed) {
    edit(Counts::AsChange, [&] {
        sheet_.growVariablesTo(variable);
        model::VariableEntry& entry = sheet_.variables[std::size_t(variable)];
        const decimal::TypedValue value = decimal::parseTypedValue(typed);
        entry.value = value.value;
        if (value.showsFormat) entry.format = value.format;
        sheet_.recomputeVariableWidths(variable);
        sheet_.changes.addVariable(variable);
        return true;
    });
}

bool Formulas::storeComment(int row, int column, std::string_view typed) {
    return edit(Counts::AsChange, [&] {
        if (!sheet_.replaceComment(row, column, model::Trim(typed))) return false;
        sheet_.rebuildDisplayOrder(0);  // blanks the cells the comment now lies over
        sheet_.changes.comments = true;
        return true;
    });
}

bool Formulas::storeViewMark(int view, Axis axis, int number, std::uint8_t mark) {
    return edit(Counts::AsChange, [&] {
        if (!GrowToLine(sheet_, axis, number)) return false;
        model::ViewRecord& record = sheet_.views[std::size_t(view)];
        if (axis == Axis::Row)
            record.setRowMark(number, mark);
        else
            record.setColumnMark(number, mark);
        sheet_.changes.views = true;
        return true;
    });
}

void Formulas::startViewDefinition() {
    // Blanks the slot after the last view without raising viewCount, so the new definition does
    // not count until keepView accepts it. With 2 views, slot 3 is cleared; at MAX_VIEWS nothing
    // happens.
    if (sheet_.viewCount < model::MAX_VIEWS) sheet_.views[std::size_t(sheet_.viewCount + 1)] = model::ViewRecord{};
}

void Formulas::nameView(int view, std::string_view name) {
    edit(Counts::AsShowing, [&] {
        sheet_.views[std::size_t(view)].setName(name);
        sheet_.changes.views = true;
        return true;
    });
}

void Formulas::keepView(int view) {
    sheet_.lastView = view;
    if (view <= sheet_.viewCount) return;
    // A new view is a change to save even when it has no marks yet.
    edit(Counts::AsChange, [&] {
        sheet_.viewCount = view;
        sheet_.changes.views = true;
        return true;
    });
}

void Formulas::removeView(int view) {
    edit(Counts::AsChange, [&] {
        for (int v = view; v < sheet_.viewCount; ++v) sheet_.views[std::size_t(v)] = sheet_.views[std::size_t(v + 1)];
        sheet_.views[std::size_t(sheet_.viewCount)] = model::ViewRecord{};
        --sheet_.viewCount;
        if (sheet_.lastView == view)
            sheet_.lastView = 0;
        else if (sheet_.lastView > view)
            --sheet_.lastView;
        sheet_.changes.views = true;
        return true;
    });
}

void Formulas::showView(int view) {
    edit(Counts::AsShowing, [&] {
        sheet_.rebuildDisplayOrder(view);  // blanks the cells a comment comes to lie over
        if (view != 0) sheet_.lastView = view;
        sheet_.changes.layout = true;
        return true;
    });
}

// Sizes the formula strips from the stored formula sources: the width from the longest row
// formula, the height from the longest column formula.
void Formulas::fitFormulaStrips() {
    const model::TextHeap& heap = model_.memory.text;
    int width = model::HEADINGS_LABEL_WIDTH;
    for (int r = 1; r <= sheet_.rowCount; ++r)
        width =
            std::max(width, std::min(heap.length(sheet_.rows[std::size_t(r)].formulaSource) + 1, model::FORMULA_LINE));
    int lines = 1;
    // The whole-number division plus one gives an empty formula 1 line, and a formula of exactly
    // FORMULA_LINE characters 2.
    for (int c = 1; c <= sheet_.columnCount; ++c)
        lines = std::max(lines, heap.length(sheet_.columns[std::size_t(c)].formulaSource) / model::FORMULA_LINE + 1);
    const int stripWidth = width + sheet_.columnGap;
    const int stripHeight = lines + sheet_.columnGap;
    // Unchanged sizes return early, so a repeated call does not mark the layout as changed.
    if (stripWidth == sheet_.stripWidths[0] && stripHeight == sheet_.stripHeights[0]) return;
    sheet_.stripWidths[0] = stripWidth;
    sheet_.stripHeights[0] = stripHeight;
    sheet_.changes.layout = true;
}

}  // namespace formula
