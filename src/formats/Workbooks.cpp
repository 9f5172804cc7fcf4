/*
 * Turns parts of a sheet into the texts a workbook writer needs: cell addresses, variable names
 * and values, headings and comments. The functions share no state; each works from the sheet or
 * grid it is given. Sheet rows and columns count from 1 and are shifted past the heading lines and
 * the row heading column, so sheet column 1 is grid column 2.
 */
#include "formats/Workbooks.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "decimal/Decimal.h"

namespace formats {
namespace {

// Could the spreadsheets take the name for a cell address ("AB12", "R1C1", "R", "C12")?
bool LooksLikeAddress(const std::string& name) {
    std::size_t letters = 0;
    while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters])) != 0) ++letters;
    const bool digitsAfter =
        letters < name.size() && name.find_first_not_of("0123456789", letters) == std::string::npos;
    // One to three letters followed only by digits, so "TAX2024" counts as an address; no limit on
    // columns or rows is applied.
    if (letters >= 1 && letters <= 3 && digitsAfter) return true;
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "TRUE" || upper == "FALSE") return true;
    if (upper.empty() || (upper[0] != 'R' && upper[0] != 'C')) return false;
    // Broader than real R1C1 addresses: "CRC" matches too, which costs that name no more than a
    // leading underscore.
    return upper.find_first_not_of("RC0123456789") == std::string::npos;
}

// Spreadsheets ignore case in names, so "Rate" and "RATE" would clash; comparing them in capitals
// finds that.
std::string FoldedName(std::string name) {
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::string WorkbookColumnLetters(int index) {
    std::string letters;
    // These letters have no zero digit, hence the n - 1: index 27 starts as n = 28 and gives 'B',
    // then n = 1 gives 'A', making "AB".
    for (int n = index + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

std::string WorkbookCellName(int row, int column, bool fixed) {
    const std::string mark = fixed ? "$" : "";
    // The sheet column counts from 1 but is passed as an index from 0, which steps over column A
    // with the row headings.
    return mark + WorkbookColumnLetters(column) + mark + std::to_string(row + EXCHANGE_HEADING_ROWS);
}

std::array<std::string, model::MAX_VARIABLES + 1> WorkbookVariableNames(const model::Worksheet& sheet) {
    std::array<std::string, model::MAX_VARIABLES + 1> names;
    std::vector<std::string> taken;
    for (int v = 1; v <= model::MAX_VARIABLES; ++v) {
        const model::VariableEntry& variable = sheet.variables[std::size_t(v)];
        if (variable.name == model::EMPTY_TEXT || variable.value.isBlank() || variable.value.isError()) continue;
        const std::string typed = sheet.memory().text.text(variable.name);
        std::string name;
        for (const char c : model::Trim(typed)) {
            const auto u = static_cast<unsigned char>(c);
            name += u < 0x80 && (std::isalnum(u) != 0 || c == '_' || c == '.') ? c : '_';
        }
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) != 0 || name[0] == '.' ||
            LooksLikeAddress(name))
            name.insert(name.begin(), '_');
        const std::string base = name;
        // Cleaning can make two names equal: "A B" and "A-B" both become "A_B", so the second is
        // written "A_B_2".
        for (int n = 2; std::find(taken.begin(), taken.end(), FoldedName(name)) != taken.end(); ++n)
            name = base + "_" + std::to_string(n);
        taken.push_back(FoldedName(name));
        names[std::size_t(v)] = name;
    }
    return names;
}

std::string WorkbookVariableValue(const model::VariableEntry& variable) {
    decimal::DecimalStack stack;
    stack.pushDecimal(variable.value, 0);
    // A percent is held as the number shown, so 8.25 becomes 0.0825 here.
    if ((variable.format & decimal::FORMAT_PERCENT) != 0) {
        stack.pushDecimal(decimal::Pack(decimal::MakeRegister(100, 0, false)), 0);
        stack.divideTop();
    }
    decimal::Decimal used;
    stack.storeAndPop(used);
    return decimal::plainText(used);
}

std::string WorkbookHeadingText(const ExchangeGrid& grid, int gridRow, int gridColumn) {
    std::string text;
    AppendExchangeText(text, grid.at(gridRow, gridColumn).text);
    // For blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    if (gridRow <= EXCHANGE_HEADING_ROWS) text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::map<std::pair<int, int>, std::string> WorkbookComments(const model::Worksheet& sheet) {
    std::map<std::pair<int, int>, std::string> comments;
    for (model::TextRef c = sheet.firstComment(); c != model::EMPTY_TEXT; c = sheet.nextComment(c)) {
        const int row = sheet.commentRow(c);
        const int column = sheet.commentColumn(c);
        if (row < 1 || row > sheet.rowCount || column < 1 || column > sheet.columnCount) continue;
        std::string text;
        AppendExchangeText(text, sheet.commentText(c));
        // A later comment starting in the same cell replaces the earlier one.
        comments[{row + EXCHANGE_HEADING_ROWS, column + 1}] = text;
    }
    return comments;
}

}  // namespace formats
