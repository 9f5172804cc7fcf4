// Feeds arbitrary bytes to the ODS reader: with a first byte below 128 as a whole archive (or a
// flat document), else as the XML of a document's content put into an archive with its mimetype,
// so that the XML reading is reached as often as the archive's. Bit 6 of the first byte asks for
// the second table by number. The reader must read or refuse without crashing, hanging, or reading
// or writing outside any buffer, and leave a worksheet within the sheet's limits.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "formats/Ods.h"
#include "FuzzLayout.h"
#include "model/Model.h"
#include "support/ZipMember.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    model::Model model(model::PoolSizes{8000, 300});  // small pools, so that shortage is reached too
    const formats::LayoutChoice choice = fuzzsupport::LayoutOf(data[0]);
    const std::string table = (data[0] & 0x40) != 0 ? "2" : "";
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] < 128) {
        formats::ReadOds(rest, model.sheet, choice, nullptr, table);
        formats::OdsSheetNames(rest);
    } else {
        const std::vector<std::uint8_t> document =
            testsupport::ZipArchive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                     {"content.xml", std::string(rest.begin(), rest.end())}},
                                    true);
        formats::ReadOds(document, model.sheet, choice, nullptr, table);
    }
    const model::Worksheet& sheet = model.sheet;
    if (sheet.rowCount > model::MAX_ROWS || sheet.columnCount > model::MAX_COLUMNS ||
        sheet.headingLineCount > model::MAX_HEADING_LINES)
        std::abort();
    return 0;
}
