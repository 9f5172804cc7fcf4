#include "files/FileMenus.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <vector>

#include "charset/CodePage437.h"
#include "charset/Folding.h"
#include "console/KeyCodes.h"
#include "console/KeyTables.h"
#include "formats/Csv.h"
#include "formats/ExchangeFiles.h"
#include "formats/FileKind.h"
#include "formats/FileStates.h"
#include "formats/Workbooks.h"
#include "formula/CellFormulas.h"
#include "model/Snapshot.h"
#include "platform/FileSystem.h"
#include "shell/FileBlocks.h"
#include "shell/PromptTexts.h"

namespace files {

using namespace formats;
namespace {

using shell::FileRecord;

constexpr int LISTING_FIRST_LINE = 3;
constexpr int NAMES_PER_COLUMN = 15;
constexpr int PROMPT_LINE = 19;
constexpr int LISTING_BOTTOM_LINE = 24;
// The least room that must be left on the right before another column of names is begun.
constexpr int NEW_COLUMN_ROOM = 18;

const char* const GET_SPREADSHEET_PROMPT = " Name of spreadsheet to get:";
const char* const CONSOLIDATE_PROMPT = " Name of spreadsheet to consolidate:";
const char* const SAVE_SPREADSHEET_PROMPT = " Save working copy as:";
const char* const GET_DIF_PROMPT = " Name of DIF file to get:";
const char* const GET_SYLK_PROMPT = " Name of SYLK file to get:";
const char* const GET_CARDINOR_PROMPT = " OXU Cardinor file to get:";
const char* const SAVE_DIF_PROMPT = " Save working copy as DIF file to:";
const char* const SAVE_SYLK_PROMPT = " Save working copy as SYLK file to:";
const char* const REMOVE_PROMPT = " Name of file to remove:";

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

std::string CleanFileName(const std::string& name) {
    // Blanks inside a name are part of it; those around it are not.
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    std::string cleaned = name.substr(first, name.find_last_not_of(' ') - first + 1);
    const auto slash = cleaned.find_last_of('/');
    const auto dot = cleaned.find_last_of('.');
    // An extension that names a kind of file the program knows ("book.xlsx") is kept as typed.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && cleaned.size() - dot - 1 > 3 &&
        !formats::KindNamed(cleaned.substr(dot + 1)))
        cleaned.resize(dot + 4);
    return cleaned;
}

std::optional<formats::FileKind> KindOfExtension(const std::string& name) {
    const std::string base = platform::BaseName(name);
    const auto dot = base.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return formats::KindNamed(base.substr(dot + 1));
}

std::string DirectoryOf(const std::string& name) { return platform::DirectoryOf(name); }

// A file that exists is got by the name it has, however long its extension ("book.xlsx"); any other
// name is cleaned as typed names are.
std::string NameToGet(const std::string& typed) {
    platform::PathInfo info;
    const bool exists = platform::Inspect(typed, info) == platform::FsError::None && info.exists && !info.directory;
    return exists ? typed : CleanFileName(typed);
}

// True for what cannot stand for one file: an empty name, a directory with or without its closing
// slash, or a pattern. The callers then open the listing on it.
bool FileMenus::CountsAsNoName(const std::string& name) const {
    if (name.empty() || name.back() == '/' || HasWildcards(name)) return true;
    return files_.IsDirectory(name);
}

// The directory is dropped and only the part before the first dot is compared, so "CON.TXT" counts
// as the console too.
bool FileMenus::IsConsoleName(const std::string& name) const {
    std::string base = platform::BaseName(name);
    base = base.substr(0, base.find('.'));
    for (char& c : base) c = char(charset::FoldCharacter(std::uint8_t(c)));
    return base == "CON";
}

// UpdateScreen is called here so that the line is on the screen before the reading that follows
// begins.
void FileMenus::ShowProgress(const std::string& text) {
    console_.SetCursorShape(console::CursorKind::Hidden);
    forms_.ClearForm(console::attr::FIELD);
    forms_.CentreLine(console::attr::WARNING, text, 10);
    console_.UpdateScreen();
}

// A message still waiting for the menu is dropped once the problem has been shown, so the user
// does not get a second one.
void FileMenus::Problem(message::Code code) {
    screens_.ShowProblem(code);
    shell_.PendingMessage = message::Code();
}

// ----- the menus -----

bool FileMenus::MenuAndName(int screen, int choices, message::Message wrongChoiceMessage, int& choice,
                            std::string& name) {
    for (bool draw = true;; draw = false) {
        // Only the first pass asks for the screen to be drawn; after a wrong choice the loop
        // returns to the same screen with the message pending.
        if (screens_.MenuSelect(screen, 0, draw) == key::ESC) return false;
        choice = forms_.ReadFieldNumber(1);
        if (choice < 1 || choice > choices) {
            shell_.PendingMessage = wrongChoiceMessage;
            continue;
        }
        // `name` is written only here, on the way to true, so Esc leaves the caller's text alone.
        // It may be empty or a directory; the caller sorts that out with CountsAsNoName.
        name = forms_.ReadFieldText(2, false);
        return true;
    }
}

void FileMenus::Get() {
    const std::string originalName = shell_.WorkingCopyName;
    int choice = 0;
    std::string typed;
    if (!MenuAndName(shell::screen::GET_MENU, 5, message::Message::Type1To5, choice, typed)) return;
    if (choice == 3) {
        if (!shell_.SheetExists) return Problem(message::Message::CreateSpreadsheetFirst);
        std::string name = typed;
        if (CountsAsNoName(typed) && !PromptForName(GET_CARDINOR_PROMPT, typed, Need::ExistingFile, false, name))
            return;
        name = CleanFileName(name);
        shell_.LastDirectoryOrFile = DirectoryOf(name);
        ImportCardinor(name);
        shell_.WorkingCopyName = originalName;
        return;
    }
    // Consolidating into nothing is an ordinary get.
    const bool consolidating = choice == 2 && shell_.SheetExists;
    const Kind kind = choice == 4 ? Kind::Dif : choice == 5 ? Kind::Sylk : Kind::Spreadsheet;
    const char* prompt = choice == 2                 ? CONSOLIDATE_PROMPT
                         : kind == Kind::Spreadsheet ? GET_SPREADSHEET_PROMPT
                         : kind == Kind::Dif         ? GET_DIF_PROMPT
                                                     : GET_SYLK_PROMPT;
    std::string name = typed;
    if (CountsAsNoName(typed) && !PromptForName(prompt, typed, Need::ExistingFile, false, name)) return;
    name = NameToGet(name);
    shell_.LastDirectoryOrFile = DirectoryOf(name);
    GetFile(kind, name, consolidating);
    if (!shell_.EditAfterGet && kind == Kind::Spreadsheet && !consolidating) shell_.WorkingCopyName = originalName;
}

// The kind of another program's file a file holds, by its first bytes: a DIF, SYLK, CSV or XLSX
// file given where a spreadsheet was asked for.
std::optional<FileMenus::Kind> FileMenus::OtherKindHeld(formats::Blocks& blocks) {
    const Kind held = KindOfContent(ExchangeStart(blocks, BLOCK_BYTES)).value_or(Kind::Spreadsheet);
    if (held == Kind::Spreadsheet) return std::nullopt;  // a damaged spreadsheet, or no text at all
    return held;
}

message::Code FileMenus::ReadKind(Kind kind, bool consolidating, formats::Blocks& blocks,
                                  const std::string& worksheet) {
    return formulas_.transferFile([&](model::Worksheet& sheet) -> message::Code {
        if (consolidating) {
            return ConsolidateSpreadsheet(blocks, sheet, [this](const std::string& text, int line) {
                forms_.CentreLine(console::attr::WARNING, text, line);
                console_.UpdateScreen();
            });
        }
        formats::CsvOptions options;
        options.worksheet = worksheet;
        return formats::EntryOf(kind).read(blocks, {sheet, printOptions_, &leftOut_, &options, EscGiven()});
    });
}

// Whether Esc was pressed while a file is read, asked between its pieces. The keyboard is looked
// at once at first, then a few times a second, so that reading is not slowed by the screen.
std::function<bool()> FileMenus::EscGiven() {
    return [this, lastLook = std::chrono::steady_clock::time_point()]() mutable {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLook < std::chrono::milliseconds(100)) return false;
        lastLook = now;
        while (console_.KeyWaiting())
            if (console_.ReadKey() == key::ESC) return true;
        return false;
    };
}

