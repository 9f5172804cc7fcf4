// Reading the first worksheet of an XLSX workbook: the archive through libzip, its XML parts
// through expat, each part streamed from the archive into the parser, never unpacked whole.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charset/CodePage437.h"
#include "formats/Exchange.h"
#include "formats/Xlsx.h"
#include "formats/ZipParts.h"

namespace formats {
namespace {

// Parts are read only up to these sizes unpacked: a worksheet of the full sheet is about 1 MB.
constexpr zip_uint64_t WORKSHEET_LIMIT = zip_uint64_t(64) << 20;
constexpr zip_uint64_t STRINGS_LIMIT = zip_uint64_t(16) << 20;
constexpr zip_uint64_t PART_LIMIT = zip_uint64_t(1) << 20;
constexpr std::size_t MOST_STRINGS = std::size_t(1) << 20;
// The texts kept, whatever the part's entities make of it: more than any sheet could show.
constexpr std::size_t STRINGS_BYTES = std::size_t(64) << 20;

// The relationships of a part: the target of an id, and the first target of a type.
class Relationships : public XmlPart {
public:
    explicit Relationships(std::string folder) : folder_(std::move(folder)) {}
    void start(std::string_view name, const XML_Char** attributes) override {
        if (name != "Relationship") return;
        std::string target(Attribute(attributes, "Target"));
        target = target.starts_with('/') ? target.substr(1) : folder_ + target;
        entries_.push_back(
            {std::string(Attribute(attributes, "Id")), std::string(Attribute(attributes, "Type")), target});
    }
    void end(std::string_view) override {}
    // The target of an id whose relationship is of the type; empty when it is of another.
    std::string byId(std::string_view id, std::string_view typeEnd) const {
        for (const Entry& entry : entries_)
            if (entry.id == id) return entry.type.ends_with(typeEnd) ? entry.target : std::string();
        return {};
    }
    std::string byType(std::string_view typeEnd) const {
        for (const Entry& entry : entries_)
            if (entry.type.ends_with(typeEnd)) return entry.target;
        return {};
    }

private:
    struct Entry {
        std::string id;
        std::string type;
        std::string target;
    };
    std::string folder_;
    std::vector<Entry> entries_;
};

// The workbook part: its sheets' names and relationship ids, and whether its dates count from 1904.
class Workbook : public XmlPart {
public:
    void start(std::string_view name, const XML_Char** attributes) override {
        if (name == "sheet")
            sheets.push_back({std::string(Attribute(attributes, "name")), std::string(Attribute(attributes, "id"))});
        if (name == "workbookPr") {
            const std::string_view from1904 = Attribute(attributes, "date1904");
            dates1904 = from1904 == "1" || from1904 == "true";
        }
    }
    void end(std::string_view) override {}
    struct Sheet {
        std::string name;
        std::string id;
    };
    std::vector<Sheet> sheets;
    bool dates1904 = false;
};

// The texts cells refer to by number; a text of runs is the runs' texts together (their phonetic
// readings left out).
class SharedStrings : public XmlPart {
public:
    void start(std::string_view name, const XML_Char**) override {
        if (name == "si") current_.clear();
        if (name == "rPh") ++phonetic_;
        if (name == "t") inText_ = phonetic_ == 0;
    }
    void end(std::string_view name) override {
        if (name == "t") inText_ = false;
        if (name == "rPh") --phonetic_;
        if (name != "si") return;
        bytes_ += current_.size();
        tooLarge = tooLarge || bytes_ > STRINGS_BYTES;
        if (!tooLarge && strings.size() < MOST_STRINGS) strings.push_back(current_);
    }
    void text(std::string_view text) override {
        if (inText_ && current_.size() < LONGEST_TEXT) current_.append(text.substr(0, LONGEST_TEXT - current_.size()));
    }
    std::vector<std::string> strings;
    bool tooLarge = false;

private:
    std::size_t bytes_ = 0;
    std::string current_;
    int phonetic_ = 0;
    bool inText_ = false;
};

// A cell reference ("BC12") as its column and row, both from 1; 0 for a part not given.
void ParseReference(std::string_view reference, int& row, int& column) {
    // "BC12" gives column 2 * 26 + 3 = 55 and row 12. A reference with digits alone leaves the
    // column 0, and an empty one leaves both 0.
    row = 0;
    column = 0;
    std::size_t at = 0;
    for (; at < reference.size() && std::isalpha(static_cast<unsigned char>(reference[at])) != 0; ++at)
        column = std::min(FARTHEST, column * 26 + (std::toupper(static_cast<unsigned char>(reference[at])) - 'A' + 1));
    for (; at < reference.size() && std::isdigit(static_cast<unsigned char>(reference[at])) != 0; ++at)
        row = std::min(FARTHEST, row * 10 + (reference[at] - '0'));
}

// Whether a number format shows a date or a time: one of the built-in ones, or a code with day,
// month, year or hour letters outside its quoted texts and bracketed colours.
bool IsDateFormat(int id, std::string_view code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    bool quoted = false;
    bool bracketed = false;
    for (const char c : code) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '[') bracketed = true;
        if (!quoted && c == ']') bracketed = false;
        if (!quoted && !bracketed && std::strchr("dDmMyYhH", c) != nullptr) return true;
    }
    return false;
}

