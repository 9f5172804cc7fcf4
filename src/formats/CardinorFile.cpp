/*
 * Reads and edits a data file held whole in memory as fixed-size slots that refer to each other by
 * number, 0 ending a chain. Header words lead to the design, the two specs, the forms and the free
 * list, while index buckets are found by hashing a key. Open or Create comes first, because fields
 * are laid out by the design they set. Reading goes from slot chains through RecordText and
 * PageFields to lists of fields; writing goes back through WritePages and WriteRecord, which draw
 * slots from TakeSlot. Taking a slot may grow and move the bytes, so positions are kept as offsets
 * across it.
 */
#include "formats/CardinorFile.h"

#include <algorithm>

#include "charset/Folding.h"

namespace formats::cardinor {
namespace {

constexpr std::string_view TYPE_MARK = "TYPE 3";
constexpr std::size_t TYPE_MARK_AT = 16;
// Byte offsets of the header words. LAST_BLOCK holds a block number and FREE_COUNT a count; the
// others hold slot numbers.
constexpr std::size_t DESIGN_SLOT = 0, SEARCH_SPEC_SLOT = 2, TABU_SPEC_SLOT = 4, FIRST_FORM = 8, LAST_BLOCK = 10,
                      FREE_COUNT = 12, FIRST_FREE = 14;
// A page header is three words: next page, previous page and page number. A form's first page
// needs a longer one, since it also carries the link to the next form at byte 10.
constexpr std::size_t FIRST_PAGE_HEADER = 12, PAGE_HEADER = 6;
constexpr std::size_t NEXT_PAGE = 0, PREVIOUS = 2, PAGE_NUMBER = 4, NEXT_FORM = 10;
// An entry is a key followed by the first slot of its form; the three continuation words sit right
// behind the last entry.
constexpr std::size_t ENTRY_SIZE = 10, CONTINUATION = BUCKET_ENTRIES * ENTRY_SIZE;
// A continuation names the entry to resume after, so 0 means entry 1; starting at entry 0 needs
// this value of its own.
constexpr std::uint16_t FROM_FIRST_ENTRY = 0xFFFF;
constexpr std::uint8_t CHARACTER_OFFSET = 128;
// A record of 2190 bytes spans 18 slots; a form has at most this many pages.
constexpr std::size_t MOST_SLOTS_IN_RECORD = 18;
constexpr std::size_t MOST_PAGES = 32;

// The top bit tells text from control bytes and padding: 'A', 65, is stored as 193, and the
// readers subtract 128 again. Only characters below 128 come back unchanged.
std::uint8_t Stored(char c) { return std::uint8_t(static_cast<unsigned char>(c) | CHARACTER_OFFSET); }

}  // namespace

// A design without fields still counts as one page.
int FormDesign::Pages() const {
    int pages = 1;
    for (const FieldDesign& field : fields) pages = std::max(pages, field.page);
    return pages;
}

// Short content is padded with stored blanks (160) and long content is cut to the key's size, so
// contents that differ only beyond that size share a key.
IndexKey KeyOf(std::string_view content) {
    IndexKey key;
    key.fill(Stored(' '));
    for (std::size_t i = 0; i < std::min(content.size(), key.size()); ++i)
        key[i] = Stored(char(charset::FoldCharacter(static_cast<std::uint8_t>(content[i]))));
    return key;
}

// Each byte is XORed into a nine-bit register that is then rotated left by one. Two stored blanks,
// 0xA0, give 0x140 and then 0x1C1: 0x140 ^ 0xA0 is 0x1E0, and its top bit comes round to the
// bottom.
std::uint16_t BucketOf(const IndexKey& key) {
    unsigned reg = 0;
    for (const std::uint8_t byte : key) {
        reg ^= byte;
        reg = ((reg << 1) | (reg >> 8)) & 0x1FF;
    }
    // The ninth bit is dropped before the remainder is taken. The result is within the bucket
    // range for whatever key, which AddIndexEntry relies on when it uses the slot unchecked.
    return std::uint16_t((reg & 0xFF) % BUCKET_COUNT + FIRST_BUCKET);
}

// Low byte first. An offset past the end reads as 0, which chain walkers take as the end of the
// chain.
std::uint16_t DataFile::Word(std::size_t at) const {
    if (at + 1 >= bytes_.size()) return 0;
    return std::uint16_t(bytes_[at] | bytes_[at + 1] << 8);
}

// Unlike Word this has no bounds check: both bytes must already lie inside the file.
void DataFile::PutWord(std::size_t at, std::uint16_t value) {
    bytes_[at] = std::uint8_t(value & 0xFF);
    bytes_[at + 1] = std::uint8_t(value >> 8);
}

// The whole slot must fit in the file, and slots before the first bucket are refused because the
// header lies there.
bool DataFile::ValidSlot(std::uint16_t slot) const {
    return slot >= FIRST_BUCKET && SlotOffset(slot) + SLOT_SIZE <= bytes_.size();
}

DataStatus DataFile::Open(std::vector<std::uint8_t> bytes, DataFile& file) {
    if (bytes.size() < BLOCK_SIZE ||
        !std::equal(TYPE_MARK.begin(), TYPE_MARK.end(), bytes.begin() + std::ptrdiff_t(TYPE_MARK_AT)))
        return DataStatus::NotCardinor;
    file.bytes_ = std::move(bytes);
    // ReadDesign appends to the field list, so an earlier design must be cleared first.
    file.design_ = {};
    return file.ReadDesign();
}

DataStatus DataFile::RecordText(std::uint16_t slot, std::string& text) const {
    text.clear();
    if (!ValidSlot(slot)) return DataStatus::Damaged;
    // Page numbers 0 and 1 both mean a first page, whose longer header must be skipped.
    const bool firstPage = Word(SlotOffset(slot) + PAGE_NUMBER) <= 1;
    std::size_t from = firstPage ? FIRST_PAGE_HEADER : PAGE_HEADER;
    for (std::size_t count = 0; slot != 0; ++count) {
        // The count ends a chain that loops back on itself, and the slot is checked before its
        // bytes are touched.
        if (count == MOST_SLOTS_IN_RECORD || !ValidSlot(slot)) return DataStatus::Damaged;
        const std::size_t at = SlotOffset(slot);
        text.append(reinterpret_cast<const char*>(bytes_.data() + at + from), SLOT_CONTENT - from);
        // Only the first slot of a record has a header; the following ones hold text from their
        // first byte.
        from = 0;
        slot = Link(slot);
    }
    // The last slot is taken whole, so the text may end in zero padding, which callers have to
    // skip.
    if (text.size() > MAX_RECORD_TEXT) text.resize(MAX_RECORD_TEXT);
    return DataStatus::Ok;
}

// Joins the fields of all pages in chain order. Each field end opens a new string, and bytes below
// 128 that are not a field end, such as the zero padding, are dropped.
DataStatus DataFile::PageFields(std::uint16_t firstSlot, std::vector<std::string>& fields) const {
    fields.assign(1, std::string());
    std::string text;
    std::uint16_t slot = firstSlot;
    for (std::size_t page = 0; slot != 0; ++page) {
        if (page == MOST_PAGES) return DataStatus::Damaged;
        if (const DataStatus status = RecordText(slot, text); status != DataStatus::Ok) return status;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte == FIELD_END)
                fields.emplace_back();
            else if (byte >= CHARACTER_OFFSET)
                fields.back().push_back(char(byte - CHARACTER_OFFSET));
        }
        slot = Word(SlotOffset(slot) + NEXT_PAGE);
    }
    fields.pop_back();  // what follows the last field's end
    return DataStatus::Ok;
}

