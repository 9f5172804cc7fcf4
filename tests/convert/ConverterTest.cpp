// tabuconv, run through its command line with files in a folder of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "convert/CommandLine.h"
#include "convert/Converter.h"
#include "decimal/NumberFormat.h"
#include "formats/SpreadsheetFile.h"
#include "message/Messages.h"
#include "support/CrLfLines.h"
#include "support/LargestSheet.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"
#include "support/ZipMember.h"

namespace {

using convert::exit_status::FILE_PROBLEM;
using convert::exit_status::FORMULA_PROBLEM;
using convert::exit_status::OK;
using convert::exit_status::USAGE;

const std::vector<std::string> SAMPLES = {"BUDGET.TAB", "LOAN.TAB", "REGIONS.TAB", "ORDERS.TAB"};

// The name is appended directly, so the directory macro has to end with a slash.
std::string Sample(const std::string& name) { return std::string(TABU_SAMPLES_DIR) + name; }

// What one run leaves behind: exit status, the bytes sent to standard output, and the messages,
// one entry to a line. The status starts at -1 so that an unset one does not look like success.
struct Outcome {
    int status = -1;
    std::string out;
    std::vector<std::string> reports;
};

// Runs the converter inside the test process, with callbacks standing in for standard input,
// standard output and the message stream. Named files are real ones, kept in a temporary folder
// that belongs to a single test.
struct Converting : testing::Test {
    testing_support::TempDir dir;

    // The callbacks hold references to the local outcome and to the input, so io must not outlive
    // this call. Reading and writing both report success here; the failures tested below come from
    // the arguments and the files.
    Outcome Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        Outcome outcome;
        const convert::ConverterIo io{
            [&input](std::vector<std::uint8_t>& bytes) {
                bytes.assign(input.begin(), input.end());
                return true;
            },
            [&outcome](const std::vector<std::uint8_t>& bytes) {
                outcome.out.append(bytes.begin(), bytes.end());
                return true;
            },
            [&outcome](const std::string& line) { outcome.reports.push_back(line); },
        };
        outcome.status = convert::RunConverter(arguments, io);
        return outcome;
    }
    // A sheet's CSV, every value with all its digits.
    std::string Csv(const std::string& from) {
        const Outcome outcome = Run({from, "--to", "csv", "-"});
        EXPECT_EQ(outcome.status, OK) << from;
        return outcome.out;
    }
    // Splits at every comma and knows nothing of quotes, so it suits only CSV whose fields hold no
    // commas. A trailing comma gives an empty last field: ",Jan," yields three fields, the first
    // and last empty.
    static std::vector<std::string> Fields(const std::string& line) {
        std::vector<std::string> fields;
        std::size_t at = 0;
        for (std::size_t end; (end = line.find(',', at)) != std::string::npos; at = end + 1)
            fields.push_back(line.substr(at, end - at));
        fields.push_back(line.substr(at));
        return fields;
    }
    // DIF and SYLK keep eight decimals, as the program writes them: texts must match, numbers to
    // the eighth place.
    static void ExpectSameToEightPlaces(const std::string& csv, const std::string& original, const std::string& what) {
        const std::vector<std::string> lines = Lines(csv);
        const std::vector<std::string> expected = Lines(original);
        // An ASSERT leaves this helper only; the calling test carries on with its next step.
        ASSERT_EQ(lines.size(), expected.size()) << what;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const std::vector<std::string> fields = Fields(lines[l]);
            const std::vector<std::string> wanted = Fields(expected[l]);
            ASSERT_EQ(fields.size(), wanted.size()) << what;
            for (std::size_t f = 0; f < fields.size(); ++f) {
                char* end = nullptr;
                const double number = std::strtod(wanted[f].c_str(), &end);
                // A field counts as a number when strtod reads it to its end. The empty field
                // needs its own check, because there strtod stops at the terminator as well and
                // would pass a blank off as 0. The tolerance is half a unit in the eighth place,
                // 0.5e-8, with a little room for binary rounding.
                if (!wanted[f].empty() && *end == '\0')
                    EXPECT_NEAR(std::strtod(fields[f].c_str(), nullptr), number, 0.51e-8) << what;
                else
                    EXPECT_EQ(fields[f], wanted[f]) << what;
            }
        }
    }
    static std::vector<std::string> Lines(const std::string& text) { return testing_support::CrLfLines(text); }
};

TEST_F(Converting, EverySampleGivesTheValuesTheProgramComputes) {
    for (const std::string& name : SAMPLES) {
        // A fresh program for each sample keeps one sheet from affecting the next. The reference
        // taken below points into it, so run has to live until the comparison is done.
        testing_support::ScriptedRun run;
        // ORDERS is filled in from its data file; as got, its values are those it was saved with.
        run.Play("\"2\" Enter \"1\" Tab \"" + Sample(name) + "\" Enter");
        const model::Worksheet& shown = run.program->WorkingCopy()->sheet;
        const std::vector<std::string> lines = Lines(Csv(Sample(name)));
        // Three heading lines come before the rows, so a sheet of 10 rows gives 13 lines, and row
        // 1 is at index 3, which is r + 2.
        ASSERT_EQ(int(lines.size()), shown.rowCount + 3) << name;
        for (int r = 1; r <= shown.rowCount; ++r) {
            const std::vector<std::string> fields = Fields(lines[std::size_t(r) + 2]);
            // Field 0 is the row heading, which makes field c the value of column c and the count
            // one more than the columns.
            ASSERT_EQ(int(fields.size()), shown.columnCount + 1) << name << " row " << r;
            for (int c = 1; c <= shown.columnCount; ++c) {
                const decimal::Decimal value = shown.cellAt(r, c);
                const std::string expected = value.isBlank() ? "" : decimal::plainText(value);
                // A fill row still needs its line with the full number of fields, but its values
                // are not compared.
                if (!shown.rows[std::size_t(r)].isFill()) {
                    EXPECT_EQ(fields[std::size_t(c)], expected) << name;
                }
            }
        }
    }
}

