#pragma once
// The configuration block: the installation settings kept inside the program file itself. The
// executable carries the shipped block in a section of its own; the program reads its fields from
// that image in memory, and setup rewrites single fields of it in the program file on disk. This
// header is the one definition of the block's layout for both.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/DisplayTables.h"

namespace console {

inline constexpr std::uint8_t COLOUR_FLAG_SHOW_COLOURS = 0;
inline constexpr std::uint8_t COLOUR_FLAG_NO_COLOUR = 1;

inline constexpr std::string_view CONFIG_SIGNATURE = "flqvzr";
inline constexpr int CONFIG_VARIANT_POSITION = 6;
inline constexpr int HIGHEST_CONFIG_VARIANT = 3;
inline constexpr int HIGHEST_CONFIG_FIELD = 10;

// Where each variant's fields 0 to 10 start (the position of the capacity word, counted from the
// signature's first byte); 0 when the variant has no such field. Variant 0 is setup's own block,
// variant 3 the spreadsheet program's.
int ConfigFieldPosition(int variant, int field);

// Field numbers setup writes.
namespace config_field {
inline constexpr int MACHINE_MODULE = 1;
inline constexpr int WORK_DRIVE = 2;
inline constexpr int PRINTER_PORT = 3;
inline constexpr int PRINTER_NAME = 4;
inline constexpr int MACHINE_TEXT = 5;
inline constexpr int SERIAL_SETTINGS = 6;
inline constexpr int PRINTER_DESCRIPTION = 7;
inline constexpr int RESERVED = 8;  // in setup's own block: the program directory
inline constexpr int COLOUR_FLAG = 9;
inline constexpr int PLOTTER = 10;
}  // namespace config_field

enum class FieldWrite { Written, DoesNotFit, NoSuchField };

// Writes data right after the field's capacity word in a block of the given variant, when it is no
// longer than that capacity; the capacity itself never changes. `block` starts at the signature.
FieldWrite WriteConfigField(std::span<std::uint8_t> block, int field, std::span<const std::uint8_t> data);

// A text as it is stored in a field: a length byte followed by the characters.
std::vector<std::uint8_t> StoredText(std::string_view text);

// The printer description: bytes 0-255 give the byte sent for each character, or 0 when the
// character is sent as a sequence; then byte 256 + c is the offset d of that sequence, which
// stands at byte 256 + d as a count followed by the bytes.
inline constexpr std::size_t PRINTER_DESCRIPTION_SIZE = 512;
using PrinterDescription = std::array<std::uint8_t, PRINTER_DESCRIPTION_SIZE>;

// The spreadsheet program's block (variant 3), as far as the machine module's capacity reaches.
inline constexpr std::size_t CONFIG_BLOCK_SIZE = 900 + 2 + 3105;
using ConfigImage = std::array<std::uint8_t, CONFIG_BLOCK_SIZE>;

// Where the program's fields lie in its block (capacity word first, data after it).
namespace config_position {
inline constexpr std::size_t HEADER_BYTES = 7;
inline constexpr std::size_t COLOUR_FLAG = 12;
inline constexpr std::size_t RESERVED = 20;
inline constexpr std::size_t WORK_DRIVE = 90;
inline constexpr std::size_t PRINTER_PORT = 160;
inline constexpr std::size_t SPARE_PORT = 170;
inline constexpr std::size_t SPARE_FLAG = 200;
inline constexpr std::size_t SERIAL_SETTINGS = 210;
inline constexpr std::size_t SPARE = 220;
inline constexpr std::size_t PRINTER_NAME = 230;
inline constexpr std::size_t PRINTER_DESCRIPTION = 290;
inline constexpr std::size_t MACHINE_TEXT = 820;
inline constexpr std::size_t MACHINE_MODULE = 900;
}  // namespace config_position

// The machine module's data, from the first data byte of field 1: the machine type, then the two
// title lines and the version text, each a length byte and its characters in a fixed room.
namespace machine_module {
inline constexpr std::size_t MACHINE_TYPE = 0;
inline constexpr std::size_t TITLE_LINE_1 = 1;
inline constexpr std::size_t TITLE_LINE_2 = 48;
inline constexpr std::size_t TITLE_ROOM = 47;
inline constexpr std::size_t VERSION_TEXT = 95;
inline constexpr std::size_t VERSION_ROOM = 21;
}  // namespace machine_module

namespace config_detail {

constexpr void PutWord(ConfigImage& image, std::size_t position, std::size_t value) {
    image[position] = std::uint8_t(value & 0xFF);
    image[position + 1] = std::uint8_t(value >> 8);
}

constexpr void PutText(ConfigImage& image, std::size_t position, std::string_view text) {
    image[position] = std::uint8_t(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) image[position + 1 + i] = std::uint8_t(text[i]);
}

// Codes 176 to 225 are the program's line-drawing codes: they print as the characters they show
// as, except the double vertical line, which the printer gets as a single one.
constexpr void PutShippedPrinterDescription(ConfigImage& image, std::size_t data) {
    for (int c = 0; c < 256; ++c) image[data + std::size_t(c)] = std::uint8_t(c);
    for (int c = 176; c <= 225; ++c) image[data + std::size_t(c)] = DisplayCode(std::uint8_t(c));
    image[data + 0xBE] = 0xB5;
}

}  // namespace config_detail

// The block as shipped: the bytes the executable carries, built at compile time.
constexpr ConfigImage ShippedConfigImage() {
    namespace at = config_position;
    namespace mm = machine_module;
    using namespace config_detail;
    ConfigImage image{};
    for (std::size_t i = 0; i < CONFIG_SIGNATURE.size(); ++i) image[i] = std::uint8_t(CONFIG_SIGNATURE[i]);
    image[CONFIG_VARIANT_POSITION] = 3;
    const std::uint8_t header[] = {0, 2, 0, 0x9D, 0x0F};
    for (std::size_t i = 0; i < 5; ++i) image[at::HEADER_BYTES + i] = header[i];
    PutWord(image, at::COLOUR_FLAG, 1);
    image[at::COLOUR_FLAG + 2] = COLOUR_FLAG_SHOW_COLOURS;
    PutWord(image, at::RESERVED, 68);
    PutWord(image, at::WORK_DRIVE, 68);
    PutText(image, at::WORK_DRIVE + 2, "B:");
    PutWord(image, at::PRINTER_PORT, 8);
    PutText(image, at::PRINTER_PORT + 2, "LPT1:");
    PutWord(image, at::SPARE_PORT, 28);
    PutText(image, at::SPARE_PORT + 2, "COM1:");
    PutWord(image, at::SPARE_FLAG, 8);
    image[at::SPARE_FLAG + 2] = 1;
    PutWord(image, at::SERIAL_SETTINGS, 8);
    PutWord(image, at::SPARE, 8);
    PutWord(image, at::PRINTER_NAME, 58);
    PutText(image, at::PRINTER_NAME + 2, "OXU Dot-Matrix Printer");
    PutWord(image, at::PRINTER_DESCRIPTION, 528);
    PutShippedPrinterDescription(image, at::PRINTER_DESCRIPTION + 2);
    PutWord(image, at::MACHINE_TEXT, 78);
    const std::string_view machineText = "$Configured for\r\n\r\nthe OXU Personal Computer\r\n\r\n$";
    for (std::size_t i = 0; i < machineText.size(); ++i) image[at::MACHINE_TEXT + 2 + i] = std::uint8_t(machineText[i]);
    PutWord(image, at::MACHINE_MODULE, 3105);
    const std::size_t module = at::MACHINE_MODULE + 2;
    image[module + mm::MACHINE_TYPE] = 1;
    PutText(image, module + mm::TITLE_LINE_1, "Copyright (C) 1984 OXU Software Corporation");
    PutText(image, module + mm::TITLE_LINE_2, "All Rights Reserved");
    PutText(image, module + mm::VERSION_TEXT, "Version 1.00");
    return image;
}

// The serial settings: byte 0 is 1 when they are set, byte 2 the serial parameter byte, byte 3 is 1
// when the printer uses XON/XOFF.
using SerialSettingBytes = std::array<std::uint8_t, 4>;

// The program's block in memory, read field by field.
class ConfigBlock {
public:
    ConfigBlock() : image_(ShippedConfigImage()) {}
    explicit ConfigBlock(const ConfigImage& image) : image_(image) {}

