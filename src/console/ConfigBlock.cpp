/*
 * Reads and writes the fields of the configuration block by position. A field is a capacity word
 * followed by its data, hence the + 2 in the readers; the header bytes have no such word. Writing
 * finds the position from the block's variant and the field number and checks the capacity, while
 * the getters use the fixed positions of the spreadsheet program's block and so fit that variant
 * only.
 */
#include "console/ConfigBlock.h"

#include <algorithm>

namespace console {
namespace {

constexpr int FIELD_COUNT = HIGHEST_CONFIG_FIELD + 1;
// The last row must agree with the constants in config_position, which the getters use: field 9
// stands at 12 in both.
constexpr int POSITIONS[HIGHEST_CONFIG_VARIANT + 1][FIELD_COUNT] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0},
    {0, 900, 90, 160, 230, 820, 210, 290, 20, 10, 0},
    {0, 130, 0, 38, 0, 0, 12, 34, 48, 8, 20},
    {24, 900, 90, 160, 230, 820, 210, 290, 20, 12, 0},
};

// The low byte comes first: 0x21, 0x0C reads as 3105. The caller makes sure that both bytes lie in
// the block.
std::size_t WordAt(std::span<const std::uint8_t> bytes, std::size_t position) {
    return std::size_t(bytes[position]) | std::size_t(bytes[position + 1]) << 8;
}

}  // namespace

int ConfigFieldPosition(int variant, int field) {
    if (variant < 0 || variant > HIGHEST_CONFIG_VARIANT || field < 0 || field > HIGHEST_CONFIG_FIELD) return 0;
    return POSITIONS[variant][field];
}

FieldWrite WriteConfigField(std::span<std::uint8_t> block, int field, std::span<const std::uint8_t> data) {
    if (block.size() <= std::size_t(CONFIG_VARIANT_POSITION)) return FieldWrite::NoSuchField;
    const std::size_t position = std::size_t(ConfigFieldPosition(block[CONFIG_VARIANT_POSITION], field));
    // The capacity word must lie wholly inside the block before it is read.
    if (position == 0 || position + 2 > block.size()) return FieldWrite::NoSuchField;
    const std::size_t capacity = WordAt(block, position);
    if (data.size() > capacity) return FieldWrite::DoesNotFit;
    // A capacity reaching past the block is a damaged block, not a field to write.
    if (position + 2 + data.size() > block.size()) return FieldWrite::NoSuchField;
    // Bytes of the field beyond the new data keep their old values.
    std::copy(data.begin(), data.end(), block.begin() + std::ptrdiff_t(position + 2));
    return FieldWrite::Written;
}

std::vector<std::uint8_t> StoredText(std::string_view text) {
    const std::string_view kept = text.substr(0, 255);
    // Every byte is filled with the length, and the characters then replace all but byte 0: "B:"
    // is stored as 2, 'B', ':'. The cut to 255 keeps the length within its byte.
    std::vector<std::uint8_t> stored(kept.size() + 1, std::uint8_t(kept.size()));
    std::copy(kept.begin(), kept.end(), stored.begin() + 1);
    return stored;
}

std::string ConfigBlock::TextAt(std::size_t position, std::size_t room) const {
    if (room == 0) return {};
    // The room includes the length byte, so a title line with room 47 yields at most 46 characters
    // whatever its length byte says.
    const std::size_t length = std::min<std::size_t>(image_[position], room - 1);
    return std::string(reinterpret_cast<const char*>(image_.data() + position + 1), length);
}

std::string ConfigBlock::HeaderBytes() const {
    return std::string(reinterpret_cast<const char*>(image_.data() + config_position::HEADER_BYTES), 3);
}

std::uint8_t ConfigBlock::ColourFlag() const { return image_[config_position::COLOUR_FLAG + 2]; }

void ConfigBlock::SetColourFlag(std::uint8_t flag) { image_[config_position::COLOUR_FLAG + 2] = flag; }

std::string ConfigBlock::WorkDrive() const {
    return TextAt(config_position::WORK_DRIVE + 2, WordAt(image_, config_position::WORK_DRIVE));
}

std::string ConfigBlock::PrinterPort() const {
    return TextAt(config_position::PRINTER_PORT + 2, WordAt(image_, config_position::PRINTER_PORT));
}

SerialSettingBytes ConfigBlock::SerialSettings() const {
    SerialSettingBytes bytes{};
    std::copy_n(image_.begin() + config_position::SERIAL_SETTINGS + 2, bytes.size(), bytes.begin());
    return bytes;
}

std::span<const std::uint8_t, PRINTER_DESCRIPTION_SIZE> ConfigBlock::PrinterDescriptionBytes() const {
    // The span views image_ itself: later writes show through it, and it must not outlive this
    // object.
    return std::span<const std::uint8_t, PRINTER_DESCRIPTION_SIZE>(
        image_.data() + config_position::PRINTER_DESCRIPTION + 2, PRINTER_DESCRIPTION_SIZE);
}

std::string ConfigBlock::TitleLine(int number) const {
    const std::size_t at = number == 1 ? machine_module::TITLE_LINE_1 : machine_module::TITLE_LINE_2;
    return TextAt(config_position::MACHINE_MODULE + 2 + at, machine_module::TITLE_ROOM);
}

std::string ConfigBlock::VersionText() const {
    return TextAt(config_position::MACHINE_MODULE + 2 + machine_module::VERSION_TEXT, machine_module::VERSION_ROOM);
}

std::uint8_t ConfigBlock::MachineType() const {
    return image_[config_position::MACHINE_MODULE + 2 + machine_module::MACHINE_TYPE];
}

// The length byte counts against the capacity: the shipped printer port field, with a capacity of
// 8, takes at most 7 characters.
FieldWrite ConfigBlock::WriteText(int field, std::string_view text) { return Write(field, StoredText(text)); }

}  // namespace console