std::optional<std::string> FileMenus::ChooseWorksheet(Kind kind, formats::Blocks& blocks) {
    const std::vector<std::string> names = formats::EntryOf(kind).sheetNames(blocks);
    if (names.size() < 2) return std::string();
    constexpr int FIRST_ROW = 8;
    constexpr int SHOWN = 11;  // the sheets listed; one further down is chosen by its number
    forms_.ClearForm(console::attr::LABEL);
    // Everything but the number is protected, so that the number is the form's one field.
    forms_.CentreLine(console::attr::LABEL, "The workbook has " + std::to_string(names.size()) + " sheets", 5);
    for (int i = 0; i < int(names.size()) && i < SHOWN; ++i) {
        int changed = 0;
        forms_.FormGoto(28, FIRST_ROW + i);
        forms_.FormWrite(console::attr::LABEL, std::to_string(i + 1) + ". " +
                                                   charset::Cp437Fitted(names[std::size_t(i)], changed).substr(0, 40));
    }
    const std::string prompt = "Number of the sheet to get:";
    forms_.FormGoto(28, 20);
    forms_.FormWrite(console::attr::LABEL, prompt);
    forms_.FormWrite(console::attr::FIELD, std::string(4, ' '));
    console_.SetLegend({key::ESC, key::ENTER_SYMBOL});
    while (true) {
        const shell::FormEditResult edit = forms_.EditForm(0, shell::FORM_ROWS, shell::FORM_COLUMNS, 0, true);
        if (edit.key == key::ESC || console_.InputEnded()) return std::nullopt;
        if (edit.key != key::F10) continue;
        const int number = forms_.ReadFieldNumber(1);
        if (number >= 1 && number <= int(names.size())) return std::to_string(number);
        console_.Beep();
        forms_.CentreLine(console::attr::ERROR, "Type a number from 1 to " + std::to_string(names.size()),
                          shell::MESSAGE_ROW);
    }
}

