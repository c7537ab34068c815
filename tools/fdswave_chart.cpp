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
#include "platform.hpp"
#include "wave_chart.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checkpoints of the converter's driver, which this command shares.
enum : unsigned { LINE_ARGC = 48, LINE_OPEN = 54 };

} // namespace

int fdswave::platform::program_main(const CommandLine& command_line) {
    set_report_destination(ReportDestination::standard_error);
    const char* program_path =
        !command_line.program_path.empty() ? command_line.program_path.c_str() : "fdswave-chart";
    check(CHECK_ARGC, command_line.count, address_value(program_path), LINE_ARGC);
    file_label = base_name(command_line.input.utf8);
    std::FILE* stream = open_input(command_line.input);
    check(CHECK_OPENED, address_value(stream), 0, LINE_OPEN);
    (void)std::fseek(stream, 0, SEEK_SET); // the walk checks every step
    const WaveData wave = read_wave(stream);
    const std::string svg = wave_chart_svg(wave, make_wavetable(wave), file_label);

    // The image is the same bytes on every platform: no CR before each LF.
    if (!write_standard_output_binary(svg)) {
        const int error = errno;
        (void)write_standard_error(
            std::string("fdswave-chart: cannot write the chart to standard output: ") +
            std::strerror(error) + "\n");
        return 1;
    }
    return 0;
}
