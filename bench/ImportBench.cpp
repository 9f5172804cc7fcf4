// The Cardinor import: 10,000 forms of a data file added into a full sheet of 255 rows by 70
// columns, every form naming its row and column by heading. Reported as forms per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/Program.h"
#include "decimal/NumberFormat.h"
#include "formats/CardinorImport.h"
#include "platform/VirtualTerminal.h"

namespace {

using namespace formats::cardinor;

// Builds a data file of this many forms and a sheet with a heading for every city and product they
// name, then times two passes over the forms. One adds them into the sheet through AddForms; the
// other only fetches their fields, which shows how much of the first is reading. ImportSheet
// prepares both before the timed loops.
constexpr int FORMS = 10000;

struct ImportSheet {
    platform::VirtualTerminal terminal;
    app::Program program{terminal};
    DataFile file;

    ImportSheet() {
        program.StartUp();
        model::Worksheet& sheet = program.WorkingCopyForTests()->sheet;
        sheet.growTo(model::MAX_ROWS, model::MAX_COLUMNS, model::GrowPlace::CellArea);
        for (int r = 1; r <= model::MAX_ROWS; ++r) sheet.storeRowHeading(r, "City " + std::to_string(r));
        for (int c = 1; c <= model::MAX_COLUMNS; ++c)
            sheet.storeColumnHeadings(c, {"Product " + std::to_string(c), "", ""});
        FormDesign design;
        // The order here is also the order of the values in each form below and of the "R", "C",
        // "V" entries: row, column, value.
        design.fields = {{"City:", 1, 2, 2, 14}, {"Product:", 1, 3, 2, 14}, {"Amount:", 1, 4, 2, 10}};
        design.indexedField = 0;
        std::vector<std::vector<std::string>> forms;
        // Form 300 is "City 46", "Product 21", "300.25". The remainder plus 1 keeps names within
        // the headings stored above; a city and product pair returns after 3570 forms, so cells
        // receive two or three forms a round.
        for (int i = 0; i < FORMS; ++i)
            forms.push_back({"City " + std::to_string(i % model::MAX_ROWS + 1),
                             "Product " + std::to_string(i % model::MAX_COLUMNS + 1), std::to_string(i % 977) + ".25"});
        DataFile::Open(BuildDataFile(design, forms), file);
    }
};

void BM_ImportTenThousandForms(benchmark::State& state) {
    ImportSheet import;
    TabuSpec tabu;
    ParseTabuSpec({"R", "C", "V"}, tabu);
    const SearchSpec search({"", "", ""});
    const std::array<std::string, 12>& months = import.program.Tables().months;
    for (auto _ : state) {
        // Nothing clears the sheet between rounds: each adds the same forms into what the last one
        // left.
        const ImportResult result =
            AddForms(import.file, search, tabu, import.program.WorkingCopyForTests()->sheet, months, {});
        benchmark::DoNotOptimize(result.formsFound);
    }
    state.SetItemsProcessed(state.iterations() * FORMS);
}
BENCHMARK(BM_ImportTenThousandForms)->Unit(benchmark::kMillisecond);

// Reading the data file alone, for comparison: every form's fields, no lookups and no adding.
void BM_ReadTenThousandForms(benchmark::State& state) {
    ImportSheet import;
    // Form numbers are held in sixteen bits, so FORMS must stay below 65,536. Both vectors live
    // outside the loop so their storage can be reused.
    std::vector<std::uint16_t> forms;
    std::vector<std::string> fields;
    for (auto _ : state) {
        import.file.Forms(forms);
        for (const std::uint16_t form : forms) import.file.FormFields(form, fields);
        benchmark::DoNotOptimize(fields.data());
    }
    state.SetItemsProcessed(state.iterations() * FORMS);
}
BENCHMARK(BM_ReadTenThousandForms)->Unit(benchmark::kMillisecond);

}  // namespace
