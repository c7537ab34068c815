// fdswave-drop: the program that WAV files are dropped on in Explorer. Each
// dropped file is converted by fdswave.exe, the one beside this program, to a
// file of the same name with the extension .mml beside it; a file that is
// refused shows its report, what it means and how to fix it, and writes
// nothing. The names arrive as UTF-16 words and go to the converter as one
// quoted word each, so no shell ever reads them: ^ & % ! , ; = mean nothing
// here.
//
// Nothing of the user's is lost: a .mml is replaced only by a whole table and
// only when it holds one table itself, no dropped file is ever written, and the
// temporary file that the converter fills is deleted by the system whenever
// this program ends before it takes the .mml's name.
//
// A converted file that fdswave-chart.exe, beside this program, reads as many
// cycles gets a word of it: the table squeezes them all, and a sox line cuts
// one of them into a new file beside it. Fixes and that line name the file by
// its own name, quoted for the cmd prompt, and never write over it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "drop_paths.hpp"
#include "drop_reports.hpp"
#include "platform_windows.hpp"
#include "quote_argument.hpp"
#include "wavetable.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

// Dropped names are used as they come: [a].wav is never expanded.
extern "C" {
int _dowildcard = 0; // NOLINT: the MinGW runtime's switch for wildcard expansion
}

namespace {

// The converter's output is a few hundred bytes; more is not read back.
constexpr DWORD MOST_OUTPUT_SHOWN = 1 << 16;
// The chart of a long wave is a few tens of kilobytes.
constexpr DWORD MOST_CHART_READ = 1 << 20;
// The longest name of one file or folder, in UTF-16 units (NTFS, FAT, exFAT).
constexpr std::size_t LONGEST_NAME = 255;
// A folder longer than this is shown shortened in the middle.
constexpr std::size_t FOLDER_SHOWN = 60;
// A .mml longer than this holds more than one table.
constexpr DWORD MOST_TABLE_BYTES = 1024;

using fdswave::drop::FileIdentity;
using fdswave::platform::utf8;

// Messages go to standard output: a console shows every name in its own wide
// text, a file or pipe gets UTF-8.
void say(const std::string& text) {
    (void)fdswave::platform::write_standard_output(text);
}

// "the system's reason (error N)" for the last error.
std::string reason(DWORD error) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length > 0 && message != nullptr ? std::wstring(message, length) : L"";
    if (message != nullptr) {
        LocalFree(message);
    }
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    std::string out = utf8(text);
    return (out.empty() ? "" : out + " ") + "(error " + std::to_string(error) + ")";
}

std::string quoted(std::wstring_view name) {
    return "\"" + utf8(name) + "\"";
}

// The paths here are in the \\?\ form, where only "\" separates names.
std::wstring folder_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring name_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A folder as a person reads it: without the \\?\ prefix, and past
// FOLDER_SHOWN characters its root, "..." and as many of its last names as fit
// (the last one whole), so that folders of one name still tell apart.
std::wstring shown_folder(const std::wstring& folder) {
    std::wstring plain = folder;
    std::size_t root = 3; // C:\ .
    if (plain.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        plain = L"\\\\" + plain.substr(8);
        const std::size_t share = plain.find(L'\\', 2);
        const std::size_t end = share == std::wstring::npos ? share : plain.find(L'\\', share + 1);
        root = end == std::wstring::npos ? plain.size() : end + 1;
    } else if (plain.rfind(L"\\\\?\\", 0) == 0) {
        plain.erase(0, 4);
    }
    if (plain.size() > root && plain.back() == L'\\') {
        plain.pop_back();
    }
    if (plain.size() <= FOLDER_SHOWN || root >= plain.size()) {
        return plain;
    }
    const std::size_t room = FOLDER_SHOWN > root + 4 ? FOLDER_SHOWN - root - 4 : 0;
    std::size_t tail = plain.find_last_of(L'\\') + 1;
    for (std::size_t at = plain.find(L'\\', root); at != std::wstring::npos;
         at = plain.find(L'\\', at + 1)) {
        if (plain.size() - (at + 1) <= room) {
            tail = at + 1;
            break;
        }
    }
    return tail <= root ? plain : plain.substr(0, root) + L"...\\" + plain.substr(tail);
}

