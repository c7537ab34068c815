// What Windows (here Wine) says, for the tests that run under it; built by the
// Windows build only, apart from the native tests that static analysis reads:
//   windows_probe code-page     the process's ANSI code page ("1252")
//   windows_probe version EXE   the executable's version information, one field
//                               a line ("FileVersion=1.1.0"), the fixed file
//                               and product versions first
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

int print_version_info(const wchar_t* exe) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
    std::vector<unsigned char> info(size);
    if (size == 0 || !GetFileVersionInfoW(exe, 0, size, info.data())) {
        (void)std::fprintf(stderr, "windows_probe: no version information (error %lu)\n",
                           GetLastError());
        return 1;
    }
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        (void)std::fprintf(stderr, "windows_probe: no fixed file information\n");
        return 1;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    const auto print_version = [](const char* name, DWORD high, DWORD low) {
        (void)std::printf("fixed %s=%u.%u.%u.%u\n", name, unsigned{HIWORD(high)},
                          unsigned{LOWORD(high)}, unsigned{HIWORD(low)}, unsigned{LOWORD(low)});
    };
    print_version("FileVersion", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    print_version("ProductVersion", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    // The strings of the first language and code page the file lists.
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < 4) {
        (void)std::fprintf(stderr, "windows_probe: no translation\n");
        return 1;
    }
    const auto* translation = static_cast<const WORD*>(value);
    wchar_t block[64];
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const wchar_t* name :
         {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
          L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        const std::wstring path = std::wstring(block) + name;
        if (VerQueryValueW(info.data(), path.c_str(), &value, &length) && length > 0) {
            (void)std::printf("%s=%s\n", utf8(name).c_str(),
                              utf8(static_cast<const wchar_t*>(value)).c_str());
        } else {
            (void)std::printf("%s is missing\n", utf8(name).c_str());
        }
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring what = argc > 1 ? argv[1] : L"";
    if (argc == 2 && what == L"code-page") {
        (void)std::printf("%u\n", GetACP());
        return 0;
    }
    if (argc == 3 && what == L"version") {
        return print_version_info(argv[2]);
    }
    (void)std::fprintf(stderr, "usage: windows_probe code-page | windows_probe version EXE\n");
    return 2;
}
