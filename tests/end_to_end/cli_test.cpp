// End-to-end tests: the built executable on generated files, its standard
// output compared byte for byte and its exit status checked.
//
// Options after the test framework's own:
//   --exe=PATH        the executable under test
//   --runner=PROGRAM  a program that runs it (wine, qemu-aarch64, ...)
//   --target=NAME     a build for another machine (the suite's name); for
//                     windows, the expectations that differ there: CRLF line
//                     ends and the ".exe" in the usage line; for web (the
//                     WebAssembly build, a script run by Node), the script's
//                     name in the usage line and a memory of 2 GiB
//   --32-bit          a 32-bit build (x86 or ARM): a store near 4 GiB cannot be
//                     had
//   --examples=DIR    the bundled examples
//   --inject=LIB      the library that makes reads and seeks of the input fail
//   --sanitized       the executable runs under the address sanitizer
#include "process.hpp"
#include "wav_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

namespace fdswave::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct Settings {
    std::string exe = "fdswave";
    std::string runner;
    std::string target;
    std::string examples = "examples";
    std::string inject;
    bool sanitized = false;
    bool bits_32 = false;
};
Settings settings;

bool on_windows() {
    return settings.target == "windows";
}

bool on_web() {
    return settings.target == "web";
}

// What the program prints, written with "\n"; the platform's line ends apply.
std::string platform_text(const std::string& text) {
    if (!on_windows()) {
        return text;
    }
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::string report(unsigned line_no, const std::string& message) {
    return "LINE_NO: " + std::to_string(line_no) + "\n" + message + "\n\n";
}
std::string invalid(unsigned line_no, const std::string& label) {
    return report(line_no, "*** Invalid file: " + label);
}
std::string cant_open(const std::string& label) {
    return report(54, "*** Can't open file: " + label);
}
std::string usage() {
    // Node gives the WebAssembly build the script's path as word 0.
    const std::string name = on_web()       ? fs::path(settings.exe).filename().string()
                             : on_windows() ? "fdswave.exe"
                                            : "fdswave";
    return report(48, "*** Usage: " + name + " wave_file");
}

// The definition text, built independently of the program's template code.
std::string definition(const std::array<int, 64>& entries) {
    std::string text = "@FM00 = {";
    for (int i = 0; i < 64; ++i) {
        char value[8];
        (void)std::snprintf(value, sizeof value, " %02d", entries[static_cast<std::size_t>(i)]);
        if (i % 16 == 0 && i != 0) {
            text += "\n         ";
        }
        text += value;
    }
    return text + " }\n";
}

std::array<int, 64> filled(int value) {
    std::array<int, 64> entries{};
    entries.fill(value);
    return entries;
}

std::vector<std::int16_t> ramp64() {
    std::vector<std::int16_t> samples;
    samples.reserve(64);
    for (int i = 0; i < 64; ++i) {
        samples.push_back(static_cast<std::int16_t>(-32768 + 1024 * i));
    }
    return samples;
}

std::array<int, 64> ramp_entries() {
    std::array<int, 64> entries{};
    for (int i = 0; i < 64; ++i) {
        entries[static_cast<std::size_t>(i)] = i;
    }
    return entries;
}

class Cli : public ::testing::Test {
protected:
    // A folder of its own for each test, however many suites run at once.
    void SetUp() override {
        std::string name =
            (fs::temp_directory_path() /
             ("fdswave-cli-"s + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
              "-XXXXXX"))
                .string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr) << name << ": " << std::strerror(errno);
        dir_ = name;
    }
    void TearDown() override {
        if (!dir_.empty()) {
            fs::remove_all(dir_);
        }
    }

    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // A run under Wine whose program was ended by its wineserver going away
    // shows nothing on either stream (and status 0): another test run's
    // `wineserver -k` in the same prefix does exactly that, and each build
    // folder's own prefix ends that cause. It is run once more, since 1 run in
    // some thousands still came out empty with a prefix of its own (cause not
    // found). Wine's loader also fails an exit now and then with an assertion of
    // its own ("Inconsistency detected by ld.so", status 127; about once in a
    // thousand runs on a loaded machine). No fault of the program is hidden: it
    // prints on every path, and a deterministic fault fails the second run too.
    static RunResult run(const std::vector<std::string>& args, const RunOptions& options = {}) {
        RunResult result = run_program(settings.runner, settings.exe, args, options);
        const bool empty = !options.stdout_path && result.out.empty() && result.err.empty();
        const bool loader_failed =
            result.err.find("Inconsistency detected by ld.so") != std::string::npos;
        if (!settings.runner.empty() && (empty || loader_failed)) {
            (void)std::fprintf(stderr, "note: %s under %s; running once more\n",
                               empty ? "no output" : "the runner's loader failed",
                               settings.runner.c_str());
            result = run_program(settings.runner, settings.exe, args, options);
        }
        return result;
    }

    // Runs and checks stdout byte for byte, the status, and a silent stderr.
    static void expect_run(const std::vector<std::string>& args, const std::string& expected_out,
                           int expected_status, const RunOptions& options = {}) {
        const RunResult result = run(args, options);
        EXPECT_EQ(result.out, platform_text(expected_out));
        EXPECT_EQ(result.status, expected_status);
        EXPECT_EQ(result.err, "");
    }

    fs::path dir_;
};

