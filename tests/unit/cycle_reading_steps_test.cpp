// The cycle reading's steps one by one (cycle_reading_steps.hpp), each on
// what it promises: where the sound comes up and still sounds, wherever in
// the file it starts; which dip wins; which windows agree; which window is
// the steadiest and how much the agreeing ones waver; the cut's level. Each
// step's test has a read_cycles case beside it that shows the step at work
// on a whole sound, so that a step left out of read_cycles fails too.
#include "cycle_reading.hpp"
#include "cycle_reading_steps.hpp"

#include "wave_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fdswave {
namespace {

using namespace cycle_steps;
using test::wave_of;

constexpr double PI = 3.14159265358979323846;
constexpr std::uint32_t RATE = 44100;
constexpr double LEVEL = 16000;

std::int16_t clamp16(double value) {
    const double rounded = std::round(value);
    return static_cast<std::int16_t>(rounded > 32767 ? 32767 : rounded < -32768 ? -32768 : rounded);
}

// A small generator of the same noise on every platform, -1 to 1.
struct Noise {
    std::uint32_t state = 12345;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / (1u << 23) - 1;
    }
};

// Appends `samples` of a sine of `period` samples at `level` (which may
// change along the way: `level_at(k)`) to `out`, its phase going on from
// `phase` (in cycles), which is left where the sine ends.
template <typename Level>
void append_sine(std::vector<std::int16_t>& out, double period, std::uint32_t samples,
                 double& phase, Level level_at) {
    for (std::uint32_t k = 0; k < samples; ++k) {
        out.push_back(clamp16(level_at(k) * std::sin(2 * PI * phase)));
        phase += 1 / period;
    }
}

void append_sine(std::vector<std::int16_t>& out, double period, std::uint32_t samples,
                 double& phase) {
    append_sine(out, period, samples, phase, [](std::uint32_t) { return LEVEL; });
}

// 1. Where the sound sounds.

TEST(CycleReadingSteps, WhereTheSoundComesUpAndFades) {
    // 1 s of silence, a sine that swells evenly from nothing over 1 s, holds
    // 1 s and fades evenly to nothing over 1 s: it has come up where it
    // reaches 0.9 of its level (1.9 s), and it still sounds until it falls
    // under 0.05 of it (3.95 s).
    std::vector<std::int16_t> samples(RATE, 0);
    double phase = 0;
    append_sine(samples, 100, RATE, phase, [](std::uint32_t k) { return LEVEL * k / RATE; });
    append_sine(samples, 100, RATE, phase);
    append_sine(samples, 100, RATE, phase,
                [](std::uint32_t k) { return LEVEL * (RATE - k) / RATE; });
    const WindowPlan plan = window_plan(static_cast<std::uint32_t>(samples.size()), RATE);
    const SoundingPart part = sounding_part(wave_of(samples), plan);
    const double came_up = 1.9 * RATE;
    EXPECT_NEAR(part.first_start, came_up + ATTACK_SAMPLES, LOUDNESS_BLOCK_SAMPLES);
    const double fades_out = 3.95 * RATE;
    EXPECT_NEAR(part.last_start + plan.span, fades_out, LOUDNESS_BLOCK_SAMPLES);
}

TEST(CycleReadingSteps, ASoundAfterLongSilence) {
    // 2 s of a sine of 147.3 samples after 7 s, 30 s and 5 min of silence:
    // the sound is found wherever it starts, and read there.
    for (const std::uint32_t seconds : {7u, 30u, 300u}) {
        SCOPED_TRACE(std::to_string(seconds) + " s of silence");
        const std::uint32_t silence = seconds * RATE;
        std::vector<std::int16_t> samples(silence, 0);
        double phase = 0;
        append_sine(samples, 147.3, 2 * RATE, phase);
        const WaveData wave = wave_of(samples);
        const WindowPlan plan = window_plan(wave.sample_count, RATE);
        const SoundingPart part = sounding_part(wave, plan);
        EXPECT_GE(part.first_start, silence);
        EXPECT_LE(part.last_start + plan.span, samples.size());
        const CycleReading reading = read_cycles(wave);
        EXPECT_NEAR(reading.period_exact, 147.3, 0.001);
        EXPECT_GE(reading.start, silence);
    }
}

