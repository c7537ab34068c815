// The cycle reading on sounds of known period, all made here at 44100 samples
// a second: plain shapes from 50 Hz to 2 kHz, notes whose harmonics cross the
// mean more than once a cycle, a plucked string, a fading tone, a tone that
// never crosses zero, a many-crossing cycle repeated, and what holds no
// repetition (noise, silence, one cycle).
#include "cycle_reading.hpp"
#include "wavetable.hpp"

#include "wave_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace fdswave {
namespace {

using test::wave_of;

constexpr double PI = 3.14159265358979323846;
constexpr std::uint32_t RATE = 44100;
constexpr double LEVEL = 16000; // half of full scale

std::int16_t clamp16(double value) {
    const double rounded = std::round(value);
    return static_cast<std::int16_t>(rounded > 32767 ? 32767 : rounded < -32768 ? -32768 : rounded);
}

// A shape of one cycle, its phase from 0 up to 1, its value from -1 to 1.
using Shape = std::function<double(double)>;
const Shape sine = [](double p) { return std::sin(2 * PI * p); };
const Shape saw = [](double p) { return 2 * p - 1; };
const Shape square = [](double p) { return p < 0.5 ? 1.0 : -1.0; };
const Shape triangle = [](double p) { return p < 0.5 ? 4 * p - 1 : 3 - 4 * p; };
const Shape pulse8 = [](double p) { return p < 0.125 ? 1.0 : -1.0; };
const Shape pulse4 = [](double p) { return p < 0.25 ? 1.0 : -1.0; };

// `count` samples of `shape` at `hertz` (a whole number: the phase is exact,
// so a whole-sample period repeats sample for sample), scaled by `level`.
std::vector<double> tone(const Shape& shape, std::uint32_t hertz, std::uint32_t count,
                         double level = LEVEL) {
    std::vector<double> out(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const double phase = static_cast<double>(std::uint64_t{k} * hertz % RATE) / RATE;
        out[k] = level * shape(phase);
    }
    return out;
}

std::vector<std::int16_t> samples_of(const std::vector<double>& values) {
    std::vector<std::int16_t> out;
    out.reserve(values.size());
    for (const double v : values) {
        out.push_back(clamp16(v));
    }
    return out;
}

std::vector<double> mix(std::vector<double> a, const std::vector<double>& b) {
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        a[k] += b[k];
    }
    return a;
}

// A small generator of the same noise on every platform.
struct Noise {
    std::uint32_t state = 12345;
    double next() { // -1 to 1
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / (1u << 23) - 1;
    }
};

// A plucked string (Karplus-Strong): a delay line of `length` samples, filled
// with noise, each sample fed back as the mean of itself and the one before it.
// The mean delays by half a sample, so the period is length + 0.5 samples.
std::vector<std::int16_t> plucked(std::uint32_t length, std::uint32_t count) {
    Noise noise;
    std::vector<double> line(length);
    for (double& v : line) {
        v = noise.next();
    }
    std::vector<double> out(count);
    std::size_t at = 0;
    double previous = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        out[k] = 20000 * line[at];
        const double sound = line[at];
        line[at] = 0.998 * 0.5 * (sound + previous);
        previous = sound;
        at = (at + 1) % length;
    }
    return samples_of(out);
}

// One cycle of 600 samples whose harmonics make it cross its mean six times.
std::vector<std::int16_t> busy_cycle() {
    std::vector<double> cycle(600);
    for (std::size_t k = 0; k < cycle.size(); ++k) {
        const double p = 2 * PI * static_cast<double>(k) / 600.0;
        cycle[k] = 6000 * std::sin(p) + 9000 * std::sin(3 * p + 0.5) + 5000 * std::sin(5 * p + 1);
    }
    return samples_of(cycle);
}

std::vector<std::int16_t> repeated(const std::vector<std::int16_t>& cycle, std::size_t times) {
    std::vector<std::int16_t> out;
    for (std::size_t t = 0; t < times; ++t) {
        out.insert(out.end(), cycle.begin(), cycle.end());
    }
    return out;
}

