#pragma once
// Defining, showing and removing views (F3): the View screen's name field, and while a view is
// defined its "+" and "-" marks in the strips beside the headings. The mode lasts as long as the
// View screen; the other modes may be started on it.
#include "design/Mode.h"

namespace design {

class ViewMode : public Mode {
public:
    using Mode::Mode;

    // F3 away from the View screen: the question, then the View screen with its name field.
    // F3 starts it through the editor, which first stops showing a view.
    void Start() override;

    bool Key(std::uint8_t key) override;
    // The View screen is left: no view is being defined any more.
    void End() override;
    int HelpContext() const override { return HELP_CONTEXT_VIEW; }
    bool Load() override;
    bool Store(EntryKind kind) override;
    std::optional<bool> StoreField() override;
    void SheetRestored() override;

private:
    // Whether the view being defined may be left (it keeps a row and a column), and if so it is
    // kept among the sheet's views; the entry is stored first.
    bool CheckDefinition();
    // Leaving the View screen other than through its name field does not act on the name.
    void DropNameField();
    void LeaveScreen();
    void ShowView(int view);
    void RemoveView(int view);
    // The name field acts on Enter and F10 (`enterOrF10`) and on a move out of it; the view then
    // places the cursor itself, so the answer is always false: do not move on.
    bool StoreName(bool enterOrF10);
    void StoreMark();

    char choice_ = 'D';  // the answer to the view question
    int defining_ = 0;   // the view whose marks the strips show and take
};

}  // namespace design