TEST_F(Cli, CommandLineReports) {
    const std::string missing = (dir_ / "missing.wav").string();
    const std::string valid = write("a.wav", wav_bytes(std::vector<std::int16_t>(64, 0)));
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"no argument", {}, usage()},
        {"missing file", {missing}, cant_open("missing.wav")},
        {"extra words after a missing file", {missing, valid, "-x"}, cant_open("missing.wav")},
        {"directory", {dir_.string()}, cant_open(dir_.filename().string())},
        {"directory with trailing slash", {dir_.string() + "/"}, cant_open("")},
        {"empty argument", {""}, cant_open("")},
        {"backslash path", {"C:\\waves\\saw.wav"}, cant_open("saw.wav")},
        {"name ending in a backslash", {"C:\\waves\\"}, cant_open("")},
        {"bare name", {"saw.wav"}, cant_open("saw.wav")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_run(c.args, c.out, 1);
    }
}

TEST_F(Cli, WildcardIsNotExpanded) {
    write("a.wav", wav_bytes(std::vector<std::int16_t>(64, 0)));
    RunOptions options;
    options.cwd = dir_.string();
    expect_run({"*.wav"}, cant_open("*.wav"), 1, options);
}

TEST_F(Cli, NoWordZeroShowsTheProgramName) {
    if (on_windows()) {
        GTEST_SKIP() << "a Windows process always has its module path";
    }
    if (!settings.runner.empty()) {
        GTEST_SKIP() << "a runner needs its own word 0 and the program's path";
    }
    RunOptions options;
    options.no_word_zero = true;
    expect_run({}, report(48, "*** Usage: fdswave wave_file"), 1, options);
}

// The test runner itself: a file the kernel cannot run is reported as such,
// never handed to a shell.
TEST_F(Cli, RunnerReportsAProgramThatCannotRun) {
    if (!settings.target.empty()) {
        GTEST_SKIP() << "a check of the test runner, made once with the native build";
    }
    const std::string path = write("not-a-program", std::string(1, '\x7F') + "ELF(garbage)\n");
    fs::permissions(path, fs::perms::owner_all);
    const RunResult result = run_program("", path, {});
    EXPECT_EQ(result.status, 127);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "cannot run " + path + ": " + std::strerror(ENOEXEC) + "\n");
}

// Names in any script reach the file system and the report as typed (UTF-8).
TEST_F(Cli, NamesInAnyScript) {
    const std::string valid = wav_bytes(ramp64());
    for (const char* name : {"café.wav", "波形テスト.wav", "κύμα.wav", "🎵wave.wav"}) {
        SCOPED_TRACE(name);
        expect_run({write(name, valid)}, definition(ramp_entries()), 0);
    }
    expect_run({(dir_ / "無い.wav").string()}, cant_open("無い.wav"), 1);
}

// The usage report names the executable as it is named now, whatever its name
// holds and however deep its folder lies (past the 260 characters of MAX_PATH).
TEST_F(Cli, UsageNamesARenamedExecutable) {
    const std::string name = std::string("波形変換") + (on_windows() ? ".exe" : "");
    const fs::path deep = dir_ / std::string(100, 'd') / std::string(100, 'e') / "f";
    fs::create_directories(deep);
    for (const fs::path& folder : {dir_, deep}) {
        SCOPED_TRACE(folder.string());
        const fs::path copy = folder / name;
        fs::copy_file(settings.exe, copy);
        const RunResult result = run_program(settings.runner, copy.string(), {});
        EXPECT_EQ(result.out, platform_text(report(48, "*** Usage: " + name + " wave_file")));
        EXPECT_EQ(result.status, 1);
    }
}

TEST_F(Cli, ExtraWordsAfterAValidFileChangeNothing) {
    const std::string path = write("ramp.wav", wav_bytes(ramp64()));
    expect_run({path, "--verbose", "other.wav"}, definition(ramp_entries()), 0);
}

