// Feeds arbitrary bytes to the XLSX reader: with a first byte below 128 as a whole archive, else
// as the XML of a workbook's worksheet and its shared texts (split at the first zero byte), put
// into an archive with the parts that lead to them, so that the XML reading is reached as often as
// the archive's. The reader must read or refuse without crashing, hanging, or reading or writing
// outside any buffer, and leave a worksheet within the sheet's limits.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/Xlsx.h"
#include "FuzzLayout.h"
#include "model/Model.h"
#include "support/ZipMember.h"

namespace {

const char* const PACKAGE =
    R"(<Relationships><Relationship Id="r1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char* const WORKBOOK = R"(<workbook><sheets><sheet r:id="s1" xmlns:r="r"/></sheets></workbook>)";
const char* const PARTS =
    R"(<Relationships><Relationship Id="s1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="s2" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    model::Model model(model::PoolSizes{8000, 300});  // small pools, so that shortage is reached too
    const formats::LayoutChoice choice = fuzzsupport::LayoutOf(data[0]);
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] < 128) {
        formats::ReadXlsx(rest, model.sheet, choice);
    } else {
        const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t(0));
        const std::string sheet(rest.begin(), zero);
        const std::string strings(zero == rest.end() ? zero : zero + 1, rest.end());
        formats::ReadXlsx(testsupport::ZipArchive({{"_rels/.rels", PACKAGE},
                                                   {"xl/workbook.xml", WORKBOOK},
                                                   {"xl/_rels/workbook.xml.rels", PARTS},
                                                   {"xl/sharedStrings.xml", strings},
                                                   {"xl/worksheets/sheet1.xml", sheet}},
                                                  true),
                          model.sheet, choice);
    }
    const model::Worksheet& sheet = model.sheet;
    if (sheet.rowCount > model::MAX_ROWS || sheet.columnCount > model::MAX_COLUMNS ||
        sheet.headingLineCount > model::MAX_HEADING_LINES)
        std::abort();
    return 0;
}
