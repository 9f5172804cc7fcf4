/*
 * Turns a worksheet into DIF or SYLK text and back. Writing takes the cells from an ExchangeGrid,
 * builds the whole text in memory and hands it over in one call at the end. Reading splits the
 * input into lines, prepares the sheet with StartReading, sends the values through a GridPlacer
 * and closes with its apply() and Finish. StartReading and Finish belong together, since the first
 * turns automatic recalculation off and the second turns it on again. Input that cannot be split
 * into lines is refused before the sheet is touched.
 */
#include "files/ExchangeFiles.h"

#include <string>
#include <vector>

#include "files/Exchange.h"

namespace files {
namespace {

using message::FileState;
using message::Message;

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A text between quotation marks, a quotation mark inside written twice.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Undoes Quoted: "say ""hi""" between its outer marks becomes say "hi". An outer mark that is
// absent is simply not removed.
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

// Reading ends on the file's end marker; without it the file ended early.
struct ReadOutcome {
    bool ended = false;
    bool memory = true;
};

// Gives the message for the way reading went. Running out of memory outweighs an early end: the
// partly filled sheet is emptied and the allocation flag set back, so that the new sheet starts
// without the old failure. In the other cases what was read stays, even when the end marker never
// came.
message::Code Finish(model::Worksheet& sheet, const ReadOutcome& outcome) {
    sheet.autoRecalc = true;
    if (!outcome.memory) {
        sheet.newWorksheet();
        sheet.memory().flags.allocationOk = true;
        return Message::NotEnoughMemory;
    }
    sheet.unsavedChanges = false;
    return outcome.ended ? message::Code() : message::Code(FileState::EndOfFile);
}

void StartReading(model::Worksheet& sheet) {
    sheet.rebuildDisplayOrder(0);
    sheet.autoRecalc = false;
    sheet.headingLineCount = model::MAX_HEADING_LINES;
}

// ----- SYLK fields -----

// The fields of a record from its third character on; ";;" is a ";" inside a field. The strings
// of `fields` are reused from record to record.
void Fields(std::string_view line, std::vector<std::string>& fields, std::size_t& count) {
    // "C;Y2;Ka;;b" gives the two fields "Y2" and "Ka;b". Only the first `count` strings belong to
    // this record; those after them may still hold fields of an earlier, longer one.
    count = 0;
    for (std::size_t at = 2; at <= line.size();) {
        if (fields.size() <= count) fields.resize(count + 1);
        std::string& field = fields[count++];
        field.clear();
        while (true) {
            const std::size_t end = std::min(line.find(';', at), line.size());
            field.append(line.substr(at, end - at));
            at = end + 1;
            // A single ";" or the end of the line closes the field; `at` already stands on the
            // next field's first character.
            if (end + 1 >= line.size() || line[end + 1] != ';') break;
            field += ';';  // ";;" is one ";" of the field
            ++at;
        }
    }
    // A record without fields, such as "C" alone, counts as having one empty field.
    if (count == 0) {
        if (fields.empty()) fields.resize(1);
        fields[0].clear();
        count = 1;
    }
}

// The number after a field's letter: "X12" gives 12. Characters other than digits are passed over,
// and the cap at 99999 keeps a long run of digits from overflowing. The field must not be empty,
// as substr(1) would throw; the caller has matched its letter first.
int Digits(std::string_view field) {
    int number = 0;
    for (const char c : field.substr(1))
        if (c >= '0' && c <= '9') number = std::min(number * 10 + (c - '0'), 99999);
    return number;
}

std::string SylkText(std::string_view text) {
    std::string out;
    for (const char c : text) out += c == ';' ? std::string(";;") : std::string(1, c);
    return out;
}

}  // namespace

bool IsDif(shell::Blocks& blocks) { return ExchangeStart(blocks, 5) == "TABLE"; }
bool IsSylk(shell::Blocks& blocks) { return ExchangeStart(blocks, 4) == "ID;P"; }

// ----- DIF -----

message::Code WriteDif(shell::Blocks& blocks, const model::Worksheet& sheet) {
    const ExchangeGrid grid(sheet);
    std::string text;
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
            const ExchangeGrid::Datum datum = grid.at(g, k);
            // Each cell takes two lines: the number 12.5 is written as "0,12.5" and "V", the text
            // Total as "1,0" and "Total" in quotation marks.
            line(datum.number ? "0," + datum.text : "1,0");
            line(datum.number ? "V" : Quoted(datum.text));
        }
    }
    line("-1,0");
    line("EOD");
    return WriteExchangeText(blocks, text);
}

