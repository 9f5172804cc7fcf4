/*
 * Saves a worksheet and its print options as a file of fixed-size blocks, and reads such a file
 * back, either whole into a cleared worksheet or as values added to the present one. Blocks 0 and
 * 1 hold the settings and a directory; from block 2 on come the sections, cut into chunks of at
 * most one buffer with a directory entry for each. SheetWriter makes the items and Writer packs
 * them into chunks; the header goes out last, once the directory is complete. For input the header
 * and directory are checked first, then Reader loads chunks for SheetReader or Consolidator. Items
 * carry no index of their own, so a section must be read in the order it was written.
 */
#include "formats/SpreadsheetFile.h"

#include "formats/HeadingMatch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace formats {

using message::FileState;
using message::Message;

namespace {

using model::EMPTY_TEXT;
using model::TextRef;
using Buffer = std::array<std::uint8_t, BUFFER_BYTES>;

// Six characters with the two blanks. The copies and comparisons use a length of 6, which leaves
// out the terminating zero; copying that too would run into WORD_ONE.
constexpr char IDENTIFICATION[] = "Tabu  ";

// Where each setting lies in the header, for the writer and the reader alike.
namespace at {
constexpr std::size_t IDENTIFICATION = 0;
constexpr std::size_t WORD_ONE = 6;
constexpr std::size_t VERSION = 8;  // a stored string: length 3, "A01"
constexpr std::size_t ROWS = 12;
constexpr std::size_t COLUMNS = 13;
constexpr std::size_t VIEWS = 14;
constexpr std::size_t VARIABLES = 15;
constexpr std::size_t COMMENTS = 16;  // a word
constexpr std::size_t MIN_COLUMN_WIDTH = 18;
constexpr std::size_t ROW_HEADING_WIDTH = 19;
constexpr std::size_t HEADING_LINES = 20;
constexpr std::size_t STRIP_WIDTHS = 22;   // three bytes: Formulas, Formats, View screens
constexpr std::size_t STRIP_HEIGHTS = 26;  // three bytes, in the same order
constexpr std::size_t GLOBAL_FORMAT = 30;
constexpr std::size_t AUTO_RECALC = 31;
constexpr std::size_t WIDEST_ROW_HEADING = 32;
constexpr std::size_t WIDEST_FORMULA_ROW = 33;
constexpr std::size_t LAST_VIEW = 34;
constexpr std::size_t TALLEST_FORMULA_ROW = 35;
// Directory entry n, 1 to DIRECTORY_ENTRIES, of 8 bytes each.
constexpr std::size_t DirectoryEntry(int n) { return 32 + 8 * std::size_t(n); }
}  // namespace at
// These numbers are stored in the directory. They start at 1 because a section byte of 0 marks the
// directory's end.
constexpr int SECTION_ROWS = 1, SECTION_COLUMNS = 2, SECTION_CELLS = 3, SECTION_ROW_FORMULAS = 4,
              SECTION_COLUMN_FORMULAS = 5, SECTION_VIEWS = 6, SECTION_PRINT = 7, SECTION_VARIABLES = 8,
              SECTION_COMMENTS = 9;
// First byte of a stored heading line; it decides which fields follow.
constexpr int TAG_OWN = 1, TAG_GROUP_OWNER = 2, TAG_GROUP_SHARED = 3;
// The writer saves a view's whole byte array and the reader takes this many bytes, so the two
// sizes must agree or the views after the first would be read from the wrong place.
constexpr int VIEW_BYTES = 342;
// A directory entry holds the index of its chunk's first item in one byte, so beyond item 255 it
// holds the index modulo 256. A chunk takes at most 255 items: the first indexes of one section's
// consecutive chunks then always differ by 1 to 255, and the reader counts the wraps back in. No
// sheet of at most 255 items in a section meets this limit, so their files are as they always were.
constexpr int MAX_ITEMS_PER_CHUNK = 255;
constexpr int CELL_BLOCK_VALUE_BYTES = model::CELLS_PER_BLOCK * 8;

// Low byte first, whatever the machine's own order: 342 is stored as 86, 1, and Word gives back 86
// + 1 * 256 = 342. Higher bits are dropped, so a value must lie within 0 to 65535 to come back
// unchanged.
void PutWord(std::uint8_t* at, int value) {
    at[0] = std::uint8_t(value);
    at[1] = std::uint8_t(value >> 8);
}

int Word(const std::uint8_t* at) { return at[0] | at[1] << 8; }

// One chunk in the directory. firstRow has a meaning for cell chunks, where firstItem is a column;
// WriteSection sets it to 0 for the other sections.
struct DirectoryEntry {
    int section = 0;
    int firstBlock = 0;
    int blocks = 0;
    int firstItem = 0;
    int firstRow = 0;
};

// One item's bytes, built before it is placed.
using Item = std::vector<std::uint8_t>;

// One length byte, then the characters. The length has to fit that byte, so a text is cut at 255
// bytes.
void AppendString(Item& item, const std::string& text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    item.push_back(std::uint8_t(length));
    item.insert(item.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
}

// ----- writing -----

class Writer {
public:
    explicit Writer(Blocks& blocks) : blocks_(blocks) {}

    // Clearing the buffer matters because flush writes whole blocks: the unused end of the last
    // block would otherwise carry bytes of the previous chunk.
    void begin(int section, int firstItem, int firstRow) {
        used_ = 0;
        buffer_.fill(0);
        current_ = {section, 0, 0, firstItem, firstRow};
    }
    // An item that fills the buffer exactly still fits. append does not test this itself, so
    // callers ask here first.
    bool fits(std::size_t size) const { return used_ + size <= BUFFER_BYTES; }
    void append(const Item& item) {
        std::copy(item.begin(), item.end(), buffer_.begin() + std::ptrdiff_t(used_));
        used_ += item.size();
    }
    bool empty() const { return used_ == 0; }
    // Writes the chunk and records it in the directory; false on a file error or a full directory.
    bool flush() {
        // Tested before writing, so no chunk goes to the file without a directory entry to find it
        // by.
        if (directory_.size() >= DIRECTORY_ENTRIES) {
            error_ = Message::FileMaximumSize;
            return false;
        }
        // Rounds up to whole blocks: one byte more than a block takes two.
        const int blocks = int((used_ + BLOCK_BYTES - 1) / BLOCK_BYTES);
        blocks_.Write(buffer_.data(), blocks, std::uint32_t(nextBlock_));
        if (blocks_.state() != FileState::Ok) {
            error_ = blocks_.state();
            return false;
        }
        // The place is recorded only after the write has succeeded, and nextBlock_ moves on with
        // it, so chunks lie one after another without gaps.
        current_.firstBlock = nextBlock_;
        current_.blocks = blocks;
        directory_.push_back(current_);
        nextBlock_ += blocks;
        return true;
    }
    // Writes at a given place without a directory entry and without moving nextBlock_; used for
    // the header blocks. An error kept from an earlier step also makes this return false.
    bool writeBlocks(const Buffer& data, int first, int count) {
        blocks_.Write(data.data(), count, std::uint32_t(first));
        if (blocks_.state() != FileState::Ok) error_ = blocks_.state();
        return !error_;
    }
    const std::vector<DirectoryEntry>& directory() const { return directory_; }
    message::Code error() const { return error_; }

private:
    Blocks& blocks_;
    Buffer buffer_{};
    std::size_t used_ = 0;
    // Blocks 0 and 1 are kept for the header.
    int nextBlock_ = 2;
    DirectoryEntry current_;
    std::vector<DirectoryEntry> directory_;
    message::Code error_;
};

// Writes one section whose items are made on demand; items never exceed the buffer.
template <typename MakeItem>
bool WriteSection(Writer& writer, int section, int first, int last, MakeItem make) {
    int index = first;
    // With `last` below `first` nothing is written, not even a directory entry, so an empty
    // section is simply absent from the file.
    while (index <= last) {
        writer.begin(section, index, 0);
        // A chunk that starts at item 1 ends at 1 + 255 - 1 = 255 at the latest, and the next then
        // starts at 256.
        const int chunkEnd = std::min(last, index + MAX_ITEMS_PER_CHUNK - 1);
        while (index <= chunkEnd) {
            const Item item = make(index);
            // The item that did not fit is not kept: the next chunk makes it again from the same
            // index. `make` must therefore give the same item when called twice.
            if (!writer.fits(item.size())) break;
            writer.append(item);
            ++index;
        }
        if (!writer.flush()) return false;
    }
    return true;
}

// Walks the worksheet's tables and hands their items to writer_. The sections go out one at a
// time, because writer_ holds a single chunk buffer.
class SheetWriter {
public:
    SheetWriter(Blocks& blocks, SpreadsheetSource source)
        : writer_(blocks), sheet_(source.sheet), printOptions_(source.printOptions), text_(source.sheet.memory().text) {
    }

    message::Code run() {
        Buffer zero{};
        // Zeros go into the header blocks first and the real header comes last. If saving stops in
        // between, the file has no identification, and CheckSpreadsheetHeader turns it down
        // instead of reading half a sheet.
        if (!writer_.writeBlocks(zero, 0, 2)) return writer_.error();
        const bool written = writeRows() && writeColumns() && writeCells() && writeFormulas() && writeViews() &&
                             writePrintOptions() && writeVariables() && writeComments();
        if (!written) return writer_.error();
        // Must follow the sections: it needs the finished directory and the comment count that
        // writeComments sets.
        Buffer header = buildHeader();
        writer_.writeBlocks(header, 0, 2);
        return writer_.error();
    }

private:
    std::string text(TextRef ref) const { return text_.text(ref); }

    bool writeRows() {
        return WriteSection(writer_, SECTION_ROWS, 1, sheet_.rowCount, [&](int r) {
            // Entry 0 of the table is not a sheet row; rows, columns, views and variables are
            // numbered from 1. The three fixed bytes come back in this order in TakeRow.
            const model::RowEntry& row = sheet_.rows[std::size_t(r)];
            Item item{row.indent, row.format, row.lineKind};
            AppendString(item, text(row.heading));
            return item;
        });
    }

    // The heading lines: own text, a group this column owns (its first column), or one it shares.
    Item headingLines(int c) const {
        Item lines;
        for (const model::HeadingLine& line : sheet_.columns[std::size_t(c)].lines) {
            // A line's own text wins over a group, and a line with neither is stored as an own
            // text of length 0. That way every line has an item part, and the reader can take the
            // lines by count.
            if (line.text != EMPTY_TEXT || line.group == EMPTY_TEXT) {
                lines.push_back(TAG_OWN);
                AppendString(lines, text(line.text));
            } else if (sheet_.groupFirst(line.group) == c) {
                // The group's text is stored once, with the column it starts at. The length, first
                // and last bytes match the three that TakeHeadingLine takes before the text.
                lines.push_back(TAG_GROUP_OWNER);
                lines.push_back(std::uint8_t(text_.length(line.group)));
                lines.push_back(std::uint8_t(sheet_.groupFirst(line.group)));
                lines.push_back(std::uint8_t(sheet_.groupLast(line.group)));
                AppendString(lines, sheet_.groupText(line.group));
            } else {
                // Just the owning column's number is stored. It is smaller than the sharing
                // column's, so the owner has been read by the time this line is.
                lines.push_back(TAG_GROUP_SHARED);
                lines.push_back(std::uint8_t(sheet_.groupFirst(line.group)));
            }
        }
        return lines;
    }

    bool writeColumns() {
        return WriteSection(writer_, SECTION_COLUMNS, 1, sheet_.columnCount, [&](int c) {
            const model::ColumnEntry& column = sheet_.columns[std::size_t(c)];
            Item item{column.valueWidth, column.headingWidth, column.reserved, column.formulaWidth,
                      column.widestRow,  column.format,       column.lineKind};
            const Item lines = headingLines(c);
            item.push_back(0);
            item.push_back(0);
            // The word counts its own two bytes as well as the lines. Three empty own lines take 2
            // bytes each, so 2 + 6 = 8 is stored. The two placeholders have to be pushed first, as
            // PutWord writes into existing bytes.
            PutWord(&item[7], int(2 + lines.size()));
            item.insert(item.end(), lines.begin(), lines.end());
            return item;
        });
    }

    // Every column's blocks in chain order; a chunk records the column and the first row of its
    // first block.
    bool writeCells() {
        if (sheet_.columnCount == 0) return true;
        // Rounded up, so the last, partly used block of a column is written whole.
        const int blocks = (sheet_.rowCount + model::CELLS_PER_BLOCK - 1) / model::CELLS_PER_BLOCK;
        int column = 1;
        int block = 0;
        while (column <= sheet_.columnCount) {
            writer_.begin(SECTION_CELLS, column, block * model::CELLS_PER_BLOCK + 1);
            // A chunk is filled with blocks across column ends: after the last block of one column
            // comes the first of the next. The pair (column, block) carries over from chunk to
            // chunk, so a column may begin in one chunk and end in the next.
            while (column <= sheet_.columnCount && writer_.fits(CELL_BLOCK_VALUE_BYTES)) {
                Item item(CELL_BLOCK_VALUE_BYTES);
                for (int i = 0; i < model::CELLS_PER_BLOCK; ++i) {
                    const decimal::Decimal value = cellOfBlock(column, block, i);
                    std::copy(value.bytes.begin(), value.bytes.end(), item.begin() + 8 * i);
                }
                writer_.append(item);
                if (++block == blocks) {
                    block = 0;
                    ++column;
                }
            }
            if (!writer_.flush()) return false;
        }
        return true;
    }

    decimal::Decimal cellOfBlock(int column, int block, int index) const {
        const model::BlockPool& pool = sheet_.memory().blocks;
        model::BlockRef ref = sheet_.columns[std::size_t(column)].cells;
        // Follows the chain from the column's first block on each call. A column whose chain ends
        // before the asked block gives a default Decimal, so the file still holds a full set of
        // blocks for it.
        for (int b = 0; b < block && ref != model::NO_BLOCK; ++b) ref = pool.next(ref);
        decimal::Decimal value;
        if (ref != model::NO_BLOCK) std::copy_n(pool.cells(ref) + 8 * index, 8, value.bytes.begin());
        return value;
    }

    static Item FormulaItem(const std::string& source) {
        // The length byte counts itself, which leaves 254 for the text. "A1+B1" is stored as 6 and
        // five characters, an empty formula as the single byte 1; 0 does not occur, and the reader
        // treats it as damage.
        const std::size_t length = std::min<std::size_t>(source.size(), 254);
        Item item{std::uint8_t(length + 1)};
        item.insert(item.end(), source.begin(), source.begin() + std::ptrdiff_t(length));
        return item;
    }

    bool writeFormulas() {
        const bool rows = WriteSection(writer_, SECTION_ROW_FORMULAS, 1, sheet_.rowCount, [&](int r) {
            const model::RowEntry& row = sheet_.rows[std::size_t(r)];
            // A fill row still gets an empty item. Leaving it out would shift the formulas of the
            // rows below it, since items are found by counting.
            return FormulaItem(row.isFill() ? std::string() : text(row.formulaSource));
        });
        return rows && WriteSection(writer_, SECTION_COLUMN_FORMULAS, 1, sheet_.columnCount, [&](int c) {
                   return FormulaItem(text(sheet_.columns[std::size_t(c)].formulaSource));
               });
    }

    bool writeViews() {
        return WriteSection(writer_, SECTION_VIEWS, 1, sheet_.viewCount, [&](int v) {
            const auto& bytes = sheet_.views[std::size_t(v)].bytes;
            return Item(bytes.begin(), bytes.end());
        });
    }

    bool writePrintOptions() {
        // The section has one item, numbered 0, which is the number readPrintOptions asks for.
        return WriteSection(writer_, SECTION_PRINT, 0, 0, [&](int) {
            const auto record = pages::EncodePrintOptions(printOptions_);
            return Item(record.begin(), record.end());
        });
    }

    bool writeVariables() {
        return WriteSection(writer_, SECTION_VARIABLES, 1, sheet_.variableCount, [&](int v) {
            const model::VariableEntry& variable = sheet_.variables[std::size_t(v)];
            // Four single bytes and the 8 bytes of the value make the 12 that readVariables takes
            // before the name.
            Item item{variable.format, variable.nameWidth, variable.valueWidth, variable.reserved};
            item.insert(item.end(), variable.value.bytes.begin(), variable.value.bytes.end());
            AppendString(item, text(variable.name));
            return item;
        });
    }

    bool writeComments() {
        // The chain is copied into a list first, because WriteSection asks for items by number and
        // may ask for the same one twice. The count goes into the header, which has no other
        // source for it.
        std::vector<TextRef> comments;
        for (TextRef c = sheet_.firstComment(); c != EMPTY_TEXT; c = sheet_.nextComment(c)) comments.push_back(c);
        commentsWritten_ = int(comments.size());
        return WriteSection(writer_, SECTION_COMMENTS, 1, commentsWritten_, [&](int n) {
            const TextRef c = comments[std::size_t(n - 1)];
            Item item{std::uint8_t(text_.length(c)), std::uint8_t(sheet_.commentRow(c)),
                      std::uint8_t(sheet_.commentColumn(c))};
            AppendString(item, sheet_.commentText(c));
            return item;
        });
    }

    Buffer buildHeader() const {
        Buffer header{};
        // The row heading width and the strip sizes in the sheet include the column gap; the file
        // holds them without it.
        const int gap = sheet_.columnGap;
        std::memcpy(&header[at::IDENTIFICATION], IDENTIFICATION, 6);
        PutWord(&header[at::WORD_ONE], 1);
        // A stored string: the length 3 and then its characters. CheckSpreadsheetHeader looks at
        // the first character after the length.
        header[at::VERSION] = 3;
        std::memcpy(&header[at::VERSION + 1], "A01", 3);
        header[at::ROWS] = std::uint8_t(sheet_.rowCount);
        header[at::COLUMNS] = std::uint8_t(sheet_.columnCount);
        header[at::VIEWS] = std::uint8_t(sheet_.viewCount);
        header[at::VARIABLES] = std::uint8_t(sheet_.variableCount);
        PutWord(&header[at::COMMENTS], commentsWritten_);
        header[at::MIN_COLUMN_WIDTH] = std::uint8_t(sheet_.minColumnWidth);
        header[at::ROW_HEADING_WIDTH] = std::uint8_t(sheet_.rowHeadingWidth - gap);
        header[at::HEADING_LINES] = std::uint8_t(sheet_.headingLineCount);
        for (int i = 0; i < 3; ++i) {
            header[std::size_t(at::STRIP_WIDTHS + i)] = std::uint8_t(sheet_.stripWidths[std::size_t(i)] - gap);
            header[std::size_t(at::STRIP_HEIGHTS + i)] = std::uint8_t(sheet_.stripHeights[std::size_t(i)] - gap);
        }
        header[at::GLOBAL_FORMAT] = sheet_.globalFormat;
        header[at::AUTO_RECALC] = sheet_.autoRecalc ? 1 : 0;
        header[at::WIDEST_ROW_HEADING] = std::uint8_t(sheet_.widestRowHeading);
        header[at::WIDEST_FORMULA_ROW] = std::uint8_t(sheet_.widestFormulaRow);
        header[at::LAST_VIEW] = std::uint8_t(sheet_.lastView);
        header[at::TALLEST_FORMULA_ROW] = std::uint8_t(sheet_.tallestFormulaRow);
        int n = 1;
        for (const DirectoryEntry& entry : writer_.directory()) {
            // The local pointer has the same name as the namespace. In "at::" the language looks
            // for namespaces and types only, so the offset function is still found.
            std::uint8_t* at = &header[std::size_t(at::DirectoryEntry(n++))];
            at[0] = std::uint8_t(entry.section);
            PutWord(at + 2, entry.firstBlock);
            PutWord(at + 4, entry.blocks);
            // The index is cut to one byte here: a chunk that starts at item 256 is recorded as 0,
            // and UnwrapCommentIndexes restores it on reading.
            at[6] = std::uint8_t(entry.firstItem);
            at[7] = std::uint8_t(entry.firstRow);
        }
        return header;
    }

    Writer writer_;
    const model::Worksheet& sheet_;
    const pages::PrintOptions& printOptions_;
    const model::TextHeap& text_;
    int commentsWritten_ = 0;
};

// ----- reading -----

// A strip of the Formulas screen is at most as high as the longest formula text needs.
constexpr int MAX_STRIP_HEIGHT = 11;

// The comparison is made on unsigned bytes. With a signed char, characters above 127 would be
// negative and count as control bytes.
bool IsTypedText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) < 32; });
}