DataStatus DataFile::FormFields(std::uint16_t firstSlot, std::vector<std::string>& fields) const {
    const DataStatus status = PageFields(firstSlot, fields);
    // Callers can index the fields by the design's numbering even when the record held fewer or
    // was damaged.
    fields.resize(design_.fields.size());
    return status;
}

DataStatus DataFile::ReadDesign() {
    std::string text;
    if (const DataStatus status = RecordText(Word(DESIGN_SLOT), text); status != DataStatus::Ok) return status;
    if (text.empty()) return DataStatus::Damaged;
    // The first byte counts fields from 1: 1 gives index 0, and 0 gives -1, which AddForm takes as
    // no indexed field.
    design_.indexedField = static_cast<unsigned char>(text[0]) - 1;
    std::size_t at = 1;
    // Each field is four placement bytes, then its name up to a field end. Pages count from 1, so
    // a zero in the page's place is padding and ends the list.
    while (at + 4 < text.size() && static_cast<unsigned char>(text[at]) != 0) {
        FieldDesign field;
        field.page = static_cast<unsigned char>(text[at]);
        field.line = static_cast<unsigned char>(text[at + 1]);
        field.column = static_cast<unsigned char>(text[at + 2]);
        field.width = static_cast<unsigned char>(text[at + 3]);
        at += 4;
        for (; at < text.size() && static_cast<unsigned char>(text[at]) != FIELD_END; ++at)
            if (static_cast<unsigned char>(text[at]) >= CHARACTER_OFFSET)
                field.name.push_back(char(static_cast<unsigned char>(text[at]) - CHARACTER_OFFSET));
        ++at;
        design_.fields.push_back(std::move(field));
    }
    // An index of -1 passes here on purpose of the encoding above; only one past the last field is
    // refused.
    if (design_.fields.empty() || design_.indexedField >= int(design_.fields.size())) return DataStatus::Damaged;
    return DataStatus::Ok;
}

