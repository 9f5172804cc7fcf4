#pragma once
// CSV files (comma-separated values, RFC 4180, in UTF-8): the Working Copy written as the exchange
// grid that DIF and SYLK files hold (three heading lines, then a line per row with its heading
// first), or as its values alone; and a new Working Copy read from such a file.
#include <string>
#include <string_view>

#include "formats/Exchange.h"
#include "message/Messages.h"
#include "model/Worksheet.h"

namespace formats {

struct CsvOptions {
    char delimiter = ',';
    // In reading: the delimiter was named (--delimiter); otherwise it is told from the content.
    bool delimiterGiven = false;
    // Only the values: no heading lines and no row headings, in writing and in reading.
    bool valuesOnly = false;
    // Numbers as the screen shows them (their format's places, separators and signs) instead of
    // every digit they hold.
    bool formatted = false;
    // Each row's formula in a last column and each column's formula in a last line.
    bool formulas = false;
    // In reading: the heading lines and row headings the user named; the rest is worked out from
    // the table (see GridPlacer).
    LayoutChoice layout;
    // Of a workbook of several sheets, the one read: by its name or its number from 1; "" the first.
    std::string worksheet;
};

// The text of the file, each line ended by CR LF.
std::string WriteCsv(const model::Worksheet& sheet, const CsvOptions& options);
// Reads into a cleared Working Copy: none, "End of file" when a quoted field is never closed
// (what was read before it stays) or "Not enough memory available". The table is laid out as
// GridPlacer works it out: this program's own files with their three heading lines, other
// programs' with their column names. Numbers are read as DIF reads them; "ERROR" among the values
// is an error value, and other texts there are left out.
message::Code ReadCsv(std::string_view bytes, model::Worksheet& sheet, const CsvOptions& options,
                      LeftOut* leftOut = nullptr);

}  // namespace formats
