// The cycle reading: how long one cycle of a wave lasts and where one can be
// cut out. The converter takes 64 samples across the whole file, so a file of
// many cycles gives a table of all of them squeezed together; the chart (and
// what shows its reading) says so, and how to cut one cycle.
//
// The period comes from the wave's likeness to itself one lag later (the
// cumulative-mean-normalised difference of pitch trackers: the first lag whose
// difference dips under a threshold, then the bottom of that dip), refined
// below one sample by a parabola through the dip and again at multiples of the
// period. Harmonics, even an octave nearly as loud as the note, and cycles that
// cross their mean many times do not fool it; a DC offset does not matter.
//
// Where the reading looks: a bounded part of the file, so that a recording of
// any length costs the same. The attack of a plucked or struck sound is
// skipped: the reading starts one block of 1024 samples after the first block
// (of the first 256) whose range reaches 90 % of the loudest one's, and
// compares 2048 samples from there with the samples up to 2048 later
// (periods of 2 to 2048 samples), refining the period up to 16384 samples
// later; a shorter file is read whole. The cut starts at the steepest rising
// crossing of the window's mean in the first period from there, and is the
// period rounded to whole samples long.
//
// One cycle, noise, silence and a file of fewer than 32 samples give no
// reading. Two cycles (at least two whole periods, which the lags need) and
// three give a reading of two and three cycles. The count is the file's
// length divided by the period, so it includes any silence before or after
// the tone.
#pragma once

#include "wave_input.hpp"

#include <cstdint>

namespace fdswave {

struct CycleReading {
    std::uint32_t cycles = 0; // about this many cycles in the file; 0: no repetition found
    std::uint32_t period = 0; // one cycle's samples, rounded: the cut's length
    std::uint32_t start = 0;  // the cut's first sample: a rising crossing of the mean
    double period_exact = 0;  // one cycle's samples, below one sample
    double waver_cents = 0;   // how far the windows' periods disagree; 0: read on one window
};

// Reads the cycles of `wave`.
CycleReading read_cycles(const WaveData& wave);

} // namespace fdswave
