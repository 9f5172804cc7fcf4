// cardinorgen: writes a data file of the OXU Cardinor filing program from a readable description
// of its form design and forms, for the import's tests, samples and users.
//
//   cardinorgen DESCRIPTION.txt DATAFILE
//
// The description has one item a line ("#" starts a comment line):
//   field "NAME" PAGE LINE COLUMN WIDTH [indexed]
//   form "CONTENT" "CONTENT" ...        one content for each field, in the order of the fields
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/CardinorFile.h"

namespace {

using formats::cardinor::FieldDesign;
using formats::cardinor::FormDesign;

// The quoted texts and the bare words of a line, in order.
std::vector<std::string> Items(const std::string& line, bool& ok) {
    std::vector<std::string> items;
    ok = true;
    for (std::size_t at = 0; at < line.size();) {
        if (line[at] == ' ' || line[at] == '\t') {
            ++at;
        } else if (line[at] == '"') {
            const std::size_t end = line.find('"', at + 1);
            if (end == std::string::npos) ok = false;
            if (end == std::string::npos) break;
            items.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
            items.push_back(line.substr(at, end - at));
            at = end;
        }
    }
    return items;
}

bool ReadField(const std::vector<std::string>& items, FormDesign& design) {
    if (items.size() < 6) return false;
    FieldDesign field;
    field.name = items[1];
    try {
        field.page = std::stoi(items[2]);
        field.line = std::stoi(items[3]);
        field.column = std::stoi(items[4]);
        field.width = std::stoi(items[5]);
    } catch (const std::exception&) {
        return false;
    }
    if (items.size() > 6 && items[6] == "indexed") design.indexedField = int(design.fields.size());
    design.fields.push_back(field);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: cardinorgen DESCRIPTION.txt DATAFILE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cardinorgen: cannot read " << argv[1] << "\n";
        return 1;
    }
    FormDesign design;
    std::vector<std::vector<std::string>> forms;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        bool ok = true;
        const std::vector<std::string> items = Items(line, ok);
        if (ok && !items.empty() && items[0] == "field")
            ok = ReadField(items, design);
        else if (ok && !items.empty() && items[0] == "form")
            forms.emplace_back(items.begin() + 1, items.end());
        else if (!items.empty())
            ok = false;
        if (!ok) {
            std::cerr << argv[1] << ": line " << number
                      << ": expected field \"NAME\" PAGE LINE COLUMN WIDTH [indexed], or form \"CONTENT\"...\n";
            return 1;
        }
    }
    const std::vector<std::uint8_t> bytes = formats::cardinor::BuildDataFile(design, forms);
    if (design.fields.empty() || bytes.empty()) {
        std::cerr << "cardinorgen: the description needs at least one field, and texts that fit a form\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "cardinorgen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
