// The sine and cosine the series and conversions take in place of the C
// library's: within an ulp or two of it, in every quadrant, at the quadrant
// edges and far out.
#include "astro/FastTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FastTrig, AgreesWithTheLibraryWithinTwoUlps)
{
    constexpr double kTwoUlpsOfOne = 2.0 * std::numeric_limits<double>::epsilon();
    double worst = 0.0;
    auto check = [&](double x) {
        const FastTrig::SinCos got = FastTrig::sinCos(x);
        const double e = std::fmax(std::fabs(got.s - std::sin(x)), std::fabs(got.c - std::cos(x)));
        worst = std::fmax(worst, e);
        EXPECT_LE(e, kTwoUlpsOfOne) << "x " << x;
    };
    for (double x = -1000.0; x < 1000.0; x += 0.0173)
        check(x);
    // The edges between the quadrants, and zero.
    for (int k = -8; k <= 8; ++k) {
        const double edge = k * M_PI / 4.0;
        for (double dx : {-1e-12, 0.0, 1e-12})
            check(edge + dx);
    }
    check(-0.0);
    check(5e-310);
    // Far out the library takes over.
    check(1e5 + 0.5);
    check(-3.3e7);
    check(1e300);
    RecordProperty("worst", std::to_string(worst));
}

TEST(FastTrig, SignsAndSpecialValues)
{
    EXPECT_EQ(FastTrig::sinCos(0.0).s, 0.0);
    EXPECT_EQ(FastTrig::sinCos(0.0).c, 1.0);
    EXPECT_GT(FastTrig::sinCos(M_PI).s, 0.0); // double pi lies below pi
    EXPECT_EQ(FastTrig::sinCos(M_PI).c, -1.0);
    EXPECT_TRUE(std::isnan(FastTrig::sinCos(std::nan("")).s));
    EXPECT_TRUE(std::isnan(FastTrig::sinCos(std::numeric_limits<double>::infinity()).c));
}

} // namespace
