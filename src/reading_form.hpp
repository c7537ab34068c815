// The reading's one form: everything the chart knows of a wave beyond its
// picture (the cycles, the pitch, the table's levels), as one line of JSON
// that the chart embeds in its image and the page asks the WebAssembly module
// for. Consumers read this and no human sentence or command line. MANUAL.md's
// chart section documents the keys.
#pragma once

#include "cycle_reading.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace fdswave {

// The form's version: a consumer refuses another.
inline constexpr int READING_FORM = 1;

// The nearest equal-tempered note of a frequency, A4 = 440 Hz.
struct Pitch {
    double hz = 0;    // 0: no pitch (no reading, or the rate unknown)
    std::string note; // "A3", "C#4"; empty when hz is 0
    int cents = 0;    // -50..50 from the note
};

// The pitch of a cycle of `period_exact` samples at `rate` samples a second,
// hz rounded to 2 decimals as the form prints it.
Pitch pitch_of(double period_exact, std::uint32_t rate);

// True when a file of this name (a base name, UTF-8) exists beside the file
// read. A front that cannot see the folder passes none.
using NameTaken = std::function<bool(const std::string& name)>;

// What the form says of a wave.
struct WaveFacts {
    std::uint32_t samples = 0;
    std::uint32_t rate = 0;
    CycleReading reading;
    Pitch pitch;
    int table_low = 0;
    int table_high = 0;
    std::uint32_t peak = 0;       // the largest absolute sample value, 0..32768
    std::uint32_t cycle_peak = 0; // the same of the cut cycle alone; 0 without a reading
    std::string name;             // the file's name in the lines, or its stand-in input.wav
    std::string cycle_name;       // the free name of the cut cycle; empty without a reading
    std::string full_name;        // the free name of the wave raised to full scale
    int steps_used() const { return table_high - table_low + 1; }
};

// The facts of the file `name` (its base name, UTF-8): the new files' names
// are the first that `taken` does not name.
WaveFacts wave_facts(const WaveData& wave, const Wavetable& table, std::uint32_t sample_rate,
                     std::string_view name = "input.wav", const NameTaken& taken = {});
// The same with the peak already known (the chart finds it as it draws).
WaveFacts wave_facts(const WaveData& wave, const Wavetable& table, std::uint32_t sample_rate,
                     std::uint32_t peak, std::string_view name, const NameTaken& taken);

// The largest absolute sample value of the wave, 0..32768.
std::uint32_t peak_of(const WaveData& wave);

// The form of the facts, one line without a line feed. Its strings escape
// " and \ as \" and \\, and &, <, > and control characters as \u00XX, so
// that the line holds no character that XML escapes.
std::string reading_json(const WaveFacts& facts);
std::string reading_json(const WaveData& wave, const Wavetable& table, std::uint32_t sample_rate,
                         std::string_view name = "input.wav", const NameTaken& taken = {});

// `value` with `decimals` (0 to 3) digits after a dot, rounded half away from
// zero: the same bytes in any locale.
std::string fixed_decimals(double value, int decimals);

// The sample rate in the format chunk of the WAV file `stream` (the walk
// already accepted it), read anew from its start; 0 when it cannot be read
// again (a pipe). The converter never reads it: only the chart says a pitch.
std::uint32_t header_sample_rate(std::FILE* stream);

} // namespace fdswave