struct CycleCase {
    std::string name;
    std::vector<std::int16_t> samples;
    double period;        // the true period in samples; 0: no reading is right
    std::uint32_t repeat; // a whole-sample cycle repeated sample for sample; 0: not so
};

std::vector<CycleCase> cycle_cases() {
    std::vector<CycleCase> cases;
    const struct {
        const char* name;
        const Shape* shape;
    } shapes[] = {{"sine", &sine},
                  {"saw", &saw},
                  {"square", &square},
                  {"triangle", &triangle},
                  {"pulse 12.5 %", &pulse8}};
    for (const auto& s : shapes) {
        for (const std::uint32_t hertz : {50u, 220u, 440u, 1000u, 2000u}) {
            const double period = static_cast<double>(RATE) / hertz;
            cases.push_back({std::string(s.name) + " " + std::to_string(hertz) + " Hz",
                             samples_of(tone(*s.shape, hertz, RATE)), period,
                             RATE % hertz == 0 ? RATE / hertz : 0});
        }
    }
    // Near the longest period read.
    cases.push_back(
        {"saw 25 Hz, 2 s", samples_of(tone(saw, 25, 2 * RATE)), RATE / 25.0, RATE / 25});
    // Two seconds of 220 Hz with its octave at 0.9 of its level, as sox -m
    // of the two at 0.5 and 0.45 makes it.
    cases.push_back({"220 Hz and its octave at 0.9",
                     samples_of(mix(tone(sine, 220, 2 * RATE, 0.5 * 32767),
                                    tone(sine, 440, 2 * RATE, 0.45 * 32767))),
                     RATE / 220.0, 0});
    cases.push_back({"25 % pulse and an octave sine",
                     samples_of(mix(tone(pulse4, 220, 2 * RATE, 0.5 * 32767),
                                    tone(sine, 440, 2 * RATE, 0.45 * 32767))),
                     RATE / 220.0, 0});
    cases.push_back({"plucked string, 220 Hz, 2 s", plucked(200, 2 * RATE), 200.5, 0});
    {
        std::vector<double> fading = tone(sine, 330, 2 * RATE);
        for (std::size_t k = 0; k < fading.size(); ++k) {
            fading[k] *= std::exp(-static_cast<double>(k) / (0.3 * RATE));
        }
        cases.push_back({"decaying sine, 330 Hz", samples_of(fading), RATE / 330.0, 0});
    }
    {
        std::vector<double> lifted = tone(sine, 441, RATE, 8000);
        for (double& v : lifted) {
            v += 9000; // never below zero
        }
        cases.push_back({"441 Hz above a DC offset", samples_of(lifted), 100, 100});
    }
    const std::vector<std::int16_t> busy = busy_cycle();
    cases.push_back({"a 600-sample cycle of six crossings, 2 s", repeated(busy, 147), 600, 600});
    {
        Noise noise;
        std::vector<double> white(RATE);
        for (double& v : white) {
            v = LEVEL * noise.next();
        }
        cases.push_back({"white noise", samples_of(white), 0, 0});
    }
    cases.push_back({"silence", std::vector<std::int16_t>(RATE, 0), 0, 0});
    cases.push_back({"one sine cycle", samples_of(tone(sine, 441, 100)), 0, 0});
    cases.push_back({"one 600-sample cycle", busy, 0, 0});
    // Too short to tell a repetition from chance.
    cases.push_back({"two cycles of 15 samples", samples_of(tone(sine, 2940, 30)), 0, 0});
    cases.push_back({"two 600-sample cycles", repeated(busy, 2), 600, 600});
    cases.push_back({"three 600-sample cycles", repeated(busy, 3), 600, 600});
    return cases;
}

// Rising crossings of the mean in one cycle.
int rising_crossings(const std::vector<std::int16_t>& cycle) {
    double mean = 0;
    for (const std::int16_t v : cycle) {
        mean += v;
    }
    mean /= static_cast<double>(cycle.size());
    int crossings = 0;
    for (std::size_t k = 0; k < cycle.size(); ++k) {
        const std::size_t before = (k + cycle.size() - 1) % cycle.size();
        crossings += cycle[before] < mean && cycle[k] >= mean ? 1 : 0;
    }
    return crossings;
}

