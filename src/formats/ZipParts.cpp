/*
 * Pulls XML out of zip archives piece by piece and builds new archives in memory. Archive::read
 * unpacks a member into a buffer and hands it to a callback; XmlPart::readFrom passes one that
 * feeds expat, whose handlers call the part's start, end and text. The result comes back as a
 * PartRead, which PartProblem can turn into a message. ArchiveWriter gathers members through add
 * and has libzip write them in close.
 */
#include "formats/ZipParts.h"

#include <algorithm>
#include <cstdlib>

#include "charset/CodePage437.h"
#include "charset/Folding.h"
#include "formats/Exchange.h"

namespace formats {

// The zero given to libzip leaves the bytes with the caller: they are neither copied nor freed, so
// they must outlive the archive.
Archive::Archive(std::span<const std::uint8_t> bytes, std::function<bool()> cancelled)
    : cancelled_(std::move(cancelled)) {
    zip_error_init(&error_);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error_);
    if (source == nullptr) return;
    zip_ = zip_open_from_source(source, ZIP_RDONLY, &error_);
    // A successful open takes the source over; after a failed one it is still ours to free.
    if (zip_ == nullptr) zip_source_free(source);
}

Archive::~Archive() {
    if (zip_ != nullptr) zip_discard(zip_);
    zip_error_fini(&error_);
}

bool Archive::has(const std::string& name) const { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }

// The limit is checked on the unpacked bytes and before a piece is handed on, so `take` gets at
// most `limit` bytes whatever size the archive declares. A read of zero bytes marks the end and
// still reaches `take`, which lets a parser finish.
PartRead Archive::read(const std::string& name, zip_uint64_t limit,
                       const std::function<bool(std::string_view piece, bool last)>& take) {
    zip_file_t* file = zip_fopen(zip_, name.c_str(), 0);
    if (file == nullptr) return has(name) ? PartRead::Damaged : PartRead::Missing;
    PartRead outcome = PartRead::Read;
    zip_uint64_t total = 0;
    std::vector<char> buffer(std::size_t(1) << 16);
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
        if (got < 0) {
            outcome = PartRead::Damaged;
            break;
        }
        total += zip_uint64_t(got);
        if (total > limit) {
            outcome = PartRead::TooLarge;
            break;
        }
        if (cancelled_ && cancelled_()) {
            outcome = PartRead::Cancelled;
            break;
        }
        if (!take({buffer.data(), std::size_t(got)}, got == 0)) {
            outcome = PartRead::Damaged;
            break;
        }
        if (got == 0) break;
    }
    zip_fclose(file);
    return outcome;
}

std::string_view LocalName(std::string_view name) {
    // The last separator counts, because a namespace URI can hold colons of its own: "r:id" gives
    // "id" and "urn:x|row" gives "row".
    const std::size_t colon = name.find_last_of(std::string_view(":|", 2));
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// expat's list alternates names and values up to a null. The view returned points into expat's
// memory and is good only during the start call; an absent attribute and an empty one both come
// back empty.
std::string_view Attribute(const XML_Char** attributes, std::string_view wanted) {
    for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
        if (LocalName(attributes[i]) == wanted) return attributes[i + 1];
    return {};
}

XML_Parser XmlPart::makeParser(bool namespaces) {
    namespaces_ = namespaces;
    XML_Parser parser = namespaces ? XML_ParserCreateNS("UTF-8", NAMESPACE_SEPARATOR) : XML_ParserCreate("UTF-8");
    if (parser == nullptr) return nullptr;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(
        parser,
        [](void* self, const XML_Char* element, const XML_Char** attributes) {
            auto* part = static_cast<XmlPart*>(self);
            part->start(part->nameOf(element), attributes);
        },
        [](void* self, const XML_Char* element) {
            auto* part = static_cast<XmlPart*>(self);
            part->end(part->nameOf(element));
        });
    // expat may split one run of text over several calls, so a part that needs it whole must join
    // the pieces.
    XML_SetCharacterDataHandler(parser, [](void* self, const XML_Char* text, int length) {
        static_cast<XmlPart*>(self)->text({text, std::size_t(length)});
    });
    return parser;
}

PartRead XmlPart::readFrom(Archive& archive, const std::string& name, zip_uint64_t limit, bool namespaces) {
    XML_Parser parser = makeParser(namespaces);
    if (parser == nullptr) return PartRead::Damaged;
    const PartRead outcome = archive.read(name, limit, [parser](std::string_view piece, bool last) {
        return XML_Parse(parser, piece.data(), int(piece.size()), last ? 1 : 0) != XML_STATUS_ERROR;
    });
    XML_ParserFree(parser);
    return outcome;
}

PartRead XmlPart::readFrom(std::string_view bytes, bool namespaces) {
    XML_Parser parser = makeParser(namespaces);
    if (parser == nullptr) return PartRead::Damaged;
    constexpr std::size_t PIECE = std::size_t(1) << 16;
    bool wellFormed = true;
    // 100000 bytes go in as 65536 and then 34464, the second marked last. Empty input still makes
    // one final call, which expat refuses for want of an element.
    for (std::size_t at = 0; wellFormed; at += PIECE) {
        const std::string_view piece = bytes.substr(std::min(at, bytes.size()), PIECE);
        const bool last = at + PIECE >= bytes.size();
        wellFormed = XML_Parse(parser, piece.data(), int(piece.size()), last ? 1 : 0) != XML_STATUS_ERROR;
        if (last) break;
    }
    XML_ParserFree(parser);
    return wellFormed ? PartRead::Read : PartRead::Damaged;
}

ArchiveWriter::ArchiveWriter(std::time_t modified) : modified_(modified) {
    zip_error_t error;
    zip_error_init(&error);
    target_ = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target_ != nullptr) {
        zip_source_keep(target_);  // its bytes are read after the archive is closed
        zip_ = zip_open_from_source(target_, ZIP_TRUNCATE, &error);
    }
    zip_error_fini(&error);
    failed_ = zip_ == nullptr;
}