// The styles part, for the one thing a reader of values needs of it: which cell styles show dates.
class Styles : public XmlPart {
public:
    void start(std::string_view name, const XML_Char** attributes) override {
        if (name == "numFmt") {
            const int id = WholeNumber(Attribute(attributes, "numFmtId"));
            if (id >= 0) dateFormats_.push_back({id, IsDateFormat(id, Attribute(attributes, "formatCode"))});
        } else if (name == "cellXfs") {
            inCellStyles_ = true;
        } else if (name == "xf" && inCellStyles_) {
            dateStyles.push_back(ShowsDate(WholeNumber(Attribute(attributes, "numFmtId"))));
        }
    }
    void end(std::string_view name) override {
        if (name == "cellXfs") inCellStyles_ = false;
    }
    std::vector<bool> dateStyles;  // by cell style number

private:
    bool ShowsDate(int id) const {
        for (const auto& [custom, date] : dateFormats_)
            if (custom == id) return date;
        return IsDateFormat(id, {});
    }
    std::vector<std::pair<int, bool>> dateFormats_;
    bool inCellStyles_ = false;
};

// The relationship id of the sheet chosen by its name (case ignored) or its number; "" when none is.
std::string ChosenSheetId(const Workbook& workbook, const std::string& choice) {
    std::vector<std::string> names;
    for (const Workbook::Sheet& sheet : workbook.sheets) names.push_back(sheet.name);
    const int chosen = ChosenSheet(names, choice);
    return chosen < 0 ? std::string() : workbook.sheets[std::size_t(chosen)].id;
}

// The worksheet's cells, placed as they are read.
class Worksheet : public XmlPart {
public:
    // In a workbook whose dates count from 1904, `dateStyles` tells the cells showing dates, whose
    // day numbers are moved to the 1900 numbering every other sheet has.
    Worksheet(GridPlacer& placer, const std::vector<std::string>& strings, const std::vector<bool>* dateStyles)
        : placer_(placer), strings_(strings), dateStyles_(dateStyles) {}
    // A cell referred to a shared text the workbook does not have: its texts are missing.
    bool textsMissing() const { return textsMissing_; }