DataStatus DataFile::Forms(std::vector<std::uint16_t>& firstSlots) const {
    firstSlots.clear();
    const std::size_t slots = bytes_.size() / SLOT_SIZE;
    for (std::uint16_t slot = Word(FIRST_FORM); slot != 0; slot = Word(SlotOffset(slot) + NEXT_FORM)) {
        // There cannot be more forms than slots, so reaching that number means the chain loops.
        if (!ValidSlot(slot) || firstSlots.size() >= slots) return DataStatus::Damaged;
        firstSlots.push_back(slot);
    }
    return DataStatus::Ok;
}

// Collects the first slot of each form entered under the key, walking the home bucket and its
// continuations. Because keys are cut and folded, a match does not prove that the full contents
// are equal.
DataStatus DataFile::IndexLookup(const IndexKey& key, std::vector<std::uint16_t>& firstSlots) const {
    firstSlots.clear();
    std::uint16_t slot = BucketOf(key);
    std::size_t entry = 0;
    for (std::size_t visited = 0;; ++visited) {
        if (!ValidSlot(slot) || visited > bytes_.size() / SLOT_SIZE) return DataStatus::Damaged;
        const std::size_t at = SlotOffset(slot);
        for (; entry < BUCKET_ENTRIES; ++entry) {
            const std::size_t e = at + entry * ENTRY_SIZE;
            const std::uint16_t form = Word(e + key.size());
            // A form slot of 0 marks an empty entry; the keys are compared because different keys
            // can hash to one bucket.
            if (form != 0 && std::equal(key.begin(), key.end(), bytes_.begin() + std::ptrdiff_t(e)))
                firstSlots.push_back(form);
        }
        const std::uint16_t block = Word(at + CONTINUATION);
        if (block == 0) return DataStatus::Ok;
        const std::uint16_t position = Word(at + CONTINUATION + 2);
        const std::uint16_t after = Word(at + CONTINUATION + 4);
        if (position > 3 || (after != FROM_FIRST_ENTRY && after >= BUCKET_ENTRIES)) return DataStatus::Damaged;
        slot = std::uint16_t(block * 4 + position);
        // With block 5, position 2 and after 3, the search goes on in slot 22 at entry 4. If after
        // names the last entry, the entry loop is skipped and that slot's own continuation is
        // followed.
        entry = after == FROM_FIRST_ENTRY ? 0 : after + 1u;
    }
}

