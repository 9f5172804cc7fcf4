/*
 * Gives numbered outcomes a typed name and carries them as a Code, a 16-bit value that a Message
 * or a FileState turns into without a cast. A Code tests false when its number is zero, and Text
 * turns it into the words to show. The strings of the inner namespace stand apart from this: they
 * are plain C strings used directly, some as whole lines and some as beginnings to be completed.
 * DESIGN_EDIT_TEXTS lists strings by name, so a constant added to the namespace enters that list
 * only when it is written there too.
 */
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
    // Has to stay 0: a Code tests false for zero alone, and a default Code() equals this state.
    Ok = 0,
    BadName = 1,
    DiskFull = 2,
    WriteProtected = 3,
    NotFound = 4,
    AccessDenied = 5,
    NotReady = 6,
    EndOfFile = 7,
    // The numbers jump from 7 to 13. Those between have no name here, but a Code can still hold
    // them through its explicit constructor; by the rule at the top, 9 then shows as "I/O ERROR
    // 9".
    DirectoryFull = 13,
    CloseFailed = 14,
    TransferError = 15,
    NotAFile = 16,
    // Negative, unlike the other states, and the same number as Message::InvalidSelection. A Code
    // keeps only the number, so the two compare equal once converted; whoever has to tell a
    // cancelled prompt apart tests the FileState before it becomes a Code.
    Cancelled = -1,  // the user gave up at a prompt: nothing to show
};

// The program's numbered messages.
enum class Message : std::int16_t {
    // Each number is written out, so adding, removing or moving an enumerator leaves the numbers
    // of the others as they are. The gaps in the sequence do no harm; a number used twice would
    // make two messages indistinguishable in a Code.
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
    // Keeps a number of its own although its text is shared, so a caller can recognise this case
    // by its Code where comparing the shown strings could not.
    WrongVersion = -124,  // shown as "Not an OXU Tabulor spreadsheet" too
    TypeMainMenuChoice = -125,
    Type1To5 = -126,
    Type1To3 = -127,
    Type1Or2 = -128,
    SevenPlacesAtMost = -129,
    NotXlsx = -130,
    WorkbookTooLarge = -131,
    TemporaryFolderUnusable = -132,
    FileIsEmpty = -133,
    SavedAsCsv = -134,
    SavedAsXlsx = -135,
    WorkbookEncrypted = -136,
    FileTooLarge = -137,
    NoSuchWorksheet = -138,
    NotOds = -139,
    SavedAsOds = -140,
};

// The number a message is shown by: a Message, a FileState, or any other number. Zero is no
// message at all (success).
class Code {
public:
    // Holds zero, so a function that returns a Code can report success with "return {}".
    constexpr Code() = default;
    // Implicit on purpose of use: where a Code is expected, Message::NotXlsx can be given as it
    // stands and arrives as -130. Both enums have std::int16_t beneath them, so the cast loses
    // nothing.
    constexpr Code(Message message) : number_(static_cast<std::int16_t>(message)) {}  // NOLINT: a message is a code
    constexpr Code(FileState state) : number_(static_cast<std::int16_t>(state)) {}    // NOLINT: so is a state
    // Explicit, so that a stray integer does not turn into a message unnoticed. The argument is
    // narrowed to 16 bits before it gets here: Code(70000) holds 70000 - 65536 = 4464, while
    // Code{70000} does not compile.
    constexpr explicit Code(std::int16_t number) : number_(number) {}

    // The number alone, with no trace of which enum it came from: 7 may have been
    // FileState::EndOfFile or a raw 7.
    constexpr std::int16_t number() const { return number_; }
    // True means that there is a number, not that something failed: SavedAsXlsx, -135, tests true
    // just as DiskFull, 2, does. Being explicit, it works in conditions but keeps a Code from
    // slipping into arithmetic as 0 or 1.
    constexpr explicit operator bool() const { return number_ != 0; }
    // Compares the numbers. Because the enums convert implicitly, "code == FileState::NotFound"
    // works without naming Code, and != follows from this operator.
    constexpr bool operator==(const Code&) const = default;

private:
    std::int16_t number_ = 0;
};

// Takes a Code, so both enums can be passed directly, as in Text(Message::NotDif), but a bare
// number has to be wrapped first: Text(Code(number)). The string is returned by value and belongs
// to the caller.
std::string Text(Code code);

