#pragma once
// The Get, Save and Remove choices of the main menu: their menus, the prompt for a file name
// with the directory listing, the checks and warnings, and the spreadsheet reader and writer.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/CardinorFile.h"
#include "formats/CardinorImport.h"
#include "formats/CardinorSpecs.h"
#include "formats/Exchange.h"
#include "formats/FileKinds.h"
#include "formats/SpreadsheetFile.h"
#include "files/Recovery.h"
#include "formula/Formulas.h"
#include "shell/FileIo.h"
#include "shell/Forms.h"
#include "shell/Screens.h"
#include "shell/ShellState.h"

namespace files {

// The menus read and write through the file formats below them.
namespace cardinor = formats::cardinor;

// What cleaning makes of a typed name: the blanks around it dropped, and an extension of more
// than three characters cut to three.
std::string CleanFileName(const std::string& name);
// The kind of file a name's extension says, if any ("y.csv", "book.xlsx").
std::optional<formats::FileKind> KindOfExtension(const std::string& name);
std::string NameToGet(const std::string& typed);
// The directory part of a name, up to and including its last "/".
std::string DirectoryOf(const std::string& name);

class FileMenus {
public:
    // `months` are the month names a date's month is looked up by in the Cardinor import.
    FileMenus(shell::Forms& forms, shell::Screens& screens, shell::FileIo& files, shell::ShellState& shell,
              formula::Formulas& formulas, pages::PrintOptions& printOptions, const std::array<std::string, 12>& months,
              Recovery& recovery)
        : forms_(forms), console_(forms.Console()), screens_(screens), files_(files), shell_(shell),
          formulas_(formulas), sheet_(formulas.sheet()), printOptions_(printOptions), months_(months),
          recovery_(recovery) {}

    void Get();
    // The file named when the program was started: got as Get gets a spreadsheet, whatever kind
    // of file it holds; a name no file has yet starts an empty Working Copy that Save offers to
    // write under it.
    void GetAtStart(const std::string& typed);
    void Save();
    void Remove();
    // The save the Save menu asked for (the main loop runs it when SavePending is set).
    void SaveWorkingCopy();

private:
    enum class Need { ExistingFile, AnyName };
    // The kinds of file Get and Save read and write are the file formats' (formats::FileKinds).
    using Kind = formats::FileKind;
    void SaveForOtherPrograms(Kind kind, const std::string& name);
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
    // A get, or with `consolidating` the values of a spreadsheet added into the Working Copy.
    // `chooseSheet`: a workbook of several sheets asks which (the start on a file takes the first).
    void GetFile(Kind kind, const std::string& name, bool consolidating = false, bool chooseSheet = true);
    void FinishConsolidation(message::Code result);
    std::optional<Kind> OtherKindHeld(formats::Blocks& blocks);
    message::Code ReadKind(Kind kind, bool consolidating, formats::Blocks& blocks, const std::string& worksheet = {});
    std::function<bool()> EscGiven();
    // Of a workbook of several sheets, the one the user chooses (by its number, as text); nothing
    // when the user leaves with Esc. A workbook of one sheet needs no choice: "".
    std::optional<std::string> ChooseWorksheet(Kind kind, formats::Blocks& blocks);
    message::Code WriteKind(Kind kind, formats::Blocks& blocks);

    // The Cardinor import (CardinorMenu.cpp).
    void ImportCardinor(const std::string& name);
    bool ReadDataFile(const std::string& name, std::vector<std::uint8_t>& bytes);
    bool StoreSpecs(const std::string& name, cardinor::DataFile& file, const std::vector<std::string>& search,
                    const std::vector<std::string>* tabuMarks);
    bool EditSpec(const cardinor::DataFile& file, const std::string& name, const std::string& title,
                  std::vector<std::string>& fields, cardinor::TabuSpec* tabu);
    void DrawSpecPage(const cardinor::FormDesign& design, int page, const std::string& title, const std::string& name,
                      const std::vector<std::string>& fields);
    std::vector<int> FieldsOnPage(const cardinor::FormDesign& design, int page) const;
    cardinor::ImportResult ReadForms(const cardinor::DataFile& file, const std::vector<std::string>& search,
                                     const cardinor::TabuSpec& tabu);

    shell::Forms& forms_;
    console::Console& console_;
    shell::Screens& screens_;
    shell::FileIo& files_;
    shell::ShellState& shell_;
    // Files are read into the Working Copy, and saved from it, through the formula layer; the
    // menus only read it.
    formula::Formulas& formulas_;
    const model::Worksheet& sheet_;
    pages::PrintOptions& printOptions_;
    const std::array<std::string, 12>& months_;
    Recovery& recovery_;
    std::string pendingSaveName_;
    formats::LeftOut leftOut_;  // what the last get of another program's file could not take
    Kind pendingSaveKind_ = Kind::Spreadsheet;
};

}  // namespace files
