#include "wavetable.hpp"

#include "text_output.hpp"

#include <cfloat>

// The sampler's indices depend on every addition being rounded to single
// precision; x87 extended-precision evaluation would change the output.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "float arithmetic must evaluate in single precision (use SSE math, e.g. -mfpmath=sse)"
#endif

namespace fdswave {

namespace {

struct FormatRow {
    unsigned key; // the format's id
    const char* text;
};

// Searched from the top; the TABLE_END row ends the table.
// clang-format off
constexpr FormatRow format_table[] = {
    {FORMAT_WAVETABLE,
     "@FM00 = { %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u\n"
     "          %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u\n"
     "          %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u\n"
     "          %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u %02u }\n"},
    {TABLE_END, ""},
};
// clang-format on

} // namespace

SampleIndices sample_indices(std::uint32_t sample_count) {
    SampleIndices indices{};
    const float step = static_cast<float>(sample_count) * 0.015625f; // exact scaling by 1/64
    float position = 0.0f;
    for (auto& index : indices) {
        index = static_cast<std::uint32_t>(position);
        position += step;
    }
    return indices;
}

std::uint8_t quantise(std::int16_t sample) {
    // The top six bits of a 16-bit sample: 65536 / 64 = 1024 values an entry,
    // moved up by 32 so that the zero line sits in the middle of 0..63.
    constexpr std::int32_t QUANT_DIVISOR = 1024;
    constexpr std::int32_t QUANT_OFFSET = 32;
    // Floor division: negative samples round toward minus infinity.
    std::int32_t quotient = sample / QUANT_DIVISOR;
    if (sample % QUANT_DIVISOR != 0 && sample < 0) {
        --quotient;
    }
    return static_cast<std::uint8_t>(quotient + QUANT_OFFSET);
}

Wavetable make_wavetable(const WaveData& wave) {
    Wavetable wavetable{};
    const SampleIndices indices = sample_indices(wave.sample_count);
    for (unsigned i = 0; i < WAVE_STEPS; ++i) {
        wavetable[i] = quantise(wave.sample_store[indices[i]]);
    }
    return wavetable;
}

std::string wavetable_text(const Wavetable& wavetable) {
    std::array<std::uint32_t, WAVE_STEPS> values{};
    for (unsigned i = 0; i < WAVE_STEPS; ++i) {
        values[i] = wavetable[i];
    }
    return format_text(find_row(format_table, FORMAT_WAVETABLE).text, {}, values.data(),
                       values.size());
}

} // namespace fdswave