// The texts of Design/Edit's message line, which have no number: errors, warnings and progress.
namespace text {
// The blank at the end belongs to the text: it separates whatever is appended. Trimming it would
// run the two together. These are pointers, so == between two of them compares addresses; to
// compare the wording, make a std::string_view of one side.
inline constexpr const char* UNKNOWN_REFERENCE = "Unknown reference in formula ";
inline constexpr const char* UNDONE = "Undone: ";  // followed by what was undone
inline constexpr const char* NOT_A_PLACE = "Name a cell by its two headings (Sales IN Jan) or a variable";
inline constexpr const char* UNTYPABLE = "Cannot type that character: the program has those of code page 437";
// A beginning like UNDONE, with the blank after the colon already in it.
inline constexpr const char* REDONE = "Redone: ";
inline constexpr const char* HEADING_USED_TOO_OFTEN = "Variable or heading used too many times";
// Ends in a blank as UNKNOWN_REFERENCE does, ready for a name to follow.
inline constexpr const char* AMBIGUOUS_HEADING = "Ambiguous heading in formula ";
inline constexpr const char* CALCULATOR_NOT_HERE = "Calculator does not work here";
inline constexpr const char* CANNOT_CHANGE_IN_VIEW = "Cannot change this in a view";
inline constexpr const char* NO_MORE_HEADING_LINES = "Cannot insert more column headings";
inline constexpr const char* NO_MORE_ROWS = "Cannot insert more rows";
inline constexpr const char* NO_MORE_COLUMNS = "Cannot insert more columns";
inline constexpr const char* NO_MORE_VARIABLES = "Cannot insert more variables";
inline constexpr const char* NO_COMMENTS_HERE = "Cannot type comments here";
inline constexpr const char* NO_COMMENTS_IN_VIEW = "Cannot type comments in a view";
inline constexpr const char* CHANGE_DASHES_IN_HEADINGS = "Change dashes in row headings region";
// The limit is spelled out in the words and tied to no constant, so a change of the width rule
// needs this text changed by hand. The same goes for the other texts here that name a number, such
// as 25 columns, 5 start values or 4 views.
inline constexpr const char* COLUMNS_AT_LEAST_3 = "Columns are at least 3 characters wide";
inline constexpr const char* COLUMNS_AT_MOST_25 = "Columns are at most 25 characters wide";
inline constexpr const char* GROUP_OF_25_COLUMNS = "Column group can only have 25 columns";
inline constexpr const char* ENTER_VIEW_NAME = "Enter view name";
inline constexpr const char* ERROR_IN_FORMULA = "Error in formula";
inline constexpr const char* OWN_HEADING = "Formula cannot use its own heading";
inline constexpr const char* GETTING_FORMULA = "Getting formula ";
inline constexpr const char* KEYWORD_INCOMPLETE = "Keyword is incomplete";
inline constexpr const char* MOVE_THEN_REUSE = "Move cursor to new location, then use Reuse function.";
inline constexpr const char* NO_EXACT_MATCH = "No exact match found: the last value tried is kept";
inline constexpr const char* NOT_RELATED_TO_TARGET = "Not related to target cell";
inline constexpr const char* NO_SOLUTION = "No solution found: the value is put back as it was";
inline constexpr const char* NOTHING_TO_REUSE = "Nothing deleted or copied yet";
inline constexpr const char* ODD_QUOTATION_MARKS = "Odd number of quotation marks";
inline constexpr const char* FIVE_START_VALUES = "Only 5 start values are allowed";
inline constexpr const char* ONE_CLAUSE = "Only one FOR or EXCEPT in a formula";
inline constexpr const char* NO_OPERATORS_IN_VALUES = "Operators not allowed in values";
inline constexpr const char* PARENTHESES_INCORRECT = "Parentheses used incorrectly";
inline constexpr const char* PLEASE_WAIT = "Please wait...";
// Another text that ends in a blank, to be completed by what it refers to.
inline constexpr const char* POSSIBLY_CIRCULAR = "Possible circular formulas involving ";
inline constexpr const char* QUICK_ENTRY_NOT_HERE = "Quick Entry does not work here";
inline constexpr const char* RECALCULATING = "Recalculating";
inline constexpr const char* NOT_HERE = "Selected function does not work here";
inline constexpr const char* TARGET_CANNOT_SOLVE = "Target cannot solve for this value";
inline constexpr const char* TARGET_NOT_ON_VALUE = "Target does not work on this value";
inline constexpr const char* TARGETTING = "Targetting - Press any key to cancel";
inline constexpr const char* VIEW_REMOVED = "The view has been removed";
inline constexpr const char* NOT_IN_VIEW = "This function does not work in a view";
inline constexpr const char* LAST_COLUMN = "This is last column";
inline constexpr const char* LAST_ROW = "This is last row";
inline constexpr const char* LAST_VARIABLE = "This is last variable";
inline constexpr const char* MAXIMUM_LENGTH = "This is maximum length";
inline constexpr const char* DELETE_HEADINGS_WITH_F6 = "To delete these headings, use F6";
inline constexpr const char* TOO_MANY_OPERATORS = "Too many operators in formula";
inline constexpr const char* TOO_MANY_PARENTHESES = "Too many parentheses";
inline constexpr const char* TYPE_FIRST_ENTRY = "Type first entry and move to next row or column";
inline constexpr const char* NUMBERS_AND_OPERATORS_ONLY = "Use only numbers and operators";
inline constexpr const char* VIEWS_NEED_ROW_AND_COLUMN = "Views need at least 1 row and column";
inline constexpr const char* FOUR_VIEWS = "You can define only 4 views";
inline constexpr const char* SCREEN_FULL = "Your screen is full";
// Stops at the colon with no blank, unlike "Undone: ": text placed directly after it would touch
// the colon.
inline constexpr const char* FIND_PROMPT = "Find:";
inline constexpr const char* FIND_WRAPPED = "Search went on from the top";
inline constexpr const char* FIND_NOT_FOUND = "Text not found";
inline constexpr const char* GO_TO_PROMPT = "Go to:";
// The letters offered are part of the wording, so this text and the code that reads the answer
// have to be changed together. The same holds for the Y/N of the next question.
inline constexpr const char* SORT_QUESTION = "Sort Ascending or Descending (A/D):";
inline constexpr const char* SORT_WALKING_WARNING = "Formulas walk down the rows: sort anyway (Y/N)?";
inline constexpr const char* SORT_NOT_HERE = "Sort works on a cell or a row heading";
inline constexpr const char* CHART_NOT_HERE = "Chart works on a row or a column with a heading";
inline constexpr const char* CHART_SAVED = "Chart saved as ";                 // followed by the file's name
inline constexpr const char* CHART_NOT_SAVED = "Cannot write the chart to ";  // likewise
inline constexpr const char* CHART_NOT_PRINTED = "Printing is not at hand here";
inline constexpr const char* SORT_REGROUPS = "Sorting would put rows under other headings: indent them first";
}  // namespace text

