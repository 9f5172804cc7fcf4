/*
 * Checks the path from a printer source text through parsing and encoding to the bytes of an
 * information file, and from those bytes back to a full description for each printer. A
 * description starts from a base table that the printer's block overrides, so the tests also
 * shorten blocks by hand to see what falls back to the base and what makes a printer disappear.
 * Several tests patch bytes at positions computed from the encoded layout, so a change of format
 * must be followed here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/PrinterInfo.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A parse error fails the test with its message, and the empty list returned then spares callers
// from reading an optional without a value.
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
    // The entry at 256 + 171 is an offset that itself counts from 256. It leads to a count byte,
    // here 3, followed by the bytes 49 47 50.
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
        // Only the start of the message is compared, so the last case does not pin what follows
        // "expected".
        EXPECT_TRUE(error.starts_with(message)) << error;
    }
    std::string tooMany = "printer P\n";
    // 32 sequences of three bytes, each with its count byte, come to 32 * 4 = 128 bytes, which the
    // parser must refuse.
    for (int code = 128; code < 160; ++code) tooMany += "sequence " + std::to_string(code) + " 1 2 3\n";
    std::string error;
    EXPECT_FALSE(setup::ParsePrinterSource(tooMany, error).has_value());
}

TEST(PrinterInfo, WrongMagicVersionOrListIsNoInformation) {
    const Bytes good = setup::EncodePrinterInfo(Parsed("printer P\n"));
    Bytes wrongMagic = good;
    wrongMagic[0] = 'X';
    Bytes wrongVersion = good;
    // The version is the byte at index 3, after the magic.
    wrongVersion[3] = 2;
    const Bytes cutInTheList(good.begin(), good.begin() + 5);
    for (const Bytes& bytes : {wrongMagic, wrongVersion, cutInTheList, Bytes{}})
        EXPECT_FALSE(setup::ReadPrinterInfo(bytes).has_value());
}

TEST(PrinterInfo, ShortOrCutBlocksLeaveTheRestAsTheBaseHasIt) {
    Bytes bytes = setup::EncodePrinterInfo(Parsed("printer P\nmap 200 1\nmap 201 2\nsequence 250 9\n"));
    const auto blockAt = [&] { return setup::ReadPrinterInfo(bytes)->descriptionsStart; };
    // The block opens with a two-byte size, low byte first, that does not count itself.
    const std::size_t block = blockAt();
    // Flag 1 and the table part up to code 200 only: 201 and the sequences stay as the base.
    bytes[block] = 1 + 73;
    bytes[block + 1] = 0;
    console::PrinterDescription description = setup::DescriptionOf(*setup::ReadPrinterInfo(bytes), 0);
    EXPECT_EQ(description[200], 1);
    EXPECT_EQ(description[201], 201);
    EXPECT_EQ(description[250], 250);
    // Comparing the whole table shows that nothing but code 200 differs from the base.
    EXPECT_EQ(description, [] {
        console::PrinterDescription expected = setup::BaseDescription();
        expected[200] = 1;
        return expected;
    }());
}

// A file cut inside a printer's block (a size past the file's end, or no block at all) offers
// only the printers before it, whose descriptions are whole.
TEST(PrinterInfo, APrinterWhoseBlockIsCutShortIsNotOffered) {
    const Bytes whole = setup::EncodePrinterInfo(Parsed("printer P\nmap 200 1\nprinter Q\nmap 201 2\n"));
    const auto info = setup::ReadPrinterInfo(whole);
    ASSERT_EQ(info->printers.size(), 2u);
    const std::size_t first = info->descriptionsStart;
    // The second block begins after the first one's size word and as many bytes as that word says.
    const std::size_t second = first + 2 + std::size_t(whole[first] | whole[first + 1] << 8);
    // The cuts fall one byte before the end, inside the second block, between the two bytes of its
    // size, and right before it.
    for (const std::size_t cut : {whole.size() - 1, second + 5, second + 1, second}) {
        const auto shorter = setup::ReadPrinterInfo(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
        ASSERT_TRUE(shorter.has_value()) << cut;
        ASSERT_EQ(shorter->printers.size(), 1u) << cut;
        EXPECT_EQ(setup::DescriptionOf(*shorter, 0), setup::DescriptionOf(*info, 0));
    }
    // Three bytes less than the first block needs: the list of names can still be read, so there
    // is a result, but it offers no printer.
    const auto none = setup::ReadPrinterInfo(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(second - 3)));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->printers.empty());
}

TEST(PrinterInfo, AtMost25PrintersAreOfferedWithNamesCutTo80) {
    std::string source;
    // Only the first name is too long, with 100 letters. The letters repeat after 26, so printers
    // 2 and 28 share a name, which is no error.
    for (int n = 1; n <= 30; ++n) source += "printer " + std::string(n == 1 ? 100 : 5, char('A' + n % 26)) + "\n";
    const auto info = setup::ReadPrinterInfo(setup::EncodePrinterInfo(Parsed(source)));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->printers.size(), 25u);
    EXPECT_EQ(info->printers[0].name.size(), 80u);
}

}  // namespace
