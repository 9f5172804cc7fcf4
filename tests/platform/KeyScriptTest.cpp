/*
 * Checks that a script of key names, quoted text and keypad codes parses into the expected key
 * strokes in order, or yields an error text that quotes the offending word.
 */
#include <gtest/gtest.h>

#include "platform/BiosKeys.h"
#include "platform/KeyScript.h"

namespace {

using platform::KeyStroke;
using platform::ParseKeyScript;
namespace bios = platform::bios;

TEST(KeyScript, ReadsNamesTextAndKeypadCodes) {
    // Spaces, a comma and a newline all separate keys here, and the quoted x after # must add no
    // stroke.
    const auto result = ParseKeyScript("F10 esc Shift-F4, \"a b\" ctrl-left Alt+179 # a comment \"x\"\nCtrl-U");
    EXPECT_EQ(result.error, "");
    const std::vector<KeyStroke> expected = {bios::F(10),      bios::ESC,        bios::ShiftF(4),
                                             bios::Typed('a'), bios::Typed(' '), bios::Typed('b'),
                                             bios::CTRL_LEFT,  bios::Typed(179), bios::Ctrl('U')};
    EXPECT_EQ(result.keys, expected);
}

TEST(KeyScript, QuotedTextIsUtf8AndMayHoldQuotes) {
    const auto result = ParseKeyScript("\"\u00e9\\\"\u2502\"");
    EXPECT_EQ(result.error, "");
    const std::vector<KeyStroke> expected = {bios::Typed(130), bios::Typed('"'), bios::Typed(0xB3)};
    EXPECT_EQ(result.keys, expected);
}

TEST(KeyScript, ReportsWhatItCannotRead) {
    EXPECT_EQ(ParseKeyScript("F10 Hyper-Q").error, "unknown key name: Hyper-Q");
    EXPECT_EQ(ParseKeyScript("\"open").error, "unterminated quoted text");
    // 256 is one past what a byte holds, and trailing letters spoil a number; both are reported as
    // unknown names.
    EXPECT_EQ(ParseKeyScript("Alt+256").error, "unknown key name: Alt+256");
    EXPECT_EQ(ParseKeyScript("Alt+1x").error, "unknown key name: Alt+1x");
}

}  // namespace