TEST_F(Converting, FormattedNumbersAreThoseOnTheScreen) {
    const Outcome outcome = Run({"--formatted", Sample("BUDGET.TAB"), "--to=csv", "-"});
    ASSERT_EQ(outcome.status, OK);
    const std::vector<std::string> lines = Lines(outcome.out);
    // Guards the index 6 used below, which is the sheet's fourth row. The whole line is compared
    // as text because splitting it at commas would break up the quoted numbers.
    ASSERT_GE(lines.size(), 7U);
    // The screen: "Growth    1,000 │ 1,050 │ 1,103 │ 1,158 │ 4,310 │"
    EXPECT_EQ(lines[6], "Growth,\"1,000\",\"1,050\",\"1,103\",\"1,158\",\"4,310\"");
}

TEST_F(Converting, RoundTripsThroughEveryKindKeepHeadingsAndValues) {
    for (const std::string& name : SAMPLES) {
        const std::string original = Csv(Sample(name));
        for (const char* kind : {"csv", "dif", "slk"}) {
            // The extension alone tells the converter which kind to write, and then to read. The
            // same two files are overwritten on each pass.
            const std::string other = dir / (std::string("other.") + kind);
            const std::string back = dir / "back.tab";
            ASSERT_EQ(Run({Sample(name), other}).status, OK) << name << " to " << kind;
            ASSERT_EQ(Run({other, back}).status, OK) << name << " from " << kind;
            const std::string again = Csv(back);
            // CSV carries all digits, so the trip must give the same text; the other two kinds are
            // held to eight decimals.
            if (std::string(kind) == "csv") {
                EXPECT_EQ(again, original) << name;
            } else {
                ExpectSameToEightPlaces(again, original, name + " through " + kind);
            }
        }
    }
}

TEST_F(Converting, StandardInputAndOutputNeedTheirKindsNamed) {
    // Two empty heading lines and then the one with the names: this is the layout the converter
    // writes itself, so the trip through a spreadsheet can be compared as exact text.
    const std::string csv = ",,\r\n,,\r\n,Jan,Feb\r\nSales,1,2\r\n";
    const Outcome tab = Run({"--from", "csv", "-", "--to", "tab", "-"}, csv);
    ASSERT_EQ(tab.status, OK);
    // substr stops at the end of a shorter string, so this asks for at least 512 bytes of output.
    EXPECT_EQ(tab.out.substr(0, 512).size(), 512U);
    const std::string saved = dir.write("sheet.tab", tab.out);
    EXPECT_EQ(Csv(saved), csv);
    const Outcome semicolons = Run({"--delimiter", ";", "--from=csv", "-", "--to", "csv", "-"}, ",,\r\n");
    EXPECT_EQ(semicolons.status, OK);
    EXPECT_EQ(Run({Sample("BUDGET.TAB"), "-"}).status, USAGE);  // what to write must be named
}

// A table as other programs write it keeps its column and row names; what is guessed of its layout
// can be overridden; texts among its values are counted.
TEST_F(Converting, AnotherProgramsTableKeepsItsNames) {
    const std::string header = std::string(TABU_TEST_DATA_DIR) + "exchange/header.csv";
    const Outcome guessed = Run({header, "--to", "csv", "-"});
    ASSERT_EQ(guessed.status, OK);
    EXPECT_EQ(guessed.out, ",,,\r\n,,,\r\n,Q1,Q2,Note\r\nApples,2,3,\r\nPears,4.5,-1,\r\nPlums,,7,\r\n");
    // Nothing without a word: the corner's own title ("Item") has no place in a sheet either.
    EXPECT_EQ(guessed.reports,
              (std::vector<std::string>{
                  "tabuconv: " + header + ": 2 texts among the values left out",
                  "tabuconv: " + header + ": 1 text in the table's corner, above the row headings, left out"}));
    // Told that there are no heading lines and no row headings, every line is a row of values:
    // the names become texts left out, and the columns of texts hold nothing.
    const Outcome told = Run({"--heading-lines", "0", "--row-headings=no", header, "--to", "csv", "-"});
    ASSERT_EQ(told.status, OK);
    EXPECT_EQ(told.out, ",,,\r\n,,,\r\n,,,\r\n,,,\r\n,,2,3\r\n,,4.5,-1\r\n,,,7\r\n");
    EXPECT_EQ(told.reports.back(), "tabuconv: " + header + ": 9 texts among the values left out");
}

