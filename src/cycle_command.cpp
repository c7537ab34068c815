/*
 * Turns a recorded note into a WAV file of a single cycle. The note is read and its cycle worked
 * out in memory before the output is created, so a note without a usable cycle leaves no new file
 * behind. Failures found here become one line on standard error and status 1.
 */
#include "cycle_command.hpp"

#include "cycle_maker.hpp"
#include "driver.hpp"
#include "reading_form.hpp"
#include "wave_input.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace fdswave {

namespace {

// Where the note's rate cannot be read again (it always can from a named
// file), the cycle plays at A4.
constexpr std::uint32_t A4_CYCLE_RATE = 64 * 440;

int refuse(const std::string& why) {
    (void)platform::write_standard_error("fdswave-chart: " + why + "\n");
    return 1;
}

} // namespace

int cycle_command(const platform::CommandLine& command_line) {
    if (command_line.words.size() != 3) {
        return refuse("usage: fdswave-chart --cycle NOTE.wav CYCLE.wav");
    }
    const platform::Name& output = command_line.words[2];
    // The note is read as the chart reads it: the converter's refusals, on
    // standard error.
    platform::CommandLine note = command_line;
    // Two is the least count that CHECK_ARGC accepts.
    note.count = 2;
    note.input = command_line.words[1];
    std::FILE* stream =
        open_named_input(note, {"fdswave-chart", ReportDestination::standard_error});
    const WaveData wave = read_wave(stream);
    const std::uint32_t note_rate = header_sample_rate(stream);
    const CycleReading reading = read_cycles(wave, note_rate);
    const MadeCycle cycle = make_cycle(wave, reading);
    if (!cycle.made) {
        return refuse(note.input.utf8 + " holds no cycle that repeats, so none is made of it; " +
                      "a file of one cycle is the wave as it stands: convert it as it is");
    }
    const std::uint32_t rate = cycle_rate(reading, note_rate);
    (void)std::fclose(stream);
    std::FILE* made = platform::create_output(output);
    if (made == nullptr) {
        const int error = errno;
        return refuse(error == EEXIST ? output.utf8 + " is already there and is never replaced: " +
                                            "name a new file"
                                      : "cannot make " + output.utf8 + ": " + std::strerror(error));
    }
    // A note at 44100 Hz with a period of 100 samples gives 64 * 44100 / 100 = 28224; an unknown
    // rate arrives as 0 and becomes 64 * 440 = 28160.
    const std::string bytes = cycle_wav_file(cycle, rate != 0 ? rate : A4_CYCLE_RATE);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), made) == bytes.size();
    const int error = errno;
    // Bytes may wait in the stream's buffer until fclose, so its result counts too, and it is
    // called first so that a short write still closes the stream. A partial file left behind would
    // block the next try under that name.
    if (std::fclose(made) != 0 || !written) {
        (void)platform::remove_output(output);
        return refuse("cannot write " + output.utf8 + ": " + std::strerror(error));
    }
    return 0;
}

} // namespace fdswave
