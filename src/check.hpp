// Checkpoints: the program's only failure path.
//
// Every step that can fail hands its result to `check` together with the
// value it must have and a fixed checkpoint number. `check` returns when the
// test holds; otherwise it prints a two-line report on standard output and
// ends the process with status 1.
#pragma once

#include <cstddef>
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

// Key that ends every keyed table of the program.
inline constexpr unsigned TABLE_END = 255;

// Searches a keyed table from the top and stops at the first row whose key is
// `key` or TABLE_END; every table ends with a TABLE_END row.
template <typename Row> const Row& find_row(const Row* table, unsigned key) {
    while (table->key != key && table->key != TABLE_END) {
        ++table;
    }
    return *table;
}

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

// An address as the machine word that `check` takes for streams, blocks and texts.
inline std::uintptr_t word(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address);
}

// Returns when the test holds; otherwise prints the report and exits with 1.
void check(unsigned kind, std::uintptr_t value, std::uintptr_t expected, unsigned line_no);

// Expands an output template: "%s" takes `text`, "%u" and "%02u" take the next
// of `numbers` (the latter zero-padded to two digits), "%%" is a percent sign.
// A conversion without a number left expands to nothing.
std::string format_text(std::string_view tmpl, std::string_view text,
                        const std::uint32_t* numbers = nullptr, std::size_t count = 0);

// Writes `text` to standard output as it stands (text mode: "\n" becomes the
// platform's line end).
void print_text(const std::string& text);

} // namespace fdswave
