/*
 * Keeps, for each row, column and variable, a list of two-byte pairs: a kind and the number of the
 * formula that refers to it. add and remove find their pair first, so a call that changes nothing
 * makes no new version. Real changes go through newVersion, which allocates a list, copies the
 * leading bytes and puts the result in the slot. removeFormula applies remove across the sheet to
 * clear one formula's pairs.
 */
#include "formula/Dependents.h"

#include <algorithm>

namespace formula {

model::TextRef& Dependents::slot(Owner owner, int number) {
    model::Worksheet& sheet = model_.sheet;
    switch (owner) {
        case Owner::Row: return sheet.rows[std::size_t(number)].dependents;
        case Owner::Column: return sheet.columns[std::size_t(number)].dependents;
        default: return sheet.variables[std::size_t(number)].dependents;
    }
}

model::TextRef Dependents::list(Owner owner, int number) const {
    const model::Worksheet& sheet = model_.sheet;
    switch (owner) {
        case Owner::Row: return sheet.rows[std::size_t(number)].dependents;
        case Owner::Column: return sheet.columns[std::size_t(number)].dependents;
        default: return sheet.variables[std::size_t(number)].dependents;
    }
}

bool Dependents::contains(Owner owner, int number, std::uint8_t kind, int referrer) const {
    bool found = false;
    // The walk can't be stopped early, so found is or-ed with itself to keep a match through the
    // later pairs.
    forEachPair(owner, number, [&](std::uint8_t k, std::uint8_t n) { found = found || (k == kind && n == referrer); });
    return found;
}

bool Dependents::containsKind(Owner owner, int number, std::uint8_t kind) const {
    bool found = false;
    forEachPair(owner, number, [&](std::uint8_t k, std::uint8_t) { found = found || k == kind; });
    return found;
}

// The first word of a list names the version from before the entry, and a list that names itself
// is that version. Callers fill in the bytes past copiedLength. If allocation fails, the slot
// keeps its old list.
model::TextRef Dependents::newVersion(model::TextRef& slot, int length, int copiedLength) {
    model::TextHeap& heap = model_.memory.text;
    const model::TextRef old = slot;
    const model::TextRef fresh = heap.allocate(length);
    if (fresh == model::EMPTY_TEXT) return model::EMPTY_TEXT;
    for (int at = 1; at <= copiedLength; ++at) heap.setByte(fresh, at, heap.byte(old, at));
    if (old == model::EMPTY_TEXT) {
        heap.setWord(fresh, 1, model::EMPTY_TEXT);
        heap.setByte(fresh, 3, 0);
    } else if (heap.word(old, 1) == old) {
        heap.setWord(fresh, 1, old);  // the version the entry started with
    } else {
        // The copy above already carried over the first word, so the new list still names the
        // starting version. The release has to come after that copy.
        heap.release(old);  // made during this entry: nobody else knows it
    }
    slot = fresh;
    return fresh;
}

bool Dependents::add(Owner owner, int number, std::uint8_t kind, int referrer) {
    if (contains(owner, number, kind, referrer)) return true;
    model::TextRef& ref = slot(owner, number);
    model::TextHeap& heap = model_.memory.text;
    const int length = ref == model::EMPTY_TEXT ? LIST_EMPTY_LENGTH : heap.length(ref);
    if (length >= LIST_FULL_LENGTH) {
        model_.memory.flags.allocationOk = false;
        model_.memory.flags.shortageIsMemory = false;
        return false;
    }
    // The two extra bytes hold the new pair, behind everything copied. An empty slot has nothing
    // to copy.
    const model::TextRef fresh = newVersion(ref, length + 2, ref == model::EMPTY_TEXT ? 0 : length);
    if (fresh == model::EMPTY_TEXT) return false;
    heap.setByte(fresh, length + 1, kind);
    // The number is stored in one byte, so it has to fit in 0 to 255.
    heap.setByte(fresh, length + 2, std::uint8_t(referrer));
    return true;
}

void Dependents::remove(Owner owner, int number, std::uint8_t kind, int referrer) {
    model::TextRef& ref = slot(owner, number);
    if (ref == model::EMPTY_TEXT) return;
    model::TextHeap& heap = model_.memory.text;
    const int length = heap.length(ref);
    int found = 0;
    for (int at = LIST_FIRST_PAIR; at + 1 <= length && found == 0; at += 2)
        if (heap.byte(ref, at) == kind && heap.byte(ref, at + 1) == referrer) found = at;
    if (found == 0) return;
    const model::TextRef old = ref;
    // The pairs before the one removed are copied by newVersion, those after it here.
    std::uint8_t tail[256];
    // With length 9 and the pair at 6, bytes 8 and 9 are saved, newVersion copies 1 to 5 into a
    // list of 7, and the tail lands at 6 and 7. Saving comes first because newVersion may release
    // the old list.
    const int tailLength = length - (found + 1);
    for (int i = 0; i < tailLength; ++i) tail[i] = heap.byte(old, found + 2 + i);
    const model::TextRef fresh = newVersion(ref, length - 2, found - 1);
    if (fresh == model::EMPTY_TEXT) return;
    for (int i = 0; i < tailLength; ++i) heap.setByte(fresh, found + i, tail[i]);
}

// The kind tells which axis a pair's number belongs to: INTERSECTION pairs name a formula of the
// other axis, the three kinds removed first name one of the list's own axis. Variables have a
// separate kind for each axis, so row 3 and column 3 stay distinct.
void Dependents::removeFormula(Axis axis, int number) {
    const model::Worksheet& sheet = model_.sheet;
    const Owner own = axis == Axis::Row ? Owner::Row : Owner::Column;
    const Owner cross = axis == Axis::Row ? Owner::Column : Owner::Row;
    const int ownCount = axis == Axis::Row ? sheet.rowCount : sheet.columnCount;
    const int crossCount = axis == Axis::Row ? sheet.columnCount : sheet.rowCount;
    for (int n = 1; n <= ownCount; ++n)
        for (const std::uint8_t kind : {pair::HEADING, pair::LIST_MEMBER, pair::WALKS_OWN_LINE})
            remove(own, n, kind, number);
    for (int n = 1; n <= crossCount; ++n) remove(cross, n, pair::INTERSECTION, number);
    const std::uint8_t variableKind = axis == Axis::Row ? pair::ROW_VARIABLE : pair::COLUMN_VARIABLE;
    for (int v = 1; v <= sheet.variableCount; ++v) remove(Owner::Variable, v, variableKind, number);
}

}  // namespace formula
