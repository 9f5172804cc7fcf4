#pragma once
// XLSX workbooks, the files spreadsheets exchange today: the Working Copy written as the exchange
// grid that CSV files hold (three heading lines, then a line per row with its heading first), its
// values as numbers shown in their own formats, its comments as texts in the cells they start in,
// its columns as wide as on screen. Formulas are not written yet: each cell holds the value the
// sheet computed.
#include <cstdint>
#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "message/Messages.h"
#include "model/Worksheet.h"

namespace formats {

// The workbook's bytes; none, or the file state of a write that failed.
message::Code WriteXlsx(const model::Worksheet& sheet, std::vector<std::uint8_t>& bytes);
// A cell format as a spreadsheet's number format: places, thousands separators, a currency sign
// before and a percent sign after the number as written (a percent value is not multiplied by
// 100, as it is not on screen); "" when the format says nothing, for the reader's own.
std::string XlsxNumberFormat(decimal::FormatCode format);

}  // namespace formats
