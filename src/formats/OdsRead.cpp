// Reading a table of an ODS document: the archive through libzip, its content through expat with
// namespaces (a document may give them any prefix), streamed from the archive into the parser.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "charset/CodePage437.h"
#include "formats/Ods.h"
#include "formats/ZipParts.h"

namespace formats {
namespace {

// The content of the full sheet is about 2 MB; real files reach a million rows by repeating
// them, not by writing them out.
constexpr zip_uint64_t CONTENT_LIMIT = zip_uint64_t(64) << 20;
constexpr zip_uint64_t PART_LIMIT = zip_uint64_t(1) << 20;
constexpr int MOST_BLANKS = 1024;  // the blanks one mark of a paragraph gives, at most

constexpr std::string_view MIMETYPE = "application/vnd.oasis.opendocument.spreadsheet";

constexpr std::string_view OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view CALC_EXTENSION = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
constexpr std::string_view MANIFEST = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";

// Whether a name read with namespaces ("URI|local") is the one wanted.
bool Is(std::string_view name, std::string_view space, std::string_view local) {
    return name.size() == space.size() + 1 + local.size() && name.starts_with(space) &&
           name[space.size()] == NAMESPACE_SEPARATOR && name.ends_with(local);
}

// An attribute's value; nullptr when the element has none of the name.
const char* FoundAttribute(const XML_Char** attributes, std::string_view space, std::string_view local) {
    for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
        if (Is(attributes[i], space, local)) return attributes[i + 1];
    return nullptr;
}

// The same, "" for none.
std::string_view AttributeOf(const XML_Char** attributes, std::string_view space, std::string_view local) {
    const char* found = FoundAttribute(attributes, space, local);
    return found == nullptr ? std::string_view() : found;
}

// A count written in digits (a repeat, a span); `otherwise` for none or anything else.
int CountOf(std::string_view text, int otherwise) {
    const int number = WholeNumber(text);
    return number < 0 ? otherwise : std::max(number, 1);
}

// A duration as a time cell holds it ("PT10H10M10S", "P1DT2H", "PT0.5S") as a fraction of a day;
// empty for any other text.
std::string DayFraction(std::string_view duration) {
    const bool negative = duration.starts_with('-');
    if (negative) duration.remove_prefix(1);
    if (!duration.starts_with('P')) return {};
    double days = 0;
    bool inTime = false;
    bool any = false;
    for (std::size_t at = 1; at < duration.size();) {
        if (duration[at] == 'T') {
            inTime = true;
            ++at;
            continue;
        }
        const std::string piece(duration.substr(at, 32));
        char* end = nullptr;
        const double amount = std::strtod(piece.c_str(), &end);
        const std::size_t used = std::size_t(end - piece.c_str());
        if (used == 0 || used >= piece.size()) return {};
        const char unit = piece[used];
        if (unit == 'D' && !inTime) {
            days += amount;
        } else if (unit == 'H' && inTime) {
            days += amount / 24;
        } else if (unit == 'M' && inTime) {
            days += amount / 1440;
        } else if (unit == 'S' && inTime) {
            days += amount / 86400;
        } else {
            return {};
        }
        any = true;
        at += used + 1;
    }
    if (!any) return {};
    char formatted[48];
    std::snprintf(formatted, sizeof formatted, "%.17g", negative ? -days : days);
    return formatted;
}

// What a cell holds, as its attributes and paragraphs say.
struct Cell {
    enum class Kind : std::uint8_t { None, Number, Text, Error } kind = Kind::None;
    std::string content;  // the number as text, or the text (UTF-8, its lines parted by line ends)
    int column = 0;
    int repeated = 1;
};

// The document's tables, each by its name, in order; the chosen one's cells placed as read.
class Content : public XmlPart {
public:
    // `chosen`: the number of the table to place, from 0; -1 places none (the names are wanted).
    Content(GridPlacer* placer, int chosen) : placer_(placer), chosen_(chosen) {}

    std::vector<std::string> tables;

