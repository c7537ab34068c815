/*
 * Checks the way from loaded samples to the printed table, step by step and joined. sample_indices
 * picks a sample position for each of the 64 entries, quantise brings a 16-bit sample down to 0 to
 * 63, and make_wavetable is run on whole waves from wave_of. wavetable_text gets tables filled by
 * hand, so its layout is tested apart from the sampling.
 */
#include "wavetable.hpp"

#include "wave_data.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace fdswave {
namespace {

using test::wave_of;

// The exact positions, i * count / 64 rounded down, to compare the running sum with.
SampleIndices closed_form(std::uint32_t count) {
    SampleIndices indices{};
    for (std::uint32_t i = 0; i < WAVE_STEPS; ++i) {
        indices[i] = static_cast<std::uint32_t>(std::uint64_t{i} * count / 64);
    }
    return indices;
}

TEST(SampleIndices, SmallCounts) {
    const SampleIndices one = sample_indices(1);
    const SampleIndices thirty_two = sample_indices(32);
    const SampleIndices sixty_four = sample_indices(64);
    const SampleIndices hundred = sample_indices(100);
    for (std::uint32_t i = 0; i < WAVE_STEPS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(one[i], 0u);
        EXPECT_EQ(thirty_two[i], i / 2);
        EXPECT_EQ(sixty_four[i], i);
        EXPECT_EQ(hundred[i], static_cast<std::uint32_t>(1.5625 * i));
    }
    EXPECT_EQ(hundred[63], 98u);
}

TEST(SampleIndices, FollowTheSinglePrecisionRunningSum) {
    // 266368 / 64 is exactly 4162, so the sum has no fraction to round.
    EXPECT_EQ(sample_indices(266368), closed_form(266368));

    SampleIndices expected = closed_form(266369);
    EXPECT_EQ(expected[63], 262206u);
    // The exact value is 262206.984375, but above 262144 a float moves in steps of 1/32. The last
    // addition is a tie and rounds to the even neighbour, 262207.
    expected[63] = 262207;
    EXPECT_EQ(sample_indices(266369), expected);

    const SampleIndices indices = sample_indices(294357);
    // Here rounding goes the other way: from entry 57 on each sum loses 1/64, so entry 61 is
    // 280558.9375 instead of 280559.015625.
    EXPECT_EQ(indices[61], 280558u);
    EXPECT_EQ(closed_form(294357)[61], 280559u);
}

TEST(SampleIndices, NeverReachTheEnd) {
    for (const std::uint32_t count : {1u, 63u, 65u, 1000003u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(count);
        const SampleIndices indices = sample_indices(count);
        for (const std::uint32_t index : indices) {
            EXPECT_LT(index, count);
        }
    }
}

// Each entry covers 1024 sample values: -31744 is 1024 above the lowest, hence 1, and -31745 still
// gives 0.
TEST(Quantise, BoundariesOfSixBits) {
    const struct {
        std::int16_t sample;
        unsigned entry;
    } cases[] = {
        {-32768, 0}, {-31745, 0}, {-31744, 1}, {-1025, 30}, {-1024, 31}, {-1, 31},
        {0, 32},     {1023, 32},  {1024, 33},  {31743, 62}, {31744, 63}, {32767, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(quantise(c.sample), c.entry);
    }
}

TEST(MakeWavetable, SquareAndRamp) {
    std::vector<std::int16_t> square(64, 32767);
    std::fill(square.begin() + 32, square.end(), -32768);
    // With 64 samples the step is 1, so entry i comes from sample i.
    const Wavetable table = make_wavetable(wave_of(square));
    for (unsigned i = 0; i < WAVE_STEPS; ++i) {
        EXPECT_EQ(table[i], i < 32 ? 63 : 0) << i;
    }

    std::vector<std::int16_t> ramp;
    ramp.reserve(64);
    for (int i = 0; i < 64; ++i) {
        ramp.push_back(static_cast<std::int16_t>(-32768 + 1024 * i));
    }
    const Wavetable ramp_table = make_wavetable(wave_of(ramp));
    for (unsigned i = 0; i < WAVE_STEPS; ++i) {
        EXPECT_EQ(ramp_table[i], i) << i;
    }
}

TEST(WavetableText, FourLinesOfSixteenTwoDigitEntries) {
    Wavetable flat{};
    flat.fill(32);
    Wavetable ramp{};
    for (unsigned i = 0; i < WAVE_STEPS; ++i) {
        ramp[i] = static_cast<std::uint8_t>(i);
    }
    // Later rows are indented by ten spaces, the width of the text before the first entry.
    const std::string row = "32 32 32 32 32 32 32 32 32 32 32 32 32 32 32 32";
    const struct {
        const char* name;
        Wavetable table;
        std::string text;
    } cases[] = {
        {"all 32", flat,
         "@FM00 = { " + row + "\n          " + row + "\n          " + row + "\n          " + row +
             " }\n"},
        {"ramp 0 to 63", ramp,
         "@FM00 = { 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15\n"
         "          16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31\n"
         "          32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47\n"
         "          48 49 50 51 52 53 54 55 56 57 58 59 60 61 62 63 }\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wavetable_text(c.table), c.text);
    }
}

} // namespace
} // namespace fdswave
