/*
 * Sets up a worksheet by writing straight into the running program's working copy, then drives the
 * real main menu loop with scripted keys and reads back the result. The building methods change
 * the model without passing through the editor, so they belong before Edit, which runs the whole
 * session and ends the program. The reading methods look up the working copy afresh at each call,
 * while Message reads the terminal screen instead.
 */
#pragma once
// A sheet built through the model, then edited with keys in Design/Edit as a user would, and
// what the user then sees of it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "support/ScriptedRun.h"

namespace testing_support {

struct EditedSheet {
    ScriptedRun run;

    // EXPECT_TRUE records a failed start-up but lets construction go on; gtest's ASSERT macros
    // cannot be used in a constructor, since they return.
    explicit EditedSheet(app::ProgramOptions options = {}) : run(true, std::move(options)) {
        EXPECT_TRUE(run.program->StartUp());
    }
    model::Worksheet& Sheet() { return run.program->WorkingCopyForTests()->sheet; }
    model::TextHeap& Text() { return run.program->WorkingCopyForTests()->memory.text; }

    // Headings are numbered from 1 in the sheet but from 0 in the list: three headings fill rows 1
    // to 3.
    void Rows(const std::vector<std::string>& headings) {
        Sheet().growTo(int(headings.size()), 1, model::GrowPlace::CellArea);
        for (std::size_t r = 0; r < headings.size(); ++r) Sheet().storeRowHeading(int(r) + 1, headings[r]);
    }
    void Columns(const std::vector<std::string>& headings) {
        Sheet().growTo(1, int(headings.size()), model::GrowPlace::CellArea);
        for (std::size_t c = 0; c < headings.size(); ++c)
            Sheet().storeColumnHeadings(int(c) + 1, {headings[c], "", ""});
    }
    void Values(int row, const std::vector<std::string>& values) {
        Sheet().growTo(row, int(values.size()), model::GrowPlace::CellArea);
        for (std::size_t c = 0; c < values.size(); ++c)
            Sheet().writeCell(row, int(c) + 1, decimal::parseDecimal(values[c]));
    }
    // Stores only the source text. Nothing is compiled here and the sheet is not grown, so the row
    // has to exist already.
    void RowFormula(int row, const std::string& text) {
        Sheet().rows[std::size_t(row)].formulaSource = Text().store(text);
    }
    void ColumnFormula(int column, const std::string& text) {
        Sheet().columns[std::size_t(column)].formulaSource = Text().store(text);
    }

    // Enters Design/Edit on the sheet built so far, as after a Get (its formulas compiled, the
    // cursor at the first row and column), types the script and leaves the keys to run out.
    void Edit(const std::string& script) {
        // The flags and the keys must be in place before MainMenuLoop, which runs the whole
        // session within this call.
        run.program->Shell().SheetExists = true;
        run.program->Shell().EditAfterGet = true;
        run.terminal->pushKeys(testing_support::Keys(script));
        run.program->MainMenuLoop();
        run.program->End();
    }
    std::string Message() {
        // On a blank line find_first_not_of gives npos; the minimum turns that into the line's
        // size, so substr returns an empty text instead of throwing.
        std::string line = run.Text(23);
        return line.substr(std::min(line.find_first_not_of(' '), line.size()));
    }
    decimal::Decimal Cell(int row, int column) { return Sheet().cellAt(row, column); }
    std::string Heading(int row) { return Text().text(Sheet().rows[std::size_t(row)].heading); }

    // Everything a user sees of the sheet, for comparing two sheets.
    std::string Contents() {
        model::Worksheet& sheet = Sheet();
        std::ostringstream out;
        out << sheet.rowCount << 'x' << sheet.columnCount << " lines " << sheet.headingLineCount << '\n';
        for (int r = 1; r <= sheet.rowCount; ++r) {
            // The indent stands right before the heading: "East" indented by 2 in row 3 starts the
            // line "R3 2East = ".
            out << 'R' << r << ' ' << int(sheet.rows[std::size_t(r)].indent) << Heading(r) << " = "
                << Text().text(sheet.rows[std::size_t(r)].formulaSource) << " |";
            // One fixed format code and width serve every value, so the row's and column's own
            // formats do not show in the result.
            for (int c = 1; c <= sheet.columnCount; ++c) out << ' ' << decimal::formatValue(Cell(r, c), 0x12, 20);
            out << '\n';
        }
        for (int c = 1; c <= sheet.columnCount; ++c) {
            out << 'C' << c;
            for (int l = 1; l <= model::MAX_HEADING_LINES; ++l) {
                // Heading lines are counted from 0 in their array, unlike rows, columns and
                // variables, hence the l - 1.
                const model::HeadingLine& line = sheet.columns[std::size_t(c)].lines[std::size_t(l - 1)];
                // A line without a group ends in a bare slash, "[Jan/]"; one under a group over
                // columns 1 to 3 adds the group's text and "1-3".
                out << " [" << Text().text(line.text) << '/'
                    << (line.group == model::EMPTY_TEXT
                            ? ""
                            : sheet.groupText(line.group) + " " + std::to_string(sheet.groupFirst(line.group)) + "-" +
                                  std::to_string(sheet.groupLast(line.group)))
                    << ']';
            }
            out << " = " << Text().text(sheet.columns[std::size_t(c)].formulaSource) << '\n';
        }
        // Comments form a chain ended by EMPTY_TEXT and are written in chain order, so that order
        // counts in a comparison.
        for (model::TextRef c = sheet.firstComment(); c != model::EMPTY_TEXT; c = sheet.nextComment(c))
            out << "comment " << sheet.commentRow(c) << ',' << sheet.commentColumn(c) << ' ' << sheet.commentText(c)
                << '\n';
        for (int v = 1; v <= sheet.variableCount; ++v)
            out << 'V' << v << ' ' << Text().text(sheet.variables[std::size_t(v)].name) << ' '
                << decimal::formatValue(sheet.variables[std::size_t(v)].value, 0x12, 20) << '\n';
        return out.str();
    }
};

}  // namespace testing_support
