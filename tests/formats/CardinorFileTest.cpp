/*
 * Checks the reader and writer of Cardinor data files, which keep a form design, a chain of forms,
 * a hashed index on one field and stored specs in linked slots. Most tests build a file in memory
 * from a design and forms, open it and compare what comes back. Others overwrite header words or
 * links in a copy of the bytes, to see that damage is reported without an endless walk or a write.
 * The last runs the generator program and reads its output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "formats/CardinorFile.h"
#include "support/ProgramFiles.h"
#include "support/TempDir.h"

namespace {

using namespace formats::cardinor;
using Forms = std::vector<std::vector<std::string>>;

FormDesign SalesDesign() {
    FormDesign design;
    // After the name come the page and the line of the field. City is the indexed field, so the
    // lookups below go by city.
    design.fields = {
        {"City:", 1, 2, 0, 12}, {"Product:", 1, 3, 0, 12}, {"Amount:", 1, 4, 0, 10}, {"Date:", 1, 5, 0, 8}};
    design.indexedField = 0;
    return design;
}

// Boston appears in two spellings because the index ignores case while the forms must come back
// exactly as written.
const Forms SALES = {
    {"Boston", "Widgets", "100", "03/01/86"},
    {"Chicago", "Gadgets", "250.5", "03/02/86"},
    {"boston", "Gadgets", "75", "04/11/86"},
};

DataFile Opened(const std::vector<std::uint8_t>& bytes) {
    DataFile file;
    // A failed check does not stop the test here, since a function that returns a value cannot use
    // ASSERT.
    EXPECT_EQ(DataFile::Open(bytes, file), DataStatus::Ok);
    return file;
}

std::vector<std::vector<std::string>> AllForms(const DataFile& file) {
    std::vector<std::uint16_t> slots;
    EXPECT_EQ(file.Forms(slots), DataStatus::Ok);
    std::vector<std::vector<std::string>> forms;
    // The slots are in chain order, so the result can be compared directly with the list the file
    // was built from.
    for (const std::uint16_t slot : slots) {
        std::vector<std::string> fields;
        EXPECT_EQ(file.FormFields(slot, fields), DataStatus::Ok);
        forms.push_back(fields);
    }
    return forms;
}

TEST(CardinorFile, FormsComeBackInChainOrderWithTheirDesign) {
    const DataFile file = Opened(BuildDataFile(SalesDesign(), SALES));
    ASSERT_EQ(file.Design().fields.size(), 4u);
    EXPECT_EQ(file.Design().fields[1].name, "Product:");
    EXPECT_EQ(file.Design().fields[2].line, 4);
    EXPECT_EQ(file.Design().indexedField, 0);
    EXPECT_EQ(AllForms(file), SALES);
    EXPECT_EQ(file.Bytes().size() % BLOCK_SIZE, 0u);
}

TEST(CardinorFile, LongFieldsAndLaterPagesSpanSeveralSlotsAndRecords) {
    FormDesign design = SalesDesign();
    design.fields.push_back({"Notes:", 2, 1, 0, 60});
    // The 300 characters do not fit in one slot, the empty field must keep its place before the
    // second page, and the second form has no text at all.
    const Forms forms = {{"Boston", std::string(300, 'x'), "1", "", "second page"}, {"", "", "", "", ""}};
    const DataFile file = Opened(BuildDataFile(design, forms));
    EXPECT_EQ(file.Design().Pages(), 2);
    EXPECT_EQ(AllForms(file), forms);
}

TEST(CardinorFile, BucketsFollowTheirHash) {
    // Worked out by hand from the rule: each byte folded into a 9-bit register rotated left.
    const std::pair<IndexKey, std::uint16_t> cases[] = {
        {KeyOf(""), 44},
        {KeyOf("BOSTON"), 17},
        {KeyOf("Boston"), 17},
        {KeyOf("CHICAGO12"), 24},
        {KeyOf("A"), 28},
        {IndexKey{1, 0, 0, 0, 0, 0, 0, 0}, 4},
        {IndexKey{255, 255, 255, 255, 255, 255, 255, 255}, 19},
    };
    // Both spellings of Boston land in bucket 17, which is what makes lookups ignore case.
    for (const auto& [key, bucket] : cases) EXPECT_EQ(BucketOf(key), bucket);
}

TEST(CardinorFile, TheIndexFindsTheFormsTheChainFinds) {
    Forms forms;
    // More forms of one city than a bucket slot holds, so that the bucket continues elsewhere.
    for (int i = 0; i < 40; ++i)
        forms.push_back({i % 3 == 0 ? "Boston" : "Chicago " + std::to_string(i), "W", "1", ""});
    // Of i from 0 to 39, the 14 multiples of 3 are Boston and the other 26 are numbered Chicago
    // forms.
    const DataFile file = Opened(BuildDataFile(SalesDesign(), forms));
    std::vector<std::uint16_t> chain, found;
    ASSERT_EQ(file.Forms(chain), DataStatus::Ok);
    ASSERT_EQ(file.IndexLookup(KeyOf("BOSTON"), found), DataStatus::Ok);
    std::vector<std::uint16_t> expected;
    // The chain keeps the order in which the forms were built, so chain[i] is the slot of
    // forms[i].
    for (std::size_t i = 0; i < forms.size(); ++i)
        if (forms[i][0] == "Boston") expected.push_back(chain[i]);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found.size(), 14u);
    // The key keeps 8 characters: every "Chicago N" is found as "CHICAGO ", to be tested further.
    ASSERT_EQ(file.IndexLookup(KeyOf("chicago"), found), DataStatus::Ok);
    EXPECT_EQ(found.size(), 26u);
}

TEST(CardinorFile, SpecsAreStoredAndReplacedWithoutLosingSlots) {
    DataFile file = Opened(BuildDataFile(SalesDesign(), SALES));
    std::vector<std::string> spec;
    ASSERT_EQ(file.ReadSpec(Spec::Tabu, spec), DataStatus::Ok);
    // A spec that was never written reads as one empty text for each of the four fields, not as an
    // error.
    EXPECT_EQ(spec, std::vector<std::string>(4));
    ASSERT_EQ(file.WriteSpec(Spec::Tabu, {"R", "C", "V", ""}), DataStatus::Ok);
    ASSERT_EQ(file.WriteSpec(Spec::Search, {"B..", "", ">10", ""}), DataStatus::Ok);
    const std::size_t size = file.Bytes().size();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(file.WriteSpec(Spec::Tabu, {"R", "CV", "", std::to_string(i)}), DataStatus::Ok);
    EXPECT_EQ(file.Bytes().size(), size);  // the freed slots are used again

    // Opened again from the bytes, so the checks see what a saved file would hold and not what the
    // object remembers.
    const DataFile reopened = Opened(file.Bytes());
    ASSERT_EQ(reopened.ReadSpec(Spec::Tabu, spec), DataStatus::Ok);
    EXPECT_EQ(spec, (std::vector<std::string>{"R", "CV", "", "199"}));
    ASSERT_EQ(reopened.ReadSpec(Spec::Search, spec), DataStatus::Ok);
    EXPECT_EQ(spec, (std::vector<std::string>{"B..", "", ">10", ""}));
    // Taking and freeing slots must leave the forms alone.
    EXPECT_EQ(AllForms(reopened), SALES);
}

// Header words: 10 the last block, 12 the free slots, 14 the first free slot.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    // Words are stored low byte first: 7999, or 0x1F3F, becomes 0x3F and then 0x1F.
    bytes[at] = std::uint8_t(value & 0xFF);
    bytes[at + 1] = std::uint8_t(value >> 8);
}

// Only a file that has its 8000 blocks is full; one a few blocks short grows to exactly 8000.
TEST(CardinorFile, OnlyAFileOf8000BlocksRefusesToGrow) {
    std::vector<std::uint8_t> bytes = BuildDataFile(SalesDesign(), SALES);
    bytes.resize(8000 * BLOCK_SIZE, 0);
    // The header must agree with the new size. With no free slots left, storing a spec has to make
    // the file grow, which it cannot do here.
    PutWord(bytes, 10, 7999);
    PutWord(bytes, 12, 0);
    PutWord(bytes, 14, 0);
    DataFile file = Opened(bytes);
    EXPECT_EQ(file.WriteSpec(Spec::Tabu, {"R", "C", "V", ""}), DataStatus::MaximumSize);
    for (const std::size_t blocks : {7990u, 7984u}) {
        // The sizes go down, so this only cuts off zero blocks. The words for the free slots are
        // still 0 from above, so the file has to grow again.
        bytes.resize(blocks * BLOCK_SIZE);
        PutWord(bytes, 10, std::uint16_t(blocks - 1));
        DataFile smaller = Opened(bytes);
        EXPECT_EQ(smaller.WriteSpec(Spec::Tabu, {"R", "C", "V", ""}), DataStatus::Ok) << blocks;
        EXPECT_EQ(smaller.Bytes().size(), 8000 * BLOCK_SIZE);
    }
}

// A link that points where a chain already lies would make a spec overwrite it: the file is
// refused before anything is changed.
TEST(CardinorFile, ALinkIntoAnotherChainIsRefusedBeforeAnythingIsWritten) {
    DataFile built = Opened(BuildDataFile(SalesDesign(), SALES));
    ASSERT_EQ(built.WriteSpec(Spec::Search, {"", "", "", ""}), DataStatus::Ok);  // a stored spec and free slots
    // Copied after the spec is stored, so that the damages below have a search spec and a free
    // list to collide with.
    const std::vector<std::uint8_t> good = built.Bytes();
    // The undamaged file must pass, or the Damaged results below would prove nothing.
    ASSERT_EQ(built.CheckLinks(), DataStatus::Ok);
    std::vector<std::uint16_t> forms;
    ASSERT_EQ(built.Forms(forms), DataStatus::Ok);
    const std::uint16_t design = std::uint16_t(good[0] | good[1] << 8);
    struct Damage {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> apply;
    };
    // The header words changed are 2 for the search spec, 4 for the tabu spec and 14 for the free
    // list. Most entries aim one at a slot that is already in use; the others point past the end
    // or shorten the file.
    const Damage damages[] = {
        {"free list at a form", [&](auto& b) { PutWord(b, 14, forms[1]); }},
        {"free list at the design", [&](auto& b) { PutWord(b, 14, design); }},
        {"free list at a bucket", [&](auto& b) { PutWord(b, 14, 10); }},
        {"free list beyond the file", [&](auto& b) { PutWord(b, 14, 60000); }},
        {"search spec at a form", [&](auto& b) { PutWord(b, 2, forms[0]); }},
        {"tabu spec at a form", [&](auto& b) { PutWord(b, 4, forms[2]); }},
        {"tabu spec at the search spec", [&](auto& b) { PutWord(b, 4, std::uint16_t(b[2] | b[3] << 8)); }},
        {"cut inside the last block", [&](auto& b) { b.resize(b.size() - 300); }},
    };
    for (const Damage& damage : damages) {
        std::vector<std::uint8_t> bytes = good;
        damage.apply(bytes);
        DataFile file;
        // Some damage may already be refused on opening, and then there is no file to check or
        // write.
        if (DataFile::Open(bytes, file) != DataStatus::Ok) continue;
        EXPECT_EQ(file.CheckLinks(), DataStatus::Damaged) << damage.what;
        EXPECT_EQ(file.WriteSpec(Spec::Tabu, {"R", "C", "V", ""}), DataStatus::Damaged) << damage.what;
        // The refusal has to come before the first write, so not one byte may differ.
        EXPECT_EQ(file.Bytes(), bytes) << damage.what;
    }
}

TEST(CardinorFile, OtherFilesAreNotCardinorFiles) {
    DataFile file;
    std::vector<std::uint8_t> bytes = BuildDataFile(SalesDesign(), SALES);
    // One changed character in the type mark is enough for the file to be refused.
    bytes[21] = '2';  // "TYPE 2"
    EXPECT_EQ(DataFile::Open(bytes, file), DataStatus::NotCardinor);
    EXPECT_EQ(DataFile::Open(std::vector<std::uint8_t>(100, 0), file), DataStatus::NotCardinor);
}

TEST(CardinorFile, DamagedChainsEndWithoutHanging) {
    const std::vector<std::uint8_t> good = BuildDataFile(SalesDesign(), SALES);
    DataFile file = Opened(good);
    std::vector<std::uint16_t> slots;
    ASSERT_EQ(file.Forms(slots), DataStatus::Ok);
    // Kept as a byte offset because the Forms call below fills slots again; dividing by SLOT_SIZE
    // gives the slot number back.
    const std::size_t second = std::size_t(slots[1]) * SLOT_SIZE;

    std::vector<std::uint8_t> formLoop = good;  // the second form's next form is itself
    PutWord(formLoop, second + 10, slots[1]);
    EXPECT_EQ(Opened(formLoop).Forms(slots), DataStatus::Damaged);

    std::vector<std::uint8_t> slotLoop = good;  // the second form's record links to itself
    // The link to a record's next slot follows directly after the slot's content.
    PutWord(slotLoop, second + SLOT_CONTENT, std::uint16_t(second / SLOT_SIZE));
    std::vector<std::string> fields;
    EXPECT_EQ(Opened(slotLoop).FormFields(std::uint16_t(second / SLOT_SIZE), fields), DataStatus::Damaged);

    std::vector<std::uint8_t> pastTheEnd = good;
    // Word 8 leads to the first form, and this slot lies beyond the end of the small file.
    PutWord(pastTheEnd, 8, 30000);
    EXPECT_EQ(Opened(pastTheEnd).Forms(slots), DataStatus::Damaged);

    std::vector<std::uint8_t> bucketLoop = good;  // Boston's bucket continues in itself
    const std::size_t bucket = std::size_t(BucketOf(KeyOf("Boston"))) * SLOT_SIZE;
    // A bucket names its continuation by block and by slot within the block, four to a block:
    // bucket 17 is block 4, slot 1.
    PutWord(bucketLoop, bucket + 120, std::uint16_t(bucket / BLOCK_SIZE));
    PutWord(bucketLoop, bucket + 122, std::uint16_t(bucket / SLOT_SIZE % 4));
    PutWord(bucketLoop, bucket + 124, 0xFFFF);
    EXPECT_EQ(Opened(bucketLoop).IndexLookup(KeyOf("Boston"), slots), DataStatus::Damaged);

    std::vector<std::uint8_t> noDesign = good;
    // The type mark is intact, so the missing design counts as damage and not as another kind of
    // file.
    PutWord(noDesign, 0, 0);
    EXPECT_EQ(DataFile::Open(noDesign, file), DataStatus::Damaged);
}

TEST(CardinorFile, TheGeneratorWritesWhatItsDescriptionSays) {
    testing_support::TempDir dir;
    const std::string out = dir / "SALES.DAT";
    // The paths are in single quotes so that the shell keeps any blanks in them.
    const std::string command =
        std::string("'") + TABU_CARDINORGEN + "' '" + TABU_SOURCE_DATA_DIR + "cardinor/SALES.txt' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const DataFile file = Opened(testing_support::FileBytes(out));
    ASSERT_EQ(file.Design().fields.size(), 6u);
    EXPECT_EQ(file.Design().fields[4].name, "January:");
    const auto forms = AllForms(file);
    ASSERT_EQ(forms.size(), 6u);
    // Fields are text, so 250.50 keeps its last zero.
    EXPECT_EQ(forms[1], (std::vector<std::string>{"Chicago", "Gadgets", "250.50", "01/19/86", "250.50", "0"}));
    std::vector<std::uint16_t> boston;
    ASSERT_EQ(file.IndexLookup(KeyOf("Boston"), boston), DataStatus::Ok);
    EXPECT_EQ(boston.size(), 3u);
}

}  // namespace
