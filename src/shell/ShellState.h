#pragma once
// The flags through which the main menu, Design/Edit, the file menus, Print and Clear tell each
// other what state the Working Copy is in.
#include <cstdint>
#include <string>

#include "message/Messages.h"

namespace shell {

inline const std::string WORKING_COPY = "Working Copy";

enum class MenuChoice { None = 0, DesignEdit = 1, Get = 2, Save = 3, Remove = 4, Print = 5, Clear = 6, Exit = 7 };

struct ShellState {
    std::string WorkingCopyName = WORKING_COPY;
    std::string LastDirectoryOrFile;
    bool SheetExists = false;
    bool EditAfterGet = false;
    bool ValuesAdded = false;  // the get added values only: the formulas stay compiled
    // A get or a clear replaced the Working Copy: what was done to the one before cannot be undone.
    bool NewWorkingCopy = false;
    // What a main-menu choice changed in the Working Copy, for Design/Edit to undo as one step.
    std::string MenuChange;
    bool SavePending = false;
    message::Code PendingMessage;
    // Said on the message line when Design/Edit next opens (what a get left out).
    std::string EntryNotice;
    bool FirstMenu = false;
    bool ProblemShown = false;
    MenuChoice menuChoice = MenuChoice::None;
    int ColumnGap = 0;
};

}  // namespace shell
