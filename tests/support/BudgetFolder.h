#pragma once
// A folder of a test's own holding a copy of the BUDGET sample and a state folder for recovery
// copies, for the tests that change the sheet and end the program.
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempDir.h"

namespace testing_support {

struct BudgetFolder {
    TempDir dir;
    std::string state = dir / "state";
    std::string budget = dir / "BUDGET.TAB";

    BudgetFolder() {
        std::ifstream sample(std::string(TABU_SAMPLES_DIR) + "BUDGET.TAB", std::ios::binary);
        dir.write("BUDGET.TAB", {std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>()});
    }
};

}  // namespace testing_support
