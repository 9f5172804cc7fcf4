// Texts from other programs' files in the sheet's characters: what code page 437 lacks is written
// in its nearest form, "?" only where there is none, and counted.
#include <gtest/gtest.h>

#include "charset/CodePage437.h"

namespace {

TEST(FittedTexts, TakeTheNearestFormTheCodePageHolds) {
    const struct {
        const char* utf8;
        const char* cp437;
        int changed;
    } cases[] = {
        {"Caf\u00e9", "Caf\x82", 0},  // é is in the code page
        {"\u0141\u00f3d\u017a \u20ac",
         "L\xa2"
         "dz EUR",
         3},                        // Ł, ź and € are not
        {"\u6771\u4eac", "??", 2},  // nothing near
        {"\u041c\u043e", "??", 2},
        {"plain", "plain", 0},
        {"cut \xc3", "cut ?", 1},  // not UTF-8 to the end
    };
    for (const auto& c : cases) {
        int changed = 0;
        EXPECT_EQ(charset::Cp437Fitted(c.utf8, changed), c.cp437) << c.utf8;
        EXPECT_EQ(changed, c.changed) << c.utf8;
    }
}

}  // namespace
