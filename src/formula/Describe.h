#pragma once
// A compiled formula record as readable text, for tests and for whoever must see what the
// compiler made of a formula:
//
//     part 1 class '+': NUMBER 2 + NUMBER 3 * NUMBER 4
//     part 1 class 20 for 14-21: @Grow[NUMBER 10%]; part 2 class 20: R1
//
// Operands: R<n> and C<n> for headings (rows in a row formula, columns in a column formula),
// NUMBER, VARIABLE <n>, R<n> IN C<m> for an intersection, LIST(R1, R2) for a list, UNKNOWN for
// a name not found, EMPTY for an empty argument slot; a trailing " signed" is the sign flag of
// an argument written with "-". Keywords show their argument slots in brackets. The clause of a
// part shows its text positions. A part class between 40 and 47 shows as its character.
#include <string>

#include "formula/Record.h"
#include "model/Memory.h"

namespace formula {

std::string Describe(const model::TextHeap& heap, model::TextRef record, Axis axis);

}  // namespace formula
