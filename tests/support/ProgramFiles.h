#pragma once
// Program files for setup's tests: reading one whole (they are large, and the sanitizers make
// reading them a character at a time slow), and a DOS-format program to patch.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "console/ConfigBlock.h"

namespace testing_support {

inline std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes(std::size_t(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// The configuration block of a program file, from where it was found.
inline console::ConfigImage ImageAt(const std::vector<std::uint8_t>& file, std::size_t offset) {
    console::ConfigImage image{};
    std::copy_n(file.begin() + std::ptrdiff_t(offset), image.size(), image.begin());
    return image;
}

// A program file of the DOS format: a 64-byte header, then the load image with the program's
// shipped block at its byte 20, given the variant byte asked for.
inline std::vector<std::uint8_t> DosProgram(std::uint8_t variant = 3) {
    constexpr std::size_t IMAGE = 64, BLOCK = IMAGE + 20;
    const console::ConfigImage block = console::ShippedConfigImage();
    std::vector<std::uint8_t> file(BLOCK + block.size() + 300, 0x90);
    std::fill_n(file.begin(), BLOCK, 0);
    file[0] = 'M';
    file[1] = 'Z';
    file[8] = IMAGE / 16;  // the header's size in 16-byte paragraphs
    std::copy(block.begin(), block.end(), file.begin() + BLOCK);
    file[BLOCK + console::CONFIG_VARIANT_POSITION] = variant;
    return file;
}

}  // namespace testing_support
