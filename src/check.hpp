// Checkpoints: the program's only failure path.
//
// Every step that can fail hands its result to `check` together with the
// value it must have and a fixed checkpoint number. `check` returns when the
// test holds; otherwise it prints a two-line report where the program sends
// its reports (the converter: standard output; the chart command: standard
// error) and ends the process with status 1.
#pragma once

#include "text_output.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace fdswave {

// Kinds of test that `check` performs.
enum : unsigned {
    CHECK_ARGC = 0,   // value >= 2 (argument count); expected carries the executable's path
    CHECK_OPENED = 1, // value != 0 (stream handle)
    CHECK_EQUAL = 2,  // value == expected
    CHECK_TEXT = 3,   // NUL-terminated texts at value and expected are equal
    CHECK_SEEK = 4,   // value == 0 (seek status)
    CHECK_ALLOC = 5,  // value != 0 (memory block)
};

// Line-number trace in reports: a build-time switch, on.
inline constexpr int trace_line_no = 1;

// Name used when the process was started without any argument word.
inline constexpr const char* DEFAULT_PROGRAM_NAME = "fdswave";

// Base name of the input path, shown in failure reports.
extern std::string file_label;

// The part of `path` after its last backslash or forward slash.
std::string_view base_name(std::string_view path);

// True when the test of `kind` holds for `value` and `expected`.
bool check_passes(unsigned kind, std::uintptr_t value, std::uintptr_t expected);

// The full failure report of a failed test: the LINE_NO line and the message.
std::string failure_report(unsigned kind, std::uintptr_t expected, unsigned line_no);

// An address as the integer value that `check` takes for streams, blocks and texts.
inline std::uintptr_t address_value(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address);
}

// Where failure reports go. The converter's are part of its output, on standard
// output; another program of the project (the chart command) may send them to
// standard error, keeping its own output clean.
enum class ReportDestination { standard_output, standard_error };
void set_report_destination(ReportDestination destination);

// Returns when the test holds; otherwise prints the report and exits with 1.
void check(unsigned kind, std::uintptr_t value, std::uintptr_t expected, unsigned line_no);

} // namespace fdswave