TEST_F(Cli, HeaderFailures) {
    const std::vector<std::int16_t> samples(64, 1000);
    auto with = [&](const std::function<void(WavHeader&)>& change) {
        WavHeader h;
        change(h);
        return wav_bytes(samples, h);
    };
    std::string nul_riff = wav_bytes(samples);
    nul_riff[2] = '\0';
    std::string nul_wave = wav_bytes(samples);
    nul_wave[9] = '\0';
    const struct {
        const char* name;
        std::string bytes;
        std::string out;
    } cases[] = {
        {"riff in lower case", with([](WavHeader& h) { h.riff = "riff"; }), invalid(63, "x.wav")},
        {"RIFX", with([](WavHeader& h) { h.riff = "RIFX"; }), invalid(63, "x.wav")},
        {"NUL in the RIFF identifier", nul_riff, invalid(63, "x.wav")},
        {"form type not WAVE", with([](WavHeader& h) { h.wave = "AVI "; }), invalid(71, "x.wav")},
        {"NUL in the form type", nul_wave, invalid(71, "x.wav")},
        {"float format", with([](WavHeader& h) { h.format_tag = 3; }), invalid(80, "x.wav")},
        {"extensible format", with([](WavHeader& h) { h.format_tag = 65534; }),
         invalid(80, "x.wav")},
        {"no channel", with([](WavHeader& h) { h.channels = 0; }), invalid(86, "x.wav")},
        {"stereo", with([](WavHeader& h) { h.channels = 2; }), invalid(86, "x.wav")},
        {"8 bits", with([](WavHeader& h) { h.bits_per_sample = 8; }), invalid(94, "x.wav")},
        {"24 bits", with([](WavHeader& h) { h.bits_per_sample = 24; }), invalid(94, "x.wav")},
        {"32 bits", with([](WavHeader& h) { h.bits_per_sample = 32; }), invalid(94, "x.wav")},
        {"data size 0", wav_bytes({}), report(114, "*** Can't allocate memory")},
        {"data size 1",
         wav_bytes({},
                   [] {
                       WavHeader h;
                       h.data_size = 1;
                       return h;
                   }()) +
             "\x01",
         report(114, "*** Can't allocate memory")},
        {"data size 200, 100 bytes present",
         with([](WavHeader& h) { h.data_size = 200; }).substr(0, 44 + 100), invalid(121, "x.wav")},
        {"data size 64 MiB, file short", with([](WavHeader& h) { h.data_size = 64u << 20; }),
         invalid(121, "x.wav")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_run({write("x.wav", c.bytes)}, c.out, 1);
    }
}

// The suite's expectations follow the word size it was told; the executable's
// own header (ELF class: 1 for 32-bit, 2 for 64-bit) must agree.
TEST_F(Cli, ExecutableHasTheWordSizeNamed) {
    if (on_windows()) {
        GTEST_SKIP() << "a Windows executable has no ELF header";
    }
    if (on_web()) {
        GTEST_SKIP() << "the WebAssembly build is a script for Node, with no ELF header";
    }
    std::ifstream in(settings.exe, std::ios::binary);
    char ident[5] = {};
    ASSERT_TRUE(in.read(ident, sizeof ident)) << settings.exe;
    ASSERT_EQ(std::string(ident, 4), "\x7F"s + "ELF");
    EXPECT_EQ(ident[4], settings.bits_32 ? 1 : 2) << settings.exe;
}

// A data size of 4 GiB (as streaming writers leave it) asks for a store that a
// process limited to 1 GiB of address space, or any 32-bit one, cannot have.
TEST_F(Cli, StoreThatCannotBeHad) {
    RunOptions options;
    if (settings.runner.empty()) {
        if (settings.sanitized) {
            GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
        }
        options.address_space_limit = 1ull << 30;
    } else if (!settings.bits_32) {
        GTEST_SKIP() << "an address-space limit would bind " << settings.runner << " as well";
    }
    // The WebAssembly build's memory ends at 2 GiB (past it, its runtime
    // mishandles addresses): a claim of 2 GiB cannot be had there either.
    std::vector<std::uint32_t> claims = {0xFFFFFFFFu};
    if (on_web()) {
        claims.push_back(0x80000000u);
    }
    for (const std::uint32_t claim : claims) {
        SCOPED_TRACE(claim);
        WavHeader h;
        h.data_size = claim;
        expect_run({write("x.wav", wav_bytes(std::vector<std::int16_t>(64, 1000), h))},
                   report(114, "*** Can't allocate memory"), 1, options);
    }
}

// A file laid out piece by piece together with the reads the header walk makes
// in it: where each read ends and the checkpoint that reports it cut short.
// What the walk skips needs no read; a skip past the end of a file succeeds.
class Layout {
public:
    Layout() {
        read("RIFF", 62);
        skip("\0\0\0\0"s); // the RIFF size, set by bytes()
        read("WAVE", 70);
    }
    // A chunk before the format chunk or, once that is there, before the data.
    Layout& other(const std::string& whole_chunk) {
        read(whole_chunk.substr(0, 8), has_format_ ? 104 : 79);
        skip(whole_chunk.substr(8));
        return *this;
    }
    // The format chunk with `extra` bytes after its 16 bytes of fields.
    Layout& format(const std::string& extra = "") {
        const std::string whole = chunk("fmt ", format_fields() + extra);
        read(whole.substr(0, 8), 79);
        read(whole.substr(8, 2), 79);  // tag
        read(whole.substr(10, 2), 85); // channels
        skip(whole.substr(12, 10));    // rates and block align
        read(whole.substr(22, 2), 93); // bits
        skip(whole.substr(24));        // the extension and a pad byte
        has_format_ = true;
        return *this;
    }
    Layout& data(const std::string& samples) {
        const std::string whole = chunk("data", samples);
        read(whole.substr(0, 8), 104);
        read(whole.substr(8), 121);
        return *this;
    }
    std::string bytes() const {
        std::string out = bytes_;
        std::string size;
        put_le(size, static_cast<std::uint32_t>(out.size() - 8), 4);
        return out.replace(4, 4, size);
    }
    // The checkpoint of the first read that a file cut to `length` bytes cuts
    // short; 0 when every read is whole.
    unsigned cut_line(std::size_t length) const {
        for (const auto& [end, line_no] : reads_) {
            if (end > length) {
                return line_no;
            }
        }
        return 0;
    }
    // Where the data chunk's samples start.
    std::size_t samples_offset() const { return samples_start_; }

private:
    void read(const std::string& piece, unsigned line_no) {
        if (line_no == 121) {
            samples_start_ = bytes_.size();
        }
        bytes_ += piece;
        reads_.emplace_back(bytes_.size(), line_no);
    }
    void skip(const std::string& piece) { bytes_ += piece; }

    std::string bytes_;
    std::vector<std::pair<std::size_t, unsigned>> reads_;
    bool has_format_ = false;
    std::size_t samples_start_ = 0;
};

// Every layout cut at every length through its headers and into its samples,
// and one byte short of its end: each cut ends at the checkpoint of the first
// read it cuts short, never with a table.
TEST_F(Cli, FileCutAtEveryLength) {
    const std::string samples = sample_bytes(ramp64());
    std::string info = "INFO";
    info += chunk("ISFT", "fdswave-test"s + '\0');
    const struct {
        const char* name;
        Layout layout;
    } cases[] = {
        {"canonical", Layout().format().data(samples)},
        {"LIST before the data", Layout().format().other(chunk("LIST", info)).data(samples)},
        {"JUNK before the format",
         Layout().other(chunk("JUNK", std::string(28, '\0'))).format().data(samples)},
        {"18-byte format chunk", Layout().format(std::string(2, '\0')).data(samples)},
        {"40-byte format chunk",
         Layout().format("\x16\0"s + std::string(22, '\x55')).data(samples)},
        {"odd chunk with its pad byte",
         Layout().format().other(chunk("note", "odd")).data(samples)},
    };
    for (const auto& c : cases) {
        const std::string whole = c.layout.bytes();
        ASSERT_EQ(c.layout.cut_line(whole.size()), 0u) << c.name;
        expect_run({write("cut.wav", whole)}, definition(ramp_entries()), 0);
        std::vector<std::size_t> lengths;
        lengths.reserve(c.layout.samples_offset() + 4);
        for (std::size_t length = 0; length <= c.layout.samples_offset() + 2; ++length) {
            // Each run under Node costs a quarter of a second: there, the
            // lengths on either side of each change of checkpoint only.
            const bool at_a_change = length == 0 ||
                                     c.layout.cut_line(length) != c.layout.cut_line(length - 1) ||
                                     c.layout.cut_line(length) != c.layout.cut_line(length + 1);
            if (!on_web() || at_a_change) {
                lengths.push_back(length);
            }
        }
        lengths.push_back(whole.size() - 1);
        for (const std::size_t length : lengths) {
            SCOPED_TRACE(std::string(c.name) + ", length " + std::to_string(length));
            const unsigned line_no = c.layout.cut_line(length);
            ASSERT_NE(line_no, 0u);
            expect_run({write("cut.wav", whole.substr(0, length))}, invalid(line_no, "cut.wav"), 1);
        }
    }
}

TEST_F(Cli, InputThatCannotSeek) {
    if (on_windows()) {
        GTEST_SKIP() << "/dev/stdin is a POSIX path";
    }
    if (on_web()) {
        GTEST_SKIP() << "Node's file system, as the WebAssembly build sees it, reads no pipe "
                        "opened by name (the page gives it files only)";
    }
    RunOptions options;
    options.stdin_data = wav_bytes(ramp64());
    expect_run({"/dev/stdin"}, report(66, "*** Unexpected EOF: stdin"), 1, options);
    options.stdin_data = wav_bytes(ramp64()).replace(0, 4, "RIFX");
    expect_run({"/dev/stdin"}, invalid(63, "stdin"), 1, options);
}

// Fields that are never needed change nothing: the RIFF size (none, too large
// or too small) and the sample rate (any).
TEST_F(Cli, UnreadFieldsChangeNothing) {
    const struct {
        std::string name;
        std::optional<std::uint32_t> riff_size;
        std::uint32_t sample_rate;
    } cases[] = {
        {"RIFF size 0", 0u, 44100},
        {"RIFF size 1", 1u, 44100},
        {"RIFF size 0xFFFFFFFF", 0xFFFFFFFFu, 44100},
        {"rate 0", {}, 0},
        {"rate 8000", {}, 8000},
        {"rate 44100", {}, 44100},
        {"rate 96000", {}, 96000},
        {"rate 4294967295", {}, 4294967295u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavHeader h;
        h.riff_size = c.riff_size;
        h.sample_rate = c.sample_rate;
        expect_run({write("r.wav", wav_bytes(ramp64(), h))}, definition(ramp_entries()), 0);
    }
}

// Files as audio tools write them: other chunks before, between and after the
// two that matter, and longer format chunks. Each gives the table of the same
// samples in a canonical file.
TEST_F(Cli, ChunksAreFoundByName) {
    const std::string fields = format_fields();
    const std::string fmt = chunk("fmt ", fields);
    const std::string data = chunk("data", sample_bytes(ramp64()));
    std::string info = "INFO";
    info += chunk("ISFT", std::string("Lavf59.27.100") + '\0');
    std::string extension_22 = fields;
    put_le(extension_22, 22, 2); // extension size
    extension_22 += std::string(22, '\x55');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"canonical", wav_bytes(ramp64())},
        {"18-byte format chunk", riff_wave(chunk("fmt ", fields + std::string(2, '\0')) + data)},
        {"40-byte format chunk", riff_wave(chunk("fmt ", extension_22) + data)},
        {"odd-sized format chunk", riff_wave(chunk("fmt ", fields + "\x01") + data)},
        {"INFO LIST chunk before the data", riff_wave(fmt + chunk("LIST", info) + data)},
        {"bext chunk first", riff_wave(chunk("bext", std::string(602, 'b')) + fmt + data)},
        {"fact chunk", riff_wave(fmt + chunk("fact", "\x40\0\0\0"s) + data)},
        {"JUNK chunk first", riff_wave(chunk("JUNK", std::string(28, '\0')) + fmt + data)},
        {"odd-sized chunk with its pad byte", riff_wave(fmt + chunk("note", "odd") + data)},
        {"names that only look alike",
         riff_wave(chunk("fmt\0"s, "zz") + fmt + chunk("DATA", "zz") + chunk("Data", "zz") + data)},
        {"chunks after the data", riff_wave(fmt + data + chunk("LIST", info) + "trailing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_run({write("chunks.wav", c.bytes)}, definition(ramp_entries()), 0);
    }
}

// A file of more than 3 GiB (sparse, so it costs no disk): a 32-bit build must
// open it and skip its 3 GiB chunk forward to the chunks after it.
TEST_F(Cli, FileLargerThan2GiB) {
    const std::uint32_t junk_size = 0xC0000000u;
    const std::string path = (dir_ / "large.wav").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << riff_wave(chunk("JUNK", "", junk_size));
        out.seekp(static_cast<std::streamoff>(12 + 8 + std::uint64_t{junk_size}));
        out << chunk("fmt ", format_fields()) << chunk("data", sample_bytes(ramp64()));
        ASSERT_TRUE(out.good());
    }
    ASSERT_GT(fs::file_size(path), std::uintmax_t{3} << 30);
    expect_run({path}, definition(ramp_entries()), 0);
}

TEST_F(Cli, ChunkSearchFailures) {
    const std::string fmt = chunk("fmt ", format_fields());
    const std::string data = chunk("data", sample_bytes(ramp64()));
    // A skip of 4 GiB that went backward or nowhere would find the chunks after it.
    const std::string huge_ff = chunk("JUNK", "", 0xFFFFFFFFu);
    const std::string huge_fe = chunk("JUNK", "", 0xFFFFFFFEu);
    const struct {
        const char* name;
        std::string bytes;
        unsigned line_no;
    } cases[] = {
        {"no format chunk", riff_wave(data), 79},
        {"format chunk named fmt and NUL", riff_wave(chunk("fmt\0"s, format_fields()) + data), 79},
        {"huge chunk before the format chunk", riff_wave(huge_ff + fmt + data), 79},
        {"huge even chunk before the format chunk", riff_wave(huge_fe + fmt + data), 79},
        {"file ends inside a chunk before the format", riff_wave(chunk("JUNK", "", 100) + "abc"),
         79},
        {"14-byte format chunk", riff_wave(chunk("fmt ", format_fields().substr(0, 14)) + data),
         80},
        {"no data chunk", riff_wave(fmt + chunk("LIST", "INFO")), 104},
        {"data chunk before the format chunk", riff_wave(data + fmt), 104},
        {"data chunk named DATA", riff_wave(fmt + chunk("DATA", sample_bytes(ramp64()))), 104},
        {"huge chunk after the format chunk", riff_wave(fmt + huge_ff + data), 104},
        {"huge even chunk after the format chunk", riff_wave(fmt + huge_fe + data), 104},
        {"file ends inside a chunk before the data", riff_wave(fmt + chunk("LIST", "", 64) + "IN"),
         104},
        {"file ends inside the format extension",
         riff_wave(chunk("fmt ", format_fields(), 40) + "\x16"), 104},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_run({write("x.wav", c.bytes)}, invalid(c.line_no, "x.wav"), 1);
    }
}

TEST_F(Cli, OddDataSizeLeavesTheLastByteUnread) {
    WavHeader h;
    h.data_size = 3;
    // Sample 0 is -1 (entry 31); the odd byte is 0x7F and never read.
    const std::string bytes = wav_bytes({-1}, h) + "\x7F" + "trailing chunk";
    expect_run({write("odd.wav", bytes)}, definition(filled(31)), 0);
}

TEST_F(Cli, SineCycleOf100Samples) {
    std::vector<std::int16_t> samples;
    samples.reserve(100);
    for (int i = 0; i < 100; ++i) {
        samples.push_back(static_cast<std::int16_t>(
            std::lround(32767.0 * std::sin(2.0 * 3.14159265358979323846 * i / 100.0))));
    }
    const std::string expected = "@FM00 = { 32 34 37 39 43 45 49 50 53 56 57 60 60 62 62 63\n"
                                 "          63 63 63 62 61 60 59 57 55 52 50 47 45 41 39 36\n"
                                 "          32 29 26 24 20 18 14 13 10 07 06 03 03 01 01 00\n"
                                 "          00 00 00 01 02 03 04 06 08 11 13 16 18 22 24 27 }\n";
    expect_run({write("sine.wav", wav_bytes(samples))}, expected, 0);
}

// Samples that tell which index an entry was taken from: the sample at index
// `at[i]` gives entry i, the two on either side of it give another entry, and
// every other sample is 0 (entry 32).
std::vector<std::pair<std::uint32_t, std::int16_t>> marks(const std::array<std::uint32_t, 64>& at,
                                                          std::uint32_t count) {
    std::vector<std::pair<std::uint32_t, std::int16_t>> out;
    auto level = [](int entry) { return static_cast<std::int16_t>(-32768 + 1024 * entry); };
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t index = at[static_cast<std::size_t>(i)];
        for (std::uint32_t k = index < 2 ? 0 : index - 2; k <= index + 2 && k < count; ++k) {
            out.emplace_back(k, level(k == index ? i : (i + 32) % 64));
        }
    }
    return out;
}

