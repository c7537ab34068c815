// The steps of the cycle reading (cycle_reading.hpp tells what it reads), in
// the order read_cycles takes them, each callable on its own by a test:
//   1. where the sound sounds: sounding_part
//   2. the windows: window_plan (their sizes at the file's rate), window_starts
//   3. each window's period: read_window (normalised_difference, dips_of,
//      winning_dip)
//   4. agreement: agreeing_windows, enough_windows
//   5. the steadiest: steadiest_window, and how much the agreeing waver
//   6. refinement: refined_period
//   7. the cut: cut_level, cut_offset
//   8. a chord: harmonic_levels, chord_notes
#pragma once

#include "lag_transform.hpp"
#include "wave_input.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fdswave::cycle_steps {

// The lengths in samples below are those at SCALE_RATE samples a second, the
// rate they were chosen at; at twice that rate or more they are times the
// whole number of times it goes into the rate, so that they last about as
// long. The windows' lengths follow from the lowest pitch instead (step 2).
constexpr std::uint32_t SCALE_RATE = 44100;

// 1. Where the sound sounds.
//
// The loudness is read in blocks of LOUDNESS_BLOCK_SAMPLES (23 ms: over half
// a cycle of the lowest note, so a block's range is near the note's): every
// block of a file of up to LOUDNESS_BLOCKS_READ blocks (24 s at 44.1 kHz),
// else that many spread evenly over it, so that a sound is found wherever it
// starts at a bounded cost.
constexpr std::uint32_t LOUDNESS_BLOCK_SAMPLES = 1024;
constexpr std::uint32_t LOUDNESS_BLOCKS_READ = 1024;
// The sound has come up at the first block whose range (highest minus lowest
// sample) reaches COME_UP_SHARE of the loudest block's: near its full level,
// past a swell or a soft onset. It still sounds while a block reaches
// STILL_SOUNDING_SHARE (-26 dB) of it: a fading note keeps its pitch well
// below its peak, but not into the noise of its tail.
constexpr double COME_UP_SHARE = 0.9;
constexpr double STILL_SOUNDING_SHARE = 0.05;
// The attack: the windows start ATTACK_SAMPLES (93 ms) after the
// sound has come up, where a struck or plucked note's pitch still glides, or
// a quarter of the sounding part into a short sound.
constexpr std::uint32_t ATTACK_SAMPLES = 4096;

// Where the windows may start: from the end of the attack to the last that
// ends, with its lags, in a sounding block; in a sound too short for that,
// to the last window that ends in it (its lags past it).
struct SoundingPart {
    std::uint32_t first_start = 0;
    std::uint32_t last_start = 0;
};

struct WindowPlan;

// The sounding part of `wave` for the windows of `plan`; the whole file when
// it holds too few blocks to tell.
SoundingPart sounding_part(const WaveData& wave, const WindowPlan& plan);

// 2. The windows.
//
// Each window compares WINDOW_SAMPLES (46 ms at 44.1 kHz: one cycle of the
// longest period) with the samples up to LONGEST_PERIOD_SAMPLES later (21.5
// Hz at 44.1 kHz). At rates where that is too short for the piano's lowest
// note, the longest period is that of LOWEST_PITCH_HZ (below A0, 27.5 Hz, by
// over half a semitone: 7,246 samples at 192 kHz) and the window one cycle of
// it, 8 samples short so that a window and its lags fit a transform of a
// power of two. WINDOW_COUNT windows spread over the sounding part see a
// vibrato's swing and a note's drift, and outvote a window on a glitch.
constexpr std::uint32_t WINDOW_SAMPLES = 2040;
constexpr std::uint32_t LONGEST_PERIOD_SAMPLES = 2048;
constexpr double LOWEST_PITCH_HZ = 26.5;
constexpr std::uint32_t WINDOW_SHORT_OF_PERIOD_SAMPLES = 8;
constexpr std::uint32_t WINDOW_COUNT = 12;
// Too few samples to tell a repetition from chance.
constexpr std::uint32_t FEWEST_SAMPLES = 32;

// The sizes of one file's reading, in samples.
struct WindowPlan {
    std::uint32_t window_samples = 0; // compared with their lags
    std::uint32_t longest_period = 0; // the longest lag that can win
    std::uint32_t span = 0;           // a window, its lags and one sample more for the pairs
    std::uint32_t block_samples = LOUDNESS_BLOCK_SAMPLES;
    std::uint32_t attack_samples = ATTACK_SAMPLES;
    std::uint32_t longest_refinement_lag = 0; // see step 6
};