// The Save menu offers the kinds saved through the file layer: spreadsheets, DIF and SYLK files.
message::Code FileMenus::WriteKind(Kind kind, formats::Blocks& blocks) {
    const formats::KindEntry& entry = formats::EntryOf(kind);
    assert(entry.write != nullptr);
    const message::Code result = entry.write(blocks, formulas_.sheet(), printOptions_);
    if (!result && entry.holdsEverything) formulas_.markSaved();
    return result;
}

void FileMenus::GetFile(Kind kind, const std::string& name, bool consolidating, bool chooseSheet) {
    FileRecord record;
    if (!files_.OpenName(record, name, true)) return Problem(record.State);
    if (record.Device != shell::device::FILE) return;  // a device is never read as a spreadsheet
    if (IsConsoleName(name)) return Problem(message::FileState::BadName);
    files_.OpenFile(record);
    if (record.State != message::FileState::Ok) return Problem(record.State);
    if (files_.IsEmpty(record)) {
        files_.CloseFile(record);
        return Problem(message::Message::FileIsEmpty);
    }
    shell::FileBlocks blocks(files_, record);
    message::Code check = formats::EntryOf(kind).check(blocks);
    if (check && kind == Kind::Spreadsheet && !consolidating) {
        if (const std::optional<Kind> other = OtherKindHeld(blocks)) {
            kind = *other;
            check = {};
        }
    }
    if (check) {
        files_.CloseFile(record);
        return Problem(check);
    }
    std::string worksheet;
    const bool workbook = formats::EntryOf(kind).sheetNames != nullptr;
    if (workbook && !consolidating && chooseSheet) {
        const std::optional<std::string> chosen = ChooseWorksheet(kind, blocks);
        if (!chosen) {
            files_.CloseFile(record);
            return;
        }
        worksheet = *chosen;
    }
    // A consolidation always asks; the others only when changes would be lost.
    if (consolidating || sheet_.unsavedChanges) {
        console_.FlushKeyboard();
        if (screens_.Warn(consolidating ? shell::screen::CONSOLIDATE : shell::screen::WORKING_COPY_OVERWRITTEN) ==
            key::ESC) {
            files_.CloseFile(record);
            return;
        }
        if (!consolidating) recovery_.Forget(shell_.WorkingCopyName);  // the changes are given up
    }
    // Work on this file that was never saved comes back in place of the file, when the user takes it.
    if (!consolidating && kind == Kind::Spreadsheet && recovery_.Offer(record.PathName)) {
        files_.CloseFile(record);
        return;
    }
    ShowProgress(std::string(consolidating ? "Consolidating spreadsheet " : formats::EntryOf(kind).getting) + name);
    // A workbook may take a while: Esc gives it up, and the Working Copy is as it was.
    struct Before {
        model::Snapshot sheet;
        pages::PrintOptions printOptions;
    };
    const std::optional<Before> before =
        workbook && !consolidating ? std::optional<Before>(Before{model::Snapshot(formulas_.model()), printOptions_})
                                   : std::nullopt;
    const message::Code result = ReadKind(kind, consolidating, blocks, worksheet);
    files_.CloseFile(record);
    if (before && result == message::Code(message::FileState::Cancelled)) {
        formulas_.restore(before->sheet);
        printOptions_ = before->printOptions;
        if (sheet_.unsavedChanges) recovery_.Keep();  // its copy, forgotten for the get, comes back
        return;
    }
    if (consolidating) return FinishConsolidation(result);
    shell_.NewWorkingCopy = true;
    // A spreadsheet takes the file's name (as it is on disk); what came from another program is
    // a Working Copy without one.
    shell_.WorkingCopyName = kind == Kind::Spreadsheet ? record.PathName : std::string(shell::WORKING_COPY);
    if (kind != Kind::Spreadsheet) shell_.EntryNotice = formats::LeftOutNotice(leftOut_);
    if (result) {
        // Another program's file that ended early keeps what was read.
        shell_.SheetExists = kind != Kind::Spreadsheet && result == message::Code(message::FileState::EndOfFile);
        return Problem(result);
    }
    shell_.SheetExists = true;
    shell_.EditAfterGet = true;
    recovery_.Follow();
}