// The closed form of the index entry i takes: i * count / 64, rounded down.
std::array<std::uint32_t, 64> closed_form(std::uint32_t count) {
    std::array<std::uint32_t, 64> at{};
    for (std::uint32_t i = 0; i < 64; ++i) {
        at[i] = static_cast<std::uint32_t>(std::uint64_t{i} * count / 64);
    }
    return at;
}

// Past 266,368 samples the position's single-precision running sum drifts
// from the closed form; every build must drift alike, whatever its compiler,
// word size or C runtime.
TEST_F(Cli, LongFilesFollowTheSinglePrecisionSum) {
    const struct {
        std::uint32_t count;
        std::size_t entry;   // the entry that leaves the closed form
        std::uint32_t index; // the sample it takes instead
    } cases[] = {
        {266368, 63, 262206}, // still the closed form
        {266369, 63, 262207},
        {294357, 61, 280558},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::array<std::uint32_t, 64> at = closed_form(c.count);
        at[c.entry] = c.index;
        std::vector<std::int16_t> samples(c.count, 0);
        for (const auto& [index, value] : marks(at, c.count)) {
            samples[index] = value;
        }
        expect_run({write("long.wav", wav_bytes(samples))}, definition(ramp_entries()), 0);
    }
}

// Samples load in blocks of 64 MiB: a data chunk of more than one block, with
// another chunk after it, gives the table of its own samples, the last seven
// entries from the second block. The file is sparse: only the samples that
// matter are written.
TEST_F(Cli, DataLongerThanOneLoadBlock) {
    const std::uint32_t count = 36u << 20; // 72 MiB of samples
    const std::string path = (dir_ / "long.wav").string();
    {
        WavHeader h;
        h.data_size = 2 * count;
        std::ofstream out(path, std::ios::binary);
        out << wav_bytes({}, h);
        for (const auto& [index, value] : marks(closed_form(count), count)) {
            out.seekp(static_cast<std::streamoff>(44 + 2 * std::uint64_t{index}));
            out << sample_bytes({value});
        }
        out.seekp(static_cast<std::streamoff>(44 + 2 * std::uint64_t{count}));
        out << chunk("LIST", "INFO" + chunk("ICMT", std::string(4000, 'c')));
        ASSERT_TRUE(out.good());
    }
    expect_run({path}, definition(ramp_entries()), 0);
}