// NAME without its extension; a name without one (or one that starts with its
// only dot) keeps all of it.
std::wstring stem_of(const std::wstring& name) {
    const std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

// NAME.mml for NAME.EXT.
std::wstring table_name(const std::wstring& name) {
    return stem_of(name) + L".mml";
}

// The file that a fix or a cut writes beside NAME.EXT: NAME-cycle.wav, never
// the name of the file it reads.
std::wstring cycle_name(const std::wstring& name) {
    return stem_of(name) + L"-cycle.wav";
}

// A fix of the table of reports for the file `name`: its stand-ins input.wav
// and input-cycle.wav as the file's own name and the new file's beside it, in
// the double quotes that the cmd prompt needs (a Windows name holds no "). In
// one pass, so that a name that holds "input.wav" stays as it is.
std::string fix_for(std::string_view fix, const std::wstring& name) {
    constexpr std::string_view INPUT = "input.wav";
    constexpr std::string_view CYCLE = "input-cycle.wav";
    std::string out;
    for (std::size_t at = 0; at < fix.size();) {
        if (fix.substr(at, CYCLE.size()) == CYCLE) {
            out += quoted(cycle_name(name));
            at += CYCLE.size();
        } else if (fix.substr(at, INPUT.size()) == INPUT) {
            out += quoted(name);
            at += INPUT.size();
        } else {
            out += fix[at++];
        }
    }
    return out;
}

// The note that a name with % needs before it is typed at the cmd prompt.
std::string percent_note(const std::wstring& name) {
    return name.find(L'%') == std::wstring::npos
               ? ""
               : "The name holds a %, which the cmd prompt may read as part of a variable's "
                 "name: rename the file without it before you type a line that names it.\n";
}

// The number N of the attribute `name`="N" of the chart's cycle reading (its
// element <g id="cycles">); false when the chart has no such number.
bool reading_number(std::string_view svg, std::string_view name, std::uint32_t& number) {
    const std::size_t group = svg.find("<g id=\"cycles\"");
    if (group == std::string_view::npos) {
        return false;
    }
    const std::string_view element = svg.substr(group, svg.find('>', group) - group);
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string_view::npos) {
        return false;
    }
    std::uint64_t value = 0;
    std::size_t i = at + key.size();
    for (; i < element.size() && element[i] >= '0' && element[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(element[i] - '0');
        if (value > 0xFFFFFFFFu) {
            return false;
        }
    }
    number = static_cast<std::uint32_t>(value);
    return i > at + key.size() && i < element.size() && element[i] == '"';
}

// Names compared as Windows compares them: ordinal, without regard to case.
bool same_name(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The device that Windows keeps the file name `name` for, whatever follows its
// first dot ("aux.mml" is AUX), or empty. Ordinary programs open the device,
// not such a file: only a \\?\ path, as this program uses, reaches it.
std::wstring reserved_device(const std::wstring& name) {
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') {
        base.pop_back();
    }
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (same_name(base, device)) {
            return device;
        }
    }
    // COM1 to COM9 and LPT1 to LPT9, also with the superscript digits 1 to 3.
    if (base.size() == 4 &&
        (same_name(base.substr(0, 3), L"COM") || same_name(base.substr(0, 3), L"LPT"))) {
        const wchar_t digit = base[3];
        if ((digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
            digit == L'\u00B3') {
            return (same_name(base.substr(0, 3), L"COM") ? L"COM" : L"LPT") +
                   std::wstring(1, digit);
        }
    }
    return {};
}

// `name` with "-wave" after its part before the first dot, as a name to rename
// a file of a reserved name to: "aux.wav" as "aux-wave.wav".
std::wstring unreserved_name(const std::wstring& name) {
    const std::size_t dot = name.find(L'.');
    return dot == std::wstring::npos ? name + L"-wave.wav"
                                     : name.substr(0, dot) + L"-wave" + name.substr(dot);
}

// True when `name` ends in .wav or .wave, in any case.
bool has_wave_extension(const std::wstring& name) {
    for (const wchar_t* extension : {L".wav", L".wave"}) {
        const std::size_t length = std::wcslen(extension);
        if (name.size() > length && same_name(name.substr(name.size() - length), extension)) {
            return true;
        }
    }
    return false;
}

// True when `bytes` are one definition exactly as fdswave prints it: its four
// lines, with the CR LF line ends of Windows or the LF of other systems, and
// every entry from 00 to 63.
bool is_one_table(std::string_view bytes) {
    std::string text;
    std::size_t returns = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 == bytes.size() || bytes[i + 1] != '\n') {
                return false;
            }
            ++returns;
            continue;
        }
        text += bytes[i];
    }
    constexpr std::size_t LINES = 4;
    constexpr std::size_t PER_LINE = fdswave::WAVE_STEPS / LINES;
    constexpr std::size_t LINE_LENGTH = 58; // the first three lines, "\n" included
    if ((returns != 0 && returns != LINES) || text.size() != LINES * LINE_LENGTH + 2) {
        return false;
    }
    fdswave::Wavetable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::size_t at = i / PER_LINE * LINE_LENGTH + 10 + 3 * (i % PER_LINE);
        const char tens = text[at];
        const char ones = text[at + 1];
        if (tens < '0' || tens > '6' || ones < '0' || ones > '9') {
            return false;
        }
        table[i] = static_cast<std::uint8_t>((tens - '0') * 10 + (ones - '0'));
    }
    return text == fdswave::wavetable_text(table);
}

