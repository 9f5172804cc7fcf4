// Feeds arbitrary bytes to the XLSX reader: with a first byte below 128 as a whole archive, else
// as the XML of a workbook's worksheet and its shared texts (split at the first zero byte), put
// into an archive with the parts that lead to them, so that the XML reading is reached as often as
// the archive's. The reader must read or refuse without crashing, hanging, or reading or writing
// outside any buffer, and leave a worksheet within the sheet's limits.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/Xlsx.h"
#include "model/Model.h"

namespace {

const char* const PACKAGE =
    R"(<Relationships><Relationship Id="r1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char* const WORKBOOK = R"(<workbook><sheets><sheet r:id="s1" xmlns:r="r"/></sheets></workbook>)";
const char* const PARTS =
    R"(<Relationships><Relationship Id="s1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="s2" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";

std::vector<std::uint8_t> Archive(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    std::vector<std::uint8_t> bytes;
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr) return bytes;
    zip_source_keep(target);
    if (zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error)) {
        for (const auto& [name, content] : parts) {
            zip_source_t* part = zip_source_buffer(zip, content.data(), content.size(), 0);
            if (part == nullptr) continue;
            const zip_int64_t index = zip_file_add(zip, name.c_str(), part, ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(part);
            else
                zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        if (zip_close(zip) == 0 && zip_source_open(target) == 0) {
            std::uint8_t buffer[4096];
            for (zip_int64_t got; (got = zip_source_read(target, buffer, sizeof buffer)) > 0;)
                bytes.insert(bytes.end(), buffer, buffer + got);
            zip_source_close(target);
        }
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    model::Model model(model::PoolSizes{8000, 300});  // small pools, so that shortage is reached too
    formats::LayoutChoice choice;
    if ((data[0] & 0x08) != 0) choice.headingLines = (data[0] >> 4) & 0x03;
    if ((data[0] & 0x04) != 0) choice.rowHeadings = (data[0] & 0x02) != 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] < 128) {
        formats::ReadXlsx(rest, model.sheet, choice);
    } else {
        const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t(0));
        const std::string sheet(rest.begin(), zero);
        const std::string strings(zero == rest.end() ? zero : zero + 1, rest.end());
        formats::ReadXlsx(Archive({{"_rels/.rels", PACKAGE},
                                   {"xl/workbook.xml", WORKBOOK},
                                   {"xl/_rels/workbook.xml.rels", PARTS},
                                   {"xl/sharedStrings.xml", strings},
                                   {"xl/worksheets/sheet1.xml", sheet}}),
                          model.sheet, choice);
    }
    const model::Worksheet& sheet = model.sheet;
    if (sheet.rowCount > model::MAX_ROWS || sheet.columnCount > model::MAX_COLUMNS ||
        sheet.headingLineCount > model::MAX_HEADING_LINES)
        std::abort();
    return 0;
}