    void start(std::string_view name, const XML_Char** attributes) override {
        if (Is(name, TABLE, "table")) {
            if (tableDepth_++ == 0) {
                tables.emplace_back(AttributeOf(attributes, TABLE, "name"));
                placing_ = placer_ != nullptr && int(tables.size()) - 1 == chosen_;
                row_ = 1;
            }
            return;
        }
        if (!placing_ || tableDepth_ != 1) return;
        if (Is(name, OFFICE, "annotation")) ++annotation_;
        if (annotation_ > 0) return;
        if (Is(name, TABLE, "table-row")) {
            rowRepeat_ = CountOf(AttributeOf(attributes, TABLE, "number-rows-repeated"), 1);
            column_ = 1;
            cells_.clear();
        } else if (Is(name, TABLE, "table-cell") || Is(name, TABLE, "covered-table-cell")) {
            startCell(attributes, Is(name, TABLE, "covered-table-cell"));
        } else if (inCell_) {
            startInCell(name, attributes);
        }
    }

    void end(std::string_view name) override {
        if (Is(name, TABLE, "table")) {
            if (--tableDepth_ == 0) placing_ = false;
            return;
        }
        if (!placing_ || tableDepth_ != 1) return;
        if (Is(name, OFFICE, "annotation")) {
            --annotation_;
            return;
        }
        if (annotation_ > 0) return;
        if (Is(name, TEXT, "p") || Is(name, TEXT, "h")) inParagraph_ = false;
        if (Is(name, TABLE, "table-cell") || Is(name, TABLE, "covered-table-cell")) endCell();
        if (Is(name, TABLE, "table-row")) endRow();
    }

    void text(std::string_view text) override {
        if (inParagraph_ && annotation_ == 0) appendOwn(text);
    }

private:
    void startCell(const XML_Char** attributes, bool covered) {
        cell_ = {};
        cell_.column = column_;
        cell_.repeated = CountOf(AttributeOf(attributes, TABLE, "number-columns-repeated"), 1);
        inCell_ = true;
        paragraphs_ = 0;
        covered_ = covered;
        textGiven_ = false;
        const std::string_view type = AttributeOf(attributes, OFFICE, "value-type");
        const bool formula = !AttributeOf(attributes, TABLE, "formula").empty();
        if (AttributeOf(attributes, CALC_EXTENSION, "value-type") == "error") {
            cell_.kind = Cell::Kind::Error;
        } else if (type == "float" || type == "percentage" || type == "currency") {
            setNumber(AttributeOf(attributes, OFFICE, "value"));
        } else if (type == "date") {
            setNumber(IsoDateDayNumber(AttributeOf(attributes, OFFICE, "date-value")));
        } else if (type == "time") {
            setNumber(DayFraction(AttributeOf(attributes, OFFICE, "time-value")));
        } else if (type == "boolean") {
            const std::string_view truth = AttributeOf(attributes, OFFICE, "boolean-value");
            setNumber(truth == "true" || truth == "1" ? "1" : "0");
        } else {
            cell_.kind = Cell::Kind::Text;
            // A string value given stands for the paragraphs.
            if (const char* given = FoundAttribute(attributes, OFFICE, "string-value")) {
                append(given);
                textGiven_ = true;
            }
        }
        formulaText_ = formula && cell_.kind == Cell::Kind::Text;
    }
    void setNumber(std::string_view number) {
        cell_.kind = number.empty() ? Cell::Kind::None : Cell::Kind::Number;
        cell_.content = number;
    }

    // Paragraphs and what they hold: a new paragraph is a new line, a line break one too, a
    // blanks mark its count of blanks, a tab a blank.
    void startInCell(std::string_view name, const XML_Char** attributes) {
        if (Is(name, TEXT, "p") || Is(name, TEXT, "h")) {
            inParagraph_ = true;
            if (paragraphs_++ > 0) appendOwn("\n");
        } else if (!inParagraph_) {
            return;
        } else if (Is(name, TEXT, "line-break")) {
            appendOwn("\n");
        } else if (Is(name, TEXT, "s")) {
            appendOwn(
                std::string(std::size_t(std::min(CountOf(AttributeOf(attributes, TEXT, "c"), 1), MOST_BLANKS)), ' '));
        } else if (Is(name, TEXT, "tab")) {
            appendOwn(" ");
        }
    }
    // Only a text cell takes its paragraphs, unless its string value was given.
    void appendOwn(std::string_view text) {
        if (cell_.kind == Cell::Kind::Text && !textGiven_) append(text);
    }
    void append(std::string_view text) {
        if (cell_.content.size() < LONGEST_TEXT)
            cell_.content.append(text.substr(0, LONGEST_TEXT - cell_.content.size()));
    }