DataStatus DataFile::ReadSpec(Spec spec, std::vector<std::string>& fields) const {
    const std::uint16_t slot = Word(spec == Spec::Search ? SEARCH_SPEC_SLOT : TABU_SPEC_SLOT);
    if (slot == 0) {
        // A spec that was never stored reads as blank fields, not as an error.
        fields.assign(design_.fields.size(), std::string());
        return DataStatus::Ok;
    }
    return FormFields(slot, fields);
}

// Adds up to GROWTH_BLOCKS blocks, fewer when MAX_BLOCKS is near; a file already at that limit is
// left unchanged.
DataStatus DataFile::Grow() {
    const std::size_t blocks = bytes_.size() / BLOCK_SIZE;
    if (blocks >= MAX_BLOCKS) return DataStatus::MaximumSize;
    bytes_.resize(std::min(blocks + GROWTH_BLOCKS, MAX_BLOCKS) * BLOCK_SIZE, 0);
    // The new slots join the free list in order, ahead of what it held.
    std::uint16_t next = Word(FIRST_FREE);
    const auto first = std::uint16_t(blocks * BLOCK_SIZE / SLOT_SIZE);
    const auto last = std::uint16_t(bytes_.size() / SLOT_SIZE - 1);
    // Linking from the last slot down leaves the lowest new slot at the head and joins the highest
    // to the old list. The test sits before the decrement so that the first slot is linked too.
    for (std::uint16_t slot = last;; --slot) {
        PutWord(SlotOffset(slot) + SLOT_CONTENT, next);
        next = slot;
        if (slot == first) break;
    }
    PutWord(FIRST_FREE, next);
    PutWord(FREE_COUNT, std::uint16_t(Word(FREE_COUNT) + (last - first + 1)));
    PutWord(LAST_BLOCK, std::uint16_t(bytes_.size() / BLOCK_SIZE - 1));
    return DataStatus::Ok;
}

DataStatus DataFile::TakeSlot(std::uint16_t& slot) {
    // Either a zero count or a zero head counts as an empty list.
    if (Word(FREE_COUNT) == 0 || Word(FIRST_FREE) == 0)
        if (const DataStatus status = Grow(); status != DataStatus::Ok) return status;
    slot = Word(FIRST_FREE);
    if (!ValidSlot(slot) || slot < FIRST_RECORD_SLOT) return DataStatus::Damaged;
    // The link must be read before the slot is cleared below, or the rest of the free list would
    // be lost.
    PutWord(FIRST_FREE, Link(slot));
    PutWord(FREE_COUNT, std::uint16_t(Word(FREE_COUNT) - 1));
    // Writers rely on the zeros: an unset link ends a chain, an unset form slot is an empty entry,
    // and leftover bytes would read as text.
    std::fill_n(bytes_.begin() + std::ptrdiff_t(SlotOffset(slot)), SLOT_SIZE, 0);
    return DataStatus::Ok;
}

// The chain's slots go on the free list in ascending order.
DataStatus DataFile::FreeRecordChain(std::uint16_t firstSlot) {
    // All slots of all pages are marked before one is cleared, since clearing wipes the links that
    // lead to the rest.
    std::vector<bool> chain(bytes_.size() / SLOT_SIZE, false);
    if (!ClaimRecords(firstSlot, chain)) return DataStatus::Damaged;
    for (std::size_t marked = FIRST_RECORD_SLOT; marked < chain.size(); ++marked) {
        if (!chain[marked]) continue;
        const auto slot = std::uint16_t(marked);  // a file of at most 8000 blocks has 32000 slots
        std::fill_n(bytes_.begin() + std::ptrdiff_t(SlotOffset(slot)), SLOT_SIZE, 0);
        // Each slot goes in at the head, so freeing 40, 41 and 45 leaves 45 first, then 41, 40 and
        // the old list; TakeSlot hands out 45 next.
        PutWord(SlotOffset(slot) + SLOT_CONTENT, Word(FIRST_FREE));
        PutWord(FIRST_FREE, slot);
        PutWord(FREE_COUNT, std::uint16_t(Word(FREE_COUNT) + 1));
    }
    return DataStatus::Ok;
}

