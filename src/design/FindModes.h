#pragma once
// Find (Ctrl-F) and go to (Ctrl-G): a text typed on the message line, and the cursor taken to the
// place that holds it or that it names, scrolled into view. Neither changes the sheet.
#include <string>
#include <vector>

#include "console/KeyCodes.h"
#include "design/Mode.h"

namespace design {

// A place the cursor can stand on, in reading order: the column strip and heading lines from the
// top, then row by row its strip, heading and cells (as shown: a view's rows and columns), then
// the variables' names.
struct FoundPlace {
    Place place = Place::Cell;
    int row = 1;  // positions, as the cursor has them
    int column = 1;
    int line = 1;
    int variable = 1;
    bool operator==(const FoundPlace&) const = default;
};

// A mode that starts by asking for a text on the message line, its last text offered again.
class TextPromptMode : public Mode {
public:
    using Mode::Mode;
    StepRule Steps() const override { return StepRule::JoinPrevious; }
    bool Key(std::uint8_t /*key*/) override { return false; }
    void End() override {}
    int HelpContext() const override { return HELP_CONTEXT_FIND; }

protected:
    // The entry under the cursor stored, the text typed after the prompt; nothing when the cursor
    // cannot leave its entry, on the calculator line (said), or when the user gives up or types
    // only blanks.
    std::optional<std::string> Prompted(const char* prompt);

private:
    std::string last_;  // offered again the next time
};

class FindMode : public TextPromptMode {
public:
    using TextPromptMode::TextPromptMode;
    std::optional<std::uint8_t> StartKey() const override { return key::CTRL_F; }
    void Start() override;

    // The text a place shows, as the search reads it; "" for a place that shows nothing.
    std::string TextAt(const FoundPlace& at) const;
    // Every place of the screen shown, in reading order.
    std::vector<FoundPlace> PlacesInOrder() const;

private:
    bool Holds(const FoundPlace& at, const std::string& folded) const;
    FoundPlace Here() const;
    void GoTo(const FoundPlace& at);
};

class GoToMode : public TextPromptMode {
public:
    using TextPromptMode::TextPromptMode;
    std::optional<std::uint8_t> StartKey() const override { return key::CTRL_G; }
    void Start() override;

private:
    // "R12 C3", "R 12", "C3" as the status line shows places: the row and column (0 when not
    // given); false for any other text.
    static bool StatusPlace(const std::string& text, int& row, int& column);
    void GoToRowAndColumn(int row, int column);
};

}  // namespace design
