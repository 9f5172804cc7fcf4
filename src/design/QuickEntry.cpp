/*
 * Splits a heading into a month name, a number and the text around them, then builds the next
 * heading from those parts. AnalyseHeading() fills a HeadingSeries, and NextHeading() advances
 * that same struct before writing it out, so repeated calls walk along the series. A heading with
 * neither month nor number is kept whole as text and comes back unchanged.
 */
#include "design/QuickEntry.h"

#include <algorithm>
#include <cctype>

namespace design {
namespace {

// The cast keeps characters above 127 valid: std::isalpha is undefined for negative values other
// than EOF.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

struct Span {
    std::size_t start = std::string_view::npos;
    std::size_t end = std::string_view::npos;
    bool found() const { return start != std::string_view::npos; }
};

// The first word of at least 3 letters that begins a month's name; its month in `month`.
Span FindMonth(std::string_view text, const MonthNames& months, int& month) {
    for (std::size_t at = 0; at < text.size();) {
        if (!IsLetter(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        std::string word;
        for (; end < text.size() && IsLetter(text[end]); ++end)
            word += char(std::tolower(static_cast<unsigned char>(text[end])));
        // The month's name must begin with the whole word, so "Sept" matches but "Mayor" does not.
        // Words of one or two letters are passed over, and the search resumes after the word.
        if (word.size() >= 3)
            for (std::size_t m = 0; m < months.size(); ++m)
                if (months[m].starts_with(word)) {
                    month = int(m) + 1;
                    return {at, end};
                }
        at = end;
    }
    return {};
}

// Takes the first run of digits only: "Week 12 of 52" gives 12, and the rest stays text.
Span FindNumber(std::string_view text) {
    const auto isDigit = [](char c) { return IsDigit(c); };
    const auto first = std::find_if(text.begin(), text.end(), isDigit);
    if (first == text.end()) return {};
    const auto last = std::find_if_not(first, text.end(), isDigit);
    return {std::size_t(first - text.begin()), std::size_t(last - text.begin())};
}

std::string MonthText(const HeadingSeries& series, const MonthNames& months) {
    const std::string& name = months[std::size_t(series.month - 1)];
    // With 3 letters "january" becomes "jan". A count longer than the name is harmless, since
    // substr stops at the end.
    std::string text = series.letters >= HeadingSeries::FULL_NAME ? name : name.substr(0, std::size_t(series.letters));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The second letter's case stands for all the later ones: "JAN" leads to "FEB", "Jan" to
        // "Feb".
        const bool capital = i == 0 ? series.capitalFirst : series.capitalRest;
        if (capital) text[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
    }
    return text;
}

std::string NumberText(const HeadingSeries& series) {
    std::string digits = std::to_string(series.number);
    // Pads to the written width but never cuts: "007" leads to "008", and "99" to "100".
    if (int(digits.size()) < series.digits) digits.insert(0, std::size_t(series.digits) - digits.size(), '0');
    return digits;
}

}  // namespace

HeadingSeries AnalyseHeading(std::string_view heading, const MonthNames& months, int previousLetters) {
    constexpr int MOST_DIGITS = 14;
    HeadingSeries series;
    const Span month = FindMonth(heading, months, series.month);
    Span number = FindNumber(heading);
    // A longer run of digits is left as plain text, so the number built below fits in 64 bits.
    if (number.found() && number.end - number.start > std::size_t(MOST_DIGITS)) number = {};
    if (month.found()) {
        const std::string_view word = heading.substr(month.start, month.end - month.start);
        const std::string& name = months[std::size_t(series.month - 1)];
        // A shortened name keeps its own length. A whole name of 3 letters takes the previous
        // count, so "May" leads to "Jun" after "Apr" but to "June" after "April".
        series.letters = word.size() < name.size() ? int(word.size())
                         : word.size() == 3        ? std::clamp(previousLetters, 3, HeadingSeries::FULL_NAME)
                                                   : HeadingSeries::FULL_NAME;
        series.capitalFirst = std::isupper(static_cast<unsigned char>(word[0])) != 0;
        // FindMonth() accepts only words of at least 3 letters, so the second letter exists.
        series.capitalRest = std::isupper(static_cast<unsigned char>(word[1])) != 0;
    }
    if (number.found()) {
        series.hasNumber = true;
        series.digits = int(number.end - number.start);
        for (std::size_t i = number.start; i < number.end; ++i)
            series.number = series.number * 10 + std::uint64_t(heading[i] - '0');
    }
    // The text around the two parts, in the order they stand.
    Span first = month.found() ? month : number;
    Span second = month.found() && number.found() ? number : Span{};
    // Puts the two parts in the order they stand in the text, which the substr lengths below
    // depend on. A lone part is always the first.
    if (second.found() && second.start < first.start) std::swap(first, second);
    series.numberFirst = number.found() && month.found() && number.start < month.start;
    if (!first.found()) {
        series.before = std::string(heading);
        return series;
    }
    series.before = std::string(heading.substr(0, first.start));
    const std::size_t last = second.found() ? second.end : first.end;
    if (second.found()) series.between = std::string(heading.substr(first.end, second.start - first.end));
    series.after = std::string(heading.substr(last));
    return series;
}

std::string NextHeading(HeadingSeries& series, const MonthNames& months) {
    if (series.month != 0) {
        // "Dec 1986" becomes "Jan 1987"; without a number only the month wraps round.
        if (++series.month > 12) {
            series.month = 1;
            if (series.hasNumber) ++series.number;
        }
    } else if (series.hasNumber) {
        ++series.number;
    }
    const std::string month = series.month != 0 ? MonthText(series, months) : "";
    const std::string number = series.hasNumber ? NumberText(series) : "";
    // With a part missing, its text and `between` are empty, so the order of the two does not
    // matter.
    if (month.empty() || number.empty()) return series.before + month + number + series.after;
    return series.before + (series.numberFirst ? number : month) + series.between +
           (series.numberFirst ? month : number) + series.after;
}

}  // namespace design
