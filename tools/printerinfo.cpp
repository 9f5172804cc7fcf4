// printerinfo: turns the readable list of printers (data/printers/printers.txt) into the printer
// information file setup reads, printers.lc.
//
//   printerinfo SOURCE.txt printers.lc
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "setup/PrinterInfo.h"

// Returns 2 for wrong usage and 1 for a failure. The output is opened only once the source has
// parsed, so a faulty list leaves an existing file untouched.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: printerinfo SOURCE.txt printers.lc\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a failed open as well. An empty source sets the failure on text, not on in, and so
    // goes on to the parser.
    if (!in) {
        std::cerr << "printerinfo: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string error;
    const auto printers = setup::ParsePrinterSource(text.str(), error);
    if (!printers) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    const std::vector<std::uint8_t> bytes = setup::EncodePrinterInfo(*printers);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so the check below also sees late write errors such as a full
    // disk.
    out.close();
    if (!out) {
        std::cerr << "printerinfo: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