DataStatus DataFile::WriteRecord(const std::string& text, bool firstPage, std::uint16_t previous, std::uint16_t page,
                                 std::uint16_t& firstSlot) {
    // RecordText cuts at this length, so longer text could not be read back in full.
    if (text.size() > MAX_RECORD_TEXT) return DataStatus::Damaged;
    if (const DataStatus status = TakeSlot(firstSlot); status != DataStatus::Ok) return status;
    PutWord(SlotOffset(firstSlot) + PREVIOUS, previous);
    PutWord(SlotOffset(firstSlot) + PAGE_NUMBER, page);
    std::uint16_t slot = firstSlot;
    std::size_t from = firstPage ? FIRST_PAGE_HEADER : PAGE_HEADER;
    for (std::size_t done = 0;;) {
        const std::size_t count = std::min(text.size() - done, SLOT_CONTENT - from);
        std::copy_n(text.begin() + std::ptrdiff_t(done), count,
                    bytes_.begin() + std::ptrdiff_t(SlotOffset(slot) + from));
        done += count;
        from = 0;
        // Tested after the copy, so empty text still gets its one slot and text that exactly fills
        // a slot takes no extra one.
        if (done == text.size()) return DataStatus::Ok;
        std::uint16_t next = 0;
        if (const DataStatus status = TakeSlot(next); status != DataStatus::Ok) return status;
        PutWord(SlotOffset(slot) + SLOT_CONTENT, next);
        slot = next;
    }
}

// Writes one record per page of the design, taking the fields that belong to it, and hands back
// the first page's slot.
DataStatus DataFile::WritePages(const std::vector<std::string>& fields, std::uint16_t& firstSlot) {
    firstSlot = 0;
    std::uint16_t previous = 0;
    for (int page = 1; page <= design_.Pages(); ++page) {
        std::string text;
        for (std::size_t f = 0; f < design_.fields.size(); ++f) {
            if (design_.fields[f].page != page) continue;
            // A missing value still gets its field end below; without it the later fields would
            // move up by one when read.
            if (f < fields.size())
                for (const char c : fields[f]) text.push_back(char(Stored(c)));
            text.push_back(char(FIELD_END));
        }
        std::uint16_t slot = 0;
        if (const DataStatus status = WriteRecord(text, page == 1, previous, std::uint16_t(page), slot);
            status != DataStatus::Ok)
            return status;
        // The forward link can only be set now, because the next page's slot was unknown when the
        // previous page was written.
        if (previous != 0) PutWord(SlotOffset(previous) + NEXT_PAGE, slot);
        if (firstSlot == 0) firstSlot = slot;
        previous = slot;
    }
    return DataStatus::Ok;
}

// Marks every slot of a record and its following pages in `used`, which needs one flag per slot.
// On false, the marks made so far remain.
bool DataFile::ClaimRecords(std::uint16_t firstSlot, std::vector<bool>& used) const {
    std::size_t pages = 0;
    for (std::uint16_t page = firstSlot; page != 0; page = Word(SlotOffset(page) + NEXT_PAGE)) {
        if (++pages > MOST_PAGES) return false;
        std::size_t slots = 0;
        for (std::uint16_t slot = page; slot != 0; slot = Link(slot)) {
            // ValidSlot has to come before used[slot], which it keeps within range. A slot already
            // marked belongs to another chain or closes a loop.
            if (++slots > MOST_SLOTS_IN_RECORD || slot < FIRST_RECORD_SLOT || !ValidSlot(slot) || used[slot])
                return false;
            used[slot] = true;
        }
    }
    return true;
}

