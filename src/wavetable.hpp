// Wavetable: 64 evenly spaced samples reduced to 6 bits, and their text.
#pragma once

#include "wave_input.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace fdswave {

inline constexpr unsigned WAVE_STEPS = 64; // entries of the table
inline constexpr unsigned WAVE_BITS = 6;   // bits of an entry

using Wavetable = std::array<std::uint8_t, WAVE_STEPS>;
using SampleIndices = std::array<std::uint32_t, WAVE_STEPS>;

// Ids of the output templates.
enum : unsigned { FORMAT_WAVETABLE = 0 };

// The sample index each entry is taken from, for a store of `sample_count`
// samples (at least 1). The position advances by single-precision additions,
// so for very long inputs an index can differ from i * count / 64.
SampleIndices sample_indices(std::uint32_t sample_count);

// The top six bits of a 16-bit sample as offset binary: 0..63, zero line at 32.
std::uint8_t quantise(std::int16_t sample);

// The 64 entries for the loaded samples.
Wavetable make_wavetable(const WaveData& wave);

// The "@FM00" definition text of the table, four lines.
std::string wavetable_text(const Wavetable& wavetable);

} // namespace fdswave