// A workbook or an ODS document is written by its extension or --to, and read back with the same
// table, by its name or its content (the two archives told apart by an ODS document's mimetype); a
// damaged one is refused with the program's message, and nothing is written.
TEST_F(Converting, WritesAndReadsWorkbooks) {
    for (const auto& [kind, refusal] : {std::pair<std::string, std::string>{"xlsx", "File is not an XLSX workbook"},
                                        {"ods", "File is not an ODS document"}}) {
        SCOPED_TRACE(kind);
        const std::string book = dir / ("budget." + kind);
        ASSERT_EQ(Run({Sample("BUDGET.TAB"), book}).status, OK);
        const std::string bytes = dir.read("budget." + kind);
        EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
        const Outcome piped = Run({Sample("BUDGET.TAB"), "--to", kind, "-"});
        EXPECT_EQ(piped.status, OK);
        EXPECT_EQ(piped.out, bytes);
        const Outcome read = Run({book, "--to", "csv", "-"});
        EXPECT_EQ(read.status, OK);
        EXPECT_TRUE(read.reports.empty()) << testing::PrintToString(read.reports);
        EXPECT_EQ(read.out, Run({Sample("BUDGET.TAB"), "--to", "csv", "-"}).out);
        EXPECT_EQ(Run({"-", "--to", "csv", "-"}, bytes).out, read.out);  // told by its content

        const std::string damaged = dir.write("damaged." + kind, bytes.substr(0, bytes.size() / 2));
        const Outcome refused = Run({damaged, dir / "back.csv"});
        EXPECT_EQ(refused.status, FILE_PROBLEM);
        EXPECT_EQ(refused.reports, std::vector<std::string>{"tabuconv: " + damaged + ": " + refusal});
        EXPECT_FALSE(std::filesystem::exists(dir / "back.csv"));
    }
    // A document named as a workbook holds the mark of another kind.
    const std::string misnamed = dir.write("misnamed.xlsx", dir.read("budget.ods"));
    const Outcome misread = Run({misnamed, "--to", "csv", "-"});
    EXPECT_EQ(misread.status, FILE_PROBLEM);
    EXPECT_NE(misread.reports.front().find("its name says an XLSX workbook but it holds an ODS document"),
              std::string::npos)
        << misread.reports.front();
}

