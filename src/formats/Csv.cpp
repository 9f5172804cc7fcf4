#include "formats/Csv.h"

#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/Exchange.h"

namespace formats {
namespace {

constexpr std::string_view ERROR_TEXT = "ERROR";
constexpr std::string_view FORMULA_TITLE = "Formula";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// Wide enough for any value in any format: the screen's own cutting is not wanted in a file.
constexpr int FORMATTED_WIDTH = 40;
// About what a field of a full sheet takes, so that the text grows once.
constexpr std::size_t BYTES_PER_FIELD = 10;

std::string Utf8(std::string_view cp437) {
    std::string out;
    AppendExchangeText(out, cp437);
    return out;
}

class CsvWriter {
public:
    CsvWriter(const model::Worksheet& sheet, const CsvOptions& options)
        : sheet_(sheet), options_(options), grid_(sheet),
          plainNumbersNeedQuotes_(std::string_view("0123456789.-").find(options.delimiter) != std::string_view::npos) {
        out_.reserve(std::size_t(grid_.rows()) * std::size_t(grid_.columns()) * BYTES_PER_FIELD);
    }

    std::string write() {
        const int firstRow = options_.valuesOnly ? EXCHANGE_HEADING_ROWS + 1 : 1;
        for (int g = firstRow; g <= grid_.rows(); ++g) {
            const int firstColumn = options_.valuesOnly ? 2 : 1;
            for (int k = firstColumn; k <= grid_.columns(); ++k) {
                if (isValue(g, k))
                    value(g - EXCHANGE_HEADING_ROWS, k - 1, k == firstColumn);
                else
                    field(gridField(g, k), k == firstColumn);
            }
            if (options_.formulas) field(rowFormula(g), grid_.columns() < firstColumn);
            out_ += "\r\n";
        }
        if (options_.formulas) columnFormulaLine();
        return std::move(out_);
    }

private:
    bool isValue(int gridRow, int gridColumn) const {
        const int row = gridRow - EXCHANGE_HEADING_ROWS;
        return row >= 1 && gridColumn > 1 && !sheet_.rows[std::size_t(row)].isFill();
    }

    // Headings and the dashes of fill rows.
    std::string gridField(int gridRow, int gridColumn) const {
        return TrimmedForOtherPrograms(gridRow, Utf8(grid_.at(gridRow, gridColumn).text));
    }

    // A full sheet holds thousands of values: a plain number goes straight into the text, as
    // nothing in it needs quoting unless the delimiter is a digit, a point or a minus sign.
    void value(int row, int column, bool first) {
        const decimal::Decimal& cell = grid_.valueAt(row, column);
        if (options_.formatted || cell.isError() || plainNumbersNeedQuotes_) return field(number(row, column), first);
        if (!first) out_ += options_.delimiter;
        AppendEveryDigit(out_, cell);
    }

    std::string number(int row, int column) const {
        const decimal::Decimal& value = grid_.valueAt(row, column);
        if (value.isBlank()) return {};
        if (!options_.formatted) return value.isError() ? std::string(ERROR_TEXT) : EveryDigit(value);
        // An error shows as the screen shows it, a field of asterisks as wide as the column.
        const int width = value.isError() ? sheet_.displayedWidth(column) : FORMATTED_WIDTH;
        return Utf8(model::Trim(decimal::formatValue(value, sheet_.effectiveFormat(row, column), width)));
    }

    std::string rowFormula(int gridRow) const {
        const int row = gridRow - EXCHANGE_HEADING_ROWS;
        if (row < 1) return gridRow == EXCHANGE_HEADING_ROWS ? std::string(FORMULA_TITLE) : std::string();
        return formulaText(sheet_.rows[std::size_t(row)].formulaSource);
    }

    void columnFormulaLine() {
        if (!options_.valuesOnly) field(std::string(FORMULA_TITLE), true);
        for (int c = 1; c <= sheet_.columnCount; ++c)
            field(formulaText(sheet_.columns[std::size_t(c)].formulaSource), options_.valuesOnly && c == 1);
        field({}, sheet_.columnCount == 0 && options_.valuesOnly);
        out_ += "\r\n";
    }

    std::string formulaText(model::TextRef source) const {
        return source == model::EMPTY_TEXT ? std::string() : Utf8(sheet_.memory().text.text(source));
    }

    // RFC 4180: a field holding the delimiter, a quotation mark or a line end is quoted, and a
    // quotation mark inside it is written twice.
    void field(const std::string& text, bool first) {
        if (!first) out_ += options_.delimiter;
        const char specials[] = {'"', '\r', '\n', options_.delimiter, '\0'};
        if (text.find_first_of(specials) == std::string::npos) {
            out_ += text;
            return;
        }
        out_ += '"';
        for (const char c : text) {
            if (c == '"') out_ += '"';
            out_ += c;
        }
        out_ += '"';
    }

    const model::Worksheet& sheet_;
    const CsvOptions& options_;
    const ExchangeGrid grid_;
    const bool plainNumbersNeedQuotes_;
    std::string out_;
};

// Records and fields as RFC 4180 has them, read leniently: a quotation mark inside an unquoted
// field is kept, and text after a closing quotation mark is added to the field.
class CsvRecords {
public:
    CsvRecords(std::string_view text, char delimiter)
        : text_(text), delimiter_(delimiter), stops_{'\r', '\n', delimiter} {}

