// The steps of a run before the walk, which the converter and the chart command
// share: the command line's word count, the name that reports show, and the open.
#pragma once

#include "check.hpp"
#include "platform.hpp"

#include <cstdio>

namespace fdswave {

// Checkpoints of the driver.
enum : unsigned { LINE_ARGC = 48, LINE_OPEN = 54 };

// What tells one program from another before the walk.
struct ProgramIdentity {
    const char* default_name;  // the usage report's name when word 0 is empty
    ReportDestination reports; // where failure reports go
};

// Sends failure reports where `program` says, checks that word 1 is there (48),
// makes its base name the `file_label` and opens it (54). Returns the stream at
// its start; a failed step ends the process through `check`.
std::FILE* open_named_input(const platform::CommandLine& command_line,
                            const ProgramIdentity& program);

} // namespace fdswave