// A workbook's computed cells hold cell formulas with the sheet's values as their results; the
// variables are names; a cell no cell formula computes the same holds its value and is counted.
TEST_F(Converting, WorkbooksKeepTheFormulasComputing) {
    convert::Converter converter;
    const formats::CsvOptions csv;
    const std::string grid =
        ",,,\r\n,,,\r\n,Jan,Feb,Total\r\nSales,100,120,\r\nCosts,60,70,\r\nProfit,,,\r\n"
        "Value,,,\r\nSpare,,,\r\nMixed,,,\r\n";
    ASSERT_EQ(converter.read(convert::Format::Csv, std::vector<std::uint8_t>(grid.begin(), grid.end()), csv),
              message::Code());
    // The formulas go in as a file would bring them: as texts, compiled when the file is read.
    converter.formulas().transferFile([](model::Worksheet& sheet) {
        sheet.variableCount = 1;
        sheet.variables[1].name = sheet.memory().text.store("Tax rate");
        sheet.variables[1].value = decimal::parseDecimal("20");
        sheet.variables[1].format = decimal::FORMAT_PERCENT;
        sheet.rows[3].formulaSource = sheet.memory().text.store("(Sales - Costs) * (1 - Tax rate)");
        sheet.rows[4].formulaSource = sheet.memory().text.store("@NPV of Profit at 10%");
        sheet.rows[6].formulaSource = sheet.memory().text.store("(Spare + 5) * Sales + Costs");
        sheet.columns[3].formulaSource = sheet.memory().text.store("@Total");
        return message::Code();
    });
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(converter.write(convert::Format::Spreadsheet, bytes, csv), message::Code());
    const std::string plan = dir.write("plan.tab", std::string(bytes.begin(), bytes.end()));

    const Outcome written = Run({plan, dir / "plan.xlsx"});
    ASSERT_EQ(written.status, OK);
    // Spare is blank: in ours the product with it is blank and Costs alone is left; a cell formula
    // would count it as zero and give 5 x Sales + Costs, in each of the three columns.
    EXPECT_EQ(written.reports, std::vector<std::string>{"tabuconv: " + (dir / "plan.xlsx") +
                                                        ": 3 cells computed by formulas written as values (no "
                                                        "cell formula computes the same)"});
    const std::string book = dir.read("plan.xlsx");
    const std::vector<std::uint8_t> archive(book.begin(), book.end());
    const std::string cells = testsupport::ZipMember(archive, "xl/worksheets/sheet1.xml");
    EXPECT_NE(cells.find("<c r=\"B6\" s=\"1\"><f>(B4-B5)*(1-Tax_rate)</f><v>32</v></c>"), std::string::npos) << cells;
    EXPECT_NE(cells.find("<c r=\"D4\" s=\"1\"><f>SUM(B4:C4)</f><v>220</v></c>"), std::string::npos) << cells;
    // The present value, in its first column only: the first cash value, then the others discounted.
    EXPECT_NE(cells.find("<c r=\"B7\" s=\"1\"><f>B6+NPV(10/100,C6:D6)</f><v>127.86776859504</v></c>"),
              std::string::npos)
        << cells;
    EXPECT_EQ(cells.find("<c r=\"C7\""), std::string::npos) << cells;  // blank
    EXPECT_NE(cells.find("<c r=\"B9\" s=\"1\"><v>60</v></c>"), std::string::npos) << cells;
    const std::string names = testsupport::ZipMember(archive, "xl/workbook.xml");
    EXPECT_NE(names.find("<definedName name=\"Tax_rate\">0.2</definedName>"), std::string::npos) << names;

    const Outcome values = Run({"--values", plan, "--to", "xlsx", "-"});
    ASSERT_EQ(values.status, OK);
    EXPECT_TRUE(values.reports.empty());
    const std::string valueCells = testsupport::ZipMember(
        std::vector<std::uint8_t>(values.out.begin(), values.out.end()), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(valueCells.find("<f>"), std::string::npos);
    EXPECT_NE(valueCells.find("<c r=\"B6\" s=\"1\"><v>32</v></c>"), std::string::npos) << valueCells;
    EXPECT_EQ(Run({"--values", plan, "--to", "csv", "-"}).status, USAGE);

    // An ODS document holds the same cell formulas in OpenFormula notation, the variable as a
    // named expression, the same cells as values.
    const Outcome document = Run({plan, dir / "plan.ods"});
    ASSERT_EQ(document.status, OK);
    EXPECT_EQ(document.reports, std::vector<std::string>{"tabuconv: " + (dir / "plan.ods") +
                                                         ": 3 cells computed by formulas written as values (no "
                                                         "cell formula computes the same)"});
    const std::string content = testsupport::ZipMember(
        [&] {
            const std::string bytes = dir.read("plan.ods");
            return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        }(),
        "content.xml");
    for (const char* part :
         {R"x(table:formula="of:=([.B4]-[.B5])*(1-Tax_rate)" office:value-type="float" office:value="32")x",
          R"x(table:formula="of:=SUM([.B4:.C4])" office:value-type="float" office:value="220")x",
          R"x(table:formula="of:=[.B6]+NPV(10/100;[.C6:.D6])")x", R"(<table:named-expression table:name="Tax_rate")"})
        EXPECT_NE(content.find(part), std::string::npos) << part << "\n" << content;
    const Outcome documentValues = Run({"--values", plan, "--to", "ods", "-"});
    ASSERT_EQ(documentValues.status, OK);
    EXPECT_EQ(testsupport::ZipMember(std::vector<std::uint8_t>(documentValues.out.begin(), documentValues.out.end()),
                                     "content.xml")
                  .find("table:formula"),
              std::string::npos);
}

// Where no name says the kind, the content does: each kind by its mark, any other text as CSV; a
// name that says one kind of a file that holds another is reported with both, and nothing is
// written.
TEST_F(Converting, TheKindIsToldByTheContentWhereTheNameDoesNot) {
    std::vector<std::uint8_t> budget;
    ASSERT_EQ(platform::ReadWholeFile(Sample("BUDGET.TAB"), budget), platform::FsError::None);
    // This text, the SYLK and the CSV hold the same small table, Jan over Sales 5, so finding Jan
    // in the output shows that the file was read as the right kind.
    const std::string dif =
        "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nTUPLES\r\n0,4\r\n\"\"\r\nDATA\r\n"
        "0,0\r\n\"\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"\"\r\n1,0\r\n\"Jan\"\r\n-1,0\r\nBOT\r\n1,0\r\n"
        "\"Sales\"\r\n0,5\r\nV\r\n-1,0\r\nEOD\r\n";
    const std::string sylk = "ID;PTEST\r\nC;Y1;X2;K\"Jan\"\r\nC;Y2;X1;K\"Sales\"\r\nC;Y2;X2;K5\r\nE\r\n";
    const std::string csv = ",Jan\r\nSales,5\r\n";
    struct Case {
        std::string name;
        std::string bytes;
        std::string report;  // "" when read; else what is said after the name
    };
    // The first three names have no extension, and .txt stands for no kind, so content decides for
    // these four. The others have an extension that contradicts the content, or content that fits
    // no kind.
    const std::vector<Case> cases = {
        {"budget", std::string(budget.begin(), budget.end()), ""},
        {"table", dif, ""},
        {"records", sylk, ""},
        {"plain.txt", csv, ""},
        {"sylk.dif", sylk,
         "its name says a DIF file but it holds a SYLK file; give --from to read it as one or the other"},
        {"dif.slk", dif,
         "its name says a SYLK file but it holds a DIF file; give --from to read it as one or the other"},
        {"dif.csv", dif,
         "its name says a CSV file but it holds a DIF file; give --from to read it as one or the other"},
        {"budget.csv", std::string(budget.begin(), budget.end()),
         "its name says a CSV file but it holds a spreadsheet; give --from to read it as one or the other"},
        {"binary", std::string("\x01\x02\x03\x7F", 4), "cannot tell the kind of {} from what it holds; give --from"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write(c.name, c.bytes);
        const Outcome outcome = Run({path, "--to", "csv", "-"});
        if (c.report.empty()) {
            EXPECT_EQ(outcome.status, OK) << c.name;
            EXPECT_NE(outcome.out.find("Jan"), std::string::npos) << c.name << ": " << outcome.out;
            continue;
        }
        EXPECT_EQ(outcome.status, FILE_PROBLEM) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
        std::string report = c.report;
        // A report with {} has the path put in at that place; any other has the path in front.
        // Only the last case uses the first form.
        if (const auto at = report.find("{}"); at != std::string::npos)
            report.replace(at, 2, path);
        else
            report = path + ": " + report;
        EXPECT_EQ(outcome.reports.at(0), "tabuconv: " + report) << c.name;
    }
    // Standard input has no name: its content tells.
    const Outcome piped = Run({"-", "--to", "csv", "-"}, dif);
    EXPECT_EQ(piped.status, OK);
    EXPECT_NE(piped.out.find("Jan"), std::string::npos) << piped.out;
}

TEST_F(Converting, MistakesOnTheCommandLineAreUsageErrors) {
    const std::string budget = Sample("BUDGET.TAB");
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {budget},
        {budget, dir / "a.csv", dir / "b.csv"},
        {"--bogus", budget, dir / "a.csv"},
        {budget, dir / "a.xls"},
        {budget, dir / "a.csv", "--to"},
        {"--to", "xls", budget, dir / "a.csv"},
        {"--formatted", budget, dir / "a.dif"},
        {"--values-only", budget, dir / "a.slk"},
        {"--delimiter", "\"", budget, dir / "a.csv"},
        {"--delimiter", ",,", budget, dir / "a.csv"},
        {"--heading-lines", "4", budget, dir / "a.csv"},
        {"--row-headings", "maybe", budget, dir / "a.csv"},
        {"--check", budget, dir / "a.csv"},
    };
    for (const std::vector<std::string>& arguments : mistakes) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, USAGE) << testing::PrintToString(arguments);
        ASSERT_FALSE(outcome.reports.empty());
        EXPECT_NE(outcome.reports.back().find("--help"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "a.csv"));
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, OK);
    EXPECT_TRUE(help.reports.empty());  // the text is the answer, on standard output
    EXPECT_TRUE(help.out.starts_with("usage: tabuconv"));
    EXPECT_NE(help.out.find("XLSX (.xlsx)"), std::string::npos);
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, OK);
    EXPECT_EQ(version.out, "tabuconv " TABU_VERSION "\n");
}