void FileMenus::GetAtStart(const std::string& typed) {
    const std::string originalName = shell_.WorkingCopyName;
    const std::string name = NameToGet(typed);
    shell_.LastDirectoryOrFile = DirectoryOf(name);
    FileRecord record;
    if (files_.OpenName(record, name, true) && record.Device == shell::device::FILE && record.FoundName.empty()) {
        // A sheet begun under this name and never saved may have been kept.
        if (recovery_.Offer(name)) return;
        shell_.WorkingCopyName = name;
        shell_.NewWorkingCopy = true;
        shell_.EditAfterGet = true;
        recovery_.Follow();
        return;
    }
    GetFile(Kind::Spreadsheet, name, false, false);
    if (!shell_.EditAfterGet) shell_.WorkingCopyName = originalName;
}

// The Working Copy keeps its name and its compiled formulas; Design/Edit opens as after a get and
// recalculates.
void FileMenus::FinishConsolidation(message::Code result) {
    // The flags are set before the result is looked at, so Design/Edit follows a failed
    // consolidation as well, after its problem has been shown.
    shell_.EditAfterGet = true;
    shell_.ValuesAdded = true;
    shell_.MenuChange = "consolidation";
    if (result) Problem(result);
}

// Settles what to save and where, but writes nothing. The answers go into pendingSaveName_ and
// pendingSaveKind_, and SavePending announces that SaveWorkingCopy has work to do.
void FileMenus::Save() {
    const std::string originalName = shell_.WorkingCopyName;
    int choice = 0;
    std::string typed;
    while (true) {
        if (!MenuAndName(shell::screen::SAVE_MENU, 3, message::Message::Type1To3, choice, typed)) return;
        const Kind kind = choice == 1 ? Kind::Spreadsheet : choice == 2 ? Kind::Dif : Kind::Sylk;
        const char* prompt = kind == Kind::Spreadsheet ? SAVE_SPREADSHEET_PROMPT
                             : kind == Kind::Dif       ? SAVE_DIF_PROMPT
                                                       : SAVE_SYLK_PROMPT;
        std::string name = typed;
        if (CountsAsNoName(typed) && !PromptForName(prompt, typed, Need::AnyName, kind == Kind::Spreadsheet, name))
            return;
        // Without a sheet the menu comes back with a message instead of ending, so the user can
        // still leave it with Esc.
        if (!shell_.SheetExists) {
            shell_.PendingMessage = message::Message::CreateSpreadsheetFirst;
            continue;
        }
        // Cutting the extension here means that SaveWorkingCopy, its warning and the file itself
        // all use the same name: "plan.sheet" is saved as "plan.she".
        name = CleanFileName(name);
        shell_.LastDirectoryOrFile = DirectoryOf(name);
        pendingSaveName_ = name;
        pendingSaveKind_ = kind;
        shell_.SavePending = true;
        shell_.WorkingCopyName = originalName;
        return;
    }
}

