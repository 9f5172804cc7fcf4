#include "design/Editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/KeyCodes.h"
#include "console/KeyTables.h"
#include "decimal/NumberFormat.h"
#include "shell/PromptTexts.h"
#include "message/Messages.h"

namespace design {
namespace {

constexpr std::string_view NUMBER_CHARACTERS = "0123456789 +-*/$%,.";
constexpr std::string_view SIGNS = "+-";
constexpr int MAX_COMMENT = model::MAX_COMMENT_LENGTH;

std::string Trim(std::string_view text) { return std::string(model::Trim(text)); }

}  // namespace

Editor::Editor(shell::Forms& forms, const shell::FixedTables& tables, shell::ShellState& shell, model::Model& model,
               shell::Help& help, formula::Formulas& formulas, const shell::PromptTexts& prompts,
               model::UndoHistory& history)
    : forms_(forms), console_(forms.Console()), tables_(tables), shell_(shell), model_(model), sheet_(model.sheet),
      help_(help), grid_(console_, tables, model.sheet), formulas_(formulas), prompts_(prompts),
      solver_(model, formulas), history_(history) {
    formula::RecalcFeedback feedback;
    feedback.ticks = [this] { return console_.Ticks(); };
    feedback.showRecalculating = [this] {
        const std::string before = lastMessage_;
        const bool beforeError = lastMessageError_;
        ShowMessage(message::text::RECALCULATING, false, false);
        console_.UpdateScreen();
        lastMessage_ = before;
        lastMessageError_ = beforeError;
    };
    feedback.restoreMessage = [this] {
        if (lastMessage_.empty()) {
            forms_.CentreLine(console::attr::FIELD, "", MESSAGE_LINE);
            messageShown_ = false;
        } else {
            forms_.CentreLine(lastMessageError_ ? console::attr::ERROR : console::attr::FIELD, lastMessage_,
                              MESSAGE_LINE);
        }
    };
    feedback.circularWarning = [this](const std::string& message, bool beep) { ShowMessage(message, true, beep); };
    feedback.pleaseWait = [this] { PleaseWait(); };
    formulas_.recalculator().setFeedback(std::move(feedback));
    formulas_.setHooks([this] { PleaseWait(); }, [this] { return console_.Ticks(); });
}

void Editor::ResetPosition() {
    place_ = Place::Cell;
    row_ = 1;
    column_ = 1;
    line_ = 1;
    inserting_ = false;
    LoadEntry();
}

// ----- the loop -----

message::Code Editor::Run() {
    if (!model_.memory.flags.allocationOk) return message::Message::NotEnoughMemory;
    console_.SetLegend({});
    ClearMessageLine();  // what the menus said is not about the sheet
    if (compileAllPending_) SettleAfterGet();
    // Formulas of a get that do not fit leave the flag clear: the main menu reports it.
    if (!model_.memory.flags.allocationOk) return message::Message::NotEnoughMemory;
    if (sheet_.recalcNeeded) Recalculate(false);
    StartHistory();
    LoadEntry();
    while (true) {
        Draw();
        waitingForKey_ = true;
        const std::uint8_t key = console_.ReadKey();
        waitingForKey_ = false;
        // A standing prompt stays; any other message goes, and with it target mode.
        if (messageShown_ && !standingShown_) {
            ClearMessageLine();
            if (targetState_ != 0) CancelTarget();
            EndQuickEntry();
        }
        errorThisKey_ = false;
        pleaseWaitShown_ = false;
        const ChangeSite site = SiteOf(key);
        const bool stay = Dispatch(key);
        const bool shortage = !model_.memory.flags.allocationOk;
        model_.memory.flags.allocationOk = true;
        RecordChange(site, shortage);
        if (!stay) break;
    }
    if (sheet_.unsavedChanges) shell_.SheetExists = true;
    return {};
}

void Editor::ClearMessageLine() {
    forms_.CentreLine(console::attr::FIELD, "", MESSAGE_LINE);
    messageShown_ = false;
    standingShown_ = false;
    lastMessage_.clear();
}

// Esc and F10 close the topmost layer: the variables, then another screen; false when none is open.
bool Editor::CloseLayer() {
    if (grid_.VariablesShown())
        ToggleVariables();
    else if (screen_ != Screen::Normal)
        SwitchScreen(Screen::Normal);
    else
        return false;
    return true;
}

// Esc ends the topmost mode or layer: quick entry, target mode, the calculator, the variables or
// another screen, a shown view; with none open it leaves Design/Edit.
bool Editor::PressEsc() {
    if (quickEntry_.active) {
        EndQuickEntry();
        StoreEntry();
        return true;
    }
    if (targetState_ != 0) {
        CancelTarget();
        return true;
    }
    if (place_ == Place::Calculator) {
        LeaveCalculator();
        return true;
    }
    DropViewNameField();  // Esc does not act on a view name
    if (grid_.VariablesShown() || screen_ != Screen::Normal) {
        // As F10; but with the terminal gone nobody is left to mend a view that may not be left.
        const bool passes = CheckViewDefinition();
        if (!passes && console_.InputEnded()) viewDefining_ = 0;
        if (passes || console_.InputEnded()) CloseLayer();
        return true;
    }
    if (ViewShown()) {
        StopShowingView();
        return true;
    }
    StoreEntry();
    return false;
}

// F10 moves target mode on, or closes a layer, storing the entry first.
void Editor::PressF10() {
    if (place_ == Place::ViewName) {
        StoreViewName(true);
    } else if (place_ == Place::Calculator) {
        Calculate();
    } else if (targetState_ != 0) {
        const int state = targetState_;
        if (StoreEntry() && targetState_ == state) state == 1 ? TakeTarget() : SolveTarget();
    } else if (CheckViewDefinition()) {
        CloseLayer();
    }
}

// On the calculator line only the keys that edit or leave it work.
bool Editor::CalculatorTakes(std::uint8_t key) {
    switch (key) {
        case key::ESC:
        case key::ENTER:
        case key::LEFT:
        case key::RIGHT:
        case key::HOME:
        case key::END:
        case key::INS:
        case key::DEL:
        case key::BACKSPACE:
        case key::F1:
        case key::F4:
        case key::F6:
        case key::F10:
        case key::SHIFT_F3:
        case key::NONE: return true;
        default: return key::IsCharacter(key);
    }
}

// The calculator line's own Home and End go to its ends.
void Editor::PressHome() {
    if (place_ == Place::Calculator)
        textPosition_ = 0;
    else if (place_ != Place::RowHeading)
        MoveTo(place_, row_, 1, line_);
}

void Editor::PressEnd() {
    if (place_ == Place::Calculator)
        textPosition_ = int(text_.size());
    else
        MoveTo(place_ == Place::RowHeading ? Place::Cell : place_, row_, std::max(LastColumnInUse(), 1), line_);
}

// Del, Backspace and F6 (the whole entry).
void Editor::Erase(std::uint8_t key) {
    if (EditRefused(true)) return;
    if (key == key::F6) {
        text_.clear();
        textPosition_ = 0;
        entryChanged_ = true;
        return;
    }
    if (key == key::BACKSPACE) {
        if (textPosition_ == 0) return;
        --textPosition_;
        entryChanged_ = true;  // even past the text's end, where nothing is left to delete
    } else if (textPosition_ >= int(text_.size())) {
        return;
    }
    if (textPosition_ < int(text_.size())) {
        text_.erase(std::size_t(textPosition_), 1);
        entryChanged_ = true;
    }
}

// The help topic: quick entry, target mode, the calculator, the variables or the screen decide.
int Editor::HelpContext() const {
    return quickEntry_.active            ? HELP_CONTEXT_QUICK_ENTRY
           : targetState_ != 0           ? HELP_CONTEXT_TARGET
           : place_ == Place::Calculator ? HELP_CONTEXT_CALCULATOR
           : grid_.VariablesShown()      ? HELP_CONTEXT_VARIABLES
           : screen_ == Screen::Formats  ? HELP_CONTEXT_FORMATS
           : screen_ == Screen::Formulas ? HELP_CONTEXT_FORMULAS
           : screen_ == Screen::View     ? HELP_CONTEXT_VIEW
                                         : HELP_CONTEXT_NORMAL;
}

void Editor::ToggleScreen(Screen screen) {
    DropViewNameField();
    if (CheckViewDefinition()) SwitchScreen(screen_ == screen ? Screen::Normal : screen);
}

bool Editor::Dispatch(std::uint8_t key) {
    if (place_ == Place::Calculator && !CalculatorTakes(key)) {
        Error(message::text::NOT_HERE);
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
        case key::CTRL_END: MoveTo(Place::Cell, LastRowInUse(), std::max(LastColumnInUse(), 1)); return true;
        case key::CTRL_PGUP: MoveTo(place_ == Place::ColumnHeading ? Place::Cell : place_, 1, column_); return true;
        case key::CTRL_PGDN:
            MoveTo(place_ == Place::ColumnHeading ? Place::Cell : place_, LastRowInUse(), column_);
            return true;
        case key::INS: inserting_ = !inserting_; return true;
        case key::DEL:
        case key::BACKSPACE:
        case key::F6: Erase(key); return true;
        case key::F5: ForcedRecalculation(); return true;
        case key::F10: PressF10(); return true;
        case key::SHIFT_F2: ToggleScreen(Screen::Formats); return true;
        case key::F9: ToggleScreen(Screen::Formulas); return true;
        case key::SHIFT_F9:
            DropViewNameField();
            if (CheckViewDefinition()) ToggleVariables();
            return true;
        case key::F1: help_.ShowHelp(HelpContext()); return true;
        case key::SHIFT_F3: console_.NextColourSet(); return true;
        case key::NONE: return true;
        case key::CTRL_Z: UndoOrRedo(true); return true;
        case key::CTRL_Y: UndoOrRedo(false); return true;
        case key::F7: StructureCommand(Structure::Insert); return true;
        case key::SHIFT_F8: StructureCommand(Structure::Reuse); return true;
        case key::SHIFT_F7: StructureCommand(Structure::Delete); return true;
        case key::F8: StructureCommand(Structure::Copy); return true;
        case key::F2: QuickEntryKey(); return true;
        case key::F3: ViewCommand(); return true;
        case key::F4: CalculatorKey(); return true;
        case key::SHIFT_F4:
            EndQuickEntry();
            StartOrCancelTarget();
            return true;
        default:
            if (key::IsCharacter(key)) Type(key);
            return true;
    }
}

// ----- entries -----

bool Editor::OnFillRow() const {
    return RowNumber() >= 1 && RowNumber() <= sheet_.rowCount && sheet_.rows[std::size_t(RowNumber())].isFill();
}

int Editor::GroupFirst() const {
    const model::TextRef group = column_ <= sheet_.columnCount
                                     ? sheet_.columns[std::size_t(column_)].lines[std::size_t(line_ - 1)].group
                                     : model::EMPTY_TEXT;
    return group != model::EMPTY_TEXT ? sheet_.groupFirst(group) : column_;
}

int Editor::GroupLast() const {
    const int first = GroupFirst();
    const model::TextRef group = first <= sheet_.columnCount
                                     ? sheet_.columns[std::size_t(first)].lines[std::size_t(line_ - 1)].group
                                     : model::EMPTY_TEXT;
    int last = group != model::EMPTY_TEXT ? sheet_.groupLast(group) : first;
    // The window reaches over as many following columns as the typed text needs.
    const auto end = text_.find_last_not_of(' ');
    const int length = end == std::string::npos ? 0 : int(end) + 1;
    while (last < model::MAX_COLUMNS &&
           grid_.slotColumn(last) + grid_.slotWidth(last) - 1 - grid_.slotColumn(first) < length)
        ++last;
    return last;
}

int Editor::EntryWidth() const {
    switch (place_) {
        case Place::RowHeading: return grid_.rowHeadingsWidth();
        case Place::RowStrip: return grid_.stripWidth();
        case Place::ColumnStrip: return std::min(grid_.slotWidth(column_) - 1, 4);
        case Place::MinimumWidth: return 2;
        case Place::Recalculation: return 3;
        case Place::VariableName:
        case Place::VariableValue: return std::min(grid_.variableWidth(variable_) - 1, MAX_ENTRY);
        case Place::GlobalFormat: return 4;
        case Place::ViewName: return model::VIEW_NAME_LENGTH;
        case Place::Calculator: return console::SCREEN_COLUMNS;
        default: break;
    }
    // A comment runs on over the following slots up to the screen's edge, a group heading over
    // the slots of its window.
    if (kind_ == EntryKind::Comment) return console::SCREEN_COLUMNS - grid_.slotColumn(column_);
    if (kind_ == EntryKind::GroupHeading)
        return std::min(console::SCREEN_COLUMNS, grid_.slotColumn(GroupLast()) + grid_.slotWidth(GroupLast())) - 1 -
               grid_.slotColumn(GroupFirst());
    return std::min(grid_.slotWidth(column_) - 1 - sheet_.columnGap, MAX_ENTRY);
}

void Editor::LoadEntry() {
    entryChanged_ = false;
    textPosition_ = 0;
    text_.clear();
    model::TextHeap& heap = model_.memory.text;
    const auto formatOf = [](decimal::FormatCode format) { return Trim(decimal::formatText(format, 5)); };
    if (screen_ == Screen::View && (place_ == Place::RowStrip || place_ == Place::ColumnStrip)) return LoadViewMark();
    switch (place_) {
        case Place::ViewName:
            kind_ = EntryKind::ViewName;
            if (sheet_.lastView >= 1 && sheet_.lastView <= sheet_.viewCount)
                text_ = sheet_.views[std::size_t(sheet_.lastView)].name();
            return;
        case Place::Calculator: kind_ = EntryKind::Calculation; return;
        case Place::RowStrip:
        case Place::ColumnStrip: {
            // The strips hold formulas on the Formulas screen and formats on the Formats screen.
            kind_ = screen_ == Screen::Formulas ? EntryKind::Formula : EntryKind::Format;
            const bool row = place_ == Place::RowStrip;
            if (row ? RowNumber() > sheet_.rowCount : ColumnNumber() > sheet_.columnCount) return;
            const model::TextRef formula = row ? sheet_.rows[std::size_t(RowNumber())].formulaSource
                                               : sheet_.columns[std::size_t(ColumnNumber())].formulaSource;
            const decimal::FormatCode format =
                row ? sheet_.rows[std::size_t(RowNumber())].format : sheet_.columns[std::size_t(ColumnNumber())].format;
            text_ = kind_ == EntryKind::Formula ? heap.text(formula) : formatOf(format);
            return;
        }
        case Place::Recalculation:
            kind_ = EntryKind::Setting;
            text_ = sheet_.autoRecalc ? "Y" : "N";
            return;
        case Place::MinimumWidth:
            kind_ = EntryKind::Setting;
            text_ = std::to_string(sheet_.minColumnWidth);
            return;
        case Place::GlobalFormat:
            kind_ = EntryKind::Setting;
            text_ = formatOf(sheet_.globalFormat);
            return;
        case Place::VariableName:
            kind_ = EntryKind::VariableName;
            if (variable_ <= sheet_.variableCount) text_ = heap.text(sheet_.variables[std::size_t(variable_)].name);
            return;
        case Place::VariableValue: {
            kind_ = EntryKind::VariableValue;
            if (variable_ > sheet_.variableCount) return;
            const model::VariableEntry& v = sheet_.variables[std::size_t(variable_)];
            if (!v.value.isBlank()) text_ = Trim(decimal::formatValue(v.value, v.format, model::MAX_WIDTH));
            return;
        }
        default: break;
    }
    if (place_ == Place::RowHeading) {
        kind_ = EntryKind::RowHeading;
        text_ = LoadedRowHeading();
        return;
    }
    if (place_ == Place::ColumnHeading) {
        const model::HeadingLine& line = sheet_.columns[std::size_t(ColumnNumber())].lines[std::size_t(line_ - 1)];
        const bool exists = ColumnNumber() <= sheet_.columnCount;
        // A shown view leaves no group heading to type over: it is shown as a plain line.
        kind_ =
            exists && line.group != model::EMPTY_TEXT && !ViewShown() ? EntryKind::GroupHeading : EntryKind::ColumnLine;
        if (exists) text_ = sheet_.lineText(ColumnNumber(), line_);
        return;
    }
    kind_ = EntryKind::Value;
    for (model::TextRef c = sheet_.firstComment(); c != model::EMPTY_TEXT; c = sheet_.nextComment(c))
        if (sheet_.commentRow(c) == RowNumber() && sheet_.commentColumn(c) == ColumnNumber()) {
            kind_ = EntryKind::Comment;
            text_ = sheet_.commentText(c);
            return;
        }
    const decimal::Decimal value = sheet_.cellAt(RowNumber(), ColumnNumber());
    if (!value.isBlank())
        text_ = Trim(decimal::formatValue(value, sheet_.effectiveFormat(RowNumber(), ColumnNumber()),
                                          sheet_.displayedWidth(ColumnNumber())));
}

void Editor::LoadViewMark() {
    kind_ = EntryKind::ViewMark;
    if (viewDefining_ < 1 || viewDefining_ > model::MAX_VIEWS) return;
    const model::ViewRecord& view = sheet_.views[std::size_t(viewDefining_)];
    const std::uint8_t mark = place_ == Place::RowStrip ? view.rowMark(row_) : view.columnMark(column_);
    text_ = model::ViewRecord::MarkText(mark);
}

std::string Editor::LoadedRowHeading() const {
    if (RowNumber() > sheet_.rowCount) return {};
    const model::RowEntry& row = sheet_.rows[std::size_t(RowNumber())];
    if (row.heading != model::EMPTY_TEXT) return std::string(row.indent, ' ') + model_.memory.text.text(row.heading);
    if (row.isFill()) return std::string(8, char(row.lineKind));
    return {};
}

// A comment holds 230 characters, and no more than the columns up to the last one can show.
int Editor::CommentLimit() const {
    int room = 0;
    for (int c = column_; c <= model::MAX_COLUMNS && room < MAX_COMMENT; ++c) room += sheet_.displayedWidth(c);
    return std::min(room, MAX_COMMENT);
}

void Editor::Type(std::uint8_t c) {
    const bool numberCharacter = NUMBER_CHARACTERS.find(char(c)) != std::string_view::npos;
    if (EditRefused(numberCharacter)) return;
    if (place_ == Place::Calculator && TypeOnCalculator(c)) return;
    if (place_ == Place::Cell && kind_ == EntryKind::Value && !numberCharacter) kind_ = EntryKind::Comment;
    if (kind_ == EntryKind::VariableValue && !numberCharacter) return Error(message::text::NO_COMMENTS_HERE);
    if (place_ == Place::ColumnHeading && c == '-' && kind_ == EntryKind::ColumnLine) {
        const auto firstNonBlank = text_.find_first_not_of(' ');
        if (firstNonBlank == std::string::npos || textPosition_ <= int(firstNonBlank)) kind_ = EntryKind::GroupHeading;
    }
    if (kind_ == EntryKind::Value || kind_ == EntryKind::VariableValue) {
        // A value takes a sign only before its first digit, and never "*" or "/".
        const auto firstDigit = text_.find_first_not_of(" +-");
        const bool afterStart = firstDigit != std::string::npos && textPosition_ > int(firstDigit);
        if (c == '*' || c == '/' || (SIGNS.find(char(c)) != std::string_view::npos && afterStart))
            return Error(message::text::NO_OPERATORS_IN_VALUES);
    }
    std::string edited = text_;
    if (textPosition_ > int(edited.size())) edited.resize(std::size_t(textPosition_), ' ');
    if (inserting_ || textPosition_ == int(edited.size()))
        edited.insert(std::size_t(textPosition_), 1, char(c));
    else
        edited[std::size_t(textPosition_)] = char(c);
    const bool fieldWide = kind_ == EntryKind::Format || kind_ == EntryKind::Setting || kind_ == EntryKind::ViewMark ||
                           kind_ == EntryKind::ViewName || kind_ == EntryKind::Calculation;
    const int limit = kind_ == EntryKind::Comment   ? CommentLimit()
                      : kind_ == EntryKind::Formula ? MAX_FORMULA
                      : fieldWide                   ? EntryWidth()
                                                    : MAX_ENTRY;
    if (int(edited.size()) > limit) return Error(message::text::MAXIMUM_LENGTH);
    text_ = edited;
    ++textPosition_;
    entryChanged_ = true;
}

bool Editor::StoreEntry() {
    if (place_ == Place::ViewName) return StoreViewName(false);
    if (!entryChanged_ || kind_ == EntryKind::Calculation) return true;
    entryChanged_ = false;
    switch (kind_) {
        case EntryKind::Value: StoreValue(); break;
        case EntryKind::Comment: StoreComment(); break;
        case EntryKind::Format: StoreFormat(); break;
        case EntryKind::Formula: StoreFormula(); break;
        case EntryKind::Setting: StoreSetting(); break;
        case EntryKind::VariableName:
        case EntryKind::VariableValue: StoreVariable(); break;
        case EntryKind::ViewMark: StoreViewMark(); break;
        default: StoreHeading(); break;
    }
    sheet_.trimEmpty();
    if (!model_.memory.flags.allocationOk) {
        Error(message::Text(message::Message::NotEnoughMemory));
        return false;
    }
    sheet_.unsavedChanges = true;
    if (formulaErrorShown_) {
        // The formula is kept as typed; the cursor stays at the error and recalculation waits.
        formulaErrorShown_ = false;
        return false;
    }
    if (quickEntry_.active) LearnQuickEntry();
    // Warnings of the recalculation that follows do not hold the cursor back.
    const bool stored = !errorThisKey_;
    if (sheet_.autoRecalc) Recalculate(false);
    return stored;
}

formula::CursorPlace Editor::CurrentPlace() const {
    using Side = formula::CursorPlace::Side;
    formula::CursorPlace place;
    place.row = RowNumber();
    place.column = ColumnNumber();
    place.variable = variable_;
    switch (place_) {
        case Place::Cell: place.side = Side::Cells; break;
        case Place::RowHeading:
        case Place::RowStrip: place.side = Side::Rows; break;
        case Place::ColumnHeading:
        case Place::ColumnStrip: place.side = Side::Columns; break;
        case Place::VariableName:
        case Place::VariableValue: place.side = Side::Variables; break;
        default: place.side = Side::Elsewhere; break;
    }
    place.headingEdit = place_ == Place::RowHeading || place_ == Place::ColumnHeading || place_ == Place::VariableName;
    return place;
}

void Editor::Recalculate(bool forced) {
    formulas_.evaluator().clearUnknownMet();
    formulas_.recalculate(forced, !messageShown_);
    if (formulas_.evaluator().unknownMet()) ShowUnknownReference();
}

void Editor::ShowUnknownReference() {
    forms_.CentreLine(console::attr::FIELD, "", MESSAGE_LINE);
    ShowMessage(message::text::UNKNOWN_REFERENCE, true, true);
}

void Editor::ForcedRecalculation() {
    ClearMessageLine();
    if (targetState_ != 0) CancelTarget();
    const bool automatic = sheet_.autoRecalc;
    sheet_.autoRecalc = false;  // storing must not recalculate a second time
    const bool stored = StoreEntry();
    sheet_.autoRecalc = automatic;
    if (!stored && errorThisKey_) return;
    Recalculate(true);
}

// After a spreadsheet was read its formulas are text: each is compiled, with a running count
// when there are many, and the sheet recalculated as it asks.
void Editor::SettleAfterGet() {
    compileAllPending_ = false;
    int formulas = 0;
    for (int r = 1; r <= sheet_.rowCount; ++r)
        formulas += sheet_.rows[std::size_t(r)].formulaSource != model::EMPTY_TEXT;
    for (int c = 1; c <= sheet_.columnCount; ++c)
        formulas += sheet_.columns[std::size_t(c)].formulaSource != model::EMPTY_TEXT;
    const int start = formulas_.compiledCount();
    std::function<void(int)> progress;
    if (formulas >= 10) {
        progress = [this, start](int count) {
            char number[8];
            std::snprintf(number, sizeof number, "%5d", count - start);
            forms_.CentreLine(console::attr::FIELD, std::string(message::text::GETTING_FORMULA) + number, 13);
            console_.UpdateScreen();
        };
    }
    bool reported = false;
    const bool unknownMet = formulas_.settleAfterGet(
        progress,
        [this, &reported](const formula::CompileError& error, formula::Axis axis, int number) {
            if (reported) return;
            reported = true;
            ShowMessage(CompileErrorText(error, axis, number), true, true);
        },
        !messageShown_);
    UpdateFormulaStrips();
    if (unknownMet) ShowUnknownReference();
}

// A formula that did not compile when it was not being typed: the error and the row or column.
std::string Editor::CompileErrorText(const formula::CompileError& error, formula::Axis axis, int number) {
    char where[16];
    std::snprintf(where, sizeof where, "%4d", number);
    return error.message + (axis == formula::Axis::Row ? "at R " : "at C ") + where;
}

void Editor::ShowMessage(const std::string& message, bool error, bool beep) {
    standingShown_ = false;
    if (beep) console_.Beep();
    forms_.CentreLine(error ? console::attr::ERROR : console::attr::FIELD, message, MESSAGE_LINE);
    messageShown_ = true;
    lastMessage_ = message;
    lastMessageError_ = error;
}

void Editor::PleaseWait() {
    if (pleaseWaitShown_) return;
    pleaseWaitShown_ = true;
    // Not a message to put back after message::text::RECALCULATING: the work it announces is then over.
    forms_.CentreLine(console::attr::FIELD, message::text::PLEASE_WAIT, MESSAGE_LINE);
    messageShown_ = true;
    console_.UpdateScreen();
}

void Editor::StoreValue() {
    if (!sheet_.growTo(RowNumber(), ColumnNumber(), model::GrowPlace::CellArea)) return;
    formulas_.storeValue(CurrentPlace(), RowNumber(), ColumnNumber(), decimal::parseDecimal(text_));
}

void Editor::StoreComment() {
    sheet_.deleteCommentAt(row_, column_);
    const std::string text = Trim(text_);
    if (!text.empty()) sheet_.addComment(row_, column_, text);
    sheet_.rebuildDisplayOrder(0);  // blanks the cells the comment now lies over
    sheet_.recalcNeeded = true;     // and what is computed from them
}

void Editor::StoreHeading() {
    if (place_ == Place::RowHeading) {
        if (sheet_.growTo(row_, 0, model::GrowPlace::RowSide)) StoreRowHeadingWithMarks();
        return;
    }
    const int lastColumn = kind_ == EntryKind::GroupHeading ? GroupLast() : column_;
    if (!sheet_.growTo(0, lastColumn, model::GrowPlace::ColumnSide, kind_ == EntryKind::GroupHeading)) return;
    if (kind_ == EntryKind::GroupHeading) {
        const int first = GroupFirst();
        const int last = std::min(std::max(GroupLast(), first), sheet_.columnCount);
        // The text fits a window when the window's slots, bars included, hold it.
        const auto fits = [this](int from, int to, int length) {
            return grid_.slotColumn(to) + grid_.slotWidth(to) - 1 - grid_.slotColumn(from) >= length;
        };
        formulas_.storeGroupHeading(CurrentPlace(), line_, first, last, text_, fits);
        return;
    }
    StoreColumnHeadingsWithMarks();
}

// The formulas that a new row heading can resolve differently are compiled again around it.
bool Editor::StoreRowHeadingWithMarks() { return formulas_.storeRowHeading(CurrentPlace(), row_, text_); }

bool Editor::StoreColumnHeadingsWithMarks() {
    std::array<std::string, model::MAX_HEADING_LINES> lines;
    for (int l = 1; l <= model::MAX_HEADING_LINES; ++l)
        lines[std::size_t(l - 1)] =
            model_.memory.text.text(sheet_.columns[std::size_t(column_)].lines[std::size_t(l - 1)].text);
    lines[std::size_t(line_ - 1)] = text_;
    return formulas_.storeColumnHeadings(CurrentPlace(), column_, lines);
}

void Editor::StoreFormat() {
    const decimal::ParsedFormat parsed = decimal::parseFormat(text_);
    if (parsed.message) Error(message::Text(parsed.message));
    const auto percentChanged = [&](decimal::FormatCode old) {
        return ((old ^ parsed.format) & decimal::FORMAT_PERCENT) != 0;
    };
    if (place_ == Place::RowStrip) {
        if (!sheet_.growTo(RowNumber(), 0, model::GrowPlace::RowSide)) return;
        decimal::FormatCode& format = sheet_.rows[std::size_t(RowNumber())].format;
        if (percentChanged(format)) sheet_.recalcNeeded = true;
        format = parsed.format;
        for (int c = 1; c <= sheet_.columnCount; ++c) sheet_.recomputeValueWidth(c);
        return;
    }
    if (!sheet_.growTo(0, ColumnNumber(), model::GrowPlace::ColumnSide)) return;
    decimal::FormatCode& format = sheet_.columns[std::size_t(ColumnNumber())].format;
    if (percentChanged(format)) sheet_.recalcNeeded = true;
    format = parsed.format;
    sheet_.recomputeValueWidth(ColumnNumber());
}

void Editor::StoreFormula() {
    const auto end = text_.find_last_not_of(' ');
    const std::string formula = end == std::string::npos ? std::string() : text_.substr(0, end + 1);
    const bool onRow = place_ == Place::RowStrip;
    if (onRow ? !sheet_.growTo(row_, 0, model::GrowPlace::RowSide)
              : !sheet_.growTo(0, column_, model::GrowPlace::ColumnSide))
        return;
    const formula::Axis axis = onRow ? formula::Axis::Row : formula::Axis::Column;
    const int number = onRow ? row_ : column_;
    const formula::StoreOutcome outcome = formulas_.storeFormula(axis, number, formula, CurrentPlace());
    if (!outcome.stored) {
        // The old formula stays, and so does its text on the edit line.
        const model::TextRef source =
            onRow ? sheet_.rows[std::size_t(row_)].formulaSource : sheet_.columns[std::size_t(column_)].formulaSource;
        Error(outcome.message);
        text_ = model_.memory.text.text(source);
        textPosition_ = 0;
        formulaErrorShown_ = true;
        return;
    }
    if (!onRow) sheet_.recomputeFormulaWidth(column_);
    UpdateFormulaStrips();
    if (!outcome.message.empty()) {
        Error(outcome.message);
        textPosition_ = outcome.position;
        formulaErrorShown_ = true;
    }
}

// The row strip is as wide as the longest row formula (9 to 25), the column strip as high as the
// tallest column formula.
void Editor::UpdateFormulaStrips() {
    const model::TextHeap& heap = model_.memory.text;
    int width = HEADINGS_LABEL_WIDTH;
    for (int r = 1; r <= sheet_.rowCount; ++r)
        width = std::max(width, std::min(heap.length(sheet_.rows[std::size_t(r)].formulaSource) + 1, FORMULA_LINE));
    int lines = 1;
    for (int c = 1; c <= sheet_.columnCount; ++c)
        lines = std::max(lines, heap.length(sheet_.columns[std::size_t(c)].formulaSource) / FORMULA_LINE + 1);
    sheet_.stripWidths[0] = width + sheet_.columnGap;
    sheet_.stripHeights[0] = lines + sheet_.columnGap;
}

void Editor::StoreSetting() {
    if (place_ == Place::Recalculation) {
        const auto first = text_.find_first_not_of(' ');
        sheet_.autoRecalc = first != std::string::npos && model::Fold(std::uint8_t(text_[first])) == 'Y';
        sheet_.recalcNeeded = sheet_.autoRecalc;
        return;
    }
    if (place_ == Place::MinimumWidth) {
        int width = decimal::numberFromText(text_);
        if (width < 3) {
            width = 3;
            Error(message::text::COLUMNS_AT_LEAST_3);
        } else if (width > model::MAX_WIDTH) {
            width = model::MAX_WIDTH;
            Error(message::text::COLUMNS_AT_MOST_25);
        }
        sheet_.minColumnWidth = width;
        sheet_.rebuildDisplayOrder(sheet_.currentView);  // comments may now cover other cells
        return;
    }
    const decimal::ParsedFormat parsed = decimal::parseFormat(text_);
    if (parsed.message) Error(message::Text(parsed.message));
    if (((sheet_.globalFormat ^ parsed.format) & decimal::FORMAT_PERCENT) != 0) sheet_.recalcNeeded = true;
    sheet_.globalFormat = parsed.format;
    for (int c = 1; c <= sheet_.columnCount; ++c) sheet_.recomputeValueWidth(c);
}

// A variable's name, or its value with the format its text shows ("$", "%", ",", the decimals).
void Editor::StoreVariable() {
    for (int v = sheet_.variableCount + 1; v <= variable_; ++v)
        sheet_.variables[std::size_t(v)] = model::VariableEntry{};
    sheet_.variableCount = std::max(sheet_.variableCount, variable_);
    model::VariableEntry& v = sheet_.variables[std::size_t(variable_)];
    if (kind_ == EntryKind::VariableName) {
        formulas_.storeVariableName(CurrentPlace(), variable_, Trim(text_));
        return;
    }
    v.value = decimal::parseDecimal(text_);
    if (!Trim(text_).empty()) {
        decimal::FormatCode format = 0;
        if (text_.find('$') != std::string::npos) format |= decimal::FORMAT_CURRENCY;
        if (text_.find('%') != std::string::npos) format |= decimal::FORMAT_PERCENT;
        if (text_.find(',') != std::string::npos) format |= decimal::FORMAT_SEPARATORS;
        const auto point = text_.find('.');
        if (point != std::string::npos) {
            int places = 0;
            for (std::size_t i = point + 1; i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i])); ++i)
                ++places;
            format |= decimal::FormatCode(std::min(places, 15));
        }
        v.format = format;
    }
    sheet_.recomputeVariableWidths(variable_);
    sheet_.recalcNeeded = true;
}