// No more is read than any sheet could come from; a pipe is read as a file is.
TEST_F(Converting, AnInputWithoutEndIsRefusedAndAPipeIsRead) {
    const std::string endless = std::string(TABU_CONVERTER) + " /dev/zero " + (dir / "x.csv") + " 2>" + (dir / "said");
    EXPECT_EQ(WEXITSTATUS(std::system(endless.c_str())), FILE_PROBLEM);
    EXPECT_EQ(dir.read("said"), "tabuconv: /dev/zero: File is larger than any sheet could come from\n");
    const std::string piped = "bash -c '" + std::string(TABU_CONVERTER) +
                              " --from csv <(printf \"Item,Q1\\nApples,3\\n\") --to csv -' > " + (dir / "out");
    EXPECT_EQ(WEXITSTATUS(std::system(piped.c_str())), OK);
    EXPECT_NE(dir.read("out").find("Apples,3"), std::string::npos) << dir.read("out");
}

TEST_F(Converting, AnEmptyFileSaysSo) {
    for (const char* name : {"empty.tab", "empty.csv", "empty.dif"}) {
        const Outcome outcome = Run({dir.write(name, ""), dir / "out.csv"});
        EXPECT_EQ(outcome.status, FILE_PROBLEM) << name;
        ASSERT_EQ(outcome.reports.size(), 1U) << name;
        EXPECT_NE(outcome.reports[0].find("File is empty"), std::string::npos) << outcome.reports[0];
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
}

TEST_F(Converting, DamagedFilesGiveTheProgramsMessageAndNoOutput) {
    std::vector<std::uint8_t> budget;
    ASSERT_EQ(platform::ReadWholeFile(Sample("BUDGET.TAB"), budget), platform::FsError::None);
    const std::string whole(budget.begin(), budget.end());
    struct Case {
        std::string name;
        std::string bytes;
        message::Code message;
    };
    // The first two files are both 600 bytes long, so the different messages come from what they
    // hold: the x's are no spreadsheet, while the other begins as one and ends too early. The DIF
    // text breaks off within a row, and the CSV has a quote that is never closed.
    const std::vector<Case> cases = {
        {"text.tab", std::string(600, 'x'), message::Message::NotASpreadsheet},
        {"short.tab", whole.substr(0, 600), message::FileState::EndOfFile},
        {"cut.dif", "TABLE\r\n0,1\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"A\"\r\n",
         message::FileState::EndOfFile},
        {"open.csv", ",,\r\n,,\r\n,Jan\r\nSales,\"1\r\n", message::FileState::EndOfFile},
    };
    // The output already exists, and its old text is checked after each failure: a failed
    // conversion must not empty or replace it.
    const std::string kept = dir.write("out.csv", "what was there\n");
    for (const Case& c : cases) {
        const std::string path = dir.write(c.name, c.bytes);
        const Outcome outcome = Run({path, kept});
        EXPECT_EQ(outcome.status, FILE_PROBLEM) << c.name;
        ASSERT_EQ(outcome.reports.size(), 1U) << c.name;
        EXPECT_EQ(outcome.reports[0], "tabuconv: " + path + ": " + message::Text(c.message));
        EXPECT_EQ(dir.read("out.csv"), "what was there\n") << c.name;
    }
    // Told the kind, a file of another is refused by that kind's reader, in the program's words.
    const std::string sylk = dir.write("sylk", "ID;PWXL\r\nE\r\n");
    const Outcome notDif = Run({"--from", "dif", sylk, kept});
    EXPECT_EQ(notDif.status, FILE_PROBLEM);
    EXPECT_EQ(notDif.reports.at(0), "tabuconv: " + sylk + ": " + message::Text(message::Message::NotDif));
    const Outcome missing = Run({dir / "nowhere.tab", kept});
    EXPECT_EQ(missing.status, FILE_PROBLEM);
    EXPECT_EQ(missing.reports.at(0), "tabuconv: " + (dir / "nowhere.tab") + ": Cannot find file");
    // The input is a good file, so the status comes from the output side: the folder does not
    // exist.
    const Outcome unwritable = Run({Sample("BUDGET.TAB"), dir / "no/such/folder.csv"});
    EXPECT_EQ(unwritable.status, FILE_PROBLEM);
    // Nothing is left behind: no output, and no part of one written beside it.
    std::size_t files = 0;
    // Adds 1 for a regular file and 0 for anything else. With four cases the total has to be 6.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, cases.size() + 2);  // the cases, the SYLK file and the output kept
}

TEST_F(Converting, CheckReportsEveryWrongFormulaWithItsRowOrColumn) {
    convert::Converter converter;
    const formats::CsvOptions csv;
    const std::string grid = ",,,\r\n,,,\r\n,Jan,Feb,Total\r\nSales,1,2,\r\nCosts,1,1,\r\nProfit,,,\r\n";
    ASSERT_EQ(converter.read(convert::Format::Csv, std::vector<std::uint8_t>(grid.begin(), grid.end()), csv),
              message::Code());
    converter.formulas().transferFile([](model::Worksheet& sheet) {
        sheet.rows[3].formulaSource = sheet.memory().text.store("Sales - Costs");
        sheet.columns[3].formulaSource = sheet.memory().text.store("Jan + Fbe");
        return message::Code();
    });
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(converter.write(convert::Format::Spreadsheet, bytes, csv), message::Code());
    const std::string wrong = dir.write("wrong.tab", std::string(bytes.begin(), bytes.end()));

    const Outcome checked = Run({"--check", wrong});
    EXPECT_EQ(checked.status, FORMULA_PROBLEM);
    ASSERT_EQ(checked.reports.size(), 1U) << testing::PrintToString(checked.reports);
    EXPECT_EQ(checked.reports[0], "tabuconv: " + wrong + ": C 3 Total: Unknown reference in formula");

    // Converting goes ahead and says the same; the good formula is computed, the wrong one is an
    // error value, as on the screen.
    const Outcome converted = Run({wrong, "--to", "csv", "-"});
    EXPECT_EQ(converted.status, OK);
    EXPECT_EQ(converted.reports, checked.reports);
    EXPECT_NE(converted.out.find("Profit,0,1,ERROR\r\n"), std::string::npos) << converted.out;

    for (const std::string& name : SAMPLES) {
        const Outcome clean = Run({"--check", Sample(name)});
        EXPECT_EQ(clean.status, OK) << name;
        EXPECT_TRUE(clean.reports.empty()) << name;
    }
}

TEST_F(Converting, TheProgramWritesToStandardOutputAndSaysWhatFailed) {
    // Here the built executable runs through the shell, so its own standard streams are tested and
    // not the callbacks. The paths are not quoted, so they must hold no spaces.
    const std::string command = std::string(TABU_CONVERTER) + " --formulas " + Sample("BUDGET.TAB") + " --to csv -";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // Reads until fread gives 0. The count is passed to append because the buffer has no
    // terminator.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    const int status = pclose(pipe);
    // pclose returns a wait status, from which the exit code has to be extracted; the same goes
    // for std::system below.
    EXPECT_EQ(WEXITSTATUS(status), OK);
    EXPECT_EQ(out, Run({"--formulas", Sample("BUDGET.TAB"), "--to", "csv", "-"}).out);
    // With --formulas the row's formula follows its values as one more field. The last number is
    // the total, 400 + 510 + 370 + 505 = 1785.
    EXPECT_NE(out.find("Profit,400,510,370,505,1785,Sales - Costs\r\n"), std::string::npos);

    // The shell sends standard error to a file, where the message can be read back together with
    // its line end.
    const std::string missing =
        std::string(TABU_CONVERTER) + " " + (dir / "none.dif") + " " + (dir / "x.csv") + " 2>" + (dir / "errors");
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), FILE_PROBLEM);
    EXPECT_EQ(dir.read("errors"), "tabuconv: " + (dir / "none.dif") + ": Cannot find file\n");
}

