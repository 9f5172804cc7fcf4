#pragma once
// The modes of Design/Edit (target solving, quick entry, the calculator line, defining a view):
// each keeps its own state and answers the loop's questions about it, so that the loop knows no
// mode's insides. At most one mode is on at a time; starting one ends the one that was on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/Place.h"
#include "formula/Axis.h"

// The parts a mode works with are reached by reference: their headers are the modes' own business.
namespace console {
class Console;
}
namespace shell {
struct FixedTables;
class PromptTexts;
}  // namespace shell
namespace model {
struct Model;
class Worksheet;
}  // namespace model
namespace formula {
class Formulas;
struct CompileError;
}  // namespace formula

namespace design {

class Cursor;
class EditLine;
class Grid;
class MessageLine;

// What the entry under the cursor is, which decides how it is typed and stored.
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

inline constexpr int MAX_ENTRY = 25;

// The help pages Design/Edit opens on F1, by where the cursor is and what is going on.
inline constexpr int HELP_CONTEXT_NORMAL = 11;
inline constexpr int HELP_CONTEXT_FORMATS = 3;
inline constexpr int HELP_CONTEXT_VARIABLES = 5;
inline constexpr int HELP_CONTEXT_FORMULAS = 2;
inline constexpr int HELP_CONTEXT_INSERT = 21;
inline constexpr int HELP_CONTEXT_DELETE = 22;
inline constexpr int HELP_CONTEXT_COPY = 30;
inline constexpr int HELP_CONTEXT_TARGET = 25;
inline constexpr int HELP_CONTEXT_VIEW = 4;
inline constexpr int HELP_CONTEXT_VIEW_QUESTION = 24;
inline constexpr int HELP_CONTEXT_CALCULATOR = 28;
inline constexpr int HELP_CONTEXT_QUICK_ENTRY = 29;
inline constexpr int HELP_CONTEXT_FIND = 11;  // the Design/Edit keys' pages, where find and go to are
inline constexpr int HELP_CONTEXT_CHART = 35;

// How the changes made while a mode is on become undo steps.
enum class StepRule {
    Own,            // each key's change is a step of its own
    OneForTheMode,  // the mode's keys make one step together
    JoinPrevious    // its keys change nothing of the sheet worth a step: they join the one before
};

class Mode;

// A formula that did not compile when it was not being typed: the error and the row or column.
std::string CompileErrorText(const formula::CompileError& error, formula::Axis axis, int number);

// What the editor does for its modes.
class ModeHost {
public:
    virtual ~ModeHost() = default;
    // Stores the entry under the cursor; false when an error was shown (the cursor stays).
    virtual bool StoreEntry() = 0;
    // The entry under the cursor as the sheet holds it, nothing typed.
    virtual void LoadEntry() = 0;
    virtual void MoveTo(Place place, int row, int column, int line = 1) = 0;
    virtual void SwitchScreen(Screen screen) = 0;
    // Whether the screen, with the variables or not, leaves a row of values.
    virtual bool RoomFor(Screen screen, bool variables) const = 0;
    // Esc and F10: the variables, or else another screen, closed; false when none is open.
    virtual bool CloseLayer() = 0;
    // The key that answers a question on the message line, in capitals; 0 for any other key.
    virtual std::uint8_t Ask(const std::string& question, int helpContext) = 0;
    // A text typed on the message line after the prompt, the text offered shown first (the first
    // character typed replaces it, Backspace changes it): Enter or F10 takes it, Esc gives up.
    virtual std::optional<std::string> AskText(const std::string& prompt, const std::string& offered,
                                               int helpContext) = 0;
    // Shows the variables when they are not shown; false when the screen has no room for them.
    virtual bool ShowVariables() = 0;
    // The whole screen drawn again from a blank one, as after a mode that drew it its own way.
    virtual void RedrawScreen() = 0;
    // Lines of text printed as the print options say (their printer or file); false when no
    // printing is at hand.
    virtual bool PrintLines(const std::vector<std::string>& lines) = 0;
    // The name of the Working Copy ("" when it has none).
    virtual std::string SheetName() const = 0;
    // The recalculation that follows a store, as the sheet's setting asks.
    virtual void Recalculate() = 0;
    virtual EntryKind Kind() const = 0;
    virtual void SetKind(EntryKind kind) = 0;
    // The mode is on from now, the one that was on having ended; and a mode ends.
    virtual void Activate(Mode& mode) = 0;
    virtual void Deactivate(Mode& mode) = 0;
    // The mode that is on, if any: the one answer to whether a mode is on.
    virtual const Mode* ActiveMode() const = 0;
};

// The parts of the editor every mode works with.
struct EditorParts {
    console::Console& console;
    const shell::FixedTables& tables;
    const shell::PromptTexts& prompts;
    const model::Model& model;  // read only: every change goes through `formulas`
    formula::Formulas& formulas;
    Grid& grid;
    Cursor& cursor;
    EditLine& edit;
    MessageLine& message;
};

class Mode {
public:
    Mode(EditorParts& parts, ModeHost& host) : parts_(parts), host_(host) {}
    virtual ~Mode() = default;
    Mode(const Mode&) = delete;
    Mode& operator=(const Mode&) = delete;

    // What a mode says of itself once: the key of the editor's that starts it (none when the
    // editor starts it another way), and the name of the undo step its keys make ("" names it by
    // the entry changed). The editor's dispatch and its undo steps come from these.
    virtual std::optional<std::uint8_t> StartKey() const { return std::nullopt; }
    virtual void Start() = 0;
    virtual std::string StepName() const { return ""; }
    virtual StepRule Steps() const { return StepRule::Own; }
    // The key that starts the mode makes the first part of the mode's step when the mode's keys
    // make one step.
    bool StepStartsWith(std::uint8_t key) const { return Steps() == StepRule::OneForTheMode && StartKey() == key; }
    bool active() const { return host_.ActiveMode() == this; }

    // A key while the mode is on: true when the mode dealt with it; false leaves it to the
    // editor's own keys (the mode may have ended on the way).
    virtual bool Key(std::uint8_t key) = 0;
    // Ends the mode: Esc, another mode starting, or a message it does not outlast.
    virtual void End() = 0;
    // Whether a message that the next key clears ends the mode too.
    virtual bool EndsWithMessage() const { return false; }
    virtual int HelpContext() const = 0;
    // The entry under the cursor was stored; the cursor arrived at another entry.
    virtual void EntryStored() {}
    virtual void Arrived() {}
    // Loads or stores the entry under the cursor when it is one of the mode's own; false when
    // it is not, and the editor deals with it.
    virtual bool Load() { return false; }
    virtual bool Store(EntryKind /*kind*/) { return false; }
    // A field that acts when the cursor leaves it, changed or not: the answer the store gives
    // (false: the cursor stays); nothing when the cursor is on no such field of the mode's.
    virtual std::optional<bool> StoreField() { return std::nullopt; }
    // Undo or redo put back another state of the sheet.
    virtual void SheetRestored() {}
    // Draws the screen itself in the mode's own way; false when the editor's drawing serves.
    virtual bool Draw() { return false; }

protected:
    void Error(const std::string& text);
    const model::Worksheet& Sheet() const;

    EditorParts& parts_;
    ModeHost& host_;
};

}  // namespace design
