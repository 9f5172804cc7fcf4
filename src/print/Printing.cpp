#include "print/Printing.h"

#include "console/KeyCodes.h"

namespace print {

using pages::ControlCodeBytes;
namespace {

using message::Message;
namespace screen = shell::screen;

// Field numbers on the form, counted from 1. They serve both to read a field and to put the user
// back in it after a refusal, so their order has to match the form's.
enum Field {
    HEADING_1 = 1,
    HEADING_2,
    VIEW,
    FORMULAS,
    VARIABLES,
    PAGE_NUMBERS,
    PRINT_TO,
    PAUSE,
    LINES,
    WIDTH,
    CODES_ON,
    CODES_OFF
};

std::string Trimmed(std::string_view text) { return std::string(model::Trim(text)); }

// "Y" or "N" sets a yes/no option; any other answer leaves it as it was.
void TakeYesNo(const std::string& answer, bool& option) {
    // Only the first character counts, and only as a capital: "YES" sets the option, "y" leaves it
    // alone.
    const std::string text = Trimmed(answer);
    if (text.starts_with('Y')) option = true;
    if (text.starts_with('N')) option = false;
}

// Reads the digits and skips everything else, so "1a2" gives 12 and an empty text 0. The cap is
// applied at each digit, so a long entry cannot overflow: "99999" reaches 9999, then 32767. A
// minus counts only in front.
int SignedNumber(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    int number = 0;
    for (const char c : trimmed)
        if (c >= '0' && c <= '9') number = std::min(number * 10 + (c - '0'), 32767);
    return trimmed.starts_with('-') ? -number : number;
}

}  // namespace

void Printing::Run() {
    int field = 0;
    bool draw = true;
    while (true) {
        ShowOptions();
        if (screens_.MenuSelect(screen::PRINT_OPTIONS, field, draw) == key::ESC) return;
        draw = false;
        TakeFields();
        if (!shell_.SheetExists) {
            forms_.ShowMessage(Message::CreateSpreadsheetFirst, shell::MESSAGE_ROW);
            continue;
        }
        shell::FileRecord record;
        std::optional<PageLayout> layout;
        const PageLayout::Refusal refusal = Prepare(layout, record);
        if (refusal.message) {
            if (refusal.message == message::Code(message::FileState::Cancelled)) return;
            forms_.ShowMessage(refusal.message, shell::MESSAGE_ROW);
            field = refusal.field;
            continue;
        }
        Print(layout->Pages(), record);
        return;
    }
}

void Printing::ShowOptions() {
    shell::PrintOptionsScreen content;
    for (int v = 1; v <= sheet_.viewCount; ++v) content.viewNames.push_back(sheet_.views[std::size_t(v)].name());
    content.headingLine1 = options_.headingLine1;
    content.headingLine2 = options_.headingLine2;
    // Views count from 1. With 0, or a number beyond the views there are now, the name stays
    // blank.
    if (options_.viewToPrint >= 1 && options_.viewToPrint <= sheet_.viewCount)
        content.viewToPrint = sheet_.views[options_.viewToPrint].name();
    content.printFormulas = options_.printFormulas;
    content.printVariables = options_.printVariables;
    content.printPageNumbers = options_.printPageNumbers;
    content.printTo = options_.printTo;
    content.pauseBetweenPages = options_.pauseBetweenPages;
    content.linesPerPage = options_.linesPerPage;
    content.pageWidth = options_.pageWidth;
    content.controlCodesOn = options_.controlCodesOn;
    content.controlCodesOff = options_.controlCodesOff;
    screens_.SetPrintOptionsScreen(std::move(content));
}

// What the fields hold goes into the options record; the view is checked when printing starts.
void Printing::TakeFields() {
    options_.headingLine1 = Trimmed(forms_.ReadFieldText(HEADING_1, false)).substr(0, 80);
    options_.headingLine2 = Trimmed(forms_.ReadFieldText(HEADING_2, false)).substr(0, 80);
    TakeYesNo(forms_.ReadFieldText(FORMULAS, true), options_.printFormulas);
    TakeYesNo(forms_.ReadFieldText(VARIABLES, true), options_.printVariables);
    TakeYesNo(forms_.ReadFieldText(PAGE_NUMBERS, true), options_.printPageNumbers);
    options_.printTo = Trimmed(forms_.ReadFieldText(PRINT_TO, false)).substr(0, 80);
    TakeYesNo(forms_.ReadFieldText(PAUSE, true), options_.pauseBetweenPages);
    // A negative or blank entry becomes 0, and the cap in SignedNumber() keeps the value within 16
    // bits.
    options_.linesPerPage = std::int16_t(std::max(SignedNumber(forms_.ReadFieldText(LINES, false)), 0));
    options_.pageWidth = std::uint16_t(std::max(SignedNumber(forms_.ReadFieldText(WIDTH, false)), 0));
    options_.controlCodesOn = Trimmed(forms_.ReadFieldText(CODES_ON, false)).substr(0, 60);
    options_.controlCodesOff = Trimmed(forms_.ReadFieldText(CODES_OFF, false)).substr(0, 60);
}

PageLayout::Refusal Printing::Prepare(std::optional<PageLayout>& layout, shell::FileRecord& record) {
    PageSettings settings;
    for (const std::string* line : {&options_.headingLine1, &options_.headingLine2})
        if (!line->empty()) settings.headings.push_back(*line);
    const std::string viewName = Trimmed(forms_.ReadFieldText(VIEW, false));
    int view = 0;
    if (!viewName.empty()) {
        view = sheet_.findView(viewName);
        if (view > sheet_.viewCount) return {Message::ViewNotDefined, VIEW};
    }
    options_.viewToPrint = std::uint8_t(view);
    settings.formulas = options_.printFormulas;
    settings.variables = options_.printVariables;
    settings.pageNumbers = options_.printPageNumbers;
    settings.linesPerPage = options_.linesPerPage;
    settings.pageWidth = options_.pageWidth;
    if (!files_.OpenName(record, options_.printTo)) return {message::Code(record.State), PRINT_TO};
    if (record.Device == shell::device::SCREEN) return {Message::CannotPrintToScreen, PRINT_TO};
    layout.emplace(sheet_, settings, sheet_.displayOrderOf(view));  // only the view's rows and columns
    if (const PageLayout::Refusal refusal = layout->Check(); refusal.message) return refusal;
    if (record.Device != shell::device::FILE) {
        files_.DeviceReady(record);
        if (record.State != message::FileState::Ok) return {message::FileState::Cancelled, 0};
        return {};
    }
    if (!Overwrite(record)) return {message::FileState::Cancelled, 0};
    files_.CreateFile(record, true);
    if (record.State != message::FileState::Ok) {
        screens_.ShowProblem(record.State);
        return {message::FileState::Cancelled, 0};
    }
    return {};
}

void Printing::PrintText(const std::vector<std::string>& lines) {
    shell::FileRecord record;
    if (!files_.OpenName(record, options_.printTo)) return screens_.ShowProblem(record.State);
    if (record.Device == shell::device::SCREEN) return screens_.ShowProblem(Message::CannotPrintToScreen);
    if (record.Device != shell::device::FILE) {
        files_.DeviceReady(record);
        if (record.State != message::FileState::Ok) return;
    } else {
        if (!Overwrite(record)) return;
        files_.CreateFile(record, true);
        if (record.State != message::FileState::Ok) return screens_.ShowProblem(record.State);
    }
    Page page;
    page.lines = lines;
    Print({page}, record);
}

// An existing file is replaced only when the user agrees.
bool Printing::Overwrite(const shell::FileRecord& record) {
    if (record.FoundName.empty()) return true;
    const std::string name = shell_.WorkingCopyName;
    shell_.WorkingCopyName = options_.printTo;  // the warning names the file concerned
    // Keys typed ahead must not answer the warning.
    console_.FlushKeyboard();
    const bool agreed = screens_.Warn(screen::FILE_OVERWRITTEN) != key::ESC;
    // Put back whichever way the user answered.
    shell_.WorkingCopyName = name;
    return agreed;
}

void Printing::Print(const std::vector<Page>& pages, shell::FileRecord& record) {
    const bool device = record.Device != shell::device::FILE;
    bool halted = false;
    if (device) {
        files_.WriteBytes(record, ControlCodeBytes(options_.controlCodesOn), false);
        console_.FlushKeyboard();
        halted = screens_.Warn(screen::POSITION_PAPER) == key::ESC;
    }
    if (!halted) {
        forms_.ClearForm(console::attr::FIELD);
        screens_.DrawScreen(screen::PRINTING);
        console_.UpdateScreen();
        for (std::size_t p = 0; p < pages.size() && !halted; ++p) {
            if (!PrintPage(pages[p], record, halted)) break;
            if (device && options_.pauseBetweenPages && p + 1 < pages.size()) {
                console_.FlushKeyboard();
                halted = screens_.Warn(screen::NEW_PAGE) == key::ESC;
                if (!halted) screens_.DrawScreen(screen::PRINTING);
            }
        }
    }
    const bool failed = record.State != message::FileState::Ok;
    if (device) {
        record.State = message::FileState::Ok;
        files_.WriteBytes(record, ControlCodeBytes(options_.controlCodesOff), false);
        files_.CloseFile(record);  // the spooler prints the job when its pipe closes
        return;
    }
    if (halted || failed) {
        const message::FileState state = record.State;
        files_.DeleteFile(record);  // a halted print leaves no file
        if (failed && state != message::FileState::Cancelled) screens_.ShowProblem(state);
        return;
    }
    files_.CloseFile(record);
    if (record.State != message::FileState::Ok) screens_.ShowProblem(record.State);
}

// A device takes each line as it is made; a file takes the page in one write.
bool Printing::PrintPage(const Page& page, shell::FileRecord& record, bool& halted) {
    const bool device = record.Device != shell::device::FILE;
    std::string text;
    for (const std::string& line : page.lines) {
        // Looked at once a line, so a halt takes effect between lines. Keys other than ESC and the
        // space bar are read and dropped.
        if (console_.KeyWaiting()) {
            const std::uint8_t key = console_.ReadKey();
            if (key == key::ESC || (key == ' ' && !Continue())) {
                // For a file, the lines gathered so far are left unwritten; Print() deletes the
                // file after a halt.
                halted = true;
                return false;
            }
        }
        text.append(line).append("\r\n");
        if (!device) continue;
        files_.WriteBytes(record, text, true);
        text.clear();
        // Stops at the first line the device does not take, with `halted` left false.
        if (record.State != message::FileState::Ok) return false;
    }
    if (!device) files_.WriteBytes(record, text, true);
    return record.State == message::FileState::Ok;
}

// The space bar stops the printing until the user says whether to go on.
bool Printing::Continue() {
    console_.FlushKeyboard();
    if (screens_.Warn(screen::PRINTING_PAUSED) == key::ESC) return false;
    // The warning took over the screen, so the printing screen is drawn again before the lines go
    // on.
    forms_.ClearForm(console::attr::FIELD);
    screens_.DrawScreen(screen::PRINTING);
    console_.UpdateScreen();
    return true;
}

}  // namespace print