TEST(CycleReadingSteps, AShortSoundThatSettlesLate) {
    // 3,072 samples of a sine of 21.3 samples (a high piano note's period),
    // loud noise over its first 1,000 (the hammer), then silence: too short
    // for a window and its lags, and with room for less than half a window
    // between the attack's end and the last window that ends in the sound.
    // Its two windows lie there; the first, with the noise, dips too little,
    // and the last, past the noise, reads the note.
    constexpr std::uint32_t SOUND = 3072;
    constexpr std::uint32_t NOISY = 1000;
    std::vector<std::int16_t> samples;
    double phase = 0;
    append_sine(samples, 21.3, SOUND, phase, [](std::uint32_t) { return 6000.0; });
    Noise noise;
    for (std::uint32_t k = 0; k < NOISY; ++k) {
        samples[k] = clamp16(samples[k] + 26000 * noise.next());
    }
    samples.resize(std::size_t{3} * RATE, 0);
    const WaveData wave = wave_of(samples);
    const WindowPlan plan = window_plan(wave.sample_count, RATE);
    const SoundingPart part = sounding_part(wave, plan);
    EXPECT_EQ(part.first_start, SOUND / 4);
    EXPECT_EQ(part.last_start, SOUND - plan.window_samples);
    const std::vector<std::uint32_t> starts = window_starts(part, plan.window_samples);
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{part.first_start, part.last_start}));
    const TransformTurns turns = turns_for(4096); // the power of two that holds plan.span
    EXPECT_FALSE(read_window(wave, starts.front(), plan, turns).firm);
    EXPECT_NEAR(read_cycles(wave, RATE).period_exact, 21.3, 0.01);
}

// 3. Each window's period: which dip wins.

