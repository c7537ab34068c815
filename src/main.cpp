// fdswave: converts one cycle of a 16-bit mono PCM WAV file into a 64-entry,
// 6-bit wavetable for the Famicom Disk System's wave channel.
#include "driver.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <cstdio>

int fdswave::platform::program_main(const CommandLine& command_line) {
    // The converter's reports are part of its output.
    std::FILE* stream =
        open_named_input(command_line, {DEFAULT_PROGRAM_NAME, ReportDestination::standard_output});
    const WaveData wave = read_wave(stream);
    // A definition that did not reach its destination is no success.
    if (!print_text(wavetable_text(make_wavetable(wave)))) {
        report_unwritten("the wavetable");
        return 1;
    }
    return 0;
}
