#include "cycle_maker.hpp"

#include "exact_trig.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace fdswave {

namespace {

// The levels are read in up to FRAMES frames spread evenly over the steady
// part, each FRAME_CYCLES cycles long under a Hann window: the harmonics fall
// FRAME_CYCLES bins apart, on the zeros of each other's window, and each
// harmonic's level is the power of its band, the FRAME_CYCLES + 1 bins from
// half a harmonic below it to half a harmonic above (the two edge bins at
// half weight). A band takes in the partial where it lies near the harmonic:
// a piano's stretched partials, a vibrato's swing. A steady part shorter
// than the frames is read in frames of SHORT_CYCLES.
constexpr std::uint32_t FRAMES = 16;
constexpr std::uint32_t FRAME_CYCLES = 4;
constexpr std::uint32_t SHORT_CYCLES = 2;

constexpr double LN10 = 2.30258509299404568402;
constexpr double LN2 = 0.69314718055994530942;

struct Complex {
    double re = 0;
    double im = 0;
};

Complex times(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// cos + i sin of the angle 2 pi `part` / `whole`: the turn reduced in whole
// numbers to its octant, then the series.
Complex turn(std::uint64_t part, std::uint64_t whole) {
    const std::uint64_t at = part % whole;
    // The octant and the angle within it, as a fraction of an eighth turn.
    const std::uint64_t eighths = 8 * at / whole;
    const double rest = static_cast<double>(8 * at - eighths * whole) / static_cast<double>(whole);
    const CosSin turned = cos_sin_in_eighths(static_cast<unsigned>(eighths), rest);
    return {turned.cos, turned.sin};
}

// The natural logarithm of x > 0: its power of two exactly, and the series of
// atanh for the rest.
double natural_log(double x) {
    int exponent = 0;
    double m = std::frexp(x, &exponent); // x = m 2^exponent, m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m *= 2;
        --exponent;
    }
    const double s = (m - 1) / (m + 1); // |s| < 0.172
    const double s2 = s * s;
    double sum = 0;
    for (int n = 29; n >= 1; n -= 2) {
        sum = sum * s2 + 1.0 / n;
    }
    return 2 * s * sum + exponent * LN2;
}

// Where the levels are read: [first, end) of the wave.
struct Span {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

// The harmonics of the note, summed over its frames.
struct NoteHarmonics {
    std::array<double, TABLE_HARMONICS> power{}; // each band's power, summed
    std::array<Complex, TABLE_HARMONICS>
        aligned{}; // each harmonic, the fundamental's phase taken out, summed
};

// The transform of the windowed samples `x` at bins `first` to `first` +
// `count` - 1 of the frame: Goertzel's recurrence (one multiply a sample) for
// every bin at once, sample by sample, so that the bins' chains overlap.
std::vector<Complex> frame_bins(const std::vector<double>& x, std::uint32_t first,
                                std::uint32_t count) {
    const auto length = static_cast<std::uint32_t>(x.size());
    std::vector<Complex> steps(count);
    std::vector<double> coefficient(count);
    for (std::uint32_t b = 0; b < count; ++b) {
        steps[b] = turn(first + b, length);
        coefficient[b] = 2 * steps[b].re;
    }
    // GROUP bins a pass over the samples: each bin's chain waits on its own
    // last step, so many chains side by side keep the processor busy (32 of
    // them run about three times as fast as 8).
    constexpr std::uint32_t GROUP = 32;
    std::vector<Complex> out(count);
    for (std::uint32_t at = 0; at < count; at += GROUP) {
        double c[GROUP] = {};
        double last[GROUP] = {};
        double before[GROUP] = {};
        for (std::uint32_t g = 0; g < GROUP && at + g < count; ++g) {
            c[g] = coefficient[at + g];
        }
        for (const double v : x) {
            for (std::uint32_t g = 0; g < GROUP; ++g) {
                const double next = v + c[g] * last[g] - before[g];
                before[g] = last[g];
                last[g] = next;
            }
        }
        // The sum of x[n] e^(-i w n) is e^(i w) last - before.
        for (std::uint32_t g = 0; g < GROUP && at + g < count; ++g) {
            out[at + g] = {steps[at + g].re * last[g] - before[g], steps[at + g].im * last[g]};
        }
    }
    return out;
}

// Adds one frame of `cycles` cycles at `from`, `length` samples long, with
// its Hann window `window`, to `sum`.
void add_frame(const WaveData& wave, std::uint32_t from, const std::vector<double>& window,
               std::uint32_t cycles, NoteHarmonics& sum) {
    const auto length = static_cast<std::uint32_t>(window.size());
    std::vector<double> x(length);
    double mean = 0;
    for (std::uint32_t n = 0; n < length; ++n) {
        mean += wave.sample_store[from + n];
    }
    mean /= length;
    for (std::uint32_t n = 0; n < length; ++n) {
        x[n] = (wave.sample_store[from + n] - mean) * window[n];
    }
    // The harmonics below half the sample rate, and their bands' bins, all
    // in a row (the bands share their edge bins).
    const std::uint32_t half = cycles / 2;
    std::uint32_t harmonics = 0;
    while (harmonics < TABLE_HARMONICS && 2 * ((harmonics + 1) * cycles + half) < length) {
        ++harmonics;
    }
    const std::uint32_t first = cycles - half;
    const std::vector<Complex> bins = frame_bins(x, first, harmonics * cycles + half + 1 - first);
    std::array<Complex, TABLE_HARMONICS> centre{};
    for (std::uint32_t h = 1; h <= harmonics; ++h) {
        const std::uint32_t middle = h * cycles;
        double power = 0;
        for (std::uint32_t bin = middle - half; bin <= middle + half; ++bin) {
            const Complex value = bins[bin - first];
            const double weight = bin == middle - half || bin == middle + half ? 0.5 : 1;
            power += weight * (value.re * value.re + value.im * value.im);
        }
        centre[h - 1] = bins[middle - first];
        sum.power[h - 1] += power;
    }
    // The harmonics with the fundamental's phase taken out: h times its turn.
    const double size = std::sqrt(centre[0].re * centre[0].re + centre[0].im * centre[0].im);
    const Complex back =
        size > 0 ? Complex{centre[0].re / size, -centre[0].im / size} : Complex{1, 0};
    Complex rotation{1, 0};
    for (std::uint32_t h = 0; h < TABLE_HARMONICS; ++h) {
        rotation = times(rotation, back);
        const Complex aligned = times(centre[h], rotation);
        sum.aligned[h].re += aligned.re;
        sum.aligned[h].im += aligned.im;
    }
}

// The levels are read over the steady part the reading found: from the first
// of its windows (after the attack) to the end of the last (where the note has
// faded to a twentieth of its loudest), at the file's rate.
NoteHarmonics note_harmonics(const WaveData& wave, const CycleReading& reading) {
    NoteHarmonics sum;
    const double period = reading.period_exact;
    Span span{reading.steady_first, reading.steady_end};
    std::uint32_t cycles = FRAME_CYCLES;
    const auto frame_of = [&period](std::uint32_t c) {
        return static_cast<std::uint32_t>(std::llround(c * period));
    };
    if (span.end - span.first < frame_of(cycles)) {
        cycles = SHORT_CYCLES;
    }
    if (span.end - span.first < frame_of(cycles)) {
        span = {0, wave.sample_count};
    }
    const std::uint32_t length = std::min(frame_of(cycles), wave.sample_count);
    std::vector<double> window(length);
    for (std::uint32_t n = 0; n < length; ++n) {
        window[n] = 0.5 - 0.5 * turn(n, length).re;
    }
    const std::uint32_t room = span.end - span.first - length;
    const std::uint32_t frames = std::clamp<std::uint32_t>(room / (length / 2 + 1) + 1, 1, FRAMES);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto from = static_cast<std::uint32_t>(
            span.first + (frames > 1 ? std::uint64_t{room} * i / (frames - 1) : 0));
        add_frame(wave, from, window, cycles, sum);
    }
    return sum;
}

// Levels in dB of powers, relative to the largest.
HarmonicLevels levels_of(const std::array<double, TABLE_HARMONICS>& power) {
    const double loudest = *std::max_element(power.begin(), power.end());
    HarmonicLevels levels{};
    for (std::size_t h = 0; h < TABLE_HARMONICS; ++h) {
        levels[h] = loudest > 0 ? decibels(power[h] / loudest) : SILENT_DB;
    }
    return levels;
}

// The 64 values of the harmonics `amplitude` at `phase` (unit turns).
std::array<double, WAVE_STEPS> synthesis(const std::array<double, TABLE_HARMONICS>& amplitude,
                                         const std::array<Complex, TABLE_HARMONICS>& phase) {
    std::array<double, WAVE_STEPS> x{};
    for (std::uint32_t n = 0; n < WAVE_STEPS; ++n) {
        for (std::uint32_t h = 1; h <= TABLE_HARMONICS; ++h) {
            const Complex at = turn(std::uint64_t{h} * n, WAVE_STEPS);
            x[n] += amplitude[h - 1] * (phase[h - 1].re * at.re - phase[h - 1].im * at.im);
        }
    }
    return x;
}

// The steps of `x`, scaled so that its lowest value is step 0 and its highest 63.
Wavetable steps_of(const std::array<double, WAVE_STEPS>& x) {
    const double low = *std::min_element(x.begin(), x.end());
    const double high = *std::max_element(x.begin(), x.end());
    Wavetable steps{};
    constexpr double TOP_STEP = WAVE_STEPS - 1;
    for (std::size_t n = 0; n < WAVE_STEPS; ++n) {
        const double at = high > low ? (x[n] - low) / (high - low) * TOP_STEP : 0;
        steps[n] = static_cast<std::uint8_t>(std::clamp(std::floor(at + 0.5), 0.0, TOP_STEP));
    }
    return steps;
}

} // namespace