ArchiveWriter::~ArchiveWriter() {
    if (zip_ != nullptr) zip_discard(zip_);
    if (target_ != nullptr) zip_source_free(target_);
}

bool ArchiveWriter::add(const std::string& name, std::string content, bool stored) {
    if (failed_) return false;
    // libzip reads these bytes only in zip_close, so each string sits behind its own pointer: when
    // the vector grows the pointers move and the text stays put.
    contents_.push_back(std::make_unique<std::string>(std::move(content)));
    const std::string& kept = *contents_.back();
    zip_source_t* part = zip_source_buffer(zip_, kept.data(), kept.size(), 0);
    const zip_int64_t index = part != nullptr ? zip_file_add(zip_, name.c_str(), part, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        // The archive owns the source only once zip_file_add succeeds, and a name already in the
        // archive fails there too. The failure sticks, so later calls to add and close answer
        // false.
        if (part != nullptr) zip_source_free(part);
        failed_ = true;
        return false;
    }
    const auto at = zip_uint64_t(index);
    failed_ = zip_set_file_compression(zip_, at, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0 ||
              zip_file_set_mtime(zip_, at, modified_, 0) != 0;
    return !failed_;
}

bool ArchiveWriter::close(std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (failed_) return false;
    const bool closed = zip_close(zip_) == 0;
    if (!closed) return false;  // the archive is discarded with the writer
    // zip_close has freed the archive, so the destructor must not discard it again.
    zip_ = nullptr;
    if (zip_source_open(target_) != 0) return false;
    std::uint8_t buffer[1 << 14];
    for (zip_int64_t got; (got = zip_source_read(target_, buffer, sizeof buffer)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    zip_source_close(target_);
    return !bytes.empty();
}

std::time_t ArchiveCreationTime() {
    if (const char* told = std::getenv("SOURCE_DATE_EPOCH"); told != nullptr && *told != '\0') {
        char* end = nullptr;
        const long long seconds = std::strtoll(told, &end, 10);
        // The whole text has to be a number from zero up: "12x" and "-5" both fall through to the
        // fixed time.
        if (end != told && *end == '\0' && seconds >= 0) return std::time_t(seconds);
    }
    return std::time_t(315532800);
}

message::Code ReadArchiveBlocks(Blocks& blocks, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t LARGEST_FILE = std::size_t(256) << 20;
    const message::Code read = ReadBlocks(blocks, [&bytes](std::span<const std::uint8_t> piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        // The piece that crosses the limit is appended before reading stops; the size check below
        // relies on that to tell a file that is too large from one that ended.
        return bytes.size() <= LARGEST_FILE;
    });
    if (read) return read;
    return bytes.size() > LARGEST_FILE ? message::Code(message::Message::WorkbookTooLarge) : message::Code();
}

message::Code PartProblem(PartRead outcome, message::Message damaged) {
    switch (outcome) {
        case PartRead::TooLarge: return message::Message::WorkbookTooLarge;
        case PartRead::Cancelled: return message::FileState::Cancelled;
        case PartRead::Read:
        case PartRead::Missing:
        case PartRead::Damaged: return damaged;
    }
    return damaged;
}

int WholeNumber(std::string_view text) {
    if (text.empty()) return -1;
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        // Capping at every digit keeps the product inside an int, at most 16777216 * 10 + 9.
        // "99999999" therefore ends as 16777216.
        number = std::min(FARTHEST, number * 10 + (c - '0'));
    }
    return number;
}

int ChosenSheet(const std::vector<std::string>& names, const std::string& choice) {
    if (choice.empty()) return names.empty() ? -1 : 0;
    const auto folded = [](const std::string& utf8) {
        std::string text = charset::Cp437FromUtf8(utf8, '?');
        for (char& c : text) c = char(charset::FoldCharacter(std::uint8_t(c)));
        return text;
    };
    // Names are tried before numbers, so a sheet called "2" is found before the second sheet; of
    // names that fold alike the first is taken.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (folded(names[i]) == folded(choice)) return int(i);
    const int number = WholeNumber(choice);
    return number >= 1 && std::size_t(number) <= names.size() ? number - 1 : -1;
}

// An archive without members begins with its end record instead, so it answers false.
bool StartsAsZip(std::string_view start) { return start.starts_with(std::string_view("PK\x03\x04", 4)); }

}  // namespace formats