void Editor::ToggleVariables() {
    if (!StoreEntry()) return;
    if (grid_.VariablesShown()) {
        grid_.ShowVariables(false);
        if (OnVariables()) place_ = Place::Cell;
    } else {
        if (!RoomFor(screen_, true)) return Error(message::text::SCREEN_FULL);
        grid_.ShowVariables(true);
        place_ = Place::VariableName;
        variable_ = 1;
    }
    LoadEntry();
}

// Headings, strips and the variables must leave room for a row above the message line.
bool Editor::RoomFor(Screen screen, bool variables) const {
    const int strip = screen == Screen::Normal ? 0 : sheet_.stripHeights[std::size_t(Grid::StripIndexOf(screen))];
    const int settings = Grid::SettingsLinesOf(screen);
    const int needed =
        settings + (variables ? VARIABLES_LINES : 0) + strip + sheet_.headingLineCount + sheet_.columnGap;
    return needed <= LAST_GRID_LINE - 1;
}

void Editor::SwitchScreen(Screen screen) {
    if (!StoreEntry()) return;
    if (!RoomFor(screen, grid_.VariablesShown())) return Error(message::text::SCREEN_FULL);
    if (screen_ == Screen::View && screen != Screen::View) {
        viewDefining_ = 0;
        grid_.SetViewScreen(viewChoice_, 0);
        if (standingShown_) ClearMessageLine();
    }
    screen_ = screen;
    grid_.SetScreen(screen);
    // Leaving the Formats screen, a cursor on its strips or fields goes back to the grid.
    if (screen == Screen::Normal) {
        if (place_ == Place::RowStrip) place_ = Place::RowHeading;
        if (place_ == Place::ColumnStrip || Settings()) place_ = Place::ColumnHeading;
        line_ = std::min(line_, sheet_.headingLineCount);
    }
    LoadEntry();
}