// What a sheet cannot take is still left out, but said once for each kind.
TEST_F(Converting, WhatIsLeftOutIsSaidOnceForEachKind) {
    std::string csv = ",Jan,Feb\nSales,1,red\nCosts,2,green\nHuge,1e20,3\n";
    // With the three rows above and the wide one below this makes 304 rows, 49 more than the 255 a
    // sheet holds.
    for (int r = 1; r <= 300; ++r) csv += "Row" + std::to_string(r) + ",5\n";
    // Eighty commas put the 9 in column 80, ten beyond the limit of 70. The row is itself past row
    // 255, yet its width still counts.
    csv += "Wide" + std::string(80, ',') + "9\n";
    const Outcome outcome = Run({"--from", "csv", "-", "--to", "csv", "-"}, csv);
    EXPECT_EQ(outcome.status, OK);
    // The list is compared whole, so the order of the messages matters too. The two texts are red
    // and green, reported together; 1e20 has 21 digits, more than the 14 allowed.
    const std::vector<std::string> expected{
        "tabuconv: -: 49 rows beyond row 255 left out",
        "tabuconv: -: 10 columns beyond column 70 left out",
        "tabuconv: -: 2 texts among the values left out",
        "tabuconv: -: 1 number beyond 14 digits written as ERROR",
    };
    EXPECT_EQ(outcome.reports, expected);
    EXPECT_NE(outcome.out.find("Huge,ERROR,3"), std::string::npos) << outcome.out.substr(0, 300);
    // A file the sheet holds whole says nothing.
    EXPECT_TRUE(Run({"--from", "csv", "-", "--to", "csv", "-"}, ",Jan\nSales,1\n").reports.empty());
}