// The walk needs no counter: each step marks a new slot, so a loop meets a marked one and fails.
bool DataFile::ClaimBucket(std::uint16_t bucket, std::vector<bool>& used) const {
    for (std::uint16_t slot = bucket;;) {
        if (!ValidSlot(slot) || used[slot]) return false;
        used[slot] = true;
        const std::size_t at = SlotOffset(slot);
        const std::uint16_t block = Word(at + CONTINUATION);
        if (block == 0) return true;
        const std::uint16_t position = Word(at + CONTINUATION + 2);
        const std::uint16_t after = Word(at + CONTINUATION + 4);
        if (position > 3 || (after != FROM_FIRST_ENTRY && after >= BUCKET_ENTRIES)) return false;
        slot = std::uint16_t(block * 4 + position);
        // Continuations are taken from the record slots; one that points into the bucket area
        // would run into another bucket.
        if (slot < FIRST_RECORD_SLOT) return false;
    }
}

// Follows the list until the count or the links run out, whichever is first; a difference between
// the two is not reported.
bool DataFile::ClaimFreeList(std::vector<bool>& used) const {
    std::uint16_t slot = Word(FIRST_FREE);
    for (std::uint16_t left = Word(FREE_COUNT); left > 0 && slot != 0; --left) {
        if (slot < FIRST_RECORD_SLOT || !ValidSlot(slot) || used[slot]) return false;
        used[slot] = true;
        slot = Link(slot);
    }
    return true;
}

// All chains are claimed in one shared map, so a slot reached from two places fails the check. A
// form listed twice by a looping chain is caught this way as well.
DataStatus DataFile::CheckLinks() const {
    if (bytes_.size() % BLOCK_SIZE != 0 || bytes_.size() / SLOT_SIZE < FIRST_RECORD_SLOT) return DataStatus::Damaged;
    std::vector<bool> used(bytes_.size() / SLOT_SIZE, false);
    std::vector<std::uint16_t> forms;
    if (Forms(forms) != DataStatus::Ok) return DataStatus::Damaged;
    bool sound = ClaimRecords(Word(DESIGN_SLOT), used);
    for (const std::size_t spec : {SEARCH_SPEC_SLOT, TABU_SPEC_SLOT})
        if (Word(spec) != 0) sound = sound && ClaimRecords(Word(spec), used);
    for (const std::uint16_t form : forms) sound = sound && ClaimRecords(form, used);
    for (std::uint16_t bucket = FIRST_BUCKET; bucket < FIRST_BUCKET + BUCKET_COUNT; ++bucket)
        sound = sound && ClaimBucket(bucket, used);
    return sound && ClaimFreeList(used) ? DataStatus::Ok : DataStatus::Damaged;
}

DataStatus DataFile::WriteSpec(Spec spec, const std::vector<std::string>& fields) {
    // Checked before anything changes: freeing a record that shares a slot with another would wipe
    // part of that other record.
    if (CheckLinks() != DataStatus::Ok) return DataStatus::Damaged;
    const std::size_t where = spec == Spec::Search ? SEARCH_SPEC_SLOT : TABU_SPEC_SLOT;
    if (const std::uint16_t old = Word(where); old != 0) {
        if (const DataStatus status = FreeRecordChain(old); status != DataStatus::Ok) return status;
        // Cleared before the new pages are written, so that a failed write does not leave the
        // header pointing at freed slots.
        PutWord(where, 0);
    }
    std::uint16_t slot = 0;
    if (const DataStatus status = WritePages(fields, slot); status != DataStatus::Ok) return status;
    PutWord(where, slot);
    return DataStatus::Ok;
}

