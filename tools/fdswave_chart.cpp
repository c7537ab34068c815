// fdswave-chart: draws one WAV file as the converter reads it, its samples and
// the 64 table entries made of them, as an SVG image on standard output.
//
//   fdswave-chart WAVE.wav > WAVE.svg
//
// It reads the file through the converter's own steps, so it refuses what the
// converter refuses, at the same checkpoint. A refusal writes nothing on
// standard output, so a saved chart is never a report: the report goes to
// standard error and the status is 1.
#include "check.hpp"
#include "wave_chart.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define FDSWAVE_DUP _dup
#define FDSWAVE_DUP2 _dup2
#define FDSWAVE_CLOSE _close
#define FDSWAVE_FILENO _fileno
#else
#include <unistd.h>
#define FDSWAVE_DUP dup
#define FDSWAVE_DUP2 dup2
#define FDSWAVE_CLOSE close
#define FDSWAVE_FILENO fileno
#endif

namespace {

// Checkpoints of the converter's driver, which this command shares.
enum : unsigned { LINE_ARGC = 48, LINE_OPEN = 54 };

} // namespace

int main(int argc, char** argv) {
    using namespace fdswave;
#ifdef SIGPIPE
    // A reader that went away is a failed write, reported as such.
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef _WIN32
    // The image is the same bytes on every platform: no CR before each LF.
    (void)_setmode(_fileno(stdout), _O_BINARY);
#endif
    // While the file is read, whatever `check` reports goes to standard error.
    (void)std::fflush(stdout);
    const int saved_stdout = FDSWAVE_DUP(FDSWAVE_FILENO(stdout));
    (void)FDSWAVE_DUP2(FDSWAVE_FILENO(stderr), FDSWAVE_FILENO(stdout));

    const char* program =
        argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "fdswave-chart";
    check(CHECK_ARGC, static_cast<std::uintptr_t>(argc < 0 ? 0 : argc), word(program), LINE_ARGC);
    file_label = base_name(argv[1]);
    std::FILE* stream = open_input(argv[1]);
    check(CHECK_OPENED, word(stream), 0, LINE_OPEN);
    (void)std::fseek(stream, 0, SEEK_SET);
    const WaveData wave = read_wave(stream);
    const std::string svg = wave_chart_svg(wave, make_wavetable(wave), file_label);

    (void)std::fflush(stdout);
    (void)FDSWAVE_DUP2(saved_stdout, FDSWAVE_FILENO(stdout));
    (void)FDSWAVE_CLOSE(saved_stdout);
    if (std::fwrite(svg.data(), 1, svg.size(), stdout) != svg.size() || std::fflush(stdout) != 0) {
        (void)std::fprintf(stderr, "fdswave-chart: the chart could not be written\n");
        return 1;
    }
    return 0;
}
