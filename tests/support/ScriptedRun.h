#pragma once
// Runs the real program on the in-memory terminal from a key script.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/Blocks.h"
#include "formats/SpreadsheetFile.h"
#include "platform/KeyScript.h"
#include "platform/VirtualTerminal.h"
#include "app/Program.h"

namespace testing_support {

inline std::vector<platform::KeyStroke> Keys(const std::string& script) {
    platform::KeyScriptResult parsed = platform::ParseKeyScript(script);
    EXPECT_EQ(parsed.error, "") << script;
    return parsed.keys;
}

struct ScriptedRun {
    std::unique_ptr<platform::VirtualTerminal> terminal;
    std::unique_ptr<app::Program> program;

    explicit ScriptedRun(bool colour = true, app::ProgramOptions options = {}, platform::ScreenSize size = {})
        : terminal(std::make_unique<platform::VirtualTerminal>(colour, size)),
          program(std::make_unique<app::Program>(*terminal, AwayFromRealPrinters(std::move(options)))) {}

    // A test that prints reaches the machine's printers only through the devices it names itself:
    // the shipped ones (the spooler, /dev/lp0...) become places that do not exist.
    static app::ProgramOptions AwayFromRealPrinters(app::ProgramOptions options) {
        const platform::DeviceSettings shipped;
        const std::string nowhere = "/nonexistent/tabu-test-device-";
        for (std::size_t i = 0; i < shipped.parallel.size(); ++i)
            if (options.devices.parallel[i] == shipped.parallel[i]) options.devices.parallel[i] = nowhere + "lp";
        for (std::size_t i = 0; i < shipped.serial.size(); ++i)
            if (options.devices.serial[i] == shipped.serial[i]) options.devices.serial[i] = nowhere + "tty";
        if (options.devices.spooler == shipped.spooler) options.devices.spooler = nowhere + "spooler";
        return options;
    }

    // Start up, type the script into the main loop, then end as the program does.
    ScriptedRun& Play(const std::string& script) {
        terminal->pushKeys(Keys(script));
        program->Run();
        return *this;
    }

    // The screen as the user saw it when the script ran out.
    const platform::ScreenSnapshot& Screen() const { return terminal->screenWhenKeysRanOut(); }
    // A row of it in code page 437, all its columns (80 on the design's screen).
    std::string Row(int row) const { return Screen().rowText(row); }
    // The Working Copy as a saved spreadsheet holds it.
    std::vector<std::uint8_t> SavedSheet() const {
        formats::MemoryBlocks blocks;
        EXPECT_FALSE(
            formats::WriteSpreadsheet(blocks, {program->WorkingCopyForTests()->sheet, program->PrintSettings()}));
        return blocks.bytes();
    }
    // A row without its trailing blanks.
    std::string Text(int row) const {
        std::string text = Row(row);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
};

}  // namespace testing_support
