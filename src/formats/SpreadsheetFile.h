#pragma once
// The spreadsheet file: a two-block header with the settings and a directory of chunks, then the
// Working Copy's tables, cells, formula texts, views, print options, variables and comments in
// chunks of up to eight 512-byte blocks, each filled from one 4096-byte buffer.
#include <string_view>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/Worksheet.h"
#include "pages/PrintOptions.h"
#include "formats/Blocks.h"

namespace formats {

inline constexpr int BUFFER_BYTES = 4096;
inline constexpr int BUFFER_BLOCKS = BUFFER_BYTES / BLOCK_BYTES;
inline constexpr int HEADER_BYTES = 840;
inline constexpr int DIRECTORY_ENTRIES = 100;

// Everything a spreadsheet file holds besides the worksheet itself.
struct SpreadsheetParts {
    model::Worksheet& sheet;
    pages::PrintOptions& printOptions;
};

// What a spreadsheet file is written from.
struct SpreadsheetSource {
    SpreadsheetSource(const model::Worksheet& sheet, const pages::PrintOptions& printOptions)
        : sheet(sheet), printOptions(printOptions) {}
    // What a file is read into can be written from as well.
    SpreadsheetSource(const SpreadsheetParts& parts)  // NOLINT(google-explicit-constructor)
        : SpreadsheetSource(parts.sheet, parts.printOptions) {}

    const model::Worksheet& sheet;
    const pages::PrintOptions& printOptions;
};

// Writes the Working Copy into the blocks of a newly created file; none, a file state, or "File is maximum
// size" when the directory is full. Whether the sheet then counts as saved is the caller's.
message::Code WriteSpreadsheet(Blocks& blocks, SpreadsheetSource source);
// Reads block 0 and checks that it is a spreadsheet of this program.
message::Code CheckSpreadsheetHeader(Blocks& blocks);
// Whether a file's first bytes are those a spreadsheet starts with, whatever its version.
bool HasSpreadsheetIdentification(std::string_view start);
// Replaces the Working Copy by the spreadsheet the blocks hold; 0, a file state or a message
// number. A file that is not a spreadsheet changes nothing.
message::Code ReadSpreadsheet(Blocks& blocks, SpreadsheetParts parts);

// Progress of a large consolidation: a text for a line of the screen.
using ConsolidationProgress = std::function<void(const std::string& text, int line)>;
// Adds the values of the spreadsheet the blocks hold into the Working Copy, each file row and
// column into the Working Copy's row and column of the same headings (between equal headings,
// those under the same parents); nothing else is taken from the file. A file that is not a
// spreadsheet changes nothing; after a read error the values added so far stay.
message::Code ConsolidateSpreadsheet(Blocks& blocks, model::Worksheet& sheet,
                                     const ConsolidationProgress& progress = {});

}  // namespace formats