// Reads items chunk by chunk as the directory lists them, never beyond the chunk in the buffer.
class Reader {
public:
    // The directory is kept by reference and must outlive the reader.
    Reader(Blocks& blocks, const std::vector<DirectoryEntry>& directory) : blocks_(blocks), directory_(directory) {}

    // Moves to the chunk that holds an item of a section (for cells: a column and its first row).
    bool seek(int section, int item, int row = 0) {
        int found = -1;
        for (std::size_t e = 0; e < directory_.size(); ++e) {
            const DirectoryEntry& entry = directory_[e];
            if (entry.section != section) continue;
            // The last entry that starts at or before the wanted place is the one that holds it,
            // so the loop goes on after a hit. With entries starting at items 1 and 120, item 119
            // stays with the first and item 130 moves to the second. For cells the first row
            // decides between chunks that start in the same column.
            const bool starts = entry.firstItem < item || (entry.firstItem == item && entry.firstRow <= row);
            if (starts || section == SECTION_PRINT) found = int(e);
            if (section == SECTION_PRINT) break;
        }
        if (found < 0) return false;
        // A chunk already in the buffer keeps its position, so the next take continues after the
        // previous item. seek finds the chunk, not the item within it: callers have to ask for
        // items in order and take each one completely.
        if (found != chunk_) {
            const DirectoryEntry& entry = directory_[std::size_t(found)];
            buffer_.fill(0);
            // The buffer holds BUFFER_BLOCKS blocks; DirectoryIsSound has refused entries with
            // more before a Reader is made.
            blocks_.Read(buffer_.data(), entry.blocks, std::uint32_t(entry.firstBlock));
            if (blocks_.state() != FileState::Ok) return false;
            chunk_ = found;
            position_ = 0;
            size_ = std::size_t(entry.blocks) * BLOCK_BYTES;
        }
        return true;
    }
    bool take(std::size_t count, const std::uint8_t*& bytes) {
        // A length that points past the chunk fails here, so damaged lengths do not lead outside
        // the buffer. The pointer handed out leads into the buffer and holds good until seek loads
        // another chunk.
        if (position_ + count > size_) return false;
        bytes = buffer_.data() + position_;
        position_ += count;
        return true;
    }
    // A text of the sheet; one holding a control byte, which no key types, is damage.
    bool takeString(std::string& text) {
        const std::uint8_t* length = nullptr;
        const std::uint8_t* characters = nullptr;
        // The length byte can still be read after the second take, because take moves the position
        // without changing the buffer.
        if (!take(1, length) || !take(*length, characters)) return false;
        text.assign(reinterpret_cast<const char*>(characters), *length);
        return IsTypedText(text);
    }

private:
    Blocks& blocks_;
    const std::vector<DirectoryEntry>& directory_;
    Buffer buffer_{};
    int chunk_ = -1;
    std::size_t position_ = 0;
    std::size_t size_ = 0;
};

