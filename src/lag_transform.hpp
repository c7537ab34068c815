// The transform that the cycle reading compares a window with its lags by:
// a radix-2 transform of complex samples, whose turns come from the series
// of exact_trig.hpp, so that it gives the same bits on every machine.
#pragma once

#include <cstddef>
#include <vector>

namespace fdswave {

// What a transform of n samples (a power of two) needs, found once for all
// the transforms of that size: the pairs of indices that it swaps to put its
// samples in bit-reversed order (index, its reverse, index < reverse), and
// each pass's turns in a row, so that a pass reads them one after the other:
// the pass of butterflies `half` apart takes turn k from index half + k of
// `pass_re`, `pass_im` (real and imaginary parts). The last pass's row, from
// n / 2 on, holds all the turns e^(-2 pi i k / n), k < n / 2.
struct TransformTurns {
    std::vector<std::size_t> swaps;
    std::vector<double> pass_re;
    std::vector<double> pass_im;
};

// The turns of a transform of `size` samples, a power of two.
TransformTurns turns_for(std::size_t size);

// The transform of `re`, `im` (the size the turns are for) in place, forward or
// inverse; the inverse is not scaled by the size.
void transform_in_place(std::vector<double>& re, std::vector<double>& im,
                        const TransformTurns& turns, bool inverse);

} // namespace fdswave
