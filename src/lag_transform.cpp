#include "lag_transform.hpp"

#include "exact_trig.hpp"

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

} // namespace

TransformTurns turns_for(std::size_t size) {
    TransformTurns turns{std::vector<double>(size / 2), std::vector<double>(size / 2),
                         bit_reverse_swaps(size)};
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
        turns.re[k] = past_quarter ? -sine : cosine;
        turns.im[k] = -(past_quarter ? cosine : sine);
    }
    return turns;
}

void transform_in_place(std::vector<double>& re, std::vector<double>& im,
                        const TransformTurns& turns, bool inverse) {
    for (std::size_t pair = 0; pair < turns.swaps.size(); pair += 2) {
        std::swap(re[turns.swaps[pair]], re[turns.swaps[pair + 1]]);
        std::swap(im[turns.swaps[pair]], im[turns.swaps[pair + 1]]);
    }
    const std::size_t size = re.size();
    const double sign = inverse ? -1 : 1;
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const std::size_t stride = size / length;
        for (std::size_t first = 0; first < size; first += length) {
            for (std::size_t k = 0; k < length / 2; ++k) {
                const double turn_re = turns.re[k * stride];
                const double turn_im = sign * turns.im[k * stride];
                const std::size_t top = first + k;
                const std::size_t bottom = top + length / 2;
                const double turned_re = re[bottom] * turn_re - im[bottom] * turn_im;
                const double turned_im = re[bottom] * turn_im + im[bottom] * turn_re;
                re[bottom] = re[top] - turned_re;
                im[bottom] = im[top] - turned_im;
                re[top] += turned_re;
                im[top] += turned_im;
            }
        }
    }
}

} // namespace fdswave
