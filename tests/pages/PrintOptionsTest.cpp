/*
 * Checks the defaults of the print options and the fixed-size byte record they are stored in.
 * Encoding puts a length byte before each string and the low byte of a number first; decoding
 * reverses this, and a round trip must give equal options. Both directions limit a string to the
 * size of its field.
 */
#include <gtest/gtest.h>

#include "pages/PrintOptions.h"

namespace {

using namespace pages;

TEST(PrintOptions, DefaultsOfANewWorkingCopy) {
    PrintOptions options;
    // Changed first, so that the reset has something to put back.
    options.printTo = "report.txt";
    options.linesPerPage = 10;
    resetPrintOptions(options);
    EXPECT_EQ(options.printTo, "PRINTER");
    EXPECT_EQ(options.linesPerPage, 66);
    EXPECT_EQ(options.pageWidth, 80);
    EXPECT_TRUE(options.printPageNumbers);
    EXPECT_FALSE(options.printFormulas);
    EXPECT_FALSE(options.printVariables);
    EXPECT_FALSE(options.pauseBetweenPages);
    EXPECT_EQ(options.controlCodesOn, "");
    EXPECT_EQ(options.viewToPrint, 0);
}

TEST(PrintOptions, TheRecordHasItsFieldsAtTheirOffsets) {
    PrintOptions options;
    options.headingLine1 = "Budget";
    options.headingLine2 = "1985";
    options.pauseBetweenPages = true;
    // Needs two bytes: 300 is 0x012C, stored as 0x2C and then 1.
    options.linesPerPage = 300;
    options.pageWidth = 132;
    // Split in two because a hex escape takes every hex digit that follows, and E is one.
    options.controlCodesOn =
        "\x1B"
        "E";
    options.viewToPrint = 2;
    options.printFormulas = true;
    const auto bytes = EncodePrintOptions(options);
    EXPECT_EQ(bytes[0], 6);
    EXPECT_EQ(bytes[1], 'B');
    // The first string fills bytes 0 to 80 at most, and byte 81 pads the next field to an even
    // offset.
    EXPECT_EQ(bytes[82], 4);
    EXPECT_EQ(bytes[164], 7);  // "PRINTER"
    EXPECT_EQ(bytes[165], 'P');
    EXPECT_EQ(bytes[246], 1);
    EXPECT_EQ(bytes[248], 300 & 0xFF);
    EXPECT_EQ(bytes[249], 300 >> 8);
    EXPECT_EQ(bytes[250], 132);
    EXPECT_EQ(bytes[252], 2);
    EXPECT_EQ(bytes[253], 0x1B);
    EXPECT_EQ(bytes[314], 0);
    EXPECT_EQ(bytes[376], 2);
    EXPECT_EQ(bytes[377], 0);
    EXPECT_EQ(bytes[378], 1);
    EXPECT_EQ(bytes[379], 1);
    EXPECT_EQ(bytes[81], 0);  // the padding after a full string stays 0
    EXPECT_EQ(DecodePrintOptions(bytes), options);
}

TEST(PrintOptions, OverlongStringsAreCutToTheirFields) {
    PrintOptions options;
    options.headingLine1 = std::string(100, 'h');
    options.controlCodesOff = std::string(70, 'c');
    const auto bytes = EncodePrintOptions(options);
    EXPECT_EQ(bytes[0], 80);
    EXPECT_EQ(bytes[81], 0);
    EXPECT_EQ(bytes[314], 60);
    const PrintOptions back = DecodePrintOptions(bytes);
    EXPECT_EQ(back.headingLine1, std::string(80, 'h'));
    EXPECT_EQ(back.controlCodesOff, std::string(60, 'c'));
}

TEST(PrintOptions, ALengthByteBeyondItsFieldIsNotFollowed) {
    // The lengths 255 and 200 exceed their fields and must be cut to 80 and 60.
    std::array<std::uint8_t, PRINT_OPTIONS_BYTES> bytes{};
    bytes[0] = 255;
    bytes[252] = 200;
    const PrintOptions options = DecodePrintOptions(bytes);
    EXPECT_EQ(options.headingLine1.size(), 80u);
    EXPECT_EQ(options.controlCodesOn.size(), 60u);
}

}  // namespace
