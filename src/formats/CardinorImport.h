#pragma once
// The reading loop of the Cardinor import: the forms that satisfy the Search Spec, one after
// another, each adding its values into the cells its Tabu Spec marks name.
#include <array>
#include <functional>
#include <string>

#include "decimal/Decimal.h"
#include "formats/CardinorFile.h"
#include "formats/CardinorSpecs.h"
#include "model/Worksheet.h"

namespace formats::cardinor {

struct ImportResult {
    int formsFound = 0;
    bool stopped = false;  // the user stopped the reading
    DataStatus status = DataStatus::Ok;
};

// `formFound` is told the running count after each form that satisfies the Search Spec, and
// answers false to stop the reading there; what was added so far stays.
ImportResult AddForms(const DataFile& file, const SearchSpec& search, const TabuSpec& tabu, model::Worksheet& sheet,
                      const std::array<std::string, 12>& months, const std::function<bool(int)>& formFound);

}  // namespace formats::cardinor
