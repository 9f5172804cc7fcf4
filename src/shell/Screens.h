#pragma once
// The numbered screens of the program (menus, warnings, progress and problem screens), the menu
// routine and the warning and problem screens built on them.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/Forms.h"
#include "shell/PromptTexts.h"
#include "shell/ShellState.h"

namespace shell {

namespace screen {
inline constexpr int MAIN_MENU = -3;
inline constexpr int PROBLEM = -4;
inline constexpr int PRINT_OPTIONS = -5;
inline constexpr int CLEAR_MENU = -6;
inline constexpr int GET_MENU = -8;
inline constexpr int SAVE_MENU = -9;
inline constexpr int WORKING_COPY_CLEARED = -21;
inline constexpr int VALUES_CLEARED = -22;
inline constexpr int FILE_OVERWRITTEN = -23;
inline constexpr int PRESS_ENTER = -27;
inline constexpr int POSITION_PAPER = -39;
inline constexpr int PRINTING = -40;
inline constexpr int NEW_PAGE = -41;
inline constexpr int EXIT_UNSAVED = -42;
inline constexpr int WORKING_COPY_OVERWRITTEN = -43;
inline constexpr int FILE_REMOVED = -44;
inline constexpr int WARNING_TITLE = -45;
inline constexpr int CANCEL_OR_CONTINUE = -46;
inline constexpr int CONSOLIDATE = -51;
inline constexpr int SAVING_SPREADSHEET = -52;
inline constexpr int PRINTING_PAUSED = -54;
inline constexpr int FORMS_FOUND = -55;
inline constexpr int READING_FORMS = -56;
inline constexpr int PRINTER_NOT_READY = -58;
inline constexpr int SAVING_DIF = -59;
inline constexpr int SAVING_SYLK = -60;
}  // namespace screen

// What the Print Options screen shows, as its owner fills it in before the screen is drawn.
struct PrintOptionsScreen {
    std::vector<std::string> viewNames;
    std::string headingLine1;
    std::string headingLine2;
    std::string viewToPrint;
    bool printFormulas = false;
    bool printVariables = false;
    bool printPageNumbers = false;
    std::string printTo;
    bool pauseBetweenPages = false;
    int linesPerPage = 0;
    int pageWidth = 0;
    std::string controlCodesOn;
    std::string controlCodesOff;
};

class Screens {
public:
    Screens(Forms& forms, ShellState& shell, const PromptTexts& prompts)
        : forms_(forms), console_(forms.Console()), shell_(shell), prompts_(prompts) {}

    void SetPrintOptionsScreen(PrintOptionsScreen content) { printOptions_ = std::move(content); }

    void DrawScreen(int number);
    std::uint8_t MenuSelect(int number, int startField, bool draw);
    // Draws a menu screen afresh with its legend (after help pages covered it).
    void DrawMenu(int number);
    std::uint8_t Warn(int number);
    // A diskette to put in: the text on row 10, then how to cancel or continue; the second and
    // later times with a beep. Returns Esc, Enter or F10.
    std::uint8_t AskForDiskette(const std::string& text, bool again);
    void ShowProblem(message::Code code);

private:
    void DrawWarning(int row, const std::string& text);
    void DrawMenuBlock(int firstRow, int rowStep, const std::vector<std::string>& items);
    // Labels sharing one column; returns that column.
    int DrawPrompts(const std::vector<std::pair<int, std::string>>& prompts);
    void DrawFileMenu(int titleRow, const std::string& title, int firstItemRow, const std::vector<std::string>& items);
    void DrawPrintOptions();
    void Centre(int row, const std::string& text, int attribute);
    void SetMenuLegend(int number);

    Forms& forms_;
    console::Console& console_;
    ShellState& shell_;
    const PromptTexts& prompts_;
    PrintOptionsScreen printOptions_;
};

}  // namespace shell
