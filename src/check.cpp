#include "check.hpp"

#include "platform.hpp"

#include <cstdlib>
#include <cstring>

#ifdef FDSWAVE_FUZZ_CHECKPOINTS
#include <array>
#include <utility>
#endif

namespace fdswave {

std::string file_label;

namespace {

ReportDestination report_destination = ReportDestination::standard_output;

// Read through find_row, which cppcheck does not follow.
struct ErrorRow {
    // cppcheck-suppress unusedStructMember
    unsigned key;
    // cppcheck-suppress unusedStructMember
    const char* message;
};

// Searched from the top; the TABLE_END row answers every kind without a row.
// clang-format off
constexpr ErrorRow error_table[] = {
    {CHECK_ARGC,   "*** Usage: %s wave_file\n\n"},
    {CHECK_OPENED, "*** Can't open file: %s\n\n"},
    {CHECK_EQUAL,  "*** Invalid file: %s\n\n"},
    {CHECK_TEXT,   "*** Invalid file: %s\n\n"},
    {CHECK_SEEK,   "*** Unexpected EOF: %s\n\n"},
    {CHECK_ALLOC,  "*** Can't allocate memory\n\n"},
    {TABLE_END,    "*** Internal Error!\n\n"},
};
// clang-format on

const char* as_text(std::uintptr_t address) {
    // Callers pass the addresses of NUL-terminated texts for these kinds.
    return reinterpret_cast<const char*>(address); // NOLINT(performance-no-int-to-ptr)
}

#ifdef FDSWAVE_FUZZ_CHECKPOINTS
// Fuzzing builds only: every checkpoint's failure runs a function of its own,
// so that a coverage-guided fuzzer sees a file that fails at 80 and one that
// fails at 94 as different paths. The report and the status stay the same.
volatile unsigned failed_checkpoint = 0;

template <unsigned LineNo> [[gnu::noinline]] void failed_at() {
    failed_checkpoint = LineNo;
}

template <std::size_t... LineNos>
constexpr std::array<void (*)(), sizeof...(LineNos)>
failure_branches(std::index_sequence<LineNos...>) {
    return {&failed_at<static_cast<unsigned>(LineNos)>...};
}

// Checkpoint numbers are below 256.
constexpr auto fuzz_branches = failure_branches(std::make_index_sequence<256>{});

void take_failure_branch(unsigned line_no) {
    fuzz_branches[line_no < fuzz_branches.size() ? line_no : 0]();
}
#endif

} // namespace

std::string_view base_name(std::string_view path) {
    const auto last = path.find_last_of("\\/");
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

bool check_passes(unsigned kind, std::uintptr_t value, std::uintptr_t expected) {
    switch (kind) {
    case CHECK_ARGC:
        return value >= 2;
    case CHECK_OPENED:
    case CHECK_ALLOC:
        return value != 0;
    case CHECK_EQUAL:
        return value == expected;
    case CHECK_TEXT:
        return std::strcmp(as_text(value), as_text(expected)) == 0;
    case CHECK_SEEK:
        return value == 0;
    default:
        return false;
    }
}

std::string failure_report(unsigned kind, std::uintptr_t expected, unsigned line_no) {
    std::string report;
    // A build-time switch: always true in this build, by design.
    // cppcheck-suppress knownConditionTrueFalse
    if (trace_line_no == 1) {
        const std::uint32_t number = line_no;
        report = format_text("LINE_NO: %u\n", {}, &number, 1);
    }
    std::string_view argument = file_label;
    if (kind == CHECK_ARGC) {
        argument = base_name(expected != 0 ? as_text(expected) : DEFAULT_PROGRAM_NAME);
    } else if (kind > CHECK_ALLOC) {
        argument = {};
    }
    report += format_text(find_row(error_table, kind).message, argument);
    return report;
}

void set_report_destination(ReportDestination destination) {
    report_destination = destination;
}

void check(unsigned kind, std::uintptr_t value, std::uintptr_t expected, unsigned line_no) {
    if (kind <= CHECK_ALLOC && check_passes(kind, value, expected)) {
        return;
    }
#ifdef FDSWAVE_FUZZ_CHECKPOINTS
    take_failure_branch(line_no);
#endif
    const std::string report = failure_report(kind, expected, line_no);
    if (report_destination == ReportDestination::standard_error) {
        (void)platform::write_standard_error(report); // nowhere left to say it failed
    } else if (!print_text(report)) {
        report_unwritten("the failure report");
    }
    std::exit(1);
}

} // namespace fdswave
