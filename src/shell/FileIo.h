#pragma once
// The file layer: every file and device is opened by name through a file record, read and
// written in 512-byte records or byte by byte, and every failure leaves a numbered state whose
// message is in the message table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "message/Messages.h"
#include "platform/FileSystem.h"
#include "shell/Screens.h"
#include "shell/ShellState.h"

namespace shell {

namespace device {
inline constexpr std::uint16_t FILE = 0;
inline constexpr std::uint16_t COM1 = 1;
inline constexpr std::uint16_t COM2 = 2;
inline constexpr std::uint16_t LPT1 = 17;
inline constexpr std::uint16_t LPT2 = 18;
inline constexpr std::uint16_t LPT3 = 19;
inline constexpr std::uint16_t PRN = 33;
inline constexpr std::uint16_t AUX = 34;
inline constexpr std::uint16_t PRINTER = 254;
inline constexpr std::uint16_t SCREEN = 255;
}  // namespace device

inline constexpr int RECORD_BYTES = 512;

struct FileRecord {
    message::FileState State = message::FileState::Ok;
    std::uint16_t Device = device::FILE;
    bool IsOpen = false;
    std::string PathName;   // as the user typed it, in code page 437
    std::string FoundName;  // the name as it is on disk, for an existing file
    platform::OsFile file;
    platform::Replacement replacement;  // the new file a save writes beside the old one
    int recordSize = RECORD_BYTES;
    std::uint32_t recordNumber = 0;
};

struct FoundEntry {
    std::string name;
    bool directory = false;
};

// The device code of a name ("prn", "LPT1:"), or FILE; "PRINTER" is resolved elsewhere.
std::uint16_t DeviceCodeOf(std::string_view name);

class FileIo {
public:
    FileIo(console::Console& console, Screens& screens, ShellState& shell)
        : console_(console), screens_(screens), shell_(shell) {}

    // Settles the file or device a name stands for. With `anyCase`, a name that is not found
    // stands for the one file of its directory whose name differs from it only in case.
    bool OpenName(FileRecord& record, std::string_view name, bool anyCase = false);
    // A whole file read or replaced at once (a data file of another program, a few megabytes at
    // most); the replacement is written beside and renamed, so the file is the old one or the new.
    message::FileState ReadWhole(std::string_view name, std::vector<std::uint8_t>& bytes) const;
    message::FileState ReplaceWhole(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
    // The drive the diskette prompts name: "default drive", "startup drive", a letter and ":", or
    // nothing.
    std::string DriveText() const;
    // Whether a name is that of an existing directory.
    bool IsDirectory(std::string_view name) const;
    void OpenFile(FileRecord& record);
    // A new file to take the name's place once complete. An existing device or pipe is written
    // directly when the output is a stream that a device can take (printing), and refused
    // otherwise: a save never puts a plain file in the place of a device.
    void CreateFile(FileRecord& record, bool streamToDevice = false);
    void CloseFile(FileRecord& record);
    void DeleteFile(FileRecord& record);
    // Whether an open file holds nothing at all.
    bool IsEmpty(const FileRecord& record) const;
    // The number of whole records transferred.
    int ReadRecords(FileRecord& record, std::uint8_t* buffer, int count, std::uint32_t first);
    int WriteRecords(FileRecord& record, const std::uint8_t* buffer, int count, std::uint32_t first);
    void WriteBytes(FileRecord& record, std::string_view bytes, bool translate);
    void DeviceReady(FileRecord& record);
    // The entries of a listing pattern ("dir/*.tab", "dir/"), one call at a time.
    bool FindEntry(bool first, std::string_view pattern, FoundEntry& found);

    // The prompt for the program diskette on the bottom rows: kinds 1 and 2 (after a beep)
    // show it, 9 takes it away.
    void ProgramDiskPrompt(int kind, bool inDesignEdit);

private:
    std::uint16_t ResolvePrinter();
    // The name of the one file of the name's directory that matches it without regard to case.
    std::string MatchIgnoringCase(const std::string& name) const;
    void WaitForPrinter(FileRecord& record);

    console::Console& console_;
    Screens& screens_;
    ShellState& shell_;
    std::vector<platform::DirectoryEntry> listing_;
    std::size_t listingNext_ = 0;
    std::uint16_t diskDriveCode_ = 255;
};

}  // namespace shell
