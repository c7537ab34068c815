#include "cycle_reading.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace fdswave {

namespace {

// The loudness of the sound is read in blocks of BLOCK samples: every block of
// a file of up to ENVELOPE_BLOCKS blocks (24 s at 44100 samples a second),
// else that many spread evenly over it, so that a sound is found wherever it
// starts at a bounded cost.
constexpr std::uint32_t BLOCK = 1024;
constexpr std::uint32_t ENVELOPE_BLOCKS = 1024;
// The sound has come up at the first block whose range (highest minus lowest
// sample) reaches LOUD_ENOUGH of the loudest block's, and it still sounds
// while a block reaches SOUNDING of it: the windows are read in between.
constexpr double LOUD_ENOUGH = 0.9;
constexpr double SOUNDING = 0.05;
// The attack: the reading starts ATTACK_SKIP samples after the sound has come
// up (where a struck or plucked note's pitch still glides), or a quarter of
// the sounding part for a short sound.
constexpr std::uint32_t ATTACK_SKIP = 4096;

// Each window compares WINDOW samples with those up to LONGEST_PERIOD + 2
// later (lags of 2 to 2048 samples, and one past it for the dip's bottom):
// both fit one transform of TRANSFORM samples. WINDOWS are spread over the
// sounding part after the attack.
constexpr std::uint32_t WINDOW = 2040;
constexpr std::uint32_t LONGEST_PERIOD = 2048;
constexpr std::uint32_t WINDOWS = 12;

// A lag is a period when the window's normalised difference there (0: the
// same wave, 1: unrelated) dips under DIP. Among the dips, the first one wins
// unless a later one is far deeper: its depth times FAR, plus SLACK, still
// under the first's. A loud partial makes a shallower dip at a part of the
// period, and its multiples never dip much deeper than the first dip of a
// wave that repeats.
constexpr double DIP = 0.1;
constexpr double FAR = 4;
constexpr double SLACK = 0.03;

// The windows agree on a period within AGREE (as a ratio, about a quarter
// tone); at least half of the windows read must agree.
constexpr double AGREE = 1.03;
// The cut is taken from a window of at least LOUD_WINDOW of the loudest
// agreeing window's energy.
constexpr double LOUD_WINDOW = 0.5;

// The period is refined at multiples up to LONGEST_LAG samples after the
// steadiest window's start, while the difference there stays below ALIKE of
// what two unrelated windows would give.
constexpr std::uint32_t LONGEST_LAG = 16384;
constexpr double ALIKE = 0.3;

// Too few samples to tell a repetition from chance.
constexpr std::uint32_t FEWEST_SAMPLES = 32;

constexpr double PI = 3.14159265358979323846;

// sin and cos of x, |x| <= pi/4, by their series: the same bits on every
// machine, as the library's need not be.
double series_sin(double x) {
    const double x2 = x * x;
    double sum = 0;
    for (int n = 19; n >= 3; n -= 2) {
        sum = (1 - sum) * x2 / (n * (n - 1));
    }
    return x * (1 - sum);
}
double series_cos(double x) {
    const double x2 = x * x;
    double sum = 0;
    for (int n = 20; n >= 2; n -= 2) {
        sum = (1 - sum) * x2 / (n * (n - 1));
    }
    return 1 - sum;
}

// The turns e^(-2 pi i k / n) of a transform of `n` samples (a power of two),
// k < n / 2, from the series by symmetry.
struct Turns {
    std::vector<double> re;
    std::vector<double> im;
};

Turns turns_of(std::size_t n) {
    Turns turns{std::vector<double>(n / 2), std::vector<double>(n / 2)};
    const std::size_t quarter = n / 4;
    for (std::size_t k = 0; k < n / 2; ++k) {
        const bool second = quarter != 0 && k >= quarter;
        const std::size_t at = second ? k - quarter : k; // at < n / 4
        double c = 0;
        double s = 0;
        if (8 * at <= n) {
            const double angle = 2 * PI * static_cast<double>(at) / static_cast<double>(n);
            c = series_cos(angle);
            s = series_sin(angle);
        } else {
            const double angle =
                2 * PI * static_cast<double>(quarter - at) / static_cast<double>(n);
            c = series_sin(angle);
            s = series_cos(angle);
        }
        // cos, sin of the angle past a quarter turn: -sin, cos.
        turns.re[k] = second ? -s : c;
        turns.im[k] = -(second ? c : s);
    }
    return turns;
}

// The transform of `re`, `im` (of the turns' size) in place, forward or
// inverse (unscaled).
void transform(std::vector<double>& re, std::vector<double>& im, const Turns& turns, bool inverse) {
    const std::size_t n = re.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    const double sign = inverse ? -1 : 1;
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::size_t stride = n / length;
        for (std::size_t first = 0; first < n; first += length) {
            for (std::size_t k = 0; k < length / 2; ++k) {
                const double wr = turns.re[k * stride];
                const double wi = sign * turns.im[k * stride];
                const std::size_t a = first + k;
                const std::size_t b = a + length / 2;
                const double br = re[b] * wr - im[b] * wi;
                const double bi = re[b] * wi + im[b] * wr;
                re[b] = re[a] - br;
                im[b] = im[a] - bi;
                re[a] += br;
                im[a] += bi;
            }
        }
    }
}

