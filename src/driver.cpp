#include "driver.hpp"

namespace fdswave {

std::FILE* open_named_input(const platform::CommandLine& command_line,
                            const ProgramIdentity& program) {
    set_report_destination(program.reports);
    // An empty word 0 (a process started with no arguments) shows the default name.
    const char* program_path = !command_line.program_path.empty()
                                   ? command_line.program_path.c_str()
                                   : program.default_name;
    check(CHECK_ARGC, command_line.count, address_value(program_path), LINE_ARGC);
    // UTF-8 has no byte of '/' or '\' inside a character, so the cut splits none.
    file_label = base_name(command_line.input.utf8);
    std::FILE* stream = platform::open_input(command_line.input);
    check(CHECK_OPENED, address_value(stream), 0, LINE_OPEN);
    (void)std::fseek(stream, 0, SEEK_SET); // its result does not matter: the walk checks every step
    return stream;
}

} // namespace fdswave
