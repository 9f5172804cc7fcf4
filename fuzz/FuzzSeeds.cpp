// Writes a few spreadsheets into a folder, as a starting corpus for the reader's fuzz target.
#include <iostream>
#include <string>

#include "decimal/NumberFormat.h"
#include "formats/SpreadsheetFile.h"
#include "platform/VirtualTerminal.h"
#include "app/Program.h"
#include "shell/FileBlocks.h"

namespace {

// Needs a program whose StartUp has succeeded, since the Working Copy pointer is null before that.
// The sheet and the print settings go together into the file, through the program's own file
// layer.
void Save(app::Program& program, const std::string& path) {
    shell::FileRecord record;
    program.Files().OpenName(record, path);
    program.Files().CreateFile(record);
    shell::FileBlocks blocks(program.Files(), record);
    formats::WriteSpreadsheet(blocks, {program.WorkingCopyForTests()->sheet, program.PrintSettings()});
    program.Files().CloseFile(record);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds FOLDER\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    platform::VirtualTerminal terminal;
    app::Program program(terminal);
    program.StartUp();
    model::Worksheet& sheet = program.WorkingCopyForTests()->sheet;
    // Saved before the sheet is touched, so this seed holds the worksheet as start-up leaves it;
    // the lines below then build on the same sheet.
    Save(program, folder + "empty.tab");
    // Grown first: the headings, cell and comment below all lie within these 20 rows and 5
    // columns.
    sheet.growTo(20, 5, model::GrowPlace::CellArea);
    sheet.storeRowHeading(1, "Sales");
    sheet.storeRowHeading(2, "  East");
    sheet.storeColumnHeadings(1, {"Jan", "", ""});
    sheet.storeGroupHeading(2, 1, 3, "-1985-", nullptr);
    sheet.setCell(2, 1, decimal::parseDecimal("12.5"));
    sheet.addComment(3, 2, "a comment");
    // Variables and views are filled from index 1, so a count of 1 goes with entry 1.
    sheet.variableCount = 1;
    sheet.variables[1].name = program.WorkingCopyForTests()->memory.text.store("Rate");
    sheet.viewCount = 1;
    sheet.views[1].setName("All");
    Save(program, folder + "small.tab");
    return 0;
}