    std::uint8_t Variant() const { return image_[CONFIG_VARIANT_POSITION]; }
    // The three header bytes after the variant byte.
    std::string HeaderBytes() const;
    std::uint8_t ColourFlag() const;
    // On a display without colours the flag is forced to "no colour" for the run.
    void SetColourFlag(std::uint8_t flag);
    std::string WorkDrive() const;
    std::string PrinterPort() const;
    SerialSettingBytes SerialSettings() const;
    std::span<const std::uint8_t, PRINTER_DESCRIPTION_SIZE> PrinterDescriptionBytes() const;
    std::string TitleLine(int number) const;
    std::string VersionText() const;
    std::uint8_t MachineType() const;

    // Rewrites one field as setup would.
    FieldWrite Write(int field, std::span<const std::uint8_t> data) { return WriteConfigField(image_, field, data); }
    FieldWrite WriteText(int field, std::string_view text);
    const ConfigImage& Image() const { return image_; }

private:
    std::string TextAt(std::size_t position, std::size_t room) const;

    ConfigImage image_;
};

// Item numbers of ConfigItem.
namespace config_item {
inline constexpr int HEADER = 1;
inline constexpr int WORK_DRIVE = 3;
inline constexpr int COLOUR_FLAG = 4;
inline constexpr int PRINTER_PORT = 5;
inline constexpr int SCROLL_STEPS = 9;
inline constexpr int DISPLAY_TEXT = 10;
inline constexpr int TITLE_LINE_1 = 20;
inline constexpr int TITLE_LINE_2 = 21;
inline constexpr int VERSION_TEXT = 22;
inline constexpr int NEXT_COLOUR_SET = 23;
inline constexpr int MACHINE_TYPE = 28;
}  // namespace config_item

}  // namespace console
