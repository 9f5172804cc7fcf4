/*
 * Checks the layout of the configuration block and the rules for reading and writing its fields. A
 * field is a two-byte capacity followed by that many bytes of data, and a text in it starts with a
 * length byte. The tests read the shipped image byte by byte, then go through ConfigBlock and
 * Console to see that writes arrive and that unsuitable ones are refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/ConfigBlock.h"
#include "console/Console.h"
#include "platform/VirtualTerminal.h"

namespace {

using console::ConfigBlock;
using console::FieldWrite;
namespace field = console::config_field;

// The low byte comes first: 0x10 and 0x02 at 290 give 16 + 512 = 528. The shift binds tighter than
// the |, so no brackets are needed.
std::size_t Word(const console::ConfigImage& image, std::size_t at) { return image[at] | image[at + 1] << 8; }

TEST(ConfigBlock, ShippedBlockHasEveryFieldAtItsPositionWithItsCapacity) {
    const console::ConfigImage image = console::ShippedConfigImage();
    EXPECT_EQ(std::string(image.begin(), image.begin() + 6), "flqvzr");
    EXPECT_EQ(image[6], 3);
    EXPECT_EQ(std::vector<int>(image.begin() + 7, image.begin() + 12), (std::vector<int>{0, 2, 0, 0x9D, 0x0F}));
    // From position 20 on, each field starts where the one before ends: 20 + 2 + 68 = 90, then 90
    // + 2 + 68 = 160. A changed capacity therefore moves all later positions.
    const std::pair<std::size_t, std::size_t> capacities[] = {{12, 1},   {20, 68},   {90, 68},  {160, 8},
                                                              {170, 28}, {200, 8},   {210, 8},  {220, 8},
                                                              {230, 58}, {290, 528}, {820, 78}, {900, 3105}};
    for (const auto& [position, capacity] : capacities) EXPECT_EQ(Word(image, position), capacity) << position;
    EXPECT_EQ(image.size(), 900u + 2 + 3105);
    // The literal is split because a hex escape takes in every hex digit that follows, and the B
    // would become part of it.
    EXPECT_EQ(std::string(image.begin() + 92, image.begin() + 95),
              "\x02"
              "B:");
    EXPECT_EQ(std::string(image.begin() + 162, image.begin() + 168),
              "\x05"
              "LPT1:");
    EXPECT_EQ(std::string(image.begin() + 172, image.begin() + 178),
              "\x05"
              "COM1:");
    EXPECT_EQ(image[202], 1);
    EXPECT_EQ(std::string(image.begin() + 822, image.begin() + 837), "$Configured for");
    // The printer description: identity but for the line-drawing codes.
    EXPECT_EQ(image[292 + 'A'], 'A');
    EXPECT_EQ(image[292 + 0xB0], 0xB3);
    EXPECT_EQ(image[292 + 0xBE], 0xB5);
    EXPECT_EQ(image[292 + 0xE2], 0xE2);
}

TEST(ConfigBlock, ConfigItemsReadTheBlock) {
    platform::VirtualTerminal terminal{true};
    ConfigBlock config;
    ASSERT_EQ(config.WriteText(field::PRINTER_PORT, "COM2:"), FieldWrite::Written);
    ASSERT_EQ(config.WriteText(field::WORK_DRIVE, "C:\\DATA"), FieldWrite::Written);
    const std::uint8_t noColour[] = {console::COLOUR_FLAG_NO_COLOUR};
    ASSERT_EQ(config.Write(field::COLOUR_FLAG, noColour), FieldWrite::Written);
    console::Console console{terminal, config};
    namespace item = console::config_item;
    EXPECT_EQ(console.ConfigItem(item::PRINTER_PORT), "COM2:");
    EXPECT_EQ(console.ConfigItem(item::WORK_DRIVE), "C:\\DATA");
    // The flag comes back as a one-character string holding the byte 1, not as the digit.
    EXPECT_EQ(console.ConfigItem(item::COLOUR_FLAG), "\x01");
    EXPECT_EQ(console.ConfigItem(item::TITLE_LINE_1), "Copyright (C) 1984 OXU Software Corporation");
    EXPECT_EQ(console.ConfigItem(item::TITLE_LINE_2), "All Rights Reserved");
    EXPECT_EQ(console.ConfigItem(item::MACHINE_TYPE), "\x01");
}

// The capacity of 8 includes the length byte, which leaves 7 for the text. Eight characters would
// need 9 bytes, and the refused write must leave the whole image as it was.
TEST(ConfigBlock, APortOfSevenCharactersFitsAndOneOfEightDoesNot) {
    ConfigBlock config;
    EXPECT_EQ(config.WriteText(field::PRINTER_PORT, "LPT12:x"), FieldWrite::Written);
    EXPECT_EQ(config.PrinterPort(), "LPT12:x");
    const console::ConfigImage before = config.Image();
    EXPECT_EQ(config.WriteText(field::PRINTER_PORT, "LPT12:xy"), FieldWrite::DoesNotFit);
    EXPECT_EQ(config.Image(), before);
}

TEST(ConfigBlock, VariantThreeHasFieldsZeroToNineOnly) {
    for (int f = 0; f <= 9; ++f) EXPECT_NE(console::ConfigFieldPosition(3, f), 0) << f;
    // Position 0 is the answer for a field that does not exist.
    EXPECT_EQ(console::ConfigFieldPosition(3, 10), 0);
    ConfigBlock config;
    EXPECT_EQ(config.Write(field::PLOTTER, std::vector<std::uint8_t>{1}), FieldWrite::NoSuchField);
    // Field 0 lies inside the reserved field, whose zeros give it no room.
    EXPECT_EQ(config.Write(0, std::vector<std::uint8_t>{}), FieldWrite::Written);
    EXPECT_EQ(config.Write(0, std::vector<std::uint8_t>{1}), FieldWrite::DoesNotFit);
}

TEST(ConfigBlock, OtherVariantsPlaceTheirFieldsAsTheirTableSays) {
    EXPECT_EQ(console::ConfigFieldPosition(0, 8), 15);
    EXPECT_EQ(console::ConfigFieldPosition(0, 9), 0);
    EXPECT_EQ(console::ConfigFieldPosition(1, 9), 10);
    EXPECT_EQ(console::ConfigFieldPosition(2, 10), 20);
    // Variant 2 has a field 10 but no field 2, so a table may have gaps, not just an end.
    EXPECT_EQ(console::ConfigFieldPosition(2, 2), 0);
    EXPECT_EQ(console::ConfigFieldPosition(4, 1), 0);
}

TEST(ConfigBlock, TextsLongerThanTheirRoomAreReadCutToIt) {
    console::ConfigImage image = console::ShippedConfigImage();
    image[162] = 200;  // a damaged length byte
    // The length byte claims 200, but the reader stops at the 7 characters the capacity of 8
    // leaves.
    EXPECT_EQ(ConfigBlock(image).PrinterPort().size(), 7u);
}

}  // namespace
