#pragma once
// Reading a workbook's parts back from the archive that holds them.
#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// One member of a zip archive held in memory; "" when it is not there.
inline std::string ZipMember(const std::vector<std::uint8_t>& archive, const char* name) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    std::string text;
    if (zip != nullptr) {
        if (zip_file_t* file = zip_fopen(zip, name, 0)) {
            char buffer[4096];
            for (zip_int64_t got; (got = zip_fread(file, buffer, sizeof buffer)) > 0;)
                text.append(buffer, std::size_t(got));
            zip_fclose(file);
        }
        zip_close(zip);
    } else if (source != nullptr) {
        zip_source_free(source);
    }
    zip_error_fini(&error);
    return text;
}

}  // namespace testsupport
