#pragma once
// Quick entry: continuing a series of headings ("Jan 1986", "Feb 1986"...; "Week 1", "Week 2")
// or repeating a value as the cursor moves on.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "decimal/Decimal.h"

namespace design {

using MonthNames = std::array<std::string, 12>;  // "january" to "december"

// What a heading holds that the next one changes: a number and a month name, with the text
// around and between them kept as it stands.
struct HeadingSeries {
    std::string before;  // text before the number or the month
    bool hasNumber = false;
    std::uint64_t number = 0;
    int digits = 0;  // as written, leading zeros included
    int month = 0;   // 1 to 12, 0 none
    bool numberFirst = false;
    std::string between;  // between the number and the month
    bool capitalFirst = false;
    bool capitalRest = false;
    int letters = 3;  // of the month's name; FULL_NAME for the whole name
    std::string after;

    static constexpr int FULL_NAME = 9;
};

// The series a heading starts. A month name counts from its first 3 letters; "may" is both a
// whole name and an abbreviation, so it keeps the letter count of the heading before it.
HeadingSeries AnalyseHeading(std::string_view heading, const MonthNames& months, int previousLetters);
// The series moved on by one (the month advances, after December to January with the number
// one higher; without a month the number), and the heading that says so.
std::string NextHeading(HeadingSeries& series, const MonthNames& months);

}  // namespace design
