/*
 * Runs the tabuconv command from its arguments to an exit status. RunConverter builds a
 * CommandLine whose run parses the arguments into Settings, settles the kinds of the files, reads
 * the input into a Converter, applies the what-if options and then writes a converted file, a
 * chart or nothing. Later stages rely on earlier ones, which fill the Settings and the Converter
 * that the methods share. Helpers report a problem through ConverterIo and return false, and their
 * callers turn that into a status.
 */
#include "convert/CommandLine.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "charset/CodePage437.h"
#include "chart/Chart.h"
#include "convert/Converter.h"
#include "convert/WhatIf.h"
#include "platform/FileSystem.h"
#include "formats/FileKind.h"
#include "formats/FileKinds.h"
#include "formats/FileStates.h"

namespace convert {
namespace {

constexpr std::string_view PROGRAM = "tabuconv";
constexpr std::string_view STANDARD_STREAM = "-";
// No sheet comes from more: the largest workbook the reader takes (a CSV of the full sheet is
// a hundred times smaller).
constexpr std::size_t LARGEST_INPUT = std::size_t(256) << 20;

// usage() prints the first two lines by index and answer() prints the whole table, so the two
// command forms must stay at the top.
constexpr const char* USAGE_TEXT[] = {
    "usage: tabuconv [options] IN OUT",
    "       tabuconv --check IN",
    "Converts between spreadsheet (.tab), DIF (.dif), SYLK (.slk), CSV (.csv), XLSX (.xlsx) and ODS",
    "(.ods) files: a workbook is written with its headings, values in their formats, column widths",
    "and cell formulas, and read as the values and texts of its first sheet. \"-\" is standard input",
    "or output. A spreadsheet's formulas are computed before it is written.",
    "  --from KIND, --to KIND  tab, dif, slk, csv, xlsx or ods, where a name's extension does not say it",
    "                          (a file read without either is told by its content)",
    "  --delimiter C           the character between CSV fields (\",\" unless given; \"tab\" for a tab)",
    "  --values-only           CSV: the values alone, without heading lines and row headings",
    "  --heading-lines N       in: the first N lines (0 to 3) are column headings, not what is guessed",
    "  --row-headings yes|no   in: whether the first column holds row headings, not what is guessed",
    "  --formatted             CSV out: numbers as the screen shows them, not with every digit",
    "  --formulas              CSV out: each row's formula in a last column, each column's in a last line",
    "  --values                XLSX and ODS out: the values formulas computed, without cell formulas",
    "  --sheet NAME|NUMBER     XLSX and ODS in: the sheet read, by its name or number (else the first)",
    "  --check                 only read, compile and recalculate; exit 3 when a formula is wrong",
    "  --chart HEADING         OUT is an SVG chart of the row or column (a group heading: its rows)",
    "  --lines                 the chart as lines, not bars",
    "  --set PLACE=VALUE       a typed value or a variable set before the sheet is recalculated:",
    "                          --set \"Sales IN Jan=1500\" --set \"Growth rate=8%\" (repeatable)",
    "  --target PLACE=VALUE --by PLACE",
    "                          the input (a typed value or a variable) that makes the cell reach the",
    "                          value, found as Design/Edit's target does; exit 4 when none is found",
    "  --print PLACE           the value of a place on standard output, as the screen shows it",
    "                          (repeatable; OUT may then be left out); --raw: every digit, no marks",
    "  --help, --version       this text, or the version, on standard output",
    "Exit status: 0 done, 1 a file could not be read or written or a place set, 2 usage, 3 a formula",
    "is wrong (--check), 4 no solution (--target).",
};

// parse fills this from the arguments alone; settle and settleInputKind then complete from and to.
// An empty from after settle means that neither --from nor the name told the kind. An empty to is
// normal for a chart, for --check and for printing alone.
struct Settings {
    std::vector<std::string> names;
    std::optional<Format> from;
    bool fromGiven = false;  // by --from, rather than by the name or the content
    std::optional<Format> to;
    formats::CsvOptions csv;
    bool check = false;
    bool help = false;
    bool version = false;
    bool valuesInWorkbook = false;                          // --values: a workbook without cell formulas
    std::vector<std::pair<std::string, std::string>> sets;  // --set: place, value
    std::optional<std::pair<std::string, std::string>> target;
    std::string by;
    std::vector<std::string> prints;
    bool raw = false;
    std::string chart;  // --chart: the heading of the line charted into OUT
    bool chartLines = false;
};

// "PLACE=VALUE", split at its last "=" (a heading may hold one, a value never does).
bool PlaceAndValue(const std::string& text, std::pair<std::string, std::string>& pair) {
    // "A=B IN Jan=1500" gives the place "A=B IN Jan" and the value 1500. A missing "=" or an empty
    // side is refused and leaves pair untouched.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) return false;
    pair = {text.substr(0, equals), text.substr(equals + 1)};
    return true;
}

// The text after an option's name: "--to=csv", or the next argument in "--to csv".
bool OptionValue(const std::vector<std::string>& arguments, std::size_t& at, std::string_view name,
                 std::string& value) {
    const std::string_view argument = arguments[at];
    if (!argument.starts_with(name)) return false;
    // The rest after the name decides: "=csv" gives csv, nothing means that the value is the next
    // argument, and other text means a different option, so "--charts" is not taken for "--chart".
    const std::string_view rest = argument.substr(name.size());
    if (rest.starts_with("=")) {
        value = rest.substr(1);
        return true;
    }
    // An option at the very end without its value also returns false; parseArgument then finds no
    // match and calls it an unknown option.
    if (!rest.empty() || at + 1 >= arguments.size()) return false;
    // Moving at past the value keeps the loop in parse from reading it as a file name. The value
    // is taken even when it begins with a dash.
    value = arguments[++at];
    return true;
}

class CommandLine {
public:
    CommandLine(const std::vector<std::string>& arguments, const ConverterIo& io) : arguments_(arguments), io_(io) {}