// Why a .mml that starts with `bytes` and is not one table as fdswave writes it
// is kept, and what to do: the rest of a sentence that starts with its name.
std::string kept_because(std::string_view bytes) {
    if (bytes.empty()) {
        return "is empty, so it is kept: only a .mml that holds one table is replaced. Delete it, "
               "then drop the file again.";
    }
    // Windows PowerShell 5.1's > saves text as UTF-16 (little-endian, with a
    // byte-order mark); of ASCII text every second byte is 0.
    std::string text(bytes);
    bool utf16 = false;
    if (bytes.size() % 2 == 0 && bytes.substr(0, 2) == "\xFF\xFE") {
        std::string narrow;
        utf16 = true;
        for (std::size_t i = 2; utf16 && i < bytes.size(); i += 2) {
            utf16 = bytes[i + 1] == '\0' && static_cast<unsigned char>(bytes[i]) < 0x80;
            narrow += bytes[i];
        }
        if (utf16) {
            text = narrow;
        }
    }
    if (text.rfind("LINE_NO: ", 0) == 0) {
        return "holds a failure report of fdswave, as a plain > saves it in the place of a table, "
               "so it is kept. Delete it, then drop the file again.";
    }
    // A table of another number: @FM03 for @FM00.
    std::string number;
    if (text.size() > 5 && text.rfind("@FM", 0) == 0 && text[3] >= '0' && text[3] <= '9' &&
        text[4] >= '0' && text[4] <= '9') {
        number = text.substr(0, 5);
        text.replace(3, 2, "00");
    }
    if (is_one_table(text) && utf16) {
        return "holds a table saved as UTF-16 text, as the > of Windows PowerShell 5.1 saves it, "
               "which music compilers do not read; it is kept. Delete it, then drop the file "
               "again: the new table is saved as plain text.";
    }
    if (is_one_table(text) && number != "@FM00") {
        return "holds a table numbered " + number +
               " (renumbered for a song), so it is kept. Rename or move it, then drop the file "
               "again.";
    }
    return "holds something other than one table of fdswave (a song, or other text), so it is "
           "kept. Rename or move it, then drop the file again.";
}

// What a report means and how to fix it, from the table of reports; false for
// a checkpoint it lacks.
bool report_help(std::string_view checkpoint, std::string& meaning, std::string& fix) {
    const std::string_view table = fdswave::drop::REPORTS_TSV;
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find('\n', start);
        end = end == std::string_view::npos ? table.size() : end;
        std::string_view line = table.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::vector<std::string_view> cells;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            cells.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
            if (tab == std::string_view::npos) {
                break;
            }
            from = tab + 1;
        }
        if (cells.size() == 4 && cells[0] == checkpoint) {
            meaning = cells[2];
            fix = cells[3];
            return true;
        }
    }
    return false;
}

