/*
 * Keeps unsaved work in a private state folder, so that a later run can offer it back. Keep writes
 * the sheet under a short text header, Offer finds, checks and proposes such a copy, TakeCopy
 * loads it, and Forget deletes it. All of them work out the path from the sheet's name and first
 * need the lock for that name; one lock is held at a time. Follow notes the stamp of the named
 * file and clears what TakeCopy sets, so it must not run after a copy was taken back. Failures are
 * left as a notice for TakeNotice to collect.
 */
#include "files/Recovery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "charset/CodePage437.h"
#include "console/KeyCodes.h"
#include "formats/Blocks.h"
#include "formats/SpreadsheetFile.h"
#include "platform/FileSystem.h"

namespace files {
namespace {

// The line break belongs to the match, so the first header line starts exactly at MAGIC.size().
constexpr std::string_view MAGIC = "TABULOR RECOVERY 1\n";

// FNV-1a: the copy's name tells files apart by their full names, whatever characters they hold.
std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        // Without the cast, a byte above 127 could be sign-extended where char is signed and
        // change the hash. The same name must give the same hash on every run, or its copy is not
        // found again.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The part of a file's name the user recognises in the state folder, in plain characters.
std::string ReadablePart(const std::string& full) {
    std::string readable;
    for (const char c : platform::BaseName(full)) {
        const auto u = static_cast<unsigned char>(c);
        // Works byte by byte on UTF-8, so "my é.csv" becomes "my___.csv": one underscore for the
        // blank and two for the letter.
        readable += (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '.' ? c : '_';
    }
    return readable.substr(0, 40);
}

// One header line, "word value", read from `at`; false at the end or on a line of another word.
bool HeaderLine(const std::vector<std::uint8_t>& bytes, std::size_t& at, std::string_view word, std::string& value) {
    // `at` moves past the line only on success. A last line without its line break is refused, and
    // the value may be empty: "file " gives "", as written for unnamed work.
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    if (end >= bytes.size()) return false;
    const std::string line(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(end));
    if (!line.starts_with(word) || line.size() < word.size() + 1 || line[word.size()] != ' ') return false;
    value = line.substr(word.size() + 1);
    at = end + 1;
    return true;
}

bool Number(const std::string& text, std::int64_t& number) {
    // Keeps out the leading blanks and the plus sign strtoll would accept. The check of `end`
    // below then refuses a misplaced minus, such as "1-2" or "-" alone.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return false;
    char* end = nullptr;
    number = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

// Named by its file in the state folder, where the user can look at it or remove it.
std::string Damaged(const std::string& copy) {
    return "Recovery copy " + charset::Cp437FromUtf8(platform::BaseName(copy), '?') + " is damaged: it is kept";
}

}  // namespace

// The order of the lines is fixed, as DecodeRecoveryCopy reads them in turn: file, written, stamp,
// sheet. The sheet's bytes follow the last line break unchanged; "sheet 2048" means exactly 2048
// bytes to the end.
std::vector<std::uint8_t> EncodeRecoveryCopy(const RecoveryCopy& copy) {
    std::ostringstream header;
    header << MAGIC << "file " << copy.file << "\n"
           << "written " << copy.writtenSeconds << "\n";
    if (copy.fileWhenGot)
        header << "stamp " << copy.fileWhenGot->size << " " << copy.fileWhenGot->changedNanoseconds << "\n";
    else
        header << "stamp none\n";
    header << "sheet " << copy.sheet.size() << "\n";
    const std::string text = header.str();
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.insert(bytes.end(), copy.sheet.begin(), copy.sheet.end());
    return bytes;
}

// On false, `copy` may be partly filled and must not be used.
bool DecodeRecoveryCopy(const std::vector<std::uint8_t>& bytes, RecoveryCopy& copy) {
    if (bytes.size() < MAGIC.size() || !std::equal(MAGIC.begin(), MAGIC.end(), bytes.begin())) return false;
    std::size_t at = MAGIC.size();
    std::string file;
    std::string written;
    std::string stamp;
    std::string sheet;
    std::int64_t seconds = 0;
    std::int64_t length = 0;
    // The calls run left to right and share `at`, which ends at the first byte of the sheet. The
    // length must match what is left: a copy announcing 2048 bytes with 2000 present was cut short
    // and is refused. The test for a negative length comes before the cast, which would turn it
    // into a huge number.
    if (!HeaderLine(bytes, at, "file", file) || !HeaderLine(bytes, at, "written", written) ||
        !HeaderLine(bytes, at, "stamp", stamp) || !HeaderLine(bytes, at, "sheet", sheet) || !Number(written, seconds) ||
        !Number(sheet, length) || length < 0 || std::uint64_t(length) != bytes.size() - at)
        return false;
    copy.file = file;
    copy.writtenSeconds = seconds;
    copy.fileWhenGot.reset();
    if (stamp != "none") {
        const std::size_t space = stamp.find(' ');
        std::int64_t size = 0;
        std::int64_t changed = 0;
        if (space == std::string::npos || !Number(stamp.substr(0, space), size) ||
            !Number(stamp.substr(space + 1), changed) || size < 0)
            return false;
        copy.fileWhenGot = platform::FileStamp{std::uint64_t(size), changed};
    }
    copy.sheet.assign(bytes.begin() + std::ptrdiff_t(at), bytes.end());
    return true;
}

Recovery::Recovery(formula::Formulas& formulas, pages::PrintOptions& printOptions, shell::ShellState& shell,
                   shell::Forms& forms, RecoverySettings settings)
    : formulas_(formulas), printOptions_(printOptions), shell_(shell), forms_(forms), settings_(std::move(settings)) {
    if (settings_.folder.empty()) settings_.folder = platform::StateFolder();
}

bool Recovery::Unnamed(const std::string& name) const { return name.empty() || name == shell::WORKING_COPY; }

// Names inside the program are code page 437; the copy names the file as the system does.
std::string Recovery::FullName(const std::string& name) const {
    if (Unnamed(name)) return {};
    return platform::AbsolutePath(charset::Utf8FromCp437(name));
}

std::string Recovery::CopyPathFor(const std::string& name) const {
    const std::string full = FullName(name);
    char hash[17];
    // Sixteen hexadecimal digits and the closing zero fill the 17 characters. A file "sales.csv"
    // gives "sales.csv-", the digits and ".recovery"; files of that name in two directories differ
    // in the digits. All unnamed work shares "unnamed.recovery".
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(full)));
    const std::string stem = full.empty() ? std::string("unnamed") : ReadablePart(full) + "-" + hash;
    return settings_.folder + "/" + stem + ".recovery";
}

bool Recovery::FolderReady() {
    // After one failure the folder is not tried again, so the notice is not repeated.
    if (!settings_.enabled || folderFailed_) return false;
    if (platform::MakePrivateFolder(settings_.folder) == platform::FsError::None) return true;
    folderFailed_ = true;
    Tell("Cannot keep recovery copies in " + charset::Cp437FromUtf8(settings_.folder, '?') +
         ": unsaved work is not kept");
    return false;
}

// The lock of a name's copy is this program's for as long as its Working Copy stands for it.
bool Recovery::Lock(const std::string& name) {
    const std::string full = FullName(name);
    // held() is needed because unnamed work has an empty full name, which equals a cleared
    // lockedName_. From here on the old lock is given up, even if the new one cannot be had.
    if (lock_.held() && lockedName_ == full) return true;
    lock_.release();
    lockedName_.clear();
    // A named file refused once is not tried again while it is the last one refused, which spares
    // the user the same notice at each Keep.
    if (refusedName_ == full && !full.empty()) return false;
    if (!FolderReady()) return false;
    int holder = 0;
    if (lock_.take(CopyPathFor(name) + ".lock", holder)) {
        lockedName_ = full;
        return true;
    }
    if (!Unnamed(name)) {
        refusedName_ = full;
        Tell(platform::BaseName(name) + " is being edited by another program (process " + std::to_string(holder) +
             "): no recovery copy is kept here");
    }
    return false;
}

std::vector<std::uint8_t> Recovery::SheetBytes() const {
    formats::MemoryBlocks blocks;
    // A result other than zero is a failure. The empty vector makes Keep leave the earlier copy as
    // it is.
    if (formats::WriteSpreadsheet(blocks, {formulas_.sheet(), printOptions_})) return {};
    return blocks.bytes();
}

void Recovery::Keep() {
    if (!settings_.enabled || !formulas_.sheet().unsavedChanges) return;
    if (!Lock(shell_.WorkingCopyName)) return;
    RecoveryCopy copy;
    copy.file = FullName(shell_.WorkingCopyName);
    copy.sheet = SheetBytes();
    if (copy.sheet.empty() || copy.sheet == lastWritten_) return;
    copy.writtenSeconds = platform::SecondsNow();
    // The stamp from when the file was got, not the present one, so that Ask can tell whether the
    // file changed after the work began.
    copy.fileWhenGot = fileWhenGot_;
    if (platform::WritePrivateFile(CopyPathFor(shell_.WorkingCopyName), EncodeRecoveryCopy(copy)) !=
        platform::FsError::None) {
        // While the lock is held, Lock succeeds without FolderReady, so later calls still try to
        // write; the flag keeps the notice to one. lastWritten_ stays as it was, so the same sheet
        // is tried again.
        if (!folderFailed_) Tell("Cannot write a recovery copy in " + charset::Cp437FromUtf8(settings_.folder, '?'));
        folderFailed_ = true;
        return;
    }
    lastWritten_ = std::move(copy.sheet);
}

void Recovery::Forget(const std::string& name) {
    // Cleared first, or Keep would take an unchanged sheet for already written after its copy is
    // gone.
    lastWritten_.clear();
    // Without the lock the copy may belong to another running program, so it stays. Asking for it
    // also moves the lock to `name`; the next Keep with unsaved changes moves it back.
    if (!settings_.enabled || !Lock(name)) return;
    platform::Remove(CopyPathFor(name));
}

void Recovery::Follow() {
    lastWritten_.clear();
    fileWhenGot_.reset();
    if (!settings_.enabled) return;
    // A name without a file yet leaves fileWhenGot_ empty, which is written as "stamp none".
    if (platform::FileStamp stamp;
        !Unnamed(shell_.WorkingCopyName) &&
        platform::StampOf(FullName(shell_.WorkingCopyName), stamp) == platform::FsError::None)
        fileWhenGot_ = stamp;
    Lock(shell_.WorkingCopyName);
}

// True means the Working Copy now holds the recovered sheet.
bool Recovery::Offer(const std::string& name) {
    if (!settings_.enabled || !Lock(name)) return false;
    const std::string path = CopyPathFor(name);
    std::vector<std::uint8_t> bytes;
    if (platform::ReadWholeFile(path, bytes) != platform::FsError::None) return false;  // none kept
    RecoveryCopy copy;
    // The full name inside must agree too, so a copy that was renamed or shares another name's
    // hash is not offered for the wrong file.
    if (!DecodeRecoveryCopy(bytes, copy) || copy.file != FullName(name)) {
        Tell(Damaged(path));
        return false;
    }
    switch (Ask(copy, name)) {
        case Answer::Take: return TakeCopy(copy, name);
        case Answer::Remove: platform::Remove(path); return false;
        case Answer::Keep: return false;
    }
    return false;
}

// In the style of the program's warnings: what the copy is, when it was written, whether the
// file changed since; Y takes it, N removes it once asked again, Esc keeps it for later.
Recovery::Answer Recovery::Ask(const RecoveryCopy& copy, const std::string& name) {
    console::Console& console = forms_.Console();
    const auto show = [&](const std::string& question) {
        forms_.ClearForm(console::attr::FIELD);
        forms_.CentreLine(console::attr::WARNING, "Recovery copy", 6);
        forms_.CentreLine(console::attr::WARNING, "-------------", 7);
        forms_.CentreLine(console::attr::FIELD,
                          "Changes to " + (Unnamed(name) ? shell::WORKING_COPY : platform::BaseName(name)) +
                              " that were never saved were kept",
                          9);
        forms_.CentreLine(console::attr::FIELD,
                          "when the program last ran, on " + platform::LocalTimeText(copy.writtenSeconds) + ".", 10);
        platform::FileStamp now;
        const bool exists = !Unnamed(name) && platform::StampOf(copy.file, now) == platform::FsError::None;
        // A file since deleted counts as changed. Without a stamp there is nothing to compare, so
        // no warning appears.
        if (copy.fileWhenGot && (!exists || now != *copy.fileWhenGot))
            forms_.CentreLine(console::attr::WARNING, "The file has changed since.", 12);
        forms_.CentreLine(console::attr::FIELD, question, 14);
        console.SetCursorShape(console::CursorKind::Hidden);
    };
    show("Take them back (Y/N)?  Esc keeps them for later");
    while (true) {
        const std::uint8_t key = console.ReadKey();
        if (key == key::ESC) return Answer::Keep;
        if (key == 'Y' || key == 'y') return Answer::Take;
        // Other keys are ignored, so a stray key decides nothing.
        if (key != 'N' && key != 'n') continue;
        show("Remove the recovery copy for good (Y/N)?");
        while (true) {
            const std::uint8_t sure = console.ReadKey();
            if (sure == 'Y' || sure == 'y') return Answer::Remove;
            // Anything short of a second yes keeps the copy; N here does not return to the first
            // question.
            if (sure == 'N' || sure == 'n' || sure == key::ESC) return Answer::Keep;
        }
    }
}

bool Recovery::TakeCopy(const RecoveryCopy& copy, const std::string& name) {
    formats::MemoryBlocks blocks(copy.sheet);
    formulas_.newWorksheet();
    const message::Code read = formulas_.transferFile([&](model::Worksheet& sheet) {
        return formats::ReadSpreadsheet(blocks, {sheet, printOptions_});
    });
    if (read) {
        // Drops whatever was read before the failure. The sheet that was there before is gone by
        // now, and the shell's state is left untouched.
        formulas_.newWorksheet();
        Tell("The recovery copy " + charset::Cp437FromUtf8(CopyPathFor(name), '?') +
             " is damaged: it is kept as it is");
        return false;
    }
    // The recovered contents are not in the named file, and Keep passes over a sheet without
    // unsaved changes.
    formulas_.markUnsaved();
    shell_.WorkingCopyName = Unnamed(name) ? shell::WORKING_COPY : name;
    shell_.SheetExists = true;
    shell_.NewWorkingCopy = true;
    shell_.EditAfterGet = true;
    // Carries the old stamp on, so a copy written later is still compared with the file as first
    // got.
    fileWhenGot_ = copy.fileWhenGot;
    lastWritten_ = copy.sheet;
    return true;
}

// One notice is held at a time: a later one replaces one not yet taken.
void Recovery::Tell(const std::string& notice) { notice_ = notice; }

// Empties the notice as it hands it over, so a second call gives an empty text.
std::string Recovery::TakeNotice() { return std::exchange(notice_, {}); }

}  // namespace files
