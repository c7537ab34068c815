// The cycle maker on notes of known harmonics, made here: the levels it reads
// and the table it makes, the steps it uses, the samples at the centres of
// their steps and taken one for one by the converter, no harmonic above the
// 31st, the file it writes, and the same bytes on every machine.
#include "cycle_maker.hpp"
#include "cycle_reading.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include "wave_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace fdswave {
namespace {

using test::wave_of;

constexpr double PI = 3.14159265358979323846;

struct Partial {
    unsigned harmonic;
    double db; // below full scale's half
};

// `seconds` of a note of `period` samples whose harmonics are `partials`,
// with noise of `noise` (of full scale), a vibrato of `vibrato_cents` at 5 Hz
// and a second voice `beat_cents` above the first (a chorus), at 44100.
struct NoteShape {
    double period = 100.25;
    std::vector<Partial> partials;
    double noise = 0;
    double vibrato_cents = 0;
    double beat_cents = 0;
    double seconds = 1;
};

std::vector<std::int16_t> note_of(const NoteShape& shape) {
    const auto count = static_cast<std::uint32_t>(shape.seconds * 44100);
    std::vector<std::int16_t> out(count);
    double phase = 0;
    double other = 0.3; // the second voice starts elsewhere
    std::uint32_t state = 12345;
    const double voices = shape.beat_cents != 0 ? 2 : 1;
    for (std::uint32_t k = 0; k < count; ++k) {
        double value = 0;
        for (const Partial& p : shape.partials) {
            const double level = 8000 * std::pow(10, p.db / 20) / voices;
            value += level * std::sin(p.harmonic * phase);
            if (shape.beat_cents != 0) {
                value += level * std::sin(p.harmonic * other);
            }
        }
        state = state * 1664525u + 1013904223u;
        value += shape.noise * 32767 * ((state >> 8) / double(1 << 23) - 1);
        out[k] = static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
        const double bend =
            std::pow(2, shape.vibrato_cents / 1200 * std::sin(2 * PI * 5 * k / 44100));
        phase += 2 * PI / shape.period * bend;
        other += 2 * PI / shape.period * bend * std::pow(2, shape.beat_cents / 1200);
    }
    return out;
}

MadeCycle made_of(const std::vector<std::int16_t>& samples) {
    const WaveData wave = wave_of(samples);
    return make_cycle(wave, read_cycles(wave));
}

// The table's harmonics above -30 dB against the note's, as made.
void expect_levels(const NoteShape& shape, double largest_db) {
    const MadeCycle cycle = made_of(note_of(shape));
    ASSERT_TRUE(cycle.made);
    double loudest = -1000;
    for (const Partial& p : shape.partials) {
        loudest = std::max(loudest, p.db);
    }
    for (unsigned h = 1; h <= TABLE_HARMONICS; ++h) {
        const auto given = std::find_if(shape.partials.begin(), shape.partials.end(),
                                        [h](const Partial& p) { return p.harmonic == h; });
        const double want = given != shape.partials.end() ? given->db - loudest : SILENT_DB;
        if (want > -30) {
            EXPECT_NEAR(cycle.note[h - 1], want, 0.5) << "the note's harmonic " << h;
            EXPECT_NEAR(cycle.table[h - 1], want, largest_db) << "the table's harmonic " << h;
        } else {
            EXPECT_LT(cycle.note[h - 1], -30) << "the note's harmonic " << h;
            EXPECT_LT(cycle.table[h - 1], -24) << "the table's harmonic " << h;
        }
    }
}

const std::vector<Partial> bright = {{1, 0},   {2, -4},  {3, -9},   {4, -12},  {5, -20},
                                     {7, -25}, {9, -18}, {12, -28}, {20, -22}, {31, -26}};

TEST(CycleMaker, HoldsTheNotesHarmonicsAtTheirLevels) {
    const NoteShape plain{100.25, bright};
    expect_levels(plain, 1.5);
}

TEST(CycleMaker, HoldsThemThroughNoise) {
    const NoteShape noisy{100.25, bright, 0.002};
    expect_levels(noisy, 1.5);
}

TEST(CycleMaker, HoldsThemThroughAVibrato) {
    const NoteShape bent{200.4, {{1, 0}, {2, -6}, {3, -10}, {5, -15}, {8, -20}}, 0, 20, 0, 1.5};
    expect_levels(bent, 1.5);
}

// Two voices a few cents apart beat: one cycle of them is one moment of the
// beat, but their mean power is the note's.
TEST(CycleMaker, HoldsThemThroughAChorusThatBeats) {
    const NoteShape chorus{150.3, {{1, 0}, {2, -5}, {3, -8}, {4, -14}, {6, -18}}, 0, 0, 7, 2};
    expect_levels(chorus, 1.5);
}

// A cut of 64 samples from a note with a partial above the 31st folds it
// back into the table; the made cycle leaves it out.
TEST(CycleMaker, LeavesOutEveryHarmonicAboveThe31st) {
    const NoteShape high{300.2, {{1, 0}, {40, -3}}};
    const MadeCycle cycle = made_of(note_of(high));
    ASSERT_TRUE(cycle.made);
    for (unsigned h = 2; h <= TABLE_HARMONICS; ++h) {
        EXPECT_LT(cycle.table[h - 1], -30) << "harmonic " << h;
    }
}

TEST(CycleMaker, SpansEveryStepAndPutsEachSampleAtItsCentre) {
    const NoteShape quiet{100.25, {{1, -30}, {2, -36}}}; // peak about 300 of 32768
    const MadeCycle cycle = made_of(note_of(quiet));
    ASSERT_TRUE(cycle.made);
    EXPECT_EQ(*std::min_element(cycle.levels.begin(), cycle.levels.end()), 0);
    EXPECT_EQ(*std::max_element(cycle.levels.begin(), cycle.levels.end()), 63);
    for (std::size_t n = 0; n < WAVE_STEPS; ++n) {
        EXPECT_EQ(cycle.samples[n], (cycle.levels[n] - 32) * 1024 + 512) << "sample " << n;
    }
}

// The converter's picks of a 64-sample file are each sample, so the table it
// makes of the file is the made levels.
TEST(CycleMaker, TheConverterTakesTheFileOneForOne) {
    const SampleIndices indices = sample_indices(WAVE_STEPS);
    for (std::uint32_t i = 0; i < WAVE_STEPS; ++i) {
        EXPECT_EQ(indices[i], i);
    }
    const NoteShape plain{100.25, bright};
    const MadeCycle cycle = made_of(note_of(plain));
    ASSERT_TRUE(cycle.made);
    const std::string bytes = cycle_wav_file(cycle, 28160);
    ASSERT_EQ(bytes.size(), 44u + 128u);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::rewind(file);
    const WaveData read = read_wave(file);
    (void)std::fclose(file);
    EXPECT_EQ(read.sample_count, WAVE_STEPS);
    EXPECT_EQ(make_wavetable(read), cycle.levels);
    // The rate in the header: 28160 samples a second.
    EXPECT_EQ(bytes.substr(24, 4), std::string("\x00\x6e\x00\x00", 4));
}

TEST(CycleMaker, PlaysAtTheNotesPitch) {
    CycleReading reading;
    reading.cycles = 440;
    reading.period_exact = 100.2272727; // 440 Hz at 44100
    EXPECT_EQ(cycle_rate(reading, 44100), 28160u);
    EXPECT_EQ(cycle_rate(reading, 0), 0u);
}

TEST(CycleMaker, MakesNothingOfWhatHasNoCycles) {
    EXPECT_FALSE(made_of(std::vector<std::int16_t>(44100, 0)).made);
    // One cycle: the file is the wave.
    const NoteShape one{100.25, {{1, 0}, {3, -10}}, 0, 0, 0, 100.25 / 44100};
    EXPECT_FALSE(made_of(note_of(one)).made);
}

TEST(CycleMaker, Decibels) {
    EXPECT_NEAR(decibels(0.001), -30, 1e-12);
    EXPECT_NEAR(decibels(2), 3.0102999566398, 1e-12);
    EXPECT_NEAR(decibels(1e-7), -70, 1e-12);
    EXPECT_EQ(decibels(1), 0);
    EXPECT_EQ(decibels(0), SILENT_DB);
}

// The made levels of a note made of whole numbers only (a saw of 100.25
// samples and a noise), so that the input is the same on every machine: the
// output is too, byte for byte (the maker uses no function of the system's
// maths library whose last bits differ).
TEST(CycleMaker, TheSameLevelsOnEveryMachine) {
    std::vector<std::int16_t> samples(44100);
    std::uint32_t state = 777;
    for (std::uint32_t k = 0; k < samples.size(); ++k) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t saw = (k * 4u * 65536u / 401u) % 65536u; // period 100.25
        samples[k] = static_cast<std::int16_t>(static_cast<std::int32_t>(saw / 2) - 16384 +
                                               static_cast<std::int32_t>(state >> 24) - 128);
    }
    const MadeCycle cycle = made_of(samples);
    ASSERT_TRUE(cycle.made);
    const Wavetable expected = {44, 46, 46, 48, 48, 49, 49, 51, 51, 53, 52, 55, 53, 58, 53, 63,
                                31, 0,  10, 5,  10, 8,  11, 10, 12, 12, 14, 13, 15, 15, 17, 17,
                                18, 19, 20, 20, 22, 22, 23, 24, 25, 26, 27, 27, 28, 29, 30, 31,
                                31, 32, 33, 34, 35, 36, 36, 37, 38, 39, 40, 41, 41, 43, 43, 44};
    EXPECT_EQ(cycle.levels, expected);
}

} // namespace
} // namespace fdswave
