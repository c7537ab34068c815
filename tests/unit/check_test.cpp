#include "check.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace fdswave {
namespace {

TEST(Check, EveryKindPassesAndFails) {
    const char riff[] = "RIFF";
    const char nul_inside[] = {'R', 'I', '\0', 'F', '\0'};
    const struct { // NOLINT(clang-analyzer-optin.performance.Padding): a table of cases
        unsigned kind;
        std::uintptr_t value;
        std::uintptr_t expected;
        bool passes;
    } cases[] = {
        {CHECK_ARGC, 2, 0, true},
        {CHECK_ARGC, 5, 0, true},
        {CHECK_ARGC, 1, 0, false},
        {CHECK_ARGC, 0, 0, false},
        {CHECK_OPENED, 0x1000, 0, true},
        {CHECK_OPENED, 0, 0, false},
        {CHECK_EQUAL, 4, 4, true},
        {CHECK_EQUAL, 3, 4, false},
        {CHECK_EQUAL, UINTPTR_MAX, 4, false},
        {CHECK_TEXT, address_value(riff), address_value("RIFF"), true},
        {CHECK_TEXT, address_value("RIFX"), address_value("RIFF"), false},
        {CHECK_TEXT, address_value(nul_inside), address_value("RIFF"), false},
        {CHECK_TEXT, address_value(""), address_value("RIFF"), false},
        {CHECK_SEEK, 0, 0, true},
        {CHECK_SEEK, 1, 0, false},
        {CHECK_ALLOC, 0x1000, 0, true},
        {CHECK_ALLOC, 0, 0, false},
        {6, 1, 1, false},
        {255, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " value " << c.value);
        EXPECT_EQ(check_passes(c.kind, c.value, c.expected), c.passes);
    }
}

TEST(Check, ReportsWordForWord) {
    file_label = "st.wav";
    EXPECT_EQ(failure_report(CHECK_ARGC, address_value("C:\\tools\\prog.exe"), 48),
              "LINE_NO: 48\n*** Usage: prog.exe wave_file\n\n");
    EXPECT_EQ(failure_report(CHECK_ARGC, address_value("./build/fdswave"), 48),
              "LINE_NO: 48\n*** Usage: fdswave wave_file\n\n");
    EXPECT_EQ(failure_report(CHECK_ARGC, 0, 48), "LINE_NO: 48\n*** Usage: fdswave wave_file\n\n");
    EXPECT_EQ(failure_report(CHECK_OPENED, 0, 54), "LINE_NO: 54\n*** Can't open file: st.wav\n\n");
    EXPECT_EQ(failure_report(CHECK_EQUAL, 1, 86), "LINE_NO: 86\n*** Invalid file: st.wav\n\n");
    EXPECT_EQ(failure_report(CHECK_TEXT, address_value("RIFF"), 63),
              "LINE_NO: 63\n*** Invalid file: st.wav\n\n");
    EXPECT_EQ(failure_report(CHECK_SEEK, 0, 66), "LINE_NO: 66\n*** Unexpected EOF: st.wav\n\n");
    EXPECT_EQ(failure_report(CHECK_ALLOC, 0, 114), "LINE_NO: 114\n*** Can't allocate memory\n\n");
    EXPECT_EQ(failure_report(6, 0, 7), "LINE_NO: 7\n*** Internal Error!\n\n");
    EXPECT_EQ(failure_report(4000000000u, 0, 4000000000u),
              "LINE_NO: 4000000000\n*** Internal Error!\n\n");
    file_label = "%s%u";
    EXPECT_EQ(failure_report(CHECK_OPENED, 0, 54), "LINE_NO: 54\n*** Can't open file: %s%u\n\n");
}

TEST(Check, BaseName) {
    EXPECT_EQ(base_name("C:\\waves\\saw.wav"), "saw.wav");
    EXPECT_EQ(base_name("/tmp/x/saw.wav"), "saw.wav");
    EXPECT_EQ(base_name("saw.wav"), "saw.wav");
    EXPECT_EQ(base_name("a/b\\c.d.wav"), "c.d.wav");
    EXPECT_EQ(base_name("C:\\waves\\"), "");
    EXPECT_EQ(base_name(""), "");
}

// Runs check in a child process with standard output sent to a file, and
// returns what the child printed.
class CheckExit : public ::testing::Test {
protected:
    // The child must write where the parent reads. A "threadsafe" death test runs
    // the child as a new process with another pid, so the name is handed down
    // through the environment, which that child inherits.
    static std::string shared_out_path() {
        static const char* const variable = "FDSWAVE_CHECK_EXIT_OUT";
        if (const char* inherited = std::getenv(variable)) {
            return inherited;
        }
        // A folder of its own, not a guessable name in the shared temporary
        // folder; the process that made it removes it at exit (a forked child
        // runs the same destructor, so it checks whose folder it is).
        struct OwnFolder {
            std::string path =
                (std::filesystem::temp_directory_path() / "fdswave-check-XXXXXX").string();
            pid_t owner = ::getpid();
            OwnFolder() {
                if (::mkdtemp(path.data()) == nullptr) {
                    std::abort();
                }
            }
            ~OwnFolder() {
                if (::getpid() == owner) {
                    std::error_code ignored;
                    std::filesystem::remove_all(path, ignored);
                }
            }
        };
        static const OwnFolder folder;
        std::string path = folder.path + "/out.txt";
        ::setenv(variable, path.c_str(), 1);
        return path;
    }
    std::string out_path_ = shared_out_path();
    void TearDown() override { std::filesystem::remove(out_path_); }
    std::string printed() const {
        std::ifstream in(out_path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void redirect() const {
        if (std::freopen(out_path_.c_str(), "w", stdout) == nullptr) {
            std::abort();
        }
    }
};

TEST_F(CheckExit, FailedTestPrintsReportAndExitsWithOne) {
    file_label = "x.wav";
    EXPECT_EXIT(
        {
            redirect();
            check(CHECK_EQUAL, 3, 4, 62);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(printed(), "LINE_NO: 62\n*** Invalid file: x.wav\n\n");
}

TEST_F(CheckExit, KindAboveFiveAlwaysFails) {
    EXPECT_EXIT(
        {
            redirect();
            check(6, 1, 1, 200);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(printed(), "LINE_NO: 200\n*** Internal Error!\n\n");
}

// A program other than the converter may keep its standard output for its own
// result: the report then goes to standard error, word for word.
TEST_F(CheckExit, ReportOnStandardErrorLeavesStandardOutputEmpty) {
    file_label = "st.wav";
    EXPECT_EXIT(
        {
            redirect();
            set_report_destination(ReportDestination::standard_error);
            check(CHECK_EQUAL, 2, 1, 86);
        },
        ::testing::ExitedWithCode(1), "^LINE_NO: 86\n\\*\\*\\* Invalid file: st\\.wav\n\n$");
    EXPECT_EQ(printed(), "");
}

TEST(Check, PassingTestReturns) {
    const char text[] = "WAVE";
    check(CHECK_ARGC, 2, address_value("prog"), 48);
    check(CHECK_OPENED, 1, 0, 54);
    check(CHECK_EQUAL, 16, 16, 94);
    check(CHECK_TEXT, address_value(text), address_value("WAVE"), 71);
    check(CHECK_SEEK, 0, 0, 66);
    check(CHECK_ALLOC, 8, 0, 114);
    SUCCEED();
}

} // namespace
} // namespace fdswave
