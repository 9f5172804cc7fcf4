#include "shell/Forms.h"

#include <algorithm>

#include "charset/Folding.h"
#include "console/KeyCodes.h"
#include "shell/PromptTexts.h"

namespace shell {
namespace {

using console::ScreenImage;

constexpr int LAST_COLUMN = FORM_COLUMNS - 1;
constexpr int WRAP_LOOK_BACK = 30;

// Positions of a form in reading order: p = row * columns + column.
class FormGeometry {
public:
    FormGeometry(const ScreenImage& image, int rows, int columns)
        : image_(image), rows_(std::clamp(rows, 1, console::SCREEN_ROWS)),
          columns_(std::clamp(columns, 1, console::SCREEN_COLUMNS)) {}

    int size() const { return rows_ * columns_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int row(int p) const { return p / columns_; }
    int column(int p) const { return p % columns_; }
    int at(int row, int column) const { return row * columns_ + column; }
    int imageIndex(int p) const { return image_.at(row(p), column(p)); }
    bool editable(int p) const {
        return p >= 0 && p < size() && image_.attributes[imageIndex(p)] != console::attr::LABEL;
    }
    std::uint8_t character(int p) const { return image_.characters[imageIndex(p)]; }

    // The start of field n, counting from the top of the form: n times, to the end of the run the
    // position is in and past the labels after it. Then the value starts one position further.
    int valueOfField(int n) const {
        int p = 0;
        for (int i = 0; i < n; ++p, ++i) {
            while (p < size() && editable(p)) ++p;
            while (p < size() && !editable(p)) ++p;
            if (p >= size()) return lastField();
        }
        return std::min(p, size() - 1);
    }
    int firstField() const { return valueOfField(1); }
    // The value position of the field after p, or -1 when no label follows.
    int nextField(int p) const {
        while (p < size() && editable(p)) ++p;
        while (p < size() && !editable(p)) ++p;
        return p < size() ? std::min(p + 1, size() - 1) : -1;
    }
    int fieldStart(int p) const {
        while (p > 0 && editable(p - 1)) --p;
        return p;
    }
    int fieldEnd(int p) const {
        while (p + 1 < size() && editable(p + 1)) ++p;
        return p;
    }
    bool followsLabel(int start) const { return start > 0 && !editable(start - 1); }
    // A place that holds a field's value: editable, and not the blank that parts a field from its
    // label (unless the field has no other place).
    bool holdsValue(int p) const { return editable(p) && !(followsLabel(p) && fieldEnd(p) > p); }
    // The value place of a row nearest to a column (to the left on a tie), or -1 when the row has
    // no field.
    int nearestValue(int row, int column) const {
        for (int distance = 0; distance < columns_; ++distance)
            for (const int c : {column - distance, column + distance})
                if (c >= 0 && c < columns_ && holdsValue(at(row, c))) return at(row, c);
        return -1;
    }
    // The value position of the field before the one holding p, or -1 when none follows a label.
    int previousField(int p) const {
        int start = fieldStart(p);
        while (true) {
            int q = start - 1;
            while (q >= 0 && !editable(q)) --q;
            if (q < 0) return -1;
            start = fieldStart(q);
            if (followsLabel(start)) return std::min(start + 1, fieldEnd(start));
        }
    }
    int lastField() const {
        int last = 0;
        for (int p = 0; p < size(); ++p) {
            if (!editable(p)) continue;
            const int end = fieldEnd(p);
            if (followsLabel(p)) last = std::min(p + 1, end);
            p = end;
        }
        return last;
    }

private:
    const ScreenImage& image_;
    int rows_;
    int columns_;
};

class FieldEditor {
public:
    FieldEditor(Forms& forms, int rows, int columns, int helpContext, bool enterIsF10)
        : forms_(forms), console_(forms.Console()), form_(console_.Image(), rows, columns), helpContext_(helpContext),
          enterIsF10_(enterIsF10) {}