// Formulas and comments are typed over several lines: formulas in lines of 25 characters,
// comments in lines from their first slot to the screen's edge. 0 for one-line entries.
int Editor::LineWidth() const {
    if (kind_ == EntryKind::Formula) return FORMULA_LINE;
    if (kind_ == EntryKind::Comment) return std::max(console::SCREEN_COLUMNS - grid_.slotColumn(column_), 1);
    return 0;
}

// ----- movement -----

void Editor::MoveTo(Place place, int row, int column, int line) {
    if (place_ == Place::Calculator) return;  // the calculator line is left only by F4 or Esc
    if (!StoreEntry()) return;                // an error while storing keeps the cursor where it is
    place_ = place;
    row_ = std::clamp(row, 1, LastRowPosition());
    column_ = std::clamp(column, 1, LastColumnPosition());
    line_ = std::clamp(line, 1, sheet_.headingLineCount);
    LoadEntry();
    FillQuickEntry();
}

// Enter goes to the start of the next line of an entry of several lines. From its last line it
// stores the entry: a variable's value and the settings fields keep the cursor, elsewhere it
// moves down.
void Editor::PressEnter() {
    if (place_ == Place::ViewName) {
        StoreViewName(true);
        return;
    }
    if (place_ == Place::Calculator) return Calculate();
    if (const int width = LineWidth(); width > 0) {
        const int nextLine = textPosition_ / width + 1;
        if (nextLine <= int(text_.size()) / width) {
            textPosition_ = nextLine * width;
            return;
        }
    }
    const bool staysInPlace = place_ == Place::VariableValue || place_ == Place::MinimumWidth ||
                              place_ == Place::GlobalFormat || place_ == Place::Recalculation;
    if (staysInPlace) return MoveTo(place_, row_, column_, line_);
    MoveVertically(1);
}

