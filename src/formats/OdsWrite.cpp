// Writing an ODS document: its content as XML written here, field by field, the archive through
// libzip in memory, its "mimetype" first and stored as the format asks.
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "charset/XmlText.h"
#include "formats/Ods.h"
#include "formats/Xlsx.h"
#include "formats/ZipParts.h"

namespace formats {
namespace {

// MANIFEST spells the same type again as the media type of "/", so a change here has to be made
// there as well.
constexpr std::string_view MIMETYPE = "application/vnd.oasis.opendocument.spreadsheet";
// Names the table and also forms the base address of the named expressions, "$Sheet1.$A$1". It
// stands there without quotes, so a name containing a blank would need quoting in that place.
constexpr std::string_view TABLE_NAME = "Sheet1";

// Leaves office:document-content open; content() closes it. The prefixes used further down are
// bound here, among them "of", which starts the value of a formula ("of:=").
constexpr std::string_view CONTENT_START =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
    R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
    R"( xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2")"
    R"( xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0")"
    R"( office:version="1.2">)";

constexpr std::string_view MANIFEST =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
    R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.2")"
    R"( manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
    R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
    R"(</manifest:manifest>)"
    "\n";

// A paragraph's text: a document collapses runs of blanks, so a run of more than one, or one at
// either end, is written as the count of its blanks.
void AppendParagraph(std::string& out, std::string_view text) {
    out += "<text:p>";
    for (std::size_t at = 0; at < text.size();) {
        // When nothing but blanks is left the search gives npos, and the run is taken to reach the
        // end of the text.
        const std::size_t run = text.find_first_not_of(' ', at);
        const std::size_t end = run == std::string_view::npos ? text.size() : run;
        const std::size_t blanks = end - at;
        // A lone blank between two words survives the collapsing and is written as it is. "a b"
        // keeps its blank, "a  b" gets a text:s with count 2 between the letters, and " a" begins
        // with a text:s with count 1.
        if (blanks == 1 && at > 0 && end < text.size()) {
            out += ' ';
        } else if (blanks > 0) {
            out += "<text:s text:c=\"" + std::to_string(blanks) + "\"/>";
        }
        if (end == text.size()) break;
        // npos is the largest size_t, so std::min turns "no further blank" into the end of the
        // text. The next turn starts at a blank or not at all.
        const std::size_t next = std::min(text.find(' ', end), text.size());
        charset::AppendXmlEscaped(out, text.substr(end, next - end));
        at = next;
    }
    out += "</text:p>";
}

// The width of a column of so many characters, as the XLSX workbook's columns are shown.
std::string ColumnWidth(int characters) {
    char width[32];
    // A column of 9 characters gives (9 * 7 + 5) / 96 = 0.7083, written as "0.7083in".
    std::snprintf(width, sizeof width, "%.4fin", (characters * 7.0 + 5.0) / 96.0);
    return width;
}

// Builds content.xml for one worksheet. Places are counted in the grid, which puts
// EXCHANGE_HEADING_ROWS rows of headings above the values and a column of row headings to their
// left: grid row EXCHANGE_HEADING_ROWS + 1, grid column 2 is row 1, column 1 of the sheet. Writing
// a column or a value can add to styles_ as a side effect.
class OdsWriter {
public:
    // The sheet and formulaOf are held by reference, so both must outlive the writer.
    OdsWriter(const model::Worksheet& sheet, const WorkbookFormulaOf& formulaOf)
        : sheet_(sheet), grid_(sheet), comments_(WorkbookComments(sheet)), formulaOf_(formulaOf) {}

