// The cycle maker: one cycle of 64 samples made from the whole steady part of
// a note, not cut out of one moment of it. A note's cycles are not all alike
// (chorus and layered samples beat, breath and bow add noise, vibrato bends
// it, a struck note decays), and a cut of one cycle is a whole number of
// samples long, which the converter then takes 64 of without filtering, so
// that partials above the 31st fold back. The made cycle instead holds each
// of the note's harmonics 1 to 31 at its RMS level over the steady part, and
// nothing above the 31st.
//
// Each of the 64 samples is the centre of one of the converter's 6-bit steps,
// and the cycle spans all 64 of them (an offset is free: the channel's output
// is AC-coupled). A file of exactly 64 samples is taken by the converter one
// for one, so its table is the made levels exactly.
#pragma once

#include "cycle_reading.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace fdswave {

// The harmonics a table of 64 entries holds below its own half rate.
inline constexpr unsigned TABLE_HARMONICS = 31;

// Harmonic levels in dB, relative to the loudest of them (which is 0); a
// harmonic that is not there is at SILENT_DB.
using HarmonicLevels = std::array<double, TABLE_HARMONICS>;
inline constexpr double SILENT_DB = -120;

struct MadeCycle {
    bool made = false;  // false: the wave has no reading, so no cycle is made of it
    Wavetable levels{}; // the 64 steps, 0..63, spanning all of them
    std::array<std::int16_t, WAVE_STEPS> samples{}; // each at the centre of its step
    HarmonicLevels note{};                          // the note's harmonics over its steady part
    HarmonicLevels table{};                         // the made table's own
};

// The cycle made of `wave`, whose cycles `reading` has read (read_cycles, at
// the file's rate: its steady part is where the levels are read); not made
// when the reading found none.
MadeCycle make_cycle(const WaveData& wave, const CycleReading& reading);

// The harmonics 1..31 of a table of 64 entries.
HarmonicLevels table_harmonics(const Wavetable& table);

// The sample rate at which the 64 samples, looped, sound at the note's pitch:
// 64 times the note's frequency, rounded; 0 when the rate is unknown.
std::uint32_t cycle_rate(const CycleReading& reading, std::uint32_t sample_rate);

// The bytes of a 16-bit mono PCM WAV file of the made samples at `rate`
// samples a second.
std::string cycle_wav_file(const MadeCycle& cycle, std::uint32_t rate);

// 10 log10 of `power_ratio` (> 0), the same bits on every machine; SILENT_DB
// for 0 and below it.
double decibels(double power_ratio);

} // namespace fdswave
