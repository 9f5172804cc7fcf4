#pragma once
// Help pages: each is a file "TABU" + topic + ".HLP" holding a ready 80x25 screen, looked up in
// the current directory and then in the program's own data directories.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/FileIo.h"
#include "shell/Forms.h"
#include "shell/PromptTexts.h"

namespace shell {

inline constexpr int HELP_PAGE_BYTES = 2000;

// The topic key of a help context.
std::string HelpTopic(int context);

class Help {
public:
    Help(Forms& forms, FileIo& files, const PromptTexts& prompts, std::vector<std::string> dataDirectories)
        : forms_(forms), console_(forms.Console()), files_(files), prompts_(prompts),
          dataDirectories_(std::move(dataDirectories)) {}

    // Shows the pages of a context; Esc when the user left with Esc, else F10.
    std::uint8_t ShowHelp(int context);

private:
    std::uint8_t ShowHelpPage(const std::string& topic);
    bool OpenPage(const std::string& topic, FileRecord& record);
    std::uint8_t WaitForKey();

    Forms& forms_;
    console::Console& console_;
    FileIo& files_;
    const PromptTexts& prompts_;
    std::vector<std::string> dataDirectories_;
    bool missing_ = false;
};

}  // namespace shell