// True when another program has the file at `path` open and lets no one else
// read it (as some editors and players do), so that it cannot be read now.
bool held_open(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// A handle that closes itself.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (valid()) {
            CloseHandle(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

// Up to `most` bytes of `file` from its start; false, with the system's error
// left as the last error, when it cannot be read.
bool read_start(HANDLE file, DWORD most, std::string& bytes) {
    LARGE_INTEGER start{};
    bytes.assign(most, '\0');
    DWORD got = 0;
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
        !ReadFile(file, bytes.data(), most, &got, nullptr)) {
        bytes.clear();
        return false;
    }
    bytes.resize(got);
    return true;
}

// Whether the system deletes `file` once its last handle is closed.
bool delete_on_close(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Gives `file` the name `target` (a path in the same folder) through its own
// handle; a file of that name is replaced only when `replace` says so (one
// that appears meanwhile is not).
bool rename_to(HANDLE file, const std::wstring& target, bool replace) {
    const std::size_t name_bytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name_bytes);
    std::copy(target.begin(), target.end(), rename->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

// A new file of a name no other file has, in the folder of the table, which the
// converter's standard output fills. It is marked for deletion from the start,
// so that the system removes it whenever this program and the converter end
// without taking it; only a whole table is unmarked and takes the .mml's name,
// in one step (a rename within one folder). Its handle is inherited by the
// converter.
struct Scratch {
    std::wstring path;
    Handle handle;
};

bool make_scratch(const std::wstring& folder, Scratch& scratch, DWORD& error) {
    SECURITY_ATTRIBUTES inherited{};
    inherited.nLength = sizeof inherited;
    inherited.bInheritHandle = TRUE;
    static unsigned serial = 0;
    for (int tries = 0; tries < 100; ++tries) {
        const std::wstring path = folder + L"fdswave-" + std::to_wstring(GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(serial++) + L".tmp";
        HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                        &inherited, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            if (!delete_on_close(handle, true)) {
                error = GetLastError();
                CloseHandle(handle);
                DeleteFileW(path.c_str());
                return false;
            }
            scratch.path = path;
            scratch.handle.reset(handle);
            return true;
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    return false;
}

// The converter's output, for the window: its lines without their CRs (the
// console writer adds them back).
std::string without_returns(std::string_view text) {
    std::string lines;
    for (const char c : text) {
        if (c != '\r') {
            lines += c;
        }
    }
    return lines;
}

// What a pipe holds now, without its CRs and its last line end.
std::string waiting_text(HANDLE pipe) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) {
        return "";
    }
    std::string bytes(std::min(waiting, MOST_OUTPUT_SHOWN), '\0');
    DWORD got = 0;
    if (!ReadFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
        return "";
    }
    bytes.resize(got);
    std::string text = without_returns(bytes);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// True unless the file at `path` can be read and does not start as a WAV file
// does ("RIFF", a length, "WAVE").
bool starts_as_wave(const std::wstring& path) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (!file.valid() || !read_start(file.get(), 12, bytes)) {
        return true;
    }
    return bytes.size() == 12 && bytes.rfind("RIFF", 0) == 0 && bytes.substr(8) == "WAVE";
}

// How to go on when no file can be written in a dropped file's folder, for the
// system's `error`.
std::string unwritable_fix(DWORD error) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        return " Make room on that drive, then drop the file again.";
    }
    return " The table is written beside the WAV file: copy the WAV file to a folder of yours, "
           "such as Documents, and drop the copy.";
}

// How to go on when fdswave.exe could not be started, for the system's `error`.
std::string not_started_fix(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return " fdswave-drop.exe runs the fdswave.exe of its own folder, and that folder has "
               "none. Unpack the whole zip (right-click it, \"Extract All...\") and drop the "
               "files on the fdswave-drop.exe of the unpacked folder.";
    }
    return " Check that fdswave.exe is in that folder and that no security program keeps it "
           "from running, then drop the files again.";
}

// skipped: not a WAV file, among others dropped (a whole folder's files);
// repeated: a file dropped before in the same drop.
enum class Outcome { converted, refused, not_started, skipped, repeated };

// A table that this drop has written: where, and from which file.
struct Claim {
    FileIdentity folder;
    bool folder_known = false;
    std::wstring folder_path;
    std::wstring name;
    FileIdentity table;
    bool table_known = false;
    std::wstring source;
};

class Dropper {
public:
    // `several`: more than one file was dropped, as when a whole folder is
    // selected; then the files that are not WAV files are only listed.
    Dropper(std::wstring converter, std::wstring chart, std::vector<FileIdentity> inputs,
            bool several)
        : converter_(std::move(converter)), chart_(std::move(chart)), inputs_(std::move(inputs)),
          several_(several) {}

    // The names of the files that were not WAV files, in order.
    const std::vector<std::string>& skipped() const { return skipped_; }

