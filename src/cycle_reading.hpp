// The cycle reading: how long one cycle of a wave lasts and where one can be
// cut out. The converter takes 64 samples across the whole file, so a file of
// many cycles gives a table of all of them squeezed together; the chart (and
// what shows its reading) says so, and how to cut one cycle.
//
// The period comes from the wave's likeness to itself one lag later (the
// normalised difference of pitch trackers), for every lag from 2 samples to
// the period of a note below the piano's lowest A (2,048 samples up to 54
// kHz, 7,246 at 192 kHz), in windows spread over the steady part of the sound: after its
// attack (where a struck or plucked note's pitch still settles) and before it
// has faded, wherever in the file it starts. In each window the first dip
// wins unless a later one, at a multiple, dips far deeper: the wave's own
// repeat, so that a loud partial does not halve or third it. Samples are
// summed in pairs first, which silences a buzz at half the sample rate. The
// period is the mean of the windows that agree with most of them, each
// refined below one sample by a parabola through its dip and again at
// multiples of the period; how far they disagree is the waver. The cut starts
// at the steepest rising crossing of the mean in the steadiest of the loud
// windows, and is the period, rounded to whole samples, long.
//
// One cycle, noise, silence, sounds that do not repeat and a file of fewer
// than 32 samples give no reading. Two cycles (at least two whole periods,
// which the lags need) and three give a reading of two and three cycles. The
// count is the file's length divided by the period, so it includes any
// silence before or after the tone.
//
// cycle_reading_steps.hpp holds the steps one by one, with the values they
// go by and why.
#pragma once

#include "wave_input.hpp"

#include <cstdint>

namespace fdswave {

struct CycleReading {
    std::uint32_t cycles = 0; // about this many cycles in the file; 0: no repetition found
    std::uint32_t period = 0; // one cycle's samples (period_exact), rounded: the cut's length
    std::uint32_t start = 0;  // the cut's first sample: a rising crossing of the mean
    double period_exact = 0;  // one cycle's samples, below one sample
    double waver_cents = 0;   // how far the windows' periods disagree; 0: read on one window
    // 0: a note (or no reading). 2 to 4: a chord of that many notes whose
    // common period is `period_exact` (a major triad's is two octaves below
    // its root), to be named as a chord, not as a note down there.
    std::uint32_t chord_notes = 0;
    // The steady part the windows were placed in, [steady_first, steady_end):
    // from the first window's start to the last one's end. The made cycle's
    // levels are read there, without finding it again.
    std::uint32_t steady_first = 0;
    std::uint32_t steady_end = 0;
};

// Reads the cycles of `wave`, of `sample_rate` samples a second: the rate
// sets the longest period read, that of a note below the piano's lowest A
// (27.5 Hz) at every rate, and how long the reading's steps last.
CycleReading read_cycles(const WaveData& wave, std::uint32_t sample_rate);

// The same at 44,100 samples a second.
CycleReading read_cycles(const WaveData& wave);

} // namespace fdswave
