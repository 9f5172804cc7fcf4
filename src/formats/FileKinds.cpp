#include "formats/FileKinds.h"

#include <algorithm>
#include <cassert>

#include "charset/Folding.h"
#include "formats/ExchangeFiles.h"
#include "formats/Ods.h"
#include "formats/SpreadsheetFile.h"
#include "formats/Xlsx.h"

namespace formats {
namespace {

// Another program's table is placed by what it holds, in the Get Menu as in tabuconv: the rule
// gives this program's own exchange grid the place it always had, and a table as Gnumeric or
// LibreOffice write it (its column names on the first line) its names.
constexpr LayoutChoice GUESSED_LAYOUT{};

const LayoutChoice* LayoutOf(const KindReading& reading) {
    return reading.options != nullptr ? &reading.options->layout : &GUESSED_LAYOUT;
}

message::Code ReadSpreadsheetKind(Blocks& blocks, const KindReading& reading) {
    return ReadSpreadsheet(blocks, {reading.sheet, reading.printOptions});
}

// Another program's file is read into a cleared Working Copy, with the print options a new one has.
void ClearFor(const KindReading& reading) {
    reading.sheet.newWorksheet();
    pages::resetPrintOptions(reading.printOptions);
    if (reading.leftOut != nullptr) *reading.leftOut = {};
}

message::Code ReadDifKind(Blocks& blocks, const KindReading& reading) {
    ClearFor(reading);
    return ReadDif(blocks, reading.sheet, reading.leftOut, LayoutOf(reading));
}

message::Code ReadSylkKind(Blocks& blocks, const KindReading& reading) {
    ClearFor(reading);
    return ReadSylk(blocks, reading.sheet, reading.leftOut, LayoutOf(reading));
}

message::Code ReadCsvKind(Blocks& blocks, const KindReading& reading) {
    ClearFor(reading);
    std::string bytes;
    if (const message::Code result = ReadTextBytes(blocks, bytes)) return result;
    return ReadCsv(bytes, reading.sheet, reading.options != nullptr ? *reading.options : CsvOptions{}, reading.leftOut);
}

message::Code ReadXlsxKind(Blocks& blocks, const KindReading& reading) {
    ClearFor(reading);
    const LayoutChoice* layout = LayoutOf(reading);
    return ReadXlsxFile(blocks, reading.sheet, layout != nullptr ? *layout : LayoutChoice{}, reading.leftOut,
                        reading.options != nullptr ? reading.options->worksheet : std::string(), reading.cancelled);
}

message::Code ReadOdsKind(Blocks& blocks, const KindReading& reading) {
    ClearFor(reading);
    const LayoutChoice* layout = LayoutOf(reading);
    return ReadOdsFile(blocks, reading.sheet, layout != nullptr ? *layout : LayoutChoice{}, reading.leftOut,
                       reading.options != nullptr ? reading.options->worksheet : std::string(), reading.cancelled);
}

message::Code WriteSpreadsheetKind(Blocks& blocks, const model::Worksheet& sheet,
                                   const pages::PrintOptions& printOptions) {
    return WriteSpreadsheet(blocks, {sheet, printOptions});
}

message::Code WriteDifKind(Blocks& blocks, const model::Worksheet& sheet, const pages::PrintOptions& /*printOptions*/) {
    return WriteDif(blocks, sheet);
}

message::Code WriteSylkKind(Blocks& blocks, const model::Worksheet& sheet,
                            const pages::PrintOptions& /*printOptions*/) {
    return WriteSylk(blocks, sheet);
}

message::Code CheckDif(Blocks& blocks) { return IsDif(blocks) ? message::Code() : message::Message::NotDif; }
message::Code CheckSylk(Blocks& blocks) { return IsSylk(blocks) ? message::Code() : message::Message::NotSylk; }
// Any text is CSV; a damaged workbook is told by its reader.
message::Code CheckNothing(Blocks& /*blocks*/) { return {}; }

bool NoMark(std::string_view /*start*/) { return false; }

// In the order a file's first bytes are tried against them; CSV, which has no mark, last.
// clang-format off
constexpr KindEntry KINDS[] = {
    {FileKind::Spreadsheet, "a spreadsheet", "tab", "", "Getting spreadsheet ",
     [](std::string_view start) { return HasSpreadsheetIdentification(start); },
     CheckSpreadsheetHeader, ReadSpreadsheetKind, WriteSpreadsheetKind, true, nullptr, nullptr, "", {}},
    {FileKind::Dif, "a DIF file", "dif", "", "Getting DIF file ",
     [](std::string_view start) { return start.starts_with("TABLE"); },
     CheckDif, ReadDifKind, WriteDifKind, false, nullptr, nullptr, "", {}},
    {FileKind::Sylk, "a SYLK file", "slk", "sylk", "Getting SYLK file ",
     [](std::string_view start) { return start.starts_with("ID;"); },
     CheckSylk, ReadSylkKind, WriteSylkKind, false, nullptr, nullptr, "", {}},
    // Before XLSX, which any other zip archive is taken for.
    {FileKind::Ods, "an ODS document", "ods", "", "Getting ODS document ", IsOdsStart,
     CheckNothing, ReadOdsKind, nullptr, false, OdsSheetNamesFile, WriteOds, "Saving ODS document ",
     message::Message::SavedAsOds},
    {FileKind::Xlsx, "an XLSX workbook", "xlsx", "", "Getting XLSX workbook ",
     // A zip archive, or the compound file a workbook protected by a password is kept in.
     [](std::string_view start) {
         return start.starts_with(std::string_view("PK\x03\x04", 4)) ||
                start.starts_with(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
     },
     CheckNothing, ReadXlsxKind, nullptr, false, XlsxSheetNamesFile, WriteXlsx, "Saving XLSX workbook ",
     message::Message::SavedAsXlsx},
    {FileKind::Csv, "a CSV file", "csv", "", "Getting CSV file ", NoMark, CheckNothing, ReadCsvKind, nullptr, false,
     nullptr, nullptr, "Saving CSV file ", message::Message::SavedAsCsv},
};
// clang-format on

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return charset::FoldCharacter(std::uint8_t(x)) == charset::FoldCharacter(std::uint8_t(y));
           });
}

}  // namespace

std::span<const KindEntry> FileKinds() { return KINDS; }

const KindEntry& EntryOf(FileKind kind) {
    const auto* found =
        std::find_if(std::begin(KINDS), std::end(KINDS), [kind](const KindEntry& entry) { return entry.kind == kind; });
    assert(found != std::end(KINDS));  // every kind has its entry
    return *found;
}

std::optional<FileKind> KindNamed(std::string_view word) {
    for (const KindEntry& entry : KINDS)
        if (SameIgnoringCase(word, entry.word) || (!entry.alias.empty() && SameIgnoringCase(word, entry.alias)))
            return entry.kind;
    return std::nullopt;
}

std::optional<FileKind> KindOfContent(std::string_view start) {
    for (const KindEntry& entry : KINDS)
        if (entry.marked(start)) return entry.kind;
    const auto binary = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') || byte == 0x7F;
    };
    // Text files end at their first zero byte, as the file layer fills out the last block with them;
    // a file that starts with one holds no text at all.
    if (start.starts_with('\0')) return std::nullopt;
    for (const char c : start.substr(0, start.find('\0')))
        if (binary(c)) return std::nullopt;
    return FileKind::Csv;
}

bool MarkedKind(std::optional<FileKind> kind) { return kind.has_value() && *kind != FileKind::Csv; }

std::string_view KindName(FileKind kind) { return EntryOf(kind).name; }

}  // namespace formats