    Outcome convert(const std::wstring& word) {
        if (word.empty()) {
            say("An empty name was given: there is no file to convert.\n");
            return Outcome::refused;
        }
        const std::wstring input = fdswave::drop::literal_path(word);
        if (input.empty()) {
            say(quoted(word) +
                " not converted: the current folder, from which its name is read, "
                "is unknown: " +
                reason(GetLastError()) + ".\n");
            return Outcome::refused;
        }
        const std::wstring name = name_of(input);
        const std::wstring folder = folder_of(input);
        const DWORD attributes = GetFileAttributesW(input.c_str());
        const DWORD attributes_error = GetLastError();
        if (name.empty() ||
            (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
            say(quoted(shown_folder(input)) +
                " not converted: it is a folder, not a WAV file. Drop the WAV files in it.\n");
            return Outcome::refused;
        }
        const std::string shown = quoted(name) + " in " + quoted(shown_folder(folder));
        if (attributes == INVALID_FILE_ATTRIBUTES && (attributes_error == ERROR_FILE_NOT_FOUND ||
                                                      attributes_error == ERROR_PATH_NOT_FOUND)) {
            say(shown + " not converted: there is no file of that name there: it was moved, "
                        "renamed or deleted since it was dropped. Find it in Explorer, then drop "
                        "it again.\n");
            return Outcome::refused;
        }
        if (held_open(input)) {
            say(shown + " not converted: it is open in another program, which keeps it from being "
                        "read. Close it there, then drop it again.\n");
            return Outcome::refused;
        }
        if (several_ && !has_wave_extension(name) && !starts_as_wave(input)) {
            skipped_.push_back(quoted(name));
            return Outcome::skipped;
        }
        const std::wstring table_file = table_name(name);
        const std::wstring table = folder + table_file;
        const std::string shown_table = quoted(table_file);
        if (same_name(table_file, name)) {
            say(shown + " not converted: its table would take its own name and replace it. If it "
                        "is a WAV file, rename it to end in .wav, then drop it again.\n");
            return Outcome::refused;
        }
        if (table_file.size() > LONGEST_NAME) {
            say(shown + " not converted: the name of its table would be " +
                std::to_string(table_file.size()) + " characters long, and a name has at most " +
                std::to_string(LONGEST_NAME) +
                ". Give the file a shorter name, then drop it again.\n");
            return Outcome::refused;
        }
        const std::wstring device = reserved_device(table_file);
        if (!device.empty()) {
            say(shown + " not converted: Windows keeps the name " + utf8(device) +
                " for a device, whatever follows it, so ordinary programs could not open its "
                "table " +
                shown_table + " (nor this file). Rename the WAV file, such as to " +
                quoted(unreserved_name(name)) + ", then drop it again.\n");
            return Outcome::refused;
        }
        if (repeated(input, shown)) {
            return Outcome::repeated;
        }

        FileIdentity folder_identity;
        const bool folder_known = fdswave::drop::file_identity(folder.c_str(), folder_identity);
        FileIdentity table_identity;
        const bool table_exists = fdswave::drop::file_identity(table.c_str(), table_identity);
        for (const Claim& claim : claimed_) {
            const bool same_folder = folder_known && claim.folder_known
                                         ? claim.folder == folder_identity
                                         : same_name(claim.folder_path, folder);
            if ((same_folder && same_name(claim.name, table_file)) ||
                (table_exists && claim.table_known && claim.table == table_identity)) {
                say(shown + " not converted: " + shown_table + " is the table of " +
                    quoted(claim.source) +
                    ", converted before it. Rename one of the two, then drop it again.\n");
                return Outcome::refused;
            }
        }
        if (table_exists) {
            for (const FileIdentity& dropped : inputs_) {
                if (dropped == table_identity) {
                    say(shown + " not converted: its table would replace " + shown_table +
                        ", which was dropped with it, and no dropped file is ever replaced. Select "
                        "the WAV files alone (sort the folder by Type in Explorer), then drop them "
                        "again.\n");
                    return Outcome::refused;
                }
            }
        }
        const std::string kept =
            table_exists ? "; " + shown_table + " stays as it was" : ", nothing written";

        Scratch scratch;
        DWORD error = 0;
        if (!make_scratch(folder, scratch, error)) {
            say(shown + " not converted: no file can be written in its folder: " + reason(error) +
                "." + unwritable_fix(error) + "\n");
            return Outcome::refused;
        }
        DWORD status = 0;
        std::string errors;
        if (!run(converter_, input, scratch.handle.get(), status, error, errors)) {
            say("fdswave.exe could not be started from " +
                quoted(shown_folder(folder_of(converter_))) + ": " + reason(error) + "." +
                not_started_fix(error) + "\n");
            return Outcome::not_started;
        }
        std::string output;
        (void)read_start(scratch.handle.get(), MOST_OUTPUT_SHOWN, output);
        if (status == 0 && is_one_table(output)) {
            // Checked last, right before it would be replaced.
            if (table_exists && !replaceable(shown, table, shown_table)) {
                return Outcome::refused;
            }
            // On disk before it takes the name, so that a crash leaves the old
            // table or the new one, never an empty file.
            if (!FlushFileBuffers(scratch.handle.get()) ||
                !delete_on_close(scratch.handle.get(), false)) {
                say(shown + " not converted: its table could not be saved in its folder: " +
                    reason(GetLastError()) + kept + ".\n");
                return Outcome::refused;
            }
            if (!rename_to(scratch.handle.get(), table, table_exists)) {
                error = GetLastError();
                if (!delete_on_close(scratch.handle.get(), true)) {
                    scratch.handle.reset();
                    DeleteFileW(scratch.path.c_str());
                }
                say(shown + " not converted: " + shown_table +
                    " could not be replaced: " + reason(error) +
                    (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                         ? " (another program may have it open)"
                         : "") +
                    kept + ".\n");
                return Outcome::refused;
            }
            scratch.handle.reset();
            Claim claim;
            claim.folder = folder_identity;
            claim.folder_known = folder_known;
            claim.folder_path = folder;
            claim.name = table_file;
            claim.table_known = fdswave::drop::file_identity(table.c_str(), claim.table);
            claim.source = name;
            claimed_.push_back(claim);
            say(quoted(name) + " converted to " + shown_table + " in " +
                quoted(shown_folder(folder)) + (table_exists ? ", replacing its older table" : "") +
                ".\n");
            say_cycles(input, folder, name, shown_table);
            return Outcome::converted;
        }
        const std::string lines = without_returns(output);
        if (status == 1 && lines.rfind("LINE_NO: ", 0) == 0) {
            std::string report = lines;
            while (!report.empty() && report.back() == '\n') {
                report.pop_back();
            }
            std::string meaning;
            std::string fix;
            const std::size_t end = lines.find('\n');
            const std::string checkpoint =
                lines.substr(9, end == std::string::npos ? end : end - 9);
            const std::string help = report_help(checkpoint, meaning, fix)
                                         ? "What it means: " + meaning +
                                               "\nHow to fix it: " + fix_for(fix, name) + "\n" +
                                               percent_note(name)
                                         : "";
            say(shown + " refused" + kept + ":\n" + report + "\n" + help + "\n");
        } else if (status == 1 && !errors.empty()) {
            say(shown +
                " not converted: fdswave.exe could not write its table to a new file in its " +
                "folder" + kept + ". It said: " + errors +
                "\nIf the drive is full, make room on it; then drop the file again.\n");
        } else if (status == 1) {
            // Exit status 1 with nothing said on standard error: ended from
            // outside, as TerminateProcess with status 1 does.
            say(shown +
                " not converted: fdswave.exe was ended before it finished (as the Task "
                "Manager's \"End task\" or taskkill /F end a program)" +
                kept + ". Drop the file again.\n");
        } else if (status == 0) {
            say(shown + " not converted: fdswave.exe ended without printing a whole table (" +
                std::to_string(output.size()) + " bytes; it may have been stopped)" + kept + ".\n");
        } else {
            say(shown + " not converted: fdswave.exe ended with status " + std::to_string(status) +
                kept + ".\n");
        }
        return Outcome::refused;
    }

private:
    // After `name` (the path `input`) converted: when fdswave-chart.exe reads
    // many cycles in it, says so, with the sox line that cuts one of them into
    // a new file beside it, and that its table was written all the same. Says
    // nothing when the chart command is missing or reads no such cycles.
    void say_cycles(const std::wstring& input, const std::wstring& folder, const std::wstring& name,
                    const std::string& shown_table) const {
        Scratch scratch;
        DWORD error = 0;
        DWORD status = 0;
        std::string errors; // the chart command's own refusal, which the converter said first
        if (GetFileAttributesW(fdswave::platform::openable_path(chart_.c_str()).c_str()) ==
                INVALID_FILE_ATTRIBUTES ||
            !make_scratch(folder, scratch, error) ||
            !run(chart_, input, scratch.handle.get(), status, error, errors) || status != 0) {
            return;
        }
        std::string svg;
        (void)read_start(scratch.handle.get(), MOST_CHART_READ, svg);
        std::uint32_t cycles = 0;
        std::uint32_t period = 0;
        std::uint32_t start = 0;
        if (!reading_number(svg, "data-cycles", cycles) ||
            !reading_number(svg, "data-period", period) ||
            !reading_number(svg, "data-start", start) || cycles == 0 || period == 0) {
            return;
        }
        const std::string cycle = quoted(cycle_name(name));
        say(quoted(name) + " holds about " + std::to_string(cycles) + " cycles of about " +
            std::to_string(period) +
            " samples each, not one: its table squeezes all of them into its 64 entries. " +
            shown_table + " was written all the same, as asked.\n" +
            "To make a file of one cycle beside it, type this at a cmd prompt in its folder "
            "(with sox for Windows), then drop " +
            cycle + " here:\n" + "sox -D " + quoted(name) + " -b 16 -c 1 -e signed-integer " +
            cycle + " trim " + std::to_string(start) + "s " + std::to_string(period) + "s\n" +
            percent_note(name));
    }

    // True, said, when the file at `input` was dropped before in this drop
    // (by the same path or another); else notes it, as `shown`.
    bool repeated(const std::wstring& input, const std::string& shown) {
        FileIdentity identity;
        if (!fdswave::drop::file_identity(input.c_str(), identity)) {
            return false;
        }
        for (const auto& [earlier, earlier_shown] : seen_) {
            if (earlier == identity) {
                say(shown + " is the same file as " + earlier_shown +
                    ", dropped twice: it is taken once, and the line for it above says how "
                    "that went. Nothing more to do.\n");
                return true;
            }
        }
        seen_.emplace_back(identity, shown);
        return false;
    }

    // Whether the existing .mml `table` may be replaced: only when it holds one
    // table as fdswave writes it, so no song or other text is ever lost. Says
    // why not.
    static bool replaceable(const std::string& shown, const std::wstring& table,
                            const std::string& shown_table) {
        const DWORD attributes = GetFileAttributesW(table.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            say(shown + " not converted: " + shown_table +
                " is a folder, which a table cannot replace. Rename or move that folder, then "
                "drop the file again.\n");
            return false;
        }
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            say(shown + " not converted: " + shown_table +
                " is read-only, so it is kept. Clear its Read-only box (Properties), then drop the "
                "file again.\n");
            return false;
        }
        Handle file(CreateFileW(table.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        std::string bytes;
        if (!file.valid() || !read_start(file.get(), MOST_TABLE_BYTES + 1, bytes)) {
            const DWORD error = GetLastError();
            if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
                say(shown + " not converted: " + shown_table +
                    " is open in another program, which keeps it from being read and replaced. "
                    "Close it there, then drop the file again.\n");
            } else {
                say(shown + " not converted: " + shown_table +
                    " cannot be read to tell whether it holds only a table, so it is kept: " +
                    reason(error) + ".\n");
            }
            return false;
        }
        if (!is_one_table(bytes)) {
            say(shown + " not converted: " + shown_table + " " + kept_because(bytes) + "\n");
            return false;
        }
        return true;
    }

    // Runs `program` (the converter or the chart command) on `input` with its
    // standard output to `output`, and gives its exit status and what it said
    // on standard error; false, with the system's error, when it could not be
    // started.
    static bool run(const std::wstring& program, const std::wstring& input, HANDLE output,
                    DWORD& status, DWORD& error, std::string& errors) {
        std::wstring command_line = fdswave::quote_argument<wchar_t>(program) + L" " +
                                    fdswave::quote_argument<wchar_t>(input);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output;
        // The converter's own error line (a table that could not be written)
        // comes back through a pipe, to be shown with its file; the pipe holds
        // that one line whole, so the converter never waits for it to be read.
        Handle error_reader;
        Handle error_writer;
        SECURITY_ATTRIBUTES inherited{};
        inherited.nLength = sizeof inherited;
        inherited.bInheritHandle = TRUE;
        HANDLE reader = nullptr;
        HANDLE writer = nullptr;
        if (CreatePipe(&reader, &writer, &inherited, MOST_OUTPUT_SHOWN)) {
            error_reader.reset(reader);
            error_writer.reset(writer);
            (void)SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
            startup.hStdError = writer;
        }
        PROCESS_INFORMATION process{};
        // The application is named in full: neither the current folder nor PATH
        // is searched, so no other fdswave.exe can run. A path past MAX_PATH
        // is tried as it is (where the system allows long paths) and then in
        // its \\?\ form. A start that fails for another reason than a missing
        // file is tried twice more: it may have been short of a resource.
        bool started = false;
        const std::wstring long_form = fdswave::platform::openable_path(program.c_str());
        for (int tries = 0; !started && tries < 3; ++tries) {
            for (const std::wstring& application : {program, long_form}) {
                started = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr,
                                         TRUE, 0, nullptr, nullptr, &startup, &process) != 0;
                error = started ? 0 : GetLastError();
                if (started || application.size() < MAX_PATH) {
                    break;
                }
            }
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                break;
            }
        }
        if (!started) {
            return false;
        }
        CloseHandle(process.hThread);
        WaitForSingleObject(process.hProcess, INFINITE);
        if (!GetExitCodeProcess(process.hProcess, &status)) {
            status = 2; // unknown: no success
        }
        CloseHandle(process.hProcess);
        error_writer.reset();
        errors = error_reader.valid() ? waiting_text(error_reader.get()) : "";
        return true;
    }

    std::wstring converter_;
    std::wstring chart_;
    std::vector<FileIdentity> inputs_; // every dropped file that exists
    std::vector<Claim> claimed_;
    bool several_ = false;
    std::vector<std::string> skipped_;
    std::vector<std::pair<FileIdentity, std::string>> seen_; // each file tried, as shown
};