    int run() {
        if (!parse()) return usage();
        // A bad argument wins over --help, because parse must accept the whole line first. --help
        // needs no file names, because settle comes later.
        if (settings_.help || settings_.version) return answer();
        if (!settle()) return usage();
        converter_ = std::make_unique<Converter>();
        // readInput fails in two ways: a problem with the file gives status 1, while an option
        // that does not fit the kind read sets usageFailed_ and gives the usage lines and status
        // 2.
        if (!readInput()) return usageFailed_ ? usage() : exit_status::FILE_PROBLEM;
        reportLeftOut();
        // The what-if step runs before OUT is made, so a refused place or a missing solution
        // leaves OUT unwritten.
        if (const int status = askWhatIf(); status != exit_status::OK) return status;
        // Formula problems are reported in each mode that gets this far, but they change the
        // status only under --check; a normal conversion goes on and writes its file.
        const bool formulasWrong = reportProblems();
        if (settings_.check) return formulasWrong ? exit_status::FORMULA_PROBLEM : exit_status::OK;
        if (settings_.names.size() == 1) return exit_status::OK;  // what was printed was the answer
        if (!settings_.chart.empty()) return writeChart();
        return writeOutput() ? exit_status::OK : exit_status::FILE_PROBLEM;
    }

private:
    // --help and --version answer on standard output, where a pager or a script reads them.
    int answer() const {
        std::string text;
        if (settings_.help) {
            for (const char* line : USAGE_TEXT) text += std::string(line) + "\n";
        } else {
            text = std::string(PROGRAM) + " " TABU_VERSION "\n";
        }
        return io_.writeStandardOutput({text.begin(), text.end()}) ? exit_status::OK : exit_status::FILE_PROBLEM;
    }

    bool parse() {
        for (std::size_t at = 0; at < arguments_.size(); ++at) {
            // The index goes by reference because an option such as "--to csv" uses up two
            // arguments. The first bad argument ends the parse.
            if (!parseArgument(at)) return false;
        }
        return true;
    }

