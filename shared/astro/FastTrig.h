// Sine and cosine of one angle together, for the series and conversions that
// evaluate many of them per call. For the angles these meet (a few hundred
// radians at most) the result is within an ulp or two of the C library's; any
// other argument goes to the C library itself. Allocates nothing, keeps no
// state.
#pragma once

#include "text/CheckedNumber.h"

#include <cmath>

namespace FastTrig {

struct SinCos
{
    double s;
    double c;
};

// sin x and cos x of an angle in radians.
inline SinCos sinCos(double x)
{
    // Beyond this the reduction below loses accuracy; such angles are rare
    // enough to leave to the library.
    constexpr double kLimit = 1.0e5;
    if (!(std::fabs(x) <= kLimit))
        return {std::sin(x), std::cos(x)};

    // x = n * pi/2 + r with |r| <= pi/4. pi/2 is split in a part of 33
    // significant bits, whose product with n is exact, and the rest.
    constexpr double kTwoOverPi = 0.6366197723675814;
    constexpr double kHalfPiHigh = 0x1.921fb544p+0;
    constexpr double kHalfPiLow = 0x1.0b4611a626331p-34;
    // Adding and taking away 1.5 * 2^52 rounds to the nearest whole number.
    constexpr double kRound = 0x1.8p52;
    const double n = (x * kTwoOverPi + kRound) - kRound;
    const double r = (x - n * kHalfPiHigh) - n * kHalfPiLow;
    const double r2 = r * r;

    // Taylor series on |r| <= pi/4: the first term left out is below 1e-19
    // for the sine and 1e-18 for the cosine.
    const double sinR =
        r +
        r * r2 *
            (-1.0 / 6 +
             r2 * (1.0 / 120 +
                   r2 * (-1.0 / 5040 +
                         r2 * (1.0 / 362880 + r2 * (-1.0 / 39916800 +
                                                    r2 * (1.0 / 6227020800 +
                                                          r2 * (-1.0 / 1307674368000 +
                                                                r2 * (1.0 / 355687428096000))))))));
    const double cosR =
        1.0 +
        r2 * (-0.5 +
              r2 * (1.0 / 24 +
                    r2 * (-1.0 / 720 +
                          r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 +
                                                    r2 * (1.0 / 479001600 +
                                                          r2 * (-1.0 / 87178291200 +
                                                                r2 * (1.0 / 20922789888000))))))));

    switch (ToInteger<long long>(n) & 3) {
    case 0:
        return {sinR, cosR};
    case 1:
        return {cosR, -sinR};
    case 2:
        return {-sinR, -cosR};
    default:
        return {-cosR, sinR};
    }
}

} // namespace FastTrig
