// The drop window's text and its wait for a key.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "drop_window.hpp"

#include "drop_paths.hpp"
#include "drop_run.hpp"
#include "platform_windows.hpp"

namespace fdswave::drop {

namespace {
// A folder longer than this is shown shortened in the middle.
constexpr std::size_t FOLDER_SHOWN = 60;
} // namespace

void say(const std::string& text) {
    (void)fdswave::platform::write_standard_output(text);
}

std::string quoted(std::wstring_view name) {
    return "\"" + fdswave::platform::utf8(name) + "\"";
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

// Past FOLDER_SHOWN characters: its root, "..." and as many of its last names
// as fit (the last one whole), so that folders of one name still tell apart.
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

std::string shown_file(const wchar_t* word) {
    const std::wstring path = fdswave::drop::literal_path(word);
    if (path.empty() || name_of(path).empty()) {
        return quoted(word);
    }
    return quoted(name_of(path)) + " in " + quoted(shown_folder(folder_of(path)));
}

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

// Alone on the console (as after a drop) and writing to it: the window would
// close with the process, before anyone read it. From a prompt the console is
// shared; with the output redirected nobody watches.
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

} // namespace fdswave::drop