    // The next record's fields; false after the last one.
    bool next(std::vector<std::string>& fields) {
        if (at_ >= text_.size()) return false;
        fields.clear();
        while (true) {
            fields.emplace_back();
            readField(fields.back());
            if (at_ >= text_.size()) return true;
            if (text_[at_] == delimiter_) {
                ++at_;
                continue;
            }
            at_ += text_.compare(at_, 2, "\r\n") == 0 ? 2 : 1;  // a line end
            return true;
        }
    }
    bool unclosed() const { return unclosed_; }

private:
    void readField(std::string& field) {
        if (at_ < text_.size() && text_[at_] == '"') readQuoted(field);
        const std::size_t end = std::min(text_.find_first_of(stops_, at_), text_.size());
        field.append(text_.substr(at_, end - at_));
        at_ = end;
    }

    void readQuoted(std::string& field) {
        ++at_;
        while (true) {
            const std::size_t quote = text_.find('"', at_);
            if (quote == std::string_view::npos) {
                field.append(text_.substr(at_));
                at_ = text_.size();
                unclosed_ = true;
                return;
            }
            field.append(text_.substr(at_, quote - at_));
            at_ = quote + 1;
            if (at_ >= text_.size() || text_[at_] != '"') return;
            field += '"';
            ++at_;
        }
    }

    std::string_view text_;
    char delimiter_;
    std::size_t at_ = 0;
    bool unclosed_ = false;
    const std::string stops_;
};

}  // namespace

std::string WriteCsv(const model::Worksheet& sheet, const CsvOptions& options) {
    return CsvWriter(sheet, options).write();
}

namespace {

constexpr std::size_t SURVEYED_RECORDS = 20;

// The delimiter the file's first records show: of comma, semicolon, tab and bar, the one that
// parts every record (of those with more than one field) into the same number of fields, most of
// them; a comma when none does.
char GuessedDelimiter(std::string_view text) {
    char best = ',';
    std::size_t bestFields = 1;
    for (const char candidate : {',', ';', '\t', '|'}) {
        CsvRecords reader(text, candidate);
        std::size_t fields = 0;
        bool even = true;
        std::vector<std::string> record;
        for (std::size_t n = 0; n < SURVEYED_RECORDS && reader.next(record); ++n) {
            if (record.size() < 2) continue;
            if (fields == 0) fields = record.size();
            even = even && record.size() == fields;
        }
        if (even && fields > bestFields) {
            best = candidate;
            bestFields = fields;
        }
    }
    return best;
}

bool LooksLike(std::string_view field, char point) {
    field = model::Trim(field);
    if (field.starts_with('-')) field.remove_prefix(1);
    const std::size_t at = field.find(point);
    if (at == std::string_view::npos || at == 0 || at + 1 == field.size()) return false;
    return field.find_first_not_of("0123456789", 0) == at &&
           field.find_first_not_of("0123456789", at + 1) == std::string_view::npos;
}

// Where fields are parted by semicolons, numbers written with a decimal comma ("6,5"), and none
// with a decimal point, are read with it.
bool HasDecimalComma(const std::vector<std::vector<std::string>>& records) {
    bool comma = false;
    for (const auto& record : records)
        for (const std::string& field : record) {
            if (LooksLike(field, '.')) return false;
            comma = comma || LooksLike(field, ',');
        }
    return comma;
}

std::string WithDecimalPoint(std::string field) {
    if (LooksLike(field, ',')) std::replace(field.begin(), field.end(), ',', '.');
    return field;
}

}  // namespace

message::Code ReadCsv(std::string_view bytes, model::Worksheet& sheet, const CsvOptions& options, LeftOut* leftOut) {
    if (bytes.starts_with(BYTE_ORDER_MARK)) bytes.remove_prefix(BYTE_ORDER_MARK.size());
    int changed = 0;
    const std::string text = Cp437FromExchangeBytes(std::string(bytes), changed);
    const char delimiter = options.delimiterGiven ? options.delimiter : GuessedDelimiter(text);
    CsvRecords reader(text, delimiter);
    std::vector<std::vector<std::string>> records;
    // Records past the sheet's last row are read too, to count what is left out.
    for (std::vector<std::string> fields; reader.next(fields);) records.push_back(fields);
    StartExchangeRead(sheet);
    GridPlacer placer(sheet, options.valuesOnly ? LayoutChoice{0, false} : options.layout);
    placer.countChanged(changed);
    const bool decimalComma = delimiter == ';' && HasDecimalComma(records);
    if (!options.delimiterGiven) placer.noteDelimiter(delimiter, decimalComma);
    for (std::size_t r = 0; r < records.size(); ++r) {
        const std::vector<std::string>& fields = records[r];
        // An empty line places nothing: it is a row only when a later line makes the sheet reach
        // past it, so empty lines at the end add no rows.
        if (fields.size() == 1 && fields[0].empty()) continue;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (placer.accepts(int(r) + 1, int(i) + 1))
                placer.placeField(int(r) + 1, int(i) + 1, decimalComma ? WithDecimalPoint(fields[i]) : fields[i]);
    }
    return placer.finish(!reader.unclosed(), leftOut);
}

}  // namespace formats
