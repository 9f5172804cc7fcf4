#pragma once
// Turning BIOS keystrokes into internal key codes, and the names of keys shown in texts.
#include <cstdint>
#include <string>

#include "platform/Terminal.h"

namespace console {

std::uint8_t InternalKeyCode(platform::KeyStroke stroke);
// The name of a key as texts show it, or an empty text for keys without a name.
std::string KeyName(std::uint8_t code);

}  // namespace console
