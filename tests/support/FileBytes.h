#pragma once
// A whole file's bytes in one read: program files are large, and the sanitizers make reading
// them a character at a time slow.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes(std::size_t(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

}  // namespace testing_support
