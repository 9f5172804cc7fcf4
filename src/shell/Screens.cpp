/*
 * Draws the numbered screens and waits for the answers given on them. DrawScreen turns a number
 * into rows of text and calls itself for shared parts such as the warning title and the
 * cancel-or-continue lines. It does not clear the form, so the methods that open a fresh screen do
 * that before calling it. The state in shell_ decides what is added or held back: the title lines,
 * a pending message, a second problem screen. The print options must be set before their screen is
 * drawn, or it shows the defaults.
 */
#include "shell/Screens.h"

#include <algorithm>

#include "console/ConfigBlock.h"
#include "console/KeyCodes.h"

namespace shell {
namespace {

using console::attr::FIELD;
using console::attr::LABEL;
using console::attr::MENU;
using console::attr::WARNING;

const std::string SELECTION_PROMPT = " Selection number:";
// The length of this text also places the field behind it in DrawFileMenu, so a new wording moves
// the field along.
const std::string FILE_PROMPT = " Directory or file name:";

std::string YesNo(bool value) { return value ? "Y" : "N"; }

}  // namespace

void Screens::Centre(int row, const std::string& text, int attribute) { forms_.CentreLine(attribute, text, row); }

// The items share one left edge, chosen so that the longest is centred. On 80 columns the main
// menu's longest line has 35 characters, so all its lines start at (80 - 35) / 2 = 22. An empty
// list writes nothing.
void Screens::DrawMenuBlock(int firstRow, int rowStep, const std::vector<std::string>& items) {
    std::size_t longest = 0;
    for (const auto& item : items) longest = std::max(longest, item.size());
    // The cast keeps the subtraction signed: a text wider than the screen gives a negative column
    // instead of a huge unsigned one.
    const int column = (console::SCREEN_COLUMNS - int(longest)) / 2;
    int row = firstRow;
    for (const auto& item : items) {
        forms_.FormGoto(column, row);
        forms_.FormWrite(MENU, item);
        row += rowStep;
    }
}

int Screens::DrawPrompts(const std::vector<std::pair<int, std::string>>& prompts) {
    std::size_t longest = 0;
    for (const auto& prompt : prompts) longest = std::max(longest, prompt.second.size());
    const int column = (console::SCREEN_COLUMNS - int(longest)) / 2;
    for (const auto& [row, text] : prompts) {
        forms_.FormGoto(column, row);
        forms_.FormWrite(LABEL, text);
    }
    return column;
}

// The prompts stay on rows 17 and 19 whatever the number of items. With items two rows apart from
// row 5, the Get Menu's five end on row 13; a seventh would land on row 17, over the selection
// prompt.
void Screens::DrawFileMenu(int titleRow, const std::string& title, int firstItemRow,
                           const std::vector<std::string>& items) {
    Centre(titleRow, title, MENU);
    DrawMenuBlock(firstItemRow, 2, items);
    const int column = DrawPrompts({{17, SELECTION_PROMPT}, {19, FILE_PROMPT}});
    // The field begins right behind the longer prompt: with 24 characters on 80 columns, 28 + 24 =
    // 52. The space written first puts the name itself at 53.
    forms_.FormGoto(column + int(FILE_PROMPT.size()), 19);
    forms_.FormWrite(FIELD, " " + shell_.LastDirectoryOrFile);
}

// The title takes rows 6 and 7 and the key prompts rows 13 and 15, so the row given must lie from
// 8 to 12 to overwrite neither.
void Screens::DrawWarning(int row, const std::string& text) {
    DrawScreen(screen::WARNING_TITLE);
    Centre(row, text, WARNING);
    DrawScreen(screen::CANCEL_OR_CONTINUE);
}

void Screens::DrawPrintOptions() {
    const PrintOptionsScreen& options = printOptions_;
    Centre(1, "Print Options Menu", MENU);
    forms_.FormGoto(0, 3);
    forms_.FormWrite(MENU, "Currently defined views:");
    if (options.viewNames.empty()) {
        forms_.FormGoto(5, 4);
        forms_.FormWrite(MENU, "(None)");
    }
    // The columns are 19 apart, so a name of up to 18 characters leaves a gap before the next. The
    // limit of 4 in the loop keeps the index inside this array; further views are not listed.
    const int viewColumns[] = {5, 24, 43, 62};
    for (std::size_t i = 0; i < options.viewNames.size() && i < 4; ++i) {
        forms_.FormGoto(viewColumns[i], 4);
        forms_.FormWrite(MENU, options.viewNames[i]);
    }
    forms_.ProtectRow(6);
    forms_.FormGoto(0, 6);
    forms_.FormWrite(LABEL, "Page Heading");
    const std::pair<int, std::string> headingLines[] = {{7, "Line 1:"}, {8, "Line 2:"}};
    const std::string* headingTexts[] = {&options.headingLine1, &options.headingLine2};
    for (int i = 0; i < 2; ++i) {
        forms_.FormGoto(0, headingLines[i].first);
        forms_.FormWrite(LABEL, headingLines[i].second);
        forms_.FormWrite(FIELD, " " + *headingTexts[i]);
    }
    // Each label carries its own row because rows 13 and 16 stay blank between the groups.
    const std::pair<int, std::string> fields[] = {
        {9, " View to print              :"},  {10, " Print formulas        (Y/N):"},
        {11, " Print variables       (Y/N):"}, {12, " Print page numbers    (Y/N):"},
        {14, " Print to                   :"}, {15, " Pause between pages   (Y/N):"},
        {17, " Lines per page             :"}, {18, " Page width                 :"},
        {19, " Printer control codes -  ON:"}, {20, "                       - OFF:"},
    };
    // The values are matched to the labels by index alone, so both lists must keep the same order
    // and length, and the loop's 10 must change with them.
    const std::string values[] = {
        options.viewToPrint,
        YesNo(options.printFormulas),
        YesNo(options.printVariables),
        YesNo(options.printPageNumbers),
        options.printTo,
        YesNo(options.pauseBetweenPages),
        std::to_string(options.linesPerPage),
        std::to_string(options.pageWidth),
        options.controlCodesOn,
        options.controlCodesOff,
    };
    // Every label is padded to 29 characters, which lines up the colons. On 80 columns the labels
    // start at 25 and the values follow at 54. A longer label would push its value out of line.
    const int column = (console::SCREEN_COLUMNS - 29) / 2;
    for (int i = 0; i < 10; ++i) {
        forms_.FormGoto(column, fields[i].first);
        forms_.FormWrite(LABEL, fields[i].second);
        forms_.FormWrite(FIELD, " " + values[i]);
    }
}

void Screens::DrawScreen(int number) {
    // Keys typed ahead are dropped, so that they cannot answer a question the user has not seen
    // yet. Screens built from parts flush again for each part.
    console_.FlushKeyboard();
    switch (number) {
        case screen::MAIN_MENU:
            Centre(4, "OXU Tabulor ", MENU);
            Centre(5, "Main Menu", MENU);
            DrawMenuBlock(8, 2,
                          {"1. Design/Edit             5. Print", "2. Get                     6. Clear", "3. Save",
                           "4. Remove                  9. Exit"});
            DrawPrompts({{18, SELECTION_PROMPT}});
            if (shell_.FirstMenu) {
                Centre(21, console_.ConfigItem(console::config_item::TITLE_LINE_1), MENU);
                Centre(22, console_.ConfigItem(console::config_item::TITLE_LINE_2), MENU);
                // The title lines appear on one drawing of the main menu only, until the flag is
                // set again elsewhere.
                shell_.FirstMenu = false;
            }
            break;
        case screen::GET_MENU:
            DrawFileMenu(2, "Get Menu", 5,
                         {"1. Get spreadsheet", "2. Consolidate spreadsheets", "3. Get OXU Cardinor data",
                          "4. Get DIF file", "5. Get SYLK file"});
            break;
        case screen::SAVE_MENU:
            DrawFileMenu(5, "Save Menu", 9, {"1. Save spreadsheet", "2. Save DIF file", "3. Save SYLK file"});
            break;
        case screen::CLEAR_MENU:
            Centre(5, "Clear Menu", MENU);
            DrawMenuBlock(9, 2, {"1. Clear working copy", "2. Clear values only"});
            DrawPrompts({{15, SELECTION_PROMPT}});
            break;
        case screen::PRINT_OPTIONS: DrawPrintOptions(); break;
        case screen::SAVING_SPREADSHEET: Centre(10, "Saving spreadsheet " + shell_.WorkingCopyName, WARNING); break;
        case screen::SAVING_DIF: Centre(10, "Saving DIF file " + shell_.WorkingCopyName, WARNING); break;
        case screen::SAVING_SYLK: Centre(10, "Saving SYLK file " + shell_.WorkingCopyName, WARNING); break;
        case screen::POSITION_PAPER:
            Centre(10, "Position the paper in the printer", WARNING);
            DrawScreen(screen::PRESS_ENTER);
            break;
        case screen::PRINTING:
            Centre(10, "P  R  I  N  T  I  N  G", WARNING);
            Centre(13, "Press space bar to halt", WARNING);
            Centre(15, prompts_[PromptText::StopPrinting], WARNING);
            break;
        case screen::NEW_PAGE:
            Centre(10, "Put a new page in your printer", WARNING);
            DrawScreen(screen::PRESS_ENTER);
            break;
        case screen::PRINTING_PAUSED:
            Centre(12, prompts_[PromptText::CancelOperation], WARNING);
            Centre(14, prompts_[PromptText::ContinuePrinting], WARNING);
            break;
        case screen::PRINTER_NOT_READY:
            Centre(10, message::Text(message::Message::PrinterNotReady), console::attr::ERROR);
            DrawScreen(screen::CANCEL_OR_CONTINUE);
            break;
        case screen::WARNING_TITLE:
            Centre(6, "Warning", WARNING);
            Centre(7, "-------", WARNING);
            break;
        case screen::CANCEL_OR_CONTINUE:
            Centre(13, prompts_[PromptText::CancelOperation], WARNING);
            Centre(15, prompts_[PromptText::Continue], WARNING);
            break;
        case screen::PRESS_ENTER: Centre(15, prompts_[PromptText::Continue], WARNING); break;
        case screen::VALUES_CLEARED: DrawWarning(10, "Values in Working Copy about to be cleared"); break;
        case screen::WORKING_COPY_CLEARED: DrawWarning(10, "Working Copy about to be cleared"); break;
        case screen::FILE_REMOVED: DrawWarning(10, shell_.WorkingCopyName + " about to be removed"); break;
        case screen::FILE_OVERWRITTEN: DrawWarning(10, shell_.WorkingCopyName + " about to be overwritten"); break;
        // Two lines of text on rows 9 and 11 take the place of the single row that DrawWarning
        // offers, so the title and the prompts are drawn separately around them.
        case screen::WORKING_COPY_OVERWRITTEN:
            DrawScreen(screen::WARNING_TITLE);
            Centre(9, "Working Copy about to be overwritten", WARNING);
            Centre(11, "Latest changes not saved", WARNING);
            DrawScreen(screen::CANCEL_OR_CONTINUE);
            break;
        case screen::CONSOLIDATE: DrawWarning(10, "About to consolidate spreadsheets"); break;
        case screen::EXIT_UNSAVED:
            DrawScreen(screen::WARNING_TITLE);
            Centre(9, "About to exit program", WARNING);
            Centre(11, "Latest changes not saved", WARNING);
            DrawScreen(screen::CANCEL_OR_CONTINUE);
            break;
        // Row 10 is left free here for the message that ShowProblem writes after drawing.
        case screen::PROBLEM:
            Centre(7, "P R O B L E M", console::attr::ERROR);
            Centre(13, prompts_[PromptText::CancelOperation], console::attr::ERROR);
            Centre(15, "( See manual Appendix A )", console::attr::ERROR);
            break;
        case screen::FORMS_FOUND:
            forms_.FormGoto(31, 10);
            forms_.FormWrite(WARNING, " Forms Found: ");
            break;
        case screen::READING_FORMS: Centre(10, "R E A D I N G   F O R M S", WARNING); break;
        // An unknown number draws nothing, but the keyboard has been flushed by then.
        default: break;
    }
}

namespace {

// Decides both whether the legend offers F1 and whether EditForm gets the screen number as its
// help context, so the two cannot disagree.
bool HasHelp(int number) {
    return number == screen::GET_MENU || number == screen::SAVE_MENU || number == screen::PRINT_OPTIONS;
}

}  // namespace

// The main menu's legend has Enter alone, the Clear Menu's has Esc and Enter, and the Get Menu's
// has F1, Esc and Enter, in that order.
void Screens::SetMenuLegend(int number) {
    std::vector<std::uint8_t> legend;
    if (HasHelp(number)) legend.push_back(key::F1);
    if (number != screen::MAIN_MENU) legend.push_back(key::ESC);
    legend.push_back(key::ENTER_SYMBOL);
    console_.SetLegend(legend);
}

void Screens::DrawMenu(int number) {
    console_.SetCursorShape(console::CursorKind::Hidden);
    forms_.ClearForm(FIELD);
    DrawScreen(number);
    SetMenuLegend(number);
}

// Returns F10 or Esc and no other key. With draw false the form stays as it is on the screen, and
// only the legend and a pending message are renewed.
std::uint8_t Screens::MenuSelect(int number, int startField, bool draw) {
    if (draw) {
        console_.SetCursorShape(console::CursorKind::Hidden);
        forms_.ClearForm(FIELD);
        DrawScreen(number);
    }
    const bool hasHelp = HasHelp(number);
    SetMenuLegend(number);
    // A default Code stands for no message. The message comes after the drawing, since ClearForm
    // comes before it, and is reset at once so that the next menu does not repeat it.
    if (shell_.PendingMessage != message::Code()) {
        forms_.ShowMessage(shell_.PendingMessage, MESSAGE_ROW);
        shell_.PendingMessage = message::Code();
    }
    // Any other key that ends the editing starts it again at startField.
    while (true) {
        const FormEditResult result =
            forms_.EditForm(startField, FORM_ROWS, FORM_COLUMNS, hasHelp ? number : HELP_CONTEXT_NONE, true);
        if (result.key == key::F10 || result.key == key::ESC) return result.key;
    }
}

std::uint8_t Screens::Warn(int number) {
    // Screen numbers are negative. Zero means the caller has already drawn the screen, and
    // clearing the form here would wipe it.
    if (number < 0) {
        forms_.ClearForm(FIELD);
        DrawScreen(number);
    }
    console_.SetCursorShape(console::CursorKind::Hidden);
    while (true) {
        const std::uint8_t key = console_.ReadKey();
        // The local variable does not get in the way of the namespace key: before :: only
        // namespaces, types and templates are looked up.
        if (key == key::ENTER || key == key::ESC || key == key::F10) return key;
    }
}

std::uint8_t Screens::AskForDiskette(const std::string& text, bool again) {
    if (again) console_.Beep();
    forms_.ClearForm(FIELD);
    Centre(10, text, WARNING);
    DrawScreen(screen::CANCEL_OR_CONTINUE);
    console_.FlushKeyboard();
    // Warn gets 0 so that it just waits and leaves the text above on the screen.
    return Warn(0);
}

void Screens::ShowProblem(message::Code code) {
    // The flag is set below and not cleared here, so while it stays set later problems return at
    // once, without a screen or a wait.
    if (shell_.ProblemShown) return;
    shell_.ProblemShown = true;
    console_.SetCursorShape(console::CursorKind::Hidden);
    forms_.ClearForm(FIELD);
    DrawScreen(screen::PROBLEM);
    forms_.ShowMessage(code, 10);
    console_.FlushKeyboard();
    // Unlike Warn, this accepts Esc alone. The flush before it keeps an Esc typed earlier from
    // closing the screen unread.
    while (console_.ReadKey() != key::ESC) {}
}

}  // namespace shell
