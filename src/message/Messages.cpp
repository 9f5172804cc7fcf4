/*
 * Turns a code into the text for the user by searching one table, which holds file states and
 * program messages alike. A code without a row still gets a text, built from its number.
 */
#include "message/Messages.h"

namespace message {
namespace {

// The text points to a string literal, which lives as long as the program, so nothing here is
// owned or freed.
struct Entry {
    Code code;
    const char* text;
};

// The search takes the first row whose code matches, so a second row for the same code would never
// be reached. Different codes may share a text, as BadName and NotAFile do. Texts are returned
// exactly as written, with nothing filled in.
constexpr Entry MESSAGES[] = {
    {FileState::BadName, "Bad file name"},
    {FileState::NotAFile, "Bad file name"},
    {FileState::DiskFull, "Disk is full"},
    {FileState::WriteProtected, "Diskette is write-protected"},
    {FileState::NotFound, "Cannot find file"},
    {FileState::AccessDenied, "Access denied"},
    {FileState::NotReady, "Drive is not ready"},
    {FileState::DirectoryFull, "Directory is full"},
    {FileState::CloseFailed, "Disk has been changed"},
    {FileState::TransferError, "Internal Error"},
    {Message::InvalidSelection, "Invalid selection. Please re-enter"},
    {Message::PrinterNotReady, "Printer is not ready"},
    {Message::FileMaximumSize, "File is maximum size"},
    {Message::CannotPrintToScreen, "Cannot print to the screen"},
    {Message::EnterOneRow, "Enter one R or many RVs, but not both"},
    {Message::EnterRowOnSpec, "Enter R on tabu spec"},
    {Message::EnterColumnOnSpec, "Enter C on tabu spec"},
    {Message::EnterVariableOnSpec, "Enter V on tabu spec"},
    {Message::EnterOneColumn, "Enter one C or many CVs, but not both"},
    {Message::PageWidthTooNarrow, "Page width is not wide enough"},
    {Message::NotASpreadsheet, "Not an OXU Tabulor spreadsheet"},
    {Message::NotACardinorFile, "Not an OXU Cardinor file"},
    {Message::ViewNotDefined, "View is not defined"},
    {Message::NotDif, "File is not in DIF"},
    {Message::NotSylk, "File is not in SYLK format"},
    {Message::HelpNotAvailable, "Help is not available here"},
    {Message::NotADevice, "Not a valid device name"},
    {Message::NotEnoughMemory, "Not enough memory available"},
    {Message::MaximumPageWidth, "Maximum page width is 240"},
    {Message::PageTooShort, "Page length is not long enough"},
    {Message::CreateSpreadsheetFirst, "Create a spreadsheet first"},
    {Message::InvalidDate, "Invalid date specification"},
    {Message::WrongVersion, "Not an OXU Tabulor spreadsheet"},
    {Message::TypeMainMenuChoice, "Type 1, 2, 3, 4, 5, 6, or 9"},
    {Message::Type1To5, "Type 1, 2, 3, 4, or 5"},
    {Message::Type1To3, "Type 1, 2, or 3"},
    {Message::Type1Or2, "Type 1 or 2"},
    {Message::SevenPlacesAtMost, "You may only show 7 decimal places"},
    {Message::NotXlsx, "File is not an XLSX workbook"},
    {Message::WorkbookTooLarge, "Workbook is too large to read"},
    {Message::TemporaryFolderUnusable, "Cannot write in the temporary folder (TMPDIR)"},
    {Message::FileIsEmpty, "File is empty"},
    {Message::SavedAsCsv, "Saved as CSV: values and headings, not formulas, formats or views"},
    {Message::WorkbookEncrypted, "Workbook is protected by a password"},
    {Message::FileTooLarge, "File is larger than any sheet could come from"},
    {Message::NoSuchWorksheet, "Workbook has no sheet of that name or number"},
    {Message::SavedAsXlsx, "Saved as an XLSX workbook: its formulas go on computing, views are not kept"},
    {Message::NotOds, "File is not an ODS document"},
    {Message::SavedAsOds, "Saved as an ODS document: its formulas go on computing, views are not kept"},
};

}  // namespace

// The caller gets a string of its own, and the table stays unchanged. The search runs through the
// rows in order, and a code missing from the table raises no error: it falls through to the
// numbered text.
std::string Text(Code code) {
    for (const Entry& entry : MESSAGES)
        if (entry.code == code) return entry.text;
    // The cast makes the number unsigned with 16 bits, so it prints as 0 to 65535: 5 gives "I/O
    // ERROR 5", and -1 would give "I/O ERROR 65535".
    return "I/O ERROR " + std::to_string(static_cast<std::uint16_t>(code.number()));
}

}  // namespace message