void Editor::MoveVertically(int step) {
    // Up and Down go from line to line inside an entry of several lines first.
    if (const int width = LineWidth(); width > 0) {
        const int lines = int(text_.size()) / width + 1;
        const int line = textPosition_ / width + step;
        if (line >= 0 && line < lines) {
            textPosition_ = std::min(textPosition_ + step * width, int(text_.size()));
            return;
        }
    }
    if (MoveVerticallyAboveTheGrid(step)) return;
    if (step < 0 && row_ == 1) {
        const int firstColumn = std::max(grid_.firstShownColumn(), 1);
        if (place_ != Place::Cell && grid_.VariablesShown()) return MoveTo(Place::VariableValue, row_, column_);
        return MoveTo(Place::ColumnHeading, row_, place_ == Place::Cell ? column_ : firstColumn, 1);
    }
    if (step > 0 && row_ == LastRowPosition()) return Error(message::text::LAST_ROW);
    MoveTo(place_, row_ + step, column_);
}

// Up or Down among the settings fields, the variables, the column strip and the column headings;
// false when the cursor is on a row (a cell, a row heading, the row strip).
bool Editor::MoveVerticallyAboveTheGrid(int step) {
    switch (place_) {
        case Place::MinimumWidth:
        case Place::GlobalFormat:
        case Place::Recalculation:
        case Place::ViewName:
            if (step < 0) return true;
            if (grid_.VariablesShown())
                MoveTo(Place::VariableName, row_, column_);
            else
                MoveFromSettings();
            return true;
        case Place::VariableName:
            if (step > 0)
                MoveTo(Place::VariableValue, row_, column_);
            else
                MoveToSettingsAbove(grid_.variableColumn(variable_));
            return true;
        case Place::VariableValue:
            if (step < 0)
                MoveTo(Place::VariableName, row_, column_);
            else
                MoveFromVariableValue();
            return true;
        case Place::ColumnStrip:
            if (step > 0)
                MoveTo(Place::ColumnHeading, row_, column_, sheet_.headingLineCount);
            else if (grid_.VariablesShown())
                MoveTo(Place::VariableValue, row_, column_);
            else
                MoveToSettingsAbove(grid_.slotColumn(column_));
            return true;
        case Place::ColumnHeading: MoveFromColumnHeading(step); return true;
        default: return false;
    }
}

