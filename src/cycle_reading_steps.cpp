#include "cycle_reading_steps.hpp"

#include "exact_trig.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace fdswave::cycle_steps {

namespace {

// The range (highest minus lowest sample) of the block at `from`.
// Kept in the samples' own width, so that the loop runs many samples a step.
int block_range(const WaveData& wave, std::uint32_t from, std::uint32_t block_samples) {
    std::int16_t lowest = wave.sample_store[from];
    std::int16_t highest = lowest;
    for (std::uint32_t k = from + 1; k < from + block_samples; ++k) {
        lowest = std::min(lowest, wave.sample_store[k]);
        highest = std::max(highest, wave.sample_store[k]);
    }
    return int{highest} - int{lowest};
}

// The blocks whose loudness is read: where each starts, and its range.
struct Loudness {
    std::vector<std::uint32_t> starts;
    std::vector<int> ranges;
    int loudest = 0;
};

Loudness loudness_of(const WaveData& wave, std::uint32_t blocks_in_file,
                     std::uint32_t block_samples) {
    const std::uint32_t blocks_read = std::min(blocks_in_file, LOUDNESS_BLOCKS_READ);
    Loudness loudness{std::vector<std::uint32_t>(blocks_read), std::vector<int>(blocks_read), 0};
    for (std::uint32_t block = 0; block < blocks_read; ++block) {
        const auto block_in_file = static_cast<std::uint32_t>(
            static_cast<std::uint64_t>(blocks_in_file) * block / blocks_read);
        loudness.starts[block] = block_in_file * block_samples;
        loudness.ranges[block] = block_range(wave, loudness.starts[block], block_samples);
        loudness.loudest = std::max(loudness.loudest, loudness.ranges[block]);
    }
    return loudness;
}

// The parabola's lowest value through (-1, before), (0, at), (1, after);
// `at` where the three do not make a dip.
double parabola_depth(double before, double at, double after) {
    const double curve = before - 2 * at + after;
    if (!(curve > 0)) {
        return at;
    }
    const double offset = parabola_bottom(before, at, after);
    return std::max(0.0, at - offset * offset * curve / 2);
}

// The squared differences of `window_samples` samples of the wave from `from`
// with those `first_lag` to `first_lag` + 4 later, in one pass over the
// window. Whole numbers, so the same on every machine and in any order. A
// difference is at most 65,535 either way, so its square fits 32 bits
// unsigned (the difference's own bits, squared, wrap to it exactly), which
// multiply faster than 64.
std::array<double, 5> squared_differences(const WaveData& wave, std::uint32_t from,
                                          std::uint32_t window_samples, std::uint32_t first_lag) {
    std::array<std::uint64_t, 5> sums{};
    for (std::uint32_t k = from; k < from + window_samples; ++k) {
        const std::int32_t sample = wave.sample_store[k];
        for (std::uint32_t i = 0; i < 5; ++i) {
            const auto difference =
                static_cast<std::uint32_t>(sample - wave.sample_store[k + first_lag + i]);
            const std::uint32_t square = difference * difference; // exact, see above
            sums[i] += square;
        }
    }
    std::array<double, 5> out{};
    std::transform(sums.begin(), sums.end(), out.begin(),
                   [](std::uint64_t sum) { return static_cast<double>(sum); });
    return out;
}

// What the squared difference of two unrelated windows like the one at
// `from` comes to: twice its energy about its mean.
double unrelated_difference(const WaveData& wave, std::uint32_t from,
                            std::uint32_t window_samples) {
    double mean = 0;
    for (std::uint32_t k = from; k < from + window_samples; ++k) {
        mean += wave.sample_store[k];
    }
    mean /= window_samples;
    double unrelated = 0;
    for (std::uint32_t k = from; k < from + window_samples; ++k) {
        unrelated += 2 * (wave.sample_store[k] - mean) * (wave.sample_store[k] - mean);
    }
    return unrelated;
}

// The rows normalised_difference works in.
struct LagRows {
    std::vector<double> pairs;
    std::vector<double> re;
    std::vector<double> im;
    std::vector<double> cross_re;
    std::vector<double> cross_im;
    std::vector<double> energy_before;
};

} // namespace