    void start(std::string_view name, const XML_Char** attributes) override {
        if (name == "row") {
            const int given = WholeNumber(Attribute(attributes, "r"));
            row_ = given > 0 ? given : row_ + 1;
            column_ = 0;
        } else if (name == "c") {
            int row = 0;
            int column = 0;
            ParseReference(Attribute(attributes, "r"), row, column);
            if (row > 0) row_ = row;
            column_ = column > 0 ? column : column_ + 1;
            type_ = Attribute(attributes, "t");
            style_ = WholeNumber(Attribute(attributes, "s"));
            content_.clear();
            inCell_ = true;
        } else if (inCell_ && (name == "v" || name == "t")) {
            collecting_ = true;
        }
    }
    void end(std::string_view name) override {
        if (name == "v" || name == "t") collecting_ = false;
        if (name == "c" && inCell_) {
            inCell_ = false;
            placeCell();
        }
    }
    void text(std::string_view text) override {
        if (collecting_ && content_.size() < LONGEST_TEXT)
            content_.append(text.substr(0, LONGEST_TEXT - content_.size()));
    }

private:
    void placeCell() {
        if (row_ < 1 || column_ < 1 || content_.empty() || !placer_.accepts(row_, column_)) return;
        if (type_ == "s") {
            const int index = WholeNumber(content_);
            if (index >= 0 && std::size_t(index) < strings_.size())
                placer_.placeKeptText(row_, column_, fitted(strings_[std::size_t(index)]));
            else
                textsMissing_ = true;
        } else if (type_ == "str" || type_ == "inlineStr") {
            placer_.placeKeptText(row_, column_, fitted(content_));
        } else if (type_ == "d") {
            if (const std::string number = IsoDateDayNumber(content_); !number.empty())
                placer_.placeNumber(row_, column_, number);
            else
                placer_.placeText(row_, column_, fitted(content_));
        } else if (type_ == "b") {
            placer_.placeNumber(row_, column_, content_ == "1" ? "1" : "0");
        } else if (type_ == "e") {
            placer_.placeValue(row_, column_, decimal::ErrorDecimal());
        } else if (ShowsDate()) {
            placer_.placeNumber(row_, column_, DayNumberFrom1904(content_));
        } else {
            placer_.placeNumber(row_, column_, content_);
        }
    }
    // A text in the sheet's characters, what the sheet cannot hold counted for the report.
    std::string fitted(std::string_view utf8) {
        int changed = 0;
        std::string text = charset::Cp437Fitted(utf8, changed);
        placer_.countChanged(changed);
        return text;
    }
    bool ShowsDate() const {
        return dateStyles_ != nullptr && style_ >= 0 && std::size_t(style_) < dateStyles_->size() &&
               (*dateStyles_)[std::size_t(style_)];
    }
    // 1904-01-01 is day 1462 of the 1900 numbering.
    static std::string DayNumberFrom1904(const std::string& number) {
        char* end = nullptr;
        const double days = std::strtod(number.c_str(), &end);
        if (end == number.c_str()) return number;
        char formatted[48];
        std::snprintf(formatted, sizeof formatted, "%.10f", days + 1462);
        return formatted;
    }

    GridPlacer& placer_;
    const std::vector<std::string>& strings_;
    int row_ = 0;
    int column_ = 0;
    std::string type_;
    std::string content_;
    bool inCell_ = false;
    bool collecting_ = false;
    bool textsMissing_ = false;
    const std::vector<bool>* dateStyles_;
    int style_ = -1;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash stays, so that a relative target can be appended directly: "xl/workbook.xml" gives
    // "xl/", and a name without a folder gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RelationshipsOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels".
    return path.substr(0, base) + "_rels/" + path.substr(base) + ".rels";
}

// A workbook protected by a password is no zip archive but a compound file holding an
// "EncryptedPackage" stream (its directory names it in UTF-16).
bool IsEncryptedWorkbook(std::span<const std::uint8_t> bytes) {
    constexpr std::uint8_t COMPOUND_FILE[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (bytes.size() < sizeof COMPOUND_FILE ||
        !std::equal(std::begin(COMPOUND_FILE), std::end(COMPOUND_FILE), bytes.begin()))
        return false;
    std::string name;
    for (const char c : std::string_view("EncryptedPackage")) {
        name += c;
        name += '\0';
    }
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return all.find(name) != std::string_view::npos;
}

message::Code ProblemOf(PartRead outcome) { return PartProblem(outcome, message::Message::NotXlsx); }

}  // namespace

