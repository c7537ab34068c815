// The targets of a drop: names, what an existing .mml holds, and claims.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "drop_targets.hpp"

#include "drop_messages.hpp"
#include "drop_run.hpp"
#include "drop_window.hpp"
#include "wavetable.hpp"

#include <cstdint>
#include <cwchar>

namespace fdswave::drop {

namespace {

// A .mml longer than this holds more than one table.
constexpr DWORD MOST_TABLE_BYTES = 1024;

// Why a .mml that starts with `bytes` and is not one table is kept, and what
// to do: the rest of a sentence that starts with its name.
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
    if (holds_one_table(text) && utf16) {
        return "holds a table saved as UTF-16 text, as the > of Windows PowerShell 5.1 saves it, "
               "which music compilers do not read; it is kept. Delete it, then drop the file "
               "again: the new table is saved as plain text.";
    }
    if (holds_one_table(text) && number != "@FM00") {
        return "holds a table numbered " + number +
               " (renumbered for a song), so it is kept. Rename or move it, then drop the file "
               "again.";
    }
    return "holds something other than one table of fdswave (a song, or other text), so it is "
           "kept. Rename or move it, then drop the file again.";
}

} // namespace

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

bool holds_one_table(std::string_view bytes) {
    if (is_one_table(bytes)) {
        return true;
    }
    // Without its last line end: the same with the one its other lines have.
    const std::string text(bytes);
    return !text.empty() && text.back() != '\n' &&
           is_one_table(text + (text.find("\r\n") != std::string::npos ? "\r\n" : "\n"));
}

bool replaceable(const std::string& shown, const std::wstring& table,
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
    if (!holds_one_table(bytes)) {
        say(shown + " not converted: " + shown_table + " " + kept_because(bytes) + "\n");
        return false;
    }
    return true;
}

const Claim* claim_on(const std::vector<Claim>& claims, const std::wstring& folder,
                      const std::wstring& table_file, bool folder_known,
                      const FileIdentity& folder_identity, bool table_exists,
                      const FileIdentity& table_identity) {
    for (const Claim& claim : claims) {
        const bool same_folder = folder_known && claim.folder_known
                                     ? claim.folder == folder_identity
                                     : same_name(claim.folder_path, folder);
        if ((same_folder && same_name(claim.name, table_file)) ||
            (table_exists && claim.table_known && claim.table == table_identity)) {
            return &claim;
        }
    }
    return nullptr;
}

} // namespace fdswave::drop
