#include "cycle_reading.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace fdswave {

namespace {

// The attack is looked for in BLOCKS blocks of BLOCK samples: the first block
// whose range (highest minus lowest sample) reaches LOUD_ENOUGH of the
// loudest block's range is where the sound has come up.
constexpr std::uint32_t BLOCK = 1024;
constexpr std::uint32_t BLOCKS = 256;
constexpr double LOUD_ENOUGH = 0.9;

// The window compared with itself one lag later, the longest period looked
// for, and the longest lag at which the period is refined.
constexpr std::uint32_t WINDOW = 2048;
constexpr std::uint32_t LONGEST_PERIOD = 2048;
constexpr std::uint32_t LONGEST_LAG = 16384;

// A lag is a period when its normalised difference falls below DIP (pitch
// trackers use 0.1 to 0.2). A multiple of the period refines it while the
// window's difference there stays below ALIKE of what two unrelated windows
// would give.
constexpr double DIP = 0.15;
constexpr double ALIKE = 0.3;

// A long window is first read coarsely, in sums of COARSE samples, for lags
// past FINE_LAGS; the dip found so is then looked for sample by sample. A
// window of at most FINE_WORK lags times samples is read sample by sample.
constexpr std::uint32_t COARSE = 4;
constexpr std::uint32_t FINE_LAGS = 64;
constexpr std::uint64_t FINE_WORK = 1u << 20;

// Too few samples to tell a repetition from chance.
constexpr std::uint32_t FEWEST_SAMPLES = 32;

// Where the steady part starts: one block after the first block, of the first
// BLOCKS, that is nearly as loud as the loudest; 0 for a file of one block.
std::uint32_t steady_start(const WaveData& wave) {
    const std::uint32_t blocks = std::min(BLOCKS, wave.sample_count / BLOCK);
    if (blocks < 2) {
        return 0;
    }
    std::vector<int> ranges(blocks);
    int loudest = 0;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        int low = wave.sample_store[b * BLOCK];
        int high = low;
        for (std::uint32_t k = b * BLOCK + 1; k < (b + 1) * BLOCK; ++k) {
            const int x = wave.sample_store[k];
            low = std::min(low, x);
            high = std::max(high, x);
        }
        ranges[b] = high - low;
        loudest = std::max(loudest, ranges[b]);
    }
    std::uint32_t b = 0;
    while (ranges[b] < LOUD_ENOUGH * loudest) {
        ++b;
    }
    return (b + 1) * BLOCK;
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

// The squared difference of the first `window` samples of `x` from those
// `lag` samples later. Whole numbers, so the same on every machine.
double difference(const std::vector<std::int32_t>& x, std::uint32_t window, std::uint32_t lag) {
    std::int64_t sum = 0;
    for (std::uint32_t j = 0; j < window; ++j) {
        const std::int64_t d = x[j] - x[j + lag];
        sum += d * d;
    }
    return static_cast<double>(sum);
}

// The first lag of `x`, from `shortest` to `longest`, whose difference over
// the mean difference of the lags up to it dips under DIP, and then the
// bottom of that dip (followed up to `last`); 0 when none dips.
std::uint32_t first_dip(const std::vector<std::int32_t>& x, std::uint32_t window,
                        std::uint32_t shortest, std::uint32_t longest, std::uint32_t last) {
    double running = 0;
    std::uint32_t lag = 0;
    double lowest = DIP;
    for (std::uint32_t tau = 1; tau <= last && (tau <= longest || lag != 0); ++tau) {
        const double d = difference(x, window, tau);
        running += d;
        const double normalised = running > 0 ? d * tau / running : 1;
        if (normalised < lowest && tau >= shortest) {
            lag = tau;
            lowest = normalised;
        } else if (lag != 0) {
            break;
        }
    }
    return lag;
}

// The period of `x` to a whole sample, from 2 to `longest` (lags up to `last`
// may be read): the first dip, read sample by sample for a short window or
// short lags, else coarsely and then sample by sample around the coarse dip,
// down to its bottom. 0: no dip.
std::uint32_t whole_period(const std::vector<std::int32_t>& x, std::uint32_t window,
                           std::uint32_t longest, std::uint32_t last) {
    if (std::uint64_t{window} * longest <= FINE_WORK) {
        return first_dip(x, window, 2, longest, last);
    }
    const std::uint32_t short_lag = first_dip(x, window, 2, FINE_LAGS, last);
    if (short_lag != 0) {
        return short_lag;
    }
    std::vector<std::int32_t> sums(x.size() / COARSE);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        for (std::size_t k = 0; k < COARSE; ++k) {
            sums[i] += x[COARSE * i + k];
        }
    }
    const std::uint32_t coarse =
        first_dip(sums, window / COARSE, FINE_LAGS / COARSE, longest / COARSE,
                  static_cast<std::uint32_t>(sums.size()) - window / COARSE);
    if (coarse == 0) {
        return 0;
    }
    const std::uint32_t centre = coarse * COARSE;
    std::uint32_t lag = centre;
    double lowest = difference(x, window, lag);
    for (std::uint32_t tau = centre - COARSE; tau <= centre + COARSE && tau <= last; ++tau) {
        const double d = difference(x, window, tau);
        if (d < lowest) {
            lag = tau;
            lowest = d;
        }
    }
    // Down to the bottom, should the dip go on past the lags read.
    while (lag < last && difference(x, window, lag + 1) < lowest) {
        lowest = difference(x, window, ++lag);
    }
    while (lag > 2 && difference(x, window, lag - 1) < lowest) {
        lowest = difference(x, window, --lag);
    }
    return lag;
}

} // namespace

