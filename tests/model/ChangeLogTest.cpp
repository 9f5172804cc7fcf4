#include <gtest/gtest.h>

#include "model/Model.h"

namespace {

using namespace model;

// Stands in for the formula compiler: a record of the given length whose bytes 1-2 are its
// backupLink, as formula records and dependents lists carry it.
TextRef Record(Model& model, int length, TextRef backup) {
    const TextRef record = model.memory.text.allocate(length);
    model.memory.text.setWord(record, 1, backup);
    return record;
}

struct ChangeLogFixture : testing::Test {
    Model model{PoolSizes{}};
    Worksheet& sheet = model.sheet;
    TextRef oldFormula = EMPTY_TEXT;
    TextRef oldList = EMPTY_TEXT;

    void SetUp() override {
        sheet.growTo(2, 1, GrowPlace::CellArea);
        oldFormula = Record(model, 8, EMPTY_TEXT);
        oldList = Record(model, 6, EMPTY_TEXT);
        sheet.rows[2].formula = oldFormula;
        sheet.columns[1].dependents = oldList;
        model.log.beginEntry();
    }
    // What a compiler does during an entry: new versions in the slots, pointing back.
    void ReplaceBoth() {
        sheet.rows[2].formula = Record(model, 8, oldFormula);
        sheet.columns[1].dependents = Record(model, 6, oldList);
    }
};

TEST_F(ChangeLogFixture, BeginEntryMakesEveryRecordItsOwnBackup) {
    EXPECT_EQ(model.memory.text.word(oldFormula, 1), oldFormula);
    EXPECT_EQ(model.memory.text.word(oldList, 1), oldList);
}

TEST_F(ChangeLogFixture, RollbackBringsBackTheOldVersionsAndReleasesTheNewOnes) {
    ReplaceBoth();
    const TextRef newFormula = sheet.rows[2].formula;
    model.log.rollbackEntry();
    EXPECT_EQ(sheet.rows[2].formula, oldFormula);
    EXPECT_EQ(sheet.columns[1].dependents, oldList);
    const auto free = model.memory.text.freeBlocks();
    EXPECT_TRUE(std::any_of(free.begin(), free.end(), [&](auto block) { return block.first == newFormula; }));
}

TEST_F(ChangeLogFixture, CommitKeepsTheNewVersionsAndReleasesTheOldOnes) {
    ReplaceBoth();
    const TextRef newFormula = sheet.rows[2].formula;
    model.log.commitEntry();
    EXPECT_EQ(sheet.rows[2].formula, newFormula);
    EXPECT_EQ(model.memory.text.word(newFormula, 1), newFormula);
    const auto free = model.memory.text.freeBlocks();
    EXPECT_TRUE(std::any_of(free.begin(), free.end(), [&](auto block) { return block.first == oldFormula; }));
}

TEST_F(ChangeLogFixture, AListLeftWithoutPairsIsDroppedAtCommit) {
    sheet.columns[1].dependents = Record(model, 3, oldList);  // below 4 bytes: no pair left
    model.log.commitEntry();
    EXPECT_EQ(sheet.columns[1].dependents, EMPTY_TEXT);
}

TEST_F(ChangeLogFixture, AfterAStructureChangeUnchangedListsAreDropped) {
    model.memory.flags.structureChanged = true;
    model.log.commitEntry();
    EXPECT_EQ(sheet.columns[1].dependents, EMPTY_TEXT);
    EXPECT_EQ(sheet.rows[2].formula, oldFormula);
}

TEST_F(ChangeLogFixture, AListReplacedInPlaceIsPutBackOnRollback) {
    // A formula compiled again in place: its list operand (code 5) now names a new list.
    const TextRef formula = Record(model, 10, EMPTY_TEXT);
    model.memory.text.setByte(formula, 5, 5);
    const TextRef newList = Record(model, 6, EMPTY_TEXT);
    model.memory.text.setWord(formula, 6, newList);
    model.log.recordListChange(oldList, formula, 6);
    model.log.rollbackEntry();
    EXPECT_EQ(model.memory.text.word(formula, 6), oldList);
    EXPECT_EQ(model.log.head(), EMPTY_TEXT);
}

}  // namespace
