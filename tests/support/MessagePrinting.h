#pragma once
// Message codes in test failures: their numbers and texts.
#include <ostream>

#include "message/Messages.h"

namespace message {

inline void PrintTo(const Code& code, std::ostream* out) { *out << code.number() << " \"" << Text(code) << '"'; }
inline void PrintTo(FileState state, std::ostream* out) { PrintTo(Code(state), out); }

}  // namespace message
