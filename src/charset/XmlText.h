#pragma once
// Texts written into XML (ODS documents, SVG charts): the five marks XML gives a meaning escaped,
// and the control characters XML cannot hold (all but tab) left out.
#include <string>
#include <string_view>

namespace charset {

void AppendXmlEscaped(std::string& out, std::string_view utf8);

}  // namespace charset