// The plan of a file of `sample_count` samples (at least FEWEST_SAMPLES) at
// `sample_rate` samples a second (0: SCALE_RATE): a short file is read
// whole, with a period of at most half its length.
WindowPlan window_plan(std::uint32_t sample_count, std::uint32_t sample_rate);

// Where the windows start: evenly over the sounding part, one every half
// window or more, at least one (two where the part has room) and at most
// WINDOW_COUNT.
std::vector<std::uint32_t> window_starts(const SoundingPart& part, std::uint32_t window_samples);

// 3. Each window's period.
//
// A lag is a period where the window's normalised difference (0: the same
// wave, 1: unrelated) dips under DIP_LIMIT: a tenth of the wave's energy
// left over, which a note with a little noise or drift still reaches and
// noise does not. A window where nothing dips that far may still read a weak
// period, under WEAK_DIP_LIMIT: a breathy choir, a low struck string whose
// partials drift apart. Weak periods count only where firm ones are too few
// (step 4), and only beside a firm one.
constexpr double DIP_LIMIT = 0.1;
constexpr double WEAK_DIP_LIMIT = 0.3;
// A weak dip must also stand out: between half its lag and it the
// difference rises WEAK_DIP_RISE above it. A note is unlike itself half a
// period on; a tone in loud noise dips at random at short lags, where the
// difference is flat at the noise's share.
constexpr double WEAK_DIP_RISE = 0.5;
// Among the dips, the first wins unless a later one is far deeper: its depth
// times DEEPER_MULTIPLE_RATIO, plus DEEPER_MULTIPLE_SLACK, still under the
// first's. A loud partial dips at a part of the period, far shallower than
// at the whole; a wave that repeats dips about as deep at its multiples.
constexpr double DEEPER_MULTIPLE_RATIO = 4;
constexpr double DEEPER_MULTIPLE_SLACK = 0.03;
// Dips within NEAR_DIPS_RATIO of the winner (2 %, a third of a semitone) are
// the same period read twice (a piano's low strings, detuned and with their
// partials stretched, repeat at a cluster of near lags): the deepest of them
// is the period.
constexpr double NEAR_DIPS_RATIO = 1.02;

// For each lag up to `lags`, the squared difference of the `window_samples`
// samples at `from` from those `lag` later, over the sum of both parts'
// energies: 0 where the wave repeats, about 1 where it is unrelated, up to 2
// where it is inverted; entry 0 is 1. The samples are first summed in pairs,
// which silences a buzz at half the sample rate (a wave that alternates from
// sample to sample repeats at every even lag, whatever else it holds) and
// keeps every other period. `window_energy` is set to the window's energy.
std::vector<double> normalised_difference(const WaveData& wave, std::uint32_t from,
                                          std::uint32_t window_samples, std::uint32_t lags,
                                          const TransformTurns& turns, double& window_energy);

// A valley of the difference: its lowest lag and how low the parabola
// through it and its neighbours reaches.
struct Dip {
    std::uint32_t lag = 0;
    double depth = 1;
};

// The dips of `difference` under `limit` at lags 2 to `longest_period` (it
// holds one more), each with a rise of at least `rise` before it (from half
// its lag).
std::vector<Dip> dips_of(const std::vector<double>& difference, std::uint32_t longest_period,
                         double limit = DIP_LIMIT, double rise = 0);

// The index of the dip that wins among `dips` (all under `limit`), or
// dips.size() when there is none.
std::size_t winning_dip(const std::vector<Dip>& dips, double limit = DIP_LIMIT);

// The parabola through (-1, before), (0, at), (1, after): where its bottom
// lies, within half a sample; 0 when the three do not make a dip.
double parabola_bottom(double before, double at, double after);

// The period one window reads.
struct WindowReading {
    std::uint32_t from = 0; // the window's first sample
    double period = 0;      // 0: no period
    double depth = 1;       // how little the wave differs from itself one period later
    double energy = 0;      // how loud the window is: the sum of its squared pair sums
    bool firm = false;      // dips under DIP_LIMIT, not only under WEAK_DIP_LIMIT
};

// The period of the window at `from`: the winning dip, below one sample; a
// weak one where no dip is firm.
WindowReading read_window(const WaveData& wave, std::uint32_t from, const WindowPlan& plan,
                          const TransformTurns& turns);

