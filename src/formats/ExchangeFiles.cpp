#include "formats/ExchangeFiles.h"

#include <string>
#include <vector>

#include "formats/Exchange.h"

namespace formats {
namespace {

using message::FileState;
using message::Message;

bool StartsWith(std::string_view text, std::string_view start) { return text.starts_with(start); }

// Each `special` character written twice, as DIF does with quotation marks and SYLK with
// semicolons.
void AppendDoubling(std::string& out, std::string_view text, char special) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(special, at), text.size());
        out.append(text.substr(at, end - at));
        if (end < text.size()) out.append(2, special);
        at = end + 1;
    }
}

// A text between quotation marks, a quotation mark inside written twice.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    AppendDoubling(out, text, '"');
    return out + "\"";
}

// A full sheet's file is about this size per cell; reserving it spares the text's regrowth.
constexpr std::size_t BYTES_PER_CELL = 24;

std::string ReservedText(const ExchangeGrid& grid) {
    std::string text;
    text.reserve(std::size_t(grid.rows()) * std::size_t(grid.columns()) * BYTES_PER_CELL);
    return text;
}

std::string Unquoted(std::string_view text) {
    if (StartsWith(text, "\"")) text.remove_prefix(1);
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
    }
    return out;
}

// ----- SYLK fields -----

// The fields of a record from its third character on, as views into the line; a field that
// holds ";;" (a ";" of the field) is written out into `unescaped`, which is reused from record to
// record and never regrows while its views are in use.
void Fields(std::string_view line, std::string& unescaped, std::vector<std::string_view>& fields) {
    fields.clear();
    unescaped.clear();
    unescaped.reserve(line.size());
    const auto doubled = [line](std::size_t end) { return end + 1 < line.size() && line[end + 1] == ';'; };
    for (std::size_t at = 2; at <= line.size();) {
        std::size_t end = std::min(line.find(';', at), line.size());
        if (!doubled(end)) {
            fields.push_back(line.substr(at, end - at));
            at = end + 1;
            continue;
        }
        const std::size_t start = unescaped.size();
        for (;; end = std::min(line.find(';', at), line.size())) {
            unescaped.append(line.substr(at, end - at));
            at = end + 1;
            if (!doubled(end)) break;
            unescaped += ';';
            ++at;
        }
        fields.emplace_back(unescaped.data() + start, unescaped.size() - start);
    }
    if (fields.empty()) fields.emplace_back();
}

int Digits(std::string_view field) {
    int number = 0;
    for (const char c : field.substr(1))
        if (c >= '0' && c <= '9') number = std::min(number * 10 + (c - '0'), 99999);
    return number;
}

// A grid cell's datum, its text as the file is for.
ExchangeGrid::Datum DatumFor(const ExchangeGrid& grid, int gridRow, int gridColumn, ExchangeTexts texts) {
    ExchangeGrid::Datum datum = grid.at(gridRow, gridColumn);
    if (!datum.number && texts == ExchangeTexts::Trimmed) datum.text = TrimmedForOtherPrograms(gridRow, datum.text);
    return datum;
}

}  // namespace

bool IsDif(Blocks& blocks) { return ExchangeStart(blocks, 5) == "TABLE"; }
bool IsSylk(Blocks& blocks) { return ExchangeStart(blocks, 4) == "ID;P"; }

// ----- DIF -----

message::Code WriteDif(Blocks& blocks, const model::Worksheet& sheet) {
    return WriteExchangeText(blocks, DifText(sheet, ExchangeTexts::AsShown));
}

message::Code WriteSylk(Blocks& blocks, const model::Worksheet& sheet) {
    return WriteExchangeText(blocks, SylkText(sheet, ExchangeTexts::AsShown));
}

std::string DifText(const model::Worksheet& sheet, ExchangeTexts texts) {
    const ExchangeGrid grid(sheet);
    std::string text = ReservedText(grid);
    const auto line = [&text](std::string_view l) { AppendExchangeLine(text, l); };
    const auto header = [&](const char* topic, const std::string& numbers) {
        line(topic);
        line(numbers);
        line("\"\"");
    };
    header("TABLE", "0,1");
    header("VECTORS", "0," + std::to_string(grid.columns()));
    header("TUPLES", "0," + std::to_string(grid.rows()));
    header("DATA", "0,0");
    for (int g = 1; g <= grid.rows(); ++g) {
        line("-1,0");
        line("BOT");
        for (int k = 1; k <= grid.columns(); ++k) {
            const ExchangeGrid::Datum datum = DatumFor(grid, g, k, texts);
            if (datum.number) {
                text += "0,";  // plain ASCII, as the number after it
                line(datum.text);
                line("V");
            } else {
                line("1,0");
                line(Quoted(datum.text));
            }
        }
    }
    line("-1,0");
    line("EOD");
    return text;
}

