#pragma once
// Recovery copies: while the Working Copy has changes not yet saved, a copy of it is kept in the
// user's state folder (written once the keyboard has been idle a while, and at once when the
// program is made to end by a hang-up or a signal), so that the work survives a closed terminal,
// a kill or a power cut; it is offered back the next time that file is got, and removed once the
// work is saved or given up. A running program locks its copy, so that a second program on the
// same file never takes the first one's copy for a recovery.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formula/Formulas.h"
#include "pages/PrintOptions.h"
#include "platform/StateFiles.h"
#include "shell/Forms.h"
#include "shell/ShellState.h"

namespace files {

struct RecoverySettings {
    bool enabled = true;
    std::string folder;  // the state folder; empty for the one the environment names
};

// What a recovery copy holds besides the sheet.
struct RecoveryCopy {
    std::string file;  // the full name of the file it belongs to; empty for an unnamed Working Copy
    std::int64_t writtenSeconds = 0;
    std::optional<platform::FileStamp> fileWhenGot;  // none when the file did not exist then
    std::vector<std::uint8_t> sheet;                 // as a saved spreadsheet holds it
};

// The copy's bytes: a header of text lines, then the sheet.
std::vector<std::uint8_t> EncodeRecoveryCopy(const RecoveryCopy& copy);
// False for bytes that are not a whole copy: a damaged copy is never read half.
bool DecodeRecoveryCopy(const std::vector<std::uint8_t>& bytes, RecoveryCopy& copy);

class Recovery {
public:
    Recovery(formula::Formulas& formulas, pages::PrintOptions& printOptions, shell::ShellState& shell,
             shell::Forms& forms, RecoverySettings settings);

    // The idle keyboard, or the program made to end: the copy is written when the Working Copy has
    // changes not saved and differs from the copy last written.
    void Keep();
    // The work on the sheet of this name was saved, or given up (Clear, Exit or Get over unsaved
    // changes): its copy goes.
    void Forget(const std::string& name);
    // The Working Copy now stands for the file it is named after (a get, a save under a new name):
    // its copy is locked, and what the file is now is remembered.
    void Follow();
    // Before the file of this name is got: its recovery copy, if there is one and no other program
    // holds it, is offered. True when the user took it: the Working Copy then holds it, named as the
    // file and with its changes unsaved, ready for Design/Edit.
    bool Offer(const std::string& name);
    // What the user should be told on the message line, once (a state folder that cannot be
    // written, a sheet edited by another program); empty when nothing.
    std::string TakeNotice();

    // The name of the copy for a file (or for the unnamed Working Copy).
    std::string CopyPathFor(const std::string& name) const;

private:
    std::string FullName(const std::string& name) const;
    bool Unnamed(const std::string& name) const;
    bool Lock(const std::string& name);
    bool FolderReady();
    std::vector<std::uint8_t> SheetBytes() const;
    enum class Answer : std::uint8_t { Take, Remove, Keep };
    Answer Ask(const RecoveryCopy& copy, const std::string& name);
    bool TakeCopy(const RecoveryCopy& copy, const std::string& name);
    void Tell(const std::string& notice);

    formula::Formulas& formulas_;
    pages::PrintOptions& printOptions_;
    shell::ShellState& shell_;
    shell::Forms& forms_;
    RecoverySettings settings_;
    bool folderFailed_ = false;  // said once; no copies are kept after it
    platform::FileLock lock_;
    std::string lockedName_;   // the full name the lock stands for
    std::string refusedName_;  // another program holds this one: no copy of it is kept here
    std::optional<platform::FileStamp> fileWhenGot_;
    std::vector<std::uint8_t> lastWritten_;
    std::string notice_;
};

}  // namespace files