// The normalised difference of one window: for each lag, the squared
// difference of the window's first `window` samples from those `lag` later,
// over the sum of both parts' energies: 0 where the wave repeats, about 1
// where it is unrelated, up to 2 where it is inverted. The samples are first
// summed in pairs, which silences a buzz at half the sample rate (a wave that
// alternates from sample to sample repeats at every even lag, whatever else
// it holds) and keeps every other period.
std::vector<double> normalised_difference(const WaveData& wave, std::uint32_t from,
                                          std::uint32_t window, std::uint32_t lags,
                                          const Turns& turns, double& energy_of_window) {
    const std::uint32_t span = window + lags;
    std::vector<double> y(span);
    double mean = 0;
    for (std::uint32_t k = 0; k < span; ++k) {
        y[k] = static_cast<double>(wave.sample_store[from + k]) +
               static_cast<double>(wave.sample_store[from + k + 1]);
        mean += y[k];
    }
    mean /= span;
    for (double& v : y) {
        v -= mean;
    }
    const std::size_t size = 2 * turns.re.size();
    // Both parts in one transform: the window as the real part, the whole
    // span as the imaginary part.
    std::vector<double> re(size, 0);
    std::vector<double> im(size, 0);
    for (std::uint32_t k = 0; k < span; ++k) {
        re[k] = k < window ? y[k] : 0;
        im[k] = y[k];
    }
    transform(re, im, turns, false);
    // The cross spectrum conj(A) B, where A and B are the parts' transforms.
    std::vector<double> cr(size);
    std::vector<double> ci(size);
    for (std::size_t k = 0; k < size; ++k) {
        const std::size_t m = (size - k) % size;
        const double ar = (re[k] + re[m]) / 2;
        const double ai = (im[k] - im[m]) / 2;
        const double br = (im[k] + im[m]) / 2;
        const double bi = (re[m] - re[k]) / 2;
        cr[k] = ar * br + ai * bi;
        ci[k] = ar * bi - ai * br;
    }
    transform(cr, ci, turns, true);
    std::vector<double> energy(span + 1, 0); // running sums of y squared
    for (std::uint32_t k = 0; k < span; ++k) {
        energy[k + 1] = energy[k] + y[k] * y[k];
    }
    const double first = energy[window];
    energy_of_window = first;
    std::vector<double> normalised(lags + 1, 1);
    for (std::uint32_t lag = 1; lag <= lags; ++lag) {
        const double later = energy[lag + window] - energy[lag];
        const double both = first + later;
        const double product = cr[lag] / static_cast<double>(size);
        normalised[lag] = both > 0 ? std::max(0.0, (both - 2 * product) / both) : 1;
    }
    return normalised;
}

// The parabola through (-1, a), (0, b), (1, c): where its bottom lies, within
// half a sample; 0 when the three do not make a dip.
double bottom_of(double a, double b, double c) {
    const double curve = a - 2 * b + c;
    if (!(curve > 0)) {
        return 0;
    }
    return std::clamp((a - c) / (2 * curve), -0.5, 0.5);
}

// How low that parabola reaches.
double depth_of(double a, double b, double c) {
    const double curve = a - 2 * b + c;
    if (!(curve > 0)) {
        return b;
    }
    const double offset = bottom_of(a, b, c);
    return std::max(0.0, b - offset * offset * curve / 2);
}

// The period one window reads.
struct WindowReading {
    std::uint32_t from = 0;
    double period = 0; // 0: no period
    double depth = 1;  // how little the wave differs from itself one period later
    double energy = 0; // how loud the window is: the sum of its squared samples
};

// The period of the window of `window` samples at `from`, read over lags up
// to `longest`: the dip of the wave's own repeat, below one sample.
WindowReading read_window(const WaveData& wave, std::uint32_t from, std::uint32_t window,
                          std::uint32_t longest, const Turns& turns) {
    WindowReading reading;
    reading.from = from;
    const std::vector<double> d =
        normalised_difference(wave, from, window, longest + 1, turns, reading.energy);
    // The dips: lags at the bottom of a valley under DIP, each with its depth.
    struct Dip {
        std::uint32_t lag;
        double depth;
    };
    std::vector<Dip> dips;
    double deepest = DIP;
    for (std::uint32_t lag = 2; lag <= longest; ++lag) {
        if (d[lag] < DIP && d[lag] <= d[lag - 1] && d[lag] < d[lag + 1]) {
            const double depth = depth_of(d[lag - 1], d[lag], d[lag + 1]);
            dips.push_back({lag, depth});
            deepest = std::min(deepest, depth);
        }
    }
    for (const Dip& dip : dips) {
        if (dip.depth <= FAR * deepest + SLACK) {
            reading.period = dip.lag + bottom_of(d[dip.lag - 1], d[dip.lag], d[dip.lag + 1]);
            reading.depth = dip.depth;
            break;
        }
    }
    return reading;
}

