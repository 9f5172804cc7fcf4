#pragma once
// Storing one entry is all-or-nothing. Formula records and dependents lists are never changed in
// place during an entry: a new version goes into the slot and its backupLink (bytes 1-2) names
// the old one, which stays untouched until the entry is committed or rolled back.
#include <functional>

#include "model/Worksheet.h"

namespace model {

class ChangeLog {
public:
    explicit ChangeLog(Worksheet& sheet) : sheet_(sheet) {}

    // Releasing a formula record also releases the lists it holds; the formula layer says how.
    void setFormulaReleaser(std::function<void(TextRef)> releaser) { releaseFormula_ = std::move(releaser); }

    void beginEntry();
    void commitEntry();
    void rollbackEntry();

    // A list that a formula compiled again in place replaced: the old list and the place in the
    // formula record that referred to it.
    void recordListChange(TextRef oldList, TextRef formula, int position);
    TextRef head() const { return head_; }
    // The heap was put back to a moment between entries: no entry is open.
    void forgetEntry() { head_ = EMPTY_TEXT; }

private:
    static constexpr int ENTRY_BYTES = 4;
    static constexpr int LIST_OPERAND = 5;

    TextRef backupOf(TextRef record) const;
    void setBackup(TextRef record, TextRef backup);
    void releaseRecord(TextRef record, bool formula);
    void forEachSlot(const std::function<void(TextRef& slot, bool formula)>& visit);
    void undoLog();
    void releaseLog(bool releaseOldLists);

    Worksheet& sheet_;
    TextRef head_ = EMPTY_TEXT;
    std::function<void(TextRef)> releaseFormula_;
};

}  // namespace model