// Puts the entry in the first empty place along the bucket's chain and adds a slot to the chain
// when all are full. The visit limit ends a chain that loops.
DataStatus DataFile::AddIndexEntry(const IndexKey& key, std::uint16_t formSlot) {
    std::uint16_t slot = BucketOf(key);
    for (std::size_t visited = 0; visited <= bytes_.size() / SLOT_SIZE; ++visited) {
        const std::size_t at = SlotOffset(slot);
        for (std::size_t entry = 0; entry < BUCKET_ENTRIES; ++entry) {
            const std::size_t e = at + entry * ENTRY_SIZE;
            if (Word(e + key.size()) != 0) continue;
            std::copy(key.begin(), key.end(), bytes_.begin() + std::ptrdiff_t(e));
            PutWord(e + key.size(), formSlot);
            return DataStatus::Ok;
        }
        if (const std::uint16_t block = Word(at + CONTINUATION); block != 0) {
            slot = std::uint16_t(block * 4 + Word(at + CONTINUATION + 2));
            if (!ValidSlot(slot)) return DataStatus::Damaged;
            continue;
        }
        std::uint16_t next = 0;
        if (const DataStatus status = TakeSlot(next); status != DataStatus::Ok) return status;
        // The link is split into block and position: slot 46 is stored as 11 and 2, which readers
        // join as 11 * 4 + 2. The offset `at` still holds if TakeSlot grew the file.
        PutWord(at + CONTINUATION, std::uint16_t(next / 4));
        PutWord(at + CONTINUATION + 2, std::uint16_t(next % 4));
        PutWord(at + CONTINUATION + 4, FROM_FIRST_ENTRY);
        slot = next;
    }
    return DataStatus::Damaged;
}

DataStatus DataFile::Create(const FormDesign& design, DataFile& file) {
    // Only the header and the buckets exist at first and the free list is empty, so writing the
    // design makes the file grow.
    file.bytes_.assign(FIRST_RECORD_SLOT * SLOT_SIZE, 0);
    std::copy(TYPE_MARK.begin(), TYPE_MARK.end(), file.bytes_.begin() + std::ptrdiff_t(TYPE_MARK_AT));
    file.PutWord(LAST_BLOCK, std::uint16_t(file.bytes_.size() / BLOCK_SIZE - 1));
    file.design_ = design;
    // The reverse of ReadDesign's count from 1: -1, for no indexed field, becomes 0.
    std::string text(1, char(design.indexedField + 1));
    for (const FieldDesign& field : design.fields) {
        // Placement bytes keep the top bit clear, so only values up to 127 are kept as given.
        for (const int place : {field.page, field.line, field.column, field.width}) text.push_back(char(place & 0x7F));
        for (const char c : field.name) text.push_back(char(Stored(c)));
        text.push_back(char(FIELD_END));
    }
    std::uint16_t slot = 0;
    if (const DataStatus status = file.WriteRecord(text, true, 0, 1, slot); status != DataStatus::Ok) return status;
    file.PutWord(DESIGN_SLOT, slot);
    return DataStatus::Ok;
}

// The pages are written before the form is linked or indexed, so neither refers to a form whose
// pages failed to write.
DataStatus DataFile::AddForm(const std::vector<std::string>& fields) {
    std::uint16_t slot = 0;
    if (const DataStatus status = WritePages(fields, slot); status != DataStatus::Ok) return status;
    // Forms are chained in the order they were added.
    if (lastForm_ == 0) {
        std::vector<std::uint16_t> forms;
        if (const DataStatus status = Forms(forms); status != DataStatus::Ok) return status;
        // The chain is walked only while the last form is unknown; later calls append straight
        // behind it.
        if (!forms.empty()) lastForm_ = forms.back();
    }
    PutWord(lastForm_ == 0 ? FIRST_FORM : SlotOffset(lastForm_) + NEXT_FORM, slot);
    lastForm_ = slot;
    const int indexed = design_.indexedField;
    // With no indexed field, or no value given for it, the form is stored without an index entry.
    if (indexed < 0 || std::size_t(indexed) >= fields.size()) return DataStatus::Ok;
    return AddIndexEntry(KeyOf(fields[std::size_t(indexed)]), slot);
}

// An empty result means that the design or one of the forms could not be written; a partly built
// file is not returned.
std::vector<std::uint8_t> BuildDataFile(const FormDesign& design, const std::vector<std::vector<std::string>>& forms) {
    DataFile file;
    if (DataFile::Create(design, file) != DataStatus::Ok) return {};
    for (const auto& form : forms)
        if (file.AddForm(form) != DataStatus::Ok) return {};
    return file.Bytes();
}

}  // namespace formats::cardinor
