#include "convert/Converter.h"

#include "formats/Xlsx.h"
#include "formula/CellFormulas.h"

#include <algorithm>
#include <cstdio>

#include "charset/Folding.h"
#include "formats/ExchangeFiles.h"
#include "formats/SpreadsheetFile.h"
#include "formats/Blocks.h"

namespace convert {
namespace {

struct FormatName {
    std::string_view word;
    Format format;
};

constexpr FormatName FORMAT_NAMES[] = {
    {"tab", Format::Spreadsheet}, {"dif", Format::Dif}, {"slk", Format::Sylk},
    {"sylk", Format::Sylk},       {"csv", Format::Csv}, {"xlsx", Format::Xlsx},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return charset::FoldCharacter(std::uint8_t(x)) == charset::FoldCharacter(std::uint8_t(y));
           });
}

}  // namespace

std::optional<Format> FormatNamed(std::string_view word) {
    for (const FormatName& name : FORMAT_NAMES)
        if (SameIgnoringCase(word, name.word)) return name.format;
    return std::nullopt;
}

std::optional<Format> FormatOfName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return std::nullopt;
    const std::optional<Format> format = FormatNamed(name.substr(dot + 1));
    // "sylk" names the kind, but only ".slk" is a file's extension.
    if (format == Format::Sylk && name.size() - dot != 4) return std::nullopt;
    return format;
}

Converter::Converter() : model_(model::PoolSizes{}), formulas_(model_) {
    pages::resetPrintOptions(printOptions_);
    formula::RecalcFeedback feedback;
    feedback.circularWarning = [this](const std::string& message, bool) {
        problems_.push_back({"", model::TrimmedRight(message)});
    };
    formulas_.recalculator().setFeedback(std::move(feedback));
}

message::Code Converter::read(Format format, const std::vector<std::uint8_t>& bytes, const formats::CsvOptions& csv) {
    problems_.clear();
    formulas_.newWorksheet();
    pages::resetPrintOptions(printOptions_);
    const message::Code result =
        formulas_.transferFile([&](model::Worksheet& sheet) { return readKind(format, bytes, csv, sheet); });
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
    if (format == Format::Csv)
        return formats::ReadCsv({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, sheet, csv, &leftOut_);
    formats::MemoryBlocks blocks(bytes);
    switch (format) {
        case Format::Spreadsheet:
            if (const message::Code check = formats::CheckSpreadsheetHeader(blocks)) return check;
            return formats::ReadSpreadsheet(blocks, {sheet, printOptions_});
        case Format::Dif:
            if (!formats::IsDif(blocks)) return message::Message::NotDif;
            return formats::ReadDif(blocks, sheet, &leftOut_, &csv.layout);
        case Format::Sylk:
            if (!formats::IsSylk(blocks)) return message::Message::NotSylk;
            return formats::ReadSylk(blocks, sheet, &leftOut_, &csv.layout);
        case Format::Csv: break;
        case Format::Xlsx: return formats::ReadXlsx(bytes, sheet, csv.layout, &leftOut_);
    }
    return {};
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
    if (format == Format::Xlsx) return writeWorkbook(bytes, cellFormulas);
    formats::MemoryBlocks blocks;
    message::Code result;
    switch (format) {
        case Format::Spreadsheet:
            result = formulas_.transferFile([&](model::Worksheet& sheet) {
                return formats::WriteSpreadsheet(blocks, {sheet, printOptions_});
            });
            break;
        case Format::Dif: result = formats::WriteDif(blocks, formulas_.sheet()); break;
        case Format::Sylk: result = formats::WriteSylk(blocks, formulas_.sheet()); break;
        case Format::Csv:
        case Format::Xlsx: break;
    }
    bytes = blocks.bytes();
    return result;
}

message::Code Converter::writeWorkbook(std::vector<std::uint8_t>& bytes, bool withFormulas) {
    formulaCellsAsValues_ = 0;
    if (!withFormulas) return formats::WriteXlsx(formulas_.sheet(), bytes);
    const auto names = formats::XlsxVariableNames(formulas_.sheet());
    formula::CellFormulas cellFormulas(model_, formulas_.evaluator(), {formats::XlsxCellName, [&names](int variable) {
                                                                           return names[std::size_t(variable)];
                                                                       }});
    return formats::WriteXlsx(formulas_.sheet(), bytes, [&](int row, int column, std::string& text) {
        const formula::Translation translation = cellFormulas.translate(row, column, text);
        if (translation == formula::Translation::Value) ++formulaCellsAsValues_;
        return translation == formula::Translation::Formula;
    });
}

}  // namespace convert
