#include "lag_transform.hpp"

#include "exact_trig.hpp"

#include <initializer_list>
#include <utility>

namespace fdswave {

namespace {

// The pairs of indices to swap for the order of bit-reversed indices, where
// the butterflies of the transform find the samples.
std::vector<std::size_t> bit_reverse_swaps(std::size_t size) {
    std::vector<std::size_t> swaps;
    for (std::size_t index = 1, reversed = 0; index < size; ++index) {
        std::size_t bit = size >> 1;
        for (; (reversed & bit) != 0; bit >>= 1) {
            reversed ^= bit;
        }
        reversed ^= bit;
        if (index < reversed) {
            swaps.push_back(index);
            swaps.push_back(reversed);
        }
    }
    return swaps;
}

// The butterfly of samples `top` and `bottom` with the turn (turn_re,
// turn_im): bottom turned, then their difference and their sum.
void butterfly(double& top_re, double& top_im, double& bottom_re, double& bottom_im, double turn_re,
               double turn_im) {
    const double turned_re = bottom_re * turn_re - bottom_im * turn_im;
    const double turned_im = bottom_re * turn_im + bottom_im * turn_re;
    bottom_re = top_re - turned_re;
    bottom_im = top_im - turned_im;
    top_re += turned_re;
    top_im += turned_im;
}

// The passes below take the samples and the turns by pointers that never
// alias (__restrict, which g++, clang and MSVC know), so that they run
// several butterflies a step.

// One pass of butterflies `half` apart, on the group of 2 `half` samples at
// `re`, `im`: sample k of its first half with sample k of its second, by
// turn k of `turn_re`, `turn_im`.
void one_pass(double* __restrict re, double* __restrict im, const double* __restrict turn_re,
              const double* __restrict turn_im, double sign, std::size_t half) {
    for (std::size_t k = 0; k < half; ++k) {
        butterfly(re[k], im[k], re[half + k], im[half + k], turn_re[k], sign * turn_im[k]);
    }
}

// Two passes at once, on a group of 4 `half` samples whose quarters start at
// `a`, `b`, `c` and `d` (real parts, then imaginary ones): the pass of
// butterflies `half` apart (its turns at `turn_re`, `turn_im`), then that of
// 2 `half` apart (at `turn_re`, `turn_im` + 2 `half`, where TransformTurns'
// pass_re and pass_im hold them), on the four samples k of the quarters while
// they are at hand. Each butterfly is the one the passes make one after the
// other.
void two_passes(double* __restrict a_re, double* __restrict a_im, double* __restrict b_re,
                double* __restrict b_im, double* __restrict c_re, double* __restrict c_im,
                double* __restrict d_re, double* __restrict d_im, const double* __restrict turn_re,
                const double* __restrict turn_im, double sign, std::size_t half) {
    const double* const next_re = turn_re + half;
    const double* const next_im = turn_im + half;
    for (std::size_t k = 0; k < half; ++k) {
        double a_k_re = a_re[k];
        double a_k_im = a_im[k];
        double b_k_re = b_re[k];
        double b_k_im = b_im[k];
        double c_k_re = c_re[k];
        double c_k_im = c_im[k];
        double d_k_re = d_re[k];
        double d_k_im = d_im[k];
        const double first_im = sign * turn_im[k];
        butterfly(a_k_re, a_k_im, b_k_re, b_k_im, turn_re[k], first_im);
        butterfly(c_k_re, c_k_im, d_k_re, d_k_im, turn_re[k], first_im);
        butterfly(a_k_re, a_k_im, c_k_re, c_k_im, next_re[k], sign * next_im[k]);
        butterfly(b_k_re, b_k_im, d_k_re, d_k_im, next_re[half + k], sign * next_im[half + k]);
        a_re[k] = a_k_re;
        a_im[k] = a_k_im;
        b_re[k] = b_k_re;
        b_im[k] = b_k_im;
        c_re[k] = c_k_re;
        c_im[k] = c_k_im;
        d_re[k] = d_k_re;
        d_im[k] = d_k_im;
    }
}

// A group of this many samples (16 KiB, their real and imaginary parts)
// stays in the fastest cache while all its passes run.
constexpr std::size_t CACHED_GROUP = 1024;

// All the passes of the transform within the group of `count` samples at
// `re`, `im` (a power of two): a group larger than CACHED_GROUP as its two
// halves, each whole, and then the pass that joins them; a smaller one pass
// after pass, two at a time, the last alone where their count is odd. The
// butterflies are those of the passes over the whole transform, one after
// the other: only their order differs, and no butterfly's arithmetic.
void group_passes(double* re, double* im, const TransformTurns& turns, double sign,
                  std::size_t count) {
    const double* const pass_re = turns.pass_re.data();
    const double* const pass_im = turns.pass_im.data();
    if (count > CACHED_GROUP) {
        const std::size_t half = count / 2;
        group_passes(re, im, turns, sign, half);
        group_passes(re + half, im + half, turns, sign, half);
        one_pass(re, im, pass_re + half, pass_im + half, sign, half);
        return;
    }
    std::size_t half = 1;
    for (; 4 * half <= count; half *= 4) {
        for (std::size_t first = 0; first < count; first += 4 * half) {
            double* const x_re = re + first;
            double* const x_im = im + first;
            two_passes(x_re, x_im, x_re + half, x_im + half, x_re + 2 * half, x_im + 2 * half,
                       x_re + 3 * half, x_im + 3 * half, pass_re + half, pass_im + half, sign,
                       half);
        }
    }
    if (half < count) {
        one_pass(re, im, pass_re + half, pass_im + half, sign, half);
    }
}

} // namespace

TransformTurns turns_for(std::size_t size) {
    TransformTurns turns{bit_reverse_swaps(size), std::vector<double>(size),
                         std::vector<double>(size)};
    // All the turns, in the last pass's row.
    double* const all_re = turns.pass_re.data() + size / 2;
    double* const all_im = turns.pass_im.data() + size / 2;
    const std::size_t quarter = size / 4;
    for (std::size_t k = 0; k < size / 2; ++k) {
        // Past a quarter turn, the turn is that of the angle a quarter less,
        // turned once more: cos, sin become -sin, cos.
        const bool past_quarter = quarter != 0 && k >= quarter;
        const std::size_t within_quarter = past_quarter ? k - quarter : k;
        double cosine = 0;
        double sine = 0;
        if (8 * within_quarter <= size) {
            // Up to an eighth of a turn, from the series directly.
            const double angle =
                2 * PI * static_cast<double>(within_quarter) / static_cast<double>(size);
            cosine = series_cos(angle);
            sine = series_sin(angle);
        } else {
            // Past an eighth, from the angle to the quarter turn.
            const double angle =
                2 * PI * static_cast<double>(quarter - within_quarter) / static_cast<double>(size);
            cosine = series_sin(angle);
            sine = series_cos(angle);
        }
        all_re[k] = past_quarter ? -sine : cosine;
        all_im[k] = -(past_quarter ? cosine : sine);
    }
    for (std::size_t half = 1; half < size / 2; half <<= 1) {
        const std::size_t stride = size / (2 * half);
        for (std::size_t k = 0; k < half; ++k) {
            turns.pass_re[half + k] = all_re[k * stride];
            turns.pass_im[half + k] = all_im[k * stride];
        }
    }
    return turns;
}

void transform_in_place(std::vector<double>& re, std::vector<double>& im,
                        const TransformTurns& turns, bool inverse) {
    // The real parts first, then the imaginary ones: each row alone stays in
    // the fastest cache while its samples are swapped about it.
    for (std::vector<double>* const row : {&re, &im}) {
        double* const samples = row->data();
        for (std::size_t pair = 0; pair < turns.swaps.size(); pair += 2) {
            std::swap(samples[turns.swaps[pair]], samples[turns.swaps[pair + 1]]);
        }
    }
    group_passes(re.data(), im.data(), turns, inverse ? -1 : 1, re.size());
}

} // namespace fdswave