SoundingPart sounding_part(const WaveData& wave, const WindowPlan& plan) {
    const std::uint32_t sample_count = wave.sample_count;
    const std::uint32_t span = plan.span;
    SoundingPart part;
    part.last_start = sample_count - span;
    const std::uint32_t blocks_in_file = sample_count / plan.block_samples;
    if (blocks_in_file < 2) {
        return part;
    }
    const Loudness loudness = loudness_of(wave, blocks_in_file, plan.block_samples);
    if (loudness.loudest == 0) {
        return part;
    }
    std::uint32_t came_up = 0;
    while (loudness.ranges[came_up] < COME_UP_SHARE * loudness.loudest) {
        ++came_up;
    }
    std::uint32_t last_sounding = static_cast<std::uint32_t>(loudness.ranges.size()) - 1;
    while (loudness.ranges[last_sounding] < STILL_SOUNDING_SHARE * loudness.loudest) {
        --last_sounding;
    }
    // The sound is loud from the block that came up to the end of the last
    // one that still sounds.
    const std::uint32_t sound_from = loudness.starts[came_up];
    const std::uint64_t sound_to =
        std::uint64_t{loudness.starts[last_sounding]} + plan.block_samples;
    const auto attack = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(plan.attack_samples, (sound_to - sound_from) / 4));
    const std::uint64_t after_attack = std::uint64_t{sound_from} + attack;
    // Windows inside the sound where it holds them, else as near as the file allows.
    part.first_start =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(after_attack, part.last_start));
    if (sound_to >= after_attack + span) {
        part.last_start =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(sound_to - span, part.last_start));
    } else {
        // Too short a sound for a window and its lags: its windows lie in
        // it (their lags past it), from the attack to the last that ends in
        // it, since a quickly fading note may settle only well after its
        // attack.
        const std::uint64_t last_in_sound =
            sound_to >= std::uint64_t{part.first_start} + plan.window_samples
                ? sound_to - plan.window_samples
                : part.first_start;
        part.last_start =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(last_in_sound, part.last_start));
    }
    return part;
}

WindowPlan window_plan(std::uint32_t sample_count, std::uint32_t sample_rate) {
    const std::uint32_t rate = sample_rate == 0 ? SCALE_RATE : sample_rate;
    const std::uint32_t times = std::max<std::uint32_t>(1, rate / SCALE_RATE);
    const auto lowest_pitch_period = static_cast<std::uint32_t>(std::ceil(rate / LOWEST_PITCH_HZ));
    const std::uint32_t longest_period = std::max(LONGEST_PERIOD_SAMPLES, lowest_pitch_period);
    const std::uint32_t window_samples =
        std::max(WINDOW_SAMPLES, longest_period - WINDOW_SHORT_OF_PERIOD_SAMPLES);
    WindowPlan plan;
    plan.longest_period = std::min(longest_period, sample_count / 2);
    plan.window_samples = std::min(window_samples, sample_count - 2 - plan.longest_period);
    plan.span = plan.window_samples + plan.longest_period + 2;
    plan.block_samples = LOUDNESS_BLOCK_SAMPLES * times;
    plan.attack_samples = ATTACK_SAMPLES * times;
    plan.longest_refinement_lag = LONGEST_REFINEMENT_LAG_SAMPLES * times;
    return plan;
}

std::vector<std::uint32_t> window_starts(const SoundingPart& part, std::uint32_t window_samples) {
    const std::uint32_t room = part.last_start - part.first_start;
    const std::uint32_t count = std::clamp<std::uint32_t>(room / (window_samples / 2 + 1) + 1,
                                                          room > 0 ? 2 : 1, WINDOW_COUNT);
    std::vector<std::uint32_t> starts;
    starts.reserve(count);
    const std::uint64_t whole_room = room;
    for (std::uint32_t window = 0; window < count; ++window) {
        const std::uint64_t offset = count > 1 ? whole_room * window / (count - 1) : 0;
        starts.push_back(static_cast<std::uint32_t>(part.first_start + offset));
    }
    return starts;
}