CycleReading read_cycles(const WaveData& wave) {
    const std::uint32_t count = wave.sample_count;
    CycleReading reading;
    if (count < FEWEST_SAMPLES) {
        return reading;
    }
    // The lags need the window and the longest period after it: a short file
    // is read whole, with a period of at most half its length.
    const std::uint32_t longest = std::min(LONGEST_PERIOD, count / 2);
    const std::uint32_t window = std::min(WINDOW, count - longest);
    const std::uint32_t from = std::min(steady_start(wave), count - window - longest);
    const std::uint32_t span = std::min(count - from, window + LONGEST_LAG);
    std::vector<std::int32_t> x(span);
    double mean = 0;
    for (std::uint32_t k = 0; k < span; ++k) {
        x[k] = wave.sample_store[from + k];
        mean += k < window ? x[k] : 0;
    }
    mean /= window;
    double spread = 0; // what the difference of two unrelated windows comes to
    for (std::uint32_t k = 0; k < window; ++k) {
        spread += 2 * (x[k] - mean) * (x[k] - mean);
    }
    if (!(spread > 0)) {
        return reading;
    }
    const std::uint32_t last_lag = span - window;
    const auto difference_at = [&x, window](std::uint32_t lag) {
        return difference(x, window, lag);
    };

    const std::uint32_t lag = whole_period(x, window, longest, last_lag);
    if (lag == 0) {
        return reading;
    }
    double period = lag;
    if (lag + 1 <= last_lag) {
        period += bottom_of(difference_at(lag - 1), difference_at(lag), difference_at(lag + 1));
    }
    // Refined at 2, 4, 8... periods: the parabola's error is divided by the
    // multiple. It stops where the sound has changed too much to match.
    for (std::uint32_t times = 2; times * period + 3 <= last_lag; times *= 2) {
        const auto centre = static_cast<std::uint32_t>(std::llround(times * period));
        double near[5];
        std::uint32_t best = 0;
        for (std::uint32_t i = 0; i < 5; ++i) {
            near[i] = difference_at(centre - 2 + i);
            best = near[i] < near[best] ? i : best;
        }
        if (best == 0 || best == 4 || near[best] > ALIKE * spread) {
            break;
        }
        period =
            (centre - 2 + best + bottom_of(near[best - 1], near[best], near[best + 1])) / times;
    }

    reading.period_exact = period;
    reading.period = static_cast<std::uint32_t>(std::llround(period));
    reading.cycles = static_cast<std::uint32_t>(std::llround(count / period));
    if (reading.cycles < 2) {
        return CycleReading{};
    }
    // The cut: from the steepest rising crossing of the mean within the first
    // period of the window, and inside the file. The mean is that of whole
    // cycles (a part cycle would lift or lower it), to the nearest whole
    // sample value, so that a cycle drawn from a sample on the zero line (as a
    // sine's) is cut from that sample, not from the one after it.
    const std::uint32_t whole =
        std::max<std::uint32_t>(1, window / reading.period) * reading.period;
    double cycles_mean = 0;
    for (std::uint32_t k = 0; k < whole && k < span; ++k) {
        cycles_mean += x[k];
    }
    cycles_mean /= std::min(whole, span);
    const auto level = static_cast<std::int32_t>(std::lround(cycles_mean));
    std::uint32_t cut = 0;
    std::int32_t steepest = 0;
    const auto first_period = static_cast<std::uint32_t>(std::ceil(period));
    for (std::uint32_t k = 1; k <= first_period && k < span && from + k + reading.period <= count;
         ++k) {
        if (x[k - 1] < level && x[k] >= level && x[k] - x[k - 1] > steepest) {
            cut = k;
            steepest = x[k] - x[k - 1];
        }
    }
    reading.start = from + cut;
    return reading;
}

} // namespace fdswave
