// helppage: turns the readable source of a help page (UTF-8 text, at most 25 lines of at most 80
// characters, frames drawn with box characters) into the 2000-byte screen image the program
// shows: characters in code page 437, box characters as the program's line-drawing codes.
//
//   helppage SOURCE.txt PAGE.HLP
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "console/DisplayTables.h"
#include "charset/CodePage437.h"

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;

// Decodes one line of UTF-8 into page bytes; false with a message for what cannot be shown.
bool ConvertLine(const std::string& utf8, std::string& bytes, std::string& problem) {
    std::string decoded;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        const std::string one = utf8.substr(i, std::size_t(extra) + 1);
        i += std::size_t(extra) + 1;
        const std::string cp437 = charset::Cp437FromUtf8(one);
        if (cp437.size() != 1) {
            problem = "a character that code page 437 lacks: " + one;
            return false;
        }
        auto code = static_cast<std::uint8_t>(cp437[0]);
        if (code < 32) {
            problem = "a control character";
            return false;
        }
        if (code >= 176) {
            const int internal = console::InternalCodeShowing(code);
            if (internal < 0) {
                problem = "a character the program cannot show: " + one;
                return false;
            }
            code = std::uint8_t(internal);
        }
        decoded += char(code);
    }
    if (int(decoded.size()) > COLUMNS) {
        problem = "a line longer than 80 characters";
        return false;
    }
    bytes = decoded + std::string(std::size_t(COLUMNS) - decoded.size(), ' ');
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: helppage SOURCE.txt PAGE.HLP\n";
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::cerr << "helppage: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string page;
    std::string line;
    int number = 0;
    while (std::getline(source, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number > ROWS) {
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            std::cerr << argv[1] << ":" << number << ": more than 25 lines\n";
            return 1;
        }
        std::string bytes;
        std::string problem;
        if (!ConvertLine(line, bytes, problem)) {
            std::cerr << argv[1] << ":" << number << ": " << problem << "\n";
            return 1;
        }
        page += bytes;
    }
    page.resize(std::size_t(COLUMNS * ROWS), ' ');
    std::ofstream out(argv[2], std::ios::binary);
    out.write(page.data(), std::streamsize(page.size()));
    return out ? 0 : 1;
}