void FileMenus::SaveWorkingCopy() {
    const std::string name = pendingSaveName_;
    const std::string originalName = shell_.WorkingCopyName;
    FileRecord record;
    if (!files_.OpenName(record, name)) return Problem(record.State);
    if (record.Device != shell::device::FILE) return;  // a device name saves nothing
    if (IsConsoleName(name)) return Problem(message::FileState::BadName);
    // The warning and the progress line show the name concerned.
    shell_.WorkingCopyName = name;
    if (!record.FoundName.empty()) {
        console_.FlushKeyboard();
        if (screens_.Warn(shell::screen::FILE_OVERWRITTEN) == key::ESC) {
            shell_.WorkingCopyName = originalName;
            return;
        }
    }
    // Our own format is never written under another kind's name: a name ending in ".csv", ".xlsx",
    // ".ods", ".dif" or ".slk" is saved as that kind.
    Kind kind = pendingSaveKind_;
    if (const std::optional<Kind> named = KindOfExtension(name); kind == Kind::Spreadsheet && named) kind = *named;
    if (formats::EntryOf(kind).saved) {
        SaveForOtherPrograms(kind, name);
        shell_.WorkingCopyName = originalName;
        return;
    }
    // The new file is written beside the old one, which is replaced only once all of it is written.
    files_.CreateFile(record);
    if (record.State != message::FileState::Ok) {
        shell_.WorkingCopyName = originalName;
        return Problem(record.State);
    }
    console_.SetCursorShape(console::CursorKind::Hidden);
    forms_.ClearForm(console::attr::FIELD);
    screens_.DrawScreen(kind == Kind::Spreadsheet ? shell::screen::SAVING_SPREADSHEET
                        : kind == Kind::Dif       ? shell::screen::SAVING_DIF
                                                  : shell::screen::SAVING_SYLK);
    console_.UpdateScreen();
    shell::FileBlocks blocks(files_, record);
    message::Code result = WriteKind(kind, blocks);
    if (result) {
        files_.DeleteFile(record);
    } else {
        files_.CloseFile(record);
        result = record.State;
    }
    if (result) {
        shell_.WorkingCopyName = originalName;
        return Problem(result);
    }
    // Only a spreadsheet saved gives the Working Copy its name; it holds all the work, so the
    // recovery copy of the sheet goes, and the file saved is the one followed from now on.
    if (kind != Kind::Spreadsheet) {
        shell_.WorkingCopyName = originalName;
        return;
    }
    recovery_.Forget(originalName);
    recovery_.Follow();
}