    void endCell() {
        inCell_ = false;
        inParagraph_ = false;
        // A text a formula gave that reads as an error ("#DIV/0!", "Err:502") is one.
        if (formulaText_ && (cell_.content.starts_with('#') || cell_.content.starts_with("Err:")))
            cell_.kind = Cell::Kind::Error;
        const bool holds = cell_.kind == Cell::Kind::Error || !cell_.content.empty();
        if (holds && covered_)
            placer_->countHidden(cell_.repeated);
        else if (holds)
            cells_.push_back(cell_);
        column_ = std::min(FARTHEST, column_ + cell_.repeated);
    }

    // A row's cells, placed as many times as it is repeated, as far as the grid reaches: what lies
    // beyond is only told to the placer, which counts it.
    void endRow() {
        const int last = std::min(FARTHEST, row_ + rowRepeat_ - 1);
        if (!cells_.empty()) {
            const int placedTo = std::min(last, GridPlacer::GATHERED_ROWS + 1);
            for (int row = row_; row <= placedTo; ++row) placeRow(row);
            if (last > placedTo) placeRow(last);
        }
        row_ = std::min(FARTHEST, last + 1);
    }
    void placeRow(int row) {
        for (const Cell& cell : cells_) {
            const int last = std::min(FARTHEST, cell.column + cell.repeated - 1);
            const int placedTo = std::min(last, GridPlacer::GATHERED_COLUMNS + 1);
            for (int column = cell.column; column <= placedTo; ++column) place(row, column, cell);
            if (last > placedTo) place(row, last, cell);
        }
    }
    void place(int row, int column, const Cell& cell) {
        if (!placer_->accepts(row, column)) return;
        switch (cell.kind) {
            case Cell::Kind::Number: placer_->placeNumber(row, column, cell.content); return;
            case Cell::Kind::Text: placer_->placeKeptText(row, column, fitted(cell.content)); return;
            case Cell::Kind::Error: placer_->placeValue(row, column, decimal::ErrorDecimal()); return;
            case Cell::Kind::None: return;
        }
    }
    // A text in the sheet's characters, what the sheet cannot hold counted for the report.
    std::string fitted(std::string_view utf8) const {
        int changed = 0;
        std::string text = charset::Cp437Fitted(utf8, changed);
        placer_->countChanged(changed);
        return text;
    }