TEST(CycleReadingSteps, WhichDipWins) {
    const struct {
        const char* name;
        std::vector<Dip> dips;
        std::size_t wins; // dips.size(): none
    } cases[] = {
        {"no dips", {}, 0},
        {"one dip", {{147, 0.05}}, 0},
        {"the first the deepest", {{100, 0.001}, {200, 0.05}}, 0},
        // A wave that repeats dips about as deep at its multiples.
        {"multiples about as deep", {{100, 0.02}, {200, 0.015}, {300, 0.01}}, 0},
        // Just within the margin: 0.065 <= 4 x 0.01 + 0.03.
        {"the first a little shallower than four times the deepest",
         {{100, 0.065}, {200, 0.01}},
         0},
        // A loud second partial dips at half the period, shallow; the whole
        // period far deeper: 0.09 > 4 x 0.01 + 0.03.
        {"a loud second partial", {{100, 0.09}, {200, 0.01}}, 1},
        // A loud third partial at a third and two thirds of it.
        {"a loud third partial", {{67, 0.095}, {133, 0.09}, {200, 0.005}}, 2},
        // A deep later multiple: a fifth repeats at twice its lower note.
        {"a deep later multiple", {{50, 0.099}, {100, 0.08}, {200, 0.002}, {400, 0.002}}, 2},
        // Near dips, within 2 % of the winner, are one period read twice (a
        // low piano string): the deepest of them.
        {"near dips", {{1590, 0.054}, {1606, 0.054}, {1617, 0.05}, {3200, 0.04}}, 2},
        {"a deeper dip 3 % on is not near", {{100, 0.05}, {103, 0.01}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(winning_dip(c.dips), c.dips.empty() ? 0 : c.wins);
    }
    // Weak dips, under 0.3: the same rule from 0.3 down.
    EXPECT_EQ(winning_dip({{100, 0.25}, {200, 0.2}}, WEAK_DIP_LIMIT), 0u);
    EXPECT_EQ(winning_dip({{100, 0.29}, {200, 0.05}}, WEAK_DIP_LIMIT), 1u);
}

// Tones made of partials (harmonic number, share of LEVEL) at `period`
// samples, with a little noise.
std::vector<std::int16_t> partials(double period, const std::vector<std::pair<int, double>>& levels,
                                   std::uint32_t samples) {
    Noise noise;
    std::vector<std::int16_t> out;
    for (std::uint32_t k = 0; k < samples; ++k) {
        double value = 0.003 * noise.next();
        for (const auto& [harmonic, share] : levels) {
            value += share * std::sin(2 * PI * harmonic * k / period);
        }
        out.push_back(clamp16(2 * LEVEL * value));
    }
    return out;
}

TEST(CycleReadingSteps, LoudPartialsDoNotDivideThePeriod) {
    const struct {
        const char* name;
        std::vector<std::int16_t> samples;
        double period;
    } cases[] = {
        {"110 Hz, its second partial 5.5 dB louder",
         partials(RATE / 110.0, {{1, 0.25}, {2, 0.25 * std::pow(10, 5.5 / 20)}, {3, 0.1}}, RATE),
         RATE / 110.0},
        {"440 Hz, its third partial 15 dB louder",
         partials(RATE / 440.0, {{1, 0.08}, {2, 0.05}, {3, 0.08 * std::pow(10, 15 / 20.0)}}, RATE),
         RATE / 440.0},
        // A fifth, 3:2: the wave repeats at twice the lower note's period.
        {"220 Hz and 330 Hz, a fifth", partials(2 * RATE / 220.0, {{2, 0.3}, {3, 0.3}}, RATE),
         2 * RATE / 220.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(read_cycles(wave_of(c.samples)).period_exact, c.period, 0.001 * c.period);
    }
}

TEST(CycleReadingSteps, ABuzzAtHalfTheRate) {
    // A cycle of 300 samples whose energy is mostly a buzz at half the sample
    // rate, as single-cycle waves of some wavetable libraries are: repeated,
    // its period is 300 (not 2); alone, it has none.
    std::vector<std::int16_t> cycle;
    cycle.reserve(300);
    for (int k = 0; k < 300; ++k) {
        cycle.push_back(
            clamp16(26000 * (k % 2 == 0 ? 1 : -1) * (0.6 + 0.4 * std::cos(2 * PI * k / 300)) +
                    9000 * std::sin(2 * PI * k / 300)));
    }
    std::vector<std::int16_t> repeated;
    for (int times = 0; times < 147; ++times) {
        repeated.insert(repeated.end(), cycle.begin(), cycle.end());
    }
    EXPECT_NEAR(read_cycles(wave_of(repeated)).period_exact, 300, 0.01);
    EXPECT_EQ(read_cycles(wave_of(cycle)).cycles, 0u);
}

// 4. Agreement.

WindowReading window_at(std::uint32_t from, double period, double depth = 0.01, double energy = 1) {
    WindowReading window;
    window.from = from;
    window.period = period;
    window.depth = depth;
    window.energy = energy;
    return window;
}

TEST(CycleReadingSteps, WhichWindowsAgree) {
    // The median is 100: within 1.03 of it either way agree, an octave, a
    // fifth or a little more than a quarter tone either way do not.
    const std::vector<WindowReading> read = {
        window_at(0, 100),   window_at(1, 50),    window_at(2, 102.9), window_at(3, 200),
        window_at(4, 97.2),  window_at(5, 103.5), window_at(6, 96.9),  window_at(7, 150),
        window_at(8, 100.5), window_at(9, 66.7),  window_at(10, 99)};
    std::vector<std::uint32_t> agreeing;
    for (const WindowReading& window : agreeing_windows(read)) {
        agreeing.push_back(window.from);
    }
    EXPECT_EQ(agreeing, (std::vector<std::uint32_t>{0, 2, 4, 8, 10}));
    EXPECT_TRUE(enough_windows(6, 12));
    EXPECT_FALSE(enough_windows(5, 12));
    EXPECT_TRUE(enough_windows(1, 1));
    EXPECT_FALSE(enough_windows(0, 1));
}

WindowReading weak_at(std::uint32_t from, double period) {
    WindowReading window = window_at(from, period, 0.2);
    window.firm = false;
    return window;
}

std::vector<std::uint32_t> starts_of(const std::vector<WindowReading>& windows) {
    std::vector<std::uint32_t> starts;
    starts.reserve(windows.size());
    for (const WindowReading& window : windows) {
        starts.push_back(window.from);
    }
    return starts;
}

TEST(CycleReadingSteps, WeakWindowsCountBesideAFirmOne) {
    const auto firm_at = [](std::uint32_t from, double period) {
        WindowReading window = window_at(from, period);
        window.firm = true;
        return window;
    };
    const struct {
        const char* name;
        std::vector<WindowReading> read;
        std::vector<std::uint32_t> agreeing;
    } cases[] = {
        // Enough firm windows: the weak ones do not count.
        {"firm enough",
         {firm_at(0, 100), firm_at(1, 100.2), weak_at(2, 100.1), firm_at(3, 99.9), weak_at(4, 150)},
         {0, 1, 3}},
        // Too few firm ones: enough agree, vouched for by a firm one, which
        // alone measures the period.
        {"a breathy note",
         {weak_at(0, 100), firm_at(1, 100.2), weak_at(2, 100.1), weak_at(3, 99.9), weak_at(4, 150)},
         {1}},
        {"too few agree",
         {weak_at(0, 100), firm_at(1, 100.2), weak_at(2, 140), weak_at(3, 141), weak_at(4, 150)},
         {}},
        // No firm one: nothing, however well the weak ones agree.
        {"all weak", {weak_at(0, 100), weak_at(1, 100), weak_at(2, 100), weak_at(3, 100)}, {}},
        // The firm one does not agree with the weak ones: nothing.
        {"the firm one elsewhere",
         {weak_at(0, 100), firm_at(1, 150), weak_at(2, 100.1), weak_at(3, 99.9), weak_at(4, 160)},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(starts_of(agreement(c.read, 5)), c.agreeing);
    }
}

TEST(CycleReadingSteps, ABreathyNote) {
    // 2 s of a tone of 200.5 samples in noise that is loud for most of it
    // (a breathy choir: each window there differs from itself by about 0.2
    // a period later) and quiet for a stretch (a firm window): read. The
    // same loud noise all through: no reading.
    for (const bool calm_stretch : {true, false}) {
        SCOPED_TRACE(calm_stretch ? "with a calm stretch" : "noisy all through");
        Noise noise;
        std::vector<std::int16_t> samples;
        for (std::uint32_t k = 0; k < 2 * RATE; ++k) {
            const bool calm = calm_stretch && k > RATE && k < RATE + RATE / 4;
            const double hiss = (calm ? 0.05 : 0.8) * LEVEL * noise.next();
            samples.push_back(clamp16(LEVEL * std::sin(2 * PI * k / 200.5) + hiss));
        }
        const CycleReading reading = read_cycles(wave_of(samples));
        if (calm_stretch) {
            EXPECT_NEAR(reading.period_exact, 200.5, 0.2);
        } else {
            EXPECT_EQ(reading.cycles, 0u);
        }
    }
}

// 5. The steadiest, and the waver.

TEST(CycleReadingSteps, TheSteadiestWindow) {
    const struct {
        const char* name;
        std::vector<WindowReading> agreeing;
        std::uint32_t steadiest; // its `from`
    } cases[] = {
        {"one window", {window_at(0, 100)}, 0},
        {"the least depth, not the first",
         {window_at(0, 100, 0.05), window_at(1, 100, 0.01), window_at(2, 100, 0.03)},
         1},
        {"the first of two alike",
         {window_at(0, 100, 0.05), window_at(1, 100, 0.01), window_at(2, 100, 0.01)},
         1},
        // A fading sound is purest where it is nearly gone: among the loud
        // ones only (half the loudest's energy or more).
        {"a loud one, not the purest quiet one",
         {window_at(0, 100, 0.05, 1), window_at(1, 100, 0.02, 0.5), window_at(2, 100, 0.001, 0.4)},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(steadiest_window(c.agreeing).from, c.steadiest);
    }
}

TEST(CycleReadingSteps, TheCutComesFromTheSteadiestWindow) {
    // 2 s of a sine of 200.5 samples whose first second carries some noise
    // and the second none, at the same level: the cut comes from the clean
    // second, where the wave is steadiest.
    Noise noise;
    std::vector<std::int16_t> samples;
    for (std::uint32_t k = 0; k < 2 * RATE; ++k) {
        const double hiss = k < RATE ? 0.15 * LEVEL * noise.next() : 0;
        samples.push_back(clamp16(LEVEL * std::sin(2 * PI * k / 200.5) + hiss));
    }
    const CycleReading reading = read_cycles(wave_of(samples));
    EXPECT_NEAR(reading.period_exact, 200.5, 0.05);
    EXPECT_GE(reading.start, RATE);
}

TEST(CycleReadingSteps, TheWaver) {
    // Windows of 100 samples and of 10.6 cents longer: the waver is 10.6
    // cents, whatever their order; one window does not waver.
    const double longer = 100 * std::pow(2, 10.6 / 1200);
    EXPECT_NEAR(waver_cents({window_at(0, 100), window_at(1, longer)}), 10.6, 1e-9);
    EXPECT_NEAR(waver_cents({window_at(0, longer), window_at(1, 100.01), window_at(2, 100)}), 10.6,
                1e-9);
    EXPECT_EQ(waver_cents({window_at(0, 100)}), 0);
}

TEST(CycleReadingSteps, TheWaverIsOfTheAgreeingWindows) {
    // A steady sine of 200 samples that jumps a fifth up for 0.35 s in its
    // middle: the windows there read 133.3 and do not agree, so they neither
    // move the period nor make it waver.
    std::vector<std::int16_t> samples;
    double phase = 0;
    append_sine(samples, 200, 3 * RATE / 4, phase);
    append_sine(samples, 200 / 1.5, 35 * RATE / 100, phase);
    append_sine(samples, 200, 3 * RATE / 4, phase);
    const CycleReading reading = read_cycles(wave_of(samples));
    EXPECT_NEAR(reading.period_exact, 200, 0.05);
    EXPECT_LT(reading.waver_cents, 1);
}

// 7. The cut.

TEST(CycleReadingSteps, TheCutIsTheReadingsOwnPeriodLong) {
    // A note whose period moves from 800 samples (with a little noise) to
    // 806 (clean) halfway: the steadiest window is in the clean half, but
    // the cut is the reading's period long, the mean of all, not 806.
    Noise noise;
    std::vector<std::int16_t> samples;
    double phase = 0;
    for (std::uint32_t k = 0; k < 2 * RATE; ++k) {
        const bool first_half = k < RATE;
        const double hiss = first_half ? 0.02 * LEVEL * noise.next() : 0;
        samples.push_back(clamp16(LEVEL * std::sin(2 * PI * phase) + hiss));
        phase += 1 / (first_half ? 800.0 : 806.0);
    }
    const CycleReading reading = read_cycles(wave_of(samples));
    EXPECT_GT(reading.period_exact, 801);
    EXPECT_LT(reading.period_exact, 805);
    EXPECT_EQ(reading.period, static_cast<std::uint32_t>(std::llround(reading.period_exact)));
    EXPECT_GE(reading.start, RATE);
}

TEST(CycleReadingSteps, TheCutsLevelIsRounded) {
    const struct {
        std::vector<std::int16_t> samples;
        std::int32_t level;
    } cases[] = {
        {{0, 0, 0, 1}, 0}, {{1, 1, 1, 0}, 1}, {{-1, -1, -1, 0}, -1},
        {{1, 2}, 2},       {{-1, -2}, -2},    {{100, -100, 7}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.samples));
        const WaveData wave = wave_of(c.samples);
        EXPECT_EQ(cut_level(wave, 0, wave.sample_count), c.level);
    }
    // Only what lies in the file: the last two of {5, 5, -9, 0}.
    EXPECT_EQ(cut_level(wave_of({5, 5, -9, 0}), 2, 100), -5);
}

TEST(CycleReadingSteps, TheCutStartsWhereTheRoundedLevelIsCrossed) {
    // Cycles of 8 samples {0, 1, 1, 1, 1, 1, 1, 1}... whose mean 0.875
    // rounds to 1: the cut rises through it from 0 to 1, at the second
    // sample of each cycle (the first after sample 3 is sample 9). At a level
    // of 0 nothing would rise through it.
    std::vector<std::int16_t> samples;
    for (int cycle = 0; cycle < 400; ++cycle) {
        const std::int16_t values[] = {0, 1, 1, 1, 1, 1, 1, 1};
        samples.insert(samples.end(), std::begin(values), std::end(values));
    }
    const WaveData wave = wave_of(samples);
    EXPECT_EQ(cut_offset(wave, 3, cut_level(wave, 3, 800), 8, 8), 6u);
    const CycleReading reading = read_cycles(wave);
    EXPECT_EQ(reading.period, 8u);
    EXPECT_EQ(reading.start % 8, 1u);
}

} // namespace
} // namespace fdswave

namespace fdswave {
namespace {

// 2. The windows, at every rate.

TEST(CycleReadingSteps, EveryRateAndRegister) {
    // A note of five harmonics at falling levels, 2 s long, from the piano's
    // lowest A to its highest C, at rates from 8 to 192 kHz: read within a
    // thousandth of its period (A0 is 6,982 samples at 192 kHz). The high
    // ones where their period is 5 samples or more (C8 from 22.05 kHz up):
    // shorter, the lags of whole samples miss the bottom of the period's dip
    // (A6 at 8 kHz, 4.5 samples, is read at twice that).
    const double pitches[] = {27.5, 55, 261.63, 1760, 4186.01};
    for (const std::uint32_t rate : {8000u, 22050u, 44100u, 48000u, 88200u, 96000u, 192000u}) {
        for (const double hz : pitches) {
            if (hz > rate / 5.0) {
                continue;
            }
            SCOPED_TRACE(std::to_string(hz) + " Hz at " + std::to_string(rate));
            const double period = rate / hz;
            std::vector<std::int16_t> samples;
            for (std::uint32_t k = 0; k < 2 * rate; ++k) {
                double value = 0;
                for (int harmonic = 1; harmonic <= 5; ++harmonic) {
                    if (harmonic * hz < rate / 2.0) {
                        value += std::sin(2 * PI * harmonic * k / period + harmonic) / harmonic;
                    }
                }
                samples.push_back(clamp16(LEVEL * value / 2));
            }
            const CycleReading reading = read_cycles(wave_of(samples), rate);
            EXPECT_NEAR(reading.period_exact, period, 0.001 * period);
            EXPECT_EQ(reading.period, static_cast<std::uint32_t>(std::llround(period)));
        }
    }
}

TEST(CycleReadingSteps, ThePlanAtEachRate) {
    // Up to 54 kHz the sizes are those at 44.1 kHz; above, the longest period
    // is the lowest pitch's, the window one cycle of it, and the rest lasts
    // as long as at 44.1 kHz.
    const struct {
        std::uint32_t rate;
        std::uint32_t longest_period;
        std::uint32_t window_samples;
        std::uint32_t block_samples;
    } cases[] = {
        {0, 2048, 2040, 1024},     {8000, 2048, 2040, 1024},  {44100, 2048, 2040, 1024},
        {48000, 2048, 2040, 1024}, {96000, 3623, 3615, 2048}, {192000, 7246, 7238, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const WindowPlan plan = window_plan(10 * 192000, c.rate);
        EXPECT_EQ(plan.longest_period, c.longest_period);
        EXPECT_EQ(plan.window_samples, c.window_samples);
        EXPECT_EQ(plan.span, c.window_samples + c.longest_period + 2);
        EXPECT_EQ(plan.block_samples, c.block_samples);
        EXPECT_EQ(plan.attack_samples, 4 * c.block_samples);
        EXPECT_EQ(plan.longest_refinement_lag, 16 * c.block_samples);
    }
    // A short file is read whole: periods up to half of it.
    const WindowPlan short_file = window_plan(1000, 44100);
    EXPECT_EQ(short_file.longest_period, 500u);
    EXPECT_EQ(short_file.window_samples, 498u);
}

} // namespace
} // namespace fdswave

namespace fdswave {
namespace {

// 8. A chord.

// 2 s of notes at `hertz`, each of harmonics `first` to `last` at 1 / n of
// the note's level and at `level_of(n)` of that, from a random phase each.
template <typename Level>
std::vector<std::int16_t> notes_at(const std::vector<double>& hertz, int first, int last,
                                   Level level_of) {
    Noise noise;
    std::vector<double> phases;
    for (std::size_t k = 0; k < hertz.size() * 64; ++k) {
        phases.push_back(PI * noise.next());
    }
    std::vector<std::int16_t> samples;
    samples.reserve(std::size_t{2} * RATE);
    for (std::uint32_t k = 0; k < 2 * RATE; ++k) {
        double value = 0;
        for (std::size_t note = 0; note < hertz.size(); ++note) {
            for (int harmonic = first; harmonic <= last; ++harmonic) {
                value += level_of(harmonic) *
                         std::sin(2 * PI * harmonic * hertz[note] * k / RATE +
                                  phases[note * 64 + static_cast<std::size_t>(harmonic)]) /
                         harmonic;
            }
        }
        samples.push_back(clamp16(LEVEL * value / static_cast<double>(hertz.size() + 1)));
    }
    return samples;
}

std::vector<std::int16_t> notes_at(const std::vector<double>& hertz, int first, int last) {
    return notes_at(hertz, first, last, [](int) { return 1.0; });
}

TEST(CycleReadingSteps, AChordIsNamedSo) {
    const double c3 = 130.8;
    const struct {
        const char* name;
        std::vector<std::int16_t> samples;
        double period;
        std::uint32_t notes;
    } cases[] = {
        // A major triad of 4:5:6 repeats two octaves below its root.
        {"a major triad, 4:5:6", notes_at({4 * c3, 5 * c3, 6 * c3}, 1, 4), RATE / c3, 3},
        // A minor one of 10:12:15, three octaves and a third below.
        {"a minor triad, 10:12:15", notes_at({10 * 50.0, 12 * 50.0, 15 * 50.0}, 1, 3), RATE / 50.0,
         3},
        // Notes, not chords: a plain one; one without its lowest two
        // harmonics (3 to 10, a run); one whose lowest three are weak but
        // sound, as a choir's under its formants.
        {"one note", notes_at({220}, 1, 8), RATE / 220.0, 0},
        {"a note without its lowest two harmonics", notes_at({110}, 3, 10), RATE / 110.0, 0},
        {"a note whose lowest three harmonics are weak",
         notes_at({110}, 1, 9, [](int harmonic) { return harmonic < 4 ? 0.03 * harmonic : 2.0; }),
         RATE / 110.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CycleReading reading = read_cycles(wave_of(c.samples));
        EXPECT_NEAR(reading.period_exact, c.period, 0.002 * c.period);
        EXPECT_EQ(reading.chord_notes, c.notes);
    }
}

TEST(CycleReadingSteps, WhatMakesAChord) {
    const struct {
        const char* name;
        std::vector<double> levels; // harmonics 1, 2, 3...
        std::uint32_t notes;
    } cases[] = {
        {"4:5:6 and their octaves", {0, 0, 0, 1, 1, 1, 0, 0.5, 0, 0.5, 0, 0.5}, 3},
        {"3:5, a major sixth", {0, 0, 1, 0, 1}, 2},
        {"a run from the third: a note without its lowest two", {0, 0, 1, 1, 1, 1, 1, 1}, 0},
        {"sounding below the lowest strong one (-20 dB)", {0.1, 0, 0, 1, 1, 1, 0, 0.5}, 0},
        {"no silent gap before the octave (-20 dB at the 7th)", {0, 0, 0, 1, 1, 1, 0.1, 0.5}, 0},
        {"a fifth an octave down: strong from the second", {0, 1, 1}, 0},
        {"five notes", {0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1}, 0},
        {"silence", {0, 0, 0, 0}, 0},
        {"too few periods to weigh", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chord_notes(c.levels), c.notes);
    }
}

} // namespace
} // namespace fdswave
