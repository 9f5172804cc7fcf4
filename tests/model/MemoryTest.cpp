/*
 * Exercises the two pools a Memory owns: a byte heap for texts and a pool of fixed-size linked
 * blocks. The tests allocate and release in a chosen order, then read the returned references, the
 * free lists and the tops to see where things were placed. Both pools report a shortage by
 * returning their empty reference and clearing allocationOk in the MemoryFlags they were built
 * with. The last test checks the write counts that tell whether a pool may have changed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/Memory.h"

namespace {

using namespace model;

struct TextHeapFixture : testing::Test {
    // The heap is built from flags, so flags has to be declared first: members are initialised in
    // declaration order.
    MemoryFlags flags;
    TextHeap heap{flags, 200};
    void SetUp() override { heap.reset(); }
};

TEST_F(TextHeapFixture, EmptyTextIsPermanentAndNeverWritten) {
    EXPECT_EQ(heap.length(EMPTY_TEXT), 0);
    EXPECT_EQ(heap.text(EMPTY_TEXT), "");
    heap.setByte(EMPTY_TEXT, 0, 9);
    heap.release(EMPTY_TEXT);
    EXPECT_EQ(heap.length(EMPTY_TEXT), 0);
    EXPECT_EQ(heap.store(""), EMPTY_TEXT);
}

TEST_F(TextHeapFixture, ReleasedBlockOfTheSameLengthIsReusedExactly) {
    const TextRef a = heap.store("alpha");
    heap.store("after");
    heap.release(a);
    EXPECT_EQ(heap.store("omega"), a);
    EXPECT_TRUE(heap.freeBlocks().empty());
}

TEST_F(TextHeapFixture, AFreeBlockThreeLongerIsSkippedAndFourLongerIsSplit) {
    const TextRef seven = heap.store("1234567");
    heap.store("x");  // keeps the freed block off the top
    heap.release(seven);
    const std::size_t top = heap.top();
    const TextRef four = heap.allocate(4);  // 7 = 4 + 3: no room for a free block beside it
    // With its length byte the free block has 8 bytes; taking 5 would leave 3, a block of length
    // 2, which is too short for the free list.
    EXPECT_EQ(std::size_t(four), top);
    const TextRef three = heap.allocate(3);  // 7 = 3 + 4: split
    // The upper 4 of the 8 bytes go to the new text, and the lower 4 stay free at the old
    // reference as a block of length 3.
    EXPECT_EQ(three, TextRef(seven + 4));
    ASSERT_EQ(heap.freeBlocks().size(), 1u);
    EXPECT_EQ(heap.freeBlocks()[0], std::make_pair(seven, 3));
}

TEST_F(TextHeapFixture, NeighboursMergeAndTheListStaysInAddressOrder) {
    const TextRef a = heap.store("aaaa");
    const TextRef b = heap.store("bbbb");
    const TextRef c = heap.store("cccc");
    heap.store("end");
    heap.release(c);
    heap.release(a);
    EXPECT_EQ(heap.freeBlocks().size(), 2u);
    EXPECT_EQ(heap.freeBlocks()[0].first, a);
    heap.release(b);  // touches both
    ASSERT_EQ(heap.freeBlocks().size(), 1u);
    // Merging also gains the length bytes of b and c: 4, then 5 and 5, make 14.
    EXPECT_EQ(heap.freeBlocks()[0], std::make_pair(a, 4 + 5 + 5));
}

TEST_F(TextHeapFixture, ShortBlocksAreNotReturnedButLongOnesAre) {
    const TextRef two = heap.store("ab");
    const TextRef long200 = heap.store(std::string(150, 'L'));
    heap.store("z");
    heap.release(two);
    EXPECT_TRUE(heap.freeBlocks().empty());
    heap.release(long200);
    EXPECT_EQ(heap.freeBlocks().size(), 1u);
    EXPECT_EQ(heap.store(std::string(150, 'M')), long200);
}

TEST_F(TextHeapFixture, ShortageGivesTheEmptyTextAndClearsTheFlag) {
    EXPECT_NE(heap.store(std::string(150, 'a')), EMPTY_TEXT);
    EXPECT_TRUE(flags.allocationOk);
    // The first text takes 151 of the 200 bytes, so 61 more cannot fit.
    EXPECT_EQ(heap.store(std::string(60, 'b')), EMPTY_TEXT);
    EXPECT_FALSE(flags.allocationOk);
}

struct BlockPoolFixture : testing::Test {
    MemoryFlags flags;
    BlockPool pool{flags, 4};
    void SetUp() override { pool.reset(); }
};

TEST_F(BlockPoolFixture, NewBlocksAreBlankWithoutALink) {
    const BlockRef block = pool.allocate();
    ASSERT_NE(block, NO_BLOCK);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(pool.cells(block)[i], 0x40);
    EXPECT_EQ(pool.next(block), NO_BLOCK);
}

TEST_F(BlockPoolFixture, TheTopMovesBackOverReleasedBlocks) {
    const std::size_t start = pool.top();
    const BlockRef first = pool.allocate();
    const BlockRef second = pool.allocate();
    pool.release(first);  // not at the top: onto the free list
    EXPECT_EQ(pool.freeList(), first);
    pool.release(second);  // at the top: the top moves back past both
    EXPECT_EQ(pool.top(), start);
    EXPECT_EQ(pool.freeList(), NO_BLOCK);
}

TEST_F(BlockPoolFixture, FreeBlocksAreReusedBeforeCarving) {
    const BlockRef a = pool.allocate();
    pool.allocate();
    pool.release(a);
    const std::size_t top = pool.top();
    EXPECT_EQ(pool.allocate(), a);
    EXPECT_EQ(pool.top(), top);
}

TEST_F(BlockPoolFixture, ExhaustionClearsTheFlag) {
    for (int i = 0; i < 4; ++i) EXPECT_NE(pool.allocate(), NO_BLOCK);
    EXPECT_EQ(pool.allocate(), NO_BLOCK);
    EXPECT_FALSE(flags.allocationOk);
}

TEST(PercentFull, NewPoolsAreEmptyAndTheFullerPoolCounts) {
    Memory memory(PoolSizes{1600, 100});  // 100 paragraphs of text, 825 of blocks
    EXPECT_EQ(memory.percentFull(), 0);
    // A text of 255 takes 256 bytes with its length byte, which is 16 paragraphs of 16 bytes.
    memory.text.store(std::string(255, 't'));
    memory.text.store(std::string(255, 't'));
    memory.text.store(std::string(255, 't'));  // 768 bytes: 48 paragraphs of 100
    EXPECT_EQ(memory.percentFull(), 48);
    // A block counts for 825 / 100 = 8.25 paragraphs, so 60 make 495. The result is the larger of
    // the two shares, 54 against 48, not their sum.
    for (int i = 0; i < 60; ++i) memory.blocks.allocate();  // 495 of 925 paragraphs: 54%
    EXPECT_EQ(memory.percentFull(), 54);
    memory.reset();
    EXPECT_EQ(memory.percentFull(), 0);
}

}  // namespace

namespace {

// The text between a and c keeps them from merging, so two entries are expected. If a second
// release linked a block again, the list could point back to itself and a search along it would
// not end.
TEST(TextHeapSafety, ReleasingABlockTwiceLeavesTheFreeListSound) {
    model::MemoryFlags flags;
    model::TextHeap heap{flags, 200};
    heap.reset();
    const model::TextRef a = heap.store("alpha");
    heap.store("keeps a off the top");
    const model::TextRef c = heap.store("gamma");
    heap.store("end");
    heap.release(a);
    heap.release(a);
    heap.release(c);
    heap.release(c);
    EXPECT_EQ(heap.freeBlocks().size(), 2u);
    EXPECT_EQ(heap.store("omega"), a);  // and allocation still ends
    EXPECT_EQ(heap.store("sigma"), c);
}

// Undo compares the pools only when their count of writes moved: every way of writing them
// must move it, and reading must not.
TEST(PoolWrites, EveryWriteIsCountedAndNoRead) {
    Memory memory(PoolSizes{});
    // One sum covers both pools, so a write to either moves it.
    const auto written = [&] { return memory.text.writes() + memory.blocks.writes(); };
    const TextRef text = memory.text.store("Sales");
    const BlockRef block = memory.blocks.allocate();
    const BlockRef other = memory.blocks.allocate();
    const struct {
        const char* name;
        std::function<void()> write;
    } writes[] = {
        {"store", [&] { memory.text.store("Costs"); }},
        {"set a byte", [&] { memory.text.setByte(text, 1, 'T'); }},
        {"set a word", [&] { memory.text.setWord(text, 2, 7); }},
        {"release a text", [&] { memory.text.release(memory.text.store("Rent")); }},
        {"allocate a block", [&] { memory.blocks.allocate(); }},
        {"write cells", [&] { memory.blocks.cells(block)[0] = 1; }},
        {"link blocks", [&] { memory.blocks.setNext(block, other); }},
        {"release a block", [&] { memory.blocks.release(memory.blocks.allocate()); }},
        {"put the text back",
         [&] {
             // The bytes are copied out first, so that restore does not read from the pool it is
             // writing.
             const std::vector<std::uint8_t> kept(memory.text.contents().begin(), memory.text.contents().end());
             memory.text.restore(kept, memory.text.top(), 0);
         }},
    };
    // The writes run in table order on the same text and blocks, and the reads below rely on what
    // they leave behind.
    for (const auto& write : writes) {
        const std::uint64_t before = written();
        write.write();
        EXPECT_GT(written(), before) << write.name;
    }
    const std::uint64_t before = written();
    // Through a const reference the calls resolve to const members. On the non-const memory, the
    // cells() call is among the counted writes above.
    const Memory& reading = memory;
    EXPECT_EQ(reading.text.text(text).size(), 5u);
    EXPECT_EQ(reading.blocks.cells(block)[0], 1);
    EXPECT_EQ(reading.blocks.next(block), other);
    EXPECT_EQ(written(), before);
}

}  // namespace
