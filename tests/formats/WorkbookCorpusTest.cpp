// Workbooks of the kinds other programs and libraries write (tests/data/workbooks, made by hand by
// its script): each value is found under its row and column names, where the workbook has it.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "formats/Xlsx.h"
#include "model/Model.h"
#include "support/MessagePrinting.h"

namespace {

struct Expected {
    std::string row;     // the row heading, as the sheet holds it (code page 437)
    std::string column;  // the column heading
    std::string value;
};

struct Workbook {
    std::string file;
    std::string sheet;  // "" the first
    std::vector<Expected> values;
};

std::vector<std::uint8_t> Bytes(const std::string& file) {
    std::ifstream in(std::string(TABU_TEST_DATA_DIR) + "workbooks/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value under the row and column of these headings; none when either is missing.
std::optional<decimal::Decimal> ValueAt(const model::Model& model, const Expected& place) {
    int row = 0;
    int column = 0;
    for (int r = 1; r <= model.sheet.rowCount; ++r)
        if (model.memory.text.text(model.sheet.rows[std::size_t(r)].heading) == place.row) row = r;
    for (int c = 1; c <= model.sheet.columnCount; ++c)
        if (model.sheet.lineText(c, 1) == place.column) column = c;
    if (row == 0 || column == 0) return std::nullopt;
    return model.sheet.cellAt(row, column);
}

TEST(WorkbookCorpus, EveryValueStandsUnderItsNames) {
    const std::vector<Workbook> books = {
        // ISO date cells and numbers in date formats are day numbers of the 1900 numbering.
        {"dates.xlsx",
         "",
         {{"Order", "Begun", "44197.423726852"},
          {"Order", "Due", "44200"},
          {"Repair", "Begun", "36525"},
          {"Repair", "Due", "36526.75"}}},
        // Counted from 1904, the same dates have the same numbers; a plain number stays.
        {"dates1904.xlsx",
         "",
         {{"Order", "Begun", "1463"},
          {"Order", "Due", "44200"},
          {"Repair", "Begun", "35526.75"},
          {"Repair", "Due", "7"}}},
        // A rich text of two runs is one heading; numbers kept as texts, inline or shared, are numbers.
        {"strings.xlsx",
         "",
         {{"Apples", "Amount", "4210"},
          {"Apples", "Count", "3"},
          {"Pears", "Amount", "100000"},
          {"Pears", "Count", "-7.5"}}},
        // Shared formulas bring their results.
        {"shared.xlsx",
         "",
         {{"North", "Twice", "8"}, {"South", "Twice", "11"}, {"West", "Twice", "-2"}, {"South", "Base", "5.5"}}},
        {"sheets.xlsx", "Second", {{"Sales", "Feb", "2"}, {"Costs", "Feb", "3"}}},
        // Under a title and two columns in.
        {"report.xlsx", "", {{"Apples", "Q1", "10"}, {"Pears", "Q2", "6.5"}}},
        // Headings beyond the code page in their nearest form ("\xa2" is its o with an acute accent).
        {"letters.xlsx",
         "",
         {{"Z\x81rich",
           "L\xa2"
           "dz EUR",
           "1"},
          {"Krak\xa2w", "Tokyo", "4"}}},
    };
    for (const Workbook& book : books) {
        SCOPED_TRACE(book.file);
        const std::vector<std::uint8_t> bytes = Bytes(book.file);
        ASSERT_FALSE(bytes.empty());
        model::Model model{model::PoolSizes{}};
        ASSERT_EQ(formats::ReadXlsx(bytes, model.sheet, {}, nullptr, book.sheet), message::Code());
        for (const Expected& place : book.values) {
            const std::optional<decimal::Decimal> value = ValueAt(model, place);
            ASSERT_TRUE(value.has_value()) << place.row << " / " << place.column;
            EXPECT_EQ(*value, decimal::parseDecimal(place.value)) << place.row << " / " << place.column;
        }
    }
}

// What each reading changed or left out is in the report.
TEST(WorkbookCorpus, WhatWasChangedIsCounted) {
    const auto report = [](const std::string& file) {
        model::Model model{model::PoolSizes{}};
        formats::LeftOut leftOut;
        EXPECT_EQ(formats::ReadXlsx(Bytes(file), model.sheet, {}, &leftOut), message::Code()) << file;
        return leftOut;
    };
    EXPECT_EQ(report("strings.xlsx").numbersFromTexts, 3);
    EXPECT_EQ(report("report.xlsx").textsAbove, 1);
    EXPECT_EQ(report("letters.xlsx").charactersChanged, 5);
    EXPECT_EQ(report("dates.xlsx").texts, 0);
}

}  // namespace