// Every one of them, for the manual's list of messages to be checked against.
inline constexpr const char* DESIGN_EDIT_TEXTS[] = {
    text::UNKNOWN_REFERENCE,
    text::FIND_PROMPT,
    text::FIND_WRAPPED,
    text::FIND_NOT_FOUND,
    text::GO_TO_PROMPT,
    text::SORT_QUESTION,
    text::SORT_WALKING_WARNING,
    text::SORT_NOT_HERE,
    text::SORT_REGROUPS,
    text::CHART_NOT_HERE,
    text::CHART_SAVED,
    text::CHART_NOT_SAVED,
    text::CHART_NOT_PRINTED,
    text::UNTYPABLE,
    text::UNDONE,
    text::REDONE,
    text::HEADING_USED_TOO_OFTEN,
    text::AMBIGUOUS_HEADING,
    text::CALCULATOR_NOT_HERE,
    text::CANNOT_CHANGE_IN_VIEW,
    text::NO_MORE_HEADING_LINES,
    text::NO_MORE_ROWS,
    text::NO_MORE_COLUMNS,
    text::NO_MORE_VARIABLES,
    text::NO_COMMENTS_HERE,
    text::NO_COMMENTS_IN_VIEW,
    text::CHANGE_DASHES_IN_HEADINGS,
    text::COLUMNS_AT_LEAST_3,
    text::COLUMNS_AT_MOST_25,
    text::GROUP_OF_25_COLUMNS,
    text::ENTER_VIEW_NAME,
    text::ERROR_IN_FORMULA,
    text::OWN_HEADING,
    text::GETTING_FORMULA,
    text::KEYWORD_INCOMPLETE,
    text::MOVE_THEN_REUSE,
    text::NO_EXACT_MATCH,
    text::NOT_RELATED_TO_TARGET,
    text::NO_SOLUTION,
    text::NOTHING_TO_REUSE,
    text::ODD_QUOTATION_MARKS,
    text::FIVE_START_VALUES,
    text::ONE_CLAUSE,
    text::NO_OPERATORS_IN_VALUES,
    text::PARENTHESES_INCORRECT,
    text::PLEASE_WAIT,
    text::POSSIBLY_CIRCULAR,
    text::QUICK_ENTRY_NOT_HERE,
    text::RECALCULATING,
    text::NOT_HERE,
    text::TARGET_CANNOT_SOLVE,
    text::TARGET_NOT_ON_VALUE,
    text::TARGETTING,
    text::VIEW_REMOVED,
    text::NOT_IN_VIEW,
    text::LAST_COLUMN,
    text::LAST_ROW,
    text::LAST_VARIABLE,
    text::MAXIMUM_LENGTH,
    text::DELETE_HEADINGS_WITH_F6,
    text::TOO_MANY_OPERATORS,
    text::TOO_MANY_PARENTHESES,
    text::TYPE_FIRST_ENTRY,
    text::NUMBERS_AND_OPERATORS_ONLY,
    text::VIEWS_NEED_ROW_AND_COLUMN,
    text::FOUR_VIEWS,
    text::SCREEN_FULL,
};

}  // namespace message
