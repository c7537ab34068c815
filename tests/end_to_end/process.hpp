// Runs the built executable as a user would and captures what it prints.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fdswave::test {

struct RunOptions {
    std::optional<std::string> stdin_data;  // fed through a pipe; default /dev/null
    std::optional<std::string> stdout_path; // send stdout to this file instead of a pipe
    bool close_stdout = false;              // start the program with standard output closed
    std::string cwd;                        // working directory; default: unchanged
    bool no_word_zero = false;              // start the program with an empty argument list
    std::vector<std::pair<std::string, std::string>> env; // added to the environment
    unsigned long long address_space_limit = 0; // RLIMIT_AS of the program in bytes; 0: none
    bool stdout_reader_gone = false;            // standard output is a pipe whose reader is closed
};

struct RunResult {
    std::string out;
    std::string err;
    int status = -1; // exit status, or -1 when the process did not exit normally
    int signal = 0;
};

// Runs `program` with `args` (word 0 is added), prefixed by `runner` when set.
RunResult run_program(const std::string& runner, const std::string& program,
                      const std::vector<std::string>& args, const RunOptions& options = {});

} // namespace fdswave::test
