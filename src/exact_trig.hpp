// sin and cos that give the same bits on every machine, as the C library's
// need not: the chart's output (its reading, its made cycle) is the same
// bytes everywhere, and each of its turns comes from here.
#pragma once

#include <cmath>

namespace fdswave {

inline constexpr double PI = 3.14159265358979323846;

// sin and cos of x, |x| <= pi/4, by their series to the 19th and 20th power:
// beyond those the terms are below a double's last bit there.
inline double series_sin(double x) {
    const double x2 = x * x;
    double sum = 0;
    for (int n = 19; n >= 3; n -= 2) {
        sum = (1 - sum) * x2 / (n * (n - 1));
    }
    return x * (1 - sum);
}
inline double series_cos(double x) {
    const double x2 = x * x;
    double sum = 0;
    for (int n = 20; n >= 2; n -= 2) {
        sum = (1 - sum) * x2 / (n * (n - 1));
    }
    return 1 - sum;
}

struct CosSin {
    double cos = 1;
    double sin = 0;
};

// cos and sin of `eighths` eighths of a turn (0 to 8, whole) and `rest` more
// (0 to 1): the series in the eighth, turned to its place.
inline CosSin cos_sin_in_eighths(unsigned eighths, double rest) {
    const bool odd = (eighths & 1) != 0;
    const double angle = (odd ? 1 - rest : rest) * (PI / 4);
    const double c = series_cos(angle);
    const double s = series_sin(angle);
    // Within the quarter: the first eighth is (c, s), the second (s, c).
    const CosSin in_quarter = odd ? CosSin{s, c} : CosSin{c, s};
    switch ((eighths / 2) % 4) {
    case 0:
        return in_quarter;
    case 1:
        return {-in_quarter.sin, in_quarter.cos};
    case 2:
        return {-in_quarter.cos, -in_quarter.sin};
    default:
        return {in_quarter.sin, -in_quarter.cos};
    }
}

// cos and sin of `turns` whole turns (2 pi each). The reduction to an eighth
// is exact: floor, and products by 8, lose no bit.
inline CosSin cos_sin_of_turns(double turns) {
    const double within = turns - std::floor(turns);
    const double eighths = std::floor(8 * within);
    return cos_sin_in_eighths(static_cast<unsigned>(eighths), 8 * within - eighths);
}

} // namespace fdswave