std::vector<double> normalised_difference(const WaveData& wave, std::uint32_t from,
                                          std::uint32_t window_samples, std::uint32_t lags,
                                          const TransformTurns& turns, double& window_energy) {
    const std::uint32_t span = window_samples + lags;
    // The working rows, kept from window to window: made anew for each, the
    // memory of a few hundred kilobytes would go back to the system and be
    // faulted in again, page by page, which takes longer than the sums.
    thread_local LagRows rows;
    std::vector<double>& pairs = rows.pairs;
    pairs.resize(span);
    double mean = 0;
    for (std::uint32_t k = 0; k < span; ++k) {
        pairs[k] = static_cast<double>(wave.sample_store[from + k]) +
                   static_cast<double>(wave.sample_store[from + k + 1]);
        mean += pairs[k];
    }
    mean /= span;
    std::transform(pairs.begin(), pairs.end(), pairs.begin(),
                   [mean](double pair) { return pair - mean; });
    const std::size_t size = turns.pass_re.size();
    // Both parts in one transform: the window as the real part, the whole
    // span as the imaginary part.
    std::vector<double>& re = rows.re;
    std::vector<double>& im = rows.im;
    re.assign(size, 0);
    im.assign(size, 0);
    for (std::uint32_t k = 0; k < span; ++k) {
        re[k] = k < window_samples ? pairs[k] : 0;
        im[k] = pairs[k];
    }
    transform_in_place(re, im, turns, false);
    // The cross spectrum conj(W) S, where W and S are the window's and the
    // span's transforms, untangled from the one transform by symmetry; its
    // inverse is the window's product with each lag.
    std::vector<double>& cross_re = rows.cross_re;
    std::vector<double>& cross_im = rows.cross_im;
    cross_re.resize(size); // every entry is written before it is read
    cross_im.resize(size);
    for (std::size_t k = 0; k < size; ++k) {
        const std::size_t mirror = (size - k) % size;
        const double window_re = (re[k] + re[mirror]) / 2;
        const double window_im = (im[k] - im[mirror]) / 2;
        const double span_re = (im[k] + im[mirror]) / 2;
        const double span_im = (re[mirror] - re[k]) / 2;
        cross_re[k] = window_re * span_re + window_im * span_im;
        cross_im[k] = window_re * span_im - window_im * span_re;
    }
    transform_in_place(cross_re, cross_im, turns, true);
    std::vector<double>& energy_before = rows.energy_before; // running sums of the pairs squared
    energy_before.assign(span + 1, 0);
    for (std::uint32_t k = 0; k < span; ++k) {
        energy_before[k + 1] = energy_before[k] + pairs[k] * pairs[k];
    }
    window_energy = energy_before[window_samples];
    std::vector<double> normalised(lags + 1, 1);
    // The size is a power of two, so its inverse is exact: a product by it
    // is the quotient, bit for bit, at a fraction of a division's time.
    const double inverse_size = 1 / static_cast<double>(size);
    for (std::uint32_t lag = 1; lag <= lags; ++lag) {
        const double later_energy = energy_before[lag + window_samples] - energy_before[lag];
        const double both = window_energy + later_energy;
        const double product = cross_re[lag] * inverse_size;
        normalised[lag] = both > 0 ? std::max(0.0, (both - 2 * product) / both) : 1;
    }
    return normalised;
}

double parabola_bottom(double before, double at, double after) {
    const double curve = before - 2 * at + after;
    if (!(curve > 0)) {
        return 0;
    }
    return std::clamp((before - after) / (2 * curve), -0.5, 0.5);
}

