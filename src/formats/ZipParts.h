#pragma once
// What the two zip-and-XML formats share (XLSX workbooks and ODS documents): an archive held in
// memory, read through libzip a piece at a time and never unpacked whole; its XML parts streamed
// through expat; archives written in memory; a file's bytes read whole up to a limit.
#include <expat.h>
#include <zip.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Blocks.h"
#include "message/Messages.h"

namespace formats {

enum class PartRead : std::uint8_t { Read, Missing, Damaged, TooLarge, Cancelled };

class Archive {
public:
    // `cancelled`, asked between pieces, gives up a part's reading when it answers true.
    explicit Archive(std::span<const std::uint8_t> bytes, std::function<bool()> cancelled = {});
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool opened() const { return zip_ != nullptr; }
    bool has(const std::string& name) const;

    // Hands the part to `take` a piece at a time, the last piece empty; `take` returns false to
    // give up (Damaged). A part that unpacks beyond `limit` bytes is TooLarge.
    PartRead read(const std::string& name, zip_uint64_t limit,
                  const std::function<bool(std::string_view piece, bool last)>& take);

private:
    zip_error_t error_;
    zip_t* zip_ = nullptr;
    std::function<bool()> cancelled_;
};

std::string_view LocalName(std::string_view name);
// An attribute by its name without a prefix ("id" finds "r:id").
std::string_view Attribute(const XML_Char** attributes, std::string_view wanted);

// What a part's elements say, as expat reads them. A part read with namespaces names its elements
// and attributes "URI|local"; one read without, as written (prefix and all, see LocalName).
class XmlPart {
public:
    virtual ~XmlPart() = default;
    virtual void start(std::string_view name, const XML_Char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}

    // Reads the part through the parser: its outcome, or Damaged for XML that is not well formed.
    PartRead readFrom(Archive& archive, const std::string& name, zip_uint64_t limit, bool namespaces = false);
    // The same from bytes in memory.
    PartRead readFrom(std::string_view bytes, bool namespaces = false);

private:
    XML_Parser makeParser(bool namespaces);
    std::string_view nameOf(const XML_Char* element) const { return namespaces_ ? element : LocalName(element); }
    bool namespaces_ = false;
};

// The separator between a namespace and a local name in a part read with namespaces.
inline constexpr char NAMESPACE_SEPARATOR = '|';

// A zip archive made in memory, its members in the order added.
class ArchiveWriter {
public:
    // `modified` is the time every member says it was written.
    explicit ArchiveWriter(std::time_t modified);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // The member's bytes are kept until the archive is closed; `stored` leaves them uncompressed.
    bool add(const std::string& name, std::string content, bool stored = false);
    // The whole archive; false when it could not be made (memory).
    bool close(std::vector<std::uint8_t>& bytes);

private:
    zip_source_t* target_ = nullptr;
    zip_t* zip_ = nullptr;
    std::time_t modified_;
    std::vector<std::unique_ptr<std::string>> contents_;
    bool failed_ = false;
};

// The time a file made for other programs says it was made: SOURCE_DATE_EPOCH where the
// environment gives one, else a fixed one (the zip format's first day, 1980-01-01), so that the
// same sheet gives the same bytes.
std::time_t ArchiveCreationTime();

// An archive's file whole, up to what the readers take (256 MB): "Workbook is too large to read"
// past that, or the file layer's error.
message::Code ReadArchiveBlocks(Blocks& blocks, std::vector<std::uint8_t>& bytes);

// The message for a part that could not be read: "Workbook is too large to read", a cancelled
// prompt's code, or the kind's own message for what is damaged or no file of the kind.
message::Code PartProblem(PartRead outcome, message::Message damaged);

// What both workbook readers bound: a text is cut to the width of a heading long before this, and
// no grid reaches a row or column this far.
inline constexpr std::size_t LONGEST_TEXT = 1024;
inline constexpr int FARTHEST = 1 << 24;
// A whole number written in digits, at most FARTHEST; -1 for anything else, "" too.
int WholeNumber(std::string_view text);
// Of the sheets named in order, the one a choice names by its name (case ignored) or its number
// from 1: its index from 0, -1 when none is. No choice is the first (of none, -1).
int ChosenSheet(const std::vector<std::string>& names, const std::string& choice);

// Whether bytes start as a zip archive does.
bool StartsAsZip(std::string_view start);

}  // namespace formats
