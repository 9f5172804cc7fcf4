/*
 * Compares the program's message texts with the manual in one direction: a text the program can
 * give must occur somewhere between the Appendix A heading and the end of the manual.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "message/Messages.h"

namespace {

// The manual's Appendix A, which lists every message the program can show.
std::string AppendixA() {
    std::ifstream in(std::string(TABU_DOCS_DIR) + "manual.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string manual = text.str();
    const std::size_t start = manual.find("## Appendix A");
    // A missing heading gives an empty string, which the first test reports, whereas substr(npos)
    // would throw std::out_of_range.
    return start == std::string::npos ? std::string() : manual.substr(start);
}

std::string WithoutTrailingBlank(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(Manual, AppendixAListsEveryNumberedMessage) {
    const std::string appendix = AppendixA();
    ASSERT_FALSE(appendix.empty());
    int listed = 0;
    for (int number = -400; number <= 100; ++number) {
        const std::string text = message::Text(message::Code(std::int16_t(number)));
        // Numbers without a text of their own come back in this general form, which is looked for
        // once after the loop instead.
        if (text.starts_with("I/O ERROR")) continue;
        ++listed;
        EXPECT_NE(appendix.find(text), std::string::npos) << number << ": " << text;
    }
    EXPECT_GT(listed, 30);  // the whole table was reached
    EXPECT_NE(appendix.find("I/O ERROR"), std::string::npos);
}

TEST(Manual, AppendixAListsEveryMessageOfDesignEdit) {
    const std::string appendix = AppendixA();
    for (const char* text : message::DESIGN_EDIT_TEXTS)
        EXPECT_NE(appendix.find(WithoutTrailingBlank(text)), std::string::npos) << text;
}

}  // namespace
