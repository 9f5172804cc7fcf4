#pragma once
// The lines of a text whose lines end in CR LF, as the exchange files and CSV files are written.
#include <string>
#include <vector>

namespace testing_support {

// The lines before the last CR LF; `rest`, when given, gets what follows it.
inline std::vector<std::string> CrLfLines(const std::string& text, std::string* rest = nullptr) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    if (rest != nullptr) *rest = text.substr(at);
    return lines;
}

}  // namespace testing_support