// True when this process is alone on its console, as after a drop, and the
// console is where its output goes: then the window would close with the
// process, before anyone read it. From a prompt the console is shared; with
// the output redirected nobody watches.
bool console_is_own() {
    DWORD processes[2];
    DWORD mode = 0;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    return GetConsoleProcessList(processes, 2) == 1 && out != nullptr &&
           out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode);
}

void wait_for_key() {
    Handle input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr));
    if (!input.valid()) {
        return;
    }
    say("Press any key to close this window.\n");
    FlushConsoleInputBuffer(input.get());
    for (;;) {
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!ReadConsoleInputW(input.get(), &record, 1, &got)) {
            return;
        }
        if (got == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            return;
        }
    }
}

// A dropped word as the window names a file: "NAME" in "FOLDER".
std::string shown_file(const wchar_t* word) {
    const std::wstring path = fdswave::drop::literal_path(word);
    if (path.empty() || name_of(path).empty()) {
        return quoted(word);
    }
    return quoted(name_of(path)) + " in " + quoted(shown_folder(folder_of(path)));
}

// The lines before the count: one for the files that were not WAV files, and
// the files refused, each on a line, for a drop of many files whose lines went
// by.
void say_summary(const std::vector<std::string>& skipped, const std::vector<std::string>& refused) {
    if (!skipped.empty()) {
        std::string names;
        for (const std::string& name : skipped) {
            names += (names.empty() ? "" : ", ") + name;
        }
        say(std::to_string(skipped.size()) +
            (skipped.size() == 1 ? " file is not a WAV file, so it was"
                                 : " files are not WAV files, so they were") +
            " not converted: " + names +
            ". To convert a sound of another kind, make a WAV file of it first (README.txt, "
            "\"Which WAV files are read\").\n");
    }
    if (!refused.empty()) {
        say("Not converted, for the reasons above:\n");
        for (const std::string& file : refused) {
            say("  " + file + "\n");
        }
    }
}