std::vector<Dip> dips_of(const std::vector<double>& difference, std::uint32_t longest_period,
                         double limit, double rise) {
    const auto rises_before = [&difference, rise](std::uint32_t lag) {
        const auto from = difference.begin() + static_cast<std::ptrdiff_t>(lag / 2);
        const auto to = difference.begin() + static_cast<std::ptrdiff_t>(lag);
        return rise <= 0 || *std::max_element(from, to) >= difference[lag] + rise;
    };
    std::vector<Dip> dips;
    for (std::uint32_t lag = 2; lag <= longest_period; ++lag) {
        if (difference[lag] < limit && difference[lag] <= difference[lag - 1] &&
            difference[lag] < difference[lag + 1] && rises_before(lag)) {
            dips.push_back(
                {lag, parabola_depth(difference[lag - 1], difference[lag], difference[lag + 1])});
        }
    }
    return dips;
}

std::size_t winning_dip(const std::vector<Dip>& dips, double limit) {
    double deepest = limit;
    for (const Dip& dip : dips) {
        deepest = std::min(deepest, dip.depth);
    }
    const auto first = std::find_if(dips.begin(), dips.end(), [deepest](const Dip& dip) {
        return dip.depth <= DEEPER_MULTIPLE_RATIO * deepest + DEEPER_MULTIPLE_SLACK;
    });
    auto wins = first;
    for (auto near = first; near != dips.end() && near->lag <= first->lag * NEAR_DIPS_RATIO;
         ++near) {
        wins = near->depth < wins->depth ? near : wins;
    }
    return static_cast<std::size_t>(wins - dips.begin());
}

WindowReading read_window(const WaveData& wave, std::uint32_t from, const WindowPlan& plan,
                          const TransformTurns& turns) {
    WindowReading reading;
    reading.from = from;
    const std::vector<double> difference = normalised_difference(
        wave, from, plan.window_samples, plan.longest_period + 1, turns, reading.energy);
    for (const double limit : {DIP_LIMIT, WEAK_DIP_LIMIT}) {
        const double rise = limit == DIP_LIMIT ? 0 : WEAK_DIP_RISE;
        const std::vector<Dip> dips = dips_of(difference, plan.longest_period, limit, rise);
        const std::size_t wins = winning_dip(dips, limit);
        if (wins < dips.size()) {
            const std::uint32_t lag = dips[wins].lag;
            reading.period =
                lag + parabola_bottom(difference[lag - 1], difference[lag], difference[lag + 1]);
            reading.depth = dips[wins].depth;
            reading.firm = limit == DIP_LIMIT;
            break;
        }
    }
    return reading;
}

std::vector<WindowReading> agreeing_windows(const std::vector<WindowReading>& read) {
    std::vector<double> periods(read.size());
    std::transform(read.begin(), read.end(), periods.begin(),
                   [](const WindowReading& window) { return window.period; });
    std::sort(periods.begin(), periods.end());
    const double median = periods[periods.size() / 2];
    std::vector<WindowReading> agreeing;
    std::copy_if(read.begin(), read.end(), std::back_inserter(agreeing),
                 [median](const WindowReading& window) {
                     return window.period <= median * AGREEMENT_RATIO &&
                            window.period * AGREEMENT_RATIO >= median;
                 });
    return agreeing;
}

bool enough_windows(std::size_t count, std::size_t placed) {
    return 2 * count >= placed;
}

std::vector<WindowReading> agreement(const std::vector<WindowReading>& read, std::size_t placed) {
    std::vector<WindowReading> firm;
    std::copy_if(read.begin(), read.end(), std::back_inserter(firm),
                 [](const WindowReading& window) { return window.firm; });
    if (enough_windows(firm.size(), placed)) {
        std::vector<WindowReading> agreeing = agreeing_windows(firm);
        if (enough_windows(agreeing.size(), placed)) {
            return agreeing;
        }
    }
    if (!enough_windows(read.size(), placed)) {
        return {};
    }
    std::vector<WindowReading> agreeing = agreeing_windows(read);
    if (!enough_windows(agreeing.size(), placed)) {
        return {};
    }
    // The weak ones have vouched for the period; the firm ones among them
    // measure it, and without one there is no reading.
    const auto weak = [](const WindowReading& window) { return !window.firm; };
    agreeing.erase(std::remove_if(agreeing.begin(), agreeing.end(), weak), agreeing.end());
    return agreeing;
}

