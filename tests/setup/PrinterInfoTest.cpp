#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/PrinterInfo.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<setup::PrinterSource> Parsed(const std::string& text) {
    std::string error;
    const auto printers = setup::ParsePrinterSource(text, error);
    EXPECT_TRUE(printers.has_value()) << error;
    return printers.value_or(std::vector<setup::PrinterSource>{});
}

TEST(PrinterInfo, WhatTheSourceSaysIsWhatTheFileGives) {
    const auto printers = Parsed(
        "# two printers\n"
        "printer First\nkind 4\nmap 130 101   # e\nsequence 171 49 47 50\nsequence 172 49 47 52\n"
        "printer Second\nmap 65 0x61\n");
    const auto info = setup::ReadPrinterInfo(setup::EncodePrinterInfo(printers));
    ASSERT_TRUE(info.has_value());
    ASSERT_EQ(info->printers.size(), 2u);
    EXPECT_EQ(info->printers[0].name, "First");
    EXPECT_EQ(info->printers[0].kind, 4);
    const console::PrinterDescription first = setup::DescriptionOf(*info, 0);
    EXPECT_EQ(first, printers[0].description);
    EXPECT_EQ(first[130], 'e');
    EXPECT_EQ(first['A'], 'A');
    // ½ is sent as the sequence "1/2": its single byte is 0 and its offset leads to a count.
    EXPECT_EQ(first[171], 0);
    const std::size_t at = 256 + first[256 + 171];
    EXPECT_EQ(std::string(first.begin() + std::ptrdiff_t(at) + 1, first.begin() + std::ptrdiff_t(at) + 1 + first[at]),
              "1/2");
    // A change below code 128 makes the whole table travel.
    EXPECT_EQ(setup::DescriptionOf(*info, 1)['A'], 'a');
    EXPECT_EQ(setup::DescriptionOf(*info, 1), printers[1].description);
}

TEST(PrinterInfo, SourceErrorsNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"map 1 2\n", "line 1: a \"printer NAME\" line comes first"},
        {"printer P\nmap 300 1\n", "line 2: not a number from 0 to 255: 300"},
        {"printer P\nsequence 65 1 2\n", "line 2: a sequence is for codes 128 to 255"},
        {"printer P\nsize 3\n", "line 2: expected"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(setup::ParsePrinterSource(text, error).has_value()) << text;
        EXPECT_TRUE(error.starts_with(message)) << error;
    }
    std::string tooMany = "printer P\n";
    for (int code = 128; code < 160; ++code) tooMany += "sequence " + std::to_string(code) + " 1 2 3\n";
    std::string error;
    EXPECT_FALSE(setup::ParsePrinterSource(tooMany, error).has_value());
}

TEST(PrinterInfo, WrongMagicVersionOrListIsNoInformation) {
    const Bytes good = setup::EncodePrinterInfo(Parsed("printer P\n"));
    Bytes wrongMagic = good;
    wrongMagic[0] = 'X';
    Bytes wrongVersion = good;
    wrongVersion[3] = 2;
    const Bytes cutInTheList(good.begin(), good.begin() + 5);
    for (const Bytes& bytes : {wrongMagic, wrongVersion, cutInTheList, Bytes{}})
        EXPECT_FALSE(setup::ReadPrinterInfo(bytes).has_value());
}

TEST(PrinterInfo, ShortOrCutBlocksLeaveTheRestAsTheBaseHasIt) {
    Bytes bytes = setup::EncodePrinterInfo(Parsed("printer P\nmap 200 1\nmap 201 2\nsequence 250 9\n"));
    const auto blockAt = [&] { return setup::ReadPrinterInfo(bytes)->descriptionsStart; };
    const std::size_t block = blockAt();
    // Flag 1 and the table part up to code 200 only: 201 and the sequences stay as the base.
    bytes[block] = 1 + 73;
    bytes[block + 1] = 0;
    console::PrinterDescription description = setup::DescriptionOf(*setup::ReadPrinterInfo(bytes), 0);
    EXPECT_EQ(description[200], 1);
    EXPECT_EQ(description[201], 201);
    EXPECT_EQ(description[250], 250);
    EXPECT_EQ(description, [] {
        console::PrinterDescription expected = setup::BaseDescription();
        expected[200] = 1;
        return expected;
    }());
    // A size past the file's end reads what is there.
    bytes[block] = 0xFF;
    bytes[block + 1] = 0xFF;
    bytes.resize(block + 2 + 1 + 73);
    EXPECT_EQ(setup::DescriptionOf(*setup::ReadPrinterInfo(bytes), 0)[200], 1);
    // A printer whose block is missing altogether has the base description.
    bytes.resize(block);
    EXPECT_EQ(setup::DescriptionOf(*setup::ReadPrinterInfo(bytes), 0), setup::BaseDescription());
}

TEST(PrinterInfo, AtMost25PrintersAreOfferedWithNamesCutTo80) {
    std::string source;
    for (int n = 1; n <= 30; ++n) source += "printer " + std::string(n == 1 ? 100 : 5, char('A' + n % 26)) + "\n";
    const auto info = setup::ReadPrinterInfo(setup::EncodePrinterInfo(Parsed(source)));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->printers.size(), 25u);
    EXPECT_EQ(info->printers[0].name.size(), 80u);
}

}  // namespace
