/*
 * Runs the View screen: a name field picks a view to define, show or remove, and for a definition
 * the row and column strips then take its marks. Start sets choice_ from the answer, StoreName
 * acts on it, and defining_ holds the number of the view being marked, with 0 for none. Load and
 * Store carry marks between the sheet and the entry, while CheckDefinition guards the ways out so
 * that a named view keeps at least a row and a column.
 */
#include "design/ViewMode.h"

#include "console/KeyCodes.h"
#include "message/Messages.h"
#include "design/ModeParts.h"

namespace design {
namespace {

constexpr const char* MARKS_PROMPT = "Use \"+\" to include, or \"-\" to exclude, then press F10";

}  // namespace

void ViewMode::Start() {
    const std::uint8_t answer = host_.Ask("View: Define/Show/Remove (D/S/R):", HELP_CONTEXT_VIEW_QUESTION);
    // Any other answer leaves before anything has changed; the tests below likewise come before
    // the first change to the mode or the screen.
    if (answer != 'D' && answer != 'S' && answer != 'R') return;
    const model::Worksheet& sheet = Sheet();
    if (sheet.rowCount == 0 || sheet.columnCount == 0) return Error("Create a spreadsheet first");
    if (!host_.RoomFor(Screen::View, parts_.grid.VariablesShown())) return Error(message::text::SCREEN_FULL);
    choice_ = char(answer);
    defining_ = 0;
    if (answer == 'D') parts_.formulas.startViewDefinition();
    host_.SwitchScreen(Screen::View);
    parts_.grid.SetViewScreen(choice_, 0);
    parts_.cursor.place = Place::ViewName;
    host_.LoadEntry();
}

// True means the key is dealt with here, false that it goes on to its usual handling.
bool ViewMode::Key(std::uint8_t key) {
    const bool onName = parts_.cursor.place == Place::ViewName;
    switch (key) {
        case key::ENTER:
            if (!onName) return false;
            StoreName(true);
            return true;
        case key::F10:
            if (onName)
                StoreName(true);
            else if (CheckDefinition())
                host_.CloseLayer();
            return true;
        case key::F3:
            // The name field is dropped before CheckDefinition stores the entry, so that a
            // half-typed name is neither looked up nor acted on.
            DropNameField();
            if (CheckDefinition()) LeaveScreen();
            return true;
        case key::ESC: {
            DropNameField();
            // As F10; but with the terminal gone nobody is left to mend a view that may not be left.
            const bool passes = CheckDefinition();
            const bool ended = parts_.console.InputEnded();
            if (!passes && ended) defining_ = 0;
            if (passes || ended) host_.CloseLayer();
            return true;
        }
        case key::SHIFT_F2:
        case key::F9:
        case key::SHIFT_F9:
            // Another screen or the variables: only with a view that may be left.
            DropNameField();
            // The answer is turned round: a view that may not be left uses the key up, and one
            // that may lets the key go on to change the screen.
            return !CheckDefinition();
        default: return false;
    }
}

void ViewMode::End() {
    defining_ = 0;
    parts_.grid.SetViewScreen(choice_, 0);
    parts_.message.clearStanding();
}

bool ViewMode::Load() {
    const Place place = parts_.cursor.place;
    if (place == Place::ViewName) {
        host_.SetKind(EntryKind::ViewName);
        const model::Worksheet& sheet = Sheet();
        // lastView can be 0 or lie beyond the views that remain, and then no name is offered.
        if (sheet.lastView >= 1 && sheet.lastView <= sheet.viewCount)
            parts_.edit.text = sheet.views[std::size_t(sheet.lastView)].name();
        return true;
    }
    if (place != Place::RowStrip && place != Place::ColumnStrip) return false;
    host_.SetKind(EntryKind::ViewMark);
    // Views are numbered from 1, so 0 must not reach the array; the strip is still this mode's
    // place, hence true.
    if (defining_ < 1 || defining_ > model::MAX_VIEWS) return true;
    const model::ViewRecord& view = Sheet().views[std::size_t(defining_)];
    const Cursor& cursor = parts_.cursor;
    parts_.edit.text = model::ViewRecord::MarkText(place == Place::RowStrip ? view.rowMark(cursor.row)
                                                                            : view.columnMark(cursor.column));
    return true;
}

bool ViewMode::Store(EntryKind kind) {
    if (kind != EntryKind::ViewMark) return false;
    StoreMark();
    return true;
}

// No value means the cursor is not on the name field and the mode has no say; false means the name
// was handled and the cursor must not move on.
std::optional<bool> ViewMode::StoreField() {
    if (parts_.cursor.place != Place::ViewName) return std::nullopt;
    return StoreName(false);
}

void ViewMode::SheetRestored() {
    // A restored sheet may have lost the view being defined: with defining_ 3 and two views left,
    // the strips would have no view to show.
    if (defining_ > Sheet().viewCount) host_.SwitchScreen(Screen::Normal);
}

bool ViewMode::CheckDefinition() {
    if (!host_.StoreEntry()) return false;
    // Showing, removing and a definition without a name yet have nothing to check, so they may
    // always be left once the entry is stored.
    if (choice_ != 'D' || defining_ < 1 || defining_ > model::MAX_VIEWS) return true;
    const model::ViewRecord& view = Sheet().views[std::size_t(defining_)];
    if (model::Trim(view.name()).empty()) return true;
    if (!Sheet().viewKeepsRowAndColumn(view)) {
        Error(message::text::VIEWS_NEED_ROW_AND_COLUMN);
        return false;
    }
    parts_.formulas.keepView(defining_);
    return true;
}

void ViewMode::DropNameField() {
    Cursor& cursor = parts_.cursor;
    if (cursor.place != Place::ViewName) return;
    // Clearing the flag gives up the typed name, and moving to the last heading line makes
    // StoreField answer that it has nothing to do.
    parts_.edit.changed = false;
    cursor.place = Place::ColumnHeading;
    cursor.line = Sheet().headingLineCount;
}

void ViewMode::LeaveScreen() {
    DropNameField();
    End();
    host_.SwitchScreen(Screen::Normal);
}

void ViewMode::ShowView(int view) {
    // The View screen is left first, which sets defining_ to 0, before the chosen view changes
    // what the grid shows.
    LeaveScreen();
    parts_.formulas.showView(view);
    if (parts_.formulas.recalculationOwedNow()) host_.Recalculate();  // a comment may now cover cells
    parts_.grid.SetFirstShownRow(1);
    host_.MoveTo(Place::Cell, 1, 1);
}

void ViewMode::RemoveView(int view) {
    parts_.formulas.removeView(view);
    LeaveScreen();
    parts_.message.show(message::text::VIEW_REMOVED, false, false);
}

bool ViewMode::StoreName(bool enterOrF10) {
    const std::string name(model::Trim(parts_.edit.text));
    // The name is read already, so the flag is cleared before any branch loads another entry or
    // leaves the screen.
    parts_.edit.changed = false;
    if (name.empty()) {
        if (enterOrF10)
            LeaveScreen();
        else
            Error(message::text::ENTER_VIEW_NAME);
        return false;
    }
    const int found = Sheet().findView(name);
    // For an unknown name findView gives a number above viewCount, which serves below as the
    // number of the new view. With two views, a result of 1 or 2 is known and anything higher is
    // new.
    const bool known = found <= Sheet().viewCount;
    if (choice_ != 'D') {
        if (!known) {
            Error("View is not defined");
        } else if (choice_ == 'S') {
            ShowView(found);
        } else {
            RemoveView(found);
        }
        return false;
    }
    // The limit holds for new names only; an existing view can still be redefined when all places
    // are taken.
    if (!known && Sheet().viewCount >= model::MAX_VIEWS) {
        Error(message::text::FOUR_VIEWS);
        return false;
    }
    // Set before LoadEntry, because Load reads the marks of the view numbered here.
    defining_ = found;
    if (!known) parts_.formulas.nameView(found, name);
    parts_.grid.SetViewScreen('D', found);
    parts_.message.showStanding(MARKS_PROMPT);
    parts_.cursor.place = Place::RowStrip;
    parts_.cursor.row = std::max(parts_.grid.firstShownRow(), 1);
    host_.LoadEntry();
    return false;
}

// "+" includes the row or column in the view being defined, "-" excludes it, a blank clears it.
void ViewMode::StoreMark() {
    if (defining_ == 0) return Error(message::text::ENTER_VIEW_NAME);
    const std::string_view mark = model::Trim(parts_.edit.text);
    // Only the first character after trimming counts: "+x" includes, while "x+" gives 0 just as a
    // blank does.
    const std::uint8_t value = mark.starts_with('+')   ? model::MARK_INCLUDED
                               : mark.starts_with('-') ? model::MARK_EXCLUDED
                                                       : std::uint8_t(0);
    const Cursor& cursor = parts_.cursor;
    if (cursor.place == Place::RowStrip)
        parts_.formulas.storeViewMark(defining_, formula::Axis::Row, cursor.row, value);
    else
        parts_.formulas.storeViewMark(defining_, formula::Axis::Column, cursor.column, value);
}

}  // namespace design
