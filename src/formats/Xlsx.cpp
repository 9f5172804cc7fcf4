#include "formats/Xlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

#include "charset/CodePage437.h"
#include "formats/Exchange.h"
#include "formats/ZipParts.h"
#include "platform/FileSystem.h"

namespace formats {
namespace {

class XlsxWriter {
public:
    XlsxWriter(const model::Worksheet& sheet, lxw_workbook* workbook, const XlsxFormulaOf& formulaOf)
        : sheet_(sheet), grid_(sheet), workbook_(workbook), worksheet_(workbook_add_worksheet(workbook, nullptr)),
          formulaOf_(formulaOf) {}

    void write() {
        defineVariables();
        gatherComments();
        for (int gridRow = 1; gridRow <= grid_.rows(); ++gridRow)
            for (int gridColumn = 1; gridColumn <= grid_.columns(); ++gridColumn) {
                if (const auto comment = comments_.find({gridRow, gridColumn}); comment != comments_.end())
                    worksheet_write_string(worksheet_, lxw_row_t(gridRow - 1), lxw_col_t(gridColumn - 1),
                                           comment->second.c_str(), nullptr);
                else
                    writeCell(gridRow, gridColumn);
            }
        worksheet_set_column(worksheet_, 0, 0, grid_.rowHeadingWidth(), nullptr);
        for (int column = 1; column < grid_.columns(); ++column)
            worksheet_set_column(worksheet_, lxw_col_t(column), lxw_col_t(column), grid_.columnWidth(column), nullptr);
    }

private:
    void writeCell(int gridRow, int gridColumn) {
        const auto row = lxw_row_t(gridRow - 1);
        const auto column = lxw_col_t(gridColumn - 1);
        const bool valuePlace = gridRow > EXCHANGE_HEADING_ROWS && gridColumn > 1;
        if (valuePlace && !sheet_.rows[std::size_t(gridRow - EXCHANGE_HEADING_ROWS)].isFill()) {
            const int sheetRow = gridRow - EXCHANGE_HEADING_ROWS;
            const decimal::Decimal& value = grid_.valueAt(sheetRow, gridColumn - 1);
            if (value.isBlank()) return;
            if (value.isError()) {
                worksheet_write_formula_str(worksheet_, row, column, "=NA()", nullptr, "#N/A");
                return;
            }
            const double number = std::strtod(decimal::plainText(value).c_str(), nullptr);
            lxw_format* format = formatOf(sheet_.effectiveFormat(sheetRow, gridColumn - 1));
            if (std::string formula; formulaOf_ && formulaOf_(sheetRow, gridColumn - 1, formula))
                worksheet_write_formula_num(worksheet_, row, column, ("=" + formula).c_str(), format, number);
            else
                worksheet_write_number(worksheet_, row, column, number, format);
            return;
        }
        // Headings as texts: a row heading keeps its indentation, a heading line loses the blanks
        // that centre it on screen.
        const ExchangeGrid::Datum datum = grid_.at(gridRow, gridColumn);
        std::string text;
        AppendExchangeText(text, datum.text);
        text.erase(text.find_last_not_of(' ') + 1);
        if (gridRow <= EXCHANGE_HEADING_ROWS) text.erase(0, text.find_first_not_of(' '));
        if (!text.empty()) worksheet_write_string(worksheet_, row, column, text.c_str(), nullptr);
    }

    // A comment is a text in the cell it starts in, running on over the cells it covers (they
    // hold no values), as on screen.
    void gatherComments() {
        for (model::TextRef c = sheet_.firstComment(); c != model::EMPTY_TEXT; c = sheet_.nextComment(c)) {
            const int row = sheet_.commentRow(c);
            const int column = sheet_.commentColumn(c);
            if (row < 1 || row > sheet_.rowCount || column < 1 || column > sheet_.columnCount) continue;
            std::string text;
            AppendExchangeText(text, sheet_.commentText(c));
            comments_[{row + EXCHANGE_HEADING_ROWS, column + 1}] = text;
        }
    }

    // Each variable with a value is a name holding the value formulas use (a percent as its fraction).
    void defineVariables() {
        const auto names = XlsxVariableNames(sheet_);
        for (int v = 1; v <= model::MAX_VARIABLES; ++v) {
            if (names[std::size_t(v)].empty()) continue;
            const model::VariableEntry& variable = sheet_.variables[std::size_t(v)];
            decimal::DecimalStack stack;
            stack.pushDecimal(variable.value, 0);
            if ((variable.format & decimal::FORMAT_PERCENT) != 0) {
                stack.pushDecimal(decimal::Pack(decimal::MakeRegister(100, 0, false)), 0);
                stack.divideTop();
            }
            decimal::Decimal used;
            stack.storeAndPop(used);
            workbook_define_name(workbook_, names[std::size_t(v)].c_str(), ("=" + decimal::plainText(used)).c_str());
        }
    }