// The squared difference of `window` samples of the wave from `from` with
// those `lag` later. Whole numbers, so the same on every machine.
double difference(const WaveData& wave, std::uint32_t from, std::uint32_t window,
                  std::uint32_t lag) {
    std::int64_t sum = 0;
    for (std::uint32_t j = from; j < from + window; ++j) {
        const std::int64_t d = wave.sample_store[j] - wave.sample_store[j + lag];
        sum += d * d;
    }
    return static_cast<double>(sum);
}

// The period of the window `one` (of `window` samples) refined at 2, 4, 8...
// periods after it: the parabola's error is divided by the multiple. It stops
// where the sound has changed too much to match.
double refined(const WaveData& wave, const WindowReading& one, std::uint32_t window) {
    const std::uint32_t from = one.from;
    double period = one.period;
    const std::uint32_t last_lag = std::min(wave.sample_count - from - window, LONGEST_LAG);
    double mean = 0;
    for (std::uint32_t k = from; k < from + window; ++k) {
        mean += wave.sample_store[k];
    }
    mean /= window;
    double spread = 0; // what the difference of two unrelated windows comes to
    for (std::uint32_t k = from; k < from + window; ++k) {
        spread += 2 * (wave.sample_store[k] - mean) * (wave.sample_store[k] - mean);
    }
    for (std::uint32_t times = 2; times * period + 3 <= last_lag; times *= 2) {
        const auto centre = static_cast<std::uint32_t>(std::llround(times * period));
        double near[5];
        std::uint32_t best = 0;
        for (std::uint32_t i = 0; i < 5; ++i) {
            near[i] = difference(wave, from, window, centre - 2 + i);
            best = near[i] < near[best] ? i : best;
        }
        if (best == 0 || best == 4 || near[best] > ALIKE * spread) {
            break;
        }
        period =
            (centre - 2 + best + bottom_of(near[best - 1], near[best], near[best + 1])) / times;
    }
    return period;
}

// The range (highest minus lowest sample) of the block of BLOCK samples at `from`.
int block_range(const WaveData& wave, std::uint32_t from) {
    int low = wave.sample_store[from];
    int high = low;
    for (std::uint32_t k = from + 1; k < from + BLOCK; ++k) {
        const int x = wave.sample_store[k];
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return high - low;
}

// Where the windows may start: from the end of the attack to the last
// sounding block, for windows of `span` samples; the whole file when it is
// too short for more.
struct Steady {
    std::uint32_t first = 0; // the first start
    std::uint32_t last = 0;  // the last start
};

Steady steady_part(const WaveData& wave, std::uint32_t span) {
    const std::uint32_t count = wave.sample_count;
    Steady steady;
    steady.last = count - span;
    const std::uint32_t blocks_in_file = count / BLOCK;
    if (blocks_in_file < 2) {
        return steady;
    }
    const std::uint32_t blocks = std::min(blocks_in_file, ENVELOPE_BLOCKS);
    std::vector<std::uint32_t> starts(blocks);
    std::vector<int> ranges(blocks);
    int loudest = 0;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        starts[b] = static_cast<std::uint32_t>(std::uint64_t{blocks_in_file} * b / blocks) * BLOCK;
        ranges[b] = block_range(wave, starts[b]);
        loudest = std::max(loudest, ranges[b]);
    }
    if (loudest == 0) {
        return steady;
    }
    std::uint32_t up = 0;
    while (ranges[up] < LOUD_ENOUGH * loudest) {
        ++up;
    }
    std::uint32_t down = blocks - 1;
    while (ranges[down] < SOUNDING * loudest) {
        --down;
    }
    // The sound is loud from the block that came up to the end of the last
    // one that still sounds.
    const std::uint32_t sound_from = starts[up];
    const std::uint64_t sound_to = std::uint64_t{starts[down]} + BLOCK;
    const auto skip = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(ATTACK_SKIP, (sound_to - sound_from) / 4));
    const std::uint64_t first = std::uint64_t{sound_from} + skip;
    // Windows inside the sound where it holds them, else as near as the file allows.
    steady.first = static_cast<std::uint32_t>(std::min<std::uint64_t>(first, steady.last));
    if (sound_to >= first + span) {
        steady.last =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(sound_to - span, steady.last));
    } else {
        steady.last = steady.first;
    }
    return steady;
}

} // namespace