// Reads that stop delivering and seeks that are refused, at every step of the
// walk: each ends with the report of that step's checkpoint and nothing else.
TEST_F(Cli, InjectedReadAndSeekFailures) {
    if (settings.inject.empty()) {
        GTEST_SKIP() << "no failure-injection library for this build";
    }
    const std::string path = write("ramp.wav", wav_bytes(ramp64()));
    const struct {
        const char* variable;
        const char* value;
        std::string out;
        int status;
    } cases[] = {
        // Bytes delivered in order: RIFF 4, WAVE 4, the format chunk's header 8,
        // tag 2, channels 2, bits 2, the data chunk's header 8, samples.
        {"FDSWAVE_FAIL_READ_AFTER", "0", invalid(62, "ramp.wav"), 1},
        {"FDSWAVE_FAIL_READ_AFTER", "3", invalid(62, "ramp.wav"), 1},
        {"FDSWAVE_FAIL_READ_AFTER", "4", invalid(70, "ramp.wav"), 1},
        {"FDSWAVE_FAIL_READ_AFTER", "8", invalid(79, "ramp.wav"), 1},  // chunk header
        {"FDSWAVE_FAIL_READ_AFTER", "15", invalid(79, "ramp.wav"), 1}, // chunk header
        {"FDSWAVE_FAIL_READ_AFTER", "17", invalid(79, "ramp.wav"), 1}, // format tag
        {"FDSWAVE_FAIL_READ_AFTER", "18", invalid(85, "ramp.wav"), 1},
        {"FDSWAVE_FAIL_READ_AFTER", "20", invalid(93, "ramp.wav"), 1},
        {"FDSWAVE_FAIL_READ_AFTER", "22", invalid(104, "ramp.wav"), 1},
        {"FDSWAVE_FAIL_READ_AFTER", "29", invalid(104, "ramp.wav"), 1},
        {"FDSWAVE_FAIL_READ_AFTER", "30", invalid(121, "ramp.wav"), 1},
        {"FDSWAVE_FAIL_READ_AFTER", "95", invalid(121, "ramp.wav"), 1},    // mid-data
        {"FDSWAVE_FAIL_READ_AFTER", "158", definition(ramp_entries()), 0}, // all delivered
        // Seek 1 is the driver's rewind, whose result does not matter.
        {"FDSWAVE_FAIL_SEEK_CALL", "1", definition(ramp_entries()), 0},
        {"FDSWAVE_FAIL_SEEK_CALL", "2", report(66, "*** Unexpected EOF: ramp.wav"), 1},
        {"FDSWAVE_FAIL_SEEK_CALL", "3", report(89, "*** Unexpected EOF: ramp.wav"), 1},
        {"FDSWAVE_FAIL_SEEK_CALL", "4", report(100, "*** Unexpected EOF: ramp.wav"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        RunOptions options;
        options.env = {{"LD_PRELOAD", settings.inject}, {c.variable, c.value}};
        expect_run({path}, c.out, c.status, options);
    }

    // Seeks of a file with a chunk before the format chunk, an extension and a
    // chunk before the data: rewind, RIFF size, JUNK, rates, extension, LIST.
    const std::string chunked = write(
        "chunked.wav", riff_wave(chunk("JUNK", "1234") + chunk("fmt ", format_fields() + "xx") +
                                 chunk("LIST", "INFO") + chunk("data", sample_bytes(ramp64()))));
    const struct {
        const char* call;
        unsigned line_no;
    } seeks[] = {{"2", 66}, {"3", 74}, {"4", 89}, {"5", 100}, {"6", 100}};
    for (const auto& c : seeks) {
        SCOPED_TRACE(std::string("chunked, FDSWAVE_FAIL_SEEK_CALL=") + c.call);
        RunOptions options;
        options.env = {{"LD_PRELOAD", settings.inject}, {"FDSWAVE_FAIL_SEEK_CALL", c.call}};
        expect_run({chunked}, report(c.line_no, "*** Unexpected EOF: chunked.wav"), 1, options);
    }
    RunOptions options;
    options.env = {{"LD_PRELOAD", settings.inject}, {"FDSWAVE_FAIL_SEEK_CALL", "7"}};
    expect_run({chunked}, definition(ramp_entries()), 0, options);
}

TEST_F(Cli, BundledExamples) {
    const fs::path examples = settings.examples;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(examples)) {
        if (entry.path().extension() != ".wav") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(fs::path(entry.path()).replace_extension(".txt"), std::ios::binary);
        const std::string expected{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(expected.empty());
        expect_run({entry.path().string()}, expected, 0);
        ++count;
    }
    EXPECT_GE(count, 3);
}

// The definition and the failure report alike: what cannot be written is said
// on the error stream in one line with its reason, and the status is 1.
std::string unwritten(const std::string& what, int error) {
    return "fdswave: cannot write " + what + " to standard output: " + std::strerror(error) + "\n";
}

TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
    WavHeader stereo;
    stereo.channels = 2;
    const std::string good = write("ramp.wav", wav_bytes(ramp64()));
    const std::string bad = write("st.wav", wav_bytes(ramp64(), stereo));
    RunOptions full_disk;
    full_disk.stdout_path = "/dev/full";
    RunOptions closed;
    closed.close_stdout = true;
    RunOptions reader_gone;
    reader_gone.stdout_reader_gone = true;
    const struct {
        const char* name;
        RunOptions options;
        int error;
    } outputs[] = {
        {"full disk", full_disk, ENOSPC},
        {"closed", closed, EBADF},
        {"reader gone", reader_gone, EPIPE},
    };
    for (const auto& output : outputs) {
        if (on_web() && output.error == EBADF) {
            // Node opens /dev/null in place of a standard stream closed at its
            // start, so the program finds it open: the closed case is Node's.
            continue;
        }
        for (const auto& [path, what] :
             {std::pair{good, "the wavetable"s}, std::pair{bad, "the failure report"s}}) {
            SCOPED_TRACE(std::string(output.name) + ", " + what);
            const RunResult result = run({path}, output.options);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, platform_text(unwritten(what, output.error)));
        }
    }
}