// One heading line of a column as the file holds it: its own text, a group it owns (with the
// group's span), or the owner of a group it shares.
struct StoredHeadingLine {
    int tag = 0;
    std::string text;
    int first = 0;
    int last = 0;
    int owner = 0;
};

bool TakeHeadingLine(Reader& reader, StoredHeadingLine& line) {
    const std::uint8_t* tag = nullptr;
    if (!reader.take(1, tag)) return false;
    // Cleared first, so that fields the tag does not set are 0 or empty rather than left from an
    // earlier line.
    line = StoredHeadingLine{};
    line.tag = *tag;
    if (*tag == TAG_OWN) return reader.takeString(line.text);
    if (*tag == TAG_GROUP_OWNER) {
        const std::uint8_t* node = nullptr;
        if (!reader.take(3, node)) return false;
        // node[0], the stored length of the group's text, is not used; the string that follows
        // brings its own length.
        line.first = node[1];
        line.last = node[2];
        return reader.takeString(line.text);
    }
    const std::uint8_t* owner = nullptr;
    // An unknown tag is damage: without knowing its fields, the place of the next line could not
    // be found.
    if (*tag != TAG_GROUP_SHARED || !reader.take(1, owner)) return false;
    line.owner = *owner;
    return true;
}

// A row item (section 1) as the file holds it; the program and consolidation both read it so.
struct StoredRow {
    int indent = 0;
    std::uint8_t format = 0;
    std::uint8_t lineKind = 0;
    std::string heading;
};

