// setup's two readers of outside files: the program file's block (first byte 0) and the printer
// information file (first byte 1). Neither may crash or read outside its input, whatever it holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "setup/PrinterInfo.h"
#include "setup/ProgramFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (data[0] % 2 == 0) {
        std::vector<std::uint8_t> file = bytes;
        setup::PatchFields(file, {{3, {5, 'L', 'P', 'T', '2', ':'}}, {9, {1}}, {7, std::vector<std::uint8_t>(512, 7)}});
        if (file.size() != bytes.size()) __builtin_trap();  // a program file never changes its length
        return 0;
    }
    const auto info = setup::ReadPrinterInfo(bytes);
    if (!info) return 0;
    for (std::size_t index = 0; index < info->printers.size(); ++index) setup::DescriptionOf(*info, index);
    return 0;
}
