/*
 * Settles what a typed name stands for, then opens, creates, reads, writes, closes or deletes it
 * through the platform calls, leaving the outcome in the record's State. OpenName comes first: it
 * sets Device and PathName, on which the other record methods branch. A file then goes through
 * OpenFile or CreateFile, the record or byte transfers, and CloseFile; a device has no open file
 * and gets its bytes through the console's port calls. Names are held in code page 437 and
 * converted to UTF-8 at each platform call that takes one.
 */
#include "shell/FileIo.h"

#include "console/DisplayTables.h"

#include <algorithm>
#include <array>

#include "charset/Folding.h"
#include "console/KeyCodes.h"
#include "charset/CodePage437.h"
#include "shell/PromptTexts.h"
#include "formats/FileStates.h"

namespace shell {
namespace {

using formats::FileStateOf;
using message::FileState;
using platform::FsError;

// Folds byte by byte with the program's own character table, so names compare by the same case
// rules as other folded text and the length never changes.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = char(charset::FoldCharacter(std::uint8_t(c)));
    return upper;
}

struct DeviceName {
    const char* name;
    std::uint16_t code;
};

// PRINTER is not a port of its own: OpenName turns its code into that of the configured port
// before storing it in a record. CON and SCREEN share one code, while PRN and AUX keep codes
// distinct from LPT1 and COM1.
constexpr DeviceName DEVICES[] = {
    {"CON", device::SCREEN},      {"AUX", device::AUX},       {"COM1", device::COM1}, {"COM2", device::COM2},
    {"PRN", device::PRN},         {"LPT1", device::LPT1},     {"LPT2", device::LPT2}, {"LPT3", device::LPT3},
    {"PRINTER", device::PRINTER}, {"SCREEN", device::SCREEN},
};

// Names are code page 437 inside the program; the system's are UTF-8.
std::string SystemName(std::string_view name) { return charset::Utf8FromCp437(name); }
// A character that code page 437 lacks becomes '?', so the result may not lead back to the file;
// MatchIgnoringCase converts it back to find out.
std::string ProgramName(std::string_view systemName) { return charset::Cp437FromUtf8(systemName, '?'); }

// The cast matters where char is signed: é is 130 in code page 437 but would compare as -126, and
// so count as a control character.
bool HasControlCharacter(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return std::uint8_t(c) < 32 || c == 127; });
}

}  // namespace

// The whole name must match, after folding and the loss of one final colon: "lpt1:" gives LPT1
// (17), while "dir/prn" and "COM3" are taken as files.
std::uint16_t DeviceCodeOf(std::string_view name) {
    std::string upper = Upper(name);
    if (!upper.empty() && upper.back() == ':') upper.pop_back();
    for (const DeviceName& d : DEVICES)
        if (upper == d.name) return d.code;
    return device::FILE;
}

// A setting that names no device, or names PRINTER itself and so would lead back here, falls back
// to LPT1. "lpt2:" gives 18; an empty setting gives 17.
std::uint16_t FileIo::ResolvePrinter() {
    const std::uint16_t code = DeviceCodeOf(console_.ConfigItem(console::config_item::PRINTER_PORT));
    return code == device::FILE || code == device::PRINTER ? device::LPT1 : code;
}

// True means the name can be used, not that the file exists: an existing file also gets its
// FoundName, and a new one leaves it empty. Nothing is opened here. On false, State holds the
// reason.
bool FileIo::OpenName(FileRecord& record, std::string_view name, bool anyCase) {
    record.State = FileState::Ok;
    record.Device = device::FILE;
    record.IsOpen = false;
    record.PathName.clear();
    record.FoundName.clear();
    record.replacement = {};
    if (name.empty()) {
        record.State = FileState::NotAFile;
        return false;
    }
    // Device names are looked for before any path check, so a file called "prn" in the current
    // directory can't be reached by its bare name.
    if (const std::uint16_t code = DeviceCodeOf(name); code != device::FILE) {
        record.Device = code == device::PRINTER ? ResolvePrinter() : code;
        return true;
    }
    if (HasControlCharacter(name) || name.size() > 255) {
        record.State = FileState::BadName;
        return false;
    }
    record.PathName = std::string(name);
    if (name.back() == '/') {
        record.State = FileState::NotAFile;
        return false;
    }
    platform::PathInfo info;
    FsError error = platform::Inspect(SystemName(record.PathName), info);
    // The exact name is tried first, so a file spelled just as typed wins over others that differ
    // in case. After a match PathName takes the spelling on disk, and the second look fills info
    // for the checks below.
    if (error == FsError::None && !info.exists && anyCase) {
        if (const std::string match = MatchIgnoringCase(record.PathName); !match.empty()) {
            record.PathName = platform::DirectoryOf(record.PathName) + match;
            error = platform::Inspect(SystemName(record.PathName), info);
        }
    }
    if (error != FsError::None) {
        record.State = FileStateOf(error, FileState::NotAFile);
        return false;
    }
    if (info.directory) {
        record.State = FileState::NotAFile;
        return false;
    }
    if (info.exists) record.FoundName = platform::BaseName(record.PathName);
    return true;
}

