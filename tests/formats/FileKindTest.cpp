#include "formats/FileKind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using formats::FileKind;

TEST(FileKind, IsToldByTheMarkAtTheStart) {
    struct Case {
        std::string start;
        std::optional<FileKind> kind;
    };
    const Case cases[] = {
        {std::string("Tabu  \x03"
                     "A01",
                     10),
         FileKind::Spreadsheet},
        {"TABLE\r\n0,1\r\n", FileKind::Dif},
        {"ID;PWXL;N;E\r\n", FileKind::Sylk},
        {"Item,Q1,Q2\r\nApples,2,3\r\n", FileKind::Csv},
        {"\xEF\xBB\xBFItem;Q1\n", FileKind::Csv},  // a byte order mark and semicolons: still text
        {"", FileKind::Csv},
        {std::string("a,b\n\0\0\0\0", 8), FileKind::Csv},        // the zeros filling out the last block
        {"Tabu", FileKind::Csv},                                 // too short for a spreadsheet's mark
        {"table\r\n", FileKind::Csv},                            // marks are in capitals
        {std::string("PK\x03\x04\x14\x00", 6), FileKind::Xlsx},  // a zip archive: a workbook
        // An archive whose first member is a spreadsheet's mimetype, stored: an ODS document.
        {std::string("PK\x03\x04", 4) + std::string(26, '\0') +
             "mimetypeapplication/vnd.oasis.opendocument.spreadsheet",
         FileKind::Ods},
        {std::string("PK\x03\x04", 4) + std::string(26, '\0') + "mimetypeapplication/vnd.oasis.opendocument.text",
         FileKind::Xlsx},
        {"<?xml version=\"1.0\"?>\n<office:document xmlns:office=\"o\">", FileKind::Ods},  // a flat document
        {"<?xml version=\"1.0\"?>\n<table/>", FileKind::Csv},
        {std::string("PK\x05\x06", 4), std::nullopt},  // an empty archive: no text either
        {"a\x1b[m", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(formats::KindOfContent(c.start), c.kind) << c.start;
    EXPECT_TRUE(formats::MarkedKind(FileKind::Dif));
    EXPECT_FALSE(formats::MarkedKind(FileKind::Csv));
    EXPECT_FALSE(formats::MarkedKind(std::nullopt));
}

}  // namespace
