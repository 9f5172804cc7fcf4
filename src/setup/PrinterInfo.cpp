/*
 * Turns the bytes of a printer information file into a list of printers and, on request, into the
 * full description of one of them; the encoder does the reverse from a readable text source.
 * Reading comes in two steps: the first walks the list and notes where each description block
 * starts, the second expands a single block through that noted offset. Both rest on the same base
 * description, so whatever a block or a source leaves out keeps its base value. The encoder's
 * order of parts inside a block must match the order in which they are expanded.
 */
#include "setup/PrinterInfo.h"

#include <algorithm>
#include <charconv>

namespace setup {
namespace {

constexpr std::string_view MAGIC = "QRV";
constexpr std::uint8_t VERSION = 3;
constexpr std::uint8_t ONLY_HIGH_HALF = 1;
constexpr std::size_t HALF = 128;
constexpr std::size_t SEQUENCE_AREA = 256;
// Sequences are kept after the base's own bytes 257 and 258, below the offsets of codes 128-255.
constexpr std::size_t FIRST_SEQUENCE_OFFSET = 3;

// Low byte first: 0x81 0x01 gives 0x0181, or 385. There is no bounds check here, so the caller
// must know that both `at` and `at + 1` are inside.
std::size_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::size_t(bytes[at]) | std::size_t(bytes[at + 1]) << 8;
}

// Copies as much of `length` bytes from `from` as the block still has; false once it is used up.
bool FillFrom(std::span<const std::uint8_t> block, std::size_t& from, std::uint8_t* to, std::size_t length) {
    // Capping `from` at the block's size keeps the unsigned subtraction from wrapping when the
    // start already lies past the end; the count is then 0.
    const std::size_t count = std::min(length, block.size() - std::min(from, block.size()));
    std::copy_n(block.begin() + std::ptrdiff_t(from), count, to);
    from += count;
    return count == length;
}

}  // namespace

// Each code maps to itself, and the rest is zero but for two bytes. Those two are why sequences
// are placed from offset 3 on.
console::PrinterDescription BaseDescription() {
    console::PrinterDescription description{};
    for (std::size_t c = 0; c < 256; ++c) description[c] = std::uint8_t(c);
    description[SEQUENCE_AREA + 1] = 1;
    description[SEQUENCE_AREA + 2] = 1;
    return description;
}

// The layout is the magic, a version byte, then for each printer a length byte, the name and a
// kind byte. A zero length ends the list, and the description blocks follow in the list's order,
// each led by its two-byte size.
std::optional<PrinterInfo> ReadPrinterInfo(std::vector<std::uint8_t> bytes) {
    if (bytes.size() < MAGIC.size() + 1 || !std::equal(MAGIC.begin(), MAGIC.end(), bytes.begin()) ||
        bytes[MAGIC.size()] != VERSION)
        return std::nullopt;
    PrinterInfo info;
    std::size_t at = MAGIC.size() + 1;
    while (true) {
        if (at >= bytes.size()) return std::nullopt;
        const std::size_t length = bytes[at++];
        if (length == 0) break;
        // The name and its kind byte must both be there, hence length + 1. Subtracting `at` from
        // the size cannot wrap, because `at` was below the size before it moved by one.
        if (bytes.size() - at < length + 1) return std::nullopt;
        const std::string name(reinterpret_cast<const char*>(bytes.data() + at), std::min(length, PRINTER_NAME_SHOWN));
        // Printers past the limit are still stepped over, since the blocks start only after the
        // whole list. The kind is found by the stored length, not by the length the name was cut
        // to.
        if (info.printers.size() < PRINTERS_OFFERED) info.printers.push_back({name, bytes[at + length]});
        at += length + 1;
    }
    info.descriptionsStart = at;
    // A printer whose description the file cuts short is not offered, nor any after it: a block
    // that is short by its own size is whole, one that runs past the end of the file is not.
    for (std::size_t offered = 0; offered < info.printers.size(); ++offered) {
        // The first test makes sure of the two size bytes, so that WordAt may read them in the
        // second. Swapping the tests would read past the end.
        if (bytes.size() - std::min(at, bytes.size()) < 2 || bytes.size() - (at + 2) < WordAt(bytes, at)) {
            info.printers.resize(offered);
            break;
        }
        // The noted offset is that of the size word, not of the data after it; DescriptionOf reads
        // the size again from there.
        info.printers[offered].block = at;
        at += 2 + WordAt(bytes, at);
    }
    info.bytes = std::move(bytes);
    return info;
}