// Gives an empty string unless exactly one entry matches. With "Sales.tab" and "SALES.TAB" both
// present, "sales.tab" matches two and neither is chosen.
std::string FileIo::MatchIgnoringCase(const std::string& name) const {
    std::vector<platform::DirectoryEntry> entries;
    if (platform::ListDirectory(SystemName(platform::DirectoryOf(name)), "*", entries) != FsError::None) return {};
    const std::string wanted = Upper(platform::BaseName(name));
    std::string found;
    int matches = 0;
    for (const platform::DirectoryEntry& entry : entries) {
        const std::string candidate = ProgramName(entry.name);
        // A name the code page cannot show could never be typed: it matches nothing.
        if (SystemName(candidate) != entry.name || Upper(candidate) != wanted) continue;
        found = candidate;
        ++matches;
    }
    return matches == 1 ? found : std::string();
}

bool FileIo::IsDirectory(std::string_view name) const {
    platform::PathInfo info;
    platform::Inspect(SystemName(name), info);
    return info.directory;
}

// A device, or a record already open, is left as it is, State included.
void FileIo::OpenFile(FileRecord& record) {
    if (record.IsOpen || record.Device != device::FILE) return;
    FsError error = platform::OpenExisting(SystemName(record.PathName), record.file);
    // Only a file on disk is got: a pipe or a device would wait for what may never come.
    if (error == FsError::None && !platform::IsRegularFile(record.file)) {
        platform::Close(record.file);
        error = FsError::NotRegular;
    }
    record.State = FileStateOf(error, FileState::NotFound);
    record.IsOpen = error == FsError::None;
    record.recordSize = RECORD_BYTES;
}

bool FileIo::IsEmpty(const FileRecord& record) const {
    std::uint64_t size = 0;
    return record.IsOpen && platform::SizeOf(record.file, size) == FsError::None && size == 0;
}

// Needs the PathName that OpenName settled. The bytes go to a new file beside the target, and the
// old file keeps its name until CloseFile finishes the replacement. For a device only State is
// reset.
void FileIo::CreateFile(FileRecord& record, bool streamToDevice) {
    record.State = FileState::Ok;
    if (record.Device != device::FILE) return;
    if (record.IsOpen) CloseFile(record);
    const auto nonRegular =
        streamToDevice ? platform::NonRegularTarget::WriteDirectly : platform::NonRegularTarget::Refuse;
    const FsError error =
        platform::CreateBeside(SystemName(record.PathName), record.file, record.replacement, nonRegular);
    record.State = FileStateOf(error, FileState::DirectoryFull);
    record.IsOpen = error == FsError::None;
    record.recordSize = RECORD_BYTES;
}

// State changes only on failure, so an error left by an earlier write is still there afterwards.
// That earlier error does not stop the replacement here: a caller giving up a save calls
// DeleteFile instead.
void FileIo::CloseFile(FileRecord& record) {
    if (record.Device != device::FILE) {
        if (auto* devices = console_.Devices()) devices->finish(record.Device);
        return;
    }
    if (!record.IsOpen) return;
    // Cleared before the close is tried, so a second call does nothing even when this one fails.
    record.IsOpen = false;
    FsError error = platform::Close(record.file);
    // The new file takes the old one's place only when all of it reached the disk.
    if (error == FsError::None)
        error = platform::FinishReplacement(record.replacement);
    else
        platform::AbandonReplacement(record.replacement);
    if (error != FsError::None) record.State = FileStateOf(error, FileState::CloseFailed);
}

