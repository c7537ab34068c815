// The system's boundary: the command line's words, opening and moving through
// the input, memory for the samples, and writing to the standard streams.
//
// One implementation file per platform defines it (platform_posix.cpp,
// platform_windows.cpp), and the build compiles the one that fits the target. Everything else sees
// UTF-8 text and standard C streams only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fdswave::platform {

// A file name from the command line: UTF-8 for reports, and the system's own
// form of the word, from which the file is opened exactly as typed (on Windows
// UTF-16, where a round trip through UTF-8 would lose a lone surrogate).
struct Name {
    std::string utf8;
    const void* native = nullptr; // null: open from `utf8`
};

// What a program learns from its command line.
struct CommandLine {
    std::size_t count = 0;    // words, the program's own included
    std::string program_path; // for the usage report; empty when unknown
    Name input;               // word 1, when count >= 2
    std::vector<Name> words;  // words 1 and after, in order (input is the first)
};

// Opens `name` for reading in binary mode; null when it cannot be opened or
// names a directory.
std::FILE* open_input(const Name& name);

// Makes the new file `name` for writing in binary mode; null when a file of
// that name is already there (it is never replaced) or it cannot be made.
std::FILE* create_output(const Name& name);
// Removes the file `name`, which create_output made; whether it is gone.
bool remove_output(const Name& name);

// Moves forward in `stream` by `distance` bytes, past 4 GiB too; 0 on success.
int seek_forward(std::FILE* stream, std::uint64_t distance);

// Zero-filled memory of `size` bytes (at least 1), null when it cannot be had;
// released with the same size.
unsigned char* obtain_zeroed(std::size_t size);
void release(unsigned char* block, std::size_t size);

// Writes `text` whole to standard output or standard error, each "\n" as the
// platform's line end (on a Windows console through its wide output), and
// returns whether all of it was taken; errno then says why not.
bool write_standard_output(std::string_view text);
bool write_standard_error(std::string_view text);

// Writes `bytes` whole to standard output as they are, with no line-end
// translation (a console still gets them through its wide output).
bool write_standard_output_binary(std::string_view bytes);

// The shell in which a user of this platform types the command lines that a
// program shows: a POSIX shell, or Windows' cmd, whose quoting differs.
enum class CommandShell { posix, cmd };
CommandShell command_shell();

// The process entry of each platform (platform_*_entry.cpp) gathers the command
// line and calls this; every program defines it once.
int program_main(const CommandLine& command_line);

} // namespace fdswave::platform
