// Folders for the Windows unit tests: the system's temporary folder, and a
// current folder changed for one scope.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace fdswave::windows_test {

// The folder that the process runs in, for the length of one test.
class InFolder {
public:
    explicit InFolder(const std::wstring& folder) {
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        previous_.resize(needed);
        previous_.resize(GetCurrentDirectoryW(needed, previous_.data()));
        changed_ = SetCurrentDirectoryW(folder.c_str()) != 0;
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    ~InFolder() { (void)SetCurrentDirectoryW(previous_.c_str()); }
    bool changed() const { return changed_; }

private:
    std::wstring previous_;
    bool changed_ = false;
};

inline std::wstring temporary_folder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    std::wstring path(folder, length);
    if (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

} // namespace fdswave::windows_test