void Editor::MoveFromColumnHeading(int step) {
    if (step > 0 && line_ == 1) return MoveTo(Place::Cell, grid_.firstShownRow(), column_);
    if (step < 0 && line_ == sheet_.headingLineCount) {
        if (screen_ != Screen::Normal) return MoveTo(Place::ColumnStrip, row_, column_);
        if (grid_.VariablesShown()) return MoveTo(Place::VariableValue, row_, column_);
        return;  // on the normal screen nothing lies above the top heading line
    }
    MoveTo(Place::ColumnHeading, row_, column_, line_ - step);
}

// Up into the settings fields of the Formats or Formulas screen from below a screen column.
void Editor::MoveToSettingsAbove(int screenColumn) {
    if (screen_ == Screen::Formats)
        MoveTo(screenColumn > 44 ? Place::GlobalFormat : Place::MinimumWidth, row_, column_);
    if (screen_ == Screen::Formulas) MoveTo(Place::Recalculation, row_, column_);
    if (screen_ == Screen::View) MoveTo(Place::ViewName, row_, column_);
}

// Down from a variable's value: the grid under it, a strip or the top heading line.
void Editor::MoveFromVariableValue() {
    const int screenColumn = grid_.variableColumn(variable_);
    const int firstColumn = std::max(grid_.firstShownColumn(), 1);
    if (screenColumn < grid_.slotColumn(firstColumn))
        return MoveTo(screen_ != Screen::Normal ? Place::RowStrip : Place::RowHeading, grid_.firstShownRow(), column_);
    int position = firstColumn;
    while (position < grid_.lastShownColumn() && grid_.slotColumn(position + 1) <= screenColumn) ++position;
    if (screen_ != Screen::Normal) return MoveTo(Place::ColumnStrip, row_, position);
    MoveTo(Place::ColumnHeading, row_, position, sheet_.headingLineCount);
}