    GridPlacer* placer_;
    int chosen_;
    int tableDepth_ = 0;
    bool placing_ = false;
    int annotation_ = 0;
    int row_ = 1;
    int rowRepeat_ = 1;
    int column_ = 1;
    std::vector<Cell> cells_;  // the row's cells that hold something
    Cell cell_;
    bool inCell_ = false;
    bool covered_ = false;
    bool inParagraph_ = false;
    int paragraphs_ = 0;
    bool textGiven_ = false;  // the cell's string value was given by an attribute
    bool formulaText_ = false;
};

// The manifest, for the one thing a reader needs of it: whether a part is encrypted.
class Manifest : public XmlPart {
public:
    void start(std::string_view name, const XML_Char**) override {
        if (Is(name, MANIFEST, "encryption-data")) encrypted = true;
    }
    void end(std::string_view) override {}
    bool encrypted = false;
};

message::Code ProblemOf(PartRead outcome) { return PartProblem(outcome, message::Message::NotOds); }

bool IsFlat(std::span<const std::uint8_t> bytes) {
    const std::string_view start(reinterpret_cast<const char*>(bytes.data()),
                                 std::min<std::size_t>(bytes.size(), 4096));
    return !StartsAsZip(start) && start.find("<?xml") != std::string_view::npos;
}

// Reads the content, of an archive or of a flat document: its outcome, and the tables in `content`.
PartRead ReadContent(std::span<const std::uint8_t> bytes, Content& content, const std::function<bool()>& cancelled,
                     bool& encrypted) {
    encrypted = false;
    if (IsFlat(bytes)) {
        if (cancelled && cancelled()) return PartRead::Cancelled;
        if (bytes.size() > CONTENT_LIMIT) return PartRead::TooLarge;
        return content.readFrom({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, true);
    }
    Archive archive(bytes, cancelled);
    if (!archive.opened()) return PartRead::Damaged;
    Manifest manifest;
    if (const PartRead read = manifest.readFrom(archive, "META-INF/manifest.xml", PART_LIMIT, true);
        read != PartRead::Read && read != PartRead::Missing)
        return read;
    encrypted = manifest.encrypted;
    if (encrypted) return PartRead::Damaged;
    return content.readFrom(archive, "content.xml", CONTENT_LIMIT, true);
}

}  // namespace

message::Code ReadOds(std::span<const std::uint8_t> bytes, model::Worksheet& sheet, const LayoutChoice& layout,
                      LeftOut* leftOut, const std::string& table, const std::function<bool()>& cancelled) {
    // The tables are named in the content itself: a document of several is read once for their
    // names when one is chosen by name or number.
    int chosen = 0;
    bool encrypted = false;
    if (!table.empty()) {
        Content names(nullptr, -1);
        if (const PartRead read = ReadContent(bytes, names, cancelled, encrypted); read != PartRead::Read)
            return encrypted ? message::Code(message::Message::WorkbookEncrypted) : ProblemOf(read);
        chosen = ChosenSheet(names.tables, table);
        if (chosen < 0) return message::Message::NoSuchWorksheet;
    }
    sheet.newWorksheet();
    StartExchangeRead(sheet);
    GridPlacer placer(sheet, layout);
    Content content(&placer, chosen);
    const PartRead read = ReadContent(bytes, content, cancelled, encrypted);
    if (read != PartRead::Read || content.tables.empty()) {
        placer.finish(true, nullptr);
        sheet.newWorksheet();
        return encrypted ? message::Code(message::Message::WorkbookEncrypted) : ProblemOf(read);
    }
    return placer.finish(true, leftOut);
}

message::Code ReadOdsFile(Blocks& blocks, model::Worksheet& sheet, const LayoutChoice& layout, LeftOut* leftOut,
                          const std::string& table, const std::function<bool()>& cancelled) {
    std::vector<std::uint8_t> bytes;
    if (const message::Code read = ReadArchiveBlocks(blocks, bytes)) return read;
    // A flat document ends where its text does: the zeros filling its last block are no XML.
    if (IsFlat(bytes)) bytes.erase(std::find(bytes.begin(), bytes.end(), std::uint8_t(0)), bytes.end());
    return ReadOds(bytes, sheet, layout, leftOut, table, cancelled);
}

std::vector<std::string> OdsSheetNames(std::span<const std::uint8_t> bytes) {
    Content names(nullptr, -1);
    bool encrypted = false;
    if (ReadContent(bytes, names, {}, encrypted) != PartRead::Read) return {};
    return names.tables;
}

std::vector<std::string> OdsSheetNamesFile(Blocks& blocks) {
    std::vector<std::uint8_t> bytes;
    if (ReadArchiveBlocks(blocks, bytes)) return {};
    if (IsFlat(bytes)) bytes.erase(std::find(bytes.begin(), bytes.end(), std::uint8_t(0)), bytes.end());
    return OdsSheetNames(bytes);
}

bool IsOdsStart(std::string_view start) {
    // The first member of a document's archive is its mimetype, stored: its name at byte 30 of the
    // archive, its content right after.
    constexpr std::size_t NAME_AT = 30;
    constexpr std::string_view NAME = "mimetype";
    if (StartsAsZip(start))
        return start.size() >= NAME_AT + NAME.size() + MIMETYPE.size() && start.substr(NAME_AT, NAME.size()) == NAME &&
               start.substr(NAME_AT + NAME.size(), MIMETYPE.size()) == MIMETYPE;
    // A flat document: XML whose root is a document of the office namespace.
    return start.starts_with("<?xml") && start.find("<office:document ") != std::string_view::npos;
}

}  // namespace formats
