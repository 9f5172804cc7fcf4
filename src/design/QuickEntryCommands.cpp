// Quick entry (F2) in Design/Edit: each entry the cursor arrives at is filled with the next of
// the series the last stored entry began.
#include "decimal/NumberFormat.h"
#include "design/Editor.h"
#include "message/Messages.h"

namespace design {
void Editor::QuickEntryKey() {
    if (quickEntry_.active) {
        EndQuickEntry();
        StoreEntry();
        return;
    }
    const bool heading = (place_ == Place::RowHeading && !OnFillRow()) ||
                         (place_ == Place::ColumnHeading && kind_ == EntryKind::ColumnLine);
    const bool value = place_ == Place::Cell && kind_ == EntryKind::Value && !OnFillRow();
    if (!value && !(heading && !ViewShown())) return Error(message::text::QUICK_ENTRY_NOT_HERE);
    if (targetState_ != 0) CancelTarget();
    quickEntry_ = QuickEntry{};
    quickEntry_.active = true;
    ShowStanding(message::text::TYPE_FIRST_ENTRY);
    // What the entry already holds begins the series, until something else is typed.
    if (!model::Trim(text_).empty()) LearnQuickEntry();
}

void Editor::EndQuickEntry() {
    if (!quickEntry_.active) return;
    quickEntry_.active = false;
    if (standingShown_) ClearMessageLine();
}

// Called with the entry just stored still under the cursor.
void Editor::LearnQuickEntry() {
    if (place_ == Place::Cell && kind_ == EntryKind::Value) {
        quickEntry_.learned = QuickEntry::Learned::Value;
        quickEntry_.value = sheet_.cellAt(RowNumber(), ColumnNumber());
        return;
    }
    const bool heading =
        place_ == Place::RowHeading || (place_ == Place::ColumnHeading && kind_ == EntryKind::ColumnLine);
    if (!heading || ViewShown()) return;
    const int letters = quickEntry_.learned == QuickEntry::Learned::Heading ? quickEntry_.series.letters : 3;
    quickEntry_.series = AnalyseHeading(text_, tables_.months, letters);
    quickEntry_.learned = QuickEntry::Learned::Heading;
}

// The entry the cursor arrived at takes the series' next heading or the value again; a comment,
// a group heading or a fill row ends quick entry instead.
void Editor::FillQuickEntry() {
    if (!quickEntry_.active) return;
    const bool onGrid = place_ == Place::Cell || place_ == Place::RowHeading || place_ == Place::ColumnHeading;
    if (onGrid && (kind_ == EntryKind::Comment || kind_ == EntryKind::GroupHeading || OnFillRow()))
        return EndQuickEntry();
    const bool heading =
        place_ == Place::RowHeading || (place_ == Place::ColumnHeading && kind_ == EntryKind::ColumnLine);
    if (quickEntry_.learned == QuickEntry::Learned::Heading && heading && !ViewShown()) {
        text_ = NextHeading(quickEntry_.series, tables_.months).substr(0, MAX_ENTRY);
    } else if (quickEntry_.learned == QuickEntry::Learned::Value && place_ == Place::Cell) {
        // Every digit, not the text the cell's format shows: a format with fewer places would
        // otherwise store the value rounded.
        if (quickEntry_.value.isBlank() || quickEntry_.value.isError()) return;
        text_ = decimal::plainText(quickEntry_.value);
    } else {
        return;
    }
    textPosition_ = 0;
    entryChanged_ = true;
}

}  // namespace design
