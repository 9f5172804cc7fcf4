#pragma once
// Main menu choice 5: the Print Options Menu, then the Working Copy (or one of its views) printed
// page by page to a printer, a serial device or a text file.
#include <optional>
#include <string>
#include <vector>

#include "model/Worksheet.h"
#include "pages/PageLayout.h"
#include "pages/PrintOptions.h"
#include "shell/FileIo.h"
#include "shell/Forms.h"
#include "shell/Screens.h"
#include "shell/ShellState.h"

namespace print {

// The options record and the page layout are the print file's own, below every screen.
using pages::Page;
using pages::PageLayout;
using pages::PageSettings;
using pages::PrintOptions;

class Printing {
public:
    Printing(shell::Forms& forms, shell::Screens& screens, shell::FileIo& files, shell::ShellState& shell,
             const model::Worksheet& sheet, PrintOptions& options)
        : forms_(forms), console_(forms.Console()), screens_(screens), files_(files), shell_(shell), sheet_(sheet),
          options_(options) {}

    void Run();
    // Lines already laid out (a chart) printed as the options say, to their printer or file.
    void PrintText(const std::vector<std::string>& lines);

private:
    void ShowOptions();
    void TakeFields();
    // Checks the options against the sheet, lays out its pages and opens the output; the
    // refusal of a field, or none.
    PageLayout::Refusal Prepare(std::optional<PageLayout>& layout, shell::FileRecord& record);
    void Print(const std::vector<Page>& pages, shell::FileRecord& record);
    // False when the user halted the printing (or the output failed).
    bool PrintPage(const Page& page, shell::FileRecord& record, bool& halted);
    bool Continue();  // after the space bar: true to go on printing
    bool Overwrite(const shell::FileRecord& record);

    shell::Forms& forms_;
    console::Console& console_;
    shell::Screens& screens_;
    shell::FileIo& files_;
    shell::ShellState& shell_;
    const model::Worksheet& sheet_;
    PrintOptions& options_;
};

}  // namespace print