// Serves two cases: giving up an unfinished save, and removing the named file itself. The
// replacement record tells them apart, so it is looked at before anything is closed; CloseFile on
// an unfinished save would put the new file in place.
void FileIo::DeleteFile(FileRecord& record) {
    if (!record.replacement.temporary.empty() || record.replacement.direct) {
        // A save that failed: only the new file goes; the one it was to replace stays, and a
        // device written directly is only closed.
        platform::Close(record.file);
        record.IsOpen = false;
        platform::AbandonReplacement(record.replacement);
        record.State = FileState::Ok;
        return;
    }
    if (record.IsOpen) CloseFile(record);
    record.State = FileStateOf(platform::Remove(SystemName(record.PathName)), FileState::NotFound);
}

// Reads one record at a time, so the count stays exact when the transfer stops. A short last
// record is not counted: in a file of 2660 bytes, four records asked from number 2 give 2, 3 and
// 4, and the result is 3.
int FileIo::ReadRecords(FileRecord& record, std::uint8_t* buffer, int count, std::uint32_t first) {
    record.State = FileState::Ok;
    int whole = 0;
    for (int i = 0; i < count && record.State == FileState::Ok; ++i) {
        std::size_t got = 0;
        // The record number is widened before the multiplication, so offsets beyond 4 GB don't
        // wrap.
        const FsError error = platform::ReadAt(record.file, std::uint64_t(first + std::uint32_t(i)) * RECORD_BYTES,
                                               buffer + std::size_t(i) * RECORD_BYTES, RECORD_BYTES, got);
        if (error == FsError::EndOfFile)
            record.State = FileState::EndOfFile;
        else if (error != FsError::None)
            record.State = FileStateOf(error, FileState::TransferError);
        else
            ++whole;
    }
    // The end of the file is reported only when nothing whole was read. In the example above State
    // is Ok, and the next read, from record 5, returns 0 with EndOfFile.
    if (record.State == FileState::EndOfFile && whole > 0) record.State = FileState::Ok;
    return whole;
}

// Stops at the first record that fails; those before it stay written and make up the result.
int FileIo::WriteRecords(FileRecord& record, const std::uint8_t* buffer, int count, std::uint32_t first) {
    record.State = FileState::Ok;
    int whole = 0;
    for (int i = 0; i < count && record.State == FileState::Ok; ++i) {
        std::size_t put = 0;
        const FsError error = platform::WriteAt(record.file, std::uint64_t(first + std::uint32_t(i)) * RECORD_BYTES,
                                                buffer + std::size_t(i) * RECORD_BYTES, RECORD_BYTES, put);
        if (error != FsError::None)
            record.State = FileStateOf(error, FileState::TransferError);
        else
            ++whole;
    }
    return whole;
}

// State is not reset here, so after an error or a cancel further calls write nothing until another
// method clears it. Only devices heed `translate`; bytes for a file always go through DisplayCode.
void FileIo::WriteBytes(FileRecord& record, std::string_view bytes, bool translate) {
    for (std::size_t i = 0; i < bytes.size() && record.State == FileState::Ok;) {
        const auto byte = std::uint8_t(bytes[i]);
        if (record.Device != device::FILE) {
            const int result = console_.PortWrite(byte, record.Device, !translate);
            // The index moves on only after the port took the byte, so a retry neither loses nor
            // repeats one.
            if (result != console::PORT_FAILED) {
                ++i;
                continue;
            }
            console_.Beep();
            if (screens_.Warn(screen::PRINTER_NOT_READY) == key::ESC) record.State = FileState::Cancelled;
            continue;  // Enter or F10: the same byte again
        }
        // A file takes the rest in one write, each byte as the display shows it.
        std::string shown(bytes.substr(i));
        for (char& c : shown) c = char(console::DisplayCode(static_cast<std::uint8_t>(c)));
        std::size_t put = 0;
        const FsError error =
            platform::Append(record.file, reinterpret_cast<const std::uint8_t*>(shown.data()), shown.size(), put);
        if (error != FsError::None) {
            // The state stops the writer; the message waits for the next menu.
            record.State = FileStateOf(error, FileState::TransferError);
            // Kept in the shell's state as well, since the record's own State is reset by the next
            // operation on it.
            shell_.PendingMessage = record.State;
        }
        return;
    }
}