const WindowReading& steadiest_window(const std::vector<WindowReading>& agreeing) {
    double loudest = 0;
    for (const WindowReading& window : agreeing) {
        loudest = std::max(loudest, window.energy);
    }
    const auto loud = [loudest](const WindowReading& window) {
        return window.energy >= LOUD_WINDOW_SHARE * loudest;
    };
    return *std::min_element(agreeing.begin(), agreeing.end(),
                             [&loud](const WindowReading& a, const WindowReading& b) {
                                 return loud(a) != loud(b) ? loud(a) : a.depth < b.depth;
                             });
}

double waver_cents(const std::vector<WindowReading>& agreeing) {
    double shortest = agreeing.front().period;
    double longest = shortest;
    for (const WindowReading& window : agreeing) {
        shortest = std::min(shortest, window.period);
        longest = std::max(longest, window.period);
    }
    return agreeing.size() > 1 ? 1200 * std::log2(longest / shortest) : 0;
}

double refined_period(const WaveData& wave, const WindowReading& window, const WindowPlan& plan) {
    const std::uint32_t from = window.from;
    const std::uint32_t window_samples = plan.window_samples;
    double period = window.period;
    const std::uint32_t last_lag =
        std::min(wave.sample_count - from - window_samples, plan.longest_refinement_lag);
    const double unrelated = unrelated_difference(wave, from, window_samples);
    for (std::uint32_t multiple = 2; multiple * period + 3 <= last_lag; multiple *= 2) {
        // The least of five lags about the multiple, which must lie inside
        // them and be alike enough.
        const auto centre = static_cast<std::uint32_t>(std::llround(multiple * period));
        const std::array<double, 5> around =
            squared_differences(wave, from, window_samples, centre - 2);
        std::uint32_t least = 0;
        for (std::uint32_t i = 0; i < 5; ++i) {
            least = around[i] < around[least] ? i : least;
        }
        if (least == 0 || least == 4 || around[least] > STILL_ALIKE_SHARE * unrelated) {
            break;
        }
        period = (centre - 2 + least +
                  parabola_bottom(around[least - 1], around[least], around[least + 1])) /
                 multiple;
    }
    return period;
}

std::int32_t cut_level(const WaveData& wave, std::uint32_t from, std::uint32_t length) {
    const std::uint32_t in_file = std::min(length, wave.sample_count - from);
    double mean = 0;
    for (std::uint32_t k = 0; k < in_file; ++k) {
        mean += wave.sample_store[from + k];
    }
    mean /= in_file;
    return static_cast<std::int32_t>(std::lround(mean));
}

std::uint32_t cut_offset(const WaveData& wave, std::uint32_t from, std::int32_t level,
                         std::uint32_t search, std::uint32_t period) {
    std::uint32_t offset = 0;
    std::int32_t steepest = 0;
    for (std::uint32_t k = 1; k <= search && from + k + period <= wave.sample_count; ++k) {
        const std::int32_t before = wave.sample_store[from + k - 1];
        const std::int32_t after = wave.sample_store[from + k];
        if (before < level && after >= level && after - before > steepest) {
            offset = k;
            steepest = after - before;
        }
    }
    return offset;
}

