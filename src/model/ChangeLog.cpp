/*
 * Makes the changes of one sheet entry reversible by two means. beginEntry links the record in
 * each filled slot to itself, so a link that names something else later marks a slot the entry
 * replaced. Lists swapped inside a formula record are noted in a chain that starts at head_. After
 * beginEntry, either commitEntry drops the old versions or rollbackEntry puts them back; both
 * leave the chain empty.
 */
#include "model/ChangeLog.h"

namespace model {

TextRef ChangeLog::backupOf(TextRef record) const { return sheet_.memory().text.word(record, 1); }

void ChangeLog::setBackup(TextRef record, TextRef backup) { sheet_.memory().text.setWord(record, 1, backup); }

void ChangeLog::releaseRecord(TextRef record, bool formula) {
    if (formula && releaseFormula_)
        releaseFormula_(record);
    else
        sheet_.memory().text.release(record);
}

// Visitors get the slot itself and may replace what it holds. Rows start at 0, columns and
// variables at 1, and a variable has dependents but no formula.
void ChangeLog::forEachSlot(const std::function<void(TextRef& slot, bool formula)>& visit) {
    for (int r = 0; r <= sheet_.rowCount; ++r) {
        visit(sheet_.rows[std::size_t(r)].dependents, false);
        visit(sheet_.rows[std::size_t(r)].formula, true);
    }
    for (int c = 1; c <= sheet_.columnCount; ++c) {
        visit(sheet_.columns[std::size_t(c)].dependents, false);
        visit(sheet_.columns[std::size_t(c)].formula, true);
    }
    for (int v = 1; v <= sheet_.variableCount; ++v) visit(sheet_.variables[std::size_t(v)].dependents, false);
}

void ChangeLog::beginEntry() {
    // A chain left from an entry that was neither committed nor rolled back is undone before the
    // new one starts.
    if (head_ != EMPTY_TEXT) undoLog();
    sheet_.memory().text.holdReleases();
    forEachSlot([this](TextRef& slot, bool formula) {
        if (slot == EMPTY_TEXT) return;
        setBackup(slot, slot);
        if (formula && sheet_.memory().text.length(slot) >= 5)
            sheet_.memory().text.setByte(slot, 5, 0);  // compile count
    });
}

void ChangeLog::recordListChange(TextRef oldList, TextRef formula, int position) {
    TextHeap& text = sheet_.memory().text;
    // A new log record holds one entry; records are chained newest first.
    const TextRef record = text.allocate(2 + ENTRY_BYTES);
    if (record == EMPTY_TEXT) return;
    text.setWord(record, 1, head_);
    text.setWord(record, 3, oldList);
    // The place is a position in the heap, so undoLog can reach it without knowing the formula.
    text.setWord(record, 5, std::uint16_t(formula + position));
    head_ = record;
}

void ChangeLog::releaseLog(bool releaseOldLists) {
    TextHeap& text = sheet_.memory().text;
    while (head_ != EMPTY_TEXT) {
        const TextRef record = head_;
        // The link is read before the record that holds it is released.
        head_ = text.word(record, 1);
        if (releaseOldLists)
            for (int at = 3; at + ENTRY_BYTES - 1 <= text.length(record); at += ENTRY_BYTES)
                text.release(text.word(record, at));
        text.release(record);
    }
}

void ChangeLog::undoLog() {
    TextHeap& text = sheet_.memory().text;
    // Newest first matters when one place changed twice: with A replaced by B and then B by C, C
    // gives way to B and then B to A.
    for (TextRef record = head_; record != EMPTY_TEXT; record = text.word(record, 1)) {
        for (int at = 3; at + ENTRY_BYTES - 1 <= text.length(record); at += ENTRY_BYTES) {
            const TextRef oldList = text.word(record, at);
            const TextRef place = text.word(record, at + 2);
            if (place == EMPTY_TEXT) continue;
            if (text.byte(TextRef(place - 1), 0) == LIST_OPERAND) text.release(text.word(place, 0));
            text.setWord(place, 0, oldList);
        }
    }
    // The old lists are in use again, so just the log records go.
    releaseLog(false);
}

void ChangeLog::commitEntry() {
    sheet_.memory().text.freeHeldReleases();
    releaseLog(true);
    const bool structureChanged = sheet_.memory().flags.structureChanged;
    forEachSlot([this, structureChanged](TextRef& slot, bool formula) {
        if (slot == EMPTY_TEXT) return;
        const TextRef old = backupOf(slot);
        if (old != slot) {
            releaseRecord(old, formula);
            setBackup(slot, slot);
            if (!formula && sheet_.memory().text.length(slot) < 4) {
                sheet_.memory().text.release(slot);
                slot = EMPTY_TEXT;
            }
        } else if (!formula && structureChanged) {
            sheet_.memory().text.release(slot);
            slot = EMPTY_TEXT;
        }
    });
}

void ChangeLog::rollbackEntry() {
    // What the entry released is still in use by what is put back.
    sheet_.memory().text.keepHeldReleases();
    undoLog();
    forEachSlot([this](TextRef& slot, bool formula) {
        if (slot == EMPTY_TEXT) return;
        const TextRef old = backupOf(slot);
        if (old == slot) return;
        releaseRecord(slot, formula);
        slot = old;
    });
}

}  // namespace model
