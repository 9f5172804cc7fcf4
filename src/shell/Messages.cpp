/*
 * Supplies the texts shown to the user: messages looked up by number, and prompts that name keys.
 * A prompt is first built with a two-byte mark in place of each key name.
 * PromptTexts::ExpandPlaceholders later swaps the marks for names from console::KeyName, so until
 * it has run the stored prompts still hold raw marks.
 */
#include "shell/Messages.h"

#include "console/KeyCodes.h"
#include "console/KeyTables.h"

namespace shell {
namespace {

struct Message {
    std::int16_t number;
    const char* text;
};

// Each number occurs once, so the order of rows does not affect the lookup; two numbers may share
// a text, as 1 and 16 do.
constexpr Message MESSAGES[] = {
    {1, "Bad file name"},
    {16, "Bad file name"},
    {2, "Disk is full"},
    {3, "Diskette is write-protected"},
    {4, "Cannot find file"},
    {5, "Access denied"},
    {6, "Drive is not ready"},
    {13, "Directory is full"},
    {14, "Disk has been changed"},
    {15, "Internal Error"},
    {-1, "Invalid selection. Please re-enter"},
    {-3, "Printer is not ready"},
    {-5, "File is maximum size"},
    {-7, "Cannot print to the screen"},
    {-100, "Enter one R or many RVs, but not both"},
    {-101, "Enter R on tabu spec"},
    {-102, "Enter C on tabu spec"},
    {-103, "Enter V on tabu spec"},
    {-106, "Enter one C or many CVs, but not both"},
    {-108, "Page width is not wide enough"},
    {-109, "Not an OXU Tabulor spreadsheet"},
    {-110, "Not an OXU Cardinor file"},
    {-111, "View is not defined"},
    {-113, "File is not in DIF"},
    {-114, "File is not in SYLK format"},
    {-115, "Help is not available here"},
    {-116, "Not a valid device name"},
    {-117, "Not enough memory available"},
    {-118, "Maximum page width is 240"},
    {-119, "Page length is not long enough"},
    {-122, "Create a spreadsheet first"},
    {-123, "Invalid date specification"},
    {-124, "Not an OXU Tabulor spreadsheet"},
    {-125, "Type 1, 2, 3, 4, 5, 6, or 9"},
    {-126, "Type 1, 2, 3, 4, or 5"},
    {-127, "Type 1, 2, or 3"},
    {-128, "Type 1 or 2"},
    {-129, "You may only show 7 decimal places"},
};

// The braces list two characters: the marker byte 176, then the key code.
std::string Placeholder(std::uint8_t keyCode) { return {char(176), char(keyCode)}; }

}  // namespace

std::string MessageText(std::int16_t number) {
    for (const Message& message : MESSAGES)
        if (message.number == number) return message.text;
    // The number is printed unsigned, so an unlisted -2 reads "I/O ERROR 65534".
    return "I/O ERROR " + std::to_string(static_cast<std::uint16_t>(number));
}

std::string ExpandPlaceholders(const std::string& text) {
    std::string expanded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A marker in the last position has no key code after it and is copied as an ordinary
        // character.
        if (static_cast<std::uint8_t>(text[i]) == 176 && i + 1 < text.size()) {
            // The increment consumes the key code, so it is neither copied nor taken for a marker
            // itself.
            expanded += console::KeyName(static_cast<std::uint8_t>(text[++i]));
        } else {
            expanded += text[i];
        }
    }
    return expanded;
}

PromptTexts::PromptTexts()
    : texts_{
          "Press " + Placeholder(key::ESC) + " to stop printing and return to Main Menu",
          "Press " + Placeholder(key::ESC) + " to cancel this operation",
          "Press " + Placeholder(key::ENTER_SYMBOL) + " to continue printing",
          "Press " + Placeholder(key::ENTER_SYMBOL) + " to continue",
          "Type a calculation, then press " + Placeholder(key::ENTER_SYMBOL),
          "Type a target value, then press " + Placeholder(key::F10),
          "Move to the value to solve for, then press " + Placeholder(key::F10),
          "To show entire spreadsheet, press " + Placeholder(key::F3),
      } {}

void PromptTexts::ExpandPlaceholders() {
    // The shell:: qualifier is needed because the plain name would find this member, which takes
    // no argument.
    for (std::string& text : texts_) text = shell::ExpandPlaceholders(text);
}

}  // namespace shell
