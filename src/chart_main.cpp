// fdswave-chart: draws one WAV file as the converter reads it, its samples and
// the 64 table entries made of them, as an SVG image on standard output.
//
//   fdswave-chart WAVE.wav > WAVE.svg
//
//   fdswave-chart --cycle NOTE.wav CYCLE.wav
//
// makes one cycle of the note into a new file instead (cycle_command.hpp).
//
// It reads the file through the converter's own steps, so it refuses what the
// converter refuses, at the same checkpoint. A refusal writes nothing on
// standard output, so a saved chart is never a report: the report goes to
// standard error and the status is 1.
#include "cycle_command.hpp"
#include "driver.hpp"
#include "reading_form.hpp"
#include "wave_chart.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Whether a file of the base name `name` is there beside the file `path`: one
// that opens. The folder is the path up to its last slash or backslash, as the
// file's own name is the rest.
bool beside(const std::string& path, const std::string& name) {
    const std::string_view own = fdswave::base_name(path);
    const fdswave::platform::Name candidate{path.substr(0, path.size() - own.size()) + name};
    std::FILE* found = fdswave::platform::open_input(candidate);
    if (found == nullptr) {
        return false; // none, or one that cannot be read: the line's --no-clobber still keeps it
    }
    (void)std::fclose(found);
    return true;
}

} // namespace

int fdswave::platform::program_main(const CommandLine& command_line) {
    if (!command_line.words.empty() && command_line.words[0].utf8 == CYCLE_OPTION) {
        return cycle_command(command_line);
    }
    std::FILE* stream =
        open_named_input(command_line, {"fdswave-chart", ReportDestination::standard_error});
    const WaveData wave = read_wave(stream);
    const std::string& path = command_line.input.utf8;
    const std::string svg =
        wave_chart_svg(wave, make_wavetable(wave), file_label, header_sample_rate(stream),
                       command_shell() == CommandShell::cmd ? Shell::cmd : Shell::posix,
                       [&path](const std::string& name) { return beside(path, name); });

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
