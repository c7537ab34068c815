// The Windows implementation of the platform layer: UTF-16 names at any length, the
// runtime's 64-bit seek, and console output in the console's own wide text.
#include "platform_windows.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <io.h>

namespace fdswave::platform {

std::string utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes <= 0 || WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes,
                                          nullptr, nullptr) != bytes) {
        return {};
    }
    return out;
}

std::wstring wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units <= 0 ||
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), units) != units) {
        return {};
    }
    return out;
}

std::wstring module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0) {
            return {};
        }
        if (length < size) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) { // the longest path Windows has
            return {};
        }
        path.resize(path.size() * 2);
    }
}

// Past MAX_PATH characters the ordinary form fails unless the system-wide
// long-path setting and the manifest both allow it; the full path with the
// \\?\ prefix needs neither. Shorter paths keep their form, so that the usual
// rules (device names such as NUL, trailing dots) still apply to them.
std::wstring full_path(const wchar_t* path) {
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0) {
        return {};
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path, needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return {};
    }
    full.resize(length);
    return full;
}

std::wstring openable_path(const wchar_t* path) {
    const std::wstring_view given = path;
    if (given.rfind(L"\\\\?\\", 0) == 0 || given.rfind(L"\\\\.\\", 0) == 0) {
        return std::wstring(given); // already past the Win32 path rules
    }
    // The full path resolves "." and "..", which the prefixed form takes
    // literally, and turns every slash into a backslash.
    const std::wstring full = full_path(path);
    if (full.size() < MAX_PATH) {
        return std::wstring(given);
    }
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share\...
    }
    return L"\\\\?\\" + full;
}

std::FILE* open_input(const Name& name) {
    const std::wstring converted = name.native == nullptr ? wide(name.utf8) : std::wstring();
    const wchar_t* path =
        name.native != nullptr ? static_cast<const wchar_t*>(name.native) : converted.c_str();
    if (name.native == nullptr && converted.empty() && !name.utf8.empty()) {
        return nullptr; // not UTF-8: no name of this system
    }
    // _wfopen refuses a directory, as the boundary asks.
    return _wfopen(openable_path(path).c_str(), L"rb");
}

namespace {
// The UTF-16 path of `name`; empty when its UTF-8 is none.
std::wstring path_of(const Name& name) {
    if (name.native != nullptr) {
        return openable_path(static_cast<const wchar_t*>(name.native));
    }
    const std::wstring converted = wide(name.utf8);
    return converted.empty() ? converted : openable_path(converted.c_str());
}
} // namespace

std::FILE* create_output(const Name& name) {
    const std::wstring path = path_of(name);
    if (path.empty()) {
        return nullptr;
    }
    // CREATE_NEW: made here or not at all; an existing file is never opened.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // The system's reason, as errno: callers say why in its words.
        const DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS      ? EEXIST
                : error == ERROR_ACCESS_DENIED                                   ? EACCES
                : error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ENOENT
                                                                                 : EIO;
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        (void)DeleteFileW(path.c_str());
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        (void)_close(descriptor);
        (void)DeleteFileW(path.c_str());
    }
    return stream;
}

bool remove_output(const Name& name) {
    const std::wstring path = path_of(name);
    return !path.empty() && DeleteFileW(path.c_str()) != 0;
}

int seek_forward(std::FILE* stream, std::uint64_t distance) {
    return ::_fseeki64(stream, static_cast<__int64>(distance), SEEK_CUR);
}

unsigned char* obtain_zeroed(std::size_t size) {
    return static_cast<unsigned char*>(std::calloc(size, 1));
}

void release(unsigned char* block, std::size_t /*size*/) {
    std::free(block);
}

std::wstring console_text(std::string_view text) {
    std::string lines;
    for (const char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    // The text is UTF-8 on every Windows version: names come from the UTF-16
    // command line, whatever the process code page.
    return wide(lines);
}

namespace {

// errno for a write that the system refused. The console calls set no errno at
// all, and the C runtime calls a reader that has gone "Invalid argument".
int write_errno(DWORD error) {
    switch (error) {
    case ERROR_NO_DATA: // the pipe is being closed
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED: // what Wine says for a reader that has gone
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

// A console shows text in its own code page, which need not be the process's:
// there the text goes as UTF-16 through the console's wide output, which shows
// every character and leaves the console's code page alone.
bool write_console(HANDLE console, std::string_view text) {
    const std::wstring shown = console_text(text);
    if (shown.empty() && !text.empty()) {
        errno = write_errno(GetLastError());
        return false;
    }
    const wchar_t* next = shown.data();
    DWORD left = static_cast<DWORD>(shown.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(console, next, left, &written, nullptr)) {
            errno = write_errno(GetLastError());
            return false;
        }
        if (written == 0) {
            errno = EIO; // nothing taken and no reason given
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

bool write_whole(DWORD which, std::FILE* stream, std::string_view text, bool binary = false) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        return write_console(handle, text);
    }
    // A file or a pipe gets the bytes through the text-mode stream, which writes
    // each line feed as CR LF. The system's error, where it gave one, says why
    // a write failed better than the runtime's errno does.
    if (binary) {
        (void)std::fflush(stream);
        (void)_setmode(_fileno(stream), _O_BINARY);
    }
    SetLastError(ERROR_SUCCESS);
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (std::fflush(stream) == 0 && written) {
        return true;
    }
    if (GetLastError() != ERROR_SUCCESS) {
        errno = write_errno(GetLastError());
    }
    return false;
}

} // namespace

bool write_standard_output(std::string_view text) {
    return write_whole(STD_OUTPUT_HANDLE, stdout, text);
}

bool write_standard_error(std::string_view text) {
    return write_whole(STD_ERROR_HANDLE, stderr, text);
}

CommandShell command_shell() {
    return CommandShell::cmd;
}

bool write_standard_output_binary(std::string_view bytes) {
    return write_whole(STD_OUTPUT_HANDLE, stdout, bytes, true);
}

} // namespace fdswave::platform
