// Get menu choice 3: figures from a data file of the OXU Cardinor filing program added into the
// Working Copy, through a Search Spec and a Tabu Spec typed on the form design.
#include <algorithm>

#include "console/KeyCodes.h"
#include "files/FileMenus.h"

namespace files {
namespace {

namespace attr = console::attr;
using message::Message;

constexpr int TITLE_RULE_ROW = 21;
constexpr int TITLE_ROW = 22;
constexpr int STATUS_ROW = 24;
constexpr int READING_ROW = 10;
constexpr int COUNT_ROW = 12;
// The help pages of the Search Spec and Tabu Spec; the form editor hands F1 back for this context.
constexpr int SPEC_HELP_CONTEXT = -1;

}  // namespace

// Fills bytes with the whole file. A file not found leads to another try after each diskette
// prompt until Esc; any other failure is reported at once. Esc returns false without a message, so
// the caller need only stop.
bool FileMenus::ReadDataFile(const std::string& name, std::vector<std::uint8_t>& bytes) {
    for (bool again = false;; again = true) {
        const message::FileState state = files_.ReadWhole(name, bytes);
        if (state == message::FileState::Ok) return true;
        if (state != message::FileState::NotFound) {
            Problem(state);
            return false;
        }
        if (screens_.AskForDiskette("Put data diskette in " + files_.DriveText(), again) == key::ESC) return false;
    }
}

// Gives indexes into design.fields, not the fields themselves. The position in the result matters
// too: entry i is field i + 1 of the form, which is how EditSpec reads the texts back.
std::vector<int> FileMenus::FieldsOnPage(const cardinor::FormDesign& design, int page) const {
    std::vector<int> fields;
    for (std::size_t f = 0; f < design.fields.size(); ++f)
        if (design.fields[f].page == page) fields.push_back(int(f));
    // The form layer numbers fields in reading order.
    std::stable_sort(fields.begin(), fields.end(), [&](int a, int b) {
        const auto& x = design.fields[std::size_t(a)];
        const auto& y = design.fields[std::size_t(b)];
        return x.line != y.line ? x.line < y.line : x.column < y.column;
    });
    return fields;
}

void FileMenus::DrawSpecPage(const cardinor::FormDesign& design, int page, const std::string& title,
                             const std::string& name, const std::vector<std::string>& fields) {
    forms_.ClearForm(attr::LABEL);
    for (const int f : FieldsOnPage(design, page)) {
        const cardinor::FieldDesign& field = design.fields[std::size_t(f)];
        if (field.line >= shell::FORM_ROWS) continue;
        forms_.FormGoto(field.column, field.line);
        forms_.FormWrite(attr::LABEL, field.name);
        std::string value = fields[std::size_t(f)];
        // Pads or cuts to the field's width, which counts as at least 1: at width 5, "AB" gets
        // three blanks and "ABCDEFG" becomes "ABCDE".
        value.resize(std::size_t(std::max(field.width, 1)), ' ');
        forms_.FormWrite(attr::FIELD, " " + value);
    }
    forms_.CentreLine(attr::LABEL, std::string(shell::FORM_COLUMNS, '-'), TITLE_RULE_ROW);
    forms_.CentreLine(attr::LABEL, title, TITLE_ROW);
    forms_.CentreLine(attr::LABEL, "", STATUS_ROW);
    forms_.FormGoto(0, STATUS_ROW);
    forms_.FormWrite(attr::LEGEND, name);
    const std::string pageText = "Page " + std::to_string(page);
    // Leaves the last column free: "Page 2" has six characters and starts at FORM_COLUMNS - 7, so
    // it ends at FORM_COLUMNS - 2.
    forms_.FormGoto(shell::FORM_COLUMNS - 1 - int(pageText.size()), STATUS_ROW);
    forms_.FormWrite(attr::LEGEND, pageText);
}

// Shows the form design page by page and gathers what is typed into fields, one text for each
// field of the design. A null tabu means a Search Spec, taken as typed; otherwise the texts must
// also parse into *tabu before F10 is accepted. False means Esc or the end of input, and fields
// may have changed by then.
bool FileMenus::EditSpec(const cardinor::DataFile& file, const std::string& name, const std::string& title,
                         std::vector<std::string>& fields, cardinor::TabuSpec* tabu) {
    const cardinor::FormDesign& design = file.Design();
    // A spec that was never stored or was cleared arrives empty; this gives it a blank text per
    // field, so that the indexes used below exist.
    fields.resize(design.fields.size());
    int page = 1;
    message::Code pending;
    while (true) {
        DrawSpecPage(design, page, title, name, fields);
        // Shown after the page is drawn, since drawing clears the form, and then forgotten so that
        // it appears once.
        if (pending) forms_.ShowMessage(pending, shell::MESSAGE_ROW);
        pending = {};
        const shell::FormEditResult result =
            forms_.EditForm(0, shell::FORM_ROWS, shell::FORM_COLUMNS, SPEC_HELP_CONTEXT, false);
        // The texts are read back before the key is looked at, because the next turn redraws the
        // page from fields; help or a page change would otherwise lose the typing.
        const std::vector<int> onPage = FieldsOnPage(design, page);
        for (std::size_t i = 0; i < onPage.size(); ++i)
            fields[std::size_t(onPage[i])] = forms_.ReadFieldText(int(i) + 1, true);  // fields count from 1
        // Without the test for ended input the loop would go on asking a terminal that is gone.
        if (result.key == key::ESC || console_.InputEnded()) return false;
        if (result.key == key::F1) {
            forms_.ShowHelpPages(SPEC_HELP_CONTEXT);
            continue;
        }
        if (result.key != key::F10) continue;
        // F10 accepts the spec only on the last page: a design of three pages takes three presses,
        // and a Tabu Spec that fails to parse starts again at page 1.
        if (page < design.Pages()) {
            ++page;
            continue;
        }
        if (tabu == nullptr) return true;
        pending = cardinor::ParseTabuSpec(fields, *tabu);
        if (!pending) return true;
        console_.Beep();
        page = 1;
    }
}

// Adds the matching forms to the sheet inside transferFile, with a running count on the screen.
// The outcome comes back through the captured result, since the inner function can return only a
// message code and always returns an empty one.
cardinor::ImportResult FileMenus::ReadForms(const cardinor::DataFile& file, const std::vector<std::string>& search,
                                            const cardinor::TabuSpec& tabu) {
    forms_.ClearForm(attr::FIELD);
    forms_.CentreLine(attr::WARNING, "R E A D I N G   F O R M S", READING_ROW);
    const auto showCount = [&](int found) {
        forms_.CentreLine(attr::WARNING, " Forms Found: " + std::to_string(found), COUNT_ROW);
    };
    showCount(0);
    // Keys typed ahead are dropped, so that an Esc pressed earlier does not stop the import.
    console_.FlushKeyboard();
    cardinor::ImportResult result;
    formulas_.transferFile([&](model::Worksheet& sheet) {
        result = cardinor::AddForms(file, cardinor::SearchSpec(search), tabu, sheet, months_, [&](int found) {
            showCount(found);
            // Each call takes at most one waiting key and never waits for one; keys other than Esc
            // are swallowed and reading goes on.
            if (!console_.KeyWaiting() || console_.ReadKey() != key::ESC) return true;
            console_.Beep();
            return false;
        });
        return message::Code();
    });
    return result;
}

// The specs go back into the file for the next import. The file is replaced whole, so that it is
// never left half written, and only once every slot the specs take is known to be free.
bool FileMenus::StoreSpecs(const std::string& name, cardinor::DataFile& file, const std::vector<std::string>& search,
                           const std::vector<std::string>* tabuMarks) {
    // WriteSpec changes only the copy in memory; the file on disk is untouched until ReplaceWhole,
    // so a spec that does not fit leaves it as it was.
    cardinor::DataStatus stored = file.WriteSpec(cardinor::Spec::Search, search);
    // A null tabuMarks leaves the Tabu Spec already in the file alone and stores just the Search
    // Spec.
    if (stored == cardinor::DataStatus::Ok && tabuMarks != nullptr)
        stored = file.WriteSpec(cardinor::Spec::Tabu, *tabuMarks);
    if (stored != cardinor::DataStatus::Ok) {
        Problem(stored == cardinor::DataStatus::MaximumSize ? Message::FileMaximumSize : Message::NotACardinorFile);
        return false;
    }
    if (const message::FileState state = files_.ReplaceWhole(name, file.Bytes()); state != message::FileState::Ok) {
        Problem(state);
        return false;
    }
    return true;
}

void FileMenus::ImportCardinor(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    if (!ReadDataFile(name, bytes)) return;
    cardinor::DataFile file;
    if (cardinor::DataFile::Open(std::move(bytes), file) != cardinor::DataStatus::Ok)
        return Problem(Message::NotACardinorFile);
    // A stored form that cannot be read is typed afresh.
    std::vector<std::string> search, tabuMarks;
    if (file.ReadSpec(cardinor::Spec::Search, search) != cardinor::DataStatus::Ok) search.clear();
    if (file.ReadSpec(cardinor::Spec::Tabu, tabuMarks) != cardinor::DataStatus::Ok) tabuMarks.clear();
    cardinor::TabuSpec tabu;
    // Esc here ends the import before anything has been written to the file or added to the sheet.
    if (!EditSpec(file, name, "Search Spec", search, nullptr)) return;
    // A Search Spec accepted with F10 is kept even when the Tabu Spec is then left with Esc.
    const bool tabuAccepted = EditSpec(file, name, "Tabu Spec", tabuMarks, &tabu);
    // The order of the two tests matters: StoreSpecs has to run before tabuAccepted is looked at,
    // or Esc at the Tabu Spec would lose the Search Spec. A failure to store also stops here,
    // before any figures reach the Working Copy.
    if (!StoreSpecs(name, file, search, tabuAccepted ? &tabuMarks : nullptr) || !tabuAccepted) return;
    const cardinor::ImportResult result = ReadForms(file, search, tabu);
    // These are set whatever the status of the result, so an import cut short by Esc or by an
    // error is still followed up as a change to the sheet.
    shell_.EditAfterGet = true;
    shell_.ValuesAdded = true;
    shell_.MenuChange = "import";
    if (result.status != cardinor::DataStatus::Ok) Problem(Message::NotACardinorFile);
}

}  // namespace files
