/*
 * Checks that a 0xB0 mark and the byte after it turn into a key's name, both across the whole
 * prompt table and in a single string.
 */
#include <gtest/gtest.h>

#include "shell/PromptTexts.h"

namespace {

TEST(Placeholders, ExpandToKeyNamesInPlace) {
    shell::PromptTexts prompts;
    // Before the call the prompt still holds the mark and its code byte 0xB4.
    EXPECT_EQ(prompts[shell::PromptText::Continue], "Press \xB0\xB4 to continue");
    prompts.ExpandPlaceholders();
    EXPECT_EQ(prompts[shell::PromptText::StopPrinting], "Press Esc to stop printing and return to Main Menu");
    EXPECT_EQ(prompts[shell::PromptText::CancelOperation], "Press Esc to cancel this operation");
    EXPECT_EQ(prompts[shell::PromptText::ContinuePrinting], "Press \x11\xB1\xB4 to continue printing");
    EXPECT_EQ(prompts[shell::PromptText::Continue], "Press \x11\xB1\xB4 to continue");
    EXPECT_EQ(prompts[shell::PromptText::TypeCalculation], "Type a calculation, then press \x11\xB1\xB4");
    EXPECT_EQ(prompts[shell::PromptText::TypeTargetValue], "Type a target value, then press F10");
    EXPECT_EQ(prompts[shell::PromptText::MoveToSolveFor], "Move to the value to solve for, then press F10");
    EXPECT_EQ(prompts[shell::PromptText::ShowEntireSheet], "To show entire spreadsheet, press F3");
}

TEST(Placeholders, AKeyWithoutANameLeavesNothingAndALoneMarkStays) {
    // The literal is split because a hex escape takes in every hex digit after it, so the A and b
    // would join it. The mark and the A both vanish.
    EXPECT_EQ(shell::ExpandPlaceholders("a\xB0"
                                        "Ab"),
              "ab");
    EXPECT_EQ(shell::ExpandPlaceholders("end\xB0"), "end\xB0");
}

}  // namespace
