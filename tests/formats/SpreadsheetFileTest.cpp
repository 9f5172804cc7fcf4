/*
 * Worksheets are saved in the Tabu format and read back, and the tests compare both the sheet's
 * fields and the bytes of the file. The FileFixture tests run the whole program and go through its
 * file layer into a temporary directory, while the SpreadsheetInMemory tests hand the same reader
 * and writer blocks of memory. Fixture tests share one worksheet and one set of print settings
 * between Save and Get, so a test clears the sheet with newWorksheet when it must show that a
 * value came from the file. Damage tests patch single bytes at offsets found through the directory
 * in the header.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "decimal/NumberFormat.h"
#include "formats/SpreadsheetFile.h"
#include "support/MessagePrinting.h"
#include "support/ScriptedRun.h"
#include "support/FileSizeLimit.h"
#include "support/LargestSheet.h"
#include "support/TempDir.h"
#include "shell/FileBlocks.h"

namespace {

using namespace formats;
using decimal::parseDecimal;
using testing_support::TempDir;

// The directory is declared before the run, so it is destroyed after it and outlives the program's
// use of its files. The io and sheet pointers are borrowed from the program and are set in SetUp.
struct FileFixture : testing::Test {
    TempDir dir;
    testing_support::ScriptedRun run;
    shell::FileIo* io = nullptr;
    model::Worksheet* sheet = nullptr;

    void SetUp() override {
        // A failure here ends SetUp before the pointers are set, and the test framework then skips
        // the test body, so no test meets a null sheet.
        ASSERT_TRUE(run.program->StartUp());
        io = &run.program->Files();
        sheet = &run.program->WorkingCopyForTests()->sheet;
    }
    void TearDown() override { run.program->End(); }
    // Reading fills the sheet and print settings through these parts, so both sides of a round
    // trip work on the program's own data.
    SpreadsheetParts Parts() { return {*sheet, run.program->PrintSettings()}; }

    // A code that tests true is a failure, and message::Code() is success. A failed write ends in
    // DeleteFile and a good one in CloseFile; the disk-full test depends on the failed path
    // leaving an earlier file of that name as it was.
    message::Code Save(const std::string& name) {
        shell::FileRecord record;
        io->OpenName(record, dir / name);
        io->CreateFile(record);
        shell::FileBlocks blocks(*io, record);
        const message::Code result = WriteSpreadsheet(blocks, Parts());
        if (result) {
            io->DeleteFile(record);
        } else {
            io->CloseFile(record);
        }
        return result;
    }
    // The file is closed whether or not the read succeeded, and the reader's code is what the test
    // sees.
    message::Code Get(const std::string& name) {
        shell::FileRecord record;
        io->OpenName(record, dir / name);
        io->OpenFile(record);
        shell::FileBlocks blocks(*io, record);
        const message::Code result = ReadSpreadsheet(blocks, Parts());
        io->CloseFile(record);
        return result;
    }
    // The cast matters where char is signed: byte 0x80 would otherwise come out as -128. It serves
    // for offsets anywhere in the file, not just in the header.
    int HeaderByte(const std::string& bytes, int at) { return static_cast<std::uint8_t>(bytes[std::size_t(at)]); }
    // Words are stored low byte first. The shift binds tighter than the or, so bytes B0 04 give
    // 176 + 1024 = 1200.
    int Word(const std::string& bytes, int at) { return HeaderByte(bytes, at) | HeaderByte(bytes, at + 1) << 8; }

    // A worksheet with something of everything.
    void Build() {
        // The sheet must have its six rows and four columns before headings, formats and cells are
        // put into them.
        sheet->growTo(6, 4, model::GrowPlace::CellArea);
        sheet->storeRowHeading(1, "Sales");
        // Leading blanks become the indent: this reads back as "East" with indent 2. The row of
        // dashes below becomes a line of kind '-'.
        sheet->storeRowHeading(2, "  East");
        sheet->storeRowHeading(3, "  West");
        sheet->storeRowHeading(4, "------");
        sheet->storeRowHeading(5, "Costs");
        sheet->rows[5].format = 0x22;
        sheet->storeColumnHeadings(1, {"Jan", "", ""});
        sheet->storeColumnHeadings(2, {"Feb", "", ""});
        sheet->storeColumnHeadings(3, {"Mar", "", ""});
        sheet->storeColumnHeadings(4, {"Total", "Year", ""});
        sheet->storeGroupHeading(2, 1, 3, "-- 1985 --", nullptr);
        sheet->headingLineCount = 2;
        sheet->setCell(2, 1, parseDecimal("1234.5"));
        sheet->setCell(3, 3, parseDecimal("-0.05"));
        sheet->columns[4].format = 0x80;
        // Headings, formulas and names are held as handles into the text heap of the same working
        // copy, so the text has to be stored there first.
        sheet->rows[1].formulaSource = run.program->WorkingCopyForTests()->memory.text.store("East + West");
        sheet->columns[4].formulaSource = run.program->WorkingCopyForTests()->memory.text.store("@Total");
        sheet->variableCount = 1;
        sheet->variables[1].name = run.program->WorkingCopyForTests()->memory.text.store("Rate");
        sheet->variables[1].value = parseDecimal("7.5");
        sheet->variables[1].format = 0x41;
        sheet->viewCount = 1;
        sheet->views[1].setName("Summary");
        sheet->views[1].setRowMark(1, model::MARK_INCLUDED);
        sheet->addComment(6, 1, "checked by the auditors");
        sheet->minColumnWidth = 9;
        sheet->globalFormat = 0x02;
        sheet->autoRecalc = false;
        pages::PrintOptions& options = run.program->PrintSettings();
        options.headingLine1 = "Budget";
        options.printTo = "report.txt";
        options.linesPerPage = 60;
        // The widths the editor keeps as these entries are typed.
        sheet->recomputeWidths();
    }
};

TEST_F(FileFixture, OneRowAndNoColumnsIsTheHeaderAndThreeOneBlockChunks) {
    ASSERT_EQ(Save("small"), message::Code());
    const std::string bytes = dir.read("small");
    // The header takes two blocks of 512 bytes, and the row, its formula record and the print
    // options take one block each.
    EXPECT_EQ(bytes.size(), 5u * 512);
    EXPECT_EQ(bytes.substr(0, 6), "Tabu  ");
    EXPECT_EQ(Word(bytes, 6), 1);
    // The version is a length byte followed by its characters. The literal is split because the
    // hex escape would otherwise run on into "A01".
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x03"
                                              "A01"));
    EXPECT_EQ(HeaderByte(bytes, 12), 1);
    EXPECT_EQ(HeaderByte(bytes, 13), 0);
    EXPECT_EQ(HeaderByte(bytes, 18), 7);
    EXPECT_EQ(HeaderByte(bytes, 19), 9);
    EXPECT_EQ(HeaderByte(bytes, 30), 0x30);
    // Directory: the row (block 2), its formula record (block 3), the print options (block 4).
    const int sections[] = {1, 4, 7};
    // Directory entry n starts at byte 32 + 8 * n, so entry 1 is at 40. Its first byte is the
    // section, the word at +2 the first block and the word at +4 the number of blocks. Blocks
    // count from 0 and the header fills 0 and 1, so entry 1 points to block 2.
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(HeaderByte(bytes, 32 + 8 * n), sections[n - 1]);
        EXPECT_EQ(Word(bytes, 32 + 8 * n + 2), n + 1);
        EXPECT_EQ(Word(bytes, 32 + 8 * n + 4), 1);
    }
    // A section of 0 marks an entry that is not in use.
    EXPECT_EQ(HeaderByte(bytes, 32 + 8 * 4), 0);
    // Block 2 starts at 2 * 512 = 1024. The explicit length 4 is needed because the literal
    // contains zero bytes, at which the string would otherwise end.
    EXPECT_EQ(bytes.substr(1024, 4), std::string("\x00\x00\x80\x00", 4));  // indent, format, lineKind, ""
    EXPECT_EQ(HeaderByte(bytes, 1536), 1);                                 // no formula
}

TEST_F(FileFixture, EverythingComesBackAndSavesAgainByteForByte) {
    Build();
    ASSERT_EQ(Save("first"), message::Code());
    // Clearing the sheet first means that each value checked below must have come from the file.
    sheet->newWorksheet();
    ASSERT_EQ(Get("first"), message::Code());
    model::TextHeap& text = run.program->WorkingCopyForTests()->memory.text;
    EXPECT_EQ(sheet->rowCount, 6);
    EXPECT_EQ(sheet->columnCount, 4);
    EXPECT_EQ(text.text(sheet->rows[2].heading), "East");
    EXPECT_EQ(sheet->rows[2].indent, 2);
    EXPECT_EQ(sheet->rows[4].lineKind, '-');
    EXPECT_EQ(sheet->rows[5].format, 0x22);
    EXPECT_EQ(sheet->cellAt(2, 1), parseDecimal("1234.5"));
    EXPECT_EQ(sheet->cellAt(3, 3), parseDecimal("-0.05"));
    EXPECT_EQ(sheet->lineText(2, 2), "1985");
    EXPECT_EQ(sheet->columns[3].lines[1].group, sheet->columns[1].lines[1].group);  // shared, not copied
    EXPECT_EQ(sheet->lineText(4, 2), "Year");
    EXPECT_EQ(text.text(sheet->rows[1].formulaSource), "East + West");
    EXPECT_EQ(text.text(sheet->columns[4].formulaSource), "@Total");
    EXPECT_EQ(text.text(sheet->variables[1].name), "Rate");
    EXPECT_EQ(sheet->variables[1].value, parseDecimal("7.5"));
    EXPECT_EQ(sheet->views[1].name(), "Summary");
    EXPECT_EQ(sheet->views[1].rowMark(1), model::MARK_INCLUDED);
    EXPECT_EQ(sheet->commentText(sheet->firstComment()), "checked by the auditors");
    EXPECT_EQ(sheet->minColumnWidth, 9);
    EXPECT_EQ(sheet->globalFormat, 0x02);
    EXPECT_FALSE(sheet->autoRecalc);
    EXPECT_EQ(run.program->PrintSettings().headingLine1, "Budget");
    EXPECT_EQ(run.program->PrintSettings().linesPerPage, 60);
    EXPECT_EQ(run.program->PrintSettings().printTo, "PRINTER");  // always, after a get
    // The get has replaced the printer destination, so it is set back to what Build chose; both
    // saves then start from the same settings.
    run.program->PrintSettings().printTo = "report.txt";
    ASSERT_EQ(Save("second"), message::Code());
    EXPECT_EQ(dir.read("second"), dir.read("first"));
}

// The same sheet saved from a display without colour and read on one with colour (and back).
TEST_F(FileFixture, TheColumnGapDoesNotTravelInTheFile) {
    // The gap is set before newWorksheet and Build, so the sheet is laid out with it from the
    // start.
    sheet->columnGap = 1;
    sheet->newWorksheet();
    Build();
    ASSERT_EQ(Save("mono"), message::Code());
    sheet->columnGap = 0;
    sheet->newWorksheet();
    ASSERT_EQ(Get("mono"), message::Code());
    EXPECT_EQ(sheet->headingLineCount, 2);
    EXPECT_EQ(sheet->minColumnWidth, 9);
    // Read without a gap the first strip is 4 wide, and read with a gap of 1 it is 5: the width
    // follows the display that reads the file, not the one that saved it.
    EXPECT_EQ(sheet->stripWidths[1], 4);
    run.program->PrintSettings().printTo = "report.txt";
    ASSERT_EQ(Save("colour"), message::Code());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
    EXPECT_TRUE(dir.read("colour") == dir.read("mono"));
    sheet->columnGap = 1;
    sheet->newWorksheet();
    ASSERT_EQ(Get("colour"), message::Code());
    EXPECT_EQ(sheet->headingLineCount, 2);
    EXPECT_EQ(sheet->stripWidths[1], 5);
}

TEST_F(FileFixture, AFullSheetStoresSixteenBlocksAColumnWithTheirFirstRows) {
    sheet->growTo(255, 70, model::GrowPlace::CellArea);
    // Only the last row is filled, yet each column gets its full chain of 16 blocks. The value is
    // the column number, so a column read back into the wrong place would show.
    for (int c = 1; c <= 70; ++c) sheet->setCell(255, c, parseDecimal(std::to_string(c).c_str()));
    ASSERT_EQ(Save("full"), message::Code());
    const std::string bytes = dir.read("full");
    std::vector<int> firstRows;
    // Section 3 holds the cells, and the last byte of such an entry is the first row of its chunk.
    for (int n = 1; n <= 100; ++n)
        if (HeaderByte(bytes, 32 + 8 * n) == 3) firstRows.push_back(HeaderByte(bytes, 32 + 8 * n + 7));
    // 70 * 16 = 1120 blocks, and 1120 / 32 = 35 chunks with none left part full. Each chunk
    // therefore begins a new column at row 1.
    ASSERT_EQ(firstRows.size(), 35u);  // 70 x 16 blocks, 32 to a chunk
    EXPECT_EQ(firstRows[0], 1);
    EXPECT_EQ(firstRows[1], 1);  // two columns fill a chunk exactly
    sheet->newWorksheet();
    ASSERT_EQ(Get("full"), message::Code());
    EXPECT_EQ(sheet->blocksInChain(70), 16);
    EXPECT_EQ(sheet->cellAt(255, 70), parseDecimal("70"));
    EXPECT_EQ(sheet->cellAt(255, 1), parseDecimal("1"));
}

TEST_F(FileFixture, LongAndEmptyHeadingsReadBackExactly) {
    sheet->growTo(2, 0, model::GrowPlace::RowSide);
    // 255 is the largest length that fits in one byte. The text goes straight into the heap, past
    // storeRowHeading and its handling of indents.
    sheet->rows[1].heading = run.program->WorkingCopyForTests()->memory.text.store(std::string(255, 'h'));
    ASSERT_EQ(Save("long"), message::Code());
    sheet->newWorksheet();
    ASSERT_EQ(Get("long"), message::Code());
    EXPECT_EQ(run.program->WorkingCopyForTests()->memory.text.text(sheet->rows[1].heading), std::string(255, 'h'));
    // An empty heading must come back as the shared EMPTY_TEXT handle, not as a new empty string
    // in the heap.
    EXPECT_EQ(sheet->rows[2].heading, model::EMPTY_TEXT);
}

TEST_F(FileFixture, ACommentBeyondTheColumnsMakesTheReaderAddThem) {
    Build();
    // The comment starts in the last column and is too long for it, so the reader has to add
    // columns to the right. The count of 2 below includes the one from Build.
    sheet->addComment(2, 4, "a remark that runs over several columns");
    ASSERT_EQ(Save("wide"), message::Code());
    sheet->newWorksheet();
    ASSERT_EQ(Get("wide"), message::Code());
    EXPECT_GT(sheet->columnCount, 4);
    EXPECT_EQ(sheet->commentCount(), 2);
}

struct RefusedFile {
    const char* what;
    std::string bytes;
    message::Code result;
};

TEST_F(FileFixture, FilesThatAreNotSpreadsheetsAreRefusedAndChangeNothing) {
    Build();
    std::string wrongVersion(1024, '\0');
    // Exactly 12 bytes are replaced, so the size stays 1024 and the header is whole. Only the
    // version, B01 in place of A01, gives a reason to refuse it.
    wrongVersion.replace(0, 12,
                         std::string("Tabu  \x01\x00\x03"
                                     "B01",
                                     12));
    const RefusedFile cases[] = {
        {"DIF", "TABLE\r\n0,1\r\n\"EXCEL\"\r\n" + std::string(600, ' '), message::Message::NotASpreadsheet},
        {"version B", wrongVersion, message::Message::WrongVersion},
        {"shorter than a block", "Tabu  ", message::FileState::EndOfFile},
    };
    // Each file is refused on its header, before the sheet is touched, so the six rows from Build
    // are still there. The 600 blanks make the DIF text longer than a block, so it fails for its
    // content and not for its length.
    for (const RefusedFile& c : cases) {
        dir.write("bad", c.bytes);
        EXPECT_EQ(Get("bad"), c.result) << c.what;
        EXPECT_EQ(sheet->rowCount, 6) << c.what;
        // A wrong version and a foreign file have different codes but show the user the same text.
        EXPECT_EQ(message::Text(c.result),
                  c.result == message::FileState::EndOfFile ? "I/O ERROR 7" : "Not an OXU Tabulor spreadsheet");
    }
}

TEST_F(FileFixture, ADamagedFileIsReadNoFurtherThanItIsSound) {
    Build();
    ASSERT_EQ(Save("good"), message::Code());
    std::string bytes = dir.read("good");
    // Byte 40 is the section of the first directory entry and byte 44 the low byte of its block
    // count.
    bytes[40] = 1;
    bytes[44] = 9;  // a chunk of nine blocks cannot be
    dir.write("damaged", bytes);
    EXPECT_EQ(Get("damaged"), message::Message::NotASpreadsheet);
    std::string cut = dir.read("good");
    // Three blocks are the whole header and one block of data. A header that names blocks past the
    // end gives NotASpreadsheet, whereas a file cut inside the header gives EndOfFile.
    cut.resize(3 * 512);  // the directory names chunks the file no longer has
    dir.write("cut", cut);
    EXPECT_EQ(Get("cut"), message::Message::NotASpreadsheet);
    // Unlike a file refused on its header, one found damaged later leaves an empty sheet and not
    // the former one.
    EXPECT_EQ(sheet->columnCount, 0);  // nothing half-read stays
    EXPECT_EQ(sheet->rows[1].heading, model::EMPTY_TEXT);
}

// Offset in the file of the first chunk of a section.
int ChunkOffset(const std::string& bytes, int section) {
    for (int n = 1; n <= DIRECTORY_ENTRIES; ++n) {
        // The bytes are compared and joined as unsigned values. An entry whose first block is 2
        // gives offset 1024, and a section without an entry gives -1.
        const auto at = std::size_t(32 + 8 * n);
        if (std::uint8_t(bytes[at]) == section)
            return BLOCK_BYTES * (std::uint8_t(bytes[at + 2]) | std::uint8_t(bytes[at + 3]) << 8);
    }
    return -1;
}

TEST_F(FileFixture, ImpossibleValuesAreRefusedOrSettledAndSaveTheSameTwice) {
    Build();
    ASSERT_EQ(Save("good"), message::Code());
    const std::string good = dir.read("good");
    // The offsets below count from these chunks. The first row is indent, format, line kind, a
    // length byte and "Sales", so rows + 4 is the "S" and rows + 9 the indent of row 2.
    const int rows = ChunkOffset(good, 1);
    const int columns = ChunkOffset(good, 2);
    struct Damage {
        const char* what;
        int at;
        char byte;
        message::Code result;
        // It is called after the get, so it sees the sheet as read. Refused cases leave it null,
        // and the loop moves on before calling it.
        std::function<int()> settled;  // the value as read
        int expected;
    };
    // Damage that makes the content meaningless is refused, while a number merely out of range is
    // settled. An indent of 0xF0 (240) comes down to MAX_WIDTH - 4, which leaves room for the four
    // letters of "East". View 9 with only one view defined becomes 0.
    const Damage damages[] = {
        {"a control byte in a heading", rows + 4, '\x01', message::Message::NotASpreadsheet, nullptr, 0},
        {"a group past the last column", columns + 9 + 1 + 4 + 1 + 2, '\x50', message::Message::NotASpreadsheet,
         nullptr, 0},
        {"an indent beyond the headings region",
         rows + 9,
         '\xF0',
         {},
         [&] { return int(sheet->rows[2].indent); },
         model::MAX_WIDTH - 4},
        {"a value width above its limit", columns, '\xC8', {}, [&] { return int(sheet->columns[1].valueWidth); }, 8},
        {"a heading width above its limit",
         columns + 1,
         '\xC8',
         {},
         [&] { return int(sheet->columns[1].headingWidth); },
         4},
        {"a remembered view above the view count", 34, '\x09', {}, [&] { return sheet->lastView; }, 0},
        {"a strip taller than any formula", 26, '\x7F', {}, [&] { return sheet->stripHeights[0]; }, 11},
    };
    for (const Damage& d : damages) {
        // Each case starts from a fresh copy of the good file, so damage does not add up.
        std::string bytes = good;
        bytes[std::size_t(d.at)] = d.byte;
        dir.write("damaged", bytes);
        EXPECT_EQ(Get("damaged"), d.result) << d.what;
        if (d.result) continue;
        EXPECT_EQ(d.settled(), d.expected) << d.what;
        // The settled value differs from the damaged byte, so the comparison is between two later
        // saves. Both follow a get and so have the same print destination.
        ASSERT_EQ(Save("once"), message::Code());
        ASSERT_EQ(Get("once"), message::Code());
        ASSERT_EQ(Save("twice"), message::Code());
        EXPECT_EQ(dir.read("twice"), dir.read("once")) << d.what;
    }
}

TEST_F(FileFixture, ASaveThatRunsOutOfDiskLeavesTheOldFile) {
    dir.write("kept", "the old spreadsheet");
    Build();
    message::Code result;
    {
        // 2048 bytes are four blocks, fewer than even the smallest spreadsheet needs. The inner
        // scope ends the limit before the file is read and the last save is made.
        testing_support::FileSizeLimit limit(2048);
        result = Save("kept");
    }
    EXPECT_EQ(result, message::FileState::DiskFull);
    EXPECT_EQ(dir.read("kept"), "the old spreadsheet");
    // A later save must succeed, so the failed one may leave no error state behind.
    EXPECT_EQ(Save("fresh"), message::Code());
}

TEST_F(FileFixture, ASaveWhileAViewIsShownStoresTheWholeSheet) {
    Build();
    // View 1 marks only row 1. The file must still hold all six rows, and saving must leave the
    // view on display.
    sheet->rebuildDisplayOrder(1);
    ASSERT_EQ(Save("viewed"), message::Code());
    EXPECT_EQ(sheet->currentView, 1);
    sheet->newWorksheet();
    ASSERT_EQ(Get("viewed"), message::Code());
    EXPECT_EQ(sheet->rowCount, 6);
}

// Saving reads the sheet: a value that a comment would cover in the whole sheet, but not in the
// view shown, stays in the sheet and in the file.
TEST_F(FileFixture, ASaveWhileAViewIsShownLeavesTheSheetAsItIs) {
    ASSERT_TRUE(sheet->growTo(1, 3, model::GrowPlace::CellArea));
    ASSERT_TRUE(sheet->addComment(1, 1, "twelve chars"));  // two columns of 7 in the whole sheet
    model::ViewRecord& view = sheet->views[1];
    view.setName("NoFeb");
    // With column 2 excluded, the twelve characters run over columns 1 and 3, so column 2 can take
    // a value while the view is shown.
    view.setColumnMark(2, model::MARK_EXCLUDED);
    sheet->viewCount = 1;
    sheet->rebuildDisplayOrder(1);  // the comment now covers columns 1 and 3
    sheet->rebuildDisplayOrder(0);
    sheet->rebuildDisplayOrder(1);
    sheet->setCell(1, 2, decimal::parseDecimal("42"));  // hidden by the view, covered in the whole sheet
    ASSERT_EQ(Save("viewed"), message::Code());
    // If saving laid the sheet out as a whole to write it, the comment would cover column 2 again
    // and the 42 would be lost.
    EXPECT_EQ(sheet->cellAt(1, 2), decimal::parseDecimal("42"));
    EXPECT_EQ(sheet->currentView, 1);
}

}  // namespace

namespace {

// Every allocation of a Get failing in turn: each failure leaves the Working Copy empty, as after
// Clear, with nothing left in either pool, until the Get succeeds whole.
TEST_F(FileFixture, AGetShortOfMemoryLeavesAnEmptyWorkingCopy) {
    Build();
    ASSERT_EQ(Save("whole"), message::Code());
    model::Memory& memory = run.program->WorkingCopyForTests()->memory;
    int failures = 0;
    // Round n makes the nth allocation of the get fail. The loop ends at the first n beyond the
    // last allocation, when the get completes.
    for (long n = 1;; ++n) {
        // The sheet is cleared before the failure is armed, so allocations made by the clearing
        // are not counted.
        sheet->newWorksheet();
        memory.flags.failAllocation = n;
        const message::Code result = Get("whole");
        memory.flags.failAllocation = 0;
        // The flag is put back by hand so that one round's failure does not carry over into the
        // next.
        memory.flags.allocationOk = true;
        if (result != message::Message::NotEnoughMemory) {
            EXPECT_EQ(result, message::Code());
            break;
        }
        ++failures;
        EXPECT_EQ(sheet->rowCount, 1) << n;
        EXPECT_EQ(sheet->columnCount, 0) << n;
        // With nothing stored, the text pool has its top at 1 and the block pool has its top one
        // past its count.
        EXPECT_EQ(memory.text.top(), 1u) << n;
        EXPECT_EQ(memory.blocks.top(), memory.blocks.count() + 1) << n;
        // This bound stops the loop if the get never succeeds.
        ASSERT_LT(n, 1000);
    }
    // Without this check the test would also pass if no allocation were ever made to fail.
    EXPECT_GT(failures, 10);
    EXPECT_EQ(sheet->columnCount, 4);
}

}  // namespace

namespace {

// The reader and writer need no program and no file: a sheet goes to bytes in memory and back.
TEST(SpreadsheetInMemory, ASheetWrittenToBytesReadsBackAndWritesTheSameBytes) {
    model::Model model(model::PoolSizes{});
    pages::PrintOptions options;
    // Only the writer's options are reset to defaults. Those of the copy are left to
    // ReadSpreadsheet to fill, and the equal bytes at the end show that it does.
    pages::resetPrintOptions(options);
    model::Worksheet& sheet = model.sheet;
    sheet.growTo(3, 2, model::GrowPlace::CellArea);
    sheet.storeRowHeading(1, "Sales");
    sheet.storeColumnHeadings(2, {"Feb", "", ""});
    sheet.writeCell(1, 2, decimal::parseDecimal("12.5"));
    formats::MemoryBlocks written;
    ASSERT_EQ(formats::WriteSpreadsheet(written, {sheet, options}), message::Code());
    // The writer fills up its last block, so the length is a multiple of 512.
    EXPECT_EQ(written.bytes().size() % 512, 0u);

    model::Model copy(model::PoolSizes{});
    pages::PrintOptions copyOptions;
    formats::MemoryBlocks bytes(written.bytes());
    ASSERT_EQ(formats::ReadSpreadsheet(bytes, {copy.sheet, copyOptions}), message::Code());
    EXPECT_EQ(copy.memory.text.text(copy.sheet.rows[1].heading), "Sales");
    EXPECT_EQ(copy.sheet.cellAt(1, 2), decimal::parseDecimal("12.5"));
    formats::MemoryBlocks again;
    ASSERT_EQ(formats::WriteSpreadsheet(again, {copy.sheet, copyOptions}), message::Code());
    EXPECT_EQ(again.bytes(), written.bytes());

    // Bytes cut inside the header end as a file cut there does.
    formats::MemoryBlocks cut(std::vector<std::uint8_t>(written.bytes().begin(), written.bytes().begin() + 700));
    // The header is 1024 bytes long, so 700 falls in its second block.
    EXPECT_EQ(formats::ReadSpreadsheet(cut, {copy.sheet, copyOptions}), message::FileState::EndOfFile);
}

}  // namespace

namespace {

// EXPECT is used because a fatal assertion cannot stand in a function that returns a value. A
// failed write is reported and the bytes written so far are returned.
std::vector<std::uint8_t> Written(model::Worksheet& sheet, pages::PrintOptions& options) {
    formats::MemoryBlocks blocks;
    EXPECT_EQ(formats::WriteSpreadsheet(blocks, {sheet, options}), message::Code());
    return blocks.bytes();
}

TEST(SpreadsheetInMemory, EverySectionAtItsLargestReadsBackAndSavesTheSameTwice) {
    testing_support::LargestSheet largest;
    largest.Build(1200);
    // The flag shows that the pools held the whole sheet, so the test does not run on a partly
    // built one.
    ASSERT_TRUE(largest.model.memory.flags.allocationOk);
    ASSERT_EQ(largest.sheet.commentCount(), 1200);
    const std::vector<std::uint8_t> first = Written(largest.sheet, largest.options);
    // The comment count is a word at byte 16, since 1200 does not fit in one byte.
    EXPECT_EQ(first[16] | first[17] << 8, 1200);

    // The comments' entries number their first items modulo 256, 255 items to a chunk at most.
    std::vector<int> commentStarts;
    // Section 9 holds the comments, and byte 6 of an entry is the number of its first item.
    for (int n = 1; n <= 100; ++n)
        if (first[std::size_t(32 + 8 * n)] == 9) commentStarts.push_back(first[std::size_t(32 + 8 * n + 6)]);
    // The five chunks start at 1, 0, 255, 254 and 253. Four chunks of 255 take 1020 comments and
    // the fifth takes the last 180.
    const std::vector<int> expected{1, 256 % 256, 511 % 256, 766 % 256, 1021 % 256};
    EXPECT_EQ(commentStarts, expected);

    testing_support::LargestSheet copy;
    formats::MemoryBlocks bytes(first);
    ASSERT_EQ(formats::ReadSpreadsheet(bytes, {copy.sheet, copy.options}), message::Code());
    EXPECT_EQ(copy.sheet.commentCount(), 1200);
    // A cell holds its row times 1000 plus its column: 255 * 1000 + 70.
    EXPECT_EQ(copy.sheet.cellAt(255, 70), decimal::parseDecimal("255070"));
    EXPECT_EQ(copy.sheet.lineText(70, 3), testing_support::LargestSheet::Padded("Col70c", 25));
    // A get blanks the cells the comments lie over; from then on the file is the same each time.
    const std::vector<std::uint8_t> second = Written(copy.sheet, copy.options);
    testing_support::LargestSheet again;
    formats::MemoryBlocks secondBytes(second);
    ASSERT_EQ(formats::ReadSpreadsheet(secondBytes, {again.sheet, again.options}), message::Code());
    EXPECT_EQ(Written(again.sheet, again.options), second);

    // Consolidating the file into the sheet it came from doubles every value.
    formats::MemoryBlocks consolidated(first);
    ASSERT_EQ(formats::ConsolidateSpreadsheet(consolidated, copy.sheet, {}), message::Code());
    // Row 200, column 35 held 200035, and the same value is added from the file.
    EXPECT_EQ(copy.sheet.cellAt(200, 35), decimal::parseDecimal("400070"));
}

// Two entries of the comments whose first items do not step forward cannot come from a writer.
TEST(SpreadsheetInMemory, CommentEntriesThatDoNotStepForwardAreRefused) {
    testing_support::LargestSheet largest;
    // 300 comments need two chunks, which start at items 1 and 256. The second number is stored as
    // 0.
    largest.Build(300);
    std::vector<std::uint8_t> bytes = Written(largest.sheet, largest.options);
    int last = 0;
    // The loop runs through all the entries and keeps the last one for comments.
    for (int n = 1; n <= 100; ++n)
        if (bytes[std::size_t(32 + 8 * n)] == 9) last = n;
    ASSERT_EQ(bytes[std::size_t(32 + 8 * last + 6)], 0);  // item 256
    // A 0 after a 1 can be read as 256, but a second 1 would start the same items again, so the
    // reader has to refuse it.
    bytes[std::size_t(32 + 8 * last + 6)] = 1;            // as the first entry's
    testing_support::LargestSheet copy;
    formats::MemoryBlocks damaged(bytes);
    EXPECT_EQ(formats::ReadSpreadsheet(damaged, {copy.sheet, copy.options}),
              message::Code(message::Message::NotASpreadsheet));
}

}  // namespace
