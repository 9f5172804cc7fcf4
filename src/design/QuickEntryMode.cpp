/*
 * Offers a heading or value for each entry the cursor arrives at, and the entry is stored later
 * like typed text. Start checks the place, forgets what an earlier run learned and has EntryStored
 * learn from text already there. EntryStored keeps either a series or a value in learned_, series_
 * and value_, and Arrived makes its offer from them. A later entry stored under the cursor
 * replaces what was learned, so typing over an offer starts a new series.
 */
#include "design/QuickEntryMode.h"

#include "console/KeyCodes.h"
#include "decimal/NumberFormat.h"
#include "message/Messages.h"
#include "design/ModeParts.h"

namespace design {

bool QuickEntryMode::OnHeading() const {
    const Place place = parts_.cursor.place;
    return place == Place::RowHeading || (place == Place::ColumnHeading && host_.Kind() == EntryKind::ColumnLine);
}

void QuickEntryMode::Start() {
    const Cursor& cursor = parts_.cursor;
    const bool heading = OnHeading() && !(cursor.place == Place::RowHeading && cursor.onFillRow());
    const bool value = cursor.place == Place::Cell && host_.Kind() == EntryKind::Value && !cursor.onFillRow();
    if (!value && !(heading && !cursor.viewShown())) return Error(message::text::QUICK_ENTRY_NOT_HERE);
    host_.Activate(*this);
    // Reset before EntryStored runs below: a Learned::Heading left over would hand it the old
    // series' letter count.
    learned_ = Learned::Nothing;
    series_ = HeadingSeries{};
    value_ = decimal::Decimal{};
    parts_.message.showStanding(message::text::TYPE_FIRST_ENTRY);
    // What the entry already holds begins the series, until something else is typed.
    if (!model::Trim(parts_.edit.text).empty()) EntryStored();
}

void QuickEntryMode::End() {
    if (!active()) return;
    host_.Deactivate(*this);
    parts_.message.clearStanding();
}

// F2 and Esc keep what is in the entry and store it. Ctrl-Z and Ctrl-Y load the entry again
// instead, dropping the offer.
bool QuickEntryMode::Key(std::uint8_t key) {
    switch (key) {
        case key::F2:
        case key::ESC:
            End();
            host_.StoreEntry();
            return true;
        case key::CTRL_Z:
        case key::CTRL_Y:
            // What quick entry offered for the entry under the cursor was not typed.
            End();
            host_.LoadEntry();
            return false;
        case key::F3: End(); return false;
        default: return false;
    }
}

void QuickEntryMode::EntryStored() {
    const Cursor& cursor = parts_.cursor;
    if (cursor.place == Place::Cell && host_.Kind() == EntryKind::Value) {
        learned_ = Learned::Value;
        // Taken from the sheet, not from the edit text, so the value is the one the cell holds.
        value_ = Sheet().cellAt(cursor.rowNumber(), cursor.columnNumber());
        return;
    }
    if (!OnHeading() || cursor.viewShown()) return;
    // After "January" (FULL_NAME, 9) a typed "May" is read as a whole name; with no heading
    // learned yet it counts as 3 letters.
    const int letters = learned_ == Learned::Heading ? series_.letters : 3;
    series_ = AnalyseHeading(parts_.edit.text, parts_.tables.months, letters);
    learned_ = Learned::Heading;
}

// Where neither branch fits, as on a variable, nothing is offered and quick entry stays on.
void QuickEntryMode::Arrived() {
    const Cursor& cursor = parts_.cursor;
    const EntryKind kind = host_.Kind();
    const bool onGrid =
        cursor.place == Place::Cell || cursor.place == Place::RowHeading || cursor.place == Place::ColumnHeading;
    if (onGrid && (kind == EntryKind::Comment || kind == EntryKind::GroupHeading || cursor.onFillRow())) return End();
    if (learned_ == Learned::Heading && OnHeading() && !cursor.viewShown()) {
        // NextHeading also moves series_ on, so call it once for an arrival. The cut to MAX_ENTRY
        // shortens the offer only.
        parts_.edit.offer(NextHeading(series_, parts_.tables.months).substr(0, MAX_ENTRY));
    } else if (learned_ == Learned::Value && cursor.place == Place::Cell) {
        // Every digit, not the text the cell's format shows: a format with fewer places would
        // otherwise store the value rounded.
        if (value_.isBlank() || value_.isError()) return;
        parts_.edit.offer(decimal::plainText(value_));
    }
}

}  // namespace design
