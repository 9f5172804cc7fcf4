#pragma once
// Insert (F7), delete (Shift-F7), copy (F8) and Reuse (Shift-F8) of rows, columns, variables and
// column heading lines: a command that asks what to act on, and the item Reuse puts back.
#include <string>

#include "design/Mode.h"
#include "formula/Formulas.h"
#include "model/Model.h"
#include "model/ReuseBuffer.h"

namespace design {

// The structure commands, numbered as the keys call them.
enum class Structure { Insert = 1, Reuse = 2, Delete = 3, Copy = 4 };

class StructureCommands {
public:
    StructureCommands(EditorParts& parts, ModeHost& host)
        : parts_(parts), host_(host), cursor_(parts.cursor), sheet_(parts.model.sheet) {}

    void Run(Structure command);
    // Shift-F6: the rows of the cursor's group, or of the sheet, in the order of the values in the
    // cursor's column (or of the headings, from a row heading), ascending or descending.
    void Sort();
    const model::ReuseBuffer& reuseBuffer() const { return reuse_; }

private:
    using Kind = model::ReuseBuffer::Kind;
    // The item an answer R or C names where the cursor is, if any.
    bool ItemAt(std::uint8_t answer, Kind& kind) const;
    bool Suits(Kind kind) const;
    bool BeyondTheSheet(Kind kind) const;
    // Why an empty item of this kind cannot go in at the cursor; "" when it can.
    std::string InsertRefusal(Kind kind, int addedLines) const;
    bool RoomForLines(int addedLines) const;
    int TallestRowFormula() const;  // in lines of the Formulas screen
    std::string Insert(Kind kind);
    std::string PutIn(Kind kind, bool paste);
    std::string Delete(Kind kind);
    void Copy(Kind kind);
    std::string Reuse();
    void FinishStructureChange(const formula::Formulas::StructureOutcome& outcome);

    EditorParts& parts_;
    ModeHost& host_;
    Cursor& cursor_;
    const model::Worksheet& sheet_;
    model::ReuseBuffer reuse_;
};

}  // namespace design
