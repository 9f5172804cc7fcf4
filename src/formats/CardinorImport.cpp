/*
 * Adds values from the chosen forms into the cells of the worksheet. AddForms takes its candidates
 * from the file's index or from the whole form chain, puts each through the Search Spec and hands
 * the fields of those that pass to a FormAdder. That works out the target cells from the Tabu
 * Spec, with LineLookup turning texts into row and column numbers, where 0 stands for no line.
 * Lookups are kept for the whole run, so headings must not change while forms are being added.
 */
#include "formats/CardinorImport.h"

#include <unordered_map>
#include <vector>

#include "decimal/NumberFormat.h"
#include "formats/HeadingMatch.h"

namespace formats::cardinor {
namespace {

// Counted before blanks are trimmed, so leading blanks in a value field use up part of it.
constexpr std::size_t VALUE_CHARACTERS = 25;

// A field's name as a heading: without a trailing ":".
std::string HeadingOfField(const FieldDesign& field) {
    std::string name(model::Trim(field.name));
    // One colon goes, and the second trim takes blanks that stood before it: "Amount :" gives
    // "Amount".
    if (!name.empty() && name.back() == ':') name.pop_back();
    return std::string(model::Trim(name));
}

// The rows or the columns headings name, each text looked up once: headings do not change while
// values are added, and many forms name the same rows and columns.
class LineLookup {
public:
    LineLookup(model::Worksheet& sheet, bool rows) : sheet_(sheet), rows_(rows) {}

    int Named(std::string_view name) {
        // A text that names no line is kept as 0, so it is not searched for again either.
        const auto [entry, added] = found_.try_emplace(std::string(name), 0);
        if (added) entry->second = rows_ ? RowNamed(sheet_, name) : ColumnNamed(sheet_, name);
        return entry->second;
    }

    // The line a form's field names: its content, or the first written form of its date part that
    // names exactly one.
    int NamedBy(std::string_view content, DatePart part, const std::array<std::string, 12>& months) {
        if (part == DatePart::None) return Named(model::Trim(content));
        for (const std::string& form : DatePartForms(content, part, months))
            if (const int line = Named(form); line != 0) return line;
        return 0;
    }

private:
    model::Worksheet& sheet_;
    bool rows_;
    std::unordered_map<std::string, int> found_;
};

// A row or column of 0, or a value field of -1, means that nothing is added for this target.
struct Target {
    int row = 0;
    int column = 0;
    int valueField = -1;
};

// Keeps references to the spec, the sheet and the month names, which must outlive it; the file is
// used in the constructor only.
class FormAdder {
public:
    FormAdder(const DataFile& file, const TabuSpec& tabu, model::Worksheet& sheet,
              const std::array<std::string, 12>& months)
        : tabu_(tabu), sheet_(sheet), months_(months), rows_(sheet, true), columns_(sheet, false) {
        // The rows and columns of RV and CV fields are looked up once.
        for (const int field : tabu.rowValueFields)
            rowValueRows_.push_back(RowNamed(sheet, HeadingOfField(file.Design().fields[std::size_t(field)])));
        for (const int field : tabu.columnValueFields)
            columnValueColumns_.push_back(ColumnNamed(sheet, HeadingOfField(file.Design().fields[std::size_t(field)])));
    }

    void Add(const std::vector<std::string>& fields) {
        for (const Target& target : Targets(fields)) {
            // A form that names no line is passed over without an error, though AddForms has
            // already counted it as found.
            if (target.row == 0 || target.column == 0 || target.valueField < 0) continue;
            const std::string& text = fields[std::size_t(target.valueField)];
            const decimal::Decimal value = decimal::parseDecimal(model::Trim(text.substr(0, VALUE_CHARACTERS)));
            if (value.isError() || value.isBlank()) continue;
            sheet_.addToCell(target.row, target.column, value);
        }
    }

private:
    // Each RV field gives a target of its own, its row fixed by the field's name and its column
    // taken from the form's content; CV swaps the two. The V field is used only when there are
    // neither.
    std::vector<Target> Targets(const std::vector<std::string>& fields) {
        const int row =
            tabu_.rowField < 0 ? 0 : rows_.NamedBy(fields[std::size_t(tabu_.rowField)], tabu_.rowPart, months_);
        const int column = tabu_.columnField < 0
                               ? 0
                               : columns_.NamedBy(fields[std::size_t(tabu_.columnField)], tabu_.columnPart, months_);
        std::vector<Target> targets;
        for (std::size_t i = 0; i < tabu_.rowValueFields.size(); ++i)
            targets.push_back({rowValueRows_[i], column, tabu_.rowValueFields[i]});
        for (std::size_t i = 0; i < tabu_.columnValueFields.size(); ++i)
            targets.push_back({row, columnValueColumns_[i], tabu_.columnValueFields[i]});
        if (targets.empty()) targets.push_back({row, column, tabu_.valueField});
        return targets;
    }

    const TabuSpec& tabu_;
    model::Worksheet& sheet_;
    const std::array<std::string, 12>& months_;
    LineLookup rows_;
    LineLookup columns_;
    // Runs parallel to the spec's rowValueFields: Targets reads both with the same index.
    std::vector<int> rowValueRows_;
    std::vector<int> columnValueColumns_;
};

}  // namespace

ImportResult AddForms(const DataFile& file, const SearchSpec& search, const TabuSpec& tabu, model::Worksheet& sheet,
                      const std::array<std::string, 12>& months, const std::function<bool(int)>& formFound) {
    ImportResult result;
    std::vector<std::uint16_t> forms;
    // A key covers 8 characters of one field, so it only narrows the choice: "JOHNSON & CO" and
    // "JOHNSON & SON" share the key "JOHNSON ". Every candidate therefore still goes through
    // Matches below.
    const auto key = search.IndexKeyFor(file.Design().indexedField);
    result.status = key ? file.IndexLookup(*key, forms) : file.Forms(forms);
    if (result.status != DataStatus::Ok) return result;
    // Headings are looked up among all the rows and columns, not only those of a view being shown.
    const int shownView = sheet.currentView;
    if (shownView != 0) sheet.rebuildDisplayOrder(0);
    FormAdder adder(file, tabu, sheet, months);
    decimal::DecimalStack stack;
    std::vector<std::string> fields;
    for (const std::uint16_t form : forms) {
        // Leaves the loop, not the function, so that the shown view is restored below; values
        // already added stay in the sheet.
        if ((result.status = file.FormFields(form, fields)) != DataStatus::Ok) break;
        if (!search.Matches(fields, stack)) continue;
        ++result.formsFound;
        adder.Add(fields);
        if (formFound && !formFound(result.formsFound)) {
            result.stopped = true;
            break;
        }
    }
    if (shownView != 0) sheet.rebuildDisplayOrder(shownView);
    return result;
}

}  // namespace formats::cardinor
