// fdswave: converts one cycle of a 16-bit mono PCM WAV file into a 64-entry,
// 6-bit wavetable for the Famicom Disk System's wave channel.
#include "check.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
// The command line is used as typed: a name such as *.wav is never expanded.
extern "C" {
int _dowildcard = 0; // NOLINT: the MinGW runtime's switch for wildcard expansion
}
#endif

namespace {

// Checkpoints of the driver.
enum : unsigned { LINE_ARGC = 48, LINE_OPEN = 54 };

#ifdef _WIN32
// The words arrive as UTF-16, as Windows keeps them: a narrow copy in the ANSI
// code page would hold only what that code page has, and "best fit" would turn
// the rest into other names (a full-width a into a).
using NativeChar = wchar_t;

// UTF-8 of a UTF-16 text, for reports: every character shows whatever the
// system's code page; a lone surrogate becomes U+FFFD.
std::string utf8(const wchar_t* text, int length) {
    if (length == 0) {
        return {};
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes <= 0 || WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr,
                                          nullptr) != bytes) {
        return {};
    }
    return out;
}

std::string utf8(const wchar_t* text) {
    return utf8(text, static_cast<int>(std::wcslen(text)));
}

// The running module's path, however long, in UTF-8; empty when it cannot be had.
std::string running_module_path() {
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(wide.size());
        const DWORD length = GetModuleFileNameW(nullptr, wide.data(), size);
        if (length == 0) {
            return {};
        }
        if (length < size) {
            return utf8(wide.data(), static_cast<int>(length));
        }
        if (wide.size() >= 32768) { // the longest path Windows has
            return {};
        }
        wide.resize(wide.size() * 2);
    }
}
#else
using NativeChar = char;

std::string utf8(const char* text) {
    return text; // POSIX names are bytes, passed through as they are
}
#endif

// The executable's path for the usage report: the running module where the
// platform tells it, so that a name typed without ".exe" still shows it.
const char* program_path(int argc, NativeChar** argv) {
#ifdef _WIN32
    static const std::string module_path = running_module_path();
    if (!module_path.empty()) {
        return module_path.c_str();
    }
#endif
    // Linux gives a process started with no arguments an empty word 0.
    static const std::string word_zero = argc > 0 && argv[0] != nullptr ? utf8(argv[0]) : "";
    return !word_zero.empty() ? word_zero.c_str() : fdswave::DEFAULT_PROGRAM_NAME;
}

int convert(int argc, NativeChar** argv) {
    using namespace fdswave;
    check(CHECK_ARGC, static_cast<std::uintptr_t>(argc < 0 ? 0 : argc),
          word(program_path(argc, argv)), LINE_ARGC);
    // UTF-8 has no byte of '/' or '\' inside a character, so the cut splits none.
    file_label = base_name(utf8(argv[1]));
    std::FILE* stream = open_input(argv[1]);
    check(CHECK_OPENED, word(stream), 0, LINE_OPEN);
    (void)std::fseek(stream, 0, SEEK_SET); // its result does not matter: the walk checks every step

    const WaveData wave = read_wave(stream);
    // A definition that did not reach its destination is no success.
    if (!print_text(wavetable_text(make_wavetable(wave)))) {
        report_unwritten("the wavetable");
        return 1;
    }
    return 0;
}

} // namespace

#ifdef _WIN32
// The entry point of a -municode build: the runtime hands over the UTF-16 words.
int wmain(int argc, wchar_t** argv) {
    return convert(argc, argv);
}
#else
int main(int argc, char** argv) {
    // A reader that went away is a failed write, reported as such, not a silent death.
    (void)std::signal(SIGPIPE, SIG_IGN);
    return convert(argc, argv);
}
#endif
