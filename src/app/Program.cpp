/*
 * Runs the program from start-up to the restored screen, with the main menu as its centre. StartUp
 * builds the model, the formula layer, recovery, the file menus and the editor on top of the
 * console and forms made by the constructor; MainMenuLoop then hands control to one function at a
 * time, and End closes down. The functions speak to each other through flags in the shared shell
 * state, such as EditAfterGet and SavePending, which the loop or DesignEdit reads and then clears.
 * Losing the terminal ends the loop from its top, and unsaved work is then kept by End.
 */
#include "app/Program.h"

#include "console/KeyCodes.h"
#include "charset/CodePage437.h"
#include "platform/FileSystem.h"

namespace app {

using namespace shell;

// The order of the list is the compiled-in folder, if there is one, then two places relative to
// the program. The parts are joined without a separator, so the program's directory has to end in
// "/": "/opt/bin/" gives "/opt/bin/data/" and "/opt/bin/../share/tabulor/".
std::vector<std::string> ProgramOptions::DefaultDataDirectories() {
    // Names inside the program are code page 437, as the user types them.
    std::vector<std::string> directories;
#ifdef TABU_DATA_DIR
    directories.push_back(charset::Cp437FromUtf8(TABU_DATA_DIR));
#endif
    const std::string programDirectory = charset::Cp437FromUtf8(platform::ProgramDirectory());
    if (!programDirectory.empty()) {
        directories.push_back(programDirectory + "data/");
        directories.push_back(programDirectory + "../share/tabulor/");
    }
    return directories;
}

// Converts there and back and compares: a character that was lost or replaced on the way makes the
// two differ. The name is overwritten even when the result is false.
bool StartFileName(std::string_view commandLine, std::string& name) {
    name = charset::Cp437FromUtf8(commandLine);
    return charset::Utf8FromCp437(name) == commandLine;
}

// Members are initialised in the order the class declares them, and options_ comes first because
// the others read it after the parameter has been moved from. The callbacks set here hold this, so
// the object must stay where it is while they can be called.
Program::Program(platform::Terminal& terminal, ProgramOptions options)
    : options_(std::move(options)), config_(options_.configBlock), console_(terminal, config_), forms_(console_),
      screens_(forms_, shell_, prompts_), devices_(options_.devices), files_(console_, screens_, shell_),
      help_(forms_, files_, prompts_, options_.dataDirectories) {
    console_.SetDevices(&devices_);
    // Ctrl-C in a window too small to show anything ends the program only when nothing is lost.
    terminal.setMayQuit([this] { return !UnsavedChanges(); });
    forms_.SetHelpViewer([this](int context) {
        help_.ShowHelp(context);
        // The menus are drawn afresh; Design/Edit redraws its own screen.
        if (context < 0) screens_.DrawMenu(context);
        return true;
    });
}

// End also runs when StartUp failed, so it has to cope with parts that were not made.
int Program::Run() {
    if (StartUp()) {
        // Work never saved is offered back: that of the file named, or else that of an unnamed
        // Working Copy.
        if (!options_.startFile.empty())
            fileMenus_->GetAtStart(options_.startFile);
        else if (!recovery_->Offer(WORKING_COPY))
            recovery_->Follow();
        if (const std::string notice = recovery_->TakeNotice(); !notice.empty()) shell_.EntryNotice = notice;
        MainMenuLoop();
    }
    End();
    return 0;
}

// The order matters. The console comes first because even the memory shortage needs a screen for
// its message. After that each part takes references to those made before it: formulas to the
// model, recovery to the formulas, the file menus to recovery, the editor to the formulas.
bool Program::StartUp() {
    console_.ConsoleInit();
    pages::resetPrintOptions(printOptions_);
    prompts_.ExpandPlaceholders();
    // Pools that need exactly the memory available still pass; a text heap of 0 or 1 byte fails
    // however much memory there is.
    const bool enoughMemory =
        options_.poolSizes.bytesNeeded() <= options_.memoryAvailable && options_.poolSizes.textHeapBytes > 1;
    if (!enoughMemory) {
        WaitAfterMemoryShortage();
        return false;
    }
    model_ = std::make_unique<model::Model>(options_.poolSizes);
    formulas_ = std::make_unique<formula::Formulas>(*model_);
    recovery_ = std::make_unique<files::Recovery>(*formulas_, printOptions_, shell_, forms_, options_.recovery);
    fileMenus_ = std::make_unique<files::FileMenus>(forms_, screens_, files_, shell_, *formulas_, printOptions_,
                                                    tables_.months, *recovery_);
    editor_ = std::make_unique<design::Editor>(forms_, tables_, shell_, formulas_->model(), help_, *formulas_, prompts_,
                                               history_);
    // A Printing is made for each call, so it works on the sheet and options as they are at that
    // moment.
    editor_->SetPrinter([this](const std::vector<std::string>& lines) {
        print::Printing(forms_, screens_, files_, shell_, formulas_->sheet(), printOptions_).PrintText(lines);
    });
    decimalStack_.resetStack();
    ResetShellState();
    BuildFixedTables(tables_);
    // Set after ResetShellState, which would wipe it out. The gap is 1 when the setting is the
    // single byte 1, and 0 for anything else; the formula layer is given the same value so that
    // both agree.
    shell_.ColumnGap = console_.ConfigItem(console::config_item::COLOUR_FLAG) == std::string(1, '\1') ? 1 : 0;
    formulas_->setColumnGap(shell_.ColumnGap);
    console_.SetUntypableNotice([this] {
        if (editor_->WaitingForKey())
            editor_->Notify(message::text::UNTYPABLE);
        else
            forms_.CentreLine(console::attr::ERROR, message::text::UNTYPABLE, shell::MESSAGE_ROW);
    });
    // The hook uses recovery_ and editor_, so it is set once both exist.
    if (options_.recovery.enabled) console_.SetIdleHook([this] { KeepRecoveryCopy(); }, RECOVERY_IDLE_MILLISECONDS);
    return true;
}

// The keyboard has been idle: unsaved work is copied; what went wrong is said once.
void Program::KeepRecoveryCopy() {
    recovery_->Keep();
    const std::string notice = recovery_->TakeNotice();
    if (notice.empty()) return;
    // The editor shows the notice at once if it is waiting for a key; otherwise the notice is left
    // in the shell state.
    if (editor_->WaitingForKey())
        editor_->Notify(notice);
    else
        shell_.EntryNotice = notice;
}

// Assigns into the existing object, so the references to it held by the screens, file menus and
// editor stay valid.
void Program::ResetShellState() { shell_ = ShellState{}; }

void Program::WaitAfterMemoryShortage() {
    console_.Beep();
    forms_.ClearForm(console::attr::ERROR);
    forms_.CentreLine(console::attr::ERROR, message::Text(message::Message::NotEnoughMemory), 10);
    forms_.CentreLine(console::attr::ERROR, prompts_[PromptText::Continue], 13);
    // The test for ended input lets the wait finish when no key can come any more.
    while (!console_.InputEnded()) {
        const std::uint8_t key = console_.ReadKey();
        if (key == key::F10 || key == key::ENTER) return;
    }
}

void Program::End() {
    // The terminal went away, or a hang-up or termination ends the program: nobody was asked, so
    // the unsaved work is kept.
    if (recovery_ && console_.InputEnded()) recovery_->Keep();
    // Reached after the loop on a normal exit too; there ConfirmExit has already dropped the
    // recovery copy.
    devices_.finishAll();
    console_.ConsoleRestore();
}

// Each pass runs one function. The test for ended input stands at the top, so a function that
// returns because the terminal went away leads straight out of the loop.
void Program::MainMenuLoop() {
    shell_.FirstMenu = true;
    editAfterClear_ = false;
    bool drawMenu = true;
    while (true) {
        shell_.ProblemShown = false;
        if (console_.InputEnded()) return;  // the terminal is gone: nobody is left to ask
        // After Clear or Get, Design/Edit opens without the menu. DesignEdit resets both flags; if
        // one stayed set, the menu could not be reached again.
        if (editAfterClear_ || shell_.EditAfterGet) {
            shell_.menuChoice = MenuChoice::DesignEdit;
        } else if (!ReadMainMenuChoice(drawMenu)) {
            drawMenu = true;
            continue;
        }
        // Every function draws its own screens, so the menu is drawn afresh when it comes back.
        drawMenu = true;
        switch (shell_.menuChoice) {
            case MenuChoice::DesignEdit: DesignEdit(); break;
            case MenuChoice::Get: fileMenus_->Get(); break;
            case MenuChoice::Save:
                fileMenus_->Save();
                // Save leaves SavePending set when the Working Copy is still to be written; it is
                // cleared either way, so that it does not carry over to a later Save.
                if (shell_.SavePending) fileMenus_->SaveWorkingCopy();
                shell_.SavePending = false;
                break;
            case MenuChoice::Remove: fileMenus_->Remove(); break;
            case MenuChoice::Clear: ClearMenu(); break;
            case MenuChoice::Exit:
                if (ConfirmExit()) return;
                break;
            case MenuChoice::Print:
                print::Printing(forms_, screens_, files_, shell_, formulas_->sheet(), printOptions_).Run();
                break;
            default: break;
        }
    }
}

// Stays in its own loop, without redrawing, until there is a valid choice or Esc. It sets the
// caller's draw flag to false after the first pass, and the caller sets it back.
bool Program::ReadMainMenuChoice(bool& draw) {
    while (true) {
        const std::uint8_t key = screens_.MenuSelect(screen::MAIN_MENU, 0, draw);
        draw = false;
        if (key == key::ESC) return false;
        const std::string selection = forms_.ReadFieldText(1, true);
        if (selection == "V") {
            forms_.CentreLine(console::attr::LEGEND, console_.ConfigItem(console::config_item::VERSION_TEXT), 22);
            continue;
        }
        // Exit is typed as 9, outside the range 1 to 6 that is cast to MenuChoice below, so it is
        // matched first. Thus "4" becomes the choice with value 4, while "7" leaves a message and
        // asks again.
        if (selection == "9") {
            shell_.menuChoice = MenuChoice::Exit;
            return true;
        }
        const std::uint16_t number = forms_.ReadFieldNumber(1);
        if (number >= 1 && number <= 6) {
            shell_.menuChoice = static_cast<MenuChoice>(number);
            return true;
        }
        shell_.PendingMessage = message::Message::TypeMainMenuChoice;
    }
}

void Program::DesignEdit() {
    editAfterClear_ = false;
    // Decided before NewWorkingCopy is cleared and before a worksheet is made: the undo steps of
    // an earlier Working Copy must not be applied to a new one.
    if (!shell_.SheetExists || shell_.NewWorkingCopy) editor_->ForgetHistoryOnEntry();
    shell_.NewWorkingCopy = false;
    if (!shell_.SheetExists) {
        formulas_->newWorksheet();
        editor_->ResetPosition();
    } else if (shell_.EditAfterGet) {
        formulas_->showView(0);
        editor_->ResetPosition();
        // When a Get only added values, this compilation is skipped.
        if (!shell_.ValuesAdded) editor_->CompileAllOnEntry();
    }
    shell_.EditAfterGet = false;
    shell_.ValuesAdded = false;
    if (editor_->Run() != message::Message::NotEnoughMemory) return;
    // Out of memory: the Working Copy is emptied and the run goes on.
    screens_.ShowProblem(message::Message::NotEnoughMemory);
    formulas_->newWorksheet();
    // With no sheet marked as existing, the next Design/Edit starts a new worksheet and forgets
    // the history.
    shell_.SheetExists = false;
    shell_.WorkingCopyName = WORKING_COPY;
    pages::resetPrintOptions(printOptions_);
    // The problem has just been shown, so no message is left waiting.
    shell_.PendingMessage = message::Code();
}

// Typed-ahead keys are flushed so that they cannot answer the warning. Ended input counts as a
// refusal: the main loop then returns by itself, and End keeps the work instead of its copy being
// forgotten here.
bool Program::ConfirmExit() {
    if (UnsavedChanges()) {
        console_.FlushKeyboard();
        if (screens_.Warn(screen::EXIT_UNSAVED) == key::ESC || console_.InputEnded()) return false;
    }
    // The user leaves knowing what is not saved: no copy of it is kept.
    recovery_->Forget(shell_.WorkingCopyName);
    return true;
}

// Esc, at the menu or at a warning, returns with editAfterClear_ still false, so the main menu
// comes back and the sheet is untouched.
void Program::ClearMenu() {
    editAfterClear_ = false;
    shell_.PendingMessage = message::Code();
    std::uint16_t choice = 0;
    for (bool draw = true;; draw = false) {
        console_.FlushKeyboard();
        if (screens_.MenuSelect(screen::CLEAR_MENU, 0, draw) == key::ESC) return;
        choice = forms_.ReadFieldNumber(1);
        if (choice == 1 || choice == 2) break;
        shell_.PendingMessage = message::Message::Type1Or2;
    }
    console_.FlushKeyboard();
    if (choice == 1) {
        if (UnsavedChanges() && screens_.Warn(screen::WORKING_COPY_CLEARED) == key::ESC) return;
        // Must come before WorkingCopyName is reset below, since the copy to drop is the one under
        // the old name.
        recovery_->Forget(shell_.WorkingCopyName);
        formulas_->newWorksheet();
        editAfterClear_ = true;
        shell_.SheetExists = false;
        shell_.NewWorkingCopy = true;
        shell_.WorkingCopyName = WORKING_COPY;
        pages::resetPrintOptions(printOptions_);
        return;
    }
    if (UnsavedChanges() && screens_.Warn(screen::VALUES_CLEARED) == key::ESC) return;
    // Unlike choice 1, this keeps the sheet, its name and its print options, and does not mark a
    // new Working Copy, so the undo history of an existing sheet is not dropped on entry to
    // Design/Edit.
    formulas_->clearValues();
    shell_.MenuChange = "clear values";
    editAfterClear_ = true;
}

}  // namespace app
