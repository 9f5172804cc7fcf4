#pragma once
// The message table: every message has a signed 16-bit number. Negative numbers are the
// program's own messages, small positive numbers the file states; any other number is shown as
// "I/O ERROR " and the number.
#include <array>
#include <cstdint>
#include <string>

namespace shell {

namespace msg {
inline constexpr std::int16_t NONE = 0;
inline constexpr std::int16_t INTERNAL_ERROR = 15;
inline constexpr std::int16_t INVALID_SELECTION = -1;
inline constexpr std::int16_t PRINTER_NOT_READY = -3;
inline constexpr std::int16_t HELP_NOT_AVAILABLE = -115;
inline constexpr std::int16_t NOT_ENOUGH_MEMORY = -117;
inline constexpr std::int16_t CREATE_SPREADSHEET_FIRST = -122;
inline constexpr std::int16_t TYPE_MAIN_MENU_CHOICE = -125;
inline constexpr std::int16_t TYPE_1_TO_5 = -126;
inline constexpr std::int16_t TYPE_1_TO_3 = -127;
inline constexpr std::int16_t TYPE_1_OR_2 = -128;
}  // namespace msg

std::string MessageText(std::int16_t number);

// The texts that name keys. They are stored with placeholders (byte 176 and a key code) and
// expanded once at start-up with the key names of the console.
enum class PromptText {
    StopPrinting,
    CancelOperation,
    ContinuePrinting,
    Continue,
    TypeCalculation,
    TypeTargetValue,
    MoveToSolveFor,
    ShowEntireSheet,
};

class PromptTexts {
public:
    PromptTexts();
    void ExpandPlaceholders();
    const std::string& operator[](PromptText which) const { return texts_[static_cast<int>(which)]; }

private:
    std::array<std::string, 8> texts_;
};

// Replace each placeholder (176 followed by a key code) by the name of that key.
std::string ExpandPlaceholders(const std::string& text);

}  // namespace shell
