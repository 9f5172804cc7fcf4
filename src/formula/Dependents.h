#pragma once
// The dependents lists of rows, columns and variables: which formulas refer to each of them.
// A list changed during an entry is never written in place: a new version goes into the slot
// and names the version the entry started with, so that the change log can keep or undo it.
#include <cstdint>

#include "formula/Record.h"
#include "model/Model.h"

namespace formula {

enum class Owner : std::uint8_t { Row, Column, Variable };

class Dependents {
public:
    explicit Dependents(model::Model& model) : model_(model) {}

    model::TextRef& slot(Owner owner, int number);
    model::TextRef list(Owner owner, int number) const;
    // False when the list is full (the shortage then names the list) or memory ran out.
    bool add(Owner owner, int number, std::uint8_t kind, int referrer);
    void remove(Owner owner, int number, std::uint8_t kind, int referrer);
    bool contains(Owner owner, int number, std::uint8_t kind, int referrer) const;
    bool containsKind(Owner owner, int number, std::uint8_t kind) const;
    // Takes out every pair naming the formula of that row or column.
    void removeFormula(Axis axis, int number);

    template <typename Visit>
    void forEachPair(Owner owner, int number, Visit visit) const {
        const model::TextRef ref = list(owner, number);
        if (ref == model::EMPTY_TEXT) return;
        const model::TextHeap& heap = model_.memory.text;
        const int length = heap.length(ref);
        for (int at = LIST_FIRST_PAIR; at + 1 <= length; at += 2) visit(heap.byte(ref, at), heap.byte(ref, at + 1));
    }

private:
    // A new version of the list in the slot with room for `length`, its old pairs copied; the
    // version the entry started with stays as it was.
    model::TextRef newVersion(model::TextRef& slot, int length, int copiedLength);

    model::Model& model_;
};

}  // namespace formula
