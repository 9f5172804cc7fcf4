#pragma once
// Design/Edit on the normal screen: the loop that reads one key at a time, moves the cursor
// between cells, row headings and column heading lines, and keeps an edit line with the entry
// under the cursor that is stored when the cursor leaves it.
#include <cstdint>
#include <string>

#include "console/Console.h"
#include "console/KeyCodes.h"
#include "design/Grid.h"
#include "design/QuickEntry.h"
#include "formula/Formulas.h"
#include "formula/Target.h"
#include "model/Model.h"
#include "model/ReuseBuffer.h"
#include "model/UndoHistory.h"
#include "shell/FixedTables.h"
#include "shell/Forms.h"
#include "shell/Help.h"
#include "shell/PromptTexts.h"
#include "shell/ShellState.h"

namespace design {

enum class Place {
    Cell,
    RowHeading,
    ColumnHeading,
    RowStrip,
    ColumnStrip,
    MinimumWidth,
    GlobalFormat,
    Recalculation,
    VariableName,
    VariableValue,
    ViewName,
    Calculator,
};
enum class EntryKind {
    Value,
    ColumnLine,
    GroupHeading,
    Comment,
    RowHeading,
    Format,
    Formula,
    Setting,
    VariableName,
    VariableValue,
    ViewMark,
    ViewName,
    Calculation
};

inline constexpr int STATUS_LINE = console::SCREEN_ROWS - 1;
inline constexpr int MESSAGE_LINE = console::SCREEN_ROWS - 2;
inline constexpr int MAX_ENTRY = 25;
inline constexpr int HELP_CONTEXT_NORMAL = 11;
inline constexpr int HELP_CONTEXT_FORMATS = 3;
inline constexpr int HELP_CONTEXT_VARIABLES = 5;
inline constexpr int HELP_CONTEXT_FORMULAS = 2;
inline constexpr int MAX_FORMULA = 230;  // what the edit line holds
inline constexpr int HELP_CONTEXT_INSERT = 21;
inline constexpr int HELP_CONTEXT_DELETE = 22;
inline constexpr int HELP_CONTEXT_COPY = 30;
inline constexpr int HELP_CONTEXT_TARGET = 25;
inline constexpr int HELP_CONTEXT_VIEW = 4;
inline constexpr int HELP_CONTEXT_VIEW_QUESTION = 24;
inline constexpr int HELP_CONTEXT_CALCULATOR = 28;
inline constexpr int HELP_CONTEXT_QUICK_ENTRY = 29;

// The structure commands, numbered as the keys call them.
enum class Structure { Insert = 1, Reuse = 2, Delete = 3, Copy = 4 };

class Editor {
public:
    Editor(shell::Forms& forms, const shell::FixedTables& tables, shell::ShellState& shell, model::Model& model,
           shell::Help& help, formula::Formulas& formulas, const shell::PromptTexts& prompts,
           model::UndoHistory& history);

    // Back to the first row and column, nothing being typed.
    void ResetPosition();
    // The next entry to Design/Edit compiles every formula first (a spreadsheet was read).
    void CompileAllOnEntry() { compileAllPending_ = true; }
    // The next entry starts a new undo history (the Working Copy was replaced); otherwise what the
    // main menu changed becomes a step of its own, named by the shell's MenuChange.
    void ForgetHistoryOnEntry() { forgetHistory_ = true; }
    // Runs until the user leaves with Esc; the message number of a shortage that ended it, or 0.
    message::Code Run();

    // Whether the loop is waiting for the next key; and the screen drawn again from a blank one,
    // message line aside, for checks that drawing leaves nothing stale behind.
    bool WaitingForKey() const { return waitingForKey_; }
    void RedrawFromBlank();