// Writes to standard output that take part of the text, are cut short, find
// the pipe full, take nothing or fail: the text arrives whole, or the run ends
// with status 1 and the reason on the error stream.
TEST_F(Cli, UnevenWritesToStandardOutput) {
    if (settings.inject.empty()) {
        GTEST_SKIP() << "no failure-injection library for this build";
    }
    WavHeader stereo;
    stereo.channels = 2;
    const std::string good = write("ramp.wav", wav_bytes(ramp64()));
    const std::string bad = write("st.wav", wav_bytes(ramp64(), stereo));
    const struct {
        const char* mode;
        int error; // 0: the text arrives whole
    } modes[] = {
        {"one-byte", 0}, {"eintr", 0},       {"eagain", 0},
        {"zero", EIO},   {"enospc", ENOSPC}, {"poll-fails", ENOMEM},
    };
    const struct {
        std::string path;
        std::string out;
        int status;
        std::string what;
    } inputs[] = {
        {good, definition(ramp_entries()), 0, "the wavetable"},
        {bad, invalid(86, "st.wav"), 1, "the failure report"},
    };
    for (const auto& m : modes) {
        for (const auto& in : inputs) {
            SCOPED_TRACE(std::string(m.mode) + ", " + in.what);
            RunOptions options;
            options.env = {{"LD_PRELOAD", settings.inject}, {"FDSWAVE_STDOUT_WRITE", m.mode}};
            const RunResult result = run({in.path}, options);
            EXPECT_EQ(result.out, m.error == 0 ? in.out : "");
            EXPECT_EQ(result.status, m.error == 0 ? in.status : 1);
            EXPECT_EQ(result.err, m.error == 0 ? "" : unwritten(in.what, m.error));
        }
    }
}

