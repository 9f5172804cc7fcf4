// The filing program's data file as the import reads and writes it: whatever the file holds, the
// reader ends with a status, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/CardinorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace formats::cardinor;
    DataFile file;
    if (DataFile::Open(std::vector<std::uint8_t>(data, data + size), file) != DataStatus::Ok) return 0;
    std::vector<std::uint16_t> forms;
    file.Forms(forms);
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < forms.size() && i < 64; ++i) file.FormFields(forms[i], fields);
    for (const char* key : {"BOSTON", "CHICAGO", ""}) file.IndexLookup(KeyOf(key), forms);
    file.ReadSpec(Spec::Search, fields);
    file.ReadSpec(Spec::Tabu, fields);
    file.WriteSpec(Spec::Tabu, std::vector<std::string>(file.Design().fields.size(), "R"));
    file.ReadSpec(Spec::Tabu, fields);
    return 0;
}