    std::string content() {
        // The table is built into its own string before anything goes to out, because its columns
        // and cells fill styles_ as they are written, and the automatic styles must stand before
        // the body. Joining the styles first would leave them empty.
        std::string table;
        appendColumns(table);
        for (int gridRow = 1; gridRow <= grid_.rows(); ++gridRow) appendRow(table, gridRow);
        std::string out(CONTENT_START);
        out += "<office:automatic-styles>" + styles_ + "</office:automatic-styles>";
        out += "<office:body><office:spreadsheet><table:table table:name=\"" + std::string(TABLE_NAME) + "\">";
        out += table;
        out += "</table:table>";
        appendVariables(out);
        out += "</office:spreadsheet></office:body></office:document-content>\n";
        return out;
    }

private:
    void appendColumns(std::string& out) {
        // Neighbouring columns of equal width share one element. Widths 12, 9, 9, 9 give one
        // column of 12 and one element of 9 repeated 3 times; the step by `repeated` then passes
        // over the whole run.
        for (int gridColumn = 1; gridColumn <= grid_.columns();) {
            const int width = widthOf(gridColumn);
            int repeated = 1;
            while (gridColumn + repeated <= grid_.columns() && widthOf(gridColumn + repeated) == width) ++repeated;
            out += "<table:table-column table:style-name=\"" + columnStyle(width) + "\"";
            if (repeated > 1) out += " table:number-columns-repeated=\"" + std::to_string(repeated) + "\"";
            out += "/>";
            gridColumn += repeated;
        }
    }
    int widthOf(int gridColumn) const {
        // Grid column 1 holds the row headings, so grid column 2 has the width of sheet column 1.
        return gridColumn == 1 ? grid_.rowHeadingWidth() : grid_.columnWidth(gridColumn - 1);
    }

    void appendRow(std::string& out, int gridRow) {
        out += "<table:table-row>";
        int empty = 0;  // empty cells not yet written, written as one
        for (int gridColumn = 1; gridColumn <= grid_.columns(); ++gridColumn) {
            // An empty string stands for an empty cell and is just counted. Cells empty, empty, X,
            // empty come out as one element repeated twice, X, and a single empty element.
            std::string cell = cellOf(gridRow, gridColumn);
            if (cell.empty()) {
                ++empty;
                continue;
            }
            appendEmpty(out, empty);
            out += cell;
        }
        // Writes the empty cells after the last filled one, which no later cell would flush.
        appendEmpty(out, empty);
        out += "</table:table-row>";
    }
    // Writes nothing for a count of 0 and resets the caller's count, so the same blanks cannot be
    // written twice.
    static void appendEmpty(std::string& out, int& empty) {
        if (empty == 1) out += "<table:table-cell/>";
        if (empty > 1) out += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(empty) + "\"/>";
        empty = 0;
    }

    std::string cellOf(int gridRow, int gridColumn) {
        // A comment takes precedence over whatever value or heading lies at its place.
        if (const auto comment = comments_.find({gridRow, gridColumn}); comment != comments_.end())
            return textCell(comment->second);
        const bool valuePlace = gridRow > EXCHANGE_HEADING_ROWS && gridColumn > 1;
        // valuePlace must be tested first: in the heading rows the subtraction would give 0 or
        // less, which is no row to look up. A fill row takes its text from WorkbookHeadingText
        // below instead of showing values.
        if (valuePlace && !sheet_.rows[std::size_t(gridRow - EXCHANGE_HEADING_ROWS)].isFill())
            return valueCell(gridRow - EXCHANGE_HEADING_ROWS, gridColumn - 1);
        const std::string text = WorkbookHeadingText(grid_, gridRow, gridColumn);
        return text.empty() ? std::string() : textCell(text);
    }
    static std::string textCell(const std::string& text) {
        std::string cell = "<table:table-cell office:value-type=\"string\">";
        AppendParagraph(cell, text);
        return cell + "</table:table-cell>";
    }
    std::string valueCell(int row, int column) {
        const decimal::Decimal& value = grid_.valueAt(row, column);
        // The empty result makes appendRow count this cell among the empty ones, so a blank value
        // is written without its format or formula.
        if (value.isBlank()) return {};
        if (value.isError())
            return "<table:table-cell table:formula=\"of:=NA()\" office:value-type=\"string\" office:string-value=\"\""
                   " calcext:value-type=\"error\"><text:p>#N/A</text:p></table:table-cell>";
        std::string cell = "<table:table-cell";
        if (const std::string style = cellStyle(sheet_.effectiveFormat(row, column)); !style.empty())
            cell += " table:style-name=\"" + style + "\"";
        // formulaOf_ may hold no function, hence the test before the call. Escaping follows the
        // translation, because a comparison such as "B4<B5" would otherwise break the attribute.
        if (std::string formula; formulaOf_ && formulaOf_(row, column, formula)) {
            cell += " table:formula=\"";
            charset::AppendXmlEscaped(cell, OpenFormula(formula));
            cell += "\"";
        }
        return cell + " office:value-type=\"float\" office:value=\"" + decimal::plainText(value) + "\"/>";
    }