// Asks the port again after every key but Esc. The Cancelled state that Esc leaves makes a
// following WriteBytes send nothing.
void FileIo::WaitForPrinter(FileRecord& record) {
    while (console_.PortReady(record.Device) == console::PORT_FAILED) {
        console_.Beep();
        if (screens_.Warn(screen::PRINTER_NOT_READY) == key::ESC) {
            record.State = FileState::Cancelled;
            return;
        }
    }
}

// State is cleared before the wait, not after, or a cancel there would be lost.
void FileIo::DeviceReady(FileRecord& record) {
    record.recordSize = 1;
    record.recordNumber = 0;
    record.State = FileState::Ok;
    // The range takes in the serial and parallel ports, PRN and AUX (1 to 34), and leaves out
    // files (0) and the screen (255), which have no port to wait for.
    if (record.Device >= 1 && record.Device <= 34) WaitForPrinter(record);
}

// The first call reads the whole listing and later ones step through it, ignoring `pattern`. There
// is one listing per FileIo, so a new first call ends any walk in progress. A directory that can't
// be listed looks like an empty one.
bool FileIo::FindEntry(bool first, std::string_view pattern, FoundEntry& found) {
    if (first) {
        const std::string text(pattern);
        const std::string directory = platform::DirectoryOf(text);
        const std::string names = platform::BaseName(text);
        listingNext_ = 0;
        // A directory alone lists everything in it.
        if (platform::ListDirectory(SystemName(directory), names.empty() ? std::string(1, '*') : SystemName(names),
                                    listing_) != FsError::None)
            listing_.clear();
    }
    if (listingNext_ >= listing_.size()) return false;
    found = {ProgramName(listing_[listingNext_].name), listing_[listingNext_].directory};
    ++listingNext_;
    return true;
}

// Only draws: it returns without waiting for the key it asks for, which is left to the caller.
void FileIo::ProgramDiskPrompt(int kind, bool inDesignEdit) {
    const int blankAttribute = inDesignEdit ? 8 : console::attr::LEGEND;
    const int textAttribute = inDesignEdit ? 26 : console::attr::HELP_LAST_ROW;
    const std::string blank(console::SCREEN_COLUMNS, ' ');
    if (kind == 9) {
        if (inDesignEdit) {
            console_.RefreshRows(23, 24);
        } else {
            console_.WriteText(blank, blankAttribute, 0, 23);
            console_.WriteText(blank, blankAttribute, 0, 24);
        }
        return;
    }
    if (kind == 2) console_.Beep();
    console_.SetCursorShape(console::CursorKind::Hidden);
    const std::string drive = DriveText();
    // The row is blanked first, so nothing of a longer text shows beside the new one. On 80
    // columns the 25 characters of the second line start at column 27.
    const auto centre = [&](const std::string& text, int row) {
        console_.WriteText(blank, blankAttribute, 0, row);
        console_.WriteText(text, textAttribute, (console::SCREEN_COLUMNS - int(text.size())) / 2, row);
    };
    centre("Put OXU Tabulor diskette in " + drive, 23);
    centre("Press any key to continue", 24);
}

std::string FileIo::DriveText() const {
    if (diskDriveCode_ == 0) return "default drive";
    if (diskDriveCode_ == 254) return "startup drive";
    if (diskDriveCode_ >= 1 && diskDriveCode_ <= 26) return std::string(1, char('A' + diskDriveCode_ - 1)) + ":";
    return {};
}

// Works without a file record, so the state is returned and no open record is touched.
message::FileState FileIo::ReadWhole(std::string_view name, std::vector<std::uint8_t>& bytes) const {
    return FileStateOf(platform::ReadWholeFile(SystemName(name), bytes), FileState::TransferError);
}

message::FileState FileIo::ReplaceWhole(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
    return FileStateOf(platform::ReplaceWholeFile(SystemName(name), bytes), FileState::TransferError);
}

}  // namespace shell
