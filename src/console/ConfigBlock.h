#pragma once
// The installation settings the program reads through ConfigItem. For now they are the shipped
// values held here; the block inside the executable replaces this table without changing any
// reader.
#include <array>
#include <cstdint>
#include <string>

namespace console {

inline constexpr std::uint8_t COLOUR_FLAG_SHOW_COLOURS = 0;
inline constexpr std::uint8_t COLOUR_FLAG_NO_COLOUR = 1;

// The printer description: bytes 0-255 give the byte sent for each character, or 0 when the
// character is sent as a sequence; then byte 256 + c is the offset d of that sequence, which
// stands at byte 256 + d as a count followed by the bytes.
using PrinterDescription = std::array<std::uint8_t, 512>;
PrinterDescription ShippedPrinterDescription();

struct ConfigBlock {
    std::uint8_t variant = 3;
    std::array<std::uint8_t, 5> headerBytes{0, 2, 0, 0x9D, 0x0F};
    std::uint8_t colourFlag = COLOUR_FLAG_SHOW_COLOURS;
    std::string workDrive = "B:";
    std::string printerPort = "LPT1:";
    std::string titleLine1 = "Copyright (C) 1984 OXU Software Corporation";
    std::string titleLine2 = "All Rights Reserved";
    std::string versionText = "Version 1.00";
    std::uint8_t machineType = 1;
    // Byte 0: 1 when the settings are set; byte 2: the serial parameter byte; byte 3: 1 for XON/XOFF.
    std::array<std::uint8_t, 4> serialSettings{0, 0, 0, 0};
    PrinterDescription printerDescription = ShippedPrinterDescription();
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
