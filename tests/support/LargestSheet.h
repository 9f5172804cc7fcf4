#pragma once
// A Working Copy with every section of the spreadsheet file at its largest, and the file it makes.
#include <string>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/SpreadsheetFile.h"
#include "model/Model.h"
#include "pages/PrintOptions.h"

namespace testing_support {

// Every section at its largest: 255 rows and 70 columns of long headings and values, 20
// variables, four views, a formula on every row and column and a comment on many cells, far
// more than the 255 items a directory entry's byte can number.
struct LargestSheet {
    model::Model model{model::PoolSizes{}};
    pages::PrintOptions options;
    model::Worksheet& sheet = model.sheet;

    static std::string Padded(std::string text, std::size_t size) {
        text.resize(size, 'x');
        return text;
    }

    void Build(int commentCount) {
        pages::resetPrintOptions(options);
        sheet.growTo(255, 70, model::GrowPlace::CellArea);
        for (int r = 1; r <= 255; ++r) sheet.storeRowHeading(r, Padded("Row" + std::to_string(r), 25));
        for (int c = 1; c <= 70; ++c) {
            const std::string name = "Col" + std::to_string(c);
            sheet.storeColumnHeadings(c, {Padded(name + "a", 25), Padded(name + "b", 25), Padded(name + "c", 25)});
        }
        sheet.headingLineCount = 3;
        for (int c = 1; c <= 70; ++c)
            for (int r = 1; r <= 255; ++r)
                sheet.setCell(r, c, decimal::parseDecimal(std::to_string(r * 1000 + c).c_str()));
        for (int r = 1; r <= 255; ++r) sheet.rows[std::size_t(r)].formulaSource = model.memory.text.store("Row1 * 2");
        for (int c = 1; c <= 70; ++c)
            sheet.columns[std::size_t(c)].formulaSource = model.memory.text.store(Padded("Col1a + ", 254));
        sheet.variableCount = 20;
        for (int v = 1; v <= 20; ++v) sheet.variables[std::size_t(v)].name = model.memory.text.store(Padded("V", 25));
        sheet.viewCount = 4;
        for (int v = 1; v <= 4; ++v) sheet.views[std::size_t(v)].setName("View" + std::to_string(v));
        for (int n = 0; n < commentCount; ++n) sheet.addComment(1 + n % 255, 1 + n / 255 * 2, "ok");
        sheet.recomputeWidths();
    }
};

}  // namespace testing_support