void Editor::MoveVariable(int step) {
    if (step < 0 && variable_ == 1) {
        if (place_ == Place::VariableName && screen_ != Screen::Normal) MoveTo(SettingsFieldAtLeft(), row_, column_);
        return;
    }
    if (step > 0 && variable_ == model::MAX_VARIABLES) return Error(message::text::LAST_VARIABLE);
    if (!StoreEntry()) return;
    variable_ += step;
    LoadEntry();
}

// Down from a settings field: the grid under the field's screen column.
void Editor::MoveFromSettings() {
    const int screenColumn = place_ == Place::MinimumWidth    ? MIN_WIDTH_FIELD_COLUMN
                             : place_ == Place::Recalculation ? RECALCULATION_FIELD_COLUMN
                             : place_ == Place::ViewName      ? VIEW_NAME_FIELD_COLUMN
                                                              : GLOBAL_FORMAT_FIELD_COLUMN;
    if (screenColumn < grid_.slotColumn(grid_.firstShownColumn()))
        return MoveTo(Place::RowStrip, grid_.firstShownRow(), column_);
    int position = grid_.firstShownColumn();
    while (position < grid_.lastShownColumn() && grid_.slotColumn(position + 1) <= screenColumn) ++position;
    MoveTo(Place::ColumnStrip, row_, position);
}