// `fixed` is still valid after the heading has been taken, since no other chunk is loaded in
// between. Rows must be asked for in rising order, as for any item read through Reader.
bool TakeRow(Reader& reader, int r, StoredRow& row) {
    const std::uint8_t* fixed = nullptr;
    if (!reader.seek(SECTION_ROWS, r) || !reader.take(3, fixed) || !reader.takeString(row.heading)) return false;
    row.indent = fixed[0];
    row.format = fixed[1];
    row.lineKind = fixed[2];
    return true;
}

// A column item (section 2): the first seven bytes of its entry and its three heading lines; the
// word between them gives their length and is passed over.
struct StoredColumn {
    std::array<std::uint8_t, 7> fixed{};
    std::array<StoredHeadingLine, model::MAX_HEADING_LINES> lines;
};

bool TakeColumn(Reader& reader, int c, StoredColumn& column) {
    const std::uint8_t* fixed = nullptr;
    // Seven bytes of the entry and the length word of two, 9 in all; the copy takes the first
    // seven.
    if (!reader.seek(SECTION_COLUMNS, c) || !reader.take(9, fixed)) return false;
    std::copy_n(fixed, column.fixed.size(), column.fixed.begin());
    for (StoredHeadingLine& line : column.lines)
        if (!TakeHeadingLine(reader, line)) return false;
    return true;
}

