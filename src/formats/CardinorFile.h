#pragma once
// The data file of the OXU Cardinor filing program, as far as the import reads and writes it.
//
// The file is a run of 512-byte blocks. Block 0 is the header: "TYPE 3" at bytes 16-21 and these
// 16-bit little-endian words: 0 the slot of the form design's record, 2 the slot of the stored
// Search Spec, 4 the slot of the stored Tabu Spec, 8 the slot of the first form's page-1 record,
// 10 the number of the last block in use, 12 the number of free slots, 14 the first free slot.
// The other blocks hold 128-byte slots, four to a block (slot n: block n / 4, offset 128 * (n % 4));
// a slot's last word links to the next slot of its record (0 for none) and its first 126 bytes
// are content.
//
// A record is a chain of slots and holds one page of a form: a header of words (the slot of the
// next page's record, the slot of the page before, the page number; a page-1 record also has two
// zero words and, as its sixth word, the slot of the next form's page-1 record), then the text:
// 114 bytes in the first slot of a page-1 record, 120 in that of any other page, 126 in each
// further slot, at most 2190 in all. A page's text is the contents of the page's fields in the
// order of the design, each ended by the byte 4; characters are stored with 128 added; other bytes
// below 128 (zero) are padding.
//
// The form design is a record whose text starts with one byte, the number of the indexed field
// plus one (0: none), and then for each field four bytes (page, line, column, width) and its name,
// ended by 4. The stored Search Spec and Tabu Spec are records laid out as a form.
//
// Slots 4 to 63 are the 60 buckets of the index over an 8-byte key: the indexed field's content
// folded to capitals, cut or padded with blanks to 8 characters, 128 added to each. A bucket slot
// holds 12 entries of the key and a word (the slot of a form's page-1 record, 0 for none), then
// three words that continue the bucket elsewhere (block, position in the block, the entry after
// which the search goes on, 0xFFFF for its first; block 0 ends the bucket), then the slot link.
//
// Free slots are chained through their links. The file grows by 16 blocks at a time, to at most
// 8000 blocks (the last step may be shorter).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats::cardinor {

inline constexpr std::size_t BLOCK_SIZE = 512;
inline constexpr std::size_t SLOT_SIZE = 128;
inline constexpr std::size_t SLOT_CONTENT = 126;
inline constexpr std::size_t MAX_BLOCKS = 8000;
inline constexpr std::size_t GROWTH_BLOCKS = 16;
inline constexpr std::uint16_t FIRST_BUCKET = 4;
inline constexpr std::uint16_t BUCKET_COUNT = 60;
inline constexpr std::uint16_t FIRST_RECORD_SLOT = 64;
inline constexpr std::size_t BUCKET_ENTRIES = 12;
inline constexpr std::size_t MAX_RECORD_TEXT = 2190;
inline constexpr std::uint8_t FIELD_END = 4;

enum class DataStatus { Ok, NotCardinor, Damaged, MaximumSize };

struct FieldDesign {
    std::string name;
    int page = 1;
    int line = 0;
    int column = 0;
    int width = 1;
};

struct FormDesign {
    std::vector<FieldDesign> fields;
    int indexedField = -1;
    int Pages() const;
};

enum class Spec { Search, Tabu };

using IndexKey = std::array<std::uint8_t, 8>;
IndexKey KeyOf(std::string_view content);
// The bucket slot of a key: a 9-bit register rotated left after each byte is folded in.
std::uint16_t BucketOf(const IndexKey& key);

class DataFile {
public:
    // Checks the header and reads the form design.
    static DataStatus Open(std::vector<std::uint8_t> bytes, DataFile& file);

    const FormDesign& Design() const { return design_; }
    // The page-1 record of every form, in the order of the form chain.
    DataStatus Forms(std::vector<std::uint16_t>& firstSlots) const;
    // A form's field contents in the order of the design (characters as stored, less 128).
    DataStatus FormFields(std::uint16_t firstSlot, std::vector<std::string>& fields) const;
    // The forms whose index key equals `key`, in the order of their bucket entries.
    DataStatus IndexLookup(const IndexKey& key, std::vector<std::uint16_t>& firstSlots) const;

    // The Search Spec or Tabu Spec stored last: empty fields when none is stored.
    DataStatus ReadSpec(Spec spec, std::vector<std::string>& fields) const;
    // Stores a Search Spec or Tabu Spec in place of the one before, whose slots are freed first.
    // A file whose links are not sound (see CheckLinks) is Damaged and left as it was.
    DataStatus WriteSpec(Spec spec, const std::vector<std::string>& fields);
    // Whether every slot the file uses belongs to one chain only: the design, the specs, the
    // forms' pages, the index buckets and the free list, all within a file of whole blocks. Only
    // then can slots be taken from the free list without overwriting what another chain holds;
    // and every form then reads without damage.
    DataStatus CheckLinks() const;

    // A new file holding the design and no forms; forms are then added one by one.
    static DataStatus Create(const FormDesign& design, DataFile& file);
    DataStatus AddForm(const std::vector<std::string>& fields);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::uint16_t Word(std::size_t at) const;
    void PutWord(std::size_t at, std::uint16_t value);
    std::size_t SlotOffset(std::uint16_t slot) const { return std::size_t(slot) * SLOT_SIZE; }
    bool ValidSlot(std::uint16_t slot) const;
    std::uint16_t Link(std::uint16_t slot) const { return Word(SlotOffset(slot) + SLOT_CONTENT); }
    // A record's page text; Damaged for a chain that loops or leaves the file.
    DataStatus RecordText(std::uint16_t slot, std::string& text) const;
    DataStatus PageFields(std::uint16_t firstSlot, std::vector<std::string>& fields) const;
    DataStatus ReadDesign();
    // Marks the slots of a chain of records (pages) as used; false where one is used already.
    bool ClaimRecords(std::uint16_t firstSlot, std::vector<bool>& used) const;
    bool ClaimBucket(std::uint16_t bucket, std::vector<bool>& used) const;
    bool ClaimFreeList(std::vector<bool>& used) const;
    DataStatus FreeRecordChain(std::uint16_t firstSlot);
    DataStatus TakeSlot(std::uint16_t& slot);
    DataStatus WriteRecord(const std::string& text, bool firstPage, std::uint16_t previous, std::uint16_t page,
                           std::uint16_t& firstSlot);
    // Writes the fields page by page as a chain of records; `firstSlot` is the page-1 record.
    DataStatus WritePages(const std::vector<std::string>& fields, std::uint16_t& firstSlot);
    DataStatus AddIndexEntry(const IndexKey& key, std::uint16_t formSlot);
    DataStatus Grow();

    std::vector<std::uint8_t> bytes_;
    FormDesign design_;
    std::uint16_t lastForm_ = 0;  // while forms are being added
};

// Builds a data file from a design and forms (each form's field contents in design order); the
// filing program's own files have the same layout.
std::vector<std::uint8_t> BuildDataFile(const FormDesign& design, const std::vector<std::vector<std::string>>& forms);

}  // namespace formats::cardinor
