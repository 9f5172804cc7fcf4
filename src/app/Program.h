#pragma once
// The program object: it owns every table of the run, starts up, runs the main menu and ends.
// It is the one place that knows every layer below it.
#include <cstddef>
#include <cstdint>
#include <limits>

#include <memory>
#include <string>
#include <string_view>

#include "console/ConfigBlock.h"
#include "console/Console.h"
#include "decimal/Decimal.h"
#include "design/Editor.h"
#include "files/FileMenus.h"
#include "formula/Formulas.h"
#include "model/Model.h"
#include "platform/Devices.h"
#include "platform/Terminal.h"
#include "pages/PrintOptions.h"
#include "print/Printing.h"
#include "shell/FixedTables.h"
#include "shell/FileIo.h"
#include "shell/Forms.h"
#include "shell/Help.h"
#include "shell/PromptTexts.h"
#include "shell/Screens.h"
#include "shell/ShellState.h"

namespace app {

struct ProgramOptions {
    // The memory the Working Copy may take; the pools must fit in it.
    std::size_t memoryAvailable = std::numeric_limits<std::size_t>::max();
    model::PoolSizes poolSizes{};
    platform::DeviceSettings devices{};
    // The configuration block the program was started with: the bytes in its own executable.
    console::ConfigImage configBlock = console::ShippedConfigImage();
    // Where help pages are looked for after the current directory, each ending in "/".
    std::vector<std::string> dataDirectories = DefaultDataDirectories();
    // A file named on the command line: got at the start, and Design/Edit opened on it.
    std::string startFile;
    // Recovery copies of unsaved work; off unless the program's own start turns them on, so that
    // tests and tools keep nothing in the user's state folder.
    files::RecoverySettings recovery{.enabled = false, .folder = {}};

    static std::vector<std::string> DefaultDataDirectories();
};

// A file named on the command line, which comes in UTF-8, as the program names files (code page
// 437, as typed names are); false when the name holds a character the code page lacks or bytes
// that are not UTF-8, which no name inside the program could stand for.
bool StartFileName(std::string_view commandLine, std::string& name);

class Program {
public:
    explicit Program(platform::Terminal& terminal, ProgramOptions options = {});

    // The whole run: start-up, the main menu until Exit, and the screen restored. Returns the
    // process exit status.
    int Run();

    // The phases of Run, for callers that look at the state in between.
    bool StartUp();
    void MainMenuLoop();
    void End();

    shell::ShellState& Shell() { return shell_; }
    console::Console& Console() { return console_; }
    shell::Forms& FormLayer() { return forms_; }
    shell::FileIo& Files() { return files_; }
    // The installation settings in memory.
    console::ConfigBlock& Configuration() { return config_; }
    shell::Help& HelpPages() { return help_; }
    shell::Screens& ScreenCatalogue() { return screens_; }
    const shell::FixedTables& Tables() const { return tables_; }
    // The Working Copy as the program's parts read it; null only after a start-up without enough
    // memory. Every change goes through the formula layer.
    const model::Model* WorkingCopy() const { return model_.get(); }
    // The same, writable, for tests that lay out a sheet before they type into it.
    model::Model* WorkingCopyForTests() { return model_.get(); }
    pages::PrintOptions& PrintSettings() { return printOptions_; }
    design::Editor* DesignEditor() { return editor_.get(); }
    files::FileMenus& FileMenusForTests() { return *fileMenus_; }
    formula::Formulas* FormulaLayer() { return formulas_.get(); }
    // Whether the Working Copy holds changes not saved since it was got, cleared or saved.
    bool UnsavedChanges() const { return model_ != nullptr && model_->sheet.unsavedChanges; }
    bool AllocationOk() const { return model_ != nullptr && model_->memory.flags.allocationOk; }
    decimal::DecimalStack& DecimalUnit() { return decimalStack_; }
    model::UndoHistory& History() { return history_; }
    const shell::PromptTexts& Prompts() const { return prompts_; }

private:
    void WaitAfterMemoryShortage();
    // Reads the main-menu selection; false when it was left with Esc.
    bool ReadMainMenuChoice(bool& draw);
    void DesignEdit();
    void ClearMenu();
    bool ConfirmExit();
    void ResetShellState();
    void KeepRecoveryCopy();
    static constexpr int RECOVERY_IDLE_MILLISECONDS = 2000;

    ProgramOptions options_;
    console::ConfigBlock config_;
    console::Console console_;
    shell::PromptTexts prompts_;
    shell::Forms forms_;
    shell::ShellState shell_;
    shell::Screens screens_;
    platform::Devices devices_;
    shell::FileIo files_;
    shell::Help help_;
    shell::FixedTables tables_;
    std::unique_ptr<model::Model> model_;
    std::unique_ptr<formula::Formulas> formulas_;
    pages::PrintOptions printOptions_;
    std::unique_ptr<files::Recovery> recovery_;
    std::unique_ptr<files::FileMenus> fileMenus_;
    model::UndoHistory history_;
    std::unique_ptr<design::Editor> editor_;
    decimal::DecimalStack decimalStack_;
    bool editAfterClear_ = false;
};

}  // namespace app