    bool parseArgument(std::size_t& at) {
        const std::string& argument = arguments_[at];
        std::string value;
        // Each of these assignments yields true, so one statement stores the flag and accepts the
        // argument. Flags are matched whole: "--check=yes" ends as an unknown option.
        if (argument == "--help" || argument == "-h") return settings_.help = true;
        if (argument == "--version") return settings_.version = true;
        if (argument == "--check") return settings_.check = true;
        if (argument == "--values-only") return settings_.csv.valuesOnly = true;
        if (argument == "--formatted") return settings_.csv.formatted = true;
        if (argument == "--formulas") return settings_.csv.formulas = true;
        if (argument == "--values") return settings_.valuesInWorkbook = true;
        if (argument == "--raw") return settings_.raw = true;
        if (argument == "--lines") return settings_.chartLines = true;
        if (OptionValue(arguments_, at, "--chart", value)) {
            settings_.chart = value;
            return true;
        }
        if (OptionValue(arguments_, at, "--set", value)) {
            std::pair<std::string, std::string> set;
            if (!PlaceAndValue(value, set)) return fail("--set takes PLACE=VALUE");
            // --set and --print collect their values in the order given; a repeated option with a
            // single value, such as --target, keeps the last one.
            settings_.sets.push_back(set);
            return true;
        }
        if (OptionValue(arguments_, at, "--target", value)) {
            std::pair<std::string, std::string> target;
            if (!PlaceAndValue(value, target)) return fail("--target takes PLACE=VALUE");
            settings_.target = target;
            return true;
        }
        if (OptionValue(arguments_, at, "--sheet", value)) {
            settings_.csv.worksheet = value;
            return true;
        }
        if (OptionValue(arguments_, at, "--by", value)) {
            settings_.by = value;
            return true;
        }
        if (OptionValue(arguments_, at, "--print", value)) {
            settings_.prints.push_back(value);
            return true;
        }
        if (OptionValue(arguments_, at, "--from", value)) return kindOption(value, settings_.from);
        if (OptionValue(arguments_, at, "--to", value)) return kindOption(value, settings_.to);
        if (OptionValue(arguments_, at, "--delimiter", value)) return delimiterOption(value);
        if (OptionValue(arguments_, at, "--heading-lines", value)) return headingLinesOption(value);
        if (OptionValue(arguments_, at, "--row-headings", value)) return rowHeadingsOption(value);
        // A lone "-" falls through to the names and stands for a standard stream. A file whose
        // name starts with a dash has to be given with a path, as "./-x".
        if (argument.starts_with("-") && argument != STANDARD_STREAM) return fail("unknown option " + argument);
        settings_.names.push_back(argument);
        return true;
    }

    bool kindOption(const std::string& value, std::optional<Format>& kind) {
        kind = FormatNamed(value);
        return kind.has_value() || fail("unknown kind of file \"" + value + "\" (tab, dif, slk, csv, xlsx or ods)");
    }

    bool headingLinesOption(const std::string& value) {
        // Exactly one digit is taken, so "03" and "4" are refused and the subtraction below gives
        // 0 to 3.
        if (value.size() != 1 || value[0] < '0' || value[0] > '3') return fail("--heading-lines takes 0, 1, 2 or 3");
        settings_.csv.layout.headingLines = value[0] - '0';
        return true;
    }

    bool rowHeadingsOption(const std::string& value) {
        if (value != "yes" && value != "no") return fail("--row-headings takes yes or no");
        settings_.csv.layout.rowHeadings = value == "yes";
        return true;
    }

    bool delimiterOption(const std::string& value) {
        // "tab" and a backslash followed by t both give a tab, a single byte gives itself, and
        // empty or longer text gives the zero character that the test below refuses: ";" passes
        // and ";;" does not.
        const char c = value == "tab" || value == "\\t" ? '\t' : value.size() == 1 ? value[0] : '\0';
        // A quotation mark or a line end cannot separate fields; a byte beyond ASCII would split a
        // UTF-8 character.
        if (c == '\0' || c == '"' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80)
            return fail("the delimiter must be one ASCII character other than a quotation mark");
        settings_.csv.delimiter = c;
        // The flag tells a comma the user asked for from the default one.
        settings_.csv.delimiterGiven = true;
        return true;
    }

