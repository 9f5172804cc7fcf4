/*
 * Tries the marks one after another and looks for control bytes only when none fits, so a marked
 * file may hold binary data and still get its kind.
 */
#include "formats/FileKind.h"

#include "formats/SpreadsheetFile.h"

namespace formats {

std::optional<FileKind> KindOfContent(std::string_view start) {
    if (HasSpreadsheetIdentification(start)) return FileKind::Spreadsheet;
    if (start.starts_with("TABLE")) return FileKind::Dif;
    // Three characters are enough here, while IsSylk asks for "ID;P".
    if (start.starts_with("ID;")) return FileKind::Sylk;
    if (start.starts_with(std::string_view("PK\x03\x04", 4))) return FileKind::Xlsx;
    const auto binary = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') || byte == 0x7F;
    };
    // Text files end at their first zero byte, as the file layer fills out the last block with them.
    for (const char c : start.substr(0, start.find('\0')))
        if (binary(c)) return std::nullopt;
    // An empty start, or one that begins with a zero byte, ends here as well, since it holds
    // nothing to refuse.
    return FileKind::Csv;
}

bool MarkedKind(std::optional<FileKind> kind) { return kind.has_value() && *kind != FileKind::Csv; }

std::string_view KindName(FileKind kind) {
    switch (kind) {
        case FileKind::Spreadsheet: return "a spreadsheet";
        case FileKind::Dif: return "a DIF file";
        case FileKind::Sylk: return "a SYLK file";
        case FileKind::Csv: return "a CSV file";
        case FileKind::Xlsx: return "an XLSX workbook";
    }
    return "a file";
}

}  // namespace formats