// The largest file a sheet can make, with more comments than a directory byte numbers, goes
// through the converter whole, and its output converts to itself.
TEST_F(Converting, TheLargestSpreadsheetConvertsTheSameEachTime) {
    testing_support::LargestSheet largest;
    largest.Build(1200);
    formats::MemoryBlocks blocks;
    // The file is made in memory by the spreadsheet writer itself, and its bytes are then fed in
    // as standard input.
    ASSERT_EQ(formats::WriteSpreadsheet(blocks, {largest.sheet, largest.options}), message::Code());
    const Outcome once =
        Run({"--from", "tab", "-", "--to", "tab", "-"}, {blocks.bytes().begin(), blocks.bytes().end()});
    ASSERT_EQ(once.status, OK);
    // Bytes 16 and 17 are read next, so the output must be longer than 17.
    ASSERT_GT(once.out.size(), 17U);
    // The count is stored low byte first: 1200 is 0x04B0, so 0xB0 + 4 * 256. The casts matter
    // because char may be signed, and 0xB0 would then widen to a negative number and spoil the
    // result.
    EXPECT_EQ(std::uint8_t(once.out[16]) | std::uint8_t(once.out[17]) << 8, 1200);
    const Outcome twice = Run({"--from", "tab", "-", "--to", "tab", "-"}, once.out);
    ASSERT_EQ(twice.status, OK);
    // The second output is compared with the first, not with the bytes built above, so the
    // converter may lay the file out its own way as long as it then stays the same. Comparing
    // inside EXPECT_TRUE keeps a failure from printing two large binary strings.
    EXPECT_TRUE(twice.out == once.out);
}

}  // namespace

namespace {

// A workbook is made in the temporary folder first: an unusable folder is said as such, and a
// hang-up or termination while it is written never leaves the temporary file behind.
TEST_F(Converting, TheTemporaryWorkbookIsNamedWhenItFailsAndNeverLeftBehind) {
    const std::string budget = Sample("BUDGET.TAB");
    const std::string missing = "TMPDIR=" + (dir / "none") + " " + TABU_CONVERTER + " " + budget + " " +
                                (dir / "out.xlsx") + " 2>" + (dir / "said");
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), FILE_PROBLEM);
    EXPECT_EQ(dir.read("said"),
              "tabuconv: " + (dir / "out.xlsx") + ": Cannot write in the temporary folder (TMPDIR)\n");

    std::string csv = ",\r\n,\r\n";
    for (int c = 1; c <= 70; ++c) csv += ",C" + std::to_string(c);
    csv += "\r\n";
    for (int r = 1; r <= 255; ++r) {
        csv += "R" + std::to_string(r);
        for (int c = 1; c <= 70; ++c) csv += "," + std::to_string(r * 1000 + c);
        csv += "\r\n";
    }
    const std::string table = dir.write("big.csv", csv);
    const std::string folder = dir / "tmp";
    std::filesystem::create_directory(folder);
    for (int run = 0; run < 12; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("TMPDIR", folder.c_str(), 1);
            execl(TABU_CONVERTER, "tabuconv", table.c_str(), (dir / "big.xlsx").c_str(), nullptr);
            _exit(127);
        }
        // From at once to well into the writing; the signal finds the workbook at every stage.
        usleep(useconds_t(run * 4000));
        kill(child, run % 2 == 0 ? SIGTERM : SIGHUP);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "run " << run;
    }
}

}  // namespace

namespace {

// What-if and target by the names formulas use, on a sheet typed as a user types it: Sales and
// Costs typed for Jan and Feb, Profit = Sales - Costs, Grown = Sales * (1 + Growth rate) with the
// variable Growth rate at 5%.
struct AskingTheSheet : Converting {
    std::string sheet;
    void SetUp() override {
        sheet = dir / "PLAN.TAB";
        testing_support::ScriptedRun typing;
        typing.Play(
            "\"1\" Enter Left \"Sales\" Down \"Costs\" Down \"Profit\" Down \"Grown\" Ctrl-Home Up \"Jan\" Tab "
            "\"Feb\" Ctrl-Home \"100\" Tab \"120\" Down Home \"60\" Tab \"70\" Shift-F9 \"Growth rate\" Down "
            "\"5%\" Esc F9 Ctrl-Home Down Down Left Left \"Sales - Costs\" Down \"Sales * (1 + Growth rate)\" "
            "Down F9 Ctrl-Home Esc \"3\" Enter \"1\" Tab \"" +
            sheet + "\" Enter");
        ASSERT_FALSE(dir.read("PLAN.TAB").empty());
    }
};

TEST_F(AskingTheSheet, SetValuesAndVariablesThenPrintWhatTheSheetComputes) {
    struct Case {
        std::vector<std::string> arguments;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {{"--print", "Profit IN Jan", "--print", "Grown IN Feb"}, "40\n126\n"},
        {{"--set", "Sales IN Jan=150", "--print", "Profit IN Jan"}, "90\n"},
        {{"--set", "Growth rate=10%", "--print", "Grown IN Jan", "--print", "Growth rate"}, "110\n10%\n"},
        {{"--set", "Costs IN Feb=-2.5", "--raw", "--print", "Profit IN Feb"}, "122.5\n"},
        {{"--set", "sales in jan=1,500", "--set", "Costs IN Jan=$ 200", "--print", "Profit IN Jan"}, "1,300\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(sheet);
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, OK) << testing::PrintToString(c.arguments) << testing::PrintToString(outcome.reports);
        EXPECT_EQ(outcome.out, c.printed) << testing::PrintToString(c.arguments);
    }
    // What is set is in the file written.
    const Outcome written = Run({"--set", "Sales IN Jan=150", sheet, "--to", "csv", "-"});
    EXPECT_NE(written.out.find("Profit,90,50"), std::string::npos) << written.out;
}

TEST_F(AskingTheSheet, APlaceThatCannotBeSetIsNamedAndNothingIsWritten) {
    const std::string csv = dir.write("twice.csv", "Item,Jan\nApples,1\nApples,2\n");
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--set", "Profit IN Jan=5", sheet},
         "Profit IN Jan: a formula computes this cell: only typed values can be set"},
        {{"--set", "Sale IN Jan=5", sheet}, "Sale IN Jan: Unknown reference in formula"},
        {{"--set", "Sales=5", sheet}, "Sales: Name a cell by its two headings (Sales IN Jan) or a variable"},
        {{"--set", "Sales IN Jan=12*3", sheet}, "12*3: Use only numbers and operators"},
        {{"--set", "Apples IN Jan=5", csv}, "Apples IN Jan: Ambiguous heading in formula"},
        {{"--print", "Nothing", sheet}, "Nothing: Unknown reference in formula"},
    };
    for (const auto& [arguments, said] : refused) {
        std::vector<std::string> withOutput = arguments;
        withOutput.push_back(dir / "out.csv");
        const Outcome outcome = Run(withOutput);
        EXPECT_EQ(outcome.status, FILE_PROBLEM) << said;
        ASSERT_FALSE(outcome.reports.empty()) << said;
        EXPECT_EQ(outcome.reports.back(), "tabuconv: " + said);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
    EXPECT_EQ(Run({"--set", "Sales IN Jan", sheet, dir / "out.csv"}).status, USAGE);
    EXPECT_EQ(Run({"--target", "Profit IN Jan=100", sheet, dir / "out.csv"}).status, USAGE);
}