    // The kinds of the two files, and the options that fit them.
    bool settle() {
        // The two sides differ just when one option came without the other. An empty --by counts
        // as not given.
        if (settings_.target.has_value() != !settings_.by.empty()) return fail("--target and --by go together");
        if (settings_.raw && settings_.prints.empty()) return fail("--raw is for --print");
        // What is printed may be all that is asked for.
        const bool printsOnly = !settings_.check && !settings_.prints.empty() && settings_.names.size() == 1;
        // --check, and --print with one name, want one file; everything else wants two. With
        // --print and two names the values are printed and OUT is written as well.
        const std::size_t wanted = settings_.check || printsOnly ? 1 : 2;
        if (settings_.names.size() != wanted)
            return fail(settings_.check ? "--check takes one file" : "give a file to read and a file to write");
        // This has to be noted before the next line, which may fill from by the file's name.
        // settleInputKind skips its look at the content only for a kind given by --from.
        settings_.fromGiven = settings_.from.has_value();
        if (!settings_.from) settings_.from = FormatOfName(settings_.names[0]);  // else told by the content
        if (settings_.check || printsOnly) return true;
        if (settings_.chartLines && settings_.chart.empty()) return fail("--lines is for --chart");
        if (!settings_.chart.empty()) return true;  // OUT is the chart's SVG
        if (!settings_.to) settings_.to = FormatOfName(settings_.names[1]);
        if (!settings_.to) return fail("cannot tell the kind of " + settings_.names[1] + "; give --to");
        const formats::CsvOptions& csv = settings_.csv;
        if ((csv.formatted || csv.formulas) && settings_.to != Format::Csv)
            return fail("--formatted and --formulas are for CSV output");
        // A kind counts as a workbook here when its entry has a writeWorkbook function, so the
        // test follows the table of kinds and not a list of its own.
        if (settings_.valuesInWorkbook && formats::EntryOf(*settings_.to).writeWorkbook == nullptr)
            return fail("--values is for XLSX and ODS output");
        return true;
    }

    // The options that depend on the kind read, once it is known.
    bool fitsTheInput() {
        // One CSV side is enough. An empty to, as with a chart, compares unequal to Csv, so the
        // input must then be CSV. from is set by now, because readInput calls settleInputKind
        // first.
        if (settings_.csv.valuesOnly && settings_.from != Format::Csv && settings_.to != Format::Csv)
            return fail("--values-only is for CSV");
        return true;
    }

    // The kind of the input from what it holds, where --from did not say it: where the name says
    // nothing, the content decides; where the name says another kind than the content's own mark,
    // nothing is read. A file without a mark is read as its name says, and its reader tells what
    // is wrong with it.
    bool settleInputKind(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        if (settings_.fromGiven) return true;
        constexpr std::size_t LOOKED_AT = 512;
        const std::string_view start(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), LOOKED_AT));
        const std::optional<Format> content = formats::KindOfContent(start);
        if (!settings_.from) {
            if (!content) return fail("cannot tell the kind of " + name + " from what it holds; give --from");
            // readInput dereferences from after this method, so each path that returns true must
            // leave it set.
            settings_.from = content;
            return true;
        }
        // Only a marked kind can contradict the name: a .csv name on content marked as another
        // kind is refused, while the same name on unmarked content is read as CSV. The refusal
        // leaves usageFailed_ false, so the run ends with status 1 and without the usage lines.
        if (formats::MarkedKind(content) && *content != *settings_.from)
            return fail(name + ": its name says " + std::string(formats::KindName(*settings_.from)) + " but it holds " +
                        std::string(formats::KindName(*content)) + "; give --from to read it as one or the other");
        return true;
    }

