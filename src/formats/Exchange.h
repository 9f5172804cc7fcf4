#pragma once
// What DIF and SYLK files share: the exchange grid (three column-heading lines, then one grid row
// per row with its heading in the first grid column), the text file form, and placing what a file
// holds into a new Working Copy.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decimal/Decimal.h"
#include "model/Worksheet.h"
#include "formats/Blocks.h"

namespace formats {

inline constexpr int EXCHANGE_HEADING_ROWS = 3;
inline constexpr int EXCHANGE_MAX_ROWS = model::MAX_ROWS + EXCHANGE_HEADING_ROWS;  // 258
inline constexpr int EXCHANGE_MAX_COLUMNS = model::MAX_COLUMNS + 1;                // 71
inline constexpr std::size_t EXCHANGE_LINE_LENGTH = 80;

// The Working Copy as the table the exchange files write.
class ExchangeGrid {
public:
    explicit ExchangeGrid(const model::Worksheet& sheet);

    int rows() const { return sheet_.rowCount + EXCHANGE_HEADING_ROWS; }
    int columns() const { return sheet_.columnCount + 1; }
    struct Datum {
        bool number = false;
        std::string text;  // code page 437; the number in plain notation with eight decimals
    };
    Datum at(int gridRow, int gridColumn) const;
    // The value itself of a cell (rows and columns of the sheet, from 1).
    const decimal::Decimal& valueAt(int row, int column) const {
        return cells_[std::size_t(column)][std::size_t(row - 1)];
    }
    // Screen widths: the row-heading area, and a column with its separating blank.
    int rowHeadingWidth() const { return rowHeadingWidth_; }
    int columnWidth(int column) const { return sheet_.displayedWidth(column) + 1; }

private:
    std::string headingLine(int column, int line) const;
    std::string groupShare(int column, model::TextRef group) const;
    std::string rowHeading(int row) const;
    Datum value(int row, int column) const;

