// With automatic recalculation on, what the screen shows after a change is what a forced
// recalculation (F5) would show; and a mode that changed nothing leaves no step to undo.
#include <gtest/gtest.h>

#include "formats/Blocks.h"
#include "formats/SpreadsheetFile.h"
#include "support/EditedSheet.h"

namespace {

using decimal::parseDecimal;
using testing_support::EditedSheet;

// Sales with a formula row reading it; a comment typed over the start of the Sales row covers
// more of its cells when the columns become narrower.
struct CommentOverFormulaInput : testing::Test, EditedSheet {
    CommentOverFormulaInput() {
        Rows({"Sales", "Profit"});
        Columns({"Jan", "Feb", "Mar", "Apr"});
        Values(1, {"", "", "10", "4"});
        RowFormula(2, "Sales * 2");
    }
    // The values of the Profit row as the sheet holds them after the keys, and after a forced
    // recalculation of the same sheet.
    std::pair<std::string, std::string> ProfitThenAfterF5(const std::string& keys) {
        Edit(keys);
        const std::string shown = ProfitRow();
        run.program->FormulaLayer()->recalculate(true, false);
        return {shown, ProfitRow()};
    }
    std::string ProfitRow() {
        std::string text;
        for (int c = 1; c <= 4; ++c) text += decimal::plainText(Cell(2, c)) + ";";
        return text;
    }
};

TEST_F(CommentOverFormulaInput, ANarrowerMinimumWidthBlanksTheCoveredCellAndWhatReadsIt) {
    // Twelve characters cover two columns 7 wide and three columns 5 wide.
    const auto [shown, afterF5] = ProfitThenAfterF5("F6 \"twelve chars\" Enter Shift-F2 Up Up Up Up \"5\" Right Esc");
    EXPECT_TRUE(Cell(1, 3).isBlank()) << "the comment now covers Mar";
    EXPECT_EQ(afterF5, ";;;8;");
    EXPECT_EQ(shown, afterF5);
}

TEST_F(CommentOverFormulaInput, ShowingAViewThatMovesTheCommentOverACellRecalculates) {
    // Without Feb, Mar is the second column the comment reaches.
    model::ViewRecord& view = Sheet().views[1];
    view.setName("NoFeb");
    view.setColumnMark(2, model::MARK_EXCLUDED);
    Sheet().viewCount = 1;
    const auto [shown, afterF5] = ProfitThenAfterF5("F6 \"twelve chars\" Enter F3 \"s\" \"NoFeb\" Enter");
    EXPECT_TRUE(Cell(1, 3).isBlank()) << "the comment covers Mar in the view";
    EXPECT_EQ(afterF5, ";;;8;");
    EXPECT_EQ(shown, afterF5);
}

// A small revenue sheet whose value is changed before target mode is started and left.
struct TargetLeftAtOnce : testing::Test, EditedSheet {
    TargetLeftAtOnce() {
        Rows({"Price", "Units", "Revenue"});
        Columns({"Jan"});
        Values(1, {"12.5"});
        Values(2, {"10"});
        RowFormula(3, "Price * Units");
    }
};

TEST_F(TargetLeftAtOnce, LeavesNoStepAndKeepsTheSettingOutOfTheSheet) {
    Edit("F6 \"20\" Enter Down Shift-F4 Esc Ctrl-Z");
    EXPECT_EQ(Message(), "Undone: value at R 1 C 1");
    EXPECT_EQ(Cell(1, 1), parseDecimal("12.5"));
    EXPECT_EQ(Cell(3, 1), parseDecimal("125"));
}

}  // namespace
