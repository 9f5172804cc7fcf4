#pragma once
// Finding the configuration block in a program file of the series and rewriting its fields in
// place. An ELF program keeps its block in a section of its own; a DOS-format program keeps it in
// its load image, within the first 100 bytes after the "MZ" header.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace setup {

struct BlockLocation {
    std::size_t offset = 0;  // of the signature's first byte, in the file
    std::size_t end = 0;     // where the block's room ends: its section's end, or the file's
    int variant = 0;
};

std::optional<BlockLocation> LocateConfigBlock(std::span<const std::uint8_t> file);

// One field to write: its number and its data (a text already with its length byte).
struct FieldData {
    int field = 0;
    std::vector<std::uint8_t> data;
};

enum class PatchResult { Ok, DoesNotFit, CannotAccess };

// Rewrites the fields in the order of their positions, moving forward through the block only. A
// value too long for its field stops the pass there; the fields before it stay written. The file
// never changes its length, and it is either the old file or the new one, whatever happens.
PatchResult PatchFields(std::vector<std::uint8_t>& file, std::vector<FieldData> fields);
PatchResult PatchProgramFile(const std::string& path, std::vector<FieldData> fields);

}  // namespace setup