// A CSV file holds the values and headings, a workbook those with its formulas alive: written as
// tabuconv writes them, whole, beside the old file and renamed over it.
void FileMenus::SaveForOtherPrograms(Kind kind, const std::string& name) {
    console_.SetCursorShape(console::CursorKind::Hidden);
    forms_.ClearForm(console::attr::FIELD);
    const formats::KindEntry& entry = formats::EntryOf(kind);
    forms_.CentreLine(console::attr::WARNING, std::string(entry.saving) + name, 10);
    console_.UpdateScreen();
    std::vector<std::uint8_t> bytes;
    message::Code result;
    if (kind == Kind::Csv) {
        const std::string text = formats::WriteCsv(sheet_, {});
        bytes.assign(text.begin(), text.end());
    } else {
        const auto names = formats::WorkbookVariableNames(sheet_);
        formula::CellFormulas translator(
            formulas_.model(), formulas_.evaluator(),
            {formats::WorkbookCellName, [&names](int v) { return names[std::size_t(v)]; }});
        int asValues = 0;
        result = entry.writeWorkbook(sheet_, bytes, formula::CellFormulaOf(translator, asValues));
    }
    if (!result) {
        const platform::FsError error = platform::ReplaceWholeFile(charset::Utf8FromCp437(name), bytes);
        if (error != platform::FsError::None) result = formats::FileStateOf(error, message::FileState::TransferError);
    }
    if (result) return Problem(result);
    // What the kind keeps is said on the main menu.
    shell_.PendingMessage = entry.saved;
}

// PromptForName hands back the name of an existing file as it is on disk, so the name is not
// cleaned: cutting a long extension could make it point to another file.
void FileMenus::Remove() {
    std::string name;
    if (!PromptForName(REMOVE_PROMPT, shell_.LastDirectoryOrFile, Need::ExistingFile, false, name)) return;
    const std::string originalName = shell_.WorkingCopyName;
    shell_.WorkingCopyName = name;  // the warning names the file
    console_.FlushKeyboard();
    const std::uint8_t answer = screens_.Warn(shell::screen::FILE_REMOVED);
    // The old name returns before the answer is looked at, so cancelling needs no step of its own.
    shell_.WorkingCopyName = originalName;
    if (answer == key::ESC) return;
    FileRecord record;
    files_.OpenName(record, name, true);
    if (record.State == message::FileState::Ok) files_.DeleteFile(record);
    // One test serves both steps: State holds the failure of OpenName, in which case nothing was
    // deleted, or else that of DeleteFile.
    if (record.State != message::FileState::Ok) Problem(record.State);
}

// ----- the prompt and the listing -----

void FileMenus::DrawListing(const std::string& typed, int page, bool& more) {
    // Stops above the prompt line, so the prompt and the name being typed stay while the listing
    // changes.
    for (int row = 0; row < PROMPT_LINE; ++row) forms_.CentreLine(console::attr::FIELD, "", row);
    forms_.CentreLine(console::attr::LEGEND, "", LISTING_BOTTOM_LINE);
    forms_.CentreLine(console::attr::MENU,
                      "Directory listing of " + (typed.empty() ? std::string("default drive") : typed), 0);
    std::string pattern = typed;
    if (typed.empty() || typed.back() == '/')
        pattern += "*";
    else if (!HasWildcards(typed))
        pattern += "/*";
    std::vector<std::string> names;
    shell::FoundEntry found;
    for (bool any = files_.FindEntry(true, pattern, found); any; any = files_.FindEntry(false, "", found))
        names.push_back(found.name + (found.directory ? " <DIR>" : ""));
    // Pages are laid out from the first name each time, so every page shows what it did before.
    std::size_t next = 0;
    more = false;
    for (int p = 1; p <= page && next < names.size(); ++p) {
        // Fills one page with columns of up to 15 names, each as wide as its longest name plus 4.
        // With 20 names of at most 12 characters, 15 go in the first column and the other 5 start
        // at screen column 16. Pages before the wanted one are measured in the same way but not
        // written.
        int used = 0;
        // The first column is taken without looking at the room, so each page uses up some names
        // however long they are.
        for (bool firstColumn = true;
             next < names.size() && (firstColumn || used + NEW_COLUMN_ROOM <= console::SCREEN_COLUMNS);
             firstColumn = false) {
            const std::size_t end = std::min(names.size(), next + NAMES_PER_COLUMN);
            int width = 0;
            for (std::size_t i = next; i < end; ++i) width = std::max(width, int(names[i].size()) + 4);
            if (p == page)
                for (std::size_t i = next; i < end; ++i) {
                    forms_.FormGoto(used, LISTING_FIRST_LINE + int(i - next));
                    // Cut at the right edge, since a name may be longer than the room its column
                    // was begun with.
                    forms_.FormWrite(console::attr::FIELD,
                                     names[i].substr(0, std::size_t(console::SCREEN_COLUMNS - used)));
                }
            used += width;
            next = end;
        }
    }
    more = next < names.size();
    if (page == 1 && names.empty()) forms_.CentreLine(console::attr::FIELD, "No files found", LISTING_FIRST_LINE);
    std::string keys;
    // The first page offers only the key for more names, the last only the key back, and a page
    // between them both. A listing that fits on one page shows no keys.
    if (page > 1) keys += console::KeyName(key::PGUP);
    if (page > 1 && more) keys += ",";
    if (more) keys += console::KeyName(key::PGDN) + "-More file names";
    if (!keys.empty()) forms_.CentreLine(console::attr::LEGEND, keys, LISTING_BOTTOM_LINE);
}