CycleReading read_cycles(const WaveData& wave) {
    const std::uint32_t count = wave.sample_count;
    CycleReading reading;
    if (count < FEWEST_SAMPLES) {
        return reading;
    }
    // The lags need the window and the longest period after it, and the pair
    // sums one sample more: a short file is read whole, with a period of at
    // most half its length.
    const std::uint32_t longest = std::min(LONGEST_PERIOD, count / 2);
    const std::uint32_t window = std::min(WINDOW, count - 2 - longest);
    const std::uint32_t span = window + longest + 2;
    const Steady steady = steady_part(wave, span);
    const std::uint32_t room = steady.last - steady.first;
    const std::uint32_t windows =
        std::clamp<std::uint32_t>(room / (window / 2 + 1) + 1, 1, WINDOWS);

    // One transform holds a window and its lags, and one sample more.
    std::size_t size = 1;
    while (size < span) {
        size <<= 1;
    }
    const Turns turns = turns_of(size);
    std::vector<WindowReading> read;
    for (std::uint32_t i = 0; i < windows; ++i) {
        const auto from = static_cast<std::uint32_t>(
            steady.first + (windows > 1 ? std::uint64_t{room} * i / (windows - 1) : 0));
        const WindowReading one = read_window(wave, from, window, longest, turns);
        if (one.period > 0) {
            read.push_back(one);
        }
    }
    if (read.empty() || 2 * read.size() < windows) {
        return reading;
    }
    // The period that most windows agree on: the median, and those near it.
    std::vector<double> periods;
    for (const WindowReading& one : read) {
        periods.push_back(one.period);
    }
    std::sort(periods.begin(), periods.end());
    const double median = periods[periods.size() / 2];
    std::vector<WindowReading> agreeing;
    for (const WindowReading& one : read) {
        if (one.period <= median * AGREE && one.period * AGREE >= median) {
            agreeing.push_back(one);
        }
    }
    if (2 * agreeing.size() < windows) {
        return reading;
    }
    // The cut comes from the steadiest of the loud windows: a fading sound is
    // often purest where it is nearly gone, and a cut from there fills few
    // of the table's steps.
    double low = agreeing.front().period;
    double high = low;
    double loudest = 0;
    for (const WindowReading& one : agreeing) {
        low = std::min(low, one.period);
        high = std::max(high, one.period);
        loudest = std::max(loudest, one.energy);
    }
    const WindowReading* steadiest = nullptr;
    for (const WindowReading& one : agreeing) {
        if (one.energy >= LOUD_WINDOW * loudest &&
            (steadiest == nullptr || one.depth < steadiest->depth)) {
            steadiest = &one;
        }
    }
    reading.waver_cents = agreeing.size() > 1 ? 1200 * std::log2(high / low) : 0;

    // Each agreeing window's period refined; the period is their mean, and
    // the cut is one refined period of the steadiest window long.
    double sum = 0;
    for (const WindowReading& one : agreeing) {
        sum += refined(wave, one, window);
    }
    const double period = sum / static_cast<double>(agreeing.size());
    const double cut_period = refined(wave, *steadiest, window);
    const std::uint32_t from = steadiest->from;

    reading.period_exact = period;
    reading.period = static_cast<std::uint32_t>(std::llround(cut_period));
    reading.cycles = static_cast<std::uint32_t>(std::llround(count / period));
    if (reading.cycles < 2 || reading.period < 2) {
        return CycleReading{};
    }
    // The cut: from the steepest rising crossing of the mean within the first
    // period of the steadiest window, and inside the file. The mean is that of
    // whole cycles (a part cycle would lift or lower it), to the nearest whole
    // sample value, so that a cycle drawn from a sample on the zero line (as a
    // sine's) is cut from that sample, not from the one after it.
    const std::uint32_t whole =
        std::max<std::uint32_t>(1, window / reading.period) * reading.period;
    const std::uint32_t in_file = std::min(whole, count - from);
    double cycles_mean = 0;
    for (std::uint32_t k = 0; k < in_file; ++k) {
        cycles_mean += wave.sample_store[from + k];
    }
    cycles_mean /= in_file;
    const auto level = static_cast<std::int32_t>(std::lround(cycles_mean));
    std::uint32_t cut = 0;
    std::int32_t steepest = 0;
    const auto first_period = static_cast<std::uint32_t>(std::ceil(cut_period));
    for (std::uint32_t k = 1; k <= first_period && from + k + reading.period <= count; ++k) {
        const std::int32_t before = wave.sample_store[from + k - 1];
        const std::int32_t after = wave.sample_store[from + k];
        if (before < level && after >= level && after - before > steepest) {
            cut = k;
            steepest = after - before;
        }
    }
    reading.start = from + cut;
    return reading;
}

} // namespace fdswave