// Fills a worksheet that has just been cleared. Its load functions return false for damage, and
// run() then decides from the memory flag and the file state which message that becomes.
class SheetReader {
public:
    SheetReader(Blocks& blocks, SpreadsheetParts parts, const Buffer& header,
                const std::vector<DirectoryEntry>& directory)
        : reader_(blocks, directory), blocks_(blocks), sheet_(parts.sheet), printOptions_(parts.printOptions),
          memory_(parts.sheet.memory()), header_(header) {}

    message::Code run() {
        // Comes first, because the loops below run up to the counts it puts into the sheet.
        restoreSettings();
        const bool autoRecalc = sheet_.holdAutoRecalc();
        // The comments are read last because they can make the sheet grow. Growing earlier would
        // raise the row and column counts, and the other loops would then look for items the file
        // does not hold.
        const bool read = readVariables() && readRows() && readColumns() && readCells() && readFormulas() &&
                          readViews() && readPrintOptions() && readComments();
        // Recalculation is given back whether or not the reading succeeded.
        sheet_.resumeAutoRecalc(autoRecalc);
        // Tested before `read`: a load that failed for want of memory also leaves `read` false,
        // and would otherwise be reported as a damaged file.
        if (!memory_.flags.allocationOk) return Message::NotEnoughMemory;
        // A chunk the directory names but the file has lost is damage, not a failing disk.
        if (!read) {
            const FileState state = blocks_.state();
            const bool failingDisk = state != FileState::Ok && state != FileState::EndOfFile;
            return failingDisk ? message::Code(state) : Message::NotASpreadsheet;
        }
        // Layout and display order depend on the finished tables, so they are settled after the
        // last section.
        sheet_.settleLoadedLayout(MAX_STRIP_HEIGHT);
        sheet_.rebuildDisplayOrder(0);
        return {};
    }

private:
    void restoreSettings() {
        model::Worksheet::Settings settings;
        settings.rows = header_[at::ROWS];
        settings.columns = header_[at::COLUMNS];
        settings.views = header_[at::VIEWS];
        settings.variables = header_[at::VARIABLES];
        settings.minColumnWidth = header_[at::MIN_COLUMN_WIDTH];
        settings.rowHeadingWidth = header_[at::ROW_HEADING_WIDTH];
        settings.headingLines = header_[at::HEADING_LINES];
        for (std::size_t i = 0; i < 3; ++i) {
            settings.stripWidths[i] = header_[at::STRIP_WIDTHS + i];
            settings.stripHeights[i] = header_[at::STRIP_HEIGHTS + i];
        }
        settings.globalFormat = header_[at::GLOBAL_FORMAT];
        settings.autoRecalc = header_[at::AUTO_RECALC] != 0;
        settings.widestRowHeading = header_[at::WIDEST_ROW_HEADING];
        settings.widestFormulaRow = header_[at::WIDEST_FORMULA_ROW];
        settings.lastView = header_[at::LAST_VIEW];
        settings.tallestFormulaRow = header_[at::TALLEST_FORMULA_ROW];
        sheet_.takeSettings(settings);
    }

    bool readRows() {
        for (int r = 1; r <= sheet_.rowCount; ++r) {
            StoredRow stored;
            if (!TakeRow(reader_, r, stored) ||
                !sheet_.loadRow(r, stored.heading, stored.indent, stored.format, stored.lineKind))
                return false;
        }
        return true;
    }

    bool readHeadingLine(int c, int line, const StoredHeadingLine& stored) {
        if (stored.tag == TAG_OWN) return sheet_.loadOwnLine(c, line, stored.text);
        if (stored.tag == TAG_GROUP_OWNER) {
            // A group starts at the column that owns it and lies within the sheet.
            if (stored.first != c || stored.last < c || stored.last > sheet_.columnCount) return false;
            return sheet_.loadGroupLine(c, line, stored.last, stored.text);
        }
        // The owner was read before this column; an owner that is not there leaves the line empty.
        if (stored.owner >= 1 && stored.owner < c) sheet_.shareGroupLine(c, line, stored.owner);
        return true;
    }

    bool readColumns() {
        if (sheet_.columnCount > model::MAX_COLUMNS) return false;
        for (int c = 1; c <= sheet_.columnCount; ++c) {
            StoredColumn stored;
            if (!TakeColumn(reader_, c, stored)) return false;
            model::ColumnEntry fields;
            fields.valueWidth = stored.fixed[0];
            fields.headingWidth = stored.fixed[1];
            fields.reserved = stored.fixed[2];
            fields.formulaWidth = stored.fixed[3];
            fields.widestRow = stored.fixed[4];
            fields.format = stored.fixed[5];
            fields.lineKind = stored.fixed[6];
            // The column's entry is loaded before its heading lines, which are then added to it
            // one by one.
            sheet_.loadColumn(c, fields);
            for (std::size_t l = 0; l < stored.lines.size(); ++l)
                if (!readHeadingLine(c, int(l) + 1, stored.lines[l])) return false;
        }
        return true;
    }

    bool readCells() {
        for (int c = 1; c <= sheet_.columnCount; ++c) {
            // loadCells asks for the blocks by number. Block 0 starts at row 1 and block 1 at row
            // CELLS_PER_BLOCK + 1, the same first rows the writer recorded. A null pointer reports
            // that a block could not be read.
            const bool read = sheet_.loadCells(c, [&](int block) -> const std::uint8_t* {
                const std::uint8_t* values = nullptr;
                if (!reader_.seek(SECTION_CELLS, c, block * model::CELLS_PER_BLOCK + 1) ||
                    !reader_.take(CELL_BLOCK_VALUE_BYTES, values))
                    return nullptr;
                return values;
            });
            if (!read) return false;
        }
        return true;
    }

