/*
 * Forwards a mode's errors and sheet reads to parts Mode.h only forward-declares.
 */
#include "design/Mode.h"

#include "design/ModeParts.h"

namespace design {

void Mode::Error(const std::string& text) { parts_.message.error(text); }

const model::Worksheet& Mode::Sheet() const { return parts_.model.sheet; }

}  // namespace design