TEST_F(Cli, ReportWrittenToAFileArrivesWhole) {
    WavHeader stereo;
    stereo.channels = 2;
    const struct {
        std::string path;
        std::string out;
        int status;
    } cases[] = {
        {write("st.wav", wav_bytes({0}, stereo)), invalid(86, "st.wav"), 1},
        {write("ramp.wav", wav_bytes(ramp64())), definition(ramp_entries()), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RunOptions options;
        options.stdout_path = (dir_ / "out.txt").string();
        const RunResult result = run({c.path}, options);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, "");
        std::ifstream in(*options.stdout_path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), platform_text(c.out));
    }
}

} // namespace
} // namespace fdswave::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Wine maps file names through the locale's character set: UTF-8, as the
    // tests write them.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // Wine's own diagnostics would mix with the program's error stream.
    ::setenv("WINEDEBUG", "-all", 1);
    auto& s = fdswave::test::settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = arg.substr(arg.find('=') + 1);
        if (arg.rfind("--exe=", 0) == 0) {
            // Absolute, since some cases run the program from another folder.
            s.exe = std::filesystem::absolute(value).string();
        } else if (arg.rfind("--runner=", 0) == 0) {
            s.runner = value;
        } else if (arg.rfind("--target=", 0) == 0) {
            s.target = value;
        } else if (arg.rfind("--inject=", 0) == 0) {
            s.inject = value;
        } else if (arg.rfind("--examples=", 0) == 0) {
            s.examples = value;
        } else if (arg == "--sanitized") {
            s.sanitized = true;
        } else if (arg == "--32-bit") {
            s.bits_32 = true;
        } else {
            (void)std::fprintf(stderr, "unknown option: %s\n", argv[i]);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
