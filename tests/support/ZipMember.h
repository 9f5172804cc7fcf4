/*
 * Packs and unpacks zip archives wholly in memory with libzip; most of the care goes into who
 * frees each source.
 */
#pragma once
// Reading a workbook's parts back from the archive that holds them.
#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// One member of a zip archive held in memory; "" when it is not there.
inline std::string ZipMember(const std::vector<std::uint8_t>& archive, const char* name) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip reads them in place and does not free them.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    std::string text;
    if (zip != nullptr) {
        if (zip_file_t* file = zip_fopen(zip, name, 0)) {
            char buffer[4096];
            // Both the end of the member (0) and a read error (-1) end the loop, keeping what was
            // read so far.
            for (zip_int64_t got; (got = zip_fread(file, buffer, sizeof buffer)) > 0;)
                text.append(buffer, std::size_t(got));
            zip_fclose(file);
        }
        zip_close(zip);
    } else if (source != nullptr) {
        // An opened archive owns its source and zip_close releases it; only after a failed open is
        // it still ours to free.
        zip_source_free(source);
    }
    zip_error_fini(&error);
    return text;
}

// An archive of the parts given (name, content), deflated or stored as they are.
inline std::vector<std::uint8_t> ZipArchive(const std::vector<std::pair<std::string, std::string>>& parts,
                                            bool stored = false) {
    zip_error_t error;
    zip_error_init(&error);
    std::vector<std::uint8_t> bytes;
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr) return bytes;
    // zip_close drops the archive's reference to the target; this extra one keeps the finished
    // bytes readable until the zip_source_free below.
    zip_source_keep(target);
    if (zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error)) {
        for (const auto& [name, content] : parts) {
            // The content is not copied here but read during zip_close, so parts must stay
            // unchanged until then.
            zip_source_t* part = zip_source_buffer(zip, content.data(), content.size(), 0);
            if (part == nullptr) continue;
            // With ZIP_FL_OVERWRITE a repeated name replaces the earlier member. On success the
            // archive takes over the part, hence the free only on failure.
            const zip_int64_t index = zip_file_add(zip, name.c_str(), part, ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(part);
            else if (stored)
                zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        // The archive is written only by zip_close, so the target can be read back only after it
        // succeeds; otherwise the result stays empty.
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

}  // namespace testsupport
