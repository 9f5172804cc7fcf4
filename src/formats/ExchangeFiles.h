#pragma once
// DIF and SYLK files: the Working Copy's headings and values written as the exchange grid, and a
// new Working Copy built from such a file.
#include "formats/Exchange.h"
#include "model/Worksheet.h"
#include "formats/Blocks.h"

namespace formats {

// Whether block 0 starts as the kind of file says ("TABLE", "ID;P").
bool IsDif(Blocks& blocks);
bool IsSylk(Blocks& blocks);

// Write into a created file: none, or the file state that stopped the writing. The Save menu's
// files are as the design has them: texts as the screen centres them, the last block filled out.
message::Code WriteDif(Blocks& blocks, const model::Worksheet& sheet);
message::Code WriteSylk(Blocks& blocks, const model::Worksheet& sheet);
// The files' text alone, for other programs: with the texts as the screen shows them, or, for
// `tabuconv`, as the other programs keep them (heading texts without their centring blanks, row
// headings without trailing ones), and nothing after the last line.
enum class ExchangeTexts : std::uint8_t { AsShown, Trimmed };
std::string DifText(const model::Worksheet& sheet, ExchangeTexts texts);
std::string SylkText(const model::Worksheet& sheet, ExchangeTexts texts);

// Read into a cleared Working Copy: none, a file state ("End of file" when the end marker is
// missing; what was read stays) or "Not enough memory available". What the sheet could not take
// is counted into `leftOut` when given.
// Without a layout choice a file is placed as this program's own exchange grid; with one, as
// another program's table (see GridPlacer).
message::Code ReadDif(Blocks& blocks, model::Worksheet& sheet, LeftOut* leftOut = nullptr,
                      const LayoutChoice* layout = nullptr);
message::Code ReadSylk(Blocks& blocks, model::Worksheet& sheet, LeftOut* leftOut = nullptr,
                       const LayoutChoice* layout = nullptr);

}  // namespace formats