void Editor::MoveHorizontally(int step) {
    const int next = textPosition_ + step;
    const int limit = kind_ == EntryKind::Formula ? MAX_FORMULA : MAX_COMMENT;
    const int end = LineWidth() > 0 ? std::min(int(text_.size()), limit - 1) + 1 : EntryWidth();
    if (next >= 0 && next < end) {
        textPosition_ = next;
        return;
    }
    NextColumn(step);
}

void Editor::NextColumn(int step) {
    const int firstColumn = std::max(grid_.firstShownColumn(), 1);
    switch (place_) {
        case Place::RowStrip:
            if (step > 0) MoveTo(Place::RowHeading, row_, column_);
            return;
        case Place::RowHeading:
            if (step > 0)
                MoveTo(Place::Cell, row_, firstColumn);
            else if (screen_ != Screen::Normal)
                MoveTo(Place::RowStrip, row_, column_);
            return;
        case Place::MinimumWidth:
            if (step > 0) MoveTo(Place::GlobalFormat, row_, column_);
            return;
        case Place::GlobalFormat:
        case Place::Recalculation:
        case Place::ViewName:
            if (step < 0) {
                if (place_ == Place::GlobalFormat) MoveTo(Place::MinimumWidth, row_, column_);
            } else if (grid_.VariablesShown()) {
                MoveTo(Place::VariableName, row_, column_);
            } else {
                MoveTo(Place::ColumnStrip, row_, firstColumn);
            }
            return;
        case Place::VariableName:
        case Place::VariableValue: return MoveVariable(step);
        default: break;
    }
    if (step < 0 && column_ == 1) {
        if (place_ == Place::Cell) MoveTo(Place::RowHeading, row_, column_);
        if (place_ == Place::ColumnStrip && !grid_.VariablesShown()) MoveTo(SettingsFieldAtLeft(), row_, column_);
        return;
    }
    if (step > 0 && column_ == LastColumnPosition()) return Error(message::text::LAST_COLUMN);
    MoveTo(place_, row_, column_ + step, line_);
}

// A screenful up: the rows that end just above the former first row; the cursor to the new first.
void Editor::PageUp() {
    if (grid_.firstShownRow() == 1) return;
    const int first = grid_.FirstRowOfPageEndingAt(grid_.firstShownRow() - 1);
    grid_.SetFirstShownRow(first);
    MoveTo(place_ == Place::ColumnHeading || OnVariables() || Settings() ? Place::Cell : place_, first, column_);
}

// A screenful down: the former last row shown becomes the first, and the cursor keeps its
// distance from the first row as far as the rows still fit.
void Editor::PageDown() {
    if (grid_.lastShownRow() >= LastRowPosition()) return;
    const int oldFirst = grid_.firstShownRow();
    const int first = grid_.lastShownRow() == oldFirst ? oldFirst + 1 : grid_.lastShownRow();
    grid_.SetFirstShownRow(first);
    const bool onRow = OnRow();
    int row = first + (onRow ? std::max(row_ - oldFirst, 0) : 0);
    const int lastThatFits = std::min(first + (grid_.lastShownRow() - oldFirst), model::MAX_ROWS);
    row = std::min(row, lastThatFits);
    MoveTo(onRow ? place_ : Place::Cell, row, column_);
}

int Editor::LastRowInUse() const { return ViewShown() ? sheet_.order.shownRows : sheet_.rowCount; }
int Editor::LastColumnInUse() const { return ViewShown() ? sheet_.order.shownColumns : sheet_.columnCount; }

// The settings field the cursor reaches going left or up from the strips and variables.
Place Editor::SettingsFieldAtLeft() const {
    return screen_ == Screen::Formulas ? Place::Recalculation
           : screen_ == Screen::View   ? Place::ViewName
                                       : Place::GlobalFormat;
}

// ----- the screen -----

void Editor::Error(const std::string& message) {
    if (errorThisKey_) return;  // only the first error of a key is shown
    errorThisKey_ = true;
    ShowMessage(message, true, true);
}

int Editor::EntryScreenLine() const {
    switch (place_) {
        case Place::ColumnHeading: return grid_.headingLine(line_);
        case Place::ColumnStrip: return grid_.columnStripLine();
        case Place::MinimumWidth:
        case Place::GlobalFormat:
        case Place::Recalculation: return 0;
        case Place::ViewName: return VIEW_NAME_LINE;
        case Place::Calculator: return STATUS_LINE;
        case Place::VariableName: return grid_.settingsLines() + 1;
        case Place::VariableValue: return grid_.settingsLines() + 2;
        default: return grid_.rowLine(row_);
    }
}

