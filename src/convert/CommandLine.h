#pragma once
// tabuconv's command line: the options, the files named on it, and the reports and exit status a
// script sees.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace convert {

namespace exit_status {
inline constexpr int OK = 0;
inline constexpr int FILE_PROBLEM = 1;  // a file that cannot be read or written
inline constexpr int USAGE = 2;
inline constexpr int FORMULA_PROBLEM = 3;  // --check found a formula that is wrong
inline constexpr int NO_SOLUTION = 4;      // --target found no input that gives the value
}  // namespace exit_status

// Where "-" reads and writes, and where reports go (one line each, without its line end).
struct ConverterIo {
    std::function<bool(std::vector<std::uint8_t>&)> readStandardInput;
    std::function<bool(const std::vector<std::uint8_t>&)> writeStandardOutput;
    std::function<void(const std::string&)> report;
};

// The arguments after the program's name; the exit status.
int RunConverter(const std::vector<std::string>& arguments, const ConverterIo& io);

}  // namespace convert