double decibels(double power_ratio) {
    if (!(power_ratio > 0)) {
        return SILENT_DB;
    }
    return std::max(SILENT_DB, 10 * natural_log(power_ratio) / LN10);
}

HarmonicLevels table_harmonics(const Wavetable& table) {
    std::array<double, TABLE_HARMONICS> power{};
    for (std::uint32_t h = 1; h <= TABLE_HARMONICS; ++h) {
        Complex sum;
        for (std::uint32_t n = 0; n < WAVE_STEPS; ++n) {
            const Complex at = turn(std::uint64_t{h} * n, WAVE_STEPS);
            sum.re += table[n] * at.re;
            sum.im -= table[n] * at.im;
        }
        power[h - 1] = sum.re * sum.re + sum.im * sum.im;
    }
    return levels_of(power);
}

// Phases: those of the coherent average of the frames, each turned so that
// its fundamental starts at the same phase. Noise and the beating of a chorus
// average out of it, where one cycle, however steady, carries its moment's
// noise in every weak harmonic's phase. The levels do not come from this
// average (a beating harmonic would fade in it) but from each band's power,
// frame by frame.
MadeCycle make_cycle(const WaveData& wave, const CycleReading& reading) {
    MadeCycle cycle;
    if (reading.cycles == 0 || reading.period_exact < 2) {
        return cycle;
    }
    const NoteHarmonics note = note_harmonics(wave, reading);
    if (*std::max_element(note.power.begin(), note.power.end()) <= 0) {
        return cycle;
    }
    std::array<double, TABLE_HARMONICS> amplitude{};
    std::array<Complex, TABLE_HARMONICS> phase{};
    for (std::size_t h = 0; h < TABLE_HARMONICS; ++h) {
        amplitude[h] = std::sqrt(note.power[h]);
        const Complex c = note.aligned[h];
        const double size = std::sqrt(c.re * c.re + c.im * c.im);
        phase[h] = size > 0 ? Complex{c.re / size, c.im / size} : Complex{1, 0};
    }
    cycle.levels = steps_of(synthesis(amplitude, phase));
    constexpr std::int32_t STEP = 1024;    // sample values a step
    constexpr std::int32_t ZERO_STEP = 32; // the step of the zero line
    for (std::size_t n = 0; n < WAVE_STEPS; ++n) {
        cycle.samples[n] =
            static_cast<std::int16_t>((cycle.levels[n] - ZERO_STEP) * STEP + STEP / 2);
    }
    cycle.note = levels_of(note.power);
    cycle.table = table_harmonics(cycle.levels);
    cycle.made = true;
    return cycle;
}

std::uint32_t cycle_rate(const CycleReading& reading, std::uint32_t sample_rate) {
    if (sample_rate == 0 || reading.period_exact <= 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(
        std::llround(WAVE_STEPS * static_cast<double>(sample_rate) / reading.period_exact));
}

std::string cycle_wav_file(const MadeCycle& cycle, std::uint32_t rate) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFFu);
        }
    };
    constexpr std::uint32_t DATA_BYTES = 2 * WAVE_STEPS;
    bytes += "RIFF";
    put(36 + DATA_BYTES, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rate, 4);
    put(2 * rate, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(DATA_BYTES, 4);
    for (const std::int16_t sample : cycle.samples) {
        put(static_cast<std::uint16_t>(sample), 2);
    }
    return bytes;
}

} // namespace fdswave