int drop(int argc, wchar_t** argv) {
    if (argc < 2) {
        say("Drop one or more WAV files on fdswave-drop.exe: each is converted to a file of the "
            "same name with the extension .mml beside it.\n");
        return 1;
    }
    const std::wstring own = fdswave::platform::module_path();
    if (own.empty()) {
        say("fdswave-drop.exe cannot tell its own folder: " + reason(GetLastError()) +
            ". No file converted.\n");
        return 1;
    }
    // Every dropped file, by identity: none of them is ever replaced, whatever
    // its name, and by whichever path it was given.
    std::vector<FileIdentity> inputs;
    for (int i = 1; i < argc; ++i) {
        FileIdentity identity;
        const std::wstring path = fdswave::drop::literal_path(argv[i]);
        if (!path.empty() && fdswave::drop::file_identity(path.c_str(), identity)) {
            inputs.push_back(identity);
        }
    }
    Dropper dropper(folder_of(own) + L"fdswave.exe", folder_of(own) + L"fdswave-chart.exe",
                    std::move(inputs), argc > 2);
    int files = argc - 1;
    int converted = 0;
    std::vector<std::string> refused;
    bool started = true;
    for (int i = 1; i < argc; ++i) {
        const Outcome outcome = dropper.convert(argv[i]);
        if (outcome == Outcome::converted) {
            ++converted;
        } else if (outcome == Outcome::repeated) {
            --files; // one file, counted once
        } else if (outcome == Outcome::refused) {
            refused.push_back(shown_file(argv[i]));
        } else if (outcome == Outcome::not_started) {
            started = false;
            break; // it would fail the same way for every other file
        }
    }
    say_summary(dropper.skipped(), started && files > 1 ? refused : std::vector<std::string>());
    say(std::to_string(converted) + " of " + std::to_string(files) +
        (files == 1 ? " file" : " files") + " converted.\n");
    return converted == files ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int status = drop(argc, argv);
    if (console_is_own()) {
        wait_for_key();
    }
    return status;
}
