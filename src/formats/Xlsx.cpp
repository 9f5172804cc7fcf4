/*
 * Writes a sheet as an XLSX workbook through libxlsxwriter and hands back the file's bytes.
 * WriteXlsx opens a workbook on a temporary file, lets XlsxWriter fill its one worksheet, closes
 * it, and only then reads the file into memory. Variables become defined names, and each grid cell
 * becomes a comment, a number, a formula with its result, an error or a heading text. Number
 * formats are made from the sheet's format codes and shared between cells.
 */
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

// Fills one worksheet of a workbook it does not own: the caller closes the workbook, and must do
// so after write(), since the worksheet and formats held here belong to it.
class XlsxWriter {
public:
    XlsxWriter(const model::Worksheet& sheet, lxw_workbook* workbook, const WorkbookFormulaOf& formulaOf)
        : sheet_(sheet), grid_(sheet), workbook_(workbook), worksheet_(workbook_add_worksheet(workbook, nullptr)),
          comments_(WorkbookComments(sheet)), formulaOf_(formulaOf) {}

    void write() {
        defineVariables();
        for (int gridRow = 1; gridRow <= grid_.rows(); ++gridRow)
            for (int gridColumn = 1; gridColumn <= grid_.columns(); ++gridColumn) {
                // A comment takes the place of whatever else the cell would hold. Grid places
                // count from 1 and the library's from 0, hence the - 1 in each call.
                if (const auto comment = comments_.find({gridRow, gridColumn}); comment != comments_.end())
                    worksheet_write_string(worksheet_, lxw_row_t(gridRow - 1), lxw_col_t(gridColumn - 1),
                                           comment->second.c_str(), nullptr);
                else
                    writeCell(gridRow, gridColumn);
            }
        worksheet_set_column(worksheet_, 0, 0, grid_.rowHeadingWidth(), nullptr);
        // Library column 0 holds the row headings, so from 1 on the library's index equals the
        // sheet's column number and needs no shift.
        for (int column = 1; column < grid_.columns(); ++column)
            worksheet_set_column(worksheet_, lxw_col_t(column), lxw_col_t(column), grid_.columnWidth(column), nullptr);
    }

private:
    void writeCell(int gridRow, int gridColumn) {
        const auto row = lxw_row_t(gridRow - 1);
        const auto column = lxw_col_t(gridColumn - 1);
        const bool valuePlace = gridRow > EXCHANGE_HEADING_ROWS && gridColumn > 1;
        // Cells of a fill row are not read as values; they go on to the text path below, as
        // headings do.
        if (valuePlace && !sheet_.rows[std::size_t(gridRow - EXCHANGE_HEADING_ROWS)].isFill()) {
            const int sheetRow = gridRow - EXCHANGE_HEADING_ROWS;
            const decimal::Decimal& value = grid_.valueAt(sheetRow, gridColumn - 1);
            // Blank and error values return before the formula is asked for, so such cells never
            // carry the caller's formula.
            if (value.isBlank()) return;
            if (value.isError()) {
                // The error is written as a formula that yields one, with "#N/A" stored as its
                // result.
                worksheet_write_formula_str(worksheet_, row, column, "=NA()", nullptr, "#N/A");
                return;
            }
            const double number = std::strtod(decimal::plainText(value).c_str(), nullptr);
            lxw_format* format = formatOf(sheet_.effectiveFormat(sheetRow, gridColumn - 1));
            // An empty function must not be called, as that would throw, so it is tested first.
            // The sheet's own number is stored as the formula's result.
            if (std::string formula; formulaOf_ && formulaOf_(sheetRow, gridColumn - 1, formula))
                worksheet_write_formula_num(worksheet_, row, column, ("=" + formula).c_str(), format, number);
            else
                worksheet_write_number(worksheet_, row, column, number, format);
            return;
        }
        const std::string text = WorkbookHeadingText(grid_, gridRow, gridColumn);
        if (!text.empty()) worksheet_write_string(worksheet_, row, column, text.c_str(), nullptr);
    }

    // Each variable with a value is a name holding the value formulas use (a percent as its fraction).
    void defineVariables() {
        const auto names = WorkbookVariableNames(sheet_);
        for (int v = 1; v <= model::MAX_VARIABLES; ++v) {
            // An empty name marks a variable that is unnamed, blank or in error; it gets no
            // defined name.
            if (names[std::size_t(v)].empty()) continue;
            const std::string value = WorkbookVariableValue(sheet_.variables[std::size_t(v)]);
            workbook_define_name(workbook_, names[std::size_t(v)].c_str(), ("=" + value).c_str());
        }
    }

    lxw_format* formatOf(decimal::FormatCode code) {
        const std::string numberFormat = XlsxNumberFormat(code);
        // A null format leaves the cell in the workbook's default format.
        if (numberFormat.empty()) return nullptr;
        // The key is the format text, not the code, so codes that give the same text share one
        // workbook format. The null placeholder is filled at once when the entry is new.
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
    std::map<std::string, lxw_format*> formats_;                 // one for each number format, owned by the workbook
    const std::map<std::pair<int, int>, std::string> comments_;  // by grid row and column
    // Only a reference, so the caller's function must outlive this writer.
    const WorkbookFormulaOf& formulaOf_;
};

}  // namespace

std::string XlsxNumberFormat(decimal::FormatCode format) {
    if (format == 0) return {};
    // The flag for no places overrides the count held in the places bits.
    const int places = (format & decimal::FORMAT_NO_PLACES) != 0 ? 0 : format & decimal::FORMAT_PLACES;
    std::string text = (format & decimal::FORMAT_SEPARATORS) != 0 ? "#,##0" : "0";
    if (places > 0) text += "." + std::string(std::size_t(places), '0');
    // With separators, currency and two places the result is "$"#,##0.00, the sign in quotes so
    // that it is shown as plain text.
    if ((format & decimal::FORMAT_CURRENCY) != 0) text = "\"$\"" + text;
    // The quotes matter: a bare % would make the spreadsheet multiply by 100 and show 8.25 as
    // 825%.
    if ((format & decimal::FORMAT_PERCENT) != 0) text += "\"%\"";
    return text;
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
                        const WorkbookFormulaOf& formulaOf) {
    const platform::TemporaryFile file(".xlsx");
    // An empty path means the temporary file could not be made; its error tells why.
    if (file.path().empty()) return TemporaryFolderProblem(file.error());
    {
        // A copy that can be changed, because the library's option takes a plain char pointer.
        std::string folder = file.folder();
        lxw_workbook_options options{};
        options.tmpdir = folder.data();
        lxw_workbook* workbook = workbook_new_opt(file.path().c_str(), &options);
        if (workbook == nullptr) return TemporaryFolderProblem(platform::ErrorFromErrno(errno));
        lxw_doc_properties properties{};
        // Without a creation time of its own the workbook would be stamped with the current time.
        properties.created = ArchiveCreationTime();
        workbook_set_properties(workbook, &properties);
        XlsxWriter(sheet, workbook, formulaOf).write();
        // Cleared so that a failed close is not explained by an errno left over from an earlier
        // call.
        errno = 0;
        // Closing is what assembles the file, and it also frees the workbook with its worksheet
        // and formats, so none of them may be used afterwards.
        if (workbook_close(workbook) != LXW_NO_ERROR) return TemporaryFolderProblem(platform::ErrorFromErrno(errno));
    }
    // The path is complete only once the close has succeeded, so the bytes are read last.
    const platform::FsError error = platform::ReadWholeFile(file.path(), bytes);
    return error == platform::FsError::None ? message::Code() : TemporaryFolderProblem(error);
}

}  // namespace formats
