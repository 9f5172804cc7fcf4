#pragma once
// Design/Edit: the loop that reads one key at a time, moves the cursor between cells, row
// headings, column heading lines, strips, settings fields and variables, and keeps an edit line
// with the entry under the cursor that is stored when the cursor leaves it. A key goes first to
// the mode that is on, then to the View screen's mode, then to the keys every place shares.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include <string>

#include "console/Console.h"
#include "console/KeyCodes.h"
#include "design/CalculatorMode.h"
#include "design/ChartMode.h"
#include "design/Cursor.h"
#include "design/EditLine.h"
#include "design/FindModes.h"
#include "design/Grid.h"
#include "design/MessageLine.h"
#include "design/Mode.h"
#include "design/QuickEntryMode.h"
#include "design/StructureCommands.h"
#include "design/TargetMode.h"
#include "design/ViewMode.h"
#include "formula/Formulas.h"
#include "model/Model.h"
#include "model/ReuseBuffer.h"
#include "model/UndoHistory.h"
#include "shell/FixedTables.h"
#include "shell/Forms.h"
#include "shell/Help.h"
#include "shell/PromptTexts.h"
#include "shell/ShellState.h"

namespace design {

inline constexpr int MAX_FORMULA = 230;  // what the edit line holds

class Editor : private ModeHost {
public:
    Editor(shell::Forms& forms, const shell::FixedTables& tables, shell::ShellState& shell, const model::Model& model,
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
    // How a chart is printed: through the print options' printer or file (the program's own
    // printing, which this layer does not reach).
    void SetPrinter(std::function<void(const std::vector<std::string>& lines)> print) {
        printLines_ = std::move(print);
    }
    const ChartMode& chartMode() const { return chart_; }
    // Something the user must know, said on the message line while a key is awaited.
    void Notify(const std::string& notice) { message_.show(notice, true, false); }
    void RedrawFromBlank();

    // For checks: where the cursor is, what the edit line holds, and the modes.
    Place place() const { return cursor_.place; }
    Screen screen() const { return screen_; }
    int row() const { return cursor_.row; }
    int column() const { return cursor_.column; }
    int variable() const { return cursor_.variable; }
    const std::string& editLine() const { return edit_.text; }
    const model::ReuseBuffer& reuseBuffer() const { return structure_.reuseBuffer(); }
    const TargetMode& targetMode() const { return target_; }
    const QuickEntryMode& quickEntryMode() const { return quickEntry_; }

private:
    // The window's width, and its last line (the status line).
    int ScreenColumns() const { return console_.GetScreenSize().columns; }
    int StatusLine() const { return console_.GetScreenSize().rows - 1; }
    // ----- what the modes ask of the editor -----
    bool StoreEntry() override;
    void LoadEntry() override;
    void MoveTo(Place place, int row, int column, int line = 1) override;
    void SwitchScreen(Screen screen) override;
    bool RoomFor(Screen screen, bool variables) const override;
    bool CloseLayer() override;
    std::uint8_t Ask(const std::string& question, int helpContext) override;
    std::optional<std::string> AskText(const std::string& prompt, const std::string& offered, int helpContext) override;
    bool ShowVariables() override;
    void RedrawScreen() override { RedrawFromBlank(); }
    bool PrintLines(const std::vector<std::string>& lines) override {
        return printLines_ ? (printLines_(lines), true) : false;
    }
    std::string SheetName() const override;
    void Recalculate() override { Recalculate(false); }
    EntryKind Kind() const override { return kind_; }
    void SetKind(EntryKind kind) override { kind_ = kind; }
    void Activate(Mode& mode) override;
    void Deactivate(Mode& mode) override;
    const Mode* ActiveMode() const override { return active_; }

    // ----- the loop -----
    bool Dispatch(std::uint8_t key);  // false when Design/Edit is left
    // The modes a key is offered to, the one that is on first; nullptr past the last.
    Mode* ModeAsked(int index);
    bool PressEsc();  // false when Design/Edit is left
    void PressF10();
    void PressF3();
    void ToggleScreen(Screen screen);
    void ToggleVariables();
    void PressHome();
    void PressEnd();
    void Erase(std::uint8_t key);
    int HelpContext();

    // ----- entries -----
    void Type(std::uint8_t character);
    // The limit of the entry being typed, in characters.
    int TypingLimit() const;
    void LoadSetting();
    void LoadStripEntry();
    void LoadGridEntry();
    std::string LoadedRowHeading() const;
    void StoreValue();
    void StoreComment();
    void StoreHeading();
    void StoreColumnHeadings();
    void StoreFormat();
    void StoreFormula();
    void StoreSetting();
    void StoreVariable();
    // A group heading's entry window: its first column and the last one its text reaches.
    int GroupFirst() const;
    int GroupLast() const;
    int EntryWidth() const;
    int CommentLimit() const;
    // Typing that a shown view or the place forbids: the message shown, true.
    bool EditRefused(bool numberCharacter);

    // ----- movement -----
    void MoveVertically(int step);
    bool MoveVerticallyAboveTheGrid(int step);
    void MoveFromColumnHeading(int step);
    void MoveToSettingsAbove(int screenColumn);
    void MoveFromSettings();
    void MoveFromVariableValue();
    void MoveVariable(int step);
    void PressEnter();
    void MoveHorizontally(int step);
    void NextColumn(int step);
    void PageUp();
    void PageDown();
    // The settings field the cursor reaches going left or up from the strips and variables.
    Place SettingsFieldAtLeft() const;
    void StopShowingView();

    // ----- recalculation -----
    void Recalculate(bool forced);
    void ForcedRecalculation();
    void SettleAfterGet();
    void ShowUnknownReference();

    // ----- undo -----
    // What a key is about to change, for naming the step it makes.
    struct ChangeSite {
        std::uint8_t pressed = key::NONE;
        EntryKind kind = EntryKind::Value;
        Place place = Place::Cell;
        int row = 0;
        int column = 0;
        int variable = 0;
        const Mode* mode = nullptr;  // the mode the key's change belongs to
    };
    ChangeSite SiteOf(std::uint8_t key);
    void StartHistory();
    void RecordChange(const ChangeSite& site, bool shortage);
    void UndoOrRedo(bool undo);

    // ----- the screen -----
    void Draw();
    void DrawEntry();
    void DrawLinesEntry(const shell::RegionAttributes& region);
    // Formulas and comments are typed over several lines; 0 for one-line entries.
    int LineWidth() const;
    void DrawStatusLine();
    int EntryScreenColumn() const;
    int EntryScreenLine() const;

    shell::Forms& forms_;
    console::Console& console_;
    const shell::FixedTables& tables_;
    shell::ShellState& shell_;
    const model::Model& model_;
    const model::Worksheet& sheet_;
    shell::Help& help_;
    formula::Formulas& formulas_;
    model::UndoHistory& history_;
    Grid grid_;
    Cursor cursor_;
    EditLine edit_;
    MessageLine message_;
    EditorParts parts_;

    TargetMode target_;
    QuickEntryMode quickEntry_;
    CalculatorMode calculator_;
    ViewMode view_;
    FindMode find_;
    GoToMode goTo_;
    ChartMode chart_;
    StructureCommands structure_;
    // Every mode, in the order in which the modes are asked whether a key starts their step.
    const std::array<Mode*, 7> modes_{&target_, &quickEntry_, &calculator_, &view_, &find_, &goTo_, &chart_};
    std::function<void(const std::vector<std::string>& lines)> printLines_;
    Mode* active_ = nullptr;  // the mode that is on, if any (the View screen's aside)

    Screen screen_ = Screen::Normal;
    EntryKind kind_ = EntryKind::Value;
    bool waitingForKey_ = false;
    bool compileAllPending_ = false;
    bool formulaErrorShown_ = false;
    bool forgetHistory_ = true;
    bool modeStepOpen_ = false;  // the mode that is on has made its step: its further changes join it
};

}  // namespace design
