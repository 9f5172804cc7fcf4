// Ctrl-Z and Ctrl-Y: the changes each key made to the Working Copy, undone and redone.
#include <algorithm>

#include "design/Editor.h"

namespace design {
namespace {

std::string RowText(int row) { return "R " + std::to_string(row); }
std::string ColumnText(int column) { return "C " + std::to_string(column); }

}  // namespace

Editor::ChangeSite Editor::SiteOf(std::uint8_t key) const {
    const bool target = targetState_ != 0 || key == key::SHIFT_F4;
    return {key, kind_, place_, RowNumber(), ColumnNumber(), variable_, quickEntry_.active, target};
}

std::string Editor::ChangeName(const ChangeSite& site) {
    switch (site.pressed) {
        case key::F7: return "insert";
        case key::SHIFT_F8: return "reuse";
        case key::SHIFT_F7: return "delete";
        case key::F8: return "copy";
        case key::F5: return "recalculation";
        case key::F2: return "quick entry";
        case key::F3: return "view";
        case key::SHIFT_F4: return "target solution";
        default: break;
    }
    if (site.target) return "target solution";
    if (site.quickEntry) return "quick entry";
    const std::string cell = RowText(site.row) + " " + ColumnText(site.column);
    const std::string line = site.place == Place::RowStrip ? RowText(site.row) : ColumnText(site.column);
    switch (site.kind) {
        case EntryKind::Value: return "value at " + cell;
        case EntryKind::Comment: return "comment at " + cell;
        case EntryKind::RowHeading: return "heading of " + RowText(site.row);
        case EntryKind::ColumnLine:
        case EntryKind::GroupHeading: return "heading of " + ColumnText(site.column);
        case EntryKind::Formula: return "formula of " + line;
        case EntryKind::Format: return site.place == Place::GlobalFormat ? "global format" : "format of " + line;
        case EntryKind::Setting:
            return site.place == Place::MinimumWidth   ? "minimum width"
                   : site.place == Place::GlobalFormat ? "global format"
                                                       : "recalculation setting";
        case EntryKind::VariableName: return "name of variable " + std::to_string(site.variable);
        case EntryKind::VariableValue: return "value of variable " + std::to_string(site.variable);
        case EntryKind::ViewMark: return "view mark";
        case EntryKind::ViewName: return "view";
        case EntryKind::Calculation: return "calculator result";
    }
    return "change";
}

// A replaced Working Copy starts a history of its own; a change made from the main menu
// (a consolidation, an import, clearing the values) is a step like any other.
void Editor::StartHistory() {
    if (forgetHistory_) {
        history_.reset(model_);
        forgetHistory_ = false;
    } else {
        history_.record(model_, shell_.MenuChange.empty() ? "change" : shell_.MenuChange);
    }
    shell_.MenuChange.clear();
    // Design/Edit is entered on a sheet just saved or got: undoing back to here changes nothing.
    if (!sheet_.unsavedChanges) history_.markSaved();
}

// A key that ran short of memory had its change rolled back: what is left of it is no change of
// its own.
// Target mode's keys (the target value stored, the value solved for) make one step together. A
// calculation compiles and releases a formula of its own, which moves memory about but changes
// nothing of the sheet: it joins the step before.
void Editor::RecordChange(const ChangeSite& site, bool shortage) {
    if (site.pressed == key::CTRL_Z || site.pressed == key::CTRL_Y) return;  // the history moved itself
    const bool targetGoesOn = site.target && targetStepOpen_;
    const bool calculating = site.place == Place::Calculator;
    if (history_.record(model_, ChangeName(site), shortage || targetGoesOn || calculating) && site.target)
        targetStepOpen_ = true;
    if (targetState_ == 0) targetStepOpen_ = false;
}

// Typing not yet stored is undone first, on its own. The cursor stays where it is, within what
// the sheet now has.
void Editor::UndoOrRedo(bool undo) {
    const bool filling = quickEntry_.active;
    if (targetState_ != 0) CancelTarget();
    EndQuickEntry();
    if (filling) {
        LoadEntry();  // what quick entry offered for the next cell was not typed
    } else if (undo && entryChanged_) {
        LoadEntry();
        ShowMessage(std::string(message::text::UNDONE) + "typing", false, false);
        return;
    }
    const std::optional<std::string> what = undo ? history_.undo(model_) : history_.redo(model_);
    if (!what) {
        // Only steps that changed nothing of the sheet may have moved.
        LoadEntry();
        console_.Beep();
        return;
    }
    sheet_.unsavedChanges = !history_.atSavedState();
    if (screen_ == Screen::View && viewDefining_ > sheet_.viewCount) SwitchScreen(Screen::Normal);
    row_ = std::clamp(row_, 1, LastRowPosition());
    column_ = std::clamp(column_, 1, LastColumnPosition());
    line_ = std::clamp(line_, 1, sheet_.headingLineCount);
    LoadEntry();
    RedrawFromBlank();
    ShowMessage(std::string(undo ? message::text::UNDONE : message::text::REDONE) + *what, false, false);
}

}  // namespace design
