// The drop program's paths, on the Windows platform layer's full paths.
#include "drop_paths.hpp"

#include "platform_windows.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace fdswave::drop {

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
            drive_relative ? platform::full_path(path.substr(0, 2).c_str()) : current_folder();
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

} // namespace fdswave::drop
