#pragma once
// ODS documents, the OpenDocument spreadsheets: read as other programs' tables are, and written
// with the workbook grid (Workbooks.h), values in their formats, column widths, variables as named
// expressions and the cell formulas the caller gives, in OpenFormula notation, each with the value
// the sheet computed as its cached result.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/Blocks.h"
#include "formats/Exchange.h"
#include "formats/Workbooks.h"
#include "message/Messages.h"
#include "model/Worksheet.h"

namespace formats {

// Reads a table of a document (the first, or the one `table` names by its name or number) into a
// cleared Working Copy, placed as other programs' tables are (see GridPlacer): numbers, percentages
// and currencies by their values (a formula's by its last result), texts (a cell's paragraphs
// as lines), dates and times as day numbers, booleans as 1 and 0, errors as error values. Repeated
// rows and columns are expanded only as far as the grid reaches; what lies beyond is told in
// `leftOut` with everything else the sheet cannot take. A flat document (one XML file) is read too.
// None, "File is not an ODS document" for what is no document or a damaged one, "Workbook is too
// large to read", "Workbook is protected by a password", "Workbook has no sheet of that name or
// number", "Not enough memory available", or, when `cancelled` answered true between pieces (the
// user pressed Esc), the code of a cancelled prompt with the sheet in no state to keep.
message::Code ReadOds(std::span<const std::uint8_t> bytes, model::Worksheet& sheet, const LayoutChoice& layout,
                      LeftOut* leftOut = nullptr, const std::string& table = {},
                      const std::function<bool()>& cancelled = {});
message::Code ReadOdsFile(Blocks& blocks, model::Worksheet& sheet, const LayoutChoice& layout, LeftOut* leftOut,
                          const std::string& table = {}, const std::function<bool()>& cancelled = {});

// The names of a document's tables, in order (UTF-8); none for what is no readable document.
std::vector<std::string> OdsSheetNames(std::span<const std::uint8_t> bytes);
std::vector<std::string> OdsSheetNamesFile(Blocks& blocks);

// Whether a file's first bytes show an ODS document: a zip archive whose first member is its
// "mimetype" naming a spreadsheet, or a flat document's XML.
bool IsOdsStart(std::string_view start);

// The document's bytes; none, or "Not enough memory available".
message::Code WriteOds(const model::Worksheet& sheet, std::vector<std::uint8_t>& bytes,
                       const WorkbookFormulaOf& formulaOf = nullptr);

// A cell formula of the workbook notation ("SUM(B4:B8)*Rate") in OpenFormula, as an ODS cell holds
// it: "of:=SUM([.B4:.B8])*Rate".
std::string OpenFormula(std::string_view cellFormula);

}  // namespace formats
