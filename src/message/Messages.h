#pragma once
// Every numbered message of the program and every state of the file layer, with their texts, in
// one place below all the layers that show or report them. A message is shown by its number:
// negative numbers are the program's own messages, small positive numbers the file states, and
// any other number shows as "I/O ERROR " and the number.
#include <cstdint>
#include <string>

namespace message {

// What the file layer's record holds after each operation.
enum class FileState : std::int16_t {
    Ok = 0,
    BadName = 1,
    DiskFull = 2,
    WriteProtected = 3,
    NotFound = 4,
    AccessDenied = 5,
    NotReady = 6,
    EndOfFile = 7,
    DirectoryFull = 13,
    CloseFailed = 14,
    TransferError = 15,
    NotAFile = 16,
    Cancelled = -1,  // the user gave up at a prompt: nothing to show
};

// The program's numbered messages.
enum class Message : std::int16_t {
    InvalidSelection = -1,
    PrinterNotReady = -3,
    FileMaximumSize = -5,
    CannotPrintToScreen = -7,
    EnterOneRow = -100,
    EnterRowOnSpec = -101,
    EnterColumnOnSpec = -102,
    EnterVariableOnSpec = -103,
    EnterOneColumn = -106,
    PageWidthTooNarrow = -108,
    NotASpreadsheet = -109,
    NotACardinorFile = -110,
    ViewNotDefined = -111,
    NotDif = -113,
    NotSylk = -114,
    HelpNotAvailable = -115,
    NotADevice = -116,
    NotEnoughMemory = -117,
    MaximumPageWidth = -118,
    PageTooShort = -119,
    CreateSpreadsheetFirst = -122,
    InvalidDate = -123,
    WrongVersion = -124,  // shown as "Not an OXU Tabulor spreadsheet" too
    TypeMainMenuChoice = -125,
    Type1To5 = -126,
    Type1To3 = -127,
    Type1Or2 = -128,
    SevenPlacesAtMost = -129,
};

// The number a message is shown by: a Message, a FileState, or any other number. Zero is no
// message at all (success).
class Code {
public:
    constexpr Code() = default;
    constexpr Code(Message message) : number_(static_cast<std::int16_t>(message)) {}  // NOLINT: a message is a code
    constexpr Code(FileState state) : number_(static_cast<std::int16_t>(state)) {}    // NOLINT: so is a state
    constexpr explicit Code(std::int16_t number) : number_(number) {}

    constexpr std::int16_t number() const { return number_; }
    constexpr explicit operator bool() const { return number_ != 0; }
    constexpr bool operator==(const Code&) const = default;

private:
    std::int16_t number_ = 0;
};

std::string Text(Code code);

// Texts without a number that more than one layer shows.
namespace text {
inline constexpr const char* UNKNOWN_REFERENCE = "Unknown reference in formula ";
inline constexpr const char* HEADING_USED_TOO_OFTEN = "Variable or heading used too many times";
}  // namespace text

}  // namespace message