message::Code ReadXlsx(std::span<const std::uint8_t> bytes, model::Worksheet& sheet, const LayoutChoice& layout,
                       LeftOut* leftOut, const std::string& worksheet, const std::function<bool()>& cancelled) {
    if (IsEncryptedWorkbook(bytes)) return message::Message::WorkbookEncrypted;
    Archive archive(bytes, cancelled);
    if (!archive.opened()) return message::Message::NotXlsx;
    Relationships package("");
    PartRead outcome = package.readFrom(archive, "_rels/.rels", PART_LIMIT);
    if (outcome != PartRead::Read && outcome != PartRead::Missing) return ProblemOf(outcome);
    std::string workbookPath = package.byType("/officeDocument");
    if (workbookPath.empty()) workbookPath = "xl/workbook.xml";
    Workbook workbook;
    if (outcome = workbook.readFrom(archive, workbookPath, PART_LIMIT); outcome != PartRead::Read)
        return ProblemOf(outcome);
    Relationships parts(FolderOf(workbookPath));
    if (outcome = parts.readFrom(archive, RelationshipsOf(workbookPath), PART_LIMIT); outcome != PartRead::Read)
        return ProblemOf(outcome);
    const std::string chosen = ChosenSheetId(workbook, worksheet);
    if (chosen.empty() && !worksheet.empty()) return message::Message::NoSuchWorksheet;
    // A sheet that is no worksheet (a chart sheet, a wrong link) has no table to read.
    const std::string sheetPath = parts.byId(chosen, "/worksheet");
    if (sheetPath.empty()) return message::Message::NotXlsx;
    SharedStrings strings;
    if (const std::string stringsPath = parts.byType("/sharedStrings"); !stringsPath.empty()) {
        outcome = strings.readFrom(archive, stringsPath, STRINGS_LIMIT);
        if (outcome != PartRead::Read) return ProblemOf(outcome);  // a texts part named but missing
        if (strings.tooLarge) return message::Message::WorkbookTooLarge;
    }
    Styles styles;
    if (const std::string stylesPath = parts.byType("/styles"); workbook.dates1904 && !stylesPath.empty()) {
        outcome = styles.readFrom(archive, stylesPath, PART_LIMIT);
        if (outcome != PartRead::Read) return ProblemOf(outcome);
    }
    sheet.newWorksheet();
    StartExchangeRead(sheet);
    GridPlacer placer(sheet, layout);
    Worksheet cells(placer, strings.strings, workbook.dates1904 ? &styles.dateStyles : nullptr);
    if (outcome = cells.readFrom(archive, sheetPath, WORKSHEET_LIMIT);
        outcome != PartRead::Read || cells.textsMissing()) {
        placer.finish(true, nullptr);
        sheet.newWorksheet();
        return cells.textsMissing() ? message::Code(message::Message::NotXlsx) : ProblemOf(outcome);
    }
    return placer.finish(true, leftOut);
}

std::vector<std::string> XlsxSheetNames(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> names;
    Archive archive(bytes);
    if (!archive.opened()) return names;
    Relationships package("");
    if (const PartRead read = package.readFrom(archive, "_rels/.rels", PART_LIMIT);
        read != PartRead::Read && read != PartRead::Missing)
        return names;
    std::string workbookPath = package.byType("/officeDocument");
    if (workbookPath.empty()) workbookPath = "xl/workbook.xml";
    Workbook workbook;
    Relationships parts(FolderOf(workbookPath));
    if (workbook.readFrom(archive, workbookPath, PART_LIMIT) != PartRead::Read ||
        parts.readFrom(archive, RelationshipsOf(workbookPath), PART_LIMIT) != PartRead::Read)
        return names;
    for (const Workbook::Sheet& sheet : workbook.sheets)
        if (!parts.byId(sheet.id, "/worksheet").empty()) names.push_back(sheet.name);
    return names;
}

message::Code ReadXlsxFile(Blocks& blocks, model::Worksheet& sheet, const LayoutChoice& layout, LeftOut* leftOut,
                           const std::string& worksheet, const std::function<bool()>& cancelled) {
    std::vector<std::uint8_t> bytes;
    if (const message::Code read = ReadArchiveBlocks(blocks, bytes)) return read;
    return ReadXlsx(bytes, sheet, layout, leftOut, worksheet, cancelled);
}

std::vector<std::string> XlsxSheetNamesFile(Blocks& blocks) {
    std::vector<std::uint8_t> bytes;
    if (ReadArchiveBlocks(blocks, bytes)) return {};
    return XlsxSheetNames(bytes);
}

}  // namespace formats
