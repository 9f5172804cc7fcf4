#pragma once
// XLSX workbooks, the files spreadsheets exchange today: the Working Copy written as the workbook
// grid (Workbooks.h), its values as numbers shown in their own formats, its columns as wide as on
// screen. A cell a formula computes holds the cell formula the caller gives for it, with the value
// the sheet computed as its result, or that value alone.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/Blocks.h"
#include "formats/Exchange.h"
#include "formats/Workbooks.h"
#include "message/Messages.h"
#include "model/Worksheet.h"

namespace formats {

// Reads the first worksheet of a workbook into a cleared Working Copy, placed as other programs'
// tables are (see GridPlacer): numbers (a formula's by its last result, a date by its day number),
// texts (shared or in the cell), booleans as 1 and 0, errors as error values. None, "File is not an
// XLSX workbook" for what is no workbook or a damaged one, "Workbook is too large to read" for a
// part that would unpack beyond its limit (64 MB for the worksheet), or "Not enough memory
// available". What the sheet cannot take is told in `leftOut`. `worksheet` names the sheet read, by
// its name or its number ("" the first): "Workbook has no sheet of that name or number" when none is.
// `cancelled`, asked between pieces of the workbook, ends the reading when it answers true (the
// user pressed Esc): the code of a cancelled prompt, and the sheet in no state to keep.
message::Code ReadXlsx(std::span<const std::uint8_t> bytes, model::Worksheet& sheet, const LayoutChoice& layout,
                       LeftOut* leftOut = nullptr, const std::string& worksheet = {},
                       const std::function<bool()>& cancelled = {});

// The names of a workbook's worksheets, in order (UTF-8); none for what is no readable workbook.
std::vector<std::string> XlsxSheetNames(std::span<const std::uint8_t> bytes);
std::vector<std::string> XlsxSheetNamesFile(Blocks& blocks);

// The same from a file's blocks (the zeros that fill its last block are no harm to an archive).
message::Code ReadXlsxFile(Blocks& blocks, model::Worksheet& sheet, const LayoutChoice& layout, LeftOut* leftOut,
                           const std::string& worksheet = {}, const std::function<bool()>& cancelled = {});

// The workbook's bytes; none, or the file state of a write that failed.
message::Code WriteXlsx(const model::Worksheet& sheet, std::vector<std::uint8_t>& bytes,
                        const WorkbookFormulaOf& formulaOf = nullptr);
// A cell format as a spreadsheet's number format: places, thousands separators, a currency sign
// before and a percent sign after the number as written (a percent value is not multiplied by
// 100, as it is not on screen); "" when the format says nothing, for the reader's own.
std::string XlsxNumberFormat(decimal::FormatCode format);

}  // namespace formats