    // A formula as the file keeps it: its length and text, which must be text a user could type.
    bool readFormulaText(int section, int index, std::string& formula) {
        const std::uint8_t* length = nullptr;
        const std::uint8_t* text = nullptr;
        // The test for 0 must stand before the subtraction, as 0 - 1 would turn into a huge count.
        if (!reader_.seek(section, index) || !reader_.take(1, length) || *length == 0 ||
            !reader_.take(std::size_t(*length - 1), text))
            return false;
        formula.assign(reinterpret_cast<const char*>(text), std::size_t(*length - 1));
        return IsTypedText(formula);
    }

    bool readFormulas() {
        std::string formula;
        for (int r = 1; r <= sheet_.rowCount; ++r)
            if (!readFormulaText(SECTION_ROW_FORMULAS, r, formula) || !sheet_.loadRowFormula(r, formula)) return false;
        for (int c = 1; c <= sheet_.columnCount; ++c)
            if (!readFormulaText(SECTION_COLUMN_FORMULAS, c, formula) || !sheet_.loadColumnFormula(c, formula))
                return false;
        return true;
    }

    bool readViews() {
        if (sheet_.viewCount > model::MAX_VIEWS) return false;
        for (int v = 1; v <= sheet_.viewCount; ++v) {
            const std::uint8_t* bytes = nullptr;
            if (!reader_.seek(SECTION_VIEWS, v) || !reader_.take(VIEW_BYTES, bytes)) return false;
            sheet_.loadView(v, bytes);
        }
        return true;
    }

    bool readPrintOptions() {
        const std::uint8_t* bytes = nullptr;
        if (!reader_.seek(SECTION_PRINT, 0) || !reader_.take(pages::PRINT_OPTIONS_BYTES, bytes)) return false;
        // Copied into an array because DecodePrintOptions takes the record by its fixed size.
        std::array<std::uint8_t, pages::PRINT_OPTIONS_BYTES> record{};
        std::copy_n(bytes, record.size(), record.begin());
        printOptions_ = pages::DecodePrintOptions(record);
        printOptions_.printTo = pages::DEFAULT_PRINT_TO;  // a get always prints to the printer
        return true;
    }

    bool readVariables() {
        if (sheet_.variableCount > model::MAX_VARIABLES) return false;
        for (int v = 1; v <= sheet_.variableCount; ++v) {
            const std::uint8_t* fixed = nullptr;
            std::string name;
            if (!reader_.seek(SECTION_VARIABLES, v) || !reader_.take(12, fixed) || !reader_.takeString(name))
                return false;
            model::VariableEntry fields;
            fields.format = fixed[0];
            fields.nameWidth = fixed[1];
            fields.valueWidth = fixed[2];
            fields.reserved = fixed[3];
            // The value follows the four single bytes, so 4 + 8 = 12 bytes have been used when the
            // name begins.
            std::copy_n(fixed + 4, 8, fields.value.bytes.begin());
            if (!sheet_.loadVariable(v, fields, name)) return false;
        }
        return true;
    }

    bool readComments() {
        const int count = Word(&header_[at::COMMENTS]);
        for (int n = 1; n <= count; ++n) {
            const std::uint8_t* node = nullptr;
            std::string text;
            if (!reader_.seek(SECTION_COMMENTS, n) || !reader_.take(3, node) || !reader_.takeString(text)) return false;
            // node[0] is the length the writer stored for the comment; it is not used here.
            const int row = node[1];
            const int column = node[2];
            // A comment with an impossible place is passed over, not treated as damage. Its bytes
            // have already been taken, so the next comment is still found where it should be.
            if (row < 1 || column < 1 || column > model::MAX_COLUMNS) continue;
            // The sheet gets the comment's row and the columns its text covers.
            sheet_.growTo(row, column, model::GrowPlace::CellArea, true);
            if (!sheet_.appendComment(row, column, text)) return false;
            const TextRef added = lastComment();
            // A comment in column 3 whose text covers 4 columns needs the sheet up to column 3 + 4
            // - 1 = 6, cut at MAX_COLUMNS. How many it covers can be asked only once the comment
            // is in the sheet, hence the second growTo.
            sheet_.growTo(row, std::min(column + sheet_.coveredColumns(added) - 1, model::MAX_COLUMNS),
                          model::GrowPlace::CellArea, true);
            // The growTo calls' results are not looked at, so a lack of memory is noticed through
            // the flag.
            if (!memory_.flags.allocationOk) return false;
        }
        return true;
    }

    // appendComment reports just success, so the new comment is found by following the chain to
    // its end.
    TextRef lastComment() const {
        TextRef last = EMPTY_TEXT;
        for (TextRef c = sheet_.firstComment(); c != EMPTY_TEXT; c = sheet_.nextComment(c)) last = c;
        return last;
    }

    Reader reader_;
    Blocks& blocks_;
    model::Worksheet& sheet_;
    pages::PrintOptions& printOptions_;
    model::Memory& memory_;
    const Buffer& header_;
};

// The comments are the one section whose items run past 255: each of their entries after the first
// starts 1 to 255 items after the one before it, which turns the stored byte back into the index.
// A step of 0 cannot be written, so it marks the directory as damaged (first item -1).
void UnwrapCommentIndexes(std::vector<DirectoryEntry>& directory) {
    const DirectoryEntry* previous = nullptr;
    for (DirectoryEntry& entry : directory) {
        if (entry.section != SECTION_COMMENTS) continue;
        if (previous) {
            // Masking gives the step even when the stored byte has wrapped. Stored 1 then 0 gives
            // (0 - 1) & 255 = 255, so the second chunk starts at 1 + 255 = 256. A stored 255 after
            // that gives a step of 255 again, and item 511.
            const int step = (entry.firstItem - previous->firstItem) & 0xFF;
            // Once an index is -1, those after it become -1 too, since they count from it.
            // DirectoryIsSound then refuses the directory.
            entry.firstItem = step == 0 || previous->firstItem < 0 ? -1 : previous->firstItem + step;
        }
        previous = &entry;
    }
}

std::vector<DirectoryEntry> ReadDirectory(const Buffer& header) {
    std::vector<DirectoryEntry> directory;
    for (int n = 1; n <= DIRECTORY_ENTRIES; ++n) {
        const std::uint8_t* at = &header[std::size_t(at::DirectoryEntry(n))];
        // The first entry without a section ends the list. A directory that uses all its places
        // ends with the loop instead.
        if (at[0] == 0) break;
        directory.push_back({at[0], Word(at + 2), Word(at + 4), at[6], at[7]});
    }
    UnwrapCommentIndexes(directory);
    return directory;
}

