// The sample spreadsheets shipped with the program: each is got through the Get menu and shown in
// Design/Edit with its formulas computed.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

struct SampleSheet : testing::Test {
    testing_support::ScriptedRun run;
    // Getting a spreadsheet goes on into Design/Edit.
    void Open(const std::string& name) {
        run.Play("\"2\" Enter \"1\" Tab \"" + std::string(TABU_SAMPLES_DIR) + name + "\" Enter");
    }
};

TEST_F(SampleSheet, BudgetComputesProfitGrowthAndTotals) {
    Open("BUDGET.TAB");
    EXPECT_EQ(run.Text(0), "Headings   Jan  \xB3  Feb  \xB3  Mar  \xB3  Apr  \xB3 Total \xB3");
    EXPECT_EQ(run.Text(1), "Sales     1,200 \xB3 1,350 \xB3 1,280 \xB3 1,410 \xB3 5,240 \xB3");
    EXPECT_EQ(run.Text(3), "Profit      400 \xB3   510 \xB3   370 \xB3   505 \xB3 1,785 \xB3");
    EXPECT_EQ(run.Text(4), "Growth    1,000 \xB3 1,050 \xB3 1,103 \xB3 1,158 \xB3 4,310 \xB3");
}

TEST_F(SampleSheet, LoanPaysOffInSixMonths) {
    Open("LOAN.TAB");
    EXPECT_EQ(run.Text(1), "Payment        863 \xB3   863 \xB3   863 \xB3   863 \xB3   863 \xB3   863 \xB3");
    EXPECT_EQ(run.Text(2), "Paid so far    863 \xB3 1,725 \xB3 2,588 \xB3 3,451 \xB3 4,314 \xB3 5,176 \xB3");
}

TEST_F(SampleSheet, RegionsTotalTheOutline) {
    Open("REGIONS.TAB");
    EXPECT_EQ(run.Text(1), "Sales           \xB3       \xB3       \xB3       \xB3       \xB3");
    EXPECT_EQ(run.Text(4), "  Total     510 \xB3   510 \xB3   550 \xB3   610 \xB3 2,180 \xB3");
    EXPECT_EQ(run.Text(6), "Profit      110 \xB3   100 \xB3   130 \xB3   180 \xB3   520 \xB3");
}

TEST_F(SampleSheet, OrdersAreFilledInFromTheSampleDataFile) {
    // The import stores its specs in the data file: it works on copies in a folder of its own.
    testing_support::TempDir dir;
    for (const char* name : {"SALES.DAT", "ORDERS.TAB"})
        std::filesystem::copy_file(std::string(TABU_SAMPLES_DIR) + name, dir / name);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    run.Play(
        "\"2\" Enter \"1\" Tab \"ORDERS.TAB\" Enter "
        "Esc \"2\" Enter \"3\" Tab \"SALES.DAT\" Enter F10 \"R\" Tab \"C\" Tab \"V\" F10");
    std::filesystem::current_path(before);
    EXPECT_EQ(run.Text(0), "Headings Widgets \xB3Gadgets \xB3Sprockets \xB3  All  \xB3");
    EXPECT_EQ(run.Text(1), "Boston       100 \xB3     75 \xB3       45 \xB3   220 \xB3");
    EXPECT_EQ(run.Text(2), "Chicago       60 \xB3    251 \xB3          \xB3   311 \xB3");
    EXPECT_EQ(run.Text(4), "Total        480 \xB3    326 \xB3       45 \xB3   851 \xB3");
}

}  // namespace