TEST(CycleReading, CasesOfKnownPeriod) {
    ASSERT_GE(rising_crossings(busy_cycle()), 3); // six crossings of the mean, three rising
    for (const CycleCase& c : cycle_cases()) {
        SCOPED_TRACE(c.name);
        const WaveData wave = wave_of(c.samples);
        const CycleReading reading = read_cycles(wave);
        if (c.period == 0) {
            EXPECT_EQ(reading.cycles, 0u);
            continue;
        }
        const auto expected_cycles = static_cast<std::uint32_t>(
            std::llround(static_cast<double>(c.samples.size()) / c.period));
        EXPECT_EQ(reading.cycles, expected_cycles);
        EXPECT_NEAR(reading.period_exact, c.period, 0.01);
        EXPECT_EQ(reading.period, static_cast<std::uint32_t>(std::llround(reading.period_exact)));
        EXPECT_LE(std::fabs(reading.period - c.period), 1.0);
        // The cut: one period from a rising sample, inside the file.
        ASSERT_GE(reading.start, 1u);
        ASSERT_LE(std::uint64_t{reading.start} + reading.period, c.samples.size());
        EXPECT_LT(c.samples[reading.start - 1], c.samples[reading.start]);
        const std::vector<std::int16_t> cut(c.samples.begin() + reading.start,
                                            c.samples.begin() + reading.start + reading.period);
        const Wavetable table = make_wavetable(wave_of(cut));
        int lowest = 63;
        int highest = 0;
        for (const std::uint8_t entry : table) {
            ASSERT_LE(entry, 63);
            lowest = std::min(lowest, int{entry});
            highest = std::max(highest, int{entry});
        }
        EXPECT_GE(highest - lowest, 8) << "the cut's table is nearly flat";
        if (c.repeat != 0) {
            // The cycle itself, started where the cut starts in it.
            std::vector<std::int16_t> cycle;
            for (std::uint32_t k = 0; k < c.repeat; ++k) {
                cycle.push_back(c.samples[(reading.start + k) % c.repeat]);
            }
            const Wavetable truth = make_wavetable(wave_of(cycle));
            for (unsigned i = 0; i < WAVE_STEPS; ++i) {
                EXPECT_LE(std::abs(table[i] - truth[i]), 1) << "entry " << i;
            }
        }
    }
}

// Tones whose true answer is known here, not read back from the reading:
// `samples` of a sine of `period` samples (any fraction) that starts `phase`
// of a cycle in, at `level`, after `silence` samples of nothing.
std::vector<double> sine_at(double period, double phase, std::uint32_t samples,
                            std::uint32_t silence = 0, double level = LEVEL) {
    std::vector<double> out(silence + samples, 0.0);
    for (std::uint32_t k = 0; k < samples; ++k) {
        out[silence + k] = level * std::sin(2 * PI * (k / period + phase));
    }
    return out;
}

// The sine above rises through zero at silence + (n - phase) * period; the
// cut must start at the first whole sample at or after one of those.
bool starts_on_rising_zero(std::uint32_t start, double period, double phase,
                           std::uint32_t silence) {
    const double n = std::round((start - silence) / period + phase);
    return static_cast<double>(start) == silence + std::ceil((n - phase) * period - 1e-9);
}