    const model::Worksheet& sheet_;
    int rowHeadingWidth_ = 0;
    std::vector<std::vector<decimal::Decimal>> cells_;  // by column, read once
};

// A grid text as other programs keep it: a heading line's text without the blanks that centre it
// on the screen, a row heading without trailing blanks (its indentation is the outline).
std::string TrimmedForOtherPrograms(int gridRow, std::string_view text);

// A text as written, added to the text: code 21 and the line-drawing codes from 176 on become
// blanks, the letters of code page 437 beyond ASCII become UTF-8.
void AppendExchangeText(std::string& text, std::string_view cp437);
// The same, as a line with its line end.
void AppendExchangeLine(std::string& text, std::string_view cp437);
// A file's text in code page 437: a file that is valid UTF-8 is read as UTF-8 (a character code
// page 437 lacks in its nearest form, counted in `changed`); any other is taken as code page 437
// already.
std::string Cp437FromExchangeBytes(std::string bytes, int& changed);
// Writes the text into whole blocks from block 0, the last one filled out with zero bytes.
message::Code WriteExchangeText(Blocks& blocks, const std::string& text);
// The lines of a file, up to its first zero byte or its end: any run of line ends separates two
// lines; a line keeps at most 80 characters and the rest of it is dropped. A file that is valid
// UTF-8 is read as UTF-8 (characters code page 437 lacks become "?"). Lines are handed out one at
// a time as views into the text, which is kept here.
class ExchangeLines {
public:
    // The whole file; the state is that of the reading (an error of the file layer, or none).
    message::Code read(Blocks& blocks);
    // The next line; false after the last.
    bool next(std::string_view& line);
    // The characters of the file written in their nearest form in code page 437.
    int changed() const { return changed_; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
    int changed_ = 0;
};
// The first bytes of a file, to tell its kind.
std::string ExchangeStart(Blocks& blocks, std::size_t count);
// A text file's bytes, up to its first zero byte or its end (the last block of the file layer
// comes filled out with zeros); none, or the file layer's error.
message::Code ReadTextBytes(Blocks& blocks, std::string& bytes);
// Every block of a file in turn, several at a time, the last as far as the file goes and zeros
// after that; `take` returns false to stop. None, or the file state of a read that failed.
message::Code ReadBlocks(Blocks& blocks, const std::function<bool(std::span<const std::uint8_t>)>& take);

// A value as the exchange files write it: formatValue with eight decimal places in a field of 25,
// without blanks or asterisks ("" for blank and error values), done without the general
// formatter because a full sheet holds thousands of them.
std::string EightPlaces(const decimal::Decimal& value);
// A value with every digit it holds and no zeros a fraction does not need ("12.5", "-3"), as
// decimal::plainText writes it; "" for blank and error values.
std::string EveryDigit(const decimal::Decimal& value);
void AppendEveryDigit(std::string& text, const decimal::Decimal& value);

// A number as another program writes it: a sign, digits with one point, an exponent ("1E5",
// "1e+06", "-1.5E-07"), rounded to 14 significant digits; nothing when the text is not a number.
// An ISO date, as other programs write a date: "2021-01-04", or with a time after a "T" or a blank
// ("2021-01-01 10:10:10"). It is a number too.
std::optional<decimal::Decimal> ExchangeNumber(std::string_view text);
// An ISO date's day number in the 1900 numbering every sheet uses, its time the fraction; empty for
// a text that is no such date.
std::string IsoDateDayNumber(std::string_view text);

// Reading into a cleared Working Copy starts with every heading line in use and no automatic
// recalculation; reading ends on the file's end marker, and without it the file ended early.
void StartExchangeRead(model::Worksheet& sheet);

// What a file held that the Working Copy could not take: rows and columns past its limits (how
// many beyond the last row and column it has), texts where values go, and numbers too large for
// 14 digits (kept as errors).
struct LeftOut {
    int rows = 0;
    int columns = 0;
    int texts = 0;
    int outOfRange = 0;
    int numbersFromTexts = 0;   // numbers a workbook kept as texts, taken as numbers
    int textsCut = 0;           // headings longer than a heading holds, or of several lines, cut
    int cornerTexts = 0;        // texts in the table's corner, above the row headings: no place
    int textsAbove = 0;         // texts above the table (a title line) that no heading line holds
    int charactersChanged = 0;  // characters the sheet cannot hold, written in their nearest form
    int hidden = 0;             // cells a merged cell covers, whose contents the other program hides
    // A CSV file's delimiter as told from its content when it is not a comma (0: none guessed),
    // and whether its numbers have a decimal comma.
    char delimiterGuessed = 0;
    bool decimalComma = false;
};

// What was left out, a phrase for each kind of thing ("3 rows beyond row 255 left out"), in the
// order of the fields; none when nothing was.
std::vector<std::string> LeftOutPhrases(const LeftOut& leftOut);
// The rows and columns left out in one line ("3 rows beyond row 255 and 2 columns beyond column 70
// left out"); "" when none were.
std::string LinesLeftOut(const LeftOut& leftOut);
// Everything of the report in one line, for the message line after a get: the lines left out,
// then each other phrase, parted by "; "; "" when nothing was left out or changed.
std::string LeftOutNotice(const LeftOut& leftOut);

// How a table's lines and columns make a sheet: how many of its first lines are column-heading
// lines (the last of them heading line 1), and whether its first column holds the row headings.
// The exchange grid of this program's own files has three heading lines and row headings.
struct TableLayout {
    int headingLines = EXCHANGE_HEADING_ROWS;
    bool rowHeadings = true;
    // Where the table starts in the file: blank lines and columns before it do not count.
    int firstRow = 1;
    int firstColumn = 1;
    bool operator==(const TableLayout&) const = default;
};
// What the user said of the layout of another program's table; the rest is worked out from the
// table itself (see GridPlacer).
struct LayoutChoice {
    std::optional<int> headingLines;  // 0 to 3
    std::optional<bool> rowHeadings;
};

// Puts what a file holds into a new Working Copy, by grid position. What is placed is gathered
// first and stored in one go by `apply`: the sheet grows once, and each column's values are
// written along its chain in one pass.
//
// Made with a LayoutChoice, the placer reads another program's table: everything is kept by its
// place in the file until the end, when the layout not chosen is worked out from the table. The
// table starts at its first line holding two things or more (a line of one text above it is a
// title) and its first column holding anything from there, unless it is this program's own grid,
// which keeps its place. A table whose corner is empty is laid out as this program writes its own: the lines before the
// first with a row heading, three at most, are heading lines. Otherwise the first column holds row
// headings when most of its cells below the first line are texts, and the first lines without a
// number (three at most; one when no line has a number) are the heading lines: a CSV file as most
// programs write it, its column names first, keeps them.
class GridPlacer {
public:
    explicit GridPlacer(model::Worksheet& sheet) : sheet_(sheet) {}
    GridPlacer(model::Worksheet& sheet, const LayoutChoice& choice)
        : sheet_(sheet), gathering_(true), choice_(choice) {}
    // A text (a heading) or a number (a value; in a heading place, its text). A later datum at
    // the same place replaces an earlier one.
    void placeText(int gridRow, int gridColumn, std::string_view text);
    void placeNumber(int gridRow, int gridColumn, std::string_view text);
    void placeValue(int gridRow, int gridColumn, const decimal::Decimal& value);
    // A field of a CSV file: a heading where headings go; elsewhere a number, "ERROR" for an
    // error value, nothing when empty, and a text left out.
    void placeField(int gridRow, int gridColumn, std::string_view field);
    // A text a workbook keeps in a cell: a heading where headings go; where a value goes, the number
    // the whole text reads as (exported data keeps numbers as texts: "4210"), counted, or else a
    // text left out. It counts as a text in telling the table's layout.
    void placeKeptText(int gridRow, int gridColumn, std::string_view text);
    static bool Within(int gridRow, int gridColumn) {
        return gridRow >= 1 && gridRow <= EXCHANGE_MAX_ROWS && gridColumn >= 1 && gridColumn <= EXCHANGE_MAX_COLUMNS;
    }
    // The lines that tell a table's layout, and how far into a file another program's table may
    // start and still fit the grid once its blank lines and columns before it are taken away.
    static constexpr int SURVEYED_ROWS = 64;
    static constexpr int GATHERED_ROWS = EXCHANGE_MAX_ROWS + SURVEYED_ROWS;
    static constexpr int GATHERED_COLUMNS = 2 * EXCHANGE_MAX_COLUMNS;
    // Stores what was placed and ends the reading: none, "End of file" when the end marker was
    // missing (what was read stays), or "Not enough memory available" (the Working Copy is then
    // new and empty). What the sheet could not take is told in `leftOut` when given.
    message::Code finish(bool ended, LeftOut* leftOut);
    // Characters the sheet cannot hold that the reader wrote in their nearest form, for the report.
    void countChanged(int characters) { leftOut_.charactersChanged += characters; }
    // Cells whose contents lie hidden under a merged cell, which the reader leaves out.
    void countHidden(int cells) { leftOut_.hidden = std::min(leftOut_.hidden + cells, 1 << 24); }
    // The delimiter a CSV file was read with, for the report when it was told from the content
    // and is not a comma.
    void noteDelimiter(char delimiter, bool decimalComma) {
        leftOut_.delimiterGuessed = delimiter == ',' ? '\0' : delimiter;
        leftOut_.decimalComma = decimalComma;
    }
    // The lines a file says its table has (SYLK's bounds), which its cells need not reach: the
    // layout is told from them too.
    void noteRows(int gridRows) { extentRows_ = std::max(extentRows_, gridRows); }
    // Whether a datum at this place can be taken; one past the limits is counted as left out.
    bool accepts(int gridRow, int gridColumn);
    // The layout the table was placed with (after finish).
    const TableLayout& layout() const { return layout_; }

private:
    enum class Kind : std::uint8_t { Text, Number, Value, Field, KeptText };
    struct Datum {
        int row = 0;
        int column = 0;
        Kind kind = Kind::Text;
        std::string text;
        decimal::Decimal value;
    };
    // Stores everything placed; false when memory ran out.
    bool apply();
    void put(const Datum& datum, int gridRow, int gridColumn);
    void putText(int gridRow, int gridColumn, std::string_view typed);
    void putNumber(int gridRow, int gridColumn, std::string_view text);
    void putValue(int gridRow, int gridColumn, const decimal::Decimal& value);
    void putField(int gridRow, int gridColumn, std::string_view field);
    void putKeptText(int gridRow, int gridColumn, std::string_view text);
    TableLayout settleLayout() const;
    void placeGathered();

    model::Worksheet& sheet_;
    LeftOut leftOut_;
    int rows_ = 0;
    int columns_ = 0;
    std::array<std::string, model::MAX_ROWS + 1> rowHeadings_{};
    std::array<bool, model::MAX_ROWS + 1> rowHeadingSet_{};
    std::array<std::array<std::string, model::MAX_HEADING_LINES>, model::MAX_COLUMNS + 1> headingLines_{};
    std::array<bool, model::MAX_COLUMNS + 1> headingSet_{};
    std::vector<std::vector<decimal::Decimal>> values_;  // by column, then row
    bool gathering_ = false;
    LayoutChoice choice_;
    TableLayout layout_;
    std::vector<Datum> gathered_;
    std::vector<std::uint32_t> gatheredAt_;  // by grid place: 1 + its datum's index in gathered_, or 0
    void gather(Datum datum);
    int lastRow_ = 0;  // the farthest place any datum had in the file
    int lastColumn_ = 0;
    int extentRows_ = 0;
};

}  // namespace formats
