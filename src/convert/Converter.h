#pragma once
// Converting between the program's files without its screens: a Working Copy of its own is read
// from a spreadsheet, DIF, SYLK or CSV file, its formulas compiled and recalculated as Design/Edit
// does on entry, and written in any of those kinds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Csv.h"
#include "formats/FileKind.h"
#include "formats/FileKinds.h"
#include "formula/Formulas.h"
#include "message/Messages.h"
#include "model/Model.h"
#include "pages/PrintOptions.h"

namespace convert {

using Format = formats::FileKind;

// The kind a file name's extension says (".tab", ".dif", ".slk", ".csv", in any case).
std::optional<Format> FormatOfName(std::string_view name);
// The kind a word names ("tab", "dif", "slk" or "sylk", "csv", in any case).
std::optional<Format> FormatNamed(std::string_view word);

// Something wrong with a formula: where ("R 12 Profit", "C 3 Total"), and the message the program
// shows for it.
struct FormulaProblem {
    std::string where;
    std::string message;
};

class Converter {
public:
    Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Reads a file's bytes into the Working Copy, then compiles and recalculates: none, or the
    // message of a file that cannot be read (not of its kind, damaged, ended early, too large).
    // DIF, SYLK and CSV files are read as other programs' tables, laid out as `csv.layout` says
    // and as the table shows (this program's own files keep their layout).
    message::Code read(Format format, const std::vector<std::uint8_t>& bytes, const formats::CsvOptions& csv);
    // Every formula that did not compile, and what the recalculation met (a reference to a heading
    // that is gone, circular formulas), in the order they were found.
    const std::vector<FormulaProblem>& problems() const { return problems_; }
    // What the file read held that the Working Copy could not take.
    const formats::LeftOut& leftOut() const { return leftOut_; }
    // The Working Copy as a file of the kind. A workbook's cells that formulas compute hold cell
    // formulas computing the same, unless `cellFormulas` is false.
    message::Code write(Format format, std::vector<std::uint8_t>& bytes, const formats::CsvOptions& csv,
                        bool cellFormulas = true);
    // Of the last workbook written, the cells formulas compute that were written as values.
    int formulaCellsAsValues() const { return formulaCellsAsValues_; }

    const model::Worksheet& sheet() const { return formulas_.sheet(); }
    formula::Formulas& formulas() { return formulas_; }

private:
    message::Code readKind(Format format, const std::vector<std::uint8_t>& bytes, const formats::CsvOptions& csv,
                           model::Worksheet& sheet);
    void compileAndRecalculate();
    std::string rowOrColumn(formula::Axis axis, int number) const;
    message::Code writeWorkbook(const formats::KindEntry& kind, std::vector<std::uint8_t>& bytes, bool withFormulas);

    model::Model model_;
    formula::Formulas formulas_;
    pages::PrintOptions printOptions_{};
    std::vector<FormulaProblem> problems_;
    formats::LeftOut leftOut_;
    int formulaCellsAsValues_ = 0;
};

}  // namespace convert