TEST(CycleReading, TheCutAndTheFraction) {
    const struct {
        const char* name;
        double period;
        double phase;
        std::uint32_t silence;
    } cases[] = {
        // Samples exactly on the zero line at every 100th: the cut starts on
        // one of them (a crossing taken at > the mean would miss it).
        {"100 samples, from zero", 100, 0, 0},
        {"100 samples, a third in", 100, 1.0 / 3, 0},
        // 64 periods are 12816.5 samples: a whole-sample lag is off by half a
        // sample there, 0.0078 of a period; the parabola finds the bottom.
        {"12816.5 / 64 samples", 12816.5 / 64, 0.37, 0},
        {"147.3 samples after 7 s of silence", 147.3, 0.8, 7 * RATE},
        {"2040.7 samples, a low note", 2040.7, 0.1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int16_t> samples =
            samples_of(sine_at(c.period, c.phase, 2 * RATE, c.silence));
        const CycleReading reading = read_cycles(wave_of(samples));
        EXPECT_NEAR(reading.period_exact, c.period, 0.001);
        EXPECT_EQ(reading.period, static_cast<std::uint32_t>(std::llround(c.period)));
        EXPECT_TRUE(starts_on_rising_zero(reading.start, c.period, c.phase, c.silence))
            << "the cut starts at " << reading.start;
        // Read after the attack: 4096 samples after the block of 1024 in
        // which the sound came up.
        EXPECT_GE(reading.start, c.silence + 4096 - 1024);
    }
}

TEST(CycleReading, TheAttackIsSkipped) {
    // A note whose first 4096 samples glide down from 2 % flat to 147.3
    // samples (as a struck string's pitch settles) and then holds, 1 s in all:
    // read on the held part, the period is 147.3 to a thousandth; windows in
    // the glide would pull the mean off by a tenth of a sample or more.
    const double held = 147.3;
    std::vector<double> values;
    double phase = 0;
    for (std::uint32_t k = 0; k < RATE; ++k) {
        const double glide = k < 4096 ? 0.02 * (1 - k / 4096.0) : 0;
        values.push_back(LEVEL * std::sin(2 * PI * phase));
        phase += 1 / (held * (1 + glide));
    }
    const CycleReading reading = read_cycles(wave_of(samples_of(values)));
    EXPECT_NEAR(reading.period_exact, held, 0.001);
}

TEST(CycleReading, HowDeepADipMustBe) {
    // A tone and white noise, at two shares of the noise in the sum of pairs
    // of samples that the reading compares (pairs halve the noise's share of
    // a low tone): about 0.03 is a note, about 0.2 is none.
    for (const auto& [noise_level, read] : {std::pair{0.25, true}, std::pair{0.7, false}}) {
        SCOPED_TRACE(noise_level);
        Noise noise;
        std::vector<double> values = tone(sine, 300, RATE);
        for (double& v : values) {
            v += noise_level * LEVEL * 1.7320508 * noise.next() / 1.4142136;
        }
        const CycleReading reading = read_cycles(wave_of(samples_of(values)));
        EXPECT_EQ(reading.cycles != 0, read)
            << reading.cycles << " cycles of " << reading.period_exact;
        if (read) {
            EXPECT_NEAR(reading.period_exact, 147, 0.2);
        }
    }
}

TEST(CycleReading, HowMuchItWavers) {
    // 330 Hz with a vibrato of 5.5 Hz and 30 cents either way: a window of
    // 2040 samples averages the pitch over 0.9 of... of its swing
    // (sin(x) / x, x = pi 5.5 2040 / 44100), so the windows can disagree by
    // up to 60 * 0.897 = 54 cents, and twelve of them spread over the note
    // see most of that. A steady tone does not waver.
    std::vector<double> values;
    double phase = 0;
    for (std::uint32_t k = 0; k < 3 * RATE / 2; ++k) {
        values.push_back(LEVEL * std::sin(2 * PI * phase));
        phase += 330 * std::pow(2.0, 30 / 1200.0 * std::sin(2 * PI * 5.5 * k / RATE)) / RATE;
    }
    const CycleReading vibrato = read_cycles(wave_of(samples_of(values)));
    EXPECT_GE(vibrato.waver_cents, 40);
    EXPECT_LE(vibrato.waver_cents, 54);
    EXPECT_NEAR(vibrato.period_exact, RATE / 330.0, 0.01 * RATE / 330.0);
    const CycleReading steady = read_cycles(wave_of(samples_of(tone(sine, 330, RATE))));
    EXPECT_LT(steady.waver_cents, 1);
}

} // namespace
} // namespace fdswave
