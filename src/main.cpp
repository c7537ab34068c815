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
// The command line is used as typed: a name such as *.wav is never expanded.
extern "C" {
int _dowildcard = 0; // NOLINT: the MinGW runtime's switch for wildcard expansion
}
#endif

namespace {

// Checkpoints of the driver.
enum : unsigned { LINE_ARGC = 48, LINE_OPEN = 54 };

#ifdef _WIN32
// The running module's path, however long, in the process code page: UTF-8,
// which the manifest selects, so that any character of it shows; empty when
// it cannot be had.
std::string running_module_path() {
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(wide.size());
        const DWORD length = GetModuleFileNameW(nullptr, wide.data(), size);
        if (length == 0) {
            return {};
        }
        if (length < size) {
            wide.resize(length);
            break;
        }
        if (wide.size() >= 32768) { // the longest path Windows has
            return {};
        }
        wide.resize(wide.size() * 2);
    }
    // Windows older than the manifest's setting keeps its ANSI code page, in
    // which the rest of the report is, too.
    const UINT code_page = GetACP();
    const int wide_length = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(code_page, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
    std::string path(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes <= 0 || WideCharToMultiByte(code_page, 0, wide.data(), wide_length, path.data(),
                                          bytes, nullptr, nullptr) != bytes) {
        return {};
    }
    return path;
}
#endif

// The executable's path for the usage report: the running module where the
// platform tells it, so that a name typed without ".exe" still shows it.
const char* program_path(int argc, char** argv) {
#ifdef _WIN32
    static const std::string module_path = running_module_path();
    if (!module_path.empty()) {
        return module_path.c_str();
    }
#endif
    // Linux gives a process started with no arguments an empty word 0.
    const bool has_word_zero = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0';
    return has_word_zero ? argv[0] : fdswave::DEFAULT_PROGRAM_NAME;
}

} // namespace

int main(int argc, char** argv) {
    using namespace fdswave;
#ifndef _WIN32
    // A reader that went away is a failed write, reported as such, not a silent death.
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif

    check(CHECK_ARGC, static_cast<std::uintptr_t>(argc < 0 ? 0 : argc),
          word(program_path(argc, argv)), LINE_ARGC);
    file_label = base_name(argv[1]);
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