bool DirectoryIsSound(const std::vector<DirectoryEntry>& directory) {
    return std::all_of(directory.begin(), directory.end(), [](const DirectoryEntry& e) {
        // Keeps chunks within the reader's buffer and out of the two header blocks. An empty
        // directory passes; a section that is missing shows up later, when seek does not find it.
        return e.section >= 1 && e.section <= 9 && e.blocks >= 1 && e.blocks <= BUFFER_BLOCKS && e.firstBlock >= 2 &&
               e.firstItem >= 0;
    });
}

// ----- consolidation -----

// Adds a saved spreadsheet's values into the Working Copy, each file row and column matched to
// one of the Working Copy's by its headings; the file is read through its directory, never into a
// second worksheet.
class Consolidator {
public:
    Consolidator(Blocks& blocks, model::Worksheet& sheet, const Buffer& header,
                 const std::vector<DirectoryEntry>& directory, const ConsolidationProgress& progress)
        : reader_(blocks, directory), blocks_(blocks), sheet_(sheet), progress_(progress), rows_(header[at::ROWS]),
          columns_(header[at::COLUMNS]) {}

    message::Code run() {
        // Progress is reported for files of more than 20 rows or more than 15 columns, and then
        // only if a callback was given.
        const bool large = rows_ > 20 || columns_ > 15;
        const bool read = readRows() && readColumns();
        if (read) {
            for (int r = 1; r <= rows_; ++r) {
                if (large && progress_) progress_("Matching row " + std::to_string(r), 13);
                // The targets are stored in file order, so row r has its target at r - 1; 0 means
                // no match. They are settled before the first value is added.
                rowTargets_.push_back(matchRow(r));
            }
            for (int c = 1; c <= columns_; ++c) {
                if (large && progress_) progress_("Matching column " + std::to_string(c), 15);
                columnTargets_.push_back(matchColumn(c));
            }
            if (large && progress_) progress_("Adding values", 17);
        }
        const bool added = read && addValues();
        if (added) return {};
        const FileState state = blocks_.state();
        // A file that ends too early counts as damaged, as in SheetReader::run; other file errors
        // are passed on as they are.
        return state != FileState::Ok && state != FileState::EndOfFile ? message::Code(state)
                                                                       : message::Code(Message::NotASpreadsheet);
    }

private:
    // A file column's headings, kept for matching. groupOwner tells whether a line belongs to a
    // group, and the title is looked up in the owning column at the same line.
    struct FileColumn {
        std::array<std::string, model::MAX_HEADING_LINES> own;        // the lines' own texts
        std::array<int, model::MAX_HEADING_LINES> groupOwner{};       // the column owning a line's group, or 0
        std::array<std::string, model::MAX_HEADING_LINES> groupText;  // kept by the owning column
    };

    bool readRows() {
        for (int r = 1; r <= rows_; ++r) {
            StoredRow row;
            if (!TakeRow(reader_, r, row)) return false;
            fileRows_.push_back(std::move(row));
        }
        return true;
    }

    bool readColumns() {
        for (int c = 1; c <= columns_; ++c) {
            StoredColumn stored;
            if (!TakeColumn(reader_, c, stored)) return false;
            FileColumn column;
            for (std::size_t l = 0; l < stored.lines.size(); ++l) takeLine(c, stored.lines[l], column, l);
            fileColumns_.push_back(std::move(column));
        }
        return true;
    }

    // Moves the texts out of `stored`, which is not needed afterwards. A shared line whose owner
    // is not an earlier column stays without text and without group, so matchColumn treats it as
    // an empty line.
    static void takeLine(int c, StoredHeadingLine& stored, FileColumn& column, std::size_t line) {
        if (stored.tag == TAG_OWN) {
            column.own[line] = std::move(stored.text);
        } else if (stored.tag == TAG_GROUP_OWNER) {
            column.groupOwner[line] = c;
            column.groupText[line] = std::move(stored.text);
        } else if (stored.owner >= 1 && stored.owner < c) {
            column.groupOwner[line] = stored.owner;
        }
    }

    // The one Working Copy row a file row's heading names; between equal headings, the one under
    // the same parent headings as in the file.
    int matchRow(int r) {
        const StoredRow& row = fileRows_[std::size_t(r - 1)];
        if (row.heading.empty()) return 0;
        std::string name = row.heading;
        // Starts with the heading alone and puts one more parent in front as long as several rows
        // match. If "Rent" matches two rows and its parent in the file is "Office", "Office Rent"
        // is tried next. No match, or no parent left, gives 0. The loop ends because each parent
        // lies above the row before it.
        for (int from = r, indent = row.indent;;) {
            sheet_.findRows(name, 0, int(name.size()) - 1);
            if (sheet_.matches.count == 1) return sheet_.matches.entries[0];
            if (sheet_.matches.count == 0) return 0;
            const int parent = ParentOf(from, indent);
            if (parent == 0) return 0;
            name = fileRows_[std::size_t(parent - 1)].heading + " " + name;
            from = parent;
            indent = fileRows_[std::size_t(parent - 1)].indent;
        }
    }

    // The nearest row above with a heading and a smaller indent.
    int ParentOf(int r, int indent) const {
        for (int p = r - 1; p >= 1; --p) {
            const StoredRow& row = fileRows_[std::size_t(p - 1)];
            if (!row.heading.empty() && row.indent < indent) return p;
        }
        return 0;
    }

    int matchColumn(int c) {
        const FileColumn& column = fileColumns_[std::size_t(c - 1)];
        std::string name;
        std::size_t line = 0;
        // Collects own texts up to the first line that belongs to a group, each later line going
        // in front of the earlier ones: "Total" in the first line and "Net" in the second give
        // "Net Total". A column without text of its own is not matched, even if it has a group.
        for (; line < column.own.size() && column.groupOwner[line] == 0; ++line)
            if (!column.own[line].empty()) name = name.empty() ? column.own[line] : column.own[line] + " " + name;
        if (name.empty()) return 0;
        int found = 0;
        const int count = ColumnsNamed(sheet_, name, found);
        if (count == 1) return found;
        // `line` past the end means no group was met, so there is nothing left to tell equal
        // headings apart. The test also has to stand before the lookup of the owner.
        if (count == 0 || line >= column.own.size()) return 0;
        // Under a group heading: the group's title in front tells equal headings apart.
        const int owner = column.groupOwner[line];
        const std::string group = fileColumns_[std::size_t(owner - 1)].groupText[line];
        if (group.empty()) return 0;
        // With "Jan" found more than once and the group title "Sales", the second try is "Sales
        // Jan". It counts only if it names exactly one column.
        const std::string grouped = group + " " + name;
        return ColumnsNamed(sheet_, grouped, found) == 1 ? found : 0;
    }

