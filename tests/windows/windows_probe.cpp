// What Windows (here Wine) says, for the tests that run under it; built by the
// Windows build only, apart from the native tests that static analysis reads:
//   windows_probe code-page     the process's ANSI code page ("1252")
//   windows_probe version EXE   the executable's version information, one field
//                               a line ("FileVersion=1.1.0"), the fixed file
//                               and product versions first
//   windows_probe run WORD0 EXE [WORD ...]
//                               runs EXE with WORD0 as its word 0 (a name of
//                               its own choosing, as a launcher may give it)
//                               and the words after; its status is EXE's
//   windows_probe hold FILE     keeps FILE open, shared with no other opener,
//                               as an editor may, until standard input ends;
//                               says "held" once it is
// Copied as sox.exe or ffmpeg.exe, it stands in for that program for Windows:
// it prints the words it was given, one a line after "word: " in UTF-8, as
// cmd passed them, for the test to run the real program with them.
// With WINDOWS_PROBE_TERMINATE set it ends at once with status 1, printing
// nothing, as taskkill /F ends a program: copied as fdswave.exe, it stands for
// a converter stopped that way. With WINDOWS_PROBE_WAIT set to N it first
// says "waiting" and waits N seconds: copied as fdswave.exe or fdswave-chart.exe, it stands for
// one that runs long, as on a large file.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>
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

// Runs `exe` with the command line `word0 words...`, each word quoted, sharing
// this process's standard handles, and returns its status.
int run(const wchar_t* word0, const wchar_t* exe, int count, wchar_t** words) {
    std::wstring command_line = word0;
    for (int i = 0; i < count; ++i) {
        command_line += L" \"";
        command_line += words[i]; // the tests' words hold no quote and end with no backslash
        command_line += L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        (void)std::fprintf(stderr, "windows_probe: cannot run %s (error %lu)\n", utf8(exe).c_str(),
                           GetLastError());
        return 2;
    }
    (void)WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    (void)GetExitCodeProcess(process.hProcess, &status);
    (void)CloseHandle(process.hThread);
    (void)CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (GetEnvironmentVariableW(L"WINDOWS_PROBE_TERMINATE", nullptr, 0) > 0) {
        (void)TerminateProcess(GetCurrentProcess(), 1);
    }
    wchar_t wait[16] = {};
    if (GetEnvironmentVariableW(L"WINDOWS_PROBE_WAIT", wait, 16) > 0) {
        (void)std::printf("waiting\n");
        (void)std::fflush(stdout);
        Sleep(static_cast<DWORD>(std::wcstoul(wait, nullptr, 10)) * 1000);
    }
    wchar_t own[MAX_PATH];
    const DWORD own_length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    const std::wstring own_name(own, own_length < MAX_PATH ? own_length : 0);
    const auto named = [&own_name](const std::wstring& name) {
        return own_name.size() >= name.size() &&
               CompareStringOrdinal(own_name.c_str() + own_name.size() - name.size(),
                                    static_cast<int>(name.size()), name.c_str(),
                                    static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    };
    if (named(L"\\sox.exe") || named(L"\\ffmpeg.exe")) {
        for (int i = 1; i < argc; ++i) {
            (void)std::printf("word: %s\n", utf8(argv[i]).c_str());
        }
        return 0;
    }
    const std::wstring what = argc > 1 ? argv[1] : L"";
    if (argc == 2 && what == L"code-page") {
        (void)std::printf("%u\n", GetACP());
        return 0;
    }
    if (argc == 3 && what == L"version") {
        return print_version_info(argv[2]);
    }
    if (argc >= 4 && what == L"run") {
        return run(argv[2], argv[3], argc - 4, argv + 4);
    }
    if (argc == 3 && what == L"hold") {
        HANDLE file = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            (void)std::fprintf(stderr, "windows_probe: cannot hold %s (error %lu)\n",
                               utf8(argv[2]).c_str(), GetLastError());
            return 1;
        }
        (void)std::printf("held\n");
        (void)std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        (void)CloseHandle(file);
        return 0;
    }
    (void)std::fprintf(stderr,
                       "usage: windows_probe code-page | windows_probe version EXE | "
                       "windows_probe run WORD0 EXE [WORD ...] | windows_probe hold FILE\n");
    return 2;
}