    // The cell style showing a format, made at its first use; "" for a format that says nothing.
    std::string cellStyle(decimal::FormatCode format) {
        // The XLSX code is the key, so different formats that yield the same code share one style.
        const std::string code = XlsxNumberFormat(format);
        if (code.empty()) return {};
        auto [at, added] = cellStyles_.try_emplace(code);
        if (!added) return at->second;
        // The new entry is already counted in the size, so the first style is "N1" with "ce1".
        // Entries are not removed, which keeps the names unique.
        const std::string number = "N" + std::to_string(cellStyles_.size());
        at->second = "ce" + std::to_string(cellStyles_.size());
        // FORMAT_NO_PLACES overrides whatever the places bits hold.
        const int places = (format & decimal::FORMAT_NO_PLACES) != 0 ? 0 : format & decimal::FORMAT_PLACES;
        styles_ += "<number:number-style style:name=\"" + number + "\">";
        if ((format & decimal::FORMAT_CURRENCY) != 0) styles_ += "<number:text>$</number:text>";
        styles_ +=
            "<number:number number:decimal-places=\"" + std::to_string(places) + "\" number:min-integer-digits=\"1\"";
        if ((format & decimal::FORMAT_SEPARATORS) != 0) styles_ += " number:grouping=\"true\"";
        styles_ += "/>";
        if ((format & decimal::FORMAT_PERCENT) != 0) styles_ += "<number:text>%</number:text>";
        styles_ += "</number:number-style>";
        styles_ += "<style:style style:name=\"" + at->second +
                   "\" style:family=\"table-cell\" style:data-style-name=\"" + number + "\"/>";
        return at->second;
    }
    std::string columnStyle(int width) {
        // One style per width, numbered from "co1" in the same way as the cell styles.
        auto [at, added] = columnStyles_.try_emplace(width);
        if (!added) return at->second;
        at->second = "co" + std::to_string(columnStyles_.size());
        styles_ += "<style:style style:name=\"" + at->second +
                   "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"" +
                   ColumnWidth(width) + "\"/></style:style>";
        return at->second;
    }

    // Each variable with a value is a named expression holding the value formulas use.
    void appendVariables(std::string& out) const {
        const auto names = WorkbookVariableNames(sheet_);
        std::string expressions;
        for (int v = 1; v <= model::MAX_VARIABLES; ++v) {
            // An empty name marks a variable to leave out; slots are numbered from 1.
            if (names[std::size_t(v)].empty()) continue;
            expressions += "<table:named-expression table:name=\"";
            charset::AppendXmlEscaped(expressions, names[std::size_t(v)]);
            expressions += "\" table:base-cell-address=\"$" + std::string(TABLE_NAME) +
                           ".$A$1\" table:expression=\"of:=" + WorkbookVariableValue(sheet_.variables[std::size_t(v)]) +
                           "\"/>";
        }
        // The expressions are gathered first so that the enclosing element can be left out when
        // there are none.
        if (!expressions.empty()) out += "<table:named-expressions>" + expressions + "</table:named-expressions>";
    }

    const model::Worksheet& sheet_;
    ExchangeGrid grid_;
    const std::map<std::pair<int, int>, std::string> comments_;  // by grid row and column
    const WorkbookFormulaOf& formulaOf_;
    std::string styles_;                             // the automatic styles made so far
    std::map<std::string, std::string> cellStyles_;  // by number format, as XLSX names it
    std::map<int, std::string> columnStyles_;        // by width
};

