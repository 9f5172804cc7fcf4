/*
 * Plays key scripts on a small sheet to test solving for a target: a formula cell is given a
 * wanted value, a second place is chosen, and the value there is changed until the formula reaches
 * the target. The sheet is filled directly, Edit then plays the keys, and the checks read cells,
 * the message line and the editor's state. Both the refusals and the solved cases look at what is
 * left behind once the mode has ended.
 */
#include <gtest/gtest.h>

#include "support/EditedSheet.h"
#include "support/ScreenText.h"

namespace {

using decimal::parseDecimal;
using testing_support::EditedSheet;

// Price, units and the revenue they make; a row the revenue does not read.
struct Revenue : testing::Test, EditedSheet {
    Revenue() { Build(*this); }
    // Static, so that the refusal table, which runs without this fixture, can fill a plain
    // EditedSheet with the same rows.
    static void Build(EditedSheet& sheet) {
        sheet.Rows({"Price", "Units", "Revenue", "Other"});
        sheet.Columns({"Jan"});
        sheet.Values(1, {"12.5"});
        sheet.Values(2, {"10"});
        sheet.Values(4, {"7"});
        // With Price 12.5 and Units 10 this makes 125, so a revenue of 500 needs 500 / 12.5 = 40
        // units.
        sheet.RowFormula(3, "Price * Units");
    }
    // Both halves count: a mode that ended but left automatic recalculation off would leave later
    // edits uncalculated.
    bool TargetModeOver() { return !run.program->DesignEditor()->targetMode().active() && Sheet().autoRecalc; }
};

TEST_F(Revenue, TheRevenueIsReachedByChangingTheUnits) {
    // Two Downs reach Revenue, the cell given the target; the Up after it moves to Units, the
    // value to solve for.
    Edit("Down Down Shift-F4 F6 \"500\" F10 Up F10");
    EXPECT_EQ(Cell(2, 1), parseDecimal("40"));
    EXPECT_EQ(Cell(3, 1), parseDecimal("500"));
    EXPECT_TRUE(TargetModeOver());
    EXPECT_TRUE(Sheet().unsavedChanges);
    EXPECT_EQ(testing_support::Shown(run.Row(2), 0, 16), "Units        40 ");
}

// (When the keys run out the program backs out with Esc, which ends target mode.)
TEST_F(Revenue, ThePromptsStandUntilTheModeEnds) {
    Edit("Down Down Shift-F4 Up Down");
    EXPECT_EQ(Message(), "Type a target value, then press F10");
}

TEST_F(Revenue, AfterTheTargetTheValueToSolveForIsAskedFor) {
    Edit("Down Down Shift-F4 F6 \"500\" F10 Up");
    EXPECT_EQ(Message(), "Move to the value to solve for, then press F10");
}

TEST_F(Revenue, AKeyDuringSolvingStopsItAndIsDiscarded) {
    run.terminal->setTypedAhead(true);  // the keys after F10 are waiting while it solves
    Edit("Down Down Shift-F4 F6 \"500\" F10 Up F10 \"9\"");
    EXPECT_EQ(Cell(2, 1), parseDecimal("0"));  // stopped after the first trial, at 0
    // The "9" waiting behind F10 would show up here if it were taken as typing.
    EXPECT_EQ(run.program->DesignEditor()->editLine(), "0");
    EXPECT_TRUE(TargetModeOver());
}

TEST(TargetRefusals, EndTargetModeWithTheSettingBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"Shift-F4 F10", "Target does not work on this value"},
        {"Down Down Shift-F4 F6 \"500\" F10 F10", "Target cannot solve for this value"},
        {"Down Down Shift-F4 F6 \"500\" F10 Left F10", "Target cannot solve for this value"},
        {"Down Down Shift-F4 F6 \"500\" F10 Tab Tab F10", "Not related to target cell"},
        {"Down Down Shift-F4 F6 \"500\" F10 Down F10", "Not related to target cell"},
        {"Down Down Shift-F4 F6 \"500\" F10 Shift-F9 F10", "Target cannot solve for this value"},
        {"Down Down Shift-F4 F6 \"500\" F10 Shift-F9 Down F10", "Not related to target cell"},
        {"Down Down Shift-F4 Esc", ""},
        {"Down Down Shift-F4 F6 \"500\" F10 Esc", ""},
        {"Down Down Shift-F4 Shift-F4", ""},
        {"Down Down Shift-F4 F5", ""},
    };
    for (const auto& [keys, shown] : cases) {
        EditedSheet sheet;
        Revenue::Build(sheet);
        sheet.Edit(keys);
        EXPECT_EQ(sheet.Message(), shown) << keys;
        EXPECT_FALSE(sheet.run.program->DesignEditor()->targetMode().active()) << keys;
        EXPECT_TRUE(sheet.Sheet().autoRecalc) << keys;
        // Units and the unrelated row keep what Build gave them, so no trial value is left behind
        // by a refused or abandoned target.
        EXPECT_EQ(sheet.Cell(2, 1), parseDecimal("10")) << keys;
        EXPECT_EQ(sheet.Cell(4, 1), parseDecimal("7")) << keys;
    }
}

TEST(TargetSolving, AVariableWithoutPlacesGetsTheFormatOfItsArgument) {
    EditedSheet sheet;
    sheet.Rows({"Payment"});
    sheet.Columns({"1", "2", "3"});
    sheet.Sheet().variableCount = 3;
    const char* names[] = {"Loan", "Years", "Rate"};
    const char* values[] = {"1000", "3", "10"};
    for (int v = 1; v <= 3; ++v) {
        // Variables count from 1 and the two arrays from 0, hence v - 1.
        sheet.Sheet().variables[std::size_t(v)].name = sheet.Text().store(names[v - 1]);
        sheet.Sheet().variables[std::size_t(v)].value = parseDecimal(values[v - 1]);
    }
    sheet.Sheet().variables[3].format = 0x41;  // 10.0%
    sheet.RowFormula(1, "@Payment on Loan over Years at Rate");
    // Ask for a payment of 500 and solve for the loan.
    sheet.Edit("Shift-F4 F6 \"500\" F10 Shift-F9 Down F10");
    // Only variable 3 was given a format above, so the one found on the loan was set while the
    // keys were played.
    EXPECT_EQ(sheet.Sheet().variables[1].format, 162);
    EXPECT_EQ(decimal::formatValue(sheet.Cell(1, 1), 0x02, 10), "   500.00 ");
    // The yearly payment on 1 over 3 years at 10% is 0.1 / (1 - 1.1^-3) = 0.402115.
    EXPECT_EQ(decimal::formatValue(sheet.Sheet().variables[1].value, 0x02, 10), "  1243.43 ");  // 500 / 0.402115
}

}  // namespace