message::Code ReadDif(Blocks& blocks, model::Worksheet& sheet, LeftOut* leftOut, const LayoutChoice* layout) {
    ExchangeLines lines;
    if (const message::Code state = lines.read(blocks)) return state;
    StartExchangeRead(sheet);
    GridPlacer placer = layout != nullptr ? GridPlacer(sheet, *layout) : GridPlacer(sheet);
    placer.countChanged(lines.changed());
    std::string_view type;
    std::string_view value;
    while (lines.next(type) && !StartsWith(type, "BOT")) {}
    int g = 1;
    int k = 0;
    bool ended = false;
    while (lines.next(type)) {
        if (StartsWith(type, "EOD")) {
            ended = true;
            break;
        }
        if (!lines.next(value)) break;
        if (StartsWith(value, "BOT")) {
            k = 0;
            // Past the last row the sheet is full: what follows is only counted as left out.
            if (++g > EXCHANGE_MAX_ROWS) ended = true;
            continue;
        }
        if (StartsWith(value, "EOD")) {
            ended = true;
            break;
        }
        if (!placer.accepts(g, ++k)) continue;
        if (StartsWith(type, "1")) {
            placer.placeText(g, k, Unquoted(value));
        } else if (StartsWith(type, "0")) {
            // "V", "TRUE" and "FALSE" come with their number (a truth value as 1 or 0); "NA" has
            // none and leaves the cell blank.
            const std::string_view indicator = value == "V" ? value : model::Trim(value);
            if (indicator == "V" || indicator == "TRUE" || indicator == "FALSE")
                placer.placeNumber(g, k, type.size() > 2 ? type.substr(2) : std::string_view());
            else if (indicator == "ERROR")
                placer.placeValue(g, k, decimal::ErrorDecimal());
        }
    }
    return placer.finish(ended, leftOut);
}

// ----- SYLK -----

std::string SylkText(const model::Worksheet& sheet, ExchangeTexts texts) {
    const ExchangeGrid grid(sheet);
    std::string text = ReservedText(grid);
    const auto line = [&text](std::string_view l) { AppendExchangeLine(text, l); };
    line("ID;PMP");
    line("B;X" + std::to_string(grid.columns()) + ";Y" + std::to_string(grid.rows()));
    line("F;W1 1 " + std::to_string(grid.rowHeadingWidth()));
    for (int x = 2; x <= grid.columns(); ++x)
        line("F;W" + std::to_string(x) + " " + std::to_string(x) + " " + std::to_string(grid.columnWidth(x - 1)));
    // A cell record's position fields, made once for each row and column.
    std::vector<std::string> columnFields(std::size_t(grid.columns()) + 1);
    for (int k = 1; k <= grid.columns(); ++k) columnFields[std::size_t(k)] = ";X" + std::to_string(k) + ";K";
    std::string rowField;
    std::string record;  // one string for every cell record
    for (int g = 1; g <= grid.rows(); ++g) {
        rowField = "C;Y" + std::to_string(g);
        for (int k = 1; k <= grid.columns(); ++k) {
            const ExchangeGrid::Datum datum = DatumFor(grid, g, k, texts);
            if (!datum.number && model::Trim(datum.text).empty()) continue;
            record.assign(rowField).append(columnFields[std::size_t(k)]);
            if (datum.number) {
                record += datum.text;
            } else {
                record += '"';
                AppendDoubling(record, datum.text, ';');
                record += '"';
            }
            line(record);
        }
    }
    line("E");
    return text;
}

// The position fields of a record are taken first, wherever they stand, then its content.
message::Code ReadSylk(Blocks& blocks, model::Worksheet& sheet, LeftOut* leftOut, const LayoutChoice* layout) {
    ExchangeLines lines;
    if (const message::Code state = lines.read(blocks)) return state;
    StartExchangeRead(sheet);
    GridPlacer placer = layout != nullptr ? GridPlacer(sheet, *layout) : GridPlacer(sheet);
    placer.countChanged(lines.changed());
    int g = 1;
    int k = 1;
    std::string last;
    bool lastIsText = false;
    std::vector<std::string_view> fields;
    std::string unescaped;
    bool ended = false;
    const auto place = [&] {
        if (!placer.accepts(g, k)) return;
        if (lastIsText)
            placer.placeText(g, k, last);
        else
            placer.placeNumber(g, k, last);
    };
    for (std::string_view line; lines.next(line);) {
        if (StartsWith(line, "E")) {
            ended = true;
            break;
        }
        if (!StartsWith(line, "B") && !StartsWith(line, "C")) continue;
        Fields(line, unescaped, fields);
        for (const std::string_view field : fields) {
            if (StartsWith(field, "X")) k = Digits(field);
            if (StartsWith(field, "Y")) g = Digits(field);
        }
        if (StartsWith(line, "B")) placer.noteRows(g);
        for (const std::string_view field : fields) {
            if (StartsWith(field, "K")) {
                // A text runs from after its opening quotation mark to the one that ends the field.
                lastIsText = StartsWith(field, "K\"");
                last.assign(field.substr(lastIsText ? 2 : 1));
                if (lastIsText && !last.empty() && last.back() == '"') last.pop_back();
                place();
            } else if (StartsWith(field, "S") && !last.empty()) {
                place();
            }
        }
    }
    return placer.finish(ended, leftOut);
}

}  // namespace formats