// The cast matters: the <cctype> functions are undefined for a negative char, which a byte above
// 127 can be. A digit or "." may continue a name but not start one; OpenFormula takes those as
// numbers.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }
bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '.'; }

// Whether a word is a cell address: letters, then digits, either fixed by a "$".
bool IsCellAddress(std::string_view word) {
    std::size_t at = word.starts_with('$') ? 1 : 0;
    const std::size_t letters = at;
    while (at < word.size() && std::isupper(static_cast<unsigned char>(word[at])) != 0) ++at;
    // One to three capital letters are accepted. "$B$4" and "B4" pass; "ABCD1" has too many
    // letters, and "SUM" fails further down for want of digits.
    if (at == letters || at - letters > 3) return false;
    if (at < word.size() && word[at] == '$') ++at;
    const std::size_t digits = at;
    while (at < word.size() && std::isdigit(static_cast<unsigned char>(word[at])) != 0) ++at;
    return at > digits && at == word.size();
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Where a number that starts at `at` ends, an exponent and all ("1.5E-07").
std::size_t NumberEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && (IsDigit(text[at]) || text[at] == '.')) ++at;
    // Without this step "1E5" would split into the number 1 and the word "E5", which would then be
    // written as the reference "[.E5]".
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        while (at < text.size() && IsDigit(text[at])) ++at;
    }
    return at;
}

std::size_t WordEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && IsNamePart(text[at])) ++at;
    return at;
}

// A word of the formula: a function's or a variable's name as it is, a cell address as a reference
// ("[.B4]"), and with the cell after a colon a range ("[.B4:.B9]"). Where the formula goes on.
std::size_t AppendWord(std::string& out, std::string_view text, std::size_t at) {
    // The caller has seen a name's first character at `at`, so the word has at least one character
    // and the scan moves on.
    std::size_t end = WordEnd(text, at);
    const std::string_view word = text.substr(at, end - at);
    if (!IsCellAddress(word)) {
        out += word;
        return end;
    }
    out += "[." + std::string(word);
    if (end < text.size() && text[end] == ':') {
        // If no cell address follows the colon, `end` stays before it, and OpenFormula copies the
        // colon and goes on from there. Otherwise "$B$4:B9" becomes "[.$B$4:.B9]".
        const std::size_t last = WordEnd(text, end + 1);
        if (const std::string_view corner = text.substr(end + 1, last - end - 1); IsCellAddress(corner)) {
            out += ":." + std::string(corner);
            end = last;
        }
    }
    out += "]";
    return end;
}

}  // namespace

// Copies numbers whole, translates words and turns the argument separator "," into ";".
// "SUM(B4:B9,2)" becomes "of:=SUM([.B4:.B9];2)". The "of:=" already supplies the equals sign, so
// the formula is expected without one.
std::string OpenFormula(std::string_view cellFormula) {
    std::string out = "of:=";
    for (std::size_t at = 0; at < cellFormula.size();) {
        const char c = cellFormula[at];
        if (IsDigit(c) || c == '.') {
            const std::size_t end = NumberEnd(cellFormula, at);
            out += cellFormula.substr(at, end - at);
            at = end;
        } else if (IsNameStart(c)) {
            at = AppendWord(out, cellFormula, at);
        } else {
            out += c == ',' ? ';' : c;
            ++at;
        }
    }
    return out;
}

message::Code WriteOds(const model::Worksheet& sheet, std::vector<std::uint8_t>& bytes,
                       const WorkbookFormulaOf& formulaOf) {
    ArchiveWriter archive(ArchiveCreationTime());
    // The order of the calls is the order in the archive, and "mimetype" has to come first. The
    // chain stops at the first step that fails, and such a failure is reported as lack of memory.
    const bool made = archive.add("mimetype", std::string(MIMETYPE), true) &&
                      archive.add("content.xml", OdsWriter(sheet, formulaOf).content()) &&
                      archive.add("META-INF/manifest.xml", std::string(MANIFEST)) && archive.close(bytes);
    return made ? message::Code() : message::Code(message::Message::NotEnoughMemory);
}

}  // namespace formats
