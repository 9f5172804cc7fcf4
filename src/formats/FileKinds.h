#pragma once
// Every kind of file the program gets and saves, in one table: how messages and the command line
// name it, how its first bytes show it, how a get checks and reads it and how it is saved. The
// Get and Save menus and tabuconv go by this table; a new kind is one entry and its codec.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Blocks.h"
#include "formats/Csv.h"
#include "formats/Exchange.h"
#include "formats/FileKind.h"
#include "formats/Workbooks.h"
#include "message/Messages.h"
#include "model/Worksheet.h"
#include "pages/PrintOptions.h"

namespace formats {

// What a get is given: the sheet to fill (a get of another program's file clears it first), the
// print options a spreadsheet brings, where to count what the sheet could not take, and how
// another program's table is laid out and separated (none: as the table shows it), and whether
// the user has given up a reading that takes a while (a workbook: Esc).
struct KindReading {
    model::Worksheet& sheet;
    pages::PrintOptions& printOptions;
    LeftOut* leftOut = nullptr;
    const CsvOptions* options = nullptr;
    std::function<bool()> cancelled = {};
};

struct KindEntry {
    FileKind kind;
    std::string_view name;     // how messages name it: "a DIF file"
    std::string_view word;     // its word on the command line and its names' extension
    std::string_view alias;    // another word the command line takes for it ("" when none)
    std::string_view getting;  // what the Get Menu shows while it reads one, before the name
    // Whether a file's first bytes show the kind by a mark of its own (none for CSV, which is
    // any text the other kinds do not claim).
    bool (*marked)(std::string_view start);
    // Whether the blocks hold the kind, checked before anything of the Working Copy changes.
    message::Code (*check)(Blocks& blocks);
    message::Code (*read)(Blocks& blocks, const KindReading& reading);
    // Saving through the blocks; null for a kind tabuconv writes on a road of its own (CSV as
    // text, workbooks with cell formulas).
    message::Code (*write)(Blocks& blocks, const model::Worksheet& sheet, const pages::PrintOptions& printOptions);
    // Whether a file of the kind holds the whole Working Copy, so that after a save the sheet has
    // no changes left to save (a DIF or SYLK file keeps no formulas).
    bool holdsEverything;
    // A workbook's kinds: its sheets' names, for the choice of one (null for a kind of one table),
    // and its writer, given each cell's formula (null for a kind that is no workbook).
    std::vector<std::string> (*sheetNames)(Blocks& blocks);
    message::Code (*writeWorkbook)(const model::Worksheet& sheet, std::vector<std::uint8_t>& bytes,
                                   const WorkbookFormulaOf& formulaOf);
    // A kind that "1. Save spreadsheet" writes for other programs under a name of its extension:
    // what the Save Menu shows while it writes one, before the name, and what the main menu says
    // it keeps ("" and none for the kinds the Save Menu saves on screens of its own).
    std::string_view saving;
    message::Code saved;
};

std::span<const KindEntry> FileKinds();
const KindEntry& EntryOf(FileKind kind);
// The kind a word of the command line names, in any case.
std::optional<FileKind> KindNamed(std::string_view word);

}  // namespace formats