// Starts from the base and overwrites it part by part, so an index outside the list or an empty
// block simply yields the base.
console::PrinterDescription DescriptionOf(const PrinterInfo& info, std::size_t index) {
    console::PrinterDescription description = BaseDescription();
    if (index >= info.printers.size()) return description;
    const std::size_t at = info.printers[index].block;  // whole in the file: ReadPrinterInfo saw to it
    const std::size_t size = WordAt(info.bytes, at);
    const std::size_t start = at + 2;
    const std::span<const std::uint8_t> block(info.bytes.data() + start, std::min(size, info.bytes.size() - start));
    if (block.empty()) return description;
    std::size_t from = 1;
    // The block's first byte tells how much of the table it holds: 1 means the 128 bytes for codes
    // 128-255, any other value all 256.
    const bool highHalfOnly = block[0] == ONLY_HIGH_HALF;
    const bool filled = highHalfOnly ? FillFrom(block, from, description.data() + HALF, HALF)
                                     : FillFrom(block, from, description.data(), 2 * HALF);
    // The upper half of the sequence area comes before the lower one in the block. Each part is
    // tried only when the one before was complete: a block of 1 + 128 + 128 bytes sets the high
    // codes and the upper half, and leaves the lower half as in the base.
    if (filled && FillFrom(block, from, description.data() + SEQUENCE_AREA + HALF, HALF))
        FillFrom(block, from, description.data() + SEQUENCE_AREA, HALF);
    return description;
}