    // For checks: where the cursor is and what the edit line holds.
    Place place() const { return place_; }
    Screen screen() const { return screen_; }
    int row() const { return row_; }
    int column() const { return column_; }
    int variable() const { return variable_; }
    const std::string& editLine() const { return text_; }
    const model::ReuseBuffer& reuseBuffer() const { return reuse_; }
    // 0 off, 1 waiting for the target value, 2 waiting for the value to solve for.
    int targetState() const { return targetState_; }
    bool quickEntryActive() const { return quickEntry_.active; }

private:
    bool Dispatch(std::uint8_t key);  // false when Design/Edit is left
    bool PressEsc();                  // false when Design/Edit is left
    bool CloseLayer();
    void PressF10();
    void Type(std::uint8_t character);
    void LoadEntry();
    bool StoreEntry();  // false when an error was shown
    void StoreValue();
    void StoreComment();
    void StoreHeading();
    void StoreFormat();
    void StoreFormula();
    void UpdateFormulaStrips();
    void StoreSetting();
    void SwitchScreen(Screen screen);
    // F9 and Shift-F2: that screen, or back to the normal one when it is shown.
    void ToggleScreen(Screen screen);
    void PressHome();
    void PressEnd();
    void Erase(std::uint8_t key);
    int HelpContext() const;
    static bool CalculatorTakes(std::uint8_t key);
    void LoadViewMark();
    Place SettingsFieldAtLeft() const;
    bool RoomFor(Screen screen, bool variables) const;
    void ToggleVariables();
    void StoreVariable();
    void MoveVariable(int step);
    void MoveFromVariableValue();
    // A group heading's entry window: its first column and the last one its text reaches.
    int GroupFirst() const;
    int GroupLast() const;
    // The cursor stands on a row (cell, heading or strip) or on a column.
    bool OnRow() const { return place_ == Place::Cell || place_ == Place::RowHeading || place_ == Place::RowStrip; }
    bool OnColumn() const {
        return place_ == Place::Cell || place_ == Place::ColumnHeading || place_ == Place::ColumnStrip;
    }
    bool OnVariables() const { return place_ == Place::VariableName || place_ == Place::VariableValue; }
    void MoveFromSettings();
    bool Settings() const {
        return place_ == Place::MinimumWidth || place_ == Place::GlobalFormat || place_ == Place::Recalculation ||
               place_ == Place::ViewName;
    }
    int EntryWidth() const;
    int CommentLimit() const;
    bool OnFillRow() const;

    void MoveTo(Place place, int row, int column, int line = 1);
    void MoveVertically(int step);
    bool MoveVerticallyAboveTheGrid(int step);
    void MoveFromColumnHeading(int step);
    void MoveToSettingsAbove(int screenColumn);
    void PressEnter();
    void MoveHorizontally(int step);
    void NextColumn(int step);
    void PageUp();
    void PageDown();
    int LastRowInUse() const;
    int LastColumnInUse() const;

    // ----- structure commands -----
    void StructureCommand(Structure command);
    // The key that answers a question on the message line, in capitals; 0 for any other key.
    std::uint8_t Ask(const std::string& question, int helpContext);
    // The item an answer R or C names where the cursor is, if any.
    bool ItemAt(std::uint8_t answer, model::ReuseBuffer::Kind& kind) const;
    bool Suits(model::ReuseBuffer::Kind kind) const;
    bool BeyondTheSheet(model::ReuseBuffer::Kind kind) const;
    // Why an empty item of this kind cannot go in at the cursor; "" when it can.
    std::string InsertRefusal(model::ReuseBuffer::Kind kind, int addedLines) const;
    bool RoomForLines(int addedLines) const;
    int TallestRowFormula() const;  // in lines of the Formulas screen
    std::string Insert(model::ReuseBuffer::Kind kind);
    std::string PutIn(model::ReuseBuffer::Kind kind, bool paste);
    std::string Delete(model::ReuseBuffer::Kind kind);
    void Copy(model::ReuseBuffer::Kind kind);
    std::string Reuse();
    void FinishStructureChange(const formula::Formulas::StructureOutcome& outcome);

    // ----- undo (UndoCommands.cpp) -----
    // What a key is about to change, for naming the step it makes.
    struct ChangeSite {
        std::uint8_t pressed = key::NONE;
        EntryKind kind = EntryKind::Value;
        Place place = Place::Cell;
        int row = 0;
        int column = 0;
        int variable = 0;
        bool quickEntry = false;
        bool target = false;
    };
    ChangeSite SiteOf(std::uint8_t key) const;
    static std::string ChangeName(const ChangeSite& site);
    void StartHistory();
    void RecordChange(const ChangeSite& site, bool shortage);
    void UndoOrRedo(bool undo);

    // ----- target solving -----
    void StartOrCancelTarget();
    void CancelTarget();
    void TakeTarget();
    void SolveTarget();
    // Why the value under the cursor cannot be solved for; "" when it can, with `input` set.
    std::string TargetInputHere(formula::TargetInput& input) const;
    // A prompt that stays on the message line, shown again after every key, until its mode ends.
    void ShowStanding(const std::string& text);

