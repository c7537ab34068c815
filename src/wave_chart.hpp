// The chart of a wave: its samples as a line and the 64 table entries made of
// them as steps, on one pair of axes, as an SVG image. The text depends on
// nothing but its inputs: the same bytes on every platform and in any locale.
#pragma once

#include "wave_input.hpp"
#include "wavetable.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace fdswave {

// How plainly a wave repeats. The converter takes 64 samples across the whole
// file, so a file of many cycles gives a table of all of them squeezed
// together; the chart says so where it can tell.
struct CycleReading {
    std::uint32_t cycles = 0; // about this many cycles; 0: no plain repetition found
    std::uint32_t period = 0; // samples of one cycle, rounded
    std::uint32_t start = 0;  // a sample where a cycle starts (rising through the mean)
};

// Reads the cycles of `wave`: rising crossings of its mean (with a margin, so
// that small ripples do not count) at a steady spacing. One cycle, two or
// white noise give no reading.
CycleReading read_cycles(const WaveData& wave);

// The SVG image of `wave` and its `table`; `name` (the file's name, UTF-8)
// titles it.
std::string wave_chart_svg(const WaveData& wave, const Wavetable& table, std::string_view name);

} // namespace fdswave