    FormEditResult Run(int startField);

private:
    bool Act(std::uint8_t key);  // false when the key ends editing
    void Move(int p);
    void Type(std::uint8_t character);
    void WriteAndAdvance(std::uint8_t character);
    void CarryWordWrap();
    void Put(int p, std::uint8_t character);
    bool ShiftRight(int p);
    void ShiftLeft(int p);
    void MoveAlong(int step);
    void MoveVertically(int step);
    void PressEnter();
    void Backspace();
    void BlankField();
    void ShowHelp();
    void Redraw() { console_.RefreshRows(0, console::SCREEN_ROWS - 2); }
    void ShowCursor();

    Forms& forms_;
    console::Console& console_;
    FormGeometry form_;
    int helpContext_;
    bool enterIsF10_;
    int cursor_ = 0;
    bool insert_ = false;
    bool endOfForm_ = false;
    bool wrapPending_ = false;
    bool changed_ = false;
    std::uint8_t endKey_ = key::NONE;
};

FormEditResult FieldEditor::Run(int startField) {
    cursor_ = startField > 0 ? form_.valueOfField(startField) : 0;
    if (cursor_ == 0) cursor_ = form_.firstField();
    while (true) {
        ShowCursor();
        if (!Act(console_.ReadKey())) return {endKey_, changed_};
    }
}

void FieldEditor::ShowCursor() {
    console_.SetCursorShape(insert_ ? console::CursorKind::Insert : console::CursorKind::Normal);
    console_.SetCursor(form_.row(cursor_), form_.column(cursor_));
}

bool FieldEditor::Act(std::uint8_t key) {
    if (key::IsCharacter(key)) {
        Type(key);
        return true;
    }
    const bool movement = key == key::RIGHT || key == key::LEFT || key == key::UP || key == key::DOWN ||
                          key == key::TAB || key == key::SHIFT_TAB || key == key::HOME || key == key::ENTER ||
                          key == key::BACKSPACE || key == key::DEL || key == key::INS || key == key::F6;
    if (movement) {
        endOfForm_ = false;
        wrapPending_ = false;
    }
    switch (key) {
        case key::RIGHT: MoveAlong(1); return true;
        case key::LEFT: MoveAlong(-1); return true;
        case key::UP: MoveVertically(-1); return true;
        case key::DOWN: MoveVertically(1); return true;
        case key::TAB: {
            const int next = form_.nextField(cursor_);
            Move(next >= 0 ? next : form_.firstField());
            return true;
        }
        case key::SHIFT_TAB: {
            const int previous = form_.previousField(cursor_);
            Move(previous >= 0 ? previous : form_.lastField());
            return true;
        }
        case key::HOME: Move(form_.firstField()); return true;
        case key::ENTER:
            if (enterIsF10_) {
                endKey_ = key::F10;
                return false;
            }
            PressEnter();
            return true;
        case key::BACKSPACE: Backspace(); return true;
        case key::DEL:
            ShiftLeft(cursor_);
            changed_ = true;
            return true;
        case key::INS: insert_ = !insert_; return true;
        case key::F6: BlankField(); return true;
        case key::SHIFT_F3:
            if (console_.NextColourSet()) Redraw();
            return true;
        case key::F1:
            if (helpContext_ == -1 || helpContext_ == -7) {
                endKey_ = key::F1;
                return false;
            }
            ShowHelp();
            return true;
        case key::NONE: return true;
        default: endKey_ = key; return false;
    }
}

void FieldEditor::Move(int p) {
    if (p >= 0 && p < form_.size()) cursor_ = p;
}

void FieldEditor::MoveAlong(int step) {
    for (int p = cursor_ + step; p >= 0 && p < form_.size(); p += step)
        if (form_.editable(p)) return Move(p);
}

// To the field on the nearest row above or below that has one, as near the column as it lies;
// never onto a label or the blank before a field, where typing would fill nothing.
void FieldEditor::MoveVertically(int step) {
    const int column = form_.column(cursor_);
    for (int row = form_.row(cursor_) + step; row >= 0 && row < form_.rows(); row += step)
        if (const int p = form_.nearestValue(row, column); p >= 0) return Move(p);
}

void FieldEditor::PressEnter() {
    const int row = form_.row(cursor_);
    if (row + 1 >= form_.rows()) return;
    const int start = form_.at(row + 1, 0);
    if (form_.editable(start)) return Move(start);
    const int next = form_.nextField(start);
    if (next >= 0) Move(next);
}

void FieldEditor::Put(int p, std::uint8_t character) {
    forms_.FormGoto(form_.column(p), form_.row(p));
    forms_.FormWrite(console::attr::FIELD, std::string_view(reinterpret_cast<const char*>(&character), 1));
}

// Make room at p by moving the rest of the field one position on; refused when the field is full.
bool FieldEditor::ShiftRight(int p) {
    const int end = form_.fieldEnd(p);
    if (form_.character(end) != ' ') return false;
    for (int q = end; q > p; --q) Put(q, form_.character(q - 1));
    return true;
}

// Close the gap at p: the rest of the field moves back one and its last position becomes blank.
void FieldEditor::ShiftLeft(int p) {
    const int end = form_.fieldEnd(p);
    for (int q = p; q < end; ++q) Put(q, form_.character(q + 1));
    Put(end, ' ');
}

void FieldEditor::Backspace() {
    if (cursor_ == 0 || !form_.editable(cursor_ - 1)) return;
    --cursor_;
    if (insert_) {
        ShiftLeft(cursor_);
    } else {
        Put(cursor_, ' ');
    }
    changed_ = true;
}

// Typing writes over a field's old value: F6 blanks the field first, as it blanks an entry in
// Design/Edit, and puts the cursor where its value starts.
void FieldEditor::BlankField() {
    if (!form_.editable(cursor_)) return;
    const int start = form_.fieldStart(cursor_);
    const int end = form_.fieldEnd(cursor_);
    for (int p = start; p <= end; ++p)
        if (form_.character(p) != ' ') Put(p, ' ');
    cursor_ = form_.followsLabel(start) ? std::min(start + 1, end) : start;
    changed_ = true;
}

void FieldEditor::Type(std::uint8_t character) {
    if (endOfForm_) {
        console_.Beep();
        return;
    }
    if (insert_ && !ShiftRight(cursor_)) return;
    changed_ = true;
    if (wrapPending_) {
        wrapPending_ = false;
        CarryWordWrap();
    }
    WriteAndAdvance(character);
}

void FieldEditor::WriteAndAdvance(std::uint8_t character) {
    Put(cursor_, character);
    const int row = form_.row(cursor_);
    if (form_.column(cursor_) == LAST_COLUMN && character != ' ' && character != '-' && row + 1 < form_.rows() &&
        form_.character(form_.at(row + 1, 0)) == ' ')
        wrapPending_ = true;
    if (cursor_ + 1 >= form_.size() || !form_.editable(cursor_ + 1)) {
        // The field is full: the cursor stays and further typing beeps until it is moved.
        endOfForm_ = true;
        wrapPending_ = false;
        return;
    }
    ++cursor_;
}

// The word that ended in the last column of the row above moves to the start of the cursor's
// row, so that typed text flows on; when it cannot, the cursor goes on to the next field.
void FieldEditor::CarryWordWrap() {
    const int rowStart = form_.at(form_.row(cursor_), 0);
    const int wordEnd = rowStart - 1;
    const auto inWord = [&](int p) {
        return p >= 0 && form_.row(p) == form_.row(wordEnd) && form_.editable(p) && form_.character(p) != ' ';
    };
    int wordStart = wordEnd;
    while (wordEnd - wordStart + 1 < WRAP_LOOK_BACK && inWord(wordStart - 1)) --wordStart;
    const int length = wordEnd - wordStart + 1;
    bool fits = !inWord(wordStart - 1);
    for (int i = 0; i < length && fits; ++i)
        fits = rowStart + i < form_.size() && form_.editable(rowStart + i) && form_.character(rowStart + i) == ' ';
    if (!fits) {
        const int next = form_.nextField(cursor_);
        Move(next >= 0 ? next : form_.firstField());
        return;
    }
    for (int i = 0; i < length; ++i) {
        Put(rowStart + i, form_.character(wordStart + i));
        Put(wordStart + i, ' ');
    }
    cursor_ = rowStart + length;
}

// The form comes back from help as it was left, with whatever was typed into it.
void FieldEditor::ShowHelp() {
    const console::ScreenImage typed = console_.Image();
    if (helpContext_ != HELP_CONTEXT_NONE && forms_.ShowHelpPages(helpContext_)) {
        // The form stands at the top left, whatever the window was resized to meanwhile.
        console::ScreenImage& image = console_.Image();
        for (int row = 0; row < std::min(image.rows, typed.rows); ++row)
            for (int column = 0; column < std::min(image.columns, typed.columns); ++column) {
                image.characters[std::size_t(image.at(row, column))] =
                    typed.characters[std::size_t(typed.at(row, column))];
                image.attributes[std::size_t(image.at(row, column))] =
                    typed.attributes[std::size_t(typed.at(row, column))];
            }
        console_.RefreshRows(0, image.rows - 1);
        return;
    }
    forms_.ShowMessage(message::Message::HelpNotAvailable, MESSAGE_ROW);
}

}  // namespace

void Forms::ClearForm(int attribute) {
    auto& image = console_.Image();
    image.fill(' ', std::uint8_t(attribute));
    console_.ClearScreen(attribute);
}

void Forms::FormGoto(int column, int row) {
    formColumn_ = column;
    formRow_ = row;
}

void Forms::FormWrite(int attribute, std::string_view text) {
    auto& image = console_.Image();
    for (char c : text) {
        if (formRow_ >= image.rows) return;
        const int at = image.at(formRow_, formColumn_);
        image.characters[at] = static_cast<std::uint8_t>(c);
        image.attributes[at] = std::uint8_t(attribute);
        console_.WriteText(std::string_view(&c, 1), attribute, formColumn_, formRow_);
        if (++formColumn_ >= FORM_COLUMNS) {
            formColumn_ = 0;
            ++formRow_;
        }
    }
}

void Forms::CentreLine(int attribute, std::string_view text, int row) {
    FormGoto(0, row);
    FormWrite(attribute, std::string(FORM_COLUMNS, ' '));
    const int length = std::min<int>(int(text.size()), FORM_COLUMNS);
    FormGoto(int(text.size()) > FORM_COLUMNS ? 0 : (FORM_COLUMNS - length) / 2, row);
    FormWrite(attribute, text.substr(0, std::size_t(length)));
}

void Forms::ProtectRow(int row) {
    FormGoto(0, row);
    FormWrite(console::attr::LABEL, std::string(FORM_COLUMNS, ' '));
}

FormEditResult Forms::EditForm(int startField, int rows, int columns, int helpContext, bool enterIsF10) {
    return FieldEditor(*this, rows, columns, helpContext, enterIsF10).Run(startField);
}

std::string Forms::ReadFieldText(int field, bool upperCase) const {
    const FormGeometry form(console_.Image(), FORM_ROWS, FORM_COLUMNS);
    int p = form.valueOfField(field) - 1;
    if (p < 0) p = 0;
    while (p < form.size() && form.editable(p) && form.character(p) == ' ') ++p;
    std::string text;
    for (; p < form.size() && form.editable(p) && text.size() < 80; ++p) {
        const std::uint8_t c = form.character(p);
        // Blanks that fill a row up to a word carried to the next row stand for the one blank
        // that separated the word from the text before it.
        if (c == ' ') {
            const int rowEnd = form.at(form.row(p), LAST_COLUMN);
            int q = p;
            while (q < rowEnd && form.editable(q + 1) && form.character(q + 1) == ' ') ++q;
            if (q == rowEnd && form.editable(q + 1) && form.character(q + 1) != ' ') p = q;
        }
        text += char(upperCase ? charset::FoldCharacter(c) : c);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::uint16_t Forms::ReadFieldNumber(int field) const {
    std::uint16_t value = 0;
    for (char c : ReadFieldText(field, false))
        if (c >= '0' && c <= '9') value = std::uint16_t(value * 10 + (c - '0'));
    return value;
}

void Forms::ShowMessage(message::Code code, int row) {
    console_.Beep();
    CentreLine(console::attr::ERROR, message::Text(code), row);
}

}  // namespace shell
