// The process entry on Windows, in a -municode build: the runtime hands over
// the command line's words in UTF-16, as Windows keeps them (a narrow copy in
// the ANSI code page would hold only what that code page has, and "best fit"
// would turn the rest into other names). Each program defines program_main.
#include "platform_windows.hpp"

// The command line is used as typed: a name such as *.wav is never expanded.
extern "C" {
int _dowildcard = 0; // NOLINT: the MinGW runtime's switch for wildcard expansion
}

int wmain(int argc, wchar_t** argv) {
    using namespace fdswave::platform;
    CommandLine command_line;
    command_line.count = argc > 0 ? static_cast<std::size_t>(argc) : 0;
    // The running module's path, so that a program started as "fdswave" with
    // no ".exe" is still named by its file; word 0 where the system says nothing.
    command_line.program_path = utf8(module_path());
    if (command_line.program_path.empty() && argc > 0 && argv[0] != nullptr) {
        command_line.program_path = utf8(argv[0]);
    }
    if (argc > 1) {
        // UTF-8 for reports, where a lone surrogate becomes U+FFFD; the file is
        // opened from the UTF-16 word itself.
        command_line.input.utf8 = utf8(argv[1]);
        command_line.input.native = argv[1];
    }
    for (int i = 1; i < argc; ++i) {
        command_line.words.push_back({utf8(argv[i]), argv[i]});
    }
    return program_main(command_line);
}