// Target solving by names finds what Design/Edit's target finds with the same question.
TEST_F(AskingTheSheet, TargetFindsTheInputAsDesignEditDoes) {
    const Outcome solved =
        Run({"--target", "Profit IN Jan=100", "--by", "Sales IN Jan", "--print", "Sales IN Jan", sheet});
    EXPECT_EQ(solved.status, OK) << testing::PrintToString(solved.reports);
    EXPECT_EQ(solved.out, "160\n");
    EXPECT_EQ(solved.reports, std::vector<std::string>{"tabuconv: Sales IN Jan = 160 gives Profit IN Jan = 100"});
    app::ProgramOptions options;
    options.startFile = sheet;
    testing_support::ScriptedRun designEdit(true, std::move(options));
    designEdit.Play("Down Down Shift-F4 F6 \"100\" F10 Up Up F10");
    EXPECT_EQ(designEdit.program->WorkingCopyForTests()->sheet.cellAt(1, 1), decimal::parseDecimal("160"));

    const Outcome byVariable =
        Run({"--target", "Grown IN Feb=132", "--by", "Growth rate", "--raw", "--print", "Growth rate", sheet});
    EXPECT_EQ(byVariable.status, OK) << testing::PrintToString(byVariable.reports);
    // The variable showed no places: target gives it the format of what it solves for, as in Design/Edit.
    EXPECT_EQ(byVariable.out, "0.1\n");

    const Outcome unrelated = Run({"--target", "Profit IN Jan=100", "--by", "Sales IN Feb", sheet, dir / "out.csv"});
    EXPECT_EQ(unrelated.status, convert::exit_status::NO_SOLUTION);
    EXPECT_EQ(unrelated.reports.back(), "tabuconv: Not related to target cell");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
    const Outcome onAValue = Run({"--target", "Sales IN Jan=100", "--by", "Costs IN Jan", sheet, dir / "out.csv"});
    EXPECT_EQ(onAValue.status, FILE_PROBLEM);
    EXPECT_EQ(onAValue.reports.back(), "tabuconv: Sales IN Jan: Target does not work on this value");

    // Through the program itself, as a script runs it.
    const std::string command = std::string(TABU_CONVERTER) + " --target 'Profit IN Jan=100' --by 'Sales IN Jan' " +
                                sheet + " --print 'Sales IN Jan' 2>" + (dir / "said");
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), OK);
    EXPECT_EQ(std::string(buffer, got), "160\n");
    EXPECT_EQ(dir.read("said"), "tabuconv: Sales IN Jan = 160 gives Profit IN Jan = 100\n");
}

}  // namespace

namespace {

// DIF and SYLK for other programs: texts as they keep them, nothing after the last line; read
// back, the same headings and values.
TEST_F(Converting, DifAndSylkForOtherProgramsAreTrimmedAndUnpadded) {
    for (const auto& [kind, last] : {std::pair{"dif", "-1,0\r\nEOD\r\n"}, std::pair{"slk", "\r\nE\r\n"}}) {
        SCOPED_TRACE(kind);
        const Outcome written = Run({Sample("BUDGET.TAB"), "--to", kind, "-"});
        ASSERT_EQ(written.status, OK);
        EXPECT_EQ(written.out.find('\0'), std::string::npos);
        EXPECT_TRUE(written.out.ends_with(last));
        EXPECT_NE(written.out.find("\"Jan\""), std::string::npos);
        EXPECT_EQ(written.out.find("  Jan"), std::string::npos);
        const Outcome back = Run({"--from", kind, "-", "--to", "csv", "-"}, written.out);
        EXPECT_EQ(back.out, Run({Sample("BUDGET.TAB"), "--to", "csv", "-"}).out);
    }
}

}  // namespace