    bool readInput() {
        const std::string& name = settings_.names[0];
        std::vector<std::uint8_t> bytes;
        if (name == STANDARD_STREAM) {
            if (!io_.readStandardInput(bytes)) return fileProblem(name, message::FileState::TransferError);
        } else if (const platform::FsError error = platform::ReadWholeFile(name, bytes, LARGEST_INPUT);
                   error != platform::FsError::None && error != platform::FsError::TooLarge) {
            return fileProblem(name, formats::FileStateOf(error, message::FileState::TransferError));
        }
        // Both sources meet this limit: 268435456 bytes pass and one more is refused. A TooLarge
        // error was let through above to be answered here, so bytes must then hold more than the
        // limit for the refusal to come.
        if (bytes.size() > LARGEST_INPUT) return fileProblem(name, message::Message::FileTooLarge);
        if (!settleInputKind(name, bytes)) return false;
        if (!fitsTheInput()) {
            usageFailed_ = true;
            return false;
        }
        const message::Code result = converter_->read(*settings_.from, bytes, settings_.csv);
        return !result || fileProblem(name, result);
    }

    bool writeOutput() {
        const std::string& name = settings_.names[1];
        // The whole output is made in memory first, so a conversion that fails leaves an existing
        // file as it was.
        std::vector<std::uint8_t> bytes;
        if (const message::Code result =
                converter_->write(*settings_.to, bytes, settings_.csv, !settings_.valuesInWorkbook))
            return fileProblem(name, result);
        // This is a notice and not a failure: the status is still 0 when the write succeeds.
        if (const int values = converter_->formulaCellsAsValues(); values > 0)
            io_.report(std::string(PROGRAM) + ": " + name + ": " + std::to_string(values) +
                       (values == 1 ? " cell" : " cells") +
                       " computed by formulas written as values (no cell formula computes the same)");
        return writeBytes(name, bytes);
    }

