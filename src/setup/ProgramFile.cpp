/*
 * Finds the configuration block inside a program's bytes and overwrites chosen fields there. The
 * first bytes of the file decide between an ELF search through the section table and a DOS search
 * from the start of the load image; both end in the same signature scan, which yields the block's
 * bounds and its variant. The patching steps then turn field numbers into positions for that
 * variant and write in rising order. On disk, the file is read whole, patched in memory and
 * replaced whole.
 */
#include "setup/ProgramFile.h"

#include <algorithm>
#include <string_view>

#include "console/ConfigBlock.h"
#include "platform/FileSystem.h"

namespace setup {
namespace {

constexpr std::size_t SIGNATURE_SEARCH = 100;
constexpr std::string_view SECTION_NAME = ".tabucfg";

// Works from the last byte down, so the first one ends up lowest: 0x10 0x02 gives 0x0210. It
// checks no bounds; callers test the range first.
std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

// The signature within the first bytes of [start, end); the block runs from it to `end`.
std::optional<BlockLocation> SignatureIn(std::span<const std::uint8_t> file, std::size_t start, std::size_t end) {
    const std::string_view signature = console::CONFIG_SIGNATURE;
    // The signature may start from 0 to 100 bytes after `start`, and must end by `end`. Adding its
    // length here lets a match at exactly 100 still count.
    const std::size_t last = std::min(end, start + SIGNATURE_SEARCH + signature.size());
    for (std::size_t at = start; at + signature.size() <= last; ++at) {
        // The first match decides. If its variant byte lies outside the block or is too high, the
        // search ends with nothing instead of looking further on.
        if (!std::equal(signature.begin(), signature.end(), file.begin() + std::ptrdiff_t(at))) continue;
        if (at + std::size_t(console::CONFIG_VARIANT_POSITION) >= end) return std::nullopt;
        const int variant = file[at + std::size_t(console::CONFIG_VARIANT_POSITION)];
        if (variant > console::HIGHEST_CONFIG_VARIANT) return std::nullopt;
        return BlockLocation{at, end, variant};
    }
    return std::nullopt;
}

std::optional<BlockLocation> LocateInDosImage(std::span<const std::uint8_t> file) {
    constexpr std::size_t HEADER_SIZE_WORD = 8;
    if (file.size() < HEADER_SIZE_WORD + 2) return std::nullopt;
    // The header size is counted in 16-byte paragraphs, so a word of 32 puts the load image at
    // 512. The block's room then reaches to the end of the file.
    const std::size_t image = std::size_t(LittleEndian(file, HEADER_SIZE_WORD, 2)) * 16;
    if (image >= file.size()) return std::nullopt;
    return SignatureIn(file, image, file.size());
}

// The section table's shape, for 32-bit and 64-bit little-endian ELF files.
struct ElfShape {
    // The first four are offsets in the ELF header; `width` is the size in bytes of a file offset
    // or section size, 4 or 8. The second line holds offsets within one section table entry.
    std::size_t tableOffsetAt, entrySizeAt, countAt, namesIndexAt, width;
    std::size_t nameAt, typeAt, offsetAt, sizeAt;
};
constexpr ElfShape ELF32{0x20, 0x2E, 0x30, 0x32, 4, 0x00, 0x04, 0x10, 0x14};
constexpr ElfShape ELF64{0x28, 0x3A, 0x3C, 0x3E, 8, 0x00, 0x04, 0x18, 0x20};
// A section of this type, such as .bss, has a size but takes up no bytes in the file, so its
// offset must not be followed.
constexpr std::uint32_t SECTION_WITHOUT_BYTES = 8;

struct Section {
    std::uint64_t name = 0, type = 0, offset = 0, size = 0;
};

std::optional<Section> SectionEntry(std::span<const std::uint8_t> file, const ElfShape& shape, std::size_t index) {
    const std::uint64_t table = LittleEndian(file, shape.tableOffsetAt, shape.width);
    const std::uint64_t entrySize = LittleEndian(file, shape.entrySizeAt, 2);
    // The step is the entry size the file itself states, which may be larger than the fields read
    // here. The product stays small, as both factors come from 16-bit values; a table offset
    // beyond the file is refused below before `start` is used.
    const std::uint64_t start = table + index * entrySize;
    if (entrySize < shape.sizeAt + shape.width || table > file.size() || start > file.size() ||
        file.size() - start < entrySize)
        return std::nullopt;
    const std::size_t at = std::size_t(start);
    return Section{LittleEndian(file, at + shape.nameAt, 4), LittleEndian(file, at + shape.typeAt, 4),
                   LittleEndian(file, at + shape.offsetAt, shape.width),
                   LittleEndian(file, at + shape.sizeAt, shape.width)};
}

// The offset is tested first so that the subtraction cannot wrap. Adding offset and size instead
// could overflow with 64-bit values.
bool Inside(std::span<const std::uint8_t> file, const Section& section) {
    return section.type != SECTION_WITHOUT_BYTES && section.offset <= file.size() &&
           section.size <= file.size() - section.offset;
}

std::optional<BlockLocation> LocateInElf(std::span<const std::uint8_t> file) {
    constexpr std::size_t CLASS = 4, ENCODING = 5;
    constexpr std::uint8_t CLASS_32 = 1, CLASS_64 = 2, LITTLE_ENDIAN_DATA = 1;
    // 0x40 bytes is a full 64-bit ELF header, and the last header field read ends exactly there
    // (0x3E + 2). The smaller 32-bit header is held to the same minimum.
    if (file.size() < 0x40 || file[ENCODING] != LITTLE_ENDIAN_DATA) return std::nullopt;
    if (file[CLASS] != CLASS_32 && file[CLASS] != CLASS_64) return std::nullopt;
    const ElfShape& shape = file[CLASS] == CLASS_64 ? ELF64 : ELF32;
    const std::size_t count = std::size_t(LittleEndian(file, shape.countAt, 2));
    // The section that holds the names is needed first, because the entries give their names only
    // as offsets into it.
    const auto names = SectionEntry(file, shape, std::size_t(LittleEndian(file, shape.namesIndexAt, 2)));
    if (!names || !Inside(file, *names)) return std::nullopt;
    for (std::size_t index = 0; index < count; ++index) {
        const auto section = SectionEntry(file, shape, index);
        // An entry outside the file ends the search, as later ones lie further on still; a section
        // whose name or bytes are out of range is merely skipped.
        if (!section) return std::nullopt;
        if (section->name >= names->size || !Inside(file, *section)) continue;
        const std::size_t nameAt = std::size_t(names->offset + section->name);
        // The name is cut one character longer than the one sought, and never past the names
        // section. The extra character shows either the closing zero or that the name goes on, so
        // ".tabucfg2" does not match.
        const std::size_t room = std::size_t(names->offset + names->size) - nameAt;
        const std::string_view name(reinterpret_cast<const char*>(file.data() + nameAt),
                                    std::min(room, SECTION_NAME.size() + 1));
        if (name.substr(0, name.find('\0')) != SECTION_NAME) continue;
        const auto start = std::size_t(section->offset);
        return SignatureIn(file, start, start + std::size_t(section->size));
    }
    return std::nullopt;
}

}  // namespace

std::optional<BlockLocation> LocateConfigBlock(std::span<const std::uint8_t> file) {
    // The text is split because a hex escape takes in every hex digit after it, and the E of "ELF"
    // is one.
    constexpr std::string_view ELF_MAGIC =
        "\x7F"
        "ELF";
    if (file.size() >= ELF_MAGIC.size() && std::equal(ELF_MAGIC.begin(), ELF_MAGIC.end(), file.begin()))
        return LocateInElf(file);
    if (file.size() >= 2 && file[0] == 'M' && file[1] == 'Z') return LocateInDosImage(file);
    return std::nullopt;
}

PatchResult PatchFields(std::vector<std::uint8_t>& file, std::vector<FieldData> fields) {
    const auto block = LocateConfigBlock(file);
    if (!block) return PatchResult::CannotAccess;
    const auto positionOf = [&](const FieldData& f) { return console::ConfigFieldPosition(block->variant, f.field); };
    // All fields are checked before the first write, so a number this variant does not have leaves
    // the bytes as they were. Position 0 stands for no such field.
    for (const FieldData& field : fields)
        if (positionOf(field) == 0) return PatchResult::CannotAccess;
    std::stable_sort(fields.begin(), fields.end(),
                     [&](const FieldData& a, const FieldData& b) { return positionOf(a) < positionOf(b); });
    // A view into the file's own bytes, cut to the block, so the writes change `file` directly.
    const std::span<std::uint8_t> bytes(file.data() + block->offset, block->end - block->offset);
    for (const FieldData& field : fields) {
        switch (console::WriteConfigField(bytes, field.field, field.data)) {
            case console::FieldWrite::Written: break;
            case console::FieldWrite::DoesNotFit: return PatchResult::DoesNotFit;
            case console::FieldWrite::NoSuchField: return PatchResult::CannotAccess;
        }
    }
    return PatchResult::Ok;
}

// A file marked read-only is refused before it is read. CannotAccess can also come from the final
// replacement, and then takes the place of an Ok or DoesNotFit result.
PatchResult PatchProgramFile(const std::string& path, std::vector<FieldData> fields) {
    std::vector<std::uint8_t> file;
    if (platform::MarkedReadOnly(path) || platform::ReadWholeFile(path, file) != platform::FsError::None)
        return PatchResult::CannotAccess;
    const PatchResult result = PatchFields(file, std::move(fields));
    // Only this result skips the replacement; after DoesNotFit the file is still written.
    if (result == PatchResult::CannotAccess) return result;
    // Fields written before one that did not fit stay written, as the pass moved forward.
    if (platform::ReplaceWholeFile(path, file) != platform::FsError::None) return PatchResult::CannotAccess;
    return result;
}

}  // namespace setup
