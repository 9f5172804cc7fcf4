/*
 * Looks up message numbers through message::Text and compares the result with the exact text
 * expected, one parameterised test for each pair.
 */
#include <gtest/gtest.h>

#include "message/Messages.h"

namespace {

struct MessageCase {
    std::int16_t number;
    const char* text;
};

class Messages : public testing::TestWithParam<MessageCase> {};

TEST_P(Messages, HaveTheirText) { EXPECT_EQ(message::Text(message::Code(GetParam().number)), GetParam().text); }

// Numbers without a text of their own are printed as unsigned 16-bit values: -5000 becomes 65536 -
// 5000 = 60536 and -32768 becomes 32768, while 16393 stays as it is. Numbers 1 and 16 share one
// text.
INSTANTIATE_TEST_SUITE_P(
    MessageTable, Messages,
    testing::Values(MessageCase{1, "Bad file name"}, MessageCase{16, "Bad file name"}, MessageCase{2, "Disk is full"},
                    MessageCase{4, "Cannot find file"}, MessageCase{15, "Internal Error"},
                    MessageCase{-1, "Invalid selection. Please re-enter"},
                    MessageCase{-117, "Not enough memory available"}, MessageCase{-125, "Type 1, 2, 3, 4, 5, 6, or 9"},
                    MessageCase{-128, "Type 1 or 2"}, MessageCase{-129, "You may only show 7 decimal places"},
                    MessageCase{5, "Access denied"}, MessageCase{8, "I/O ERROR 8"}, MessageCase{0, "I/O ERROR 0"},
                    MessageCase{16393, "I/O ERROR 16393"}, MessageCase{-5000, "I/O ERROR 60536"},
                    MessageCase{-2, "I/O ERROR 65534"}, MessageCase{-32768, "I/O ERROR 32768"}));

}  // namespace