    // Cell by cell, a chunk of the file loaded only when the next cell lies in another. A chunk is
    // read in order, so the cells of columns without a target are passed over, not skipped.
    bool addValues() {
        for (int c = 1; c <= columns_; ++c) {
            const int target = columnTargets_[std::size_t(c - 1)];
            // Target 0 means the column had no match; its blocks are still taken but not added.
            const bool wanted = target >= 1 && target <= sheet_.columnCount;
            for (int first = 1; first <= rows_; first += model::CELLS_PER_BLOCK) {
                const std::uint8_t* values = nullptr;
                if (!reader_.seek(SECTION_CELLS, c, first) || !reader_.take(CELL_BLOCK_VALUE_BYTES, values))
                    return false;
                // The last block of a column can reach past the file's last row, so the loop stops
                // at rows_ as well. Row `first` lies at offset 0 and each following row 8 bytes
                // further on.
                for (int r = first; wanted && r < first + model::CELLS_PER_BLOCK && r <= rows_; ++r)
                    add(rowTargets_[std::size_t(r - 1)], target, values + std::size_t(r - first) * 8);
            }
        }
        return true;
    }

    void add(int row, int column, const std::uint8_t* bytes) {
        decimal::Decimal value;
        std::copy_n(bytes, 8, value.bytes.begin());
        sheet_.addToCell(row, column, value);
    }

    Reader reader_;
    Blocks& blocks_;
    model::Worksheet& sheet_;
    const ConsolidationProgress& progress_;
    int rows_ = 0;
    int columns_ = 0;
    // Filled in file order and read with the row or column number less 1, like the three lists
    // below.
    std::vector<StoredRow> fileRows_;
    std::vector<FileColumn> fileColumns_;
    std::vector<int> rowTargets_;
    std::vector<int> columnTargets_;
};

// Blocks 0 and 1 with the directory; none, or why the file cannot be read as a spreadsheet.
message::Code ReadHeader(Blocks& blocks, Buffer& header, std::vector<DirectoryEntry>& directory) {
    // Both blocks are needed. A short read that leaves the state at Ok is reported as the end of
    // the file, so the caller does not go on with half a header.
    if (blocks.Read(header.data(), 2, 0) < 2)
        return blocks.state() != FileState::Ok ? blocks.state() : FileState::EndOfFile;
    // Whatever the read put beyond the header is cleared, so it cannot be mistaken for directory
    // entries.
    std::fill(header.begin() + HEADER_BYTES, header.end(), 0);
    directory = ReadDirectory(header);
    // The counts are checked here, before a caller clears the worksheet or sizes its loops by
    // them.
    if (!DirectoryIsSound(directory) || header[at::COLUMNS] > model::MAX_COLUMNS ||
        header[at::VIEWS] > model::MAX_VIEWS || header[at::VARIABLES] > model::MAX_VARIABLES)
        return Message::NotASpreadsheet;
    return {};
}

}  // namespace

bool HasSpreadsheetIdentification(std::string_view start) {
    // A start shorter than six characters gives false. The comparison includes the two blanks.
    return start.size() >= at::IDENTIFICATION + 6 && start.substr(at::IDENTIFICATION, 6) == IDENTIFICATION;
}

message::Code CheckSpreadsheetHeader(Blocks& blocks) {
    Buffer block{};
    blocks.Read(block.data(), 1, 0);
    if (blocks.state() != FileState::Ok) return blocks.state();
    // The identification is looked at before the version, so a foreign file is reported as no
    // spreadsheet rather than as a wrong version.
    if (std::memcmp(&block[at::IDENTIFICATION], IDENTIFICATION, 6) != 0) return Message::NotASpreadsheet;
    // Only the version's letter counts: "A01" and "A02" pass, "B01" does not.
    if (block[at::VERSION + 1] != 'A') return Message::WrongVersion;
    return {};
}

message::Code ReadSpreadsheet(Blocks& blocks, SpreadsheetParts parts) {
    if (const message::Code check = CheckSpreadsheetHeader(blocks); check) return check;
    Buffer header{};
    std::vector<DirectoryEntry> directory;
    if (const message::Code check = ReadHeader(blocks, header, directory); check) return check;
    // Up to here the worksheet is untouched, so a file refused for its header leaves the present
    // work as it was. From here on it is lost, whether or not the reading succeeds.
    parts.sheet.newWorksheet();
    pages::resetPrintOptions(parts.printOptions);
    const message::Code result = SheetReader(blocks, parts, header, directory).run();
    if (result) {
        // Nothing half-read stays: the Working Copy is empty, as after Clear.
        parts.sheet.newWorksheet();
        pages::resetPrintOptions(parts.printOptions);
    }
    // Reached after a failure too, so the emptied worksheet also counts as saved.
    parts.sheet.markSaved();  // what was got is what the file holds
    return result;
}

message::Code ConsolidateSpreadsheet(Blocks& blocks, model::Worksheet& sheet, const ConsolidationProgress& progress) {
    if (const message::Code check = CheckSpreadsheetHeader(blocks); check) return check;
    Buffer header{};
    std::vector<DirectoryEntry> directory;
    if (const message::Code check = ReadHeader(blocks, header, directory); check) return check;
    const int shownView = sheet.currentView;
    // Consolidation runs with view 0 in effect. The shown view is remembered first and put back
    // afterwards, also when run() returns an error.
    if (shownView != 0) sheet.rebuildDisplayOrder(0);
    const message::Code result = Consolidator(blocks, sheet, header, directory, progress).run();
    if (shownView != 0) sheet.rebuildDisplayOrder(shownView);
    return result;
}

// Every row and column is saved whatever view is shown: the writer walks the tables, not the
// display order, and leaves the sheet as it is.
message::Code WriteSpreadsheet(Blocks& blocks, SpreadsheetSource source) { return SheetWriter(blocks, source).run(); }

}  // namespace formats
