#pragma once
// The kinds of file the program reads, and telling them apart by what a file holds where its name
// does not say it. What the program knows of each kind stands in one table (FileKinds.h).
#include <cstdint>
#include <optional>
#include <string_view>

namespace formats {

enum class FileKind : std::uint8_t { Spreadsheet, Dif, Sylk, Csv, Xlsx, Ods };

// The kind a file's first bytes show: a spreadsheet's identification, DIF's "TABLE" topic, SYLK's
// "ID;" record, an ODS document by the mimetype its archive starts with (or a flat one by its XML),
// an XLSX workbook by its zip signature; any other text (up to a first zero byte) is taken for CSV,
// the one kind without a mark of its own. Nothing for bytes no text holds (controls other than tab, form feed and line
// ends): no kind is read from those.
std::optional<FileKind> KindOfContent(std::string_view start);
// Whether the kind was told by a mark of its own rather than taken for CSV.
bool MarkedKind(std::optional<FileKind> kind);
// How messages name a kind: "a spreadsheet", "a DIF file", "a SYLK file", "a CSV file", "an XLSX
// workbook", "an ODS document".
std::string_view KindName(FileKind kind);

}  // namespace formats
