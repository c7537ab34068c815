#include "cycle_reading.hpp"

#include "cycle_reading_steps.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace fdswave {

using namespace cycle_steps;

namespace {

// The smallest power of two of at least `samples`: the size of the transform
// that holds a window and its lags.
std::size_t transform_size(std::uint32_t samples) {
    std::size_t size = 1;
    while (size < samples) {
        size <<= 1;
    }
    return size;
}

// The windows of `starts` that read a period.
std::vector<WindowReading> windows_read(const WaveData& wave, const WindowPlan& plan,
                                        const std::vector<std::uint32_t>& starts) {
    const TransformTurns turns = turns_for(transform_size(plan.span));
    std::vector<WindowReading> read;
    for (const std::uint32_t from : starts) {
        const WindowReading window = read_window(wave, from, plan, turns);
        if (window.period > 0) {
            read.push_back(window);
        }
    }
    return read;
}

// The mean of the agreeing windows' refined periods.
double mean_refined_period(const WaveData& wave, const std::vector<WindowReading>& agreeing,
                           const WindowPlan& plan) {
    const double sum = std::accumulate(agreeing.begin(), agreeing.end(), 0.0,
                                       [&wave, &plan](double so_far, const WindowReading& window) {
                                           return so_far + refined_period(wave, window, plan);
                                       });
    return sum / static_cast<double>(agreeing.size());
}

// The cut's first sample: the steepest rising crossing of the mean within
// the first period of the steadiest window, and inside the file. The mean is
// that of whole cycles (a part cycle would lift or lower it), to the nearest
// whole sample value, so that a cycle drawn from a sample on the zero line
// (as a sine's) is cut from that sample, not from the one after it.
std::uint32_t cut_start(const WaveData& wave, const WindowReading& steadiest,
                        std::uint32_t window_samples, double period, std::uint32_t cut_samples) {
    const std::uint32_t whole_cycles =
        std::max<std::uint32_t>(1, window_samples / cut_samples) * cut_samples;
    const std::int32_t level = cut_level(wave, steadiest.from, whole_cycles);
    const auto first_period = static_cast<std::uint32_t>(std::ceil(period));
    return steadiest.from + cut_offset(wave, steadiest.from, level, first_period, cut_samples);
}

} // namespace

CycleReading read_cycles(const WaveData& wave) {
    return read_cycles(wave, SCALE_RATE);
}

CycleReading read_cycles(const WaveData& wave, std::uint32_t sample_rate) {
    const std::uint32_t sample_count = wave.sample_count;
    if (sample_count < FEWEST_SAMPLES) {
        return CycleReading{};
    }
    const WindowPlan plan = window_plan(sample_count, sample_rate);
    const SoundingPart part = sounding_part(wave, plan);
    const std::vector<std::uint32_t> starts = window_starts(part, plan.window_samples);
    const std::vector<WindowReading> agreeing =
        agreement(windows_read(wave, plan, starts), starts.size());
    if (agreeing.empty()) {
        return CycleReading{};
    }
    const WindowReading& steadiest = steadiest_window(agreeing);

    CycleReading reading;
    reading.waver_cents = waver_cents(agreeing);
    // The period is the mean of the agreeing windows' refined periods, and
    // the cut that period long, rounded: one window's period may be a sample
    // or two off where the note drifts.
    reading.period_exact = mean_refined_period(wave, agreeing, plan);
    reading.period = static_cast<std::uint32_t>(std::llround(reading.period_exact));
    reading.cycles = static_cast<std::uint32_t>(std::llround(sample_count / reading.period_exact));
    if (reading.cycles < 2 || reading.period < 2) {
        return CycleReading{};
    }
    reading.start =
        cut_start(wave, steadiest, plan.window_samples, reading.period_exact, reading.period);
    reading.chord_notes =
        chord_notes(harmonic_levels(wave, steadiest.from, plan.span, reading.period_exact));
    reading.steady_first = part.first_start;
    reading.steady_end = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(sample_count, std::uint64_t{part.last_start} + plan.span));
    return reading;
}

} // namespace fdswave
