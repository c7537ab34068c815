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

namespace {

bool is_drive(const std::wstring& path, std::size_t at) {
    return path.size() >= at + 3 && path[at + 1] == L':' && path[at + 2] == L'\\' &&
           ((path[at] >= L'A' && path[at] <= L'Z') || (path[at] >= L'a' && path[at] <= L'z'));
}

// Splits an absolute path (backslashes only) into its root in the \\?\ form
// ("\\?\C:\", "\\?\UNC\server\share\") and the rest; false when it is not
// absolute.
bool split_root(const std::wstring& path, std::wstring& root, std::wstring& rest) {
    std::size_t server = std::wstring::npos;
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        server = 8;
    } else if (path.rfind(L"\\\\?\\", 0) == 0 && is_drive(path, 4)) {
        root = path.substr(0, 7);
        rest = path.substr(7);
        return true;
    } else if (is_drive(path, 0)) {
        root = L"\\\\?\\" + path.substr(0, 3);
        rest = path.substr(3);
        return true;
    } else if (path.rfind(L"\\\\", 0) == 0 && path.rfind(L"\\\\.\\", 0) != 0) {
        server = 2;
    }
    if (server == std::wstring::npos) {
        return false;
    }
    const std::size_t share = path.find(L'\\', server);
    const std::size_t end = share == std::wstring::npos ? share : path.find(L'\\', share + 1);
    if (share == std::wstring::npos || share == server || share + 1 == path.size() ||
        end == share + 1) {
        return false;
    }
    const std::wstring server_share =
        path.substr(server, end == std::wstring::npos ? std::wstring::npos : end - server);
    root = L"\\\\?\\UNC\\" + server_share + L"\\";
    rest = end == std::wstring::npos ? std::wstring() : path.substr(end + 1);
    return true;
}

std::wstring current_folder() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) {
        return {};
    }
    std::wstring folder(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) {
        return {};
    }
    folder.resize(length);
    return folder;
}

} // namespace

std::wstring literal_path(std::wstring_view given) {
    if (given.empty() || given.rfind(L"\\\\?\\", 0) == 0 || given.rfind(L"\\\\.\\", 0) == 0) {
        return std::wstring(given); // empty, or already past the Win32 path rules
    }
    std::wstring path(given);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    std::wstring root;
    std::wstring rest;
    if (!split_root(path, root, rest)) {
        // Relative: to the current folder, or to that of its drive ("C:x").
        const bool drive_relative = path.size() >= 2 && path[1] == L':';
        std::wstring base =
            drive_relative ? full_path(path.substr(0, 2).c_str()) : current_folder();
        if (drive_relative) {
            path.erase(0, 2);
        }
        std::replace(base.begin(), base.end(), L'/', L'\\');
        std::wstring base_rest;
        if (base.empty() || !split_root(base, root, base_rest)) {
            return {};
        }
        // "\x" starts at the root of the current folder's drive.
        rest = !path.empty() && path[0] == L'\\' ? path : base_rest + L"\\" + path;
    }
    // Only the names "." and ".." are steps; every other name stays as given.
    std::wstring out = root;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find(L'\\', start);
        end = end == std::wstring::npos ? rest.size() : end;
        const std::wstring_view part = std::wstring_view(rest).substr(start, end - start);
        if (part == L"..") {
            const std::size_t last = out.find_last_of(L'\\', out.size() - 2);
            if (out.size() > root.size() && last != std::wstring::npos && last + 1 >= root.size()) {
                out.resize(last + 1);
            }
        } else if (!part.empty() && part != L".") {
            out.append(part);
            out += L'\\';
        }
        start = end + 1;
    }
    if (out.size() > root.size()) {
        out.pop_back(); // the last name's separator
    }
    return out;
}

bool file_identity(const wchar_t* path, FileIdentity& identity) {
    // Attributes only, shared with everyone: a file held open by another
    // program, and a folder, are still asked.
    HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!known) {
        SetLastError(error);
        return false;
    }
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                     information.nFileIndexLow;
    return true;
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

bool write_standard_output_binary(std::string_view bytes) {
    return write_whole(STD_OUTPUT_HANDLE, stdout, bytes, true);
}

} // namespace fdswave::platform