// 4. Agreement.
//
// The windows agree on a period within AGREEMENT_RATIO of their median (a
// quarter tone each way): a vibrato or a drift stays within it, a window
// that read an octave or a fifth away does not. At least half the windows
// placed must read a period, and at least half must agree.
constexpr double AGREEMENT_RATIO = 1.03;

// The windows of `read` (those that read a period) within AGREEMENT_RATIO of
// their median period, in their order.
std::vector<WindowReading> agreeing_windows(const std::vector<WindowReading>& read);

// Whether `count` windows are at least half of the `placed`.
bool enough_windows(std::size_t count, std::size_t placed);

// The agreeing windows of those `read` of `placed`, the firm ones that the
// period and the cut come from: of the firm ones where enough agree; else,
// where enough of all agree and one of them is firm, the firm ones of those
// (a weak window's dip is too shallow to place the period well); empty when
// neither.
std::vector<WindowReading> agreement(const std::vector<WindowReading>& read, std::size_t placed);

// 5. The steadiest.
//
// The cut comes from a window of at least LOUD_WINDOW_SHARE of the loudest
// agreeing window's energy (-3 dB): a fading sound is often purest where it
// is nearly gone, and a cut from there fills few of the table's steps.
constexpr double LOUD_WINDOW_SHARE = 0.5;

// The first of the least depth among the loud windows of `agreeing` (not
// empty).
const WindowReading& steadiest_window(const std::vector<WindowReading>& agreeing);

// How far the periods of `agreeing` spread, in cents; 0 for one window.
double waver_cents(const std::vector<WindowReading>& agreeing);

// 6. Refinement.
//
// A window's period is refined at 2, 4, 8... periods after it, up to
// LONGEST_REFINEMENT_LAG_SAMPLES (0.37 s), while the difference
// there stays under STILL_ALIKE_SHARE of what two unrelated windows would
// give: past that the sound has changed too much to match.
constexpr std::uint32_t LONGEST_REFINEMENT_LAG_SAMPLES = 16384;
constexpr double STILL_ALIKE_SHARE = 0.3;

// The period of `window` refined: the parabola's error is divided by the
// multiple at which it is found.
double refined_period(const WaveData& wave, const WindowReading& window, const WindowPlan& plan);

// 7. The cut.
//
// The mean of the `length` samples from `from` that lie in the file, to the
// nearest whole sample value: the level the cut starts by crossing.
std::int32_t cut_level(const WaveData& wave, std::uint32_t from, std::uint32_t length);

// Where the cut starts, counted from `from`: at the steepest rising crossing
// of `level` within the first `search` samples after `from` (from sample 1,
// whose sample before is in the window), with a whole cut of `period`
// samples inside the file; 0 when none rises.
std::uint32_t cut_offset(const WaveData& wave, std::uint32_t from, std::int32_t level,
                         std::uint32_t search, std::uint32_t period);

// 8. A chord.
//
// A chord whose notes share a period (a major triad's are 4:5:6 of it)
// repeats at that common period, whose own harmonics below the lowest note
// are silent: its strong harmonics are the notes' and their overtones. A
// note whose fundamental is weak (a low piano string, a choir's formants)
// still sounds there, and it fills its harmonics up to the lowest strong
// one's octave, where a chord leaves a silent gap (4:5:6 leaves the 7th).
// The first CHORD_HARMONICS harmonics are weighed, over the steadiest
// window and its lags through a Hann window (so that a note a few cents off
// the common period does not spill into the gaps); a strong one reaches
// CHORD_STRONG_SHARE of the strongest (-10 dB), a silent one stays under
// CHORD_SILENT_SHARE (-30 dB). A chord has 2 to CHORD_MOST_NOTES notes.
constexpr std::uint32_t CHORD_HARMONICS = 24;
constexpr double CHORD_STRONG_SHARE = 0.3;
constexpr double CHORD_SILENT_SHARE = 0.03;
constexpr std::uint32_t CHORD_MOST_NOTES = 4;

// The levels of harmonics 1 to CHORD_HARMONICS of `period` (entry 0 is the
// first) over the whole periods of the `span` samples from `from`; empty
// when fewer than two periods fit.
std::vector<double> harmonic_levels(const WaveData& wave, std::uint32_t from, std::uint32_t span,
                                    double period);

// How many notes sound in a wave of these harmonic levels: 0 for one note
// (or too few levels to tell), else 2 to CHORD_MOST_NOTES.
std::uint32_t chord_notes(const std::vector<double>& levels);

} // namespace fdswave::cycle_steps
