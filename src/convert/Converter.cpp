/*
 * Carries one sheet from a file's bytes to a file of another kind, by way of a Working Copy that
 * lives as long as the converter. read empties the problem list, loads the sheet inside
 * transferFile, then compiles and recalculates; write turns whatever the sheet then holds into
 * bytes. Compile errors and circular warnings gather in problems_ and do not make read fail, so a
 * caller has to look at that list as well as at the returned code.
 */
#include "convert/Converter.h"

#include "formats/FileKinds.h"
#include "formats/Workbooks.h"
#include "formula/CellFormulas.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "formats/ExchangeFiles.h"
#include "formats/SpreadsheetFile.h"
#include "formats/Blocks.h"

namespace convert {

std::optional<Format> FormatNamed(std::string_view word) { return formats::KindNamed(word); }

std::optional<Format> FormatOfName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A last dot with a slash after it belongs to a directory: in "data.v2/table" the dot is at 4
    // and the slash at 7, so the name has no extension.
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return std::nullopt;
    // A kind's other word ("sylk") names it on the command line, but only its word is an extension.
    const std::string_view extension = name.substr(dot + 1);
    const std::optional<Format> format = FormatNamed(extension);
    // Comparing lengths is enough, as the extension is already known to name this kind: "SLK" is
    // as long as "slk" and passes, "sylk" has one letter more and gives none.
    if (!format || extension.size() != formats::EntryOf(*format).word.size()) return std::nullopt;
    return format;
}

Converter::Converter() : model_(model::PoolSizes{}), formulas_(model_) {
    pages::resetPrintOptions(printOptions_);
    formula::RecalcFeedback feedback;
    // The callback keeps this object's address, so the converter must stay in place while
    // formulas_ can call it. A circular warning is stored with `where` empty.
    feedback.circularWarning = [this](const std::string& message, bool) {
        problems_.push_back({"", model::TrimmedRight(message)});
    };
    formulas_.recalculator().setFeedback(std::move(feedback));
}

message::Code Converter::read(Format format, const std::vector<std::uint8_t>& bytes, const formats::CsvOptions& csv) {
    problems_.clear();
    if (bytes.empty()) return message::Message::FileIsEmpty;
    formulas_.newWorksheet();
    pages::resetPrintOptions(printOptions_);
    const message::Code result =
        formulas_.transferFile([&](model::Worksheet& sheet) { return readKind(format, bytes, csv, sheet); });
    // A reader can stop with part of the table already stored; a fresh worksheet keeps that part
    // from being written later.
    if (result) {
        formulas_.newWorksheet();
        return result;
    }
    compileAndRecalculate();
    if (formulas_.takeShortage()) {
        formulas_.newWorksheet();
        return message::Message::NotEnoughMemory;
    }
    return {};
}

message::Code Converter::readKind(Format format, const std::vector<std::uint8_t>& bytes, const formats::CsvOptions& csv,
                                  model::Worksheet& sheet) {
    const formats::KindEntry& entry = formats::EntryOf(format);
    formats::MemoryBlocks blocks(bytes);
    if (const message::Code check = entry.check(blocks)) return check;
    return entry.read(blocks, {sheet, printOptions_, &leftOut_, &csv});
}

// As Design/Edit does on entry after a get: the display order of the whole sheet, every formula
// compiled from its text, and a recalculation when the file asks for one.
void Converter::compileAndRecalculate() {
    formulas_.showView(0);
    const bool unknownMet = formulas_.settleAfterGet(
        nullptr,
        [this](const formula::CompileError& error, formula::Axis axis, int number) {
            problems_.push_back({rowOrColumn(axis, number), model::TrimmedRight(error.message)});
        },
        false);
    // A formula that names a heading that is gone was reported as it was compiled; the recalculation
    // meeting it says nothing more.
    if (unknownMet && problems_.empty())
        problems_.push_back({"", model::TrimmedRight(message::text::UNKNOWN_REFERENCE)});
}

std::string Converter::rowOrColumn(formula::Axis axis, int number) const {
    const model::Worksheet& sheet = formulas_.sheet();
    std::string heading;
    if (axis == formula::Axis::Row) {
        heading = sheet.memory().text.text(sheet.rows[std::size_t(number)].heading);
    } else {
        for (int line = model::MAX_HEADING_LINES; line >= 1; --line) {
            const std::string text(model::Trim(sheet.lineText(number, line)));
            if (!text.empty()) heading += (heading.empty() ? "" : " ") + text;
        }
    }
    std::string where = (axis == formula::Axis::Row ? "R " : "C ") + std::to_string(number);
    return heading.empty() ? where : where + " " + heading;
}

message::Code Converter::write(Format format, std::vector<std::uint8_t>& bytes, const formats::CsvOptions& csv,
                               bool cellFormulas) {
    if (format == Format::Csv) {
        const std::string text = formats::WriteCsv(formulas_.sheet(), csv);
        bytes.assign(text.begin(), text.end());
        return {};
    }
    const formats::KindEntry& entry = formats::EntryOf(format);
    if (entry.writeWorkbook != nullptr) return writeWorkbook(entry, bytes, cellFormulas);
    // For other programs: no centring blanks in the texts, nothing after the last line.
    if (format == Format::Dif || format == Format::Sylk) {
        const std::string text = (format == Format::Dif ? formats::DifText : formats::SylkText)(
            formulas_.sheet(), formats::ExchangeTexts::Trimmed);
        bytes.assign(text.begin(), text.end());
        return {};
    }
    assert(entry.write != nullptr);  // CSV and workbooks went their own road above
    formats::MemoryBlocks blocks;
    const message::Code result = entry.write(blocks, formulas_.sheet(), printOptions_);
    // The bytes are replaced even when the writer returned a message, so only the code tells
    // whether the write succeeded.
    bytes = blocks.bytes();
    return result;
}

message::Code Converter::writeWorkbook(const formats::KindEntry& kind, std::vector<std::uint8_t>& bytes,
                                       bool withFormulas) {
    // Reset before the early return, so a workbook written without formulas counts 0 instead of
    // keeping the count before it; other kinds leave the number alone.
    formulaCellsAsValues_ = 0;
    if (!withFormulas) return kind.writeWorkbook(formulas_.sheet(), bytes, nullptr);
    // The lambda below holds `names` by reference and indexes it by variable number, so `names`
    // and `cellFormulas` must live until the writer returns.
    const auto names = formats::WorkbookVariableNames(formulas_.sheet());
    formula::CellFormulas cellFormulas(
        model_, formulas_.evaluator(),
        {formats::WorkbookCellName, [&names](int variable) { return names[std::size_t(variable)]; }});
    return kind.writeWorkbook(formulas_.sheet(), bytes, formula::CellFormulaOf(cellFormulas, formulaCellsAsValues_));
}

}  // namespace convert
