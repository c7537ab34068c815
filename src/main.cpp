// fdswave: converts one cycle of a 16-bit mono PCM WAV file into a 64-entry,
// 6-bit wavetable for the Famicom Disk System's wave channel.
#include "check.hpp"
#include "platform.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <cstdint>
#include <cstdio>

namespace {

// Checkpoints of the driver.
enum : unsigned { LINE_ARGC = 48, LINE_OPEN = 54 };

} // namespace

int fdswave::platform::program_main(const CommandLine& command_line) {
    // An empty word 0 (a process started with no arguments) shows the default name.
    const char* program_path = !command_line.program_path.empty()
                                   ? command_line.program_path.c_str()
                                   : DEFAULT_PROGRAM_NAME;
    check(CHECK_ARGC, command_line.count, address_value(program_path), LINE_ARGC);
    // UTF-8 has no byte of '/' or '\' inside a character, so the cut splits none.
    file_label = base_name(command_line.input.utf8);
    std::FILE* stream = open_input(command_line.input);
    check(CHECK_OPENED, address_value(stream), 0, LINE_OPEN);
    (void)std::fseek(stream, 0, SEEK_SET); // its result does not matter: the walk checks every step

    const WaveData wave = read_wave(stream);
    // A definition that did not reach its destination is no success.
    if (!print_text(wavetable_text(make_wavetable(wave)))) {
        report_unwritten("the wavetable");
        return 1;
    }
    return 0;
}