message::Code ReadDif(shell::Blocks& blocks, model::Worksheet& sheet) {
    std::string text;
    std::vector<std::string_view> lines;
    if (const message::Code state = ReadExchangeLines(blocks, text, lines)) return state;
    StartReading(sheet);
    GridPlacer placer(sheet);
    std::size_t i = 0;
    while (i < lines.size() && !StartsWith(lines[i], "BOT")) ++i;
    // Steps past the first "BOT", which opens row 1. Without one the loop below never runs and the
    // file counts as ended early.
    ++i;
    int g = 1;
    int k = 0;
    ReadOutcome outcome;
    while (i < lines.size() && outcome.memory) {
        const std::string_view type = lines[i++];
        // A last line without a partner is no pair, so it ends the reading as incomplete unless it
        // is the end marker itself.
        if (StartsWith(type, "EOD") || i >= lines.size()) {
            outcome.ended = StartsWith(type, "EOD");
            break;
        }
        const std::string_view value = lines[i++];
        if (StartsWith(value, "BOT")) {
            k = 0;
            if (++g <= EXCHANGE_MAX_ROWS) continue;
            outcome.ended = true;  // the sheet is full: the rest is left
            break;
        }
        if (StartsWith(value, "EOD")) {
            outcome.ended = true;
            break;
        }
        // The column is counted even when the cell lies outside the grid, so the rest of an
        // overlong row is passed over until the next "BOT".
        if (!GridPlacer::Within(g, ++k)) continue;
        if (StartsWith(type, "1")) {
            placer.placeText(g, k, Unquoted(value));
        } else if (StartsWith(type, "0")) {
            // Only "V" says a number follows; "NA", "TRUE", "FALSE" leave the cell blank.
            const std::string indicator(model::Trim(value));
            if (indicator == "V")
                placer.placeNumber(g, k, type.size() > 2 ? type.substr(2) : std::string_view());
            else if (indicator == "ERROR")
                placer.placeValue(g, k, decimal::ErrorDecimal());
        }
    }
    outcome.memory = placer.apply();
    return Finish(sheet, outcome);
}

// ----- SYLK -----

message::Code WriteSylk(shell::Blocks& blocks, const model::Worksheet& sheet) {
    const ExchangeGrid grid(sheet);
    std::string text;
    const auto line = [&text](std::string_view l) { AppendExchangeLine(text, l); };
    line("ID;PMP");
    line("B;X" + std::to_string(grid.columns()) + ";Y" + std::to_string(grid.rows()));
    line("F;W1 1 " + std::to_string(grid.rowHeadingWidth()));
    // Column 1 of the grid holds the row headings, so grid column x has the width of sheet column
    // x - 1.
    for (int x = 2; x <= grid.columns(); ++x)
        line("F;W" + std::to_string(x) + " " + std::to_string(x) + " " + std::to_string(grid.columnWidth(x - 1)));
    std::string record;  // one string for every cell record
    for (int g = 1; g <= grid.rows(); ++g)
        for (int k = 1; k <= grid.columns(); ++k) {
            const ExchangeGrid::Datum datum = grid.at(g, k);
            // Blank cells get no record; the position in each record written makes them
            // unnecessary.
            if (model::Trim(datum.text).empty()) continue;
            record.assign("C;Y").append(std::to_string(g)).append(";X").append(std::to_string(k)).append(";K");
            if (datum.number)
                record += datum.text;
            else
                record.append("\"").append(SylkText(datum.text)).append("\"");
            line(record);
        }
    line("E");
    return WriteExchangeText(blocks, text);
}

// The position fields of a record are taken first, wherever they stand, then its content.
message::Code ReadSylk(shell::Blocks& blocks, model::Worksheet& sheet) {
    std::string text;
    std::vector<std::string_view> lines;
    if (const message::Code state = ReadExchangeLines(blocks, text, lines)) return state;
    StartReading(sheet);
    GridPlacer placer(sheet);
    int g = 1;
    int k = 1;
    std::string last;
    bool lastIsText = false;
    std::vector<std::string> fields;
    std::size_t count = 0;
    ReadOutcome outcome;
    // Places the latest content at the current position. Both outlive the record, so a record that
    // gives only X stays in the row of the one before.
    const auto place = [&] {
        if (!GridPlacer::Within(g, k)) return;
        if (lastIsText)
            placer.placeText(g, k, last);
        else
            placer.placeNumber(g, k, last);
    };
    for (const std::string_view line : lines) {
        if (StartsWith(line, "E")) {
            outcome.ended = true;
            break;
        }
        // Other records, such as the "F" widths WriteSylk puts out, are passed over.
        if (!StartsWith(line, "B") && !StartsWith(line, "C")) continue;
        Fields(line, fields, count);
        for (std::size_t f = 0; f < count; ++f) {
            if (StartsWith(fields[f], "X")) k = Digits(fields[f]);
            if (StartsWith(fields[f], "Y")) g = Digits(fields[f]);
        }
        for (std::size_t f = 0; f < count; ++f) {
            const std::string& field = fields[f];
            if (StartsWith(field, "K")) {
                // A text runs from after its opening quotation mark to the one that ends the field.
                lastIsText = StartsWith(field, "K\"");
                // K"Total" gives the text Total, and K12.5 the number text 12.5.
                last = field.substr(lastIsText ? 2 : 1);
                if (lastIsText && !last.empty() && last.back() == '"') last.pop_back();
                place();
            } else if (StartsWith(field, "S") && !last.empty()) {
                place();
            }
        }
    }
    outcome.memory = placer.apply();
    return Finish(sheet, outcome);
}

}  // namespace files
