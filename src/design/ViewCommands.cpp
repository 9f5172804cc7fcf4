// Views (F3): defining one on the View screen with "+" and "-" marks beside the headings,
// showing only its rows and columns, and removing it.
#include "design/Editor.h"
#include "shell/PromptTexts.h"
#include "message/Messages.h"

namespace design {
namespace {

constexpr const char* MARKS_PROMPT = "Use \"+\" to include, or \"-\" to exclude, then press F10";

}  // namespace

// A position counts what is on display, while a number names the row in the sheet. If a view is
// shown and rowAt[1] is 3, position 1 is row 3; with no view shown it is row 1.
int Editor::RowNumberAt(int position) const {
    return ViewShown() ? sheet_.order.rowAt[std::size_t(position)] : position;
}
int Editor::ColumnNumberAt(int position) const {
    return ViewShown() ? sheet_.order.columnAt[std::size_t(position)] : position;
}
// At least 1 even when a view shows no rows, so that clamping the cursor between 1 and this limit
// keeps a valid range.
int Editor::LastRowPosition() const { return ViewShown() ? std::max(sheet_.order.shownRows, 1) : model::MAX_ROWS; }
int Editor::LastColumnPosition() const {
    return ViewShown() ? std::max(sheet_.order.shownColumns, 1) : model::MAX_COLUMNS;
}

// Works as a toggle: a shown view is taken off, the View screen is left, and otherwise the
// question is asked. The pending entry is stored and the definition checked first, and a failure
// there keeps the user in place.
void Editor::ViewCommand() {
    EndQuickEntry();
    // Goes before the check, which stores the entry: a half-typed view name is given up, not
    // stored.
    DropViewNameField();
    if (!CheckViewDefinition()) return;
    if (ViewShown()) return StopShowingView();
    if (screen_ == Screen::View) return LeaveViewScreen();
    const std::uint8_t answer = Ask("View: Define/Show/Remove (D/S/R):", HELP_CONTEXT_VIEW_QUESTION);
    if (answer != 'D' && answer != 'S' && answer != 'R') return;
    if (sheet_.rowCount == 0 || sheet_.columnCount == 0) return Error("Create a spreadsheet first");
    if (!RoomFor(Screen::View, grid_.VariablesShown())) return Error(message::text::SCREEN_FULL);
    viewChoice_ = char(answer);
    viewDefining_ = 0;
    // Empties the slot after the last view, so that marks from an abandoned definition do not turn
    // up in a new one. With 2 views, slot 3 is emptied. When all slots are taken there is none to
    // empty.
    if (answer == 'D' && sheet_.viewCount < model::MAX_VIEWS)
        sheet_.views[std::size_t(sheet_.viewCount + 1)] = model::ViewRecord{};
    SwitchScreen(Screen::View);
    grid_.SetViewScreen(viewChoice_, 0);
    place_ = Place::ViewName;
    LoadEntry();
}

// False means the view being defined may not be left yet. A new view is counted only here, once it
// has passed: with 1 view, defining view 2 raises viewCount to 2, while redefining view 1 of 3
// leaves it at 3.
bool Editor::CheckViewDefinition() {
    if (!StoreEntry()) return false;
    if (screen_ != Screen::View || viewChoice_ != 'D' || viewDefining_ < 1 || viewDefining_ > model::MAX_VIEWS)
        return true;
    const model::ViewRecord& view = sheet_.views[std::size_t(viewDefining_)];
    if (model::Trim(view.name()).empty()) return true;
    if (!sheet_.viewKeepsRowAndColumn(view)) {
        Error(message::text::VIEWS_NEED_ROW_AND_COLUMN);
        return false;
    }
    sheet_.lastView = viewDefining_;
    sheet_.viewCount = std::max(sheet_.viewCount, viewDefining_);
    return true;
}

// Clearing entryChanged_ discards the typed name, and the cursor moves to the last heading line.
void Editor::DropViewNameField() {
    if (place_ != Place::ViewName) return;
    entryChanged_ = false;
    place_ = Place::ColumnHeading;
    line_ = sheet_.headingLineCount;
}

void Editor::LeaveViewScreen() {
    DropViewNameField();
    if (standingShown_) ClearMessageLine();
    viewDefining_ = 0;
    grid_.SetViewScreen(viewChoice_, 0);
    SwitchScreen(Screen::Normal);
}

// The View screen is left before the display order is rebuilt. The cursor then goes to position 1,
// 1, which is the view's first row and column and not necessarily row 1 of the sheet.
void Editor::ShowView(int view) {
    LeaveViewScreen();
    sheet_.rebuildDisplayOrder(view);
    sheet_.lastView = view;
    grid_.SetFirstShownRow(1);
    MoveTo(Place::Cell, 1, 1);
}

void Editor::StopShowingView() {
    if (!StoreEntry()) return;  // while its positions still name the view's rows and columns
    sheet_.rebuildDisplayOrder(0);
    if (!standingShown_) ClearMessageLine();
    MoveTo(Place::Cell, 1, 1);
}

// Later views move down one place, and the remembered view numbers follow them.
void Editor::RemoveView(int view) {
    // Removing view 2 of 4 moves 3 to 2 and 4 to 3, empties slot 4 and leaves a count of 3. A
    // lastView of 4 becomes 3, 2 becomes 0, and 1 stays.
    for (int v = view; v < sheet_.viewCount; ++v) sheet_.views[std::size_t(v)] = sheet_.views[std::size_t(v + 1)];
    sheet_.views[std::size_t(sheet_.viewCount)] = model::ViewRecord{};
    --sheet_.viewCount;
    if (sheet_.lastView == view)
        sheet_.lastView = 0;
    else if (sheet_.lastView > view)
        --sheet_.lastView;
    sheet_.unsavedChanges = true;
    LeaveViewScreen();
    ShowMessage(message::text::VIEW_REMOVED, false, false);
}

// Returns false on every path, even when the name is accepted, so the result does not tell success
// from refusal.
bool Editor::StoreViewName(bool enterOrF10) {
    const std::string name(model::Trim(text_));
    entryChanged_ = false;
    if (name.empty()) {
        if (enterOrF10)
            LeaveViewScreen();
        else
            Error(message::text::ENTER_VIEW_NAME);
        return false;
    }
    // A number above viewCount means the name is new, and that number then serves as the new
    // view's slot.
    const int found = sheet_.findView(name);
    const bool known = found <= sheet_.viewCount;
    if (viewChoice_ != 'D') {
        if (!known) {
            Error("View is not defined");
        } else if (viewChoice_ == 'S') {
            ShowView(found);
        } else {
            RemoveView(found);
        }
        return false;
    }
    // Must come before the number is used as an index, since there is no free slot for a new view.
    if (!known && sheet_.viewCount >= model::MAX_VIEWS) {
        Error(message::text::FOUR_VIEWS);
        return false;
    }
    viewDefining_ = found;
    // Only a new view is named; a known one keeps its name and marks for editing.
    if (!known) sheet_.views[std::size_t(found)].setName(name);
    grid_.SetViewScreen('D', found);
    ShowStanding(MARKS_PROMPT);
    place_ = Place::RowStrip;
    row_ = std::max(grid_.firstShownRow(), 1);
    LoadEntry();
    return false;
}

// "+" includes the row or column in the view being defined, "-" excludes it, a blank clears it.
void Editor::StoreViewMark() {
    if (viewDefining_ == 0) return Error(message::text::ENTER_VIEW_NAME);
    const bool onRow = place_ == Place::RowStrip;
    // The sheet is grown only along the marked axis. If it cannot grow, the mark is not stored.
    if (onRow ? !sheet_.growTo(row_, 0, model::GrowPlace::RowSide)
              : !sheet_.growTo(0, column_, model::GrowPlace::ColumnSide))
        return;
    // Only the first character after trimming counts, so "+x" includes, and text starting with
    // anything else clears the mark.
    const std::string_view mark = model::Trim(text_);
    const std::uint8_t value = mark.starts_with('+')   ? model::MARK_INCLUDED
                               : mark.starts_with('-') ? model::MARK_EXCLUDED
                                                       : std::uint8_t(0);
    model::ViewRecord& view = sheet_.views[std::size_t(viewDefining_)];
    if (onRow)
        view.setRowMark(row_, value);
    else
        view.setColumnMark(column_, value);
}

// In a shown view only values, variable values, formats and settings may change; on a fill row
// only its heading (and its view mark).
bool Editor::EditRefused(bool numberCharacter) {
    // On the View screen the strips hold marks, which a fill row may have; elsewhere its row strip
    // is refused.
    const bool marks = screen_ == Screen::View && (place_ == Place::RowStrip || place_ == Place::ColumnStrip);
    if (OnFillRow() && (place_ == Place::Cell || (place_ == Place::RowStrip && !marks))) {
        Error(message::text::CHANGE_DASHES_IN_HEADINGS);
        return true;
    }
    if (place_ == Place::Calculator || !ViewShown()) return false;
    // In a shown view, a cell entry must begin with a number character, as anything else would
    // make a comment.
    if (place_ == Place::Cell && (kind_ == EntryKind::Comment || !numberCharacter)) {
        Error(message::text::NO_COMMENTS_IN_VIEW);
        return true;
    }
    const bool allowed = place_ == Place::Cell || place_ == Place::VariableValue || Settings() ||
                         (screen_ == Screen::Formats && (place_ == Place::RowStrip || place_ == Place::ColumnStrip));
    if (allowed) return false;
    Error(message::text::CANNOT_CHANGE_IN_VIEW);
    return true;
}

}  // namespace design