// Settings fields start with a blank; their text follows it.
int Editor::EntryScreenColumn() const {
    switch (place_) {
        case Place::RowHeading: return grid_.rowHeadingsColumn();
        case Place::RowStrip: return 0;
        case Place::MinimumWidth: return MIN_WIDTH_FIELD_COLUMN + 1;
        case Place::GlobalFormat: return GLOBAL_FORMAT_FIELD_COLUMN + 1;
        case Place::Recalculation: return RECALCULATION_FIELD_COLUMN + 1;
        case Place::ViewName: return VIEW_NAME_FIELD_COLUMN;
        case Place::Calculator: return 0;
        case Place::VariableName:
        case Place::VariableValue: return grid_.variableColumn(variable_);
        default: return grid_.slotColumn(kind_ == EntryKind::GroupHeading ? GroupFirst() : column_);
    }
}

namespace {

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
        default: return shell::Region::Headings;
    }
}

}  // namespace

void Editor::DrawEntry() {
    const shell::Region regionCode = kind_ == EntryKind::Formula ? shell::Region::Formulas : RegionOf(place_, screen_);
    const auto& region = tables_.attributesOf(regionCode);
    if (LineWidth() > 0) return DrawLinesEntry(region);
    const int line = EntryScreenLine();
    const int column = EntryScreenColumn();
    const int width = EntryWidth();
    auto& image = console_.Image();
    for (int i = 0; i < width && column + i < console::SCREEN_COLUMNS; ++i) {
        const int at = console::ScreenImage::at(line, column + i);
        // The name field's text is the editor's own: the grid draws the field blank.
        if (entryChanged_ || place_ == Place::ViewName)
            image.characters[std::size_t(at)] =
                i < int(text_.size()) ? std::uint8_t(text_[std::size_t(i)]) : std::uint8_t(' ');
        image.attributes[std::size_t(at)] = entryChanged_ ? region.typing : region.highlight;
    }
    console_.RefreshRectangle(column, line, column + width - 1, line);
    console_.SetCursorShape(inserting_ ? console::CursorKind::Insert : console::CursorKind::Normal);
    console_.SetCursor(line, std::min(column + textPosition_, console::SCREEN_COLUMNS - 1));
}

// An entry of several lines: a formula in its strip, or a comment being typed, which runs on
// below its row (over the grid, which is drawn again once it is stored).
void Editor::DrawLinesEntry(const shell::RegionAttributes& region) {
    const int lineWidth = LineWidth();
    const int top = EntryScreenLine();
    const int left = EntryScreenColumn();
    int width = lineWidth;
    int lines = std::min(int(text_.size()) / lineWidth + 1, LAST_GRID_LINE + 1 - top);
    if (kind_ == EntryKind::Formula) {
        width = place_ == Place::RowStrip ? grid_.stripWidth() : grid_.slotWidth(column_) - 1;
        lines = place_ == Place::RowStrip ? grid_.rowHeight(row_) : grid_.stripHeight();
    }
    auto& image = console_.Image();
    for (int line = 0; line < lines; ++line)
        for (int i = 0; i < std::min(width, lineWidth) && left + i < console::SCREEN_COLUMNS; ++i) {
            const int at = console::ScreenImage::at(top + line, left + i);
            const std::size_t index = std::size_t(line * lineWidth + i);
            if (entryChanged_)
                image.characters[std::size_t(at)] =
                    index < text_.size() ? std::uint8_t(text_[index]) : std::uint8_t(' ');
            image.attributes[std::size_t(at)] = entryChanged_ ? region.typing : region.highlight;
        }
    console_.RefreshRectangle(left, top, left + width - 1, top + lines - 1);
    console_.SetCursorShape(inserting_ ? console::CursorKind::Insert : console::CursorKind::Normal);
    console_.SetCursor(std::min(top + textPosition_ / lineWidth, LAST_GRID_LINE),
                       std::min(left + std::min(textPosition_ % lineWidth, width - 1), console::SCREEN_COLUMNS - 1));
}

void Editor::DrawStatusLine() {
    std::string status(console::SCREEN_COLUMNS, ' ');
    const auto put = [&](int position, const std::string& text) {
        status.replace(std::size_t(position - 1), std::min(text.size(), status.size() - std::size_t(position - 1)),
                       text);
    };
    put(1, console::KeyName(key::F1) + "-Help");
    const std::string name = shell_.WorkingCopyName;
    put(12, name.substr(name.find_last_of('/') + 1).substr(0, 14));
    if (ViewShown()) {
        put(27, "View: ");
        put(33, sheet_.views[std::size_t(sheet_.currentView)].name());
    }
    put(49, inserting_ ? "Inserting" : "Replacing");
    const std::string full = std::to_string(model_.memory.percentFull()) + "% Full";
    put(69 - int(full.size()), full);
    if (OnVariables()) {
        put(73, " Var #  ");
        put(79, std::to_string(variable_));
    }
    if (OnRow()) put(73, "R" + std::to_string(row_));
    if (OnColumn()) put(78, "C" + std::to_string(column_));
    console_.WriteText(status, 25, 0, STATUS_LINE);
}

void Editor::RedrawFromBlank() {
    console::ScreenImage& image = console_.Image();
    image.characters.fill(' ');
    image.attributes.fill(0);
    console_.ClearScreen(console::attr::FIELD);
    Draw();
}

void Editor::Draw() {
    // A value or heading being typed widens its column (or the row headings) to hold it.
    const int needed = int(text_.size()) + 1;
    const bool widens = kind_ == EntryKind::Value || kind_ == EntryKind::ColumnLine || kind_ == EntryKind::RowHeading;
    const bool typingRowFormula = entryChanged_ && kind_ == EntryKind::Formula && place_ == Place::RowStrip;
    grid_.SetTypingHeight(typingRowFormula ? row_ : 0, int(text_.size()) / FORMULA_LINE + 1);
    if (!entryChanged_ || !widens)
        grid_.SetTypingWidth(-1, 0);
    else
        grid_.SetTypingWidth(place_ == Place::RowHeading ? 0 : column_, needed);
    if (OnVariables()) grid_.KeepVariableVisible(variable_);
    if (place_ == Place::Calculator) {
        const bool onCell = calculatorFrom_.place == Place::Cell;
        if (!onCell) grid_.KeepVariableVisible(calculatorFrom_.variable);
        grid_.FullRedraw(onCell ? calculatorFrom_.row : std::max(grid_.firstShownRow(), 1),
                         onCell ? calculatorFrom_.column : std::max(grid_.firstShownColumn(), 1));
        return DrawCalculator();
    }
    grid_.FullRedraw(OnRow() ? row_ : std::max(grid_.firstShownRow(), 1),
                     OnColumn() ? column_ : std::max(grid_.firstShownColumn(), 1));
    if (ViewShown() && !messageShown_)
        forms_.CentreLine(console::attr::FIELD, prompts_[shell::PromptText::ShowEntireSheet], MESSAGE_LINE);
    DrawStatusLine();
    DrawEntry();
}

}  // namespace design
