/*
 * Runs the editing session on one sheet: draw, read a key, act on it, record what it changed as an
 * undo step. A key is offered first to the modes that are on, then to the keys that start a mode,
 * then to a fixed table of commands, and a plain character ends up in the entry under the cursor.
 * That entry is a text with a kind beside it: loading sets both from the sheet, typing may change
 * the kind, and storing picks the call to the formula layer by the kind. Cursor moves therefore
 * store first, stay put when storing answers false, and load the entry at the new place last. The
 * key handlers mostly change state and leave the drawing to the next turn of the loop.
 */
#include "design/Editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/KeyCodes.h"
#include "console/KeyTables.h"
#include "decimal/NumberFormat.h"
#include "message/Messages.h"
#include "shell/PromptTexts.h"

namespace design {
namespace {

// Characters that leave a cell entry a value; any other one typed into a value turns it into a
// comment. "*" and "/" belong here although values refuse them: typing "*" after 12 gives an error
// message instead of making the 12 a comment.
constexpr std::string_view NUMBER_CHARACTERS = "0123456789 +-*/$%,.";
constexpr std::string_view SIGNS = "+-";
constexpr int MAX_COMMENT = model::MAX_COMMENT_LENGTH;

std::string Trim(std::string_view text) { return std::string(model::Trim(text)); }
std::string RowText(int row) { return "R " + std::to_string(row); }
std::string ColumnText(int column) { return "C " + std::to_string(column); }

}  // namespace

// The number is padded to four places, so row 7 reads "at R    7". Nothing is put between the
// message and "at", so a blank there has to come from the message.
std::string CompileErrorText(const formula::CompileError& error, formula::Axis axis, int number) {
    char where[16];
    std::snprintf(where, sizeof where, "%4d", number);
    return error.message + (axis == formula::Axis::Row ? "at R " : "at C ") + where;
}

// Members are built in the order the class declares them, not in the order of this list. The modes
// are handed parts_ and the editor itself while the editor is still under construction, so their
// constructors may keep these references but must not call back into the editor.
Editor::Editor(shell::Forms& forms, const shell::FixedTables& tables, shell::ShellState& shell,
               const model::Model& model, shell::Help& help, formula::Formulas& formulas,
               const shell::PromptTexts& prompts, model::UndoHistory& history)
    : forms_(forms), console_(forms.Console()), tables_(tables), shell_(shell), model_(model), sheet_(model.sheet),
      help_(help), formulas_(formulas), history_(history), grid_(console_, tables, model.sheet), cursor_(model.sheet),
      message_(forms), parts_{console_, tables, prompts, model, formulas, grid_, cursor_, edit_, message_},
      target_(parts_, *this), quickEntry_(parts_, *this), calculator_(parts_, *this), view_(parts_, *this),
      find_(parts_, *this), goTo_(parts_, *this), chart_(parts_, *this), structure_(parts_, *this) {
    // The formula layer reports through these callbacks, which hold this editor's address. The
    // editor must stay alive and in place as long as a recalculation or a store can call them.
    formula::RecalcFeedback feedback;
    feedback.ticks = [this] { return console_.Ticks(); };
    feedback.showRecalculating = [this] { message_.showRecalculating(); };
    feedback.restoreMessage = [this] { message_.restoreAfterRecalculating(); };
    feedback.circularWarning = [this](const std::string& text, bool beep) { message_.show(text, true, beep); };
    feedback.pleaseWait = [this] { message_.pleaseWait(); };
    formulas_.recalculator().setFeedback(std::move(feedback));
    formulas_.setHooks([this] { message_.pleaseWait(); }, [this] { return console_.Ticks(); });
}

// Stores nothing: text typed but not yet stored is dropped when the entry is loaded anew. The
// number of the current variable is left as it was.
void Editor::ResetPosition() {
    cursor_.place = Place::Cell;
    cursor_.row = 1;
    cursor_.column = 1;
    cursor_.line = 1;
    edit_.inserting = false;
    LoadEntry();
}

// ----- the loop -----

message::Code Editor::Run() {
    // Tested again after the formulas are compiled, since that can use up the memory too. Both
    // times the caller gets the message and no key is read.
    if (!model_.memory.flags.allocationOk) return message::Message::NotEnoughMemory;
    console_.SetLegend({});
    message_.clear();  // what the menus said is not about the sheet
    if (compileAllPending_) SettleAfterGet();
    // Formulas of a get that do not fit leave the flag clear: the main menu reports it.
    if (!model_.memory.flags.allocationOk) return message::Message::NotEnoughMemory;
    // Done before the history starts, so that the model it is given already holds the new results
    // and they are not taken for a change made by the first key.
    if (sheet_.recalcNeeded) Recalculate(false);
    StartHistory();
    LoadEntry();
    // The notice is emptied as it is shown, so entering Design/Edit again does not repeat it. It
    // comes after the clearing above, which would have wiped it.
    if (!shell_.EntryNotice.empty()) message_.show(std::exchange(shell_.EntryNotice, {}), false, false);
    while (true) {
        // A window that changed its size is drawn anew at the new size, the cursor kept in view.
        if (console_.FollowWindowSize()) {
            // When the cursor is on a heading, a strip or a field without a row or column of its
            // own, the first one shown serves as the anchor, and the window keeps its place in the
            // sheet.
            grid_.FillWindow(cursor_.onRow() ? cursor_.row : grid_.firstShownRow(),
                             cursor_.onColumn() ? cursor_.column : grid_.firstShownColumn());
            RedrawFromBlank();
        }
        Draw();
        waitingForKey_ = true;
        const std::uint8_t key = console_.ReadKey();
        waitingForKey_ = false;
        // A standing prompt stays; any other message goes, and with it the modes it ends.
        if (message_.shown() && !message_.standing()) {
            message_.clear();
            if (active_ != nullptr && active_->EndsWithMessage()) active_->End();
        }
        // Starts the count of errors for this key. StoreEntry asks errorThisKey() to decide
        // whether the cursor may leave, so an error left from an earlier key must not be seen.
        message_.startKey();
        // Taken before the key acts, because the key may move the cursor and load another entry.
        // Enter on a value typed at R 3 C 2 stores it and goes to R 4, and the step must still be
        // called "value at R 3 C 2".
        const ChangeSite site = SiteOf(key);
        const bool stay = Dispatch(key);
        const bool shortage = formulas_.takeShortage();
        // Comes before the test for leaving, so that an entry stored by the last Esc becomes a
        // step as well.
        RecordChange(site, shortage);
        if (!stay) break;
    }
    if (sheet_.unsavedChanges) shell_.SheetExists = true;
    return {};
}

// One mode is active at a time: another one is ended before this one takes its place. A mode that
// activates itself again is not ended.
void Editor::Activate(Mode& mode) {
    if (active_ != nullptr && active_ != &mode) active_->End();
    active_ = &mode;
}

// Does nothing unless the given mode is the active one, so a mode that ends late cannot switch off
// its successor.
void Editor::Deactivate(Mode& mode) {
    if (active_ == &mode) active_ = nullptr;
}

// The index counts the modes present, not the slots. With no active mode on the View screen, index
// 0 passes over the empty slot and gives view_, and index 1 gives null, which ends the callers'
// loops. If view_ is also the active mode it is given at both indexes.
Mode* Editor::ModeAsked(int index) {
    Mode* const asked[] = {active_, screen_ == Screen::View ? &view_ : nullptr};
    for (Mode* mode : asked) {
        if (mode == nullptr) continue;
        if (index-- == 0) return mode;
    }
    return nullptr;
}

// Closes one layer a call, the variables before the screen. True means there was a layer to close,
// not that it closed: both calls store the entry first and may stay where they are when that
// fails.
bool Editor::CloseLayer() {
    if (grid_.VariablesShown())
        ToggleVariables();
    else if (screen_ != Screen::Normal)
        SwitchScreen(Screen::Normal);
    else
        return false;
    return true;
}

// With no mode to end, Esc closes the variables or another screen, stops showing a view, or
// leaves Design/Edit.
bool Editor::PressEsc() {
    // The answer goes back through Dispatch to the loop: true stays in Design/Edit, false leaves
    // it. So with both the variables and another screen shown, Esc has to be pressed once for each
    // before it can leave.
    if (grid_.VariablesShown() || screen_ != Screen::Normal) {
        // With the terminal gone nobody is left to mend an entry that may not be stored.
        if (StoreEntry() || console_.InputEnded()) CloseLayer();
        return true;
    }
    if (cursor_.viewShown()) {
        StopShowingView();
        return true;
    }
    StoreEntry();
    return false;
}

// Unlike Esc it does not leave Design/Edit: with no layer open it just stores the entry.
void Editor::PressF10() {
    if (StoreEntry()) CloseLayer();
}

// F3 stops showing a view, or asks which view to define, show or remove.
void Editor::PressF3() {
    if (!StoreEntry()) return;
    if (cursor_.viewShown()) return StopShowingView();
    view_.Start();
}

// The order matters: the entry is stored under the view's positions, then the view goes, and the
// move comes last so that its limits and the entry it loads are those of the whole sheet.
void Editor::StopShowingView() {
    if (!StoreEntry()) return;  // while its positions still name the view's rows and columns
    formulas_.showView(0);
    if (!message_.standing()) message_.clear();
    if (formulas_.recalculationOwedNow()) Recalculate(false);  // a comment may now cover cells
    MoveTo(Place::Cell, 1, 1);
}

void Editor::PressHome() {
    if (cursor_.place != Place::RowHeading) MoveTo(cursor_.place, cursor_.row, 1, cursor_.line);
}

// A row heading has no column, so End goes from there into the cells of the row. The target is at
// least column 1, also when no column is in use.
void Editor::PressEnd() {
    MoveTo(cursor_.place == Place::RowHeading ? Place::Cell : cursor_.place, cursor_.row,
           std::max(cursor_.lastColumnInUse(), 1), cursor_.line);
}

// Del, Backspace and F6 (the whole entry).
void Editor::Erase(std::uint8_t key) {
    // Erasing is put to EditRefused as if a number character were typed, so that a value can be
    // erased while a view is shown. A comment is still refused there, by its kind.
    if (!EditRefused(true)) edit_.erase(key);
}

// The help topic: the mode that is on, or else the variables or the screen decide.
int Editor::HelpContext() {
    if (active_ != nullptr) return active_->HelpContext();
    if (grid_.VariablesShown()) return HELP_CONTEXT_VARIABLES;
    switch (screen_) {
        case Screen::Formats: return HELP_CONTEXT_FORMATS;
        case Screen::Formulas: return HELP_CONTEXT_FORMULAS;
        case Screen::View: return view_.HelpContext();
        case Screen::Normal: break;
    }
    return HELP_CONTEXT_NORMAL;
}

// F9 and Shift-F2: that screen, or back to the normal one when it is shown.
void Editor::ToggleScreen(Screen screen) {
    // Goes straight from one screen to another: F9 on the Formats screen shows the Formulas
    // screen, and a second F9 the normal one. SwitchScreen stores again, but finds nothing changed
    // by then.
    if (StoreEntry()) SwitchScreen(screen_ == screen ? Screen::Normal : screen);
}

void Editor::ToggleVariables() {
    if (!StoreEntry()) return;
    if (grid_.VariablesShown()) {
        grid_.ShowVariables(false);
        // Row and column were kept while the cursor was on the variables, so it returns to a cell
        // of the grid without further work.
        if (cursor_.onVariables()) cursor_.place = Place::Cell;
    } else {
        // Tested before anything is switched, so a refusal leaves the screen and the cursor as
        // they were.
        if (!RoomFor(screen_, true)) return message_.error(message::text::SCREEN_FULL);
        grid_.ShowVariables(true);
        cursor_.place = Place::VariableName;
        cursor_.variable = 1;
    }
    // The place may have changed, and text and kind must follow it; otherwise the next key would
    // be typed into the old entry under the new place.
    LoadEntry();
}

// False ends the loop in Run and comes only from Esc with nothing left to close. A mode that
// answers true to Key has used the key up, so a mode can take over any key, Esc and the arrows
// included.
bool Editor::Dispatch(std::uint8_t key) {
    for (int i = 0; Mode* mode = ModeAsked(i); ++i)
        if (mode->Key(key)) return true;
    // Asked before the table below, so a mode's starting key would win over a command listed there
    // for the same key.
    for (Mode* mode : modes_) {
        if (mode->StartKey() != key) continue;
        mode->Start();
        return true;
    }
    switch (key) {
        case key::ESC: return PressEsc();
        case key::UP: MoveVertically(-1); return true;
        case key::DOWN: MoveVertically(1); return true;
        case key::ENTER: PressEnter(); return true;
        case key::LEFT: MoveHorizontally(-1); return true;
        case key::RIGHT: MoveHorizontally(1); return true;
        case key::TAB: NextColumn(1); return true;
        case key::SHIFT_TAB: NextColumn(-1); return true;
        case key::HOME: PressHome(); return true;
        case key::END: PressEnd(); return true;
        case key::PGUP: PageUp(); return true;
        case key::PGDN: PageDown(); return true;
        case key::CTRL_HOME: MoveTo(Place::Cell, 1, 1); return true;
        case key::CTRL_END:
            MoveTo(Place::Cell, cursor_.lastRowInUse(), std::max(cursor_.lastColumnInUse(), 1));
            return true;
        // A column heading has no row to move along, so the cursor goes down into the cells.
        // Cells, row headings and row strips keep their place and change just the row.
        case key::CTRL_PGUP:
            MoveTo(cursor_.place == Place::ColumnHeading ? Place::Cell : cursor_.place, 1, cursor_.column);
            return true;
        case key::CTRL_PGDN:
            MoveTo(cursor_.place == Place::ColumnHeading ? Place::Cell : cursor_.place, cursor_.lastRowInUse(),
                   cursor_.column);
            return true;
        // Inserting or replacing lasts from entry to entry, since loading an entry does not touch
        // it.
        case key::INS: edit_.inserting = !edit_.inserting; return true;
        case key::DEL:
        case key::BACKSPACE:
        case key::F6: Erase(key); return true;
        case key::F5: ForcedRecalculation(); return true;
        case key::F10: PressF10(); return true;
        case key::SHIFT_F2: ToggleScreen(Screen::Formats); return true;
        case key::F9: ToggleScreen(Screen::Formulas); return true;
        case key::SHIFT_F9: ToggleVariables(); return true;
        case key::F1: help_.ShowHelp(HelpContext()); return true;
        case key::SHIFT_F3: console_.NextColourSet(); return true;
        // A read that brought no key still makes a full turn of the loop, which lets Run notice a
        // window that changed its size.
        case key::NONE: return true;
        case key::CTRL_Z: UndoOrRedo(true); return true;
        case key::CTRL_Y: UndoOrRedo(false); return true;
        case key::F7: structure_.Run(Structure::Insert); return true;
        case key::SHIFT_F8: structure_.Run(Structure::Reuse); return true;
        case key::SHIFT_F7: structure_.Run(Structure::Delete); return true;
        case key::F8: structure_.Run(Structure::Copy); return true;
        case key::SHIFT_F6: structure_.Sort(); return true;
        case key::F3: PressF3(); return true;
        default:
            // Keys that are neither commands nor characters are passed over without a message.
            if (key::IsCharacter(key)) Type(key);
            return true;
    }
}

// Gives the character typed as a capital, so callers compare with 'Y' and need not ask for 'y'.
// Any other key, such as Esc or Enter, gives 0. After F1 the question is put up again, because the
// help has been shown in between.
std::uint8_t Editor::Ask(const std::string& question, int helpContext) {
    while (true) {
        message_.ask(question);
        console_.UpdateScreen();
        const std::uint8_t key = console_.ReadKey();
        if (key == key::F1) {
            help_.ShowHelp(helpContext);
            continue;
        }
        message_.clear();
        return key::IsCharacter(key) ? std::uint8_t(std::toupper(key)) : 0;
    }
}

// An empty text confirmed with Enter is an answer; nullopt means the question was given up. With
// "Jan" offered, typing F gives "F", but Backspace first gives "Ja" and F then "JaF".
std::optional<std::string> Editor::AskText(const std::string& prompt, const std::string& offered, int helpContext) {
    constexpr std::size_t LONGEST = 40;
    std::string text = offered;
    bool replacing = !offered.empty();  // the first character typed takes the place of what is offered
    while (true) {
        const std::string shown = prompt + " " + text;
        message_.ask(shown);
        // The prompt is centred, so the typing cursor has to be worked out from its length. For a
        // form of 80 columns and a text of 20, the cursor goes to (80 - 20) / 2 + 20 = 50. The cut
        // at one less than the form's width keeps it on the line for a longer text.
        const int length = std::min<int>(int(shown.size()), shell::FORM_COLUMNS - 1);
        console_.SetCursor(message_.line(), (shell::FORM_COLUMNS - length) / 2 + length);
        console_.UpdateScreen();
        const std::uint8_t key = console_.ReadKey();
        // The end of input counts as giving up; without it the loop would go on asking with nobody
        // left to answer.
        if (console_.InputEnded() || key == key::ESC) {
            message_.clear();
            return std::nullopt;
        }
        if (key == key::ENTER || key == key::F10) {
            message_.clear();
            return text;
        }
        if (key == key::F1) {
            help_.ShowHelp(helpContext);
            continue;
        }
        if (key == key::BACKSPACE && !text.empty()) text.pop_back();
        if (key == key::F6) text.clear();
        if (key::IsCharacter(key)) {
            if (replacing) text.clear();
            // Beyond the limit further characters are dropped without a message.
            if (text.size() < LONGEST) text += char(key);
        }
        // Any key handled here ends the offer, even one that changed nothing. F1 does not get this
        // far, so after the help the first character still replaces the offered text.
        replacing = false;
    }
}

// Gives an empty name while the sheet still goes by the general name of the Working Copy.
std::string Editor::SheetName() const {
    return shell_.WorkingCopyName == shell::WORKING_COPY ? std::string() : shell_.WorkingCopyName;
}

// Answers whether the variables are shown now. Toggling may fail, because the entry could not be
// stored or the screen has no room.
bool Editor::ShowVariables() {
    if (!grid_.VariablesShown()) ToggleVariables();
    return grid_.VariablesShown();
}

// ----- entries -----

void Editor::LoadEntry() {
    // Empties the entry and marks it unchanged before anything else, so each path below that
    // returns without setting a text leaves a blank entry. The texts are set directly afterwards,
    // so a loaded entry is not stored unless somebody types in it.
    edit_.load("");
    for (int i = 0; Mode* mode = ModeAsked(i); ++i)
        if (mode->Load()) return;
    switch (cursor_.place) {
        case Place::Calculator: kind_ = EntryKind::Calculation; return;
        case Place::RowStrip:
        case Place::ColumnStrip: return LoadStripEntry();
        case Place::Recalculation:
        case Place::MinimumWidth:
        case Place::GlobalFormat:
        case Place::ViewName: return LoadSetting();
        case Place::VariableName:
            kind_ = EntryKind::VariableName;
            // One past the last variable the kind is set but the text stays blank, so a new
            // variable can be typed there.
            if (cursor_.variable <= sheet_.variableCount)
                edit_.text = model_.memory.text.text(sheet_.variables[std::size_t(cursor_.variable)].name);
            return;
        case Place::VariableValue: {
            kind_ = EntryKind::VariableValue;
            if (cursor_.variable > sheet_.variableCount) return;
            const model::VariableEntry& v = sheet_.variables[std::size_t(cursor_.variable)];
            if (!v.value.isBlank()) edit_.text = Trim(decimal::formatValue(v.value, v.format, model::MAX_WIDTH));
            return;
        }
        case Place::Cell:
        case Place::RowHeading:
        case Place::ColumnHeading: return LoadGridEntry();
    }
}

namespace {

std::string FormatText(decimal::FormatCode format) { return Trim(decimal::formatText(format, 5)); }

}  // namespace

void Editor::LoadSetting() {
    kind_ = EntryKind::Setting;
    switch (cursor_.place) {
        // The letter shown is the one StoreSetting looks for when the field is stored.
        case Place::Recalculation: edit_.text = sheet_.autoRecalc ? "Y" : "N"; return;
        case Place::MinimumWidth: edit_.text = std::to_string(sheet_.minColumnWidth); return;
        case Place::GlobalFormat: edit_.text = FormatText(sheet_.globalFormat); return;
        case Place::ViewName:  // the View screen's mode loads its own field
        case Place::Cell:
        case Place::RowHeading:
        case Place::ColumnHeading:
        case Place::RowStrip:
        case Place::ColumnStrip:
        case Place::VariableName:
        case Place::VariableValue:
        case Place::Calculator: return;
    }
}

// The strips hold formulas on the Formulas screen and formats on the Formats screen.
void Editor::LoadStripEntry() {
    // On the View screen the strips hold marks. Its mode is asked in LoadEntry before this is
    // reached.
    kind_ = screen_ == Screen::Formulas ? EntryKind::Formula : EntryKind::Format;
    const bool row = cursor_.place == Place::RowStrip;
    const int number = row ? cursor_.rowNumber() : cursor_.columnNumber();
    // Past the sheet's last row or column the entry is blank but has its kind, so that a format or
    // formula typed there is stored the usual way.
    if (number > (row ? sheet_.rowCount : sheet_.columnCount)) return;
    const model::TextRef formula =
        row ? sheet_.rows[std::size_t(number)].formulaSource : sheet_.columns[std::size_t(number)].formulaSource;
    const decimal::FormatCode format =
        row ? sheet_.rows[std::size_t(number)].format : sheet_.columns[std::size_t(number)].format;
    edit_.text = kind_ == EntryKind::Formula ? model_.memory.text.text(formula) : FormatText(format);
}

void Editor::LoadGridEntry() {
    const int row = cursor_.rowNumber();
    const int column = cursor_.columnNumber();
    if (cursor_.place == Place::RowHeading) {
        kind_ = EntryKind::RowHeading;
        edit_.text = LoadedRowHeading();
        return;
    }
    if (cursor_.place == Place::ColumnHeading) {
        const model::HeadingLine& line = sheet_.columns[std::size_t(column)].lines[std::size_t(cursor_.line - 1)];
        const bool exists = column <= sheet_.columnCount;
        // A shown view leaves no group heading to type over: it is shown as a plain line.
        const bool group = exists && line.group != model::EMPTY_TEXT && !cursor_.viewShown();
        // The kind decides how the text is drawn, how far its window reaches and which store call
        // it gets, so it is settled here even for a column the sheet does not have yet.
        kind_ = group ? EntryKind::GroupHeading : EntryKind::ColumnLine;
        if (exists) edit_.text = sheet_.lineText(column, cursor_.line);
        return;
    }
    kind_ = EntryKind::Value;
    // Comments are kept as a chain, not by cell, so the chain is walked for each cell loaded. A
    // comment is preferred to a value at the same cell.
    for (model::TextRef c = sheet_.firstComment(); c != model::EMPTY_TEXT; c = sheet_.nextComment(c))
        if (sheet_.commentRow(c) == row && sheet_.commentColumn(c) == column) {
            kind_ = EntryKind::Comment;
            edit_.text = sheet_.commentText(c);
            return;
        }
    // The text is the value as its format and column width show it, which may hold less than the
    // value does. Since it counts as unchanged, passing over the cell does not write the shorter
    // form back.
    const decimal::Decimal value = sheet_.cellAt(row, column);
    if (!value.isBlank())
        edit_.text =
            Trim(decimal::formatValue(value, sheet_.effectiveFormat(row, column), sheet_.displayedWidth(column)));
}

void Editor::Type(std::uint8_t c) {
    const bool numberCharacter = NUMBER_CHARACTERS.find(char(c)) != std::string_view::npos;
    // Refusal is tested before the kind is touched, so a refused character leaves the entry and
    // its kind as they were.
    if (EditRefused(numberCharacter)) return;
    // Typing "a" after 12 makes the whole entry the comment "12a". Erasing the letter does not
    // turn it back; loading the entry again settles the kind anew.
    if (cursor_.place == Place::Cell && kind_ == EntryKind::Value && !numberCharacter) kind_ = EntryKind::Comment;
    if (kind_ == EntryKind::VariableValue && !numberCharacter) return message_.error(message::text::NO_COMMENTS_HERE);
    // A dash typed at or before the first character makes the line a group heading. In "  Jan"
    // that holds up to position 2, where the J stands; at position 3 the dash is plain text. A
    // blank line becomes a group heading at any position.
    if (cursor_.place == Place::ColumnHeading && c == '-' && kind_ == EntryKind::ColumnLine) {
        const auto firstNonBlank = edit_.text.find_first_not_of(' ');
        if (firstNonBlank == std::string::npos || edit_.position <= int(firstNonBlank)) kind_ = EntryKind::GroupHeading;
    }
    if (kind_ == EntryKind::Value || kind_ == EntryKind::VariableValue) {
        // A value takes a sign only before its first digit, and never "*" or "/".
        const auto firstDigit = edit_.text.find_first_not_of(" +-");
        const bool afterStart = firstDigit != std::string::npos && edit_.position > int(firstDigit);
        if (c == '*' || c == '/' || (SIGNS.find(char(c)) != std::string_view::npos && afterStart))
            return message_.error(message::text::NO_OPERATORS_IN_VALUES);
    }
    // The limit is asked for after the kind may have changed: the letter that turned a value into
    // a comment is already measured by the comment's limit.
    if (!edit_.type(char(c), TypingLimit())) message_.error(message::text::MAXIMUM_LENGTH);
}

int Editor::TypingLimit() const {
    switch (kind_) {
        case EntryKind::Comment: return CommentLimit();
        case EntryKind::Formula: return MAX_FORMULA;
        case EntryKind::Format:
        case EntryKind::Setting:
        case EntryKind::ViewMark:
        case EntryKind::ViewName:
        case EntryKind::Calculation: return EntryWidth();
        // These are not held to the width of their field, because Draw widens the column or the
        // row headings while they are typed and a group heading spreads over more columns.
        case EntryKind::Value:
        case EntryKind::ColumnLine:
        case EntryKind::GroupHeading:
        case EntryKind::RowHeading:
        case EntryKind::VariableName:
        case EntryKind::VariableValue: break;
    }
    return MAX_ENTRY;
}

// True means the cursor may leave the entry. The callers rely on this: a move, a change of screen
// or an insertion into the grid goes no further after false.
bool Editor::StoreEntry() {
    for (int i = 0; Mode* mode = ModeAsked(i); ++i)
        if (const std::optional<bool> answer = mode->StoreField()) return *answer;
    // A calculation is not part of the sheet, so it is passed over here and its text stays marked
    // as changed.
    if (!edit_.changed || kind_ == EntryKind::Calculation) return true;
    // Cleared before storing, so an entry is tried once. After a formula error the first Enter is
    // held back; a second one without new typing finds nothing changed and moves on.
    edit_.changed = false;
    switch (kind_) {
        case EntryKind::Value: StoreValue(); break;
        case EntryKind::Comment: StoreComment(); break;
        case EntryKind::Format: StoreFormat(); break;
        case EntryKind::Formula: StoreFormula(); break;
        case EntryKind::Setting: StoreSetting(); break;
        case EntryKind::VariableName:
        case EntryKind::VariableValue: StoreVariable(); break;
        case EntryKind::RowHeading:
        case EntryKind::ColumnLine:
        case EntryKind::GroupHeading: StoreHeading(); break;
        default:
            // View marks and view names have no store call in this switch. The first mode that
            // accepts the kind ends the asking.
            for (int i = 0; Mode* mode = ModeAsked(i); ++i)
                if (mode->Store(kind_)) break;
            break;
    }
    formulas_.trimEmpty();
    if (!model_.memory.flags.allocationOk) {
        message_.error(message::Text(message::Message::NotEnoughMemory));
        return false;
    }
    if (formulaErrorShown_) {
        // The formula is kept as typed; the cursor stays at the error and recalculation waits.
        formulaErrorShown_ = false;
        return false;
    }
    if (active_ != nullptr) active_->EntryStored();
    // Warnings of the recalculation that follows do not hold the cursor back.
    const bool stored = !message_.errorThisKey();
    if (formulas_.recalculatesAutomatically()) Recalculate(false);
    return stored;
}

// Uses the numbers behind the position: in a view whose second shown row is row 5, a value typed
// at position 2 must go to row 5. The sheet has to reach that cell first, and when it cannot grow
// nothing is stored.
void Editor::StoreValue() {
    if (!formulas_.growTo(cursor_.rowNumber(), cursor_.columnNumber(), model::GrowPlace::CellArea)) return;
    formulas_.storeValue(cursor_.formulaPlace(), cursor_.rowNumber(), cursor_.columnNumber(),
                         decimal::parseDecimal(edit_.text));
}

// Positions can stand for row and column numbers here, and for headings and formulas below,
// because EditRefused lets none of them be typed while a view is shown.
void Editor::StoreComment() { formulas_.storeComment(cursor_.row, cursor_.column, edit_.text); }

void Editor::StoreHeading() {
    if (cursor_.place == Place::RowHeading) {
        if (formulas_.growTo(cursor_.row, 0, model::GrowPlace::RowSide))
            formulas_.storeRowHeading(cursor_.formulaPlace(), cursor_.row, edit_.text);
        return;
    }
    const bool group = kind_ == EntryKind::GroupHeading;
    // A group heading needs each column under its window to exist, not just the one the cursor is
    // in.
    const int lastColumn = group ? GroupLast() : cursor_.column;
    if (!formulas_.growTo(0, lastColumn, model::GrowPlace::ColumnSide, group)) return;
    if (!group) return StoreColumnHeadings();
    const int first = GroupFirst();
    // The end is read again after the sheet has grown, then held between the first column of the
    // group and the last one the sheet has.
    const int last = std::min(std::max(GroupLast(), first), sheet_.columnCount);
    // The text fits a window when the window's slots, bars included, hold it.
    const auto fits = [this](int from, int to, int length) {
        // One is taken off for the bar that ends the last slot. With slots starting at 10 and 20,
        // each 10 wide, the two together hold 20 + 10 - 1 - 10 = 19 characters.
        return grid_.slotColumn(to) + grid_.slotWidth(to) - 1 - grid_.slotColumn(from) >= length;
    };
    formulas_.storeGroupHeading(cursor_.formulaPlace(), cursor_.line, first, last, edit_.text, fits);
}

// A column's heading lines are stored as a set. The other lines are read back first, since they
// would otherwise be handed over blank and lost.
void Editor::StoreColumnHeadings() {
    std::array<std::string, model::MAX_HEADING_LINES> lines;
    const model::ColumnEntry& column = sheet_.columns[std::size_t(cursor_.column)];
    for (int l = 1; l <= model::MAX_HEADING_LINES; ++l)
        lines[std::size_t(l - 1)] = model_.memory.text.text(column.lines[std::size_t(l - 1)].text);
    lines[std::size_t(cursor_.line - 1)] = edit_.text;
    formulas_.storeColumnHeadings(cursor_.formulaPlace(), cursor_.column, lines);
}

void Editor::StoreFormat() {
    // A text that is no proper format still gives one to store: the message is shown and
    // parsed.format goes in either way.
    const decimal::ParsedFormat parsed = decimal::parseFormat(edit_.text);
    if (parsed.message) message_.error(message::Text(parsed.message));
    if (cursor_.place == Place::RowStrip)
        formulas_.storeFormat(formula::Axis::Row, cursor_.rowNumber(), parsed.format);
    else
        formulas_.storeFormat(formula::Axis::Column, cursor_.columnNumber(), parsed.format);
}

// There are two kinds of failure. A formula that was not stored gives way to the old text; one
// that was stored with an error keeps its typed text. Both set formulaErrorShown_, which makes
// StoreEntry answer false and skip the recalculation.
void Editor::StoreFormula() {
    const bool onRow = cursor_.place == Place::RowStrip;
    if (onRow ? !formulas_.growTo(cursor_.row, 0, model::GrowPlace::RowSide)
              : !formulas_.growTo(0, cursor_.column, model::GrowPlace::ColumnSide))
        return;
    const formula::Axis axis = onRow ? formula::Axis::Row : formula::Axis::Column;
    const int number = onRow ? cursor_.row : cursor_.column;
    const formula::StoreOutcome outcome = formulas_.storeFormula(axis, number, edit_.text, cursor_.formulaPlace());
    if (!outcome.stored) {
        // The old formula stays, and so does its text on the edit line.
        const model::TextRef source =
            onRow ? sheet_.rows[std::size_t(number)].formulaSource : sheet_.columns[std::size_t(number)].formulaSource;
        message_.error(outcome.message);
        edit_.text = model_.memory.text.text(source);
        edit_.position = 0;
        formulaErrorShown_ = true;
        return;
    }
    if (!outcome.message.empty()) {
        message_.error(outcome.message);
        // Puts the typing cursor on the spot the compiler reported, so the user can correct the
        // formula there.
        edit_.position = outcome.position;
        formulaErrorShown_ = true;
    }
}

void Editor::StoreSetting() {
    const std::string& text = edit_.text;
    if (cursor_.place == Place::Recalculation) {
        // The first character that is not a blank decides: "Yes" switches automatic recalculation
        // on, while "N", any other word or a blank field switches it off.
        const auto first = text.find_first_not_of(' ');
        formulas_.storeAutoRecalc(first != std::string::npos && model::Fold(std::uint8_t(text[first])) == 'Y');
        return;
    }
    if (cursor_.place == Place::MinimumWidth) {
        int width = decimal::numberFromText(text);
        // A width out of range is not refused but moved to the nearest limit and stored, with a
        // message: 1 becomes 3.
        if (width < 3) {
            width = 3;
            message_.error(message::text::COLUMNS_AT_LEAST_3);
        } else if (width > model::MAX_WIDTH) {
            width = model::MAX_WIDTH;
            message_.error(message::text::COLUMNS_AT_MOST_25);
        }
        formulas_.storeMinimumWidth(width);
        return;
    }
    const decimal::ParsedFormat parsed = decimal::parseFormat(text);
    if (parsed.message) message_.error(message::Text(parsed.message));
    formulas_.storeGlobalFormat(parsed.format);
}

// A variable's name, or its value with the format its text shows ("$", "%", ",", the decimals).
void Editor::StoreVariable() {
    if (kind_ == EntryKind::VariableName)
        formulas_.storeVariableName(cursor_.formulaPlace(), cursor_.variable, Trim(edit_.text));
    else
        formulas_.storeVariableValue(cursor_.variable, edit_.text);
}

// In a shown view only values, variable values, formats and settings may change; on a fill row
// only its heading (and its view mark).
bool Editor::EditRefused(bool numberCharacter) {
    const Place place = cursor_.place;
    const bool strips = place == Place::RowStrip || place == Place::ColumnStrip;
    const bool marks = screen_ == Screen::View && strips;
    // Tested before the view, so the rule for fill rows holds with or without one. On the View
    // screen the row strip is let through, because it holds the row's mark there.
    if (cursor_.onFillRow() && (place == Place::Cell || (place == Place::RowStrip && !marks))) {
        message_.error(message::text::CHANGE_DASHES_IN_HEADINGS);
        return true;
    }
    if (place == Place::Calculator || !cursor_.viewShown()) return false;
    // A character that cannot belong to a number would turn the value into a comment, so in a view
    // it is refused before it can.
    if (place == Place::Cell && (kind_ == EntryKind::Comment || !numberCharacter)) {
        message_.error(message::text::NO_COMMENTS_IN_VIEW);
        return true;
    }
    // Strips pass on the Formats screen alone, so formulas cannot be changed while a view is
    // shown.
    const bool allowed = place == Place::Cell || place == Place::VariableValue || cursor_.onSettings() ||
                         (screen_ == Screen::Formats && strips);
    if (allowed) return false;
    message_.error(message::text::CANNOT_CHANGE_IN_VIEW);
    return true;
}

// ----- recalculation -----

void Editor::Recalculate(bool forced) {
    // Cleared first, so that the test after the run speaks of references met in this run and not
    // in an earlier one.
    formulas_.evaluator().clearUnknownMet();
    formulas_.recalculate(forced, !message_.shown());
    if (formulas_.evaluator().unknownMet()) ShowUnknownReference();
}

void Editor::ShowUnknownReference() {
    message_.showPrompt("");
    message_.show(message::text::UNKNOWN_REFERENCE, true, true);
}

void Editor::ForcedRecalculation() {
    message_.clear();
    bool stored = false;
    {
        // The braces end the hold before the forced run below. While it lasts, StoreEntry is told
        // that the sheet does not recalculate by itself.
        const formula::Formulas::AutoRecalcHold hold(formulas_);  // storing must not recalculate a second time
        stored = StoreEntry();
    }
    // When storing brought an error, its message stays and the sheet is not recalculated with that
    // entry still to be mended.
    if (!stored && message_.errorThisKey()) return;
    Recalculate(true);
}

// After a spreadsheet was read its formulas are text: each is compiled, with a running count
// when there are many, and the sheet recalculated as it asks.
void Editor::SettleAfterGet() {
    compileAllPending_ = false;
    int formulas = 0;
    // Rows and columns are counted from 1. Each comparison adds 1 for a formula and 0 for none.
    for (int r = 1; r <= sheet_.rowCount; ++r)
        formulas += sheet_.rows[std::size_t(r)].formulaSource != model::EMPTY_TEXT;
    for (int c = 1; c <= sheet_.columnCount; ++c)
        formulas += sheet_.columns[std::size_t(c)].formulaSource != model::EMPTY_TEXT;
    const int start = formulas_.compiledCount();
    std::function<void(int)> progress;
    // Below ten formulas progress stays an empty function, and no count is shown.
    if (formulas >= 10) {
        progress = [this, start](int count) {
            char number[8];
            // The compiler's count does not start at zero for this sheet, so the value before the
            // run is taken off: with a start of 40, a count of 43 is shown as 3.
            std::snprintf(number, sizeof number, "%5d", count - start);
            forms_.CentreLine(console::attr::FIELD, std::string(message::text::GETTING_FORMULA) + number, 13);
            console_.UpdateScreen();
        };
    }
    bool reported = false;
    const bool unknownMet = formulas_.settleAfterGet(
        progress,
        [this, &reported](const formula::CompileError& error, formula::Axis axis, int number) {
            // The first error is the one reported; later ones would overwrite it on the message
            // line.
            if (reported) return;
            reported = true;
            message_.show(CompileErrorText(error, axis, number), true, true);
        },
        !message_.shown());
    formulas_.fitFormulaStrips();
    if (unknownMet) ShowUnknownReference();
}

// ----- undo -----

Editor::ChangeSite Editor::SiteOf(std::uint8_t key) {
    // A key that begins a mode's step is put down to that mode although the mode is not on yet, so
    // its first change already follows the mode's rule. The active mode comes first, then the
    // first match in modes_.
    const Mode* mode = active_;
    for (const Mode* starting : modes_)
        if (mode == nullptr && starting->StepStartsWith(key)) mode = starting;
    return {key, kind_, cursor_.place, cursor_.rowNumber(), cursor_.columnNumber(), cursor_.variable, mode};
}

namespace {

// The step a command key made is named by the command (a key that starts a mode by the mode).
std::string CommandStepName(std::uint8_t pressed) {
    switch (pressed) {
        case key::F7: return "insert";
        case key::SHIFT_F8: return "reuse";
        case key::SHIFT_F7: return "delete";
        case key::F8: return "copy";
        case key::F5: return "recalculation";
        case key::F3: return "view";
        case key::SHIFT_F6: return "sort";
        default: return "";
    }
}

// Any other step by the entry it changed.
std::string EntryStepName(EntryKind kind, Place place, int row, int column, int variable) {
    // For a value at row 3 and column 2 this gives "value at R 3 C 2". A strip entry names just
    // its own row or column, as in "format of C 2".
    const std::string cell = RowText(row) + " " + ColumnText(column);
    const std::string line = place == Place::RowStrip ? RowText(row) : ColumnText(column);
    switch (kind) {
        case EntryKind::Value: return "value at " + cell;
        case EntryKind::Comment: return "comment at " + cell;
        case EntryKind::RowHeading: return "heading of " + RowText(row);
        case EntryKind::ColumnLine:
        case EntryKind::GroupHeading: return "heading of " + ColumnText(column);
        case EntryKind::Formula: return "formula of " + line;
        case EntryKind::Format: return place == Place::GlobalFormat ? "global format" : "format of " + line;
        case EntryKind::Setting:
            return place == Place::MinimumWidth   ? "minimum width"
                   : place == Place::GlobalFormat ? "global format"
                                                  : "recalculation setting";
        case EntryKind::VariableName: return "name of variable " + std::to_string(variable);
        case EntryKind::VariableValue: return "value of variable " + std::to_string(variable);
        case EntryKind::ViewMark: return "view mark";
        case EntryKind::ViewName: return "view";
        case EntryKind::Calculation: return "calculator result";
    }
    return "change";
}

}  // namespace

// A replaced Working Copy starts a history of its own; a change made from the main menu
// (a consolidation, an import, clearing the values) is a step like any other.
void Editor::StartHistory() {
    if (forgetHistory_) {
        history_.reset(model_);
        forgetHistory_ = false;
    } else {
        history_.record(model_, shell_.MenuChange.empty() ? "change" : shell_.MenuChange);
    }
    // Cleared on both paths, so the name of one menu change is not given to a later step.
    shell_.MenuChange.clear();
    // Design/Edit is entered on a sheet just saved or got: undoing back to here changes nothing.
    if (!sheet_.unsavedChanges) history_.markSaved();
}

// A key that ran short of memory had its change rolled back: what is left of it is no change of
// its own. A mode decides how its keys' changes make steps: one for the whole mode, or none of
// their own.
void Editor::RecordChange(const ChangeSite& site, bool shortage) {
    if (site.pressed == key::CTRL_Z || site.pressed == key::CTRL_Y) return;  // the history moved itself
    const StepRule rule = site.mode != nullptr ? site.mode->Steps() : StepRule::Own;
    // The name is looked for in order: the command key, the mode this key starts, the mode the key
    // was typed in, and last the entry as it was before the key.
    std::string name = CommandStepName(site.pressed);
    for (const Mode* mode : modes_)
        if (name.empty() && mode->StartKey() == site.pressed) name = mode->StepName();
    if (name.empty() && site.mode != nullptr) name = site.mode->StepName();
    if (name.empty()) name = EntryStepName(site.kind, site.place, site.row, site.column, site.variable);
    // For a mode whose changes make one step, the first change opens the step and the following
    // ones join it, so a single undo takes back everything done in the mode.
    const bool joins = rule == StepRule::JoinPrevious || (rule == StepRule::OneForTheMode && modeStepOpen_);
    if (history_.record(model_, name, shortage || joins) && rule == StepRule::OneForTheMode) modeStepOpen_ = true;
    // Looks at the mode that is on now, after the key. If the key ended the mode, its step is
    // closed and the next change starts a new one.
    if (active_ == nullptr || active_->Steps() != StepRule::OneForTheMode) modeStepOpen_ = false;
}

// Typing not yet stored is undone first, on its own. The cursor stays where it is, within what
// the sheet now has.
void Editor::UndoOrRedo(bool undo) {
    // Reloading the entry from the sheet is the whole undo here and the history does not move. A
    // second Ctrl-Z then takes back the last recorded step.
    if (undo && edit_.changed) {
        LoadEntry();
        message_.show(std::string(message::text::UNDONE) + "typing", false, false);
        return;
    }
    const std::optional<std::string> what = undo ? formulas_.undo(history_) : formulas_.redo(history_);
    if (!what) {
        // Only steps that changed nothing of the sheet may have moved.
        LoadEntry();
        console_.Beep();
        return;
    }
    // The modes are told first, since LoadEntry asks them. The cursor is brought within the sheet
    // before loading, because undoing an insertion may have removed the row it stood on.
    for (int i = 0; Mode* mode = ModeAsked(i); ++i) mode->SheetRestored();
    cursor_.keepWithinSheet();
    LoadEntry();
    RedrawFromBlank();
    message_.show(std::string(undo ? message::text::UNDONE : message::text::REDONE) + *what, false, false);
}

// ----- the entry's window -----

int Editor::GroupFirst() const {
    // Without a group at the cursor its own column is the answer, so a new group heading begins
    // where it is typed.
    const model::TextRef group =
        cursor_.column <= sheet_.columnCount
            ? sheet_.columns[std::size_t(cursor_.column)].lines[std::size_t(cursor_.line - 1)].group
            : model::EMPTY_TEXT;
    return group != model::EMPTY_TEXT ? sheet_.groupFirst(group) : cursor_.column;
}

int Editor::GroupLast() const {
    const int first = GroupFirst();
    const model::TextRef group = first <= sheet_.columnCount
                                     ? sheet_.columns[std::size_t(first)].lines[std::size_t(cursor_.line - 1)].group
                                     : model::EMPTY_TEXT;
    int last = group != model::EMPTY_TEXT ? sheet_.groupLast(group) : first;
    // The window reaches over as many following columns as the typed text needs.
    const auto end = edit_.text.find_last_not_of(' ');
    // Blanks at the end of the text do not count towards the length.
    const int length = end == std::string::npos ? 0 : int(end) + 1;
    // For slots 10 wide and a text of 25 characters, one slot holds 9, two hold 19 and three hold
    // 29, so the window ends two columns after the first. It stops at the last possible column,
    // even if the text is longer.
    while (last < model::MAX_COLUMNS &&
           grid_.slotColumn(last) + grid_.slotWidth(last) - 1 - grid_.slotColumn(first) < length)
        ++last;
    return last;
}

int Editor::EntryWidth() const {
    switch (cursor_.place) {
        case Place::RowHeading: return grid_.rowHeadingsWidth();
        case Place::RowStrip: return grid_.stripWidth();
        // One is taken off for the bar at the end of the slot, and a format uses at most four
        // characters however wide the column is.
        case Place::ColumnStrip: return std::min(grid_.slotWidth(cursor_.column) - 1, 4);
        case Place::MinimumWidth: return 2;
        case Place::Recalculation: return 3;
        case Place::VariableName:
        case Place::VariableValue: return std::min(grid_.variableWidth(cursor_.variable) - 1, MAX_ENTRY);
        case Place::GlobalFormat: return 4;
        case Place::ViewName: return model::VIEW_NAME_LENGTH;
        case Place::Calculator: return ScreenColumns();
        case Place::Cell:
        case Place::ColumnHeading: break;
    }
    // A comment runs on over the following slots up to the screen's edge, a group heading over
    // the slots of its window.
    if (kind_ == EntryKind::Comment) return ScreenColumns() - grid_.slotColumn(cursor_.column);
    // The window is cut at the edge of the screen before its start is subtracted, so a group that
    // runs off the screen gives the width still visible.
    if (kind_ == EntryKind::GroupHeading)
        return std::min(ScreenColumns(), grid_.slotColumn(GroupLast()) + grid_.slotWidth(GroupLast())) - 1 -
               grid_.slotColumn(GroupFirst());
    // Bar and column gap both come off the slot: 12 wide with a gap of 1 leaves 10 characters.
    return std::min(grid_.slotWidth(cursor_.column) - 1 - sheet_.columnGap, MAX_ENTRY);
}

std::string Editor::LoadedRowHeading() const {
    if (cursor_.rowNumber() > sheet_.rowCount) return {};
    const model::RowEntry& row = sheet_.rows[std::size_t(cursor_.rowNumber())];
    // The indent is kept apart from the text as a number, so it is put back as blanks; without
    // them, changing the heading would lose the indent.
    if (row.heading != model::EMPTY_TEXT) return std::string(row.indent, ' ') + model_.memory.text.text(row.heading);
    // A fill row without a heading shows eight of its line characters: a row of dashes loads as
    // "--------", which can be typed over to change it.
    if (row.isFill()) return std::string(8, char(row.lineKind));
    return {};
}

// A comment holds 230 characters, and no more than the columns up to the last one can show.
int Editor::CommentLimit() const {
    int room = 0;
    // Adds up the columns from the cursor to the last possible one and stops once there is room
    // enough. On the third column from the end, with widths of 10, a comment holds 30 characters.
    for (int c = cursor_.column; c <= model::MAX_COLUMNS && room < MAX_COMMENT; ++c) room += sheet_.displayedWidth(c);
    return std::min(room, MAX_COMMENT);
}

// Headings, strips and the variables must leave room for a row above the message line.
bool Editor::RoomFor(Screen screen, bool variables) const {
    // The normal screen has no strip, so no height is looked up for it.
    const int strip = screen == Screen::Normal ? 0 : sheet_.stripHeights[std::size_t(Grid::StripIndexOf(screen))];
    const int settings = Grid::SettingsLinesOf(screen);
    const int needed =
        settings + (variables ? VARIABLES_LINES : 0) + strip + sheet_.headingLineCount + sheet_.columnGap;
    return needed <= LAST_GRID_LINE - 1;
}

void Editor::SwitchScreen(Screen screen) {
    if (!StoreEntry()) return;
    if (!RoomFor(screen, grid_.VariablesShown())) return message_.error(message::text::SCREEN_FULL);
    // The view's mode is ended while screen_ still names its screen, because ModeAsked goes by
    // that.
    if (screen_ == Screen::View && screen != Screen::View) view_.End();
    screen_ = screen;
    grid_.SetScreen(screen);
    // Leaving the Formats screen, a cursor on its strips or fields goes back to the grid.
    if (screen == Screen::Normal) {
        // The normal screen has neither strips nor settings fields, so the cursor moves to the
        // heading next to the place it loses. Row and column stay the same.
        if (cursor_.place == Place::RowStrip) cursor_.place = Place::RowHeading;
        if (cursor_.place == Place::ColumnStrip || cursor_.onSettings()) cursor_.place = Place::ColumnHeading;
        cursor_.line = std::min(cursor_.line, sheet_.headingLineCount);
    }
    LoadEntry();
}

// Formulas and comments are typed over several lines: formulas in lines of 25 characters,
// comments in lines from their first slot to the edge of the 80-column screen, in any window, so
// that what an entry is, and where Enter, Up and Down go in it, is the same whatever the window.
// 0 for one-line entries.
int Editor::LineWidth() const {
    if (kind_ == EntryKind::Formula) return FORMULA_LINE;
    if (kind_ == EntryKind::Comment) return grid_.classicCommentLineWidth(cursor_.column);
    return 0;
}

// ----- movement -----

void Editor::MoveTo(Place place, int row, int column, int line) {
    if (cursor_.place == Place::Calculator) return;  // the calculator line is left only by F4 or Esc
    if (!StoreEntry()) return;                       // an error while storing keeps the cursor where it is
    cursor_.place = place;
    // Callers may pass a row or column outside the sheet, such as the 0 that Ctrl-End would give
    // on a sheet with no rows in use; it is brought to the nearest one there is.
    cursor_.row = std::clamp(row, 1, cursor_.lastRowPosition());
    cursor_.column = std::clamp(column, 1, cursor_.lastColumnPosition());
    cursor_.line = std::clamp(line, 1, sheet_.headingLineCount);
    LoadEntry();
    // Told after the new entry is loaded, and not at all when the move was refused.
    if (active_ != nullptr) active_->Arrived();
}

// Enter goes to the start of the next line of an entry of several lines. From its last line it
// stores the entry: a variable's value and the settings fields keep the cursor, elsewhere it
// moves down.
void Editor::PressEnter() {
    if (const int width = LineWidth(); width > 0) {
        // With lines of 25 and a text of 60 characters, Enter at position 30 goes to position 50,
        // the start of the last line. From there the next line would be 3, past 60 / 25 = 2, and
        // the entry is stored.
        const int nextLine = edit_.position / width + 1;
        if (nextLine <= int(edit_.text.size()) / width) {
            edit_.position = nextLine * width;
            return;
        }
    }
    const bool staysInPlace = cursor_.place == Place::VariableValue || cursor_.place == Place::MinimumWidth ||
                              cursor_.place == Place::GlobalFormat || cursor_.place == Place::Recalculation;
    // Moving to the same place stores the entry and loads it again, so the field shows what was
    // really stored, for example a width that was brought within its limits.
    if (staysInPlace) return MoveTo(cursor_.place, cursor_.row, cursor_.column, cursor_.line);
    MoveVertically(1);
}

void Editor::MoveVertically(int step) {
    // Up and Down go from line to line inside an entry of several lines first.
    if (const int width = LineWidth(); width > 0) {
        // A text that fills its lines exactly has one more, empty line: 50 characters in lines of
        // 25 make three, so typing can go on there.
        const int lines = int(edit_.text.size()) / width + 1;
        const int line = edit_.position / width + step;
        if (line >= 0 && line < lines) {
            // Down into a shorter line stops at the end of the text: from position 24 in a text of
            // 30 the cursor goes to 30, not 49.
            edit_.position = std::min(edit_.position + step * width, int(edit_.text.size()));
            return;
        }
    }
    if (MoveVerticallyAboveTheGrid(step)) return;
    if (step < 0 && cursor_.row == 1) {
        // The first shown column is raised to 1, so that the move has a real column to go to when
        // the grid shows none.
        const int firstColumn = std::max(grid_.firstShownColumn(), 1);
        if (cursor_.place != Place::Cell && grid_.VariablesShown())
            return MoveTo(Place::VariableValue, cursor_.row, cursor_.column);
        return MoveTo(Place::ColumnHeading, cursor_.row, cursor_.place == Place::Cell ? cursor_.column : firstColumn,
                      1);
    }
    if (step > 0 && cursor_.row == cursor_.lastRowPosition()) return message_.error(message::text::LAST_ROW);
    MoveTo(cursor_.place, cursor_.row + step, cursor_.column);
}

// Up or Down among the settings fields, the variables, the column strip and the column headings;
// false when the cursor is on a row (a cell, a row heading, the row strip).
bool Editor::MoveVerticallyAboveTheGrid(int step) {
    switch (cursor_.place) {
        case Place::MinimumWidth:
        case Place::GlobalFormat:
        case Place::Recalculation:
        case Place::ViewName:
            // Nothing lies above these fields. True still means the key is dealt with; false would
            // let the caller move the cursor in the grid.
            if (step < 0) return true;
            if (grid_.VariablesShown())
                MoveTo(Place::VariableName, cursor_.row, cursor_.column);
            else
                MoveFromSettings();
            return true;
        case Place::VariableName:
            if (step > 0)
                MoveTo(Place::VariableValue, cursor_.row, cursor_.column);
            else
                MoveToSettingsAbove(grid_.variableColumn(cursor_.variable));
            return true;
        case Place::VariableValue:
            if (step < 0)
                MoveTo(Place::VariableName, cursor_.row, cursor_.column);
            else
                MoveFromVariableValue();
            return true;
        case Place::ColumnStrip:
            // Heading lines are numbered upwards from the values, so coming from above the cursor
            // enters at the highest number.
            if (step > 0)
                MoveTo(Place::ColumnHeading, cursor_.row, cursor_.column, sheet_.headingLineCount);
            else if (grid_.VariablesShown())
                MoveTo(Place::VariableValue, cursor_.row, cursor_.column);
            else
                MoveToSettingsAbove(grid_.slotColumn(cursor_.column));
            return true;
        case Place::ColumnHeading: MoveFromColumnHeading(step); return true;
        case Place::Cell:
        case Place::RowHeading:
        case Place::RowStrip:
        case Place::Calculator: return false;
    }
    return false;
}

void Editor::MoveFromColumnHeading(int step) {
    // Goes to the first row shown, since the row the cursor last had may be scrolled out of sight.
    if (step > 0 && cursor_.line == 1) return MoveTo(Place::Cell, grid_.firstShownRow(), cursor_.column);
    if (step < 0 && cursor_.line == sheet_.headingLineCount) {
        if (screen_ != Screen::Normal) return MoveTo(Place::ColumnStrip, cursor_.row, cursor_.column);
        if (grid_.VariablesShown()) return MoveTo(Place::VariableValue, cursor_.row, cursor_.column);
        return;  // on the normal screen nothing lies above the top heading line
    }
    MoveTo(Place::ColumnHeading, cursor_.row, cursor_.column, cursor_.line - step);
}

// Up into the settings fields of the Formats or Formulas screen from below a screen column.
void Editor::MoveToSettingsAbove(int screenColumn) {
    // A move changes the place but not the screen, so one of these tests at most applies. On the
    // normal screen none does and the cursor stays.
    if (screen_ == Screen::Formats)
        MoveTo(screenColumn > 44 ? Place::GlobalFormat : Place::MinimumWidth, cursor_.row, cursor_.column);
    if (screen_ == Screen::Formulas) MoveTo(Place::Recalculation, cursor_.row, cursor_.column);
    if (screen_ == Screen::View) MoveTo(Place::ViewName, cursor_.row, cursor_.column);
}

// Down from a variable's value: the grid under it, a strip or the top heading line.
void Editor::MoveFromVariableValue() {
    const int screenColumn = grid_.variableColumn(cursor_.variable);
    const int firstColumn = std::max(grid_.firstShownColumn(), 1);
    // A variable that stands left of the first column has the row headings below it, or the row
    // strip on the screens that have one.
    if (screenColumn < grid_.slotColumn(firstColumn))
        return MoveTo(screen_ != Screen::Normal ? Place::RowStrip : Place::RowHeading, grid_.firstShownRow(),
                      cursor_.column);
    // Finds the last shown column that starts at or before the variable. With slots starting at
    // 10, 20 and 30, a variable at 25 leads to the second.
    int position = firstColumn;
    while (position < grid_.lastShownColumn() && grid_.slotColumn(position + 1) <= screenColumn) ++position;
    if (screen_ != Screen::Normal) return MoveTo(Place::ColumnStrip, cursor_.row, position);
    MoveTo(Place::ColumnHeading, cursor_.row, position, sheet_.headingLineCount);
}

void Editor::MoveVariable(int step) {
    // Left of the first variable there is a settings field, but just beside the name and on the
    // screens that have such fields. From a value the key does nothing.
    if (step < 0 && cursor_.variable == 1) {
        if (cursor_.place == Place::VariableName && screen_ != Screen::Normal)
            MoveTo(SettingsFieldAtLeft(), cursor_.row, cursor_.column);
        return;
    }
    if (step > 0 && cursor_.variable == model::MAX_VARIABLES) return message_.error(message::text::LAST_VARIABLE);
    // MoveTo does not set the variable's number, so the same steps are taken here: store, move if
    // that succeeded, load.
    if (!StoreEntry()) return;
    cursor_.variable += step;
    LoadEntry();
}

// Down from a settings field: the grid under the field's screen column.
void Editor::MoveFromSettings() {
    const int screenColumn = cursor_.place == Place::MinimumWidth    ? MIN_WIDTH_FIELD_COLUMN
                             : cursor_.place == Place::Recalculation ? RECALCULATION_FIELD_COLUMN
                             : cursor_.place == Place::ViewName      ? VIEW_NAME_FIELD_COLUMN
                                                                     : GLOBAL_FORMAT_FIELD_COLUMN;
    // The field's screen column is matched against the slots as in MoveFromVariableValue. The
    // targets are strips throughout, because the settings fields exist on the screens with strips.
    if (screenColumn < grid_.slotColumn(grid_.firstShownColumn()))
        return MoveTo(Place::RowStrip, grid_.firstShownRow(), cursor_.column);
    int position = grid_.firstShownColumn();
    while (position < grid_.lastShownColumn() && grid_.slotColumn(position + 1) <= screenColumn) ++position;
    MoveTo(Place::ColumnStrip, cursor_.row, position);
}

void Editor::MoveHorizontally(int step) {
    const int next = edit_.position + step;
    const int limit = kind_ == EntryKind::Formula ? MAX_FORMULA : MAX_COMMENT;
    // In an entry of several lines the cursor may stand one past the text: 10 characters allow
    // positions 0 to 10. A text at its limit stops at its last character, since nothing can be
    // added. A one-line entry lets the cursor run to the edge of its field, even beyond the text.
    const int end = LineWidth() > 0 ? std::min(int(edit_.text.size()), limit - 1) + 1 : EntryWidth();
    if (next >= 0 && next < end) {
        edit_.position = next;
        return;
    }
    NextColumn(step);
}

void Editor::NextColumn(int step) {
    // From the row headings and the settings fields the cursor enters the grid at the first column
    // shown rather than at column 1, which may be scrolled away.
    const int firstColumn = std::max(grid_.firstShownColumn(), 1);
    switch (cursor_.place) {
        case Place::RowStrip:
            if (step > 0) MoveTo(Place::RowHeading, cursor_.row, cursor_.column);
            return;
        case Place::RowHeading:
            if (step > 0)
                MoveTo(Place::Cell, cursor_.row, firstColumn);
            else if (screen_ != Screen::Normal)
                MoveTo(Place::RowStrip, cursor_.row, cursor_.column);
            return;
        case Place::MinimumWidth:
            if (step > 0) MoveTo(Place::GlobalFormat, cursor_.row, cursor_.column);
            return;
        case Place::GlobalFormat:
        case Place::Recalculation:
        case Place::ViewName:
            if (step < 0) {
                if (cursor_.place == Place::GlobalFormat) MoveTo(Place::MinimumWidth, cursor_.row, cursor_.column);
            } else if (grid_.VariablesShown()) {
                MoveTo(Place::VariableName, cursor_.row, cursor_.column);
            } else {
                MoveTo(Place::ColumnStrip, cursor_.row, firstColumn);
            }
            return;
        case Place::VariableName:
        case Place::VariableValue: return MoveVariable(step);
        case Place::Cell:
        case Place::ColumnHeading:
        case Place::ColumnStrip:
        case Place::Calculator: break;
    }
    // Left from the first column goes to the row heading, or from the column strip to a settings
    // field. Column headings have no neighbour there. With the variables shown the strip stays put
    // too.
    if (step < 0 && cursor_.column == 1) {
        if (cursor_.place == Place::Cell) MoveTo(Place::RowHeading, cursor_.row, cursor_.column);
        if (cursor_.place == Place::ColumnStrip && !grid_.VariablesShown())
            MoveTo(SettingsFieldAtLeft(), cursor_.row, cursor_.column);
        return;
    }
    if (step > 0 && cursor_.column == cursor_.lastColumnPosition()) return message_.error(message::text::LAST_COLUMN);
    // The heading line is passed on, so going sideways among the headings stays on the same line.
    MoveTo(cursor_.place, cursor_.row, cursor_.column + step, cursor_.line);
}

// A screenful up: the rows that end just above the former first row; the cursor to the new first.
void Editor::PageUp() {
    if (grid_.firstShownRow() == 1) return;
    // Rows can differ in height, so the grid works out which first row makes a page end just above
    // the old one; a fixed number of rows would not do.
    const int first = grid_.FirstRowOfPageEndingAt(grid_.firstShownRow() - 1);
    grid_.SetFirstShownRow(first);
    MoveTo(cursor_.place == Place::ColumnHeading || cursor_.onVariables() || cursor_.onSettings() ? Place::Cell
                                                                                                  : cursor_.place,
           first, cursor_.column);
}

// A screenful down: the former last row shown becomes the first, and the cursor keeps its
// distance from the first row as far as the rows still fit.
void Editor::PageDown() {
    if (grid_.lastShownRow() >= cursor_.lastRowPosition()) return;
    const int oldFirst = grid_.firstShownRow();
    // When a single row fills the window, the last row shown is also the first, and paging to it
    // would not move at all; so it goes one further.
    const int first = grid_.lastShownRow() == oldFirst ? oldFirst + 1 : grid_.lastShownRow();
    grid_.SetFirstShownRow(first);
    const bool onRow = cursor_.onRow();
    // With rows 5 to 20 shown and the cursor on row 8, the page starts at row 20 and the cursor
    // goes to 20 + 3 = 23, unless the limits below hold it back.
    int row = first + (onRow ? std::max(cursor_.row - oldFirst, 0) : 0);
    const int lastThatFits = std::min(first + (grid_.lastShownRow() - oldFirst), model::MAX_ROWS);
    row = std::min(row, lastThatFits);
    MoveTo(onRow ? cursor_.place : Place::Cell, row, cursor_.column);
}

// The settings field the cursor reaches going left or up from the strips and variables.
Place Editor::SettingsFieldAtLeft() const {
    // Callers ask this when a screen with settings fields is shown, so the last branch stands for
    // the Formats screen.
    return screen_ == Screen::Formulas ? Place::Recalculation
           : screen_ == Screen::View   ? Place::ViewName
                                       : Place::GlobalFormat;
}

// ----- the screen -----

int Editor::EntryScreenLine() const {
    switch (cursor_.place) {
        case Place::ColumnHeading: return grid_.headingLine(cursor_.line);
        case Place::ColumnStrip: return grid_.columnStripLine();
        case Place::MinimumWidth:
        case Place::GlobalFormat:
        case Place::Recalculation: return 0;
        case Place::ViewName: return VIEW_NAME_LINE;
        case Place::Calculator: return StatusLine();
        case Place::VariableName: return grid_.settingsLines() + 1;
        case Place::VariableValue: return grid_.settingsLines() + 2;
        case Place::Cell:
        case Place::RowHeading:
        case Place::RowStrip: break;
    }
    // The grid is asked by position, not by row number, since it is the shown rows that have lines
    // on the screen.
    return grid_.rowLine(cursor_.row);
}

// Settings fields start with a blank; their text follows it.
int Editor::EntryScreenColumn() const {
    switch (cursor_.place) {
        case Place::RowHeading: return grid_.rowHeadingsColumn();
        case Place::RowStrip: return 0;
        case Place::MinimumWidth: return MIN_WIDTH_FIELD_COLUMN + 1;
        case Place::GlobalFormat: return GLOBAL_FORMAT_FIELD_COLUMN + 1;
        case Place::Recalculation: return RECALCULATION_FIELD_COLUMN + 1;
        case Place::ViewName: return VIEW_NAME_FIELD_COLUMN;
        case Place::Calculator: return 0;
        case Place::VariableName:
        case Place::VariableValue: return grid_.variableColumn(cursor_.variable);
        case Place::Cell:
        case Place::ColumnHeading:
        case Place::ColumnStrip: break;
    }
    // A group heading is drawn from the first column of its group, even when the cursor is in a
    // later one.
    return grid_.slotColumn(kind_ == EntryKind::GroupHeading ? GroupFirst() : cursor_.column);
}

namespace {

// Chooses the colours by place alone. Formulas share the strips with formats, so DrawEntry tells
// them apart by kind before it asks here.
shell::Region RegionOf(Place place, Screen screen) {
    switch (place) {
        case Place::Cell: return shell::Region::Cells;
        case Place::RowStrip:
        case Place::ColumnStrip: return screen == Screen::View ? shell::Region::ViewMarks : shell::Region::Formats;
        case Place::ViewName: return shell::Region::ViewName;
        case Place::Calculator: return shell::Region::Calculator;
        case Place::Recalculation: return shell::Region::Recalculation;
        case Place::MinimumWidth: return shell::Region::MinimumWidth;
        case Place::GlobalFormat: return shell::Region::GlobalFormat;
        case Place::VariableName: return shell::Region::VariableNames;
        case Place::VariableValue: return shell::Region::VariableValues;
        case Place::RowHeading:
        case Place::ColumnHeading: break;
    }
    return shell::Region::Headings;
}

}  // namespace

void Editor::DrawEntry() {
    const shell::Region regionCode =
        kind_ == EntryKind::Formula ? shell::Region::Formulas : RegionOf(cursor_.place, screen_);
    const auto& region = tables_.attributesOf(regionCode);
    if (LineWidth() > 0) return DrawLinesEntry(region);
    const int line = EntryScreenLine();
    const int column = EntryScreenColumn();
    const int width = EntryWidth();
    auto& image = console_.Image();
    // While nothing is typed, the grid's own characters stay and just their colours change, so a
    // value keeps its position in the cell under the highlight. Once the entry is changed its text
    // is written from the left of the field and blanks fill the rest. Columns off the screen are
    // left out.
    for (int i = 0; i < width && column + i < ScreenColumns(); ++i) {
        const int at = image.at(line, column + i);
        // The name field's text is the editor's own: the grid draws the field blank.
        if (edit_.changed || cursor_.place == Place::ViewName)
            image.characters[std::size_t(at)] =
                i < int(edit_.text.size()) ? std::uint8_t(edit_.text[std::size_t(i)]) : std::uint8_t(' ');
        image.attributes[std::size_t(at)] = edit_.changed ? region.typing : region.highlight;
    }
    console_.RefreshRectangle(column, line, column + width - 1, line);
    console_.SetCursorShape(edit_.inserting ? console::CursorKind::Insert : console::CursorKind::Normal);
    console_.SetCursor(line, std::min(column + edit_.position, ScreenColumns() - 1));
}

// An entry of several lines: a formula in its strip, or a comment being typed, which runs on
// below its row (over the grid, which is drawn again once it is stored).
void Editor::DrawLinesEntry(const shell::RegionAttributes& region) {
    const int lineWidth = LineWidth();
    const int top = EntryScreenLine();
    const int left = EntryScreenColumn();
    int width = lineWidth;
    // 60 characters in lines of 25 take three lines, fewer if the last grid line comes first.
    int lines = std::min(int(edit_.text.size()) / lineWidth + 1, grid_.LastLine() + 1 - top);
    // A formula is confined to its strip, which may be narrower than a line of the formula and
    // then shows the left part of each line.
    if (kind_ == EntryKind::Formula) {
        width = cursor_.place == Place::RowStrip ? grid_.stripWidth() : grid_.slotWidth(cursor_.column) - 1;
        lines = cursor_.place == Place::RowStrip ? grid_.rowHeight(cursor_.row) : grid_.stripHeight();
    }
    auto& image = console_.Image();
    for (int line = 0; line < lines; ++line)
        for (int i = 0; i < std::min(width, lineWidth) && left + i < ScreenColumns(); ++i) {
            const int at = image.at(top + line, left + i);
            // Counts in full lines even where fewer columns are shown: the fourth character of the
            // second line is 25 + 3 = 28 for lines of 25. That keeps a narrow strip in step with
            // the positions the movement keys use.
            const std::size_t index = std::size_t(line * lineWidth + i);
            if (edit_.changed)
                image.characters[std::size_t(at)] =
                    index < edit_.text.size() ? std::uint8_t(edit_.text[index]) : std::uint8_t(' ');
            image.attributes[std::size_t(at)] = edit_.changed ? region.typing : region.highlight;
        }
    console_.RefreshRectangle(left, top, left + width - 1, top + lines - 1);
    console_.SetCursorShape(edit_.inserting ? console::CursorKind::Insert : console::CursorKind::Normal);
    // In a part of a line or a text that is not shown, the cursor waits at the edge of what is.
    console_.SetCursor(std::min(top + edit_.position / lineWidth, grid_.LastLine()),
                       std::min(left + std::min(edit_.position % lineWidth, width - 1), ScreenColumns() - 1));
}

// Its fields stand where they do on the 80x25 screen, from the left edge of a larger window too.
void Editor::DrawStatusLine() {
    std::string status(std::size_t(ScreenColumns()), ' ');
    // Positions count from 1 and must lie within the line. The text overwrites what is there and
    // is cut at the right edge, so the status keeps its length.
    const auto put = [&](int position, const std::string& text) {
        status.replace(std::size_t(position - 1), std::min(text.size(), status.size() - std::size_t(position - 1)),
                       text);
    };
    put(1, console::KeyName(key::F1) + "-Help");
    const std::string name = shell_.WorkingCopyName;
    // Shows the name without its path: "sheets/budget" gives "budget". With no slash the search
    // gives npos, and adding 1 wraps it to 0, which takes the whole name.
    put(12, name.substr(name.find_last_of('/') + 1).substr(0, 14));
    if (cursor_.viewShown()) {
        put(27, "View: ");
        put(33, sheet_.views[std::size_t(sheet_.currentView)].name());
    }
    put(49, edit_.inserting ? "Inserting" : "Replacing");
    const std::string full = std::to_string(model_.memory.percentFull()) + "% Full";
    // Set so that the text ends at position 68 whatever the number: "7% Full" starts at 62 and
    // "100% Full" at 60.
    put(69 - int(full.size()), full);
    if (cursor_.onVariables()) {
        put(73, " Var #  ");
        put(79, std::to_string(cursor_.variable));
    }
    // These are positions as shown, so in a view they can differ from the row and column numbers
    // of the sheet. A cell shows both, a heading or strip just its own.
    if (cursor_.onRow()) put(73, "R" + std::to_string(cursor_.row));
    if (cursor_.onColumn()) put(78, "C" + std::to_string(cursor_.column));
    console_.WriteText(status, 25, 0, StatusLine());
}

void Editor::RedrawFromBlank() {
    console::ScreenImage& image = console_.Image();
    // The image and the grid's record of what it has drawn are cleared together, so the grid draws
    // everything again over the blank screen.
    image.fill(' ', 0);
    grid_.ForgetDrawn();
    console_.ClearScreen(console::attr::FIELD);
    Draw();
}

void Editor::Draw() {
    // A value or heading being typed widens its column (or the row headings) to hold it.
    const int needed = int(edit_.text.size()) + 1;
    // Comments and group headings are left out because they run on over the following slots, and
    // formulas because they grow in height.
    const bool widens = kind_ == EntryKind::Value || kind_ == EntryKind::ColumnLine || kind_ == EntryKind::RowHeading;
    const bool typingRowFormula = edit_.changed && kind_ == EntryKind::Formula && cursor_.place == Place::RowStrip;
    // Row 0 means that no row grows. A formula of 60 characters in lines of 25 asks for 60 / 25 +
    // 1 = 3 lines.
    grid_.SetTypingHeight(typingRowFormula ? cursor_.row : 0, int(edit_.text.size()) / FORMULA_LINE + 1);
    // Tells the grid what to widen: -1 for nothing, 0 for the row headings, otherwise the position
    // of the column. It is set on each drawing, so the width falls back as soon as the entry is
    // stored.
    if (!edit_.changed || !widens)
        grid_.SetTypingWidth(-1, 0);
    else
        grid_.SetTypingWidth(cursor_.place == Place::RowHeading ? 0 : cursor_.column, needed);
    if (cursor_.onVariables()) grid_.KeepVariableVisible(cursor_.variable);
    // A mode that answers true has drawn the screen itself; the grid, the status line and the
    // entry are then left alone.
    if (active_ != nullptr && active_->Draw()) return;
    grid_.FullRedraw(cursor_.onRow() ? cursor_.row : std::max(grid_.firstShownRow(), 1),
                     cursor_.onColumn() ? cursor_.column : 0);
    if (cursor_.viewShown() && !message_.shown())
        message_.showPrompt(parts_.prompts[shell::PromptText::ShowEntireSheet]);
    DrawStatusLine();
    // Comes last, because it colours and overwrites the grid's image at the entry and sets the
    // typing cursor.
    DrawEntry();
}

}  // namespace design
