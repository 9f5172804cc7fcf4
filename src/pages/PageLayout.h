#pragma once
// Printing's pages: the spreadsheet (or the view shown) split down by the page length and
// across by the page width, each page framed by its headings and number, with the formulas and
// the variables when asked for.
#include <string>
#include <string_view>
#include <vector>

#include "message/Messages.h"
#include "model/Worksheet.h"

namespace pages {

inline constexpr int MAX_PAGE_WIDTH = 240;

// Printer control codes: each number from 1 to 255 in the text is one byte; 0 and larger
// numbers are dropped ("27,15" is the two bytes 27 and 15).
std::string ControlCodeBytes(std::string_view text);

// The options as one printing run takes them.
struct PageSettings {
    std::vector<std::string> headings;  // the page heading lines that are not empty
    bool formulas = false;
    bool variables = false;
    bool pageNumbers = true;
    int linesPerPage = 66;  // 0: one continuous page
    int pageWidth = 80;
};

struct Page {
    int rowPage = 1;
    int columnBlock = 1;
    std::vector<std::string> lines;  // without line ends, in code page 437
};

class PageLayout {
public:
    // The sheet printed in an order of its own (a view), the sheet left as it is shown: the
    // values a comment lies over in that order print blank, as the screen would show them.
    PageLayout(const model::Worksheet& sheet, const PageSettings& settings, const model::DisplayOrder& order);
    // In the order the screen shows now.
    PageLayout(const model::Worksheet& sheet, const PageSettings& settings)
        : PageLayout(sheet, settings, sheet.order) {}

    // Why the settings cannot print this sheet, with the number of the option's field; no
    // message when they can.
    struct Refusal {
        message::Code message{};
        int field = 0;
    };
    Refusal Check() const;
    std::vector<Page> Pages() const;

private:
    struct RowRange {
        int first = 1;  // display positions
        int last = 0;
        int topLess = 0;  // margin lines given up so that the last rows fit
        int afterHeadingsLess = 0;
        int bottomLess = 0;
    };
    struct ColumnBlock {
        int first = 1;
        int last = 0;
    };
    struct VariablesBlock {
        int columns = 0;
        int lines = 0;
        int width = 0;
    };

    int Row(int position) const { return order_.rowAt[std::size_t(position)]; }
    int Column(int position) const { return order_.columnAt[std::size_t(position)]; }
    int RowHeight(int position) const;
    int ColumnWidth(int position) const;  // its text; one blank follows it
    int HeadingWidth() const;
    int StripWidth() const;
    int StripLines() const;
    int VariableCount() const;
    struct NameAndValue {
        int name = 0;
        int value = 0;
    };
    std::string VariableValue(int variable) const;
    NameAndValue VariableWidths(int first, int last) const;
    VariablesBlock LayOutVariables() const;
    int FixedLines() const;
    std::vector<RowRange> RowRanges() const;
    RowRange NextRange(int first) const;
    std::vector<ColumnBlock> ColumnBlocks() const;
    int BlockEnd(int first) const;
    bool GroupCutAt(int last, int first) const;

    Page Compose(const RowRange& rows, const ColumnBlock& block, bool oneBlock, int rowPage, int blockNumber) const;
    std::string Margin(const ColumnBlock& block, bool oneBlock) const;
    std::vector<std::string> VariableLines() const;
    std::vector<std::string> FormulaStripLines(const ColumnBlock& block) const;
    std::vector<std::string> ColumnHeadingLines(const ColumnBlock& block) const;
    std::string RuleLine(const ColumnBlock& block, char fill, bool underHeadings) const;
    std::vector<std::string> RowLines(int position, const ColumnBlock& block) const;
    bool ColumnIsEmpty(int column) const;
    decimal::Decimal Cell(int row, int column) const;
    std::string FormulaPart(model::TextRef formula, int line, int width) const;

    const model::Worksheet& sheet_;
    model::DisplayOrder order_;
    PageSettings settings_;
    // Each column's values and whether it is empty, read once: a page reads them many times.
    std::vector<std::vector<decimal::Decimal>> values_;
    std::vector<bool> empty_;
    VariablesBlock variables_;  // laid out once for every page
};

}  // namespace pages