    // The output file's bytes, or standard output's; false (and said) when they cannot be written.
    bool writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        if (name == STANDARD_STREAM)
            return io_.writeStandardOutput(bytes) || fileProblem(name, message::FileState::TransferError);
        const platform::FsError error = platform::WriteWholeFile(name, bytes);
        return error == platform::FsError::None ||
               fileProblem(name, formats::FileStateOf(error, message::FileState::TransferError));
    }

    // The chart of the line the heading names, as SVG: a row (a group heading: its rows) or a
    // column, found as go to finds it in Design/Edit.
    int writeChart() {
        // Headings are looked up in code page 437 while the command line and the reports use
        // UTF-8, hence the conversion here and the one back for place.message.
        const formula::Formulas::NamedPlace place =
            converter_->formulas().goToPlace(charset::Cp437FromUtf8(settings_.chart, '?'));
        if (!place.found())
            return refused(settings_.chart + ": " + charset::Utf8FromCp437(model::TrimmedRight(place.message)));
        // A variable, or a single cell with both row and column set, is no line to chart. What
        // passes has row 0 for a column or column 0 for a row, and ChartOf relies on that.
        if (place.variable != 0 || (place.row != 0 && place.column != 0))
            return refused(settings_.chart + ": name a row or a column to chart");
        const std::string svg = chart::DrawSvg(ChartOf(converter_->sheet(), place),
                                               settings_.chartLines ? chart::Style::Lines : chart::Style::Bars);
        return writeBytes(settings_.names[1], {svg.begin(), svg.end()}) ? exit_status::OK : exit_status::FILE_PROBLEM;
    }

    static chart::Chart ChartOf(const model::Worksheet& sheet, const formula::Formulas::NamedPlace& place) {
        if (place.row == 0) return chart::MakeChart(sheet, chart::Along::Column, {place.column});
        const std::vector<int> rows = chart::RowsCharted(sheet, place.row);
        // RowsCharted has to return at least one row. If row 5 is named and the list starts with
        // 6, row 5 is a group heading and its name goes along as the last argument; if the list
        // starts with 5, that text is empty.
        const bool group = rows.front() != place.row;
        return chart::MakeChart(sheet, chart::Along::Row, rows,
                                group ? chart::LineName(sheet, chart::Along::Row, place.row) : "");
    }

    // The values set, the sheet recalculated, the target solved and the places printed; a place
    // that cannot be set or printed, or a target without a solution, ends it with nothing written.
    int askWhatIf() {
        if (settings_.sets.empty() && !settings_.target && settings_.prints.empty()) return exit_status::OK;
        WhatIf whatIf(converter_->formulas());
        for (const auto& [place, value] : settings_.sets)
            if (const std::string said = whatIf.set(place, value); !said.empty()) return refused(said);
        // One recalculation serves all the sets, and it comes before the target and the prints so
        // that they work from the new values.
        if (!settings_.sets.empty()) whatIf.recalculate();
        if (settings_.target) {
            std::string found;
            bool searched = false;
            if (const std::string said =
                    whatIf.target(settings_.target->first, settings_.target->second, settings_.by, found, searched);
                !said.empty()) {
                // searched tells the two failures apart: while it is false, a place or value could
                // not be taken, which gives status 1; once it is true, the search ran without a
                // solution, which gives status 4.
                if (!searched) return refused(said);
                fail(said);
                return exit_status::NO_SOLUTION;
            }
            io_.report(std::string(PROGRAM) + ": " + found);
        }
        // The lines are collected first, so when the second of two places is refused, the first is
        // not printed either. With OUT as "-", they come before the output's own bytes.
        std::string printed;
        for (const std::string& place : settings_.prints) {
            std::string text;
            if (const std::string said = whatIf.value(place, settings_.raw, text); !said.empty()) return refused(said);
            printed += text + "\n";
        }
        if (!printed.empty() && !io_.writeStandardOutput({printed.begin(), printed.end()}))
            return exit_status::FILE_PROBLEM;
        return exit_status::OK;
    }

    // A place or value that cannot be taken: said, and nothing is written.
    int refused(const std::string& said) {
        // The false from fail is dropped, because the callers here need a status. They return it
        // at once, before a file is written.
        fail(said);
        return exit_status::FILE_PROBLEM;
    }

    // What the input held beyond what a sheet takes, once for each kind.
    void reportLeftOut() {
        for (const std::string& phrase : formats::LeftOutPhrases(converter_->leftOut()))
            io_.report(std::string(PROGRAM) + ": " + settings_.names[0] + ": " + phrase);
    }

    // Each formula problem on a line of its own; whether there was any.
    bool reportProblems() {
        for (const FormulaProblem& problem : converter_->problems()) {
            // Places are held in code page 437 and converted for the report. A problem without a
            // place gets no stray ": " in front of its message.
            const std::string where = problem.where.empty() ? "" : charset::Utf8FromCp437(problem.where) + ": ";
            io_.report(std::string(PROGRAM) + ": " + settings_.names[0] + ": " + where + problem.message);
        }
        return !converter_->problems().empty();
    }

    bool fileProblem(const std::string& name, message::Code code) {
        io_.report(std::string(PROGRAM) + ": " + name + ": " + message::Text(code));
        return false;
    }

    // Like fileProblem it returns false, so a check can report and fail in one statement. It does
    // not choose the status: usage, refused, askWhatIf and run do that.
    bool fail(const std::string& why) {
        io_.report(std::string(PROGRAM) + ": " + why);
        return false;
    }

    int usage() {
        io_.report(USAGE_TEXT[0]);
        io_.report(USAGE_TEXT[1]);
        io_.report(std::string("Try \"") + std::string(PROGRAM) + " --help\".");
        return exit_status::USAGE;
    }

    const std::vector<std::string>& arguments_;
    const ConverterIo& io_;
    Settings settings_;
    bool usageFailed_ = false;  // the input's kind and the options do not go together
    // Empty until run has settled the arguments; methods that use it may be called only after
    // that.
    std::unique_ptr<Converter> converter_;
};

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, const ConverterIo& io) {
    // The arguments and io are held by reference, which is enough because the temporary lives only
    // until run returns. Nothing in it carries over to the next call.
    return CommandLine(arguments, io).run();
}

}  // namespace convert