std::vector<double> harmonic_levels(const WaveData& wave, std::uint32_t from, std::uint32_t span,
                                    double period) {
    const std::uint32_t in_file = std::min(span, wave.sample_count - from);
    const auto periods = static_cast<std::uint32_t>(static_cast<double>(in_file) / period);
    if (periods < 2) {
        return {};
    }
    const auto length =
        std::min(in_file, static_cast<std::uint32_t>(std::llround(periods * period)));
    double mean = 0;
    for (std::uint32_t k = 0; k < length; ++k) {
        mean += wave.sample_store[from + k];
    }
    mean /= length;
    std::vector<double> weighted(length);
    for (std::uint32_t k = 0; k < length; ++k) {
        const double hann = 0.5 - 0.5 * cos_sin_of_turns(static_cast<double>(k) / length).cos;
        weighted[k] = (wave.sample_store[from + k] - mean) * hann;
    }
    // Four harmonics side by side: each one's turn waits on its own last
    // step, so that four in one pass over the samples take about as long as
    // one. Each harmonic's sums are the same as alone.
    constexpr std::uint32_t SIDE_BY_SIDE = 4;
    static_assert(CHORD_HARMONICS % SIDE_BY_SIDE == 0, "whole groups of harmonics");
    std::vector<double> levels(CHORD_HARMONICS);
    for (std::uint32_t first = 1; first <= CHORD_HARMONICS; first += SIDE_BY_SIDE) {
        // The turn of one sample at each harmonic, applied sample by sample.
        std::array<double, SIDE_BY_SIDE> step_re{};
        std::array<double, SIDE_BY_SIDE> step_im{};
        std::array<double, SIDE_BY_SIDE> turn_re{};
        std::array<double, SIDE_BY_SIDE> turn_im{};
        std::array<double, SIDE_BY_SIDE> sum_re{};
        std::array<double, SIDE_BY_SIDE> sum_im{};
        for (std::uint32_t h = 0; h < SIDE_BY_SIDE; ++h) {
            const CosSin step = cos_sin_of_turns((first + h) / period);
            step_re[h] = step.cos;
            step_im[h] = -step.sin;
            turn_re[h] = 1;
        }
        for (const double sample : weighted) {
            for (std::uint32_t h = 0; h < SIDE_BY_SIDE; ++h) {
                sum_re[h] += sample * turn_re[h];
                sum_im[h] += sample * turn_im[h];
                const double next_re = turn_re[h] * step_re[h] - turn_im[h] * step_im[h];
                turn_im[h] = turn_re[h] * step_im[h] + turn_im[h] * step_re[h];
                turn_re[h] = next_re;
            }
        }
        for (std::uint32_t h = 0; h < SIDE_BY_SIDE; ++h) {
            levels[first + h - 1] = std::sqrt(sum_re[h] * sum_re[h] + sum_im[h] * sum_im[h]);
        }
    }
    return levels;
}

std::uint32_t chord_notes(const std::vector<double>& levels) {
    const double strongest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    const auto count = static_cast<std::uint32_t>(levels.size());
    const auto strong = [&](std::uint32_t harmonic) {
        return levels[harmonic - 1] >= CHORD_STRONG_SHARE * strongest;
    };
    const auto silent = [&](std::uint32_t harmonic) {
        return levels[harmonic - 1] < CHORD_SILENT_SHARE * strongest;
    };
    std::uint32_t lowest = 1;
    while (lowest <= count && !(strongest > 0 && strong(lowest))) {
        ++lowest;
    }
    // (A lowest of 1 leaves no room for a silent gap: a note.)
    if (lowest > count) {
        return 0;
    }
    // Silent below the lowest strong harmonic, and a silent gap before its octave.
    bool silent_below = true;
    for (std::uint32_t harmonic = 1; harmonic < lowest; ++harmonic) {
        silent_below = silent_below && silent(harmonic);
    }
    bool silent_gap = false;
    for (std::uint32_t harmonic = lowest + 1; harmonic < 2 * lowest && harmonic <= count;
         ++harmonic) {
        silent_gap = silent_gap || silent(harmonic);
    }
    // The notes: strong harmonics that are no multiple of a lower strong one.
    std::vector<std::uint32_t> notes;
    for (std::uint32_t harmonic = lowest; harmonic <= count; ++harmonic) {
        if (strong(harmonic) &&
            std::none_of(notes.begin(), notes.end(),
                         [harmonic](std::uint32_t note) { return harmonic % note == 0; })) {
            notes.push_back(harmonic);
        }
    }
    const auto note_count = static_cast<std::uint32_t>(notes.size());
    return silent_below && silent_gap && note_count >= 2 && note_count <= CHORD_MOST_NOTES
               ? note_count
               : 0;
}

} // namespace fdswave::cycle_steps
