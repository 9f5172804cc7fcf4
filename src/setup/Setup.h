#pragma once
// setup: a line-oriented dialogue that adapts the installed programs of the series to the user's
// equipment by rewriting fields of their configuration blocks, and copies the program with its
// help pages and samples to another folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LineConsole.h"
#include "setup/ProgramFile.h"
#include "setup/SetupBlock.h"

namespace setup {

enum class Option {
    SelectMachine = 1,
    SelectPrinter = 2,
    SelectWorkDrive = 3,
    SerialCard = 4,
    Colour = 5,
    Install = 6,
    Exit = 7,
    SelectPlotter = 8,
};

struct SetupEnvironment {
    SetupSettings settings;
    // Where the program files and the printer information file are; ends in "/" unless empty.
    std::string programDirectory;
    // Where the help pages, samples and printer information are kept when they are not beside the
    // programs, each ending in "/".
    std::vector<std::string> dataDirectories;
    // setup's own program file, copied along when the program is installed; empty when unknown.
    std::string setupProgram;
};

class Setup {
public:
    Setup(platform::LineConsole& console, SetupEnvironment environment);

    // The whole dialogue, from the opening text to Exit. Returns the process exit status.
    int Run();

private:
    enum class InputKind { Number, Text, Folder };

    // Reads an answer a key at a time; nothing when it was left with Esc or input ended.
    std::optional<std::string> Input(InputKind kind, std::size_t maximum);
    std::optional<int> NumberInput();
    void Line(std::string_view text = {});
    void Write(std::string_view text) { console_.Write(text); }

    void Opening();
    std::vector<Option> AvailableOptions() const;
    bool Supports(int program, Option option) const;
    std::vector<int> ProgramsWith(Option option) const;
    bool Present(int program) const;
    // Runs the menu until Exit or the end of input.
    void Menu();
    void RunOption(Option option);

    std::optional<std::vector<int>> ChoosePrograms(Option option);
    void ApplyFields(int program, const std::vector<FieldData>& fields);
    void ApplyToChoice(Option option, const std::vector<FieldData>& fields);
    std::optional<std::string> FindProgram(int program);
    std::optional<std::string> AskFolder(std::string_view question);

    void SelectPrinter();
    std::optional<std::string> AskPort();
    std::optional<std::vector<std::uint8_t>> ReadPrinterFile();
    void SerialCard();
    std::optional<int> AskFromList(std::string_view question, const std::vector<std::pair<int, int>>& answers,
                                   std::string_view error1, std::string_view error2);
    void Colour();
    void WorkDrive();
    void SelectPlotter();
    void Install();
    // A copy keeps the permissions of its original (a program stays executable).
    bool WriteCopy(const std::vector<std::uint8_t>& bytes, const std::string& from, const std::string& to);
    bool CopyFile(const std::string& from, const std::string& to);
    // Beside the programs first, then where the data files are installed.
    std::vector<std::string> SearchFolders() const;
    bool CopyDataFiles(const std::string& folder);

    platform::LineConsole& console_;
    SetupEnvironment environment_;
    int machineIndex_ = 1;
    bool inputEnded_ = false;
};

// The machine index of a machine code.
int MachineIndex(std::uint8_t machineCode);

}  // namespace setup
