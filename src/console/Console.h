#pragma once
// The console: the screen image, text output through the colour set in use, the keyboard as
// internal key codes, the legend on the bottom row, the beep and the tick clock. Everything above
// it works with rows, columns, attribute indexes and key codes only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/ConfigBlock.h"
#include "console/DisplayTables.h"
#include "platform/Devices.h"
#include "platform/Terminal.h"

namespace console {

inline constexpr int SCREEN_COLUMNS = platform::SCREEN_COLUMNS;
inline constexpr int SCREEN_ROWS = platform::SCREEN_ROWS;
inline constexpr int LEGEND_ROW = SCREEN_ROWS - 1;

// Attribute indexes used by the shell.
namespace attr {
inline constexpr int FIELD = 1;
inline constexpr int MENU = 2;
inline constexpr int LEGEND = 3;
inline constexpr int HELP = 4;
inline constexpr int WARNING = 5;
inline constexpr int ERROR = 6;
inline constexpr int LABEL = 7;  // protected form positions
inline constexpr int HELP_LAST_ROW = 9;
// Set above the index: characters pass through the substitution table first.
inline constexpr int SUBSTITUTE = 0x80;
}  // namespace attr

using platform::ScreenSize;

// The form layer and the help viewer write here; the refresh calls copy it to the screen. It is
// as large as the screen: 80x25, or the whole of a larger window.
struct ScreenImage {
    explicit ScreenImage(ScreenSize size = {}) { resize(size); }
    int columns = SCREEN_COLUMNS;
    int rows = SCREEN_ROWS;
    std::vector<std::uint8_t> characters;
    std::vector<std::uint8_t> attributes;
    int at(int row, int column) const { return row * columns + column; }
    // Every cell blank, at the size given.
    void resize(ScreenSize size) {
        columns = size.columns;
        rows = size.rows;
        characters.assign(std::size_t(columns * rows), ' ');
        attributes.assign(std::size_t(columns * rows), 0);
    }
    void fill(std::uint8_t character, std::uint8_t attribute) {
        std::fill(characters.begin(), characters.end(), character);
        std::fill(attributes.begin(), attributes.end(), attribute);
    }
};

enum class CursorKind { Hidden = 0, Insert = 1, Normal = 2 };

class Console {
public:
    Console(platform::Terminal& terminal, ConfigBlock& config)
        : terminal_(terminal), config_(config), image_(terminal.size()) {}

    void ConsoleInit();
    void ConsoleRestore();
    ScreenSize GetScreenSize() const { return {image_.columns, image_.rows}; }
    // Takes the size the terminal's window has now: true when it changed, and the image, cleared,
    // has the new size.
    bool FollowWindowSize();

    void ClearScreen(int attributeIndex);
    void WriteText(std::string_view text, int attribute, int column, int row);
    void RefreshRectangle(int left, int top, int right, int bottom);
    void RefreshRows(int top, int bottom);
    void SetCursor(int row, int column);
    void SetCursorShape(CursorKind kind);

    std::uint8_t ReadKey();
    bool KeyWaiting();
    void FlushKeyboard();
    // True once no key can come again (the terminal went away or a key script ran out). ReadKey
    // then answers Esc, so every screen backs out towards the main menu, which ends the program;
    // a loop that waits for some key other than Esc must stop on this too.
    bool InputEnded() const { return inputEnded_; }
    // Tells the user that a character typed cannot be typed (the key is then passed over).
    void SetUntypableNotice(std::function<void()> notice) { untypable_ = std::move(notice); }
    // Called once the keyboard has been idle for the time given, once each wait for a key.
    void SetIdleHook(std::function<void()> hook, int milliseconds) {
        terminal_.setIdleHook(std::move(hook), milliseconds);
    }

    void Beep();
    std::uint32_t Ticks() { return terminal_.ticks(); }
    // Show what has been written so far; for work that keeps the program busy before it next
    // waits for a key.
    void UpdateScreen() { terminal_.update(); }

    void SetLegend(const std::vector<std::uint8_t>& codes);
    const std::vector<std::uint8_t>& GetLegend() const { return legend_; }
    bool NextColourSet();

    std::string ConfigItem(int item, std::string_view callerText = {});

    // The printer ports. PortWrite returns PORT_SENT, PORT_NOT_A_PORT or PORT_FAILED (a printer
    // error, or no progress for 30 seconds); PortReady returns PORT_SENT when ready.
    void SetDevices(platform::Devices* devices) { devices_ = devices; }
    platform::Devices* Devices() { return devices_; }
    int PortWrite(std::uint8_t character, int deviceCode, bool raw);
    int PortReady(int deviceCode);

    ScreenImage& Image() { return image_; }
    const ScreenImage& Image() const { return image_; }
    // The display attribute the colour set in use gives an attribute index.
    std::uint8_t DisplayAttribute(int attributeIndex) const;

    int ColumnOffset() const { return columnOffset_; }
    bool ColourCycling() const { return colourCycling_; }
    int ColourSetNumber() const { return colourSetNumber_; }
    int ActiveColourSet() const { return activeSet_; }
    int MachineType() const { return config_.MachineType(); }

private:
    void SelectColourSet(int set);
    platform::Port* PortOf(int deviceCode);
    bool SendWithTimeout(platform::Port& port, std::uint8_t byte, std::uint32_t start);
    void DrawLegend();
    void PutCell(int row, int column, std::uint8_t character, std::uint8_t attribute);

    platform::Terminal& terminal_;
    ConfigBlock& config_;
    ScreenImage image_;
    int columnOffset_ = 0;
    platform::CursorShape cursorNormal_{6, 7};
    platform::CursorShape cursorInsert_{4, 7};
    bool colourCycling_ = false;
    int colourSetNumber_ = 1;
    int activeSet_ = MONOCHROME_SET;
    std::vector<std::uint8_t> legend_;
    bool inputEnded_ = false;
    std::function<void()> untypable_;
    platform::Devices* devices_ = nullptr;
};

inline constexpr int PORT_SENT = 0;
inline constexpr int PORT_NOT_A_PORT = 1;
inline constexpr int PORT_FAILED = 2;
// 30 seconds of ticks at 1193182 / 65536 a second.
inline constexpr std::uint32_t PORT_TIMEOUT_TICKS = 30 * 1193182 / 65536;

}  // namespace console
