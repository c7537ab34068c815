// The process entry on POSIX systems; each program defines program_main.
#include "platform.hpp"

#include <csignal>

int main(int argc, char** argv) {
    using namespace fdswave::platform;
    // A reader that went away is a failed write, reported as such, not a silent death.
    (void)std::signal(SIGPIPE, SIG_IGN);
    CommandLine command_line;
    command_line.count = argc > 0 ? static_cast<std::size_t>(argc) : 0;
    // Linux gives a process started with no arguments an empty word 0.
    if (argc > 0 && argv[0] != nullptr) {
        command_line.program_path = argv[0];
    }
    if (argc > 1) {
        command_line.input.utf8 = argv[1]; // names are bytes, passed through as they are
        command_line.input.native = argv[1];
    }
    for (int i = 1; i < argc; ++i) {
        command_line.words.push_back({argv[i], argv[i]});
    }
    return program_main(command_line);
}
