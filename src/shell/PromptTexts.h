#pragma once
// The prompt texts that name keys. The numbered messages and their texts are in message/.
#include <array>
#include <cstdint>
#include <string>

namespace shell {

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