    // ----- views -----
    bool ViewShown() const { return sheet_.currentView != 0; }
    // The row and column the cursor's positions stand for: a shown view leaves some out.
    int RowNumber() const { return RowNumberAt(row_); }
    int ColumnNumber() const { return ColumnNumberAt(column_); }
    int RowNumberAt(int position) const;
    int ColumnNumberAt(int position) const;
    int LastRowPosition() const;
    int LastColumnPosition() const;
    void ViewCommand();
    bool CheckViewDefinition();  // false when the view being defined may not be left
    void ShowView(int view);
    void StopShowingView();
    void RemoveView(int view);
    // The name field acts on Enter and F10 (`enterOrF10`) and on a move out of it; the view
    // command then places the cursor itself, so the answer is always false: do not move on.
    bool StoreViewName(bool enterOrF10);
    void StoreViewMark();
    void LeaveViewScreen();
    // Leaving the View screen other than through its name field does not act on the name.
    void DropViewNameField();
    // Typing that a shown view or the place forbids: the message shown, true.
    bool EditRefused(bool numberCharacter);

    // ----- quick entry -----
    void QuickEntryKey();
    void EndQuickEntry();
    void LearnQuickEntry();
    void FillQuickEntry();

    // ----- the calculator -----
    void CalculatorKey();
    bool CalculatorWorksHere() const;
    void Calculate();
    void LeaveCalculator();
    bool TypeOnCalculator(std::uint8_t c);  // true when the character was refused
    void DrawCalculator();

    void Error(const std::string& message);
    // A message on the message line that the next key clears.
    void ShowMessage(const std::string& message, bool error, bool beep);
    void ClearMessageLine();
    void PleaseWait();
    formula::CursorPlace CurrentPlace() const;
    void Recalculate(bool forced);
    void SettleAfterGet();
    void ShowUnknownReference();
    static std::string CompileErrorText(const formula::CompileError& error, formula::Axis axis, int number);
    void ForcedRecalculation();
    void StoreValueAfterCompileRuns();
    bool StoreRowHeadingWithMarks();
    std::string LoadedRowHeading() const;
    bool StoreColumnHeadingsWithMarks();
    void Draw();
    void DrawEntry();
    void DrawLinesEntry(const shell::RegionAttributes& region);
    int LineWidth() const;
    void DrawStatusLine();
    int EntryScreenColumn() const;
    int EntryScreenLine() const;

    shell::Forms& forms_;
    console::Console& console_;
    const shell::FixedTables& tables_;
    shell::ShellState& shell_;
    model::Model& model_;
    model::Worksheet& sheet_;
    shell::Help& help_;
    Grid grid_;
    formula::Formulas& formulas_;

    Screen screen_ = Screen::Normal;
    Place place_ = Place::Cell;
    int row_ = 1;
    int column_ = 1;
    int line_ = 1;  // heading line, 1 next to the values
    int variable_ = 1;
    std::string text_;
    int textPosition_ = 0;
    EntryKind kind_ = EntryKind::Value;
    bool entryChanged_ = false;
    bool inserting_ = false;
    bool messageShown_ = false;
    bool errorThisKey_ = false;
    bool pleaseWaitShown_ = false;
    bool waitingForKey_ = false;  // "Please wait..." appears at most once per key
    bool compileAllPending_ = false;
    bool formulaErrorShown_ = false;
    model::ReuseBuffer reuse_;
    const shell::PromptTexts& prompts_;
    formula::TargetSolver solver_;
    int targetState_ = 0;
    bool savedAutoRecalc_ = true;
    int targetRow_ = 0;
    int targetColumn_ = 0;
    decimal::Decimal targetValue_{};
    bool standingShown_ = false;
    char viewChoice_ = 'D';  // the answer to the view question
    int viewDefining_ = 0;   // the view whose marks the strips show and take
    QuickEntry quickEntry_;
    struct CalculatorOrigin {
        Place place = Place::Cell;
        int row = 1;
        int column = 1;
        int variable = 1;
        decimal::FormatCode format = 0;
    } calculatorFrom_;
    std::string calculatorResult_;  // for the value the calculator was opened on; "" none yet
    std::string lastMessage_;       // what the message line showed before "Recalculating"
    bool lastMessageError_ = false;
    model::UndoHistory& history_;
    bool forgetHistory_ = true;
    bool targetStepOpen_ = false;  // target mode has made its step: its further changes join it
};

}  // namespace design
