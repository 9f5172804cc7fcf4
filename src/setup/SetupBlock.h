#pragma once
// setup's own configuration block (variant 0): the machine it was set up for, the programs of the
// series present beside it, and the folder they are looked for in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/ConfigBlock.h"

namespace setup {

namespace setup_position {
inline constexpr std::size_t MACHINE_CODE = 7;
inline constexpr std::size_t PROGRAM_SET = 8;  // 16 bits, bit p for program p
inline constexpr std::size_t PROGRAM_DIRECTORY = 15;
inline constexpr std::size_t PROGRAM_DIRECTORY_CAPACITY = 130;
}  // namespace setup_position

inline constexpr std::size_t SETUP_BLOCK_SIZE =
    setup_position::PROGRAM_DIRECTORY + 2 + setup_position::PROGRAM_DIRECTORY_CAPACITY;
using SetupImage = std::array<std::uint8_t, SETUP_BLOCK_SIZE>;

inline constexpr std::uint8_t SHIPPED_MACHINE_CODE = 96;
inline constexpr std::uint16_t SHIPPED_PROGRAM_SET = 1 << 7;  // the spreadsheet program only

constexpr SetupImage ShippedSetupImage() {
    namespace at = setup_position;
    SetupImage image{};
    for (std::size_t i = 0; i < console::CONFIG_SIGNATURE.size(); ++i)
        image[i] = std::uint8_t(console::CONFIG_SIGNATURE[i]);
    image[console::CONFIG_VARIANT_POSITION] = 0;
    image[at::MACHINE_CODE] = SHIPPED_MACHINE_CODE;
    image[at::PROGRAM_SET] = std::uint8_t(SHIPPED_PROGRAM_SET & 0xFF);
    image[at::PROGRAM_SET + 1] = std::uint8_t(SHIPPED_PROGRAM_SET >> 8);
    image[at::PROGRAM_DIRECTORY] = std::uint8_t(at::PROGRAM_DIRECTORY_CAPACITY);
    image[at::PROGRAM_DIRECTORY + 1] = 0;
    return image;  // an empty program directory: the folder setup itself is in
}

struct SetupSettings {
    std::uint8_t machineCode = SHIPPED_MACHINE_CODE;
    std::uint16_t programSet = SHIPPED_PROGRAM_SET;
    std::string programDirectory;
};

SetupSettings ReadSetupBlock(std::span<const std::uint8_t, SETUP_BLOCK_SIZE> block);

}  // namespace setup
