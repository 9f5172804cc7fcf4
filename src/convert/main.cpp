// tabuconv: converts spreadsheet, DIF, SYLK and CSV files into one another from the command line.
#include <cstdio>

#include <string>
#include <vector>

#include "convert/CommandLine.h"

namespace {

// Up to a little past what any sheet comes from, which the command line then refuses.
bool ReadAll(std::FILE* stream, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t ENOUGH = (std::size_t(256) << 20) + 1;
    std::uint8_t buffer[1 << 16];
    for (std::size_t got; bytes.size() < ENOUGH && (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return std::ferror(stream) == 0;
}

// The flush belongs to the result: fwrite may only fill the buffer, and a full disk can show first
// when it empties.
bool WriteAll(std::FILE* stream, const std::vector<std::uint8_t>& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const convert::ConverterIo io{
        [](std::vector<std::uint8_t>& bytes) { return ReadAll(stdin, bytes); },
        [](const std::vector<std::uint8_t>& bytes) { return WriteAll(stdout, bytes); },
        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); },
    };
    return convert::RunConverter(arguments, io);
}