    lxw_format* formatOf(decimal::FormatCode code) {
        const std::string numberFormat = XlsxNumberFormat(code);
        if (numberFormat.empty()) return nullptr;
        auto [at, added] = formats_.try_emplace(numberFormat, nullptr);
        if (added) {
            at->second = workbook_add_format(workbook_);
            format_set_num_format(at->second, numberFormat.c_str());
        }
        return at->second;
    }

    const model::Worksheet& sheet_;
    ExchangeGrid grid_;
    lxw_workbook* workbook_;
    lxw_worksheet* worksheet_;
    std::map<std::string, lxw_format*> formats_;           // one for each number format, owned by the workbook
    std::map<std::pair<int, int>, std::string> comments_;  // by grid row and column
    const XlsxFormulaOf& formulaOf_;
};

std::string ColumnLetters(int index) {
    std::string letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

// Could the spreadsheets take the name for a cell address ("AB12", "R1C1", "R", "C12")?
bool LooksLikeAddress(const std::string& name) {
    std::size_t letters = 0;
    while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters])) != 0) ++letters;
    const bool digitsAfter =
        letters < name.size() && name.find_first_not_of("0123456789", letters) == std::string::npos;
    if (letters >= 1 && letters <= 3 && digitsAfter) return true;
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "TRUE" || upper == "FALSE") return true;
    if (upper.empty() || (upper[0] != 'R' && upper[0] != 'C')) return false;
    return upper.find_first_not_of("RC0123456789") == std::string::npos;
}

std::string FoldedName(std::string name) {
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::string XlsxNumberFormat(decimal::FormatCode format) {
    if (format == 0) return {};
    const int places = (format & decimal::FORMAT_NO_PLACES) != 0 ? 0 : format & decimal::FORMAT_PLACES;
    std::string text = (format & decimal::FORMAT_SEPARATORS) != 0 ? "#,##0" : "0";
    if (places > 0) text += "." + std::string(std::size_t(places), '0');
    if ((format & decimal::FORMAT_CURRENCY) != 0) text = "\"$\"" + text;
    if ((format & decimal::FORMAT_PERCENT) != 0) text += "\"%\"";
    return text;
}

std::string XlsxCellName(int row, int column, bool fixed) {
    const std::string mark = fixed ? "$" : "";
    return mark + ColumnLetters(column) + mark + std::to_string(row + EXCHANGE_HEADING_ROWS);
}

std::array<std::string, model::MAX_VARIABLES + 1> XlsxVariableNames(const model::Worksheet& sheet) {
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
        for (int n = 2; std::find(taken.begin(), taken.end(), FoldedName(name)) != taken.end(); ++n)
            name = base + "_" + std::to_string(n);
        taken.push_back(FoldedName(name));
        names[std::size_t(v)] = name;
    }
    return names;
}

namespace {

// What keeps a workbook from being made in the temporary folder: a full disk is said as such,
// anything else as the folder that cannot be written.
message::Code TemporaryFolderProblem(platform::FsError error) {
    return error == platform::FsError::NoSpace ? message::Code(message::FileState::DiskFull)
                                               : message::Code(message::Message::TemporaryFolderUnusable);
}

}  // namespace

// The library writes only to named files: the workbook, and its own parts, go to the temporary
// folder first.
message::Code WriteXlsx(const model::Worksheet& sheet, std::vector<std::uint8_t>& bytes,
                        const XlsxFormulaOf& formulaOf) {
    const platform::TemporaryFile file(".xlsx");
    if (file.path().empty()) return TemporaryFolderProblem(file.error());
    {
        std::string folder = file.folder();
        lxw_workbook_options options{};
        options.tmpdir = folder.data();
        lxw_workbook* workbook = workbook_new_opt(file.path().c_str(), &options);
        if (workbook == nullptr) return TemporaryFolderProblem(platform::ErrorFromErrno(errno));
        lxw_doc_properties properties{};
        properties.created = ArchiveCreationTime();
        workbook_set_properties(workbook, &properties);
        XlsxWriter(sheet, workbook, formulaOf).write();
        errno = 0;
        if (workbook_close(workbook) != LXW_NO_ERROR) return TemporaryFolderProblem(platform::ErrorFromErrno(errno));
    }
    const platform::FsError error = platform::ReadWholeFile(file.path(), bytes);
    return error == platform::FsError::None ? message::Code() : TemporaryFolderProblem(error);
}

}  // namespace formats
