// Loaded samples for the tests of what is made of them, without a file: the
// store as the WAV input fills it (16-bit little-endian).
#pragma once

#include "wave_input.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fdswave::test {

inline WaveData wave_of(const std::vector<std::int16_t>& samples) {
    WaveData wave;
    wave.bits_per_sample = 16;
    wave.sample_count = static_cast<std::uint32_t>(samples.size());
    wave.sample_store = SampleStore::obtain(wave.sample_count);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const auto bits = static_cast<std::uint16_t>(samples[k]);
        wave.sample_store.data()[2 * k] = static_cast<unsigned char>(bits & 0xFF);
        wave.sample_store.data()[2 * k + 1] = static_cast<unsigned char>(bits >> 8);
    }
    return wave;
}

} // namespace fdswave::test
