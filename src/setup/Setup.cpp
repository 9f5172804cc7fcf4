/*
 * Runs a question-and-answer setup on a line console and writes the answers into the configuration
 * of the chosen programs. The menu offers just the options that some present program supports on
 * this machine; each option gathers all its answers first, then asks which programs to change and
 * patches them one by one. An empty optional from a question means Escape or the end of input, and
 * the option is dropped. The end of input also sets a shared flag, which stops the menu loop.
 * Installing differs: it copies files and patches nothing.
 */
#include "setup/Setup.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/FileSystem.h"
#include "setup/PrinterInfo.h"

namespace setup {
namespace {

constexpr int ENTER = 13;
constexpr int ESC = 27;
constexpr int BACKSPACE = 8;
// The overall limit on typed characters; Input applies it even when a caller asks for more.
constexpr std::size_t MOST_TYPED = 63;
constexpr int PROGRAM_COUNT = 8;
// This and the next are indexes into PROGRAMS and must follow any change in its order.
constexpr int PLOTTER_PROGRAM = 3;
constexpr int SPREADSHEET_PROGRAM = 7;
// This is a machine index as MachineIndex returns it, not a machine code.
constexpr int SERIAL_WITHOUT_DATA_AND_STOP_BITS = 4;

// `shown` carries a blank at each end because it is joined straight onto other text, as in " Drive
// that" before it.
struct ProgramName {
    std::string_view file;
    std::string_view shown;
};
// The position here is the program's number everywhere: its bit in the program set and its row in
// the capability table. Reordering the entries would shift both.
constexpr std::array<ProgramName, PROGRAM_COUNT> PROGRAMS = {{
    {"setup", " OXU Vantor Setup Program "},
    {"card", " OXU Cardinor "},
    {"summ", " OXU Summor "},
    {"plot", " OXU Plottor "},
    {"scrb", " OXU Scribor "},
    {"lnkr", " OXU Linkor "},
    {"spel", " OXU Spellor "},
    {"tabupgm", " OXU Tabulor "},
}};

// The order in which the menu lists the options. It is separate from their numeric values, which
// serve as bit numbers in the capability sets.
constexpr std::array<Option, 8> LISTING_ORDER = {Option::SelectMachine,   Option::SelectPrinter, Option::SelectPlotter,
                                                 Option::SelectWorkDrive, Option::SerialCard,    Option::Colour,
                                                 Option::Install,         Option::Exit};

std::string_view OptionText(Option option) {
    switch (option) {
        case Option::SelectMachine: return "Select a machine";
        case Option::SelectPrinter: return "Select a printer";
        case Option::SelectWorkDrive: return "Select a work drive";
        case Option::SerialCard: return "Set up serial card";
        case Option::Colour: return "Turn color off or on";
        case Option::Install: return "Install program on fixed disk";
        case Option::Exit: return "Exit to DOS";
        case Option::SelectPlotter: return "Select a plotter";
    }
    return {};
}

// The numbers are the numeric values of Option, one bit each: Options({3, 7}) is 8 + 128 = 136.
constexpr unsigned Options(std::initializer_list<int> numbers) {
    unsigned set = 0;
    for (const int n : numbers) set |= 1u << n;
    return set;
}

// Which options apply to each program on each machine.
unsigned Capabilities(int machineIndex, int program) {
    if (machineIndex == 1) {
        // One row for each entry of PROGRAMS. The first, the setup program itself, has no options,
        // so it is not offered for any change.
        static constexpr std::array<unsigned, PROGRAM_COUNT> FIRST_MACHINE = {
            0,
            Options({2, 3, 5, 6, 7}),
            Options({2, 3, 5, 6, 7}),
            Options({2, 5, 6, 7, 8}),
            Options({2, 5, 6, 7}),
            Options({2, 5, 6, 7}),
            Options({5, 6, 7}),
            Options({2, 4, 5, 6, 7}),
        };
        return FIRST_MACHINE[std::size_t(program)];
    }
    // On the other machines just two programs can be changed, and both have the same options.
    if (program != 1 && program != 2) return 0;
    switch (machineIndex) {
        case 2: return Options({3, 7});
        case 3:
        case 4: return Options({3, 4, 7});
        case 5: return Options({3, 6, 7});
        default: return 0;
    }
}

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// PRN, AUX, or LPT or COM with a number from 1 to 16, with or without a final colon.
bool IsPortName(std::string_view name) {
    // The comparison is case-sensitive, so the caller passes the name in capitals.
    if (name.ends_with(':')) name.remove_suffix(1);
    if (name == "PRN" || name == "AUX") return true;
    if (!name.starts_with("LPT") && !name.starts_with("COM")) return false;
    const std::string_view number = name.substr(3);
    // At most two digits may follow, so the conversion below cannot overflow. "COM16" passes;
    // "COM01", "COM17" and "COM123" do not.
    if (number.empty() || number.size() > 2 || number[0] == '0') return false;
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const int value = std::stoi(std::string(number));
    return value >= 1 && value <= 16;
}

// An empty folder gives the bare name, which the system looks up in the current directory. A slash
// is added only where the folder lacks one.
std::string InFolder(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    return folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
}

// A directory of that name does not count, and a failed inspection is treated as not there.
bool Exists(const std::string& path) {
    platform::PathInfo info;
    return platform::Inspect(path, info) == platform::FsError::None && info.exists && !info.directory;
}

}  // namespace

// The codes do not map in order: 5 gives 3, and 3 gives 4. An unknown code is treated like 96, the
// machine with the fullest option table.
int MachineIndex(std::uint8_t machineCode) {
    switch (machineCode) {
        case 96: return 1;
        case 1: return 2;
        case 5: return 3;
        case 3: return 4;
        case 2: return 5;
        default: return 1;
    }
}

// The machine index is read from the member, as the parameter has been moved from by then. The
// member environment_ must therefore be declared before machineIndex_ in the class.
Setup::Setup(platform::LineConsole& console, SetupEnvironment environment)
    : console_(console), environment_(std::move(environment)),
      machineIndex_(MachineIndex(environment_.settings.machineCode)) {}

// The result is 0 however the session ends. If the input ran out during the opening text, the menu
// is not shown.
int Setup::Run() {
    Opening();
    if (!inputEnded_) Menu();
    return 0;
}

void Setup::Line(std::string_view text) {
    Write(text);
    Write("\r\n");
}

// Enter alone gives an empty text, while Escape and the end of input give nothing. Callers that
// must tell the last two apart look at inputEnded_.
std::optional<std::string> Setup::Input(InputKind kind, std::size_t maximum) {
    std::string text;
    // Numbers stop at four digits, so converting them to int cannot overflow.
    const std::size_t limit = std::min({maximum, MOST_TYPED, kind == InputKind::Number ? std::size_t(4) : MOST_TYPED});
    while (true) {
        const int key = console_.ReadKey();
        if (key == platform::LINE_END_OF_INPUT) inputEnded_ = true;
        if (key == platform::LINE_END_OF_INPUT || key == ESC) {
            Line();
            return std::nullopt;
        }
        if (key == ENTER) {
            Line();
            return text;
        }
        if (key == BACKSPACE) {
            if (!text.empty()) {
                text.pop_back();
                // Steps back, blanks the character and steps back again, since a backspace by
                // itself only moves the cursor.
                Write("\b \b");
            }
            continue;
        }
        // Keys that are not accepted, or come after the limit is reached, are dropped without an
        // echo, so the screen shows exactly what is in `text`.
        const bool accepted = kind == InputKind::Number ? key >= '0' && key <= '9' : key >= ' ' && key != 127;
        if (!accepted || text.size() >= limit) continue;
        text.push_back(char(key));
        Write(std::string(1, char(key)));
    }
}

// Enter alone counts as 0. The lists start at 1 and no typed answer is 0, so callers turn it down
// like any wrong number.
std::optional<int> Setup::NumberInput() {
    const auto digits = Input(InputKind::Number, 4);
    if (!digits) return std::nullopt;
    return digits->empty() ? 0 : std::stoi(*digits);
}

void Setup::Opening() {
    Line();
    Line();
    Line(" OXU Vantor Setup Program, Version 1.00");
    Line(" Copyright (C) 1984 OXU Software Corporation");
    Line();
    Line(" This is the Setup utility for the");
    Line(" following programs from the OXU");
    Line(" Vantor Series:");
    // Other machines get only the title lines: no program list, and no wait for Enter.
    if (machineIndex_ != 1) return;
    for (int program = 0; program < PROGRAM_COUNT; ++program)
        if (Present(program)) Line("   " + std::string(PROGRAMS[std::size_t(program)].shown));
    for (const std::string_view text :
         {"", " Setup modifies these programs to work", " with different equipment, such as a",
          " serial printer or a fixed disk.", "", " Choose any option from the Setup menu,",
          " and answer the questions that appear.", " If you make a mistake, press Escape to",
          " return to the Setup menu and try", " again.", ""})
        Line(text);
    Write(" Press Enter to continue");
    // Keys other than Enter are ignored. The end of input must also leave the loop, or it would
    // wait for a key that cannot come.
    while (true) {
        const int key = console_.ReadKey();
        if (key == platform::LINE_END_OF_INPUT) {
            inputEnded_ = true;
            break;
        }
        if (key == ENTER) break;
    }
    Write("\r\n\r\n");
}

// Bit n of the set stands for program n: a set of 0x82 means programs 1 and 7.
bool Setup::Present(int program) const { return (environment_.settings.programSet >> program & 1) != 0; }

// The program must be there and the option must apply to it on this machine. Both the menu and the
// program choice rest on this test.
bool Setup::Supports(int program, Option option) const {
    return Present(program) && (Capabilities(machineIndex_, program) >> int(option) & 1) != 0;
}

// The numbers come out in rising order, so two such lists can be compared directly, as SerialCard
// does.
std::vector<int> Setup::ProgramsWith(Option option) const {
    std::vector<int> programs;
    for (int program = 0; program < PROGRAM_COUNT; ++program)
        if (Supports(program, option)) programs.push_back(program);
    return programs;
}

// Exit is left out so that an empty result means there is nothing to set up; Menu adds it
// afterwards.
std::vector<Option> Setup::AvailableOptions() const {
    std::vector<Option> options;
    for (const Option option : LISTING_ORDER)
        if (option != Option::Exit && !ProgramsWith(option).empty()) options.push_back(option);
    return options;
}

// The option list is built anew on each turn. With no option it returns at once, and with a single
// one it runs that option and ends without showing a menu.
void Setup::Menu() {
    while (!inputEnded_) {
        std::vector<Option> lines = AvailableOptions();
        if (lines.empty()) return;
        if (lines.size() == 1) {
            RunOption(lines.front());
            return;
        }
        lines.push_back(Option::Exit);
        Line();
        Line(" OXU Vantor Setup menu");
        Line();
        for (std::size_t i = 0; i < lines.size(); ++i)
            Line(std::to_string(i + 1) + ". " + std::string(OptionText(lines[i])));
        Write(" Selection Number:  ");
        const auto number = NumberInput();
        // Escape shows the menu again. At the end of input the loop condition ends it instead.
        if (!number) continue;
        if (*number < 1 || std::size_t(*number) > lines.size()) {
            Line("Type a number from 1 to " + std::to_string(lines.size()));
            continue;
        }
        // Exit is the last line, so with four options its number is 5.
        const Option chosen = lines[std::size_t(*number - 1)];
        if (chosen == Option::Exit) return;
        RunOption(chosen);
    }
}

// A handler that was cancelled returns just like one that finished, and the menu comes back either
// way.
void Setup::RunOption(Option option) {
    switch (option) {
        case Option::SelectMachine: Line("(Sorry, not yet implemented)"); break;
        case Option::SelectPrinter: SelectPrinter(); break;
        case Option::SelectWorkDrive: WorkDrive(); break;
        case Option::SerialCard: SerialCard(); break;
        case Option::Colour: Colour(); break;
        case Option::Install: Install(); break;
        case Option::SelectPlotter: SelectPlotter(); break;
        case Option::Exit: break;
    }
}

// With one program or none there is no question. An empty list means that the option applies to no
// program, while no list at all means that the user backed out.
std::optional<std::vector<int>> Setup::ChoosePrograms(Option option) {
    const std::vector<int> programs = ProgramsWith(option);
    if (programs.size() <= 1) return programs;
    while (true) {
        Line("Which of the following programs should");
        Line(" this change be applied to?");
        // Pads numbers below 10 with an extra blank so that the points line up.
        const auto numbered = [](std::size_t number) {
            return (number < 10 ? "  " : " ") + std::to_string(number) + ".";
        };
        for (std::size_t i = 0; i < programs.size(); ++i)
            Line(numbered(i + 1) + std::string(PROGRAMS[std::size_t(programs[i])].shown));
        const std::size_t count = programs.size() + 1;
        Line(numbered(count) + " All of the above");
        Write(" Selection Number:  ");
        const auto number = NumberInput();
        if (!number) return std::nullopt;
        // The number after the last program stands for all of them: with three programs, 1 to 3
        // pick one and 4 returns the whole list. Testing for at least 1 comes first so that 0 does
        // not become an index of -1.
        if (*number >= 1 && std::size_t(*number) < count) return std::vector<int>{programs[std::size_t(*number - 1)]};
        if (std::size_t(*number) == count) return programs;
        Line("Type a number from 1 to " + std::to_string(count));
    }
}

std::optional<std::string> Setup::AskFolder(std::string_view question) {
    Write(question);
    return Input(InputKind::Folder, MOST_TYPED);
}

// Looks in the setup program's own folder first, then asks for a folder until the file turns up
// there. Escape is the way out if it is nowhere.
std::optional<std::string> Setup::FindProgram(int program) {
    const ProgramName& name = PROGRAMS[std::size_t(program)];
    std::string path = InFolder(environment_.programDirectory, name.file);
    while (!Exists(path)) {
        Line(" Drive that" + std::string(name.shown));
        const auto folder = AskFolder(" is on:  ");
        if (!folder) return std::nullopt;
        path = InFolder(*folder, name.file);
    }
    return path;
}

// Reports its own outcome and returns nothing, so a failure with one program does not keep the
// callers from going on to the next. Backing out of the folder question skips this program without
// a message.
void Setup::ApplyFields(int program, const std::vector<FieldData>& fields) {
    const auto path = FindProgram(program);
    if (!path) return;
    const std::string shown(PROGRAMS[std::size_t(program)].shown);
    switch (PatchProgramFile(*path, fields)) {
        case PatchResult::Ok:
            Line(shown + " - OK");
            Line();
            break;
        case PatchResult::DoesNotFit: Line(" Does not fit."); break;
        case PatchResult::CannotAccess:
            Line(" Cannot access file:");
            Line("\t" + shown);
            break;
    }
}

// The common ending of options whose fields are the same for every chosen program. The printer
// option has its own loop because its data differ by program.
void Setup::ApplyToChoice(Option option, const std::vector<FieldData>& fields) {
    const auto programs = ChoosePrograms(option);
    if (!programs) return;
    for (const int program : *programs) ApplyFields(program, fields);
}

// The first folder with a readable file wins, the program's own folder before the data folders.
// After that the user is asked until a file can be read.
std::optional<std::vector<std::uint8_t>> Setup::ReadPrinterFile() {
    std::vector<std::uint8_t> bytes;
    for (const std::string& folder : SearchFolders())
        if (platform::ReadWholeFile(InFolder(folder, PRINTER_INFO_FILE), bytes) == platform::FsError::None)
            return bytes;
    while (true) {
        Line(" Drive that the program diskette is on:");
        const auto folder = Input(InputKind::Folder, MOST_TYPED);
        if (!folder) return std::nullopt;
        if (platform::ReadWholeFile(InFolder(*folder, PRINTER_INFO_FILE), bytes) == platform::FsError::None)
            return bytes;
    }
}

// The answer is put in capitals before the test and returned that way, so "lpt1:" becomes "LPT1:".
// A final colon is neither added nor removed.
std::optional<std::string> Setup::AskPort() {
    while (true) {
        Line(" Selected printer connects to");
        Write(" (LPT1:,LPT2:,LPT3:,COM1:,COM2:):  ");
        // Input caps this at 63 characters.
        const auto answer = Input(InputKind::Text, 81);
        if (!answer) return std::nullopt;
        const std::string port = Upper(*answer);
        if (IsPortName(port)) return port;
        Line(" Type LPT1:, LPT2:, LPT3:,");
        Line("      COM1:, or COM2: ");
    }
}

void Setup::SelectPrinter() {
    std::optional<PrinterInfo> info;
    std::size_t chosen = 0;
    // A number outside the list starts over from reading the file, so the list shown and the one
    // chosen from are always the same.
    while (true) {
        auto bytes = ReadPrinterFile();
        if (!bytes) return;
        info = ReadPrinterInfo(std::move(*bytes));
        // A file that cannot be understood and one without a single whole description end the
        // option alike.
        if (!info || info->printers.empty()) {
            Line(" Cannot find printer information.");
            return;
        }
        Line(" Select Printer");
        Line();
        for (std::size_t i = 0; i < info->printers.size(); ++i)
            Line(std::to_string(i + 1) + ". " + info->printers[i].name);
        Write(" Selection Number:  ");
        const auto number = NumberInput();
        if (!number) return;
        if (*number >= 1 && std::size_t(*number) <= info->printers.size()) {
            chosen = std::size_t(*number - 1);
            break;
        }
        Line("Type a number from 1 to " + std::to_string(info->printers.size()));
    }
    // The description is worked out before the port is asked for, but nothing is written until the
    // port and the programs are known. Escape up to that point leaves every program as it was.
    const console::PrinterDescription description = DescriptionOf(*info, chosen);
    const auto port = AskPort();
    if (!port) return;
    const auto programs = ChoosePrograms(Option::SelectPrinter);
    if (!programs) return;
    for (const int program : *programs) {
        std::vector<std::uint8_t> printer(description.begin(), description.end());
        // This program takes the printer's one-byte kind in the description field, where the
        // others take the full table.
        if (program == PLOTTER_PROGRAM) printer = {info->printers[chosen].kind};
        ApplyFields(program, {{console::config_field::PRINTER_PORT, console::StoredText(*port)},
                              {console::config_field::PRINTER_DESCRIPTION, printer}});
    }
}

// Each pair holds what the user types and the code to store for it; only the code is returned. The
// question repeats until a listed number is typed.
std::optional<int> Setup::AskFromList(std::string_view question, const std::vector<std::pair<int, int>>& answers,
                                      std::string_view error1, std::string_view error2) {
    while (true) {
        Write(question);
        const auto number = NumberInput();
        if (!number) return std::nullopt;
        for (const auto& [typed, code] : answers)
            if (*number == typed) return code;
        Line(error1);
        if (!error2.empty()) Line(error2);
    }
}

void Setup::SerialCard() {
    const auto rate = AskFromList(" Baud rate:\r\n (110,150,300,600,\r\n 1200,2400,4800,9600)\r\n",
                                  {{110, 0}, {150, 1}, {300, 2}, {600, 3}, {1200, 4}, {2400, 5}, {4800, 6}, {9600, 7}},
                                  " Type 110, 150, 300, 600, 1200,", "      2400, 4800, or 9600");
    if (!rate) return;
    int parity = 0;
    while (true) {
        Write(" Parity: (odd,even,none)  ");
        const auto answer = Input(InputKind::Text, 20);
        if (!answer) return;
        const std::string word = Upper(*answer);
        if (word == "NONE" || word == "ODD" || word == "EVEN") {
            // Parity uses the bits worth 8 and 16: none sets neither, odd sets 8, and even sets
            // both.
            parity = word == "NONE" ? 0 : word == "ODD" ? 8 : 24;
            break;
        }
        Line(" Type ODD, EVEN or NONE");
    }
    int dataBits = 0, stopBits = 0;
    // On the machine without these questions both values stay 0 and add nothing to the settings
    // byte.
    if (machineIndex_ != SERIAL_WITHOUT_DATA_AND_STOP_BITS) {
        const auto data = AskFromList(" Number of data bits: (7 or 8)  ", {{7, 2}, {8, 3}},
                                      " Type 7 or 8 for number of data bits", "");
        if (!data) return;
        const auto stop = AskFromList(" Number of stop bits: (1 or 2)  ", {{1, 0}, {2, 4}},
                                      " Type 1 or 2 for number of stop bits", "");
        if (!stop) return;
        dataBits = *data;
        stopBits = *stop;
    }
    std::uint8_t xon = 0;
    while (true) {
        Write(" XON/XOFF protocol: (Y/N)  ");
        const auto answer = Input(InputKind::Text, MOST_TYPED);
        if (!answer) return;
        // An empty answer repeats the question without the hint, and must be caught before its
        // first character is read.
        if (answer->empty()) continue;
        const char first = char(std::toupper(static_cast<unsigned char>((*answer)[0])));
        if (first == 'Y' || first == 'N') {
            xon = first == 'Y' ? 1 : 0;
            break;
        }
        Line(" Type Y if the printer uses XON/XOFF,");
        Line("      or N if it does not use XON/XOFF");
    }
    // The parts use separate bits, so adding them is the same as combining them: the rate takes
    // the top three. 9600 baud, even parity, 8 data bits and 1 stop bit give 7 * 32 + 24 + 3 + 0 =
    // 251. The largest sum is 255, which still fits the byte.
    const auto parameter = std::uint8_t(*rate * 32 + parity + dataBits + stopBits);
    const std::vector<FieldData> fields{{console::config_field::SERIAL_SETTINGS, {1, 0, parameter, xon}}};
    // The choice is made among the programs that take a printer. Only when there are none is it
    // made among those that take a plotter.
    auto programs = ChoosePrograms(Option::SelectPrinter);
    if (!programs || programs->empty()) programs = ChoosePrograms(Option::SelectPlotter);
    if (!programs) return;
    // "All of the above" reaches every program with a serial card setting.
    const std::vector<int> offered = ProgramsWith(Option::SelectPrinter);
    // More than one program can only come from the last choice. The size test keeps a lone printer
    // program from being widened to others the user was not asked about.
    if (programs->size() > 1 && *programs == offered) programs = ProgramsWith(Option::SerialCard);
    for (const int program : *programs) ApplyFields(program, fields);
}

// Only the first letter counts, in either case, so "c" and "Color" are the same answer.
void Setup::Colour() {
    std::uint8_t flag = 0;
    while (true) {
        Line(" Type C for color, N for no color:");
        const auto answer = Input(InputKind::Text, 20);
        if (!answer) return;
        if (answer->empty()) continue;
        const char first = char(std::toupper(static_cast<unsigned char>((*answer)[0])));
        if (first == 'N' || first == 'C') {
            flag = first == 'N' ? console::COLOUR_FLAG_NO_COLOUR : console::COLOUR_FLAG_SHOW_COLOURS;
            break;
        }
        Line(" Type C for color or N for no color");
    }
    ApplyToChoice(Option::Colour, {{console::config_field::COLOUR_FLAG, {flag}}});
}

// The folder is passed on as typed, and an empty answer counts as an answer; only Escape or the
// end of input stops the option.
void Setup::WorkDrive() {
    const auto folder = AskFolder(" Work drive name:  ");
    if (!folder) return;
    ApplyToChoice(Option::SelectWorkDrive, {{console::config_field::WORK_DRIVE, console::StoredText(*folder)}});
}

void Setup::SelectPlotter() {
    // The stored value is the position in this list counted from 1, so HP is written as 2.
    // Reordering the names would change what is written.
    constexpr std::array<std::string_view, 5> PLOTTERS = {"OXU", "HP", "HiPlot", "Strobe", "Sweet-P"};
    std::optional<int> number;
    while (true) {
        Line(" Select Plotter ");
        for (std::size_t i = 0; i < PLOTTERS.size(); ++i) Line(std::to_string(i + 1) + ". " + std::string(PLOTTERS[i]));
        Write(" Selection Number:  ");
        number = NumberInput();
        if (!number) return;
        if (*number >= 1 && *number <= int(PLOTTERS.size())) break;
        Line("Type a number from 1 to " + std::to_string(PLOTTERS.size()));
    }
    // The plotter uses the same port question as the printer, including its wording.
    const auto port = AskPort();
    if (!port) return;
    constexpr int PLOTTER_PORT_FIELD = 11;
    ApplyToChoice(Option::SelectPlotter, {{console::config_field::PLOTTER, {std::uint8_t(*number)}},
                                          {PLOTTER_PORT_FIELD, console::StoredText(*port)}});
}

// Copies a program to a folder the user names, after making sure that the source exists and the
// target does not. The data files follow for the spreadsheet program.
void Setup::Install() {
    for (const std::string_view text :
         {" Please note the following before", " continuing:", " - If you are installing to a ",
          "   sub-directory, the sub-directory", "   must already be created.", " - A path name is the Drive with",
          "   optional sub-directory(s) for the", "   OXU Tabulor program."})
        Line(text);
    std::optional<std::string> target;
    // An empty path would mean the current directory, so the question repeats until something is
    // typed or the user backs out.
    do {
        target = AskFolder("Enter full path name on fixed disk:  ");
        if (!target) return;
    } while (target->empty());
    const std::vector<int> present = ProgramsWith(Option::Install);
    if (present.empty()) return;
    // Just the first program that can be installed is copied, in the order of PROGRAMS.
    const int program = present.front();
    const ProgramName& name = PROGRAMS[std::size_t(program)];
    std::string source = InFolder(environment_.programDirectory, name.file);
    // Unlike FindProgram, this says that both programs are expected in one place. An empty answer
    // looks in the current directory.
    while (!Exists(source)) {
        Line(" The program must be on the same drive");
        Line(" as the Setup program");
        Line();
        Line(" Drive that the two programs are on:");
        const auto folder = Input(InputKind::Folder, MOST_TYPED);
        if (!folder) return;
        source = InFolder(*folder, name.file);
    }
    const std::string copy = InFolder(*target, name.file);
    const std::string shown(name.shown);
    // An existing file is left alone and the installation ends there, before the source is read.
    if (Exists(copy)) {
        Line(shown + "already exists");
        Line(" on \"" + copy + "\"");
        return;
    }
    std::vector<std::uint8_t> bytes;
    if (platform::ReadWholeFile(source, bytes) != platform::FsError::None) {
        Line(" Program to copy not found.");
        return;
    }
    Line("Copying" + shown);
    Line("to \"" + *target + "\"");
    if (!WriteCopy(bytes, source, copy)) {
        Line(" I/O error.");
        return;
    }
    Line(shown + " - OK");
    // Reached only after the program itself was copied. The data files get one common result line,
    // and a failure among them does not undo the program's copy.
    if (program != SPREADSHEET_PROGRAM) return;
    Line("Copying OXU Tabulor");
    Line("        Help and Spreadsheets");
    Line(CopyDataFiles(*target) ? "  -  OK" : "  -  NOT OK");
}

// The permissions are carried over because a newly written file would not otherwise have the
// source's, such as the right to be run. If that step fails, the result is false although the
// bytes are already in place.
bool Setup::WriteCopy(const std::vector<std::uint8_t>& bytes, const std::string& from, const std::string& to) {
    return platform::ReplaceWholeFile(to, bytes) == platform::FsError::None &&
           platform::CopyPermissions(from, to) == platform::FsError::None;
}

// Reads the whole source before the target is touched, so an unreadable source creates no file.
bool Setup::CopyFile(const std::string& from, const std::string& to) {
    std::vector<std::uint8_t> bytes;
    return platform::ReadWholeFile(from, bytes) == platform::FsError::None && WriteCopy(bytes, from, to);
}

// The program's own folder comes first and so is preferred by those who take the first match.
std::vector<std::string> Setup::SearchFolders() const {
    std::vector<std::string> folders{environment_.programDirectory};
    folders.insert(folders.end(), environment_.dataDirectories.begin(), environment_.dataDirectories.end());
    return folders;
}

bool Setup::CopyDataFiles(const std::string& folder) {
    const std::vector<std::string> sources = SearchFolders();
    // The first folder that holds this help file supplies all the data files; the folders are not
    // mixed. Without one, nothing is copied and the result is false.
    const auto data = std::find_if(sources.begin(), sources.end(),
                                   [](const std::string& dir) { return Exists(InFolder(dir, "TABUDE.HLP")); });
    if (data == sources.end()) return false;
    std::vector<std::string> names;
    for (const std::string_view pattern :
         {std::string_view("TABU*.HLP"), std::string_view("*.TAB"), std::string_view("*.DAT"), PRINTER_INFO_FILE}) {
        std::vector<platform::DirectoryEntry> entries;
        // An empty folder name means the current directory, which the listing needs spelled as
        // ".". InFolder handles the empty name itself, so the paths below use it unchanged.
        platform::ListDirectory(data->empty() ? "." : *data, std::string(pattern), entries);
        for (const auto& entry : entries)
            if (!entry.directory) names.push_back(InFolder(*data, entry.name));
    }
    // The setup program goes along when its path is known, so that the installed copy can be
    // configured from its new place.
    if (!environment_.setupProgram.empty()) names.push_back(environment_.setupProgram);
    bool allCopied = true;
    // The copy stands before the &&, so it is carried out for the remaining files even after one
    // has failed. Each file keeps its base name in the target folder.
    for (const std::string& name : names)
        allCopied = CopyFile(name, InFolder(folder, platform::BaseName(name))) && allCopied;
    return allCopied;
}

}  // namespace setup
