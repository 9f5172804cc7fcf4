#pragma once
// The Get, Save and Remove choices of the main menu: their menus, the prompt for a file name
// with the directory listing, the checks and warnings, and the spreadsheet reader and writer.
#include <cstdint>
#include <string>

#include "files/SpreadsheetFile.h"
#include "shell/FileIo.h"
#include "shell/Forms.h"
#include "shell/Screens.h"
#include "shell/ShellState.h"

namespace files {

// What cleaning makes of a typed name: the blanks around it dropped, and an extension of more
// than three characters cut to three.
std::string CleanFileName(const std::string& name);
// The directory part of a name, up to and including its last "/".
std::string DirectoryOf(const std::string& name);

class FileMenus {
public:
    FileMenus(shell::Forms& forms, shell::Screens& screens, shell::FileIo& files, shell::ShellState& shell,
              model::Worksheet& sheet, print::PrintOptions& printOptions)
        : forms_(forms), console_(forms.Console()), screens_(screens), files_(files), shell_(shell), sheet_(sheet),
          printOptions_(printOptions) {}

    void Get();
    void Save();
    void Remove();
    // The save the Save menu asked for (the main loop runs it when SavePending is set).
    void SaveWorkingCopy();

private:
    enum class Need { ExistingFile, AnyName };
    // The kinds of file Get and Save read and write.
    enum class Kind { Spreadsheet, Dif, Sylk, Consolidation };
    // The menu and its name; false when the user left with Esc or gave up after a failure.
    bool MenuAndName(int screen, int choices, message::Message wrongChoiceMessage, int& choice, std::string& name);
    // The prompt with the directory listing; false on Esc.
    bool PromptForName(const std::string& prompt, const std::string& typed, Need need, bool saveSpreadsheet,
                       std::string& name);
    void DrawListing(const std::string& typed, int page, bool& more);
    bool FindExisting(const std::string& text, std::string& name);
    bool CountsAsNoName(const std::string& name) const;
    bool IsConsoleName(const std::string& name) const;
    void ShowProgress(const std::string& text);
    void Problem(message::Code code);
    void GetFile(Kind kind, const std::string& name);
    void FinishConsolidation(message::Code result);
    message::Code CheckKind(Kind kind, shell::Blocks& blocks);
    message::Code ReadKind(Kind kind, shell::Blocks& blocks);
    message::Code WriteKind(Kind kind, shell::Blocks& blocks);

    shell::Forms& forms_;
    console::Console& console_;
    shell::Screens& screens_;
    shell::FileIo& files_;
    shell::ShellState& shell_;
    model::Worksheet& sheet_;
    print::PrintOptions& printOptions_;
    std::string pendingSaveName_;
    Kind pendingSaveKind_ = Kind::Spreadsheet;
};

}  // namespace files
