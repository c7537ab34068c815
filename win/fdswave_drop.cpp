// fdswave-drop: the program that WAV files are dropped on in Explorer. Each
// dropped file is converted by fdswave.exe, the one beside this program, to a
// file of the same name with the extension .mml beside it; a file that is
// refused shows its report and writes nothing. The names arrive as UTF-16
// words and go to the converter as one quoted word each, so no shell ever
// reads them: ^ & % ! , ; = mean nothing here.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform_windows.hpp"
#include "quote_argument.hpp"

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

using fdswave::platform::utf8;

// The form of a path that the file functions take at any length.
std::wstring openable(const std::wstring& path) {
    return fdswave::platform::openable_path(path.c_str());
}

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

std::wstring folder_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring name_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// NAME.mml for NAME.EXT; a name without an extension (or one that starts with
// its only dot) keeps all of it.
std::wstring table_name(const std::wstring& name) {
    const std::size_t dot = name.find_last_of(L'.');
    return (dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot)) + L".mml";
}

// Names compared as Windows compares them: ordinal, without regard to case.
bool same_name(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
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

// A new file of a name no other file has, in the folder of the table, which the
// converter's standard output fills: the table takes the .mml name in one step
// (a rename within one folder), and nothing is lost if it never does. Its
// handle is inherited by the converter.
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
            CreateFileW(openable(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                        &inherited, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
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

std::string read_back(HANDLE file) {
    std::string text;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        return text;
    }
    text.resize(MOST_OUTPUT_SHOWN);
    DWORD got = 0;
    if (!ReadFile(file, text.data(), MOST_OUTPUT_SHOWN, &got, nullptr)) {
        got = 0;
    }
    text.resize(got);
    // The lines go back out through the console writer, which adds the CRs.
    std::string lines;
    for (const char c : text) {
        if (c != '\r') {
            lines += c;
        }
    }
    return lines;
}

enum class Outcome { converted, refused, not_started };

class Dropper {
public:
    explicit Dropper(std::wstring converter) : converter_(std::move(converter)) {}

    Outcome convert(const std::wstring& word) {
        const std::wstring input = fdswave::platform::full_path(word.c_str());
        if (input.empty()) {
            say(quoted(word) + " is no path that can be opened: " + reason(GetLastError()) + "\n");
            return Outcome::refused;
        }
        const std::wstring name = name_of(input);
        const std::wstring folder = folder_of(input);
        const std::wstring table = folder + table_name(name);
        const std::string shown = quoted(name);
        const std::string shown_table = quoted(name_of(table));
        if (same_name(table, input)) {
            say(shown + " not converted: its table would replace it.\n");
            return Outcome::refused;
        }
        for (const auto& earlier : claimed_) {
            if (same_name(earlier.first, table)) {
                say(shown + " not converted: " + shown_table + " is the table of " +
                    quoted(earlier.second) + ", dropped before it.\n");
                return Outcome::refused;
            }
        }
        claimed_.emplace_back(table, name);

        Scratch scratch;
        DWORD error = 0;
        if (!make_scratch(folder, scratch, error)) {
            say(shown + " not converted: no file can be written in its folder: " + reason(error) +
                ".\n");
            return Outcome::refused;
        }
        DWORD status = 0;
        if (!run(input, scratch.handle.get(), status, error)) {
            scratch.handle.reset();
            DeleteFileW(openable(scratch.path).c_str());
            say("fdswave.exe could not be started from " + quoted(folder_of(converter_)) + ": " +
                reason(error) + ".\n");
            return Outcome::not_started;
        }
        const std::string output = read_back(scratch.handle.get());
        scratch.handle.reset();
        if (status == 0) {
            if (MoveFileExW(openable(scratch.path).c_str(), openable(table).c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                say(shown + " converted to " + shown_table + "\n");
                return Outcome::converted;
            }
            error = GetLastError();
            DeleteFileW(openable(scratch.path).c_str());
            say(shown + " not converted: " + shown_table +
                " could not be replaced: " + reason(error) + ".\n");
            return Outcome::refused;
        }
        DeleteFileW(openable(scratch.path).c_str());
        if (status == 1 && output.rfind("LINE_NO:", 0) == 0) {
            say(shown + " refused, nothing written:\n" + output);
        } else if (status == 1) {
            // The converter said why on standard error, which is this console.
            say(shown + " not converted: its table could not be written to " + quoted(folder) +
                ".\n");
        } else {
            say(shown + " not converted: fdswave.exe ended with status " + std::to_string(status) +
                ".\n");
        }
        return Outcome::refused;
    }

private:
    // Runs the converter on `input` with its standard output to `output` and
    // gives its exit status; false, with the system's error, when it could not
    // be started.
    bool run(const std::wstring& input, HANDLE output, DWORD& status, DWORD& error) const {
        std::wstring command_line = fdswave::quote_argument<wchar_t>(converter_) + L" " +
                                    fdswave::quote_argument<wchar_t>(openable(input));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output;
        // The converter's own error line (a table that could not be written)
        // goes where this program's errors go.
        Handle errors;
        HANDLE own_errors = GetStdHandle(STD_ERROR_HANDLE);
        HANDLE copy = nullptr;
        if (own_errors != nullptr && own_errors != INVALID_HANDLE_VALUE &&
            DuplicateHandle(GetCurrentProcess(), own_errors, GetCurrentProcess(), &copy, 0, TRUE,
                            DUPLICATE_SAME_ACCESS)) {
            errors.reset(copy);
            startup.hStdError = copy;
        }
        PROCESS_INFORMATION process{};
        // The application is named in full: neither the current folder nor PATH
        // is searched, so no other fdswave.exe can run. A path past MAX_PATH
        // is tried as it is (where the system allows long paths) and then in
        // its \\?\ form. A start that fails for another reason than a missing
        // file is tried twice more: it may have been short of a resource.
        bool started = false;
        for (int tries = 0; !started && tries < 3; ++tries) {
            for (const std::wstring& application : {converter_, openable(converter_)}) {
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
        return true;
    }

    std::wstring converter_;
    std::vector<std::pair<std::wstring, std::wstring>> claimed_; // table, the name that made it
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
    Dropper dropper(folder_of(own) + L"fdswave.exe");
    const int files = argc - 1;
    int converted = 0;
    for (int i = 1; i < argc; ++i) {
        const Outcome outcome = dropper.convert(argv[i]);
        if (outcome == Outcome::converted) {
            ++converted;
        } else if (outcome == Outcome::not_started) {
            break; // it would fail the same way for every other file
        }
    }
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