// Shows the listing and edits a name below it until one is accepted or Esc is pressed. With
// Need::ExistingFile the name must open and comes back from FindExisting; with Need::AnyName it
// comes back as typed. `name` is not written on Esc.
bool FileMenus::PromptForName(const std::string& prompt, const std::string& typed, Need need, bool saveSpreadsheet,
                              std::string& name) {
    std::string directory = typed;
    int page = 1;
    bool more = false;
    console_.SetCursorShape(console::CursorKind::Hidden);
    forms_.ClearForm(console::attr::FIELD);
    DrawListing(directory, page, more);
    std::string preset = directory;
    // Saving a spreadsheet that has a name proposes that name in the folder typed: "data" and a
    // Working Copy "old/plan.cal" give "data/plan.cal". With nothing typed the folder is empty and
    // "plan.cal" stands alone.
    if (saveSpreadsheet && shell_.WorkingCopyName != shell::WORKING_COPY) {
        const std::string folder =
            CountsAsNoName(directory) && !HasWildcards(directory) ? directory : DirectoryOf(directory);
        preset =
            folder + (folder.empty() || folder.back() == '/' ? "" : "/") + platform::BaseName(shell_.WorkingCopyName);
    }
    // Centred by the prompt alone, so the field starts at the same place however long the proposed
    // name is.
    forms_.FormGoto((console::SCREEN_COLUMNS - int(prompt.size()) - 1) / 2, PROMPT_LINE);
    forms_.FormWrite(console::attr::LABEL, prompt);
    forms_.FormWrite(console::attr::FIELD, " " + preset);
    while (true) {
        const shell::FormEditResult edit = forms_.EditForm(0, shell::FORM_ROWS, shell::FORM_COLUMNS, 0, true);
        if (edit.key == key::ESC) return false;
        if (edit.key == key::PGDN || edit.key == key::PGUP) {
            // `more` comes from the latest DrawListing and keeps the page from running past the
            // last names.
            if (edit.key == key::PGDN && more) ++page;
            if (edit.key == key::PGUP && page > 1) --page;
            DrawListing(directory, page, more);
            continue;
        }
        if (edit.key != key::F10) continue;
        const std::string text = forms_.ReadFieldText(1, false);
        // A directory or pattern is not an answer but a request to list it, starting at page 1. An
        // empty field changes nothing.
        if (CountsAsNoName(text)) {
            if (!text.empty()) {
                directory = text;
                page = 1;
                DrawListing(directory, page, more);
            }
            continue;
        }
        // FindExisting has shown the reason by then, and editing goes on with the typed text still
        // in the field.
        if (need == Need::ExistingFile && !FindExisting(text, name)) continue;
        if (need == Need::AnyName) name = text;
        return true;
    }
}

// The file or device an existing name stands for (as on disk, when found without regard to
// case); false, with the reason on the message row, when there is none.
bool FileMenus::FindExisting(const std::string& text, std::string& name) {
    FileRecord record;
    // The file is opened, not just looked up, so a name is accepted only if it can be read from;
    // it is closed again below. A device is not opened and keeps the name as typed.
    if (files_.OpenName(record, text, true) && record.Device == shell::device::FILE) files_.OpenFile(record);
    if (record.State != message::FileState::Ok) {
        forms_.ShowMessage(record.State, shell::MESSAGE_ROW);
        return false;
    }
    files_.CloseFile(record);
    name = record.Device == shell::device::FILE ? record.PathName : text;
    return true;
}

}  // namespace files