std::vector<std::uint8_t> EncodePrinterInfo(const std::vector<PrinterSource>& printers) {
    std::vector<std::uint8_t> out(MAGIC.begin(), MAGIC.end());
    out.push_back(VERSION);
    for (const PrinterSource& printer : printers) {
        // The length has to fit one byte, so a longer name is cut to 255 characters.
        const std::size_t length = std::min<std::size_t>(printer.name.size(), 255);
        out.push_back(std::uint8_t(length));
        out.insert(out.end(), printer.name.begin(), printer.name.begin() + std::ptrdiff_t(length));
        out.push_back(printer.kind);
    }
    out.push_back(0);
    for (const PrinterSource& printer : printers) {
        const auto& d = printer.description;
        // The lambda works out the index from the byte's address, so it must take its argument by
        // reference; a copy would have an unrelated address.
        const bool lowHalfIsIdentity = std::all_of(d.begin(), d.begin() + HALF, [&](const std::uint8_t& byte) {
            return byte == std::uint8_t(&byte - d.data());
        });
        // An unchanged low half is left out to shorten the block. With a 512-byte description that
        // gives 1 + 3 * 128 = 385 bytes, against 513 for the full form.
        std::vector<std::uint8_t> block{lowHalfIsIdentity ? ONLY_HIGH_HALF : std::uint8_t(0)};
        block.insert(block.end(), d.begin() + (lowHalfIsIdentity ? HALF : 0), d.begin() + 2 * HALF);
        block.insert(block.end(), d.begin() + SEQUENCE_AREA + HALF, d.end());
        block.insert(block.end(), d.begin() + SEQUENCE_AREA, d.begin() + SEQUENCE_AREA + HALF);
        out.push_back(std::uint8_t(block.size() & 0xFF));
        out.push_back(std::uint8_t(block.size() >> 8));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The words are views into `text`, which must outlive them. Trimming at the start of each turn
// means that a run of blanks yields no empty word.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!(text = Trimmed(text)).empty()) {
        const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

// The whole word must be a number: "0x1B" gives 27, while "12a", "-1", "256" and a bare "0x" give
// nothing.
std::optional<std::uint8_t> ByteNumber(std::string_view word) {
    int base = 10;
    if (word.starts_with("0x")) {
        word.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (error != std::errc{} || end != word.data() + word.size() || value > 255) return std::nullopt;
    return std::uint8_t(value);
}

// One line of a printer's description; an empty text when it was understood.
std::string ApplyLine(PrinterSource& printer, std::size_t& nextSequence, const std::vector<std::string_view>& words) {
    // The numbers are converted before the keyword is looked at, so a bad number is reported even
    // after an unknown keyword. The caller skips blank lines, so there is a first word.
    std::vector<std::uint8_t> numbers;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto number = ByteNumber(words[i]);
        if (!number) return "not a number from 0 to 255: " + std::string(words[i]);
        numbers.push_back(*number);
    }
    auto& d = printer.description;
    if (words[0] == "kind" && numbers.size() == 1) {
        printer.kind = numbers[0];
    } else if (words[0] == "map" && numbers.size() == 2) {
        d[numbers[0]] = numbers[1];
    } else if (words[0] == "sequence" && numbers.size() >= 2) {
        const std::uint8_t code = numbers[0];
        const std::size_t count = numbers.size() - 1;
        if (code < HALF) return "a sequence is for codes 128 to 255";
        // A sequence takes one length byte plus its own bytes, all below offset 128 where the
        // codes' offsets begin. The first one starts at 3 and so can hold 124 bytes: 3 + 1 + 124 =
        // 128.
        if (nextSequence + 1 + count > HALF) return "the sequences need more than 128 bytes";
        // The code's table entry becomes 0 and its offset goes to the upper half. For a first line
        // "sequence 200 27 71", d[200] = 0, d[456] = 3, d[259] = 2, then 27 and 71 follow, and the
        // next sequence starts at 6.
        d[code] = 0;
        d[SEQUENCE_AREA + code] = std::uint8_t(nextSequence);
        d[SEQUENCE_AREA + nextSequence] = std::uint8_t(count);
        std::copy(numbers.begin() + 1, numbers.end(), d.begin() + std::ptrdiff_t(SEQUENCE_AREA + nextSequence + 1));
        nextSequence += 1 + count;
    } else {
        return "expected \"kind N\", \"map CODE BYTE\" or \"sequence CODE BYTE...\"";
    }
    return {};
}

}  // namespace

// Each "printer" line opens a new entry with a fresh base and restarts the sequence offset; the
// lines after it change that last entry. The first error ends the parse.
std::optional<std::vector<PrinterSource>> ParsePrinterSource(std::string_view text, std::string& error) {
    std::vector<PrinterSource> printers;
    std::size_t nextSequence = FIRST_SEQUENCE_OFFSET;
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Steps over the newline too; the cap covers a last line that has none.
        text.remove_prefix(std::min(end + 1, text.size()));
        // A missing "#" gives npos, which keeps the whole line. Names are cut at "#" as well,
        // since this comes before the keyword is examined.
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.starts_with("printer ")) {
            printers.push_back({std::string(Trimmed(line.substr(8))), 0, BaseDescription()});
            nextSequence = FIRST_SEQUENCE_OFFSET;
            continue;
        }
        if (printers.empty()) {
            error = where + "a \"printer NAME\" line comes first";
            return std::nullopt;
        }
        if (std::string why = ApplyLine(printers.back(), nextSequence, Words(line)); !why.empty()) {
            error = where + why;
            return std::nullopt;
        }
    }
    return printers;
}

}  // namespace setup
