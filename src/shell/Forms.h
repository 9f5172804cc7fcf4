#pragma once
// The form layer: every screen outside the grid is a page of the screen image whose positions in
// attribute index 7 are protected labels and the rest editable fields. A field is a run of
// editable positions after a label, read in row order; its value starts at its second position.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "message/Messages.h"

namespace shell {

inline constexpr int FORM_ROWS = 21;  // rows 21 to 24 hold messages and the legend
inline constexpr int FORM_COLUMNS = 80;
inline constexpr int MESSAGE_ROW = 23;
inline constexpr int HELP_CONTEXT_NONE = 0;

struct FormEditResult {
    std::uint8_t key;  // the key that ended editing
    bool changed;
};

class Forms {
public:
    explicit Forms(console::Console& console) : console_(console) {}

    // Shows the help pages of a context and answers whether there were any to show.
    void SetHelpViewer(std::function<bool(int helpContext)> viewer) { helpViewer_ = std::move(viewer); }
    bool ShowHelpPages(int helpContext) { return helpViewer_ && helpViewer_(helpContext); }

    void ClearForm(int attribute);
    void FormGoto(int column, int row);
    void FormWrite(int attribute, std::string_view text);
    void CentreLine(int attribute, std::string_view text, int row);
    // Make a whole row of the form protected, blank.
    void ProtectRow(int row);

    FormEditResult EditForm(int startField, int rows, int columns, int helpContext, bool enterIsF10);
    std::string ReadFieldText(int field, bool upperCase) const;
    std::uint16_t ReadFieldNumber(int field) const;

    void ShowMessage(message::Code code, int row);

    console::Console& Console() { return console_; }

private:
    console::Console& console_;
    std::function<bool(int)> helpViewer_;
    int formColumn_ = 0;
    int formRow_ = 0;
};

}  // namespace shell
