/*
 * Unpacks the fixed-size configuration block into settings that own their text.
 */
#include "setup/SetupBlock.h"

#include <algorithm>

namespace setup {

SetupSettings ReadSetupBlock(std::span<const std::uint8_t, SETUP_BLOCK_SIZE> block) {
    namespace at = setup_position;
    SetupSettings settings;
    settings.machineCode = block[at::MACHINE_CODE];
    settings.programSet = std::uint16_t(block[at::PROGRAM_SET] | block[at::PROGRAM_SET + 1] << 8);
    // The length byte is capped at 129: a stored 200 would otherwise run past the block, whose
    // last byte the 129th character occupies.
    const std::size_t length =
        std::min<std::size_t>(block[at::PROGRAM_DIRECTORY + 2], at::PROGRAM_DIRECTORY_CAPACITY - 1);
    settings.programDirectory.assign(reinterpret_cast<const char*>(block.data() + at::PROGRAM_DIRECTORY + 3), length);
    return settings;
}

}  // namespace setup
