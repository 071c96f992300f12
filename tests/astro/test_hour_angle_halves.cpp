// Curves fixed on the local sky keep the hour angle and Dec of their points and work out
// only the RA as the sidereal time moves on: that must give, to the last bit, what the
// whole conversion gives at every sidereal time.
#include "astro/ModuleHorizel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(AltAzToHourAngle, KeptHourAngleGivesTheWholeConversionAtEverySiderealTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double latitudes[] = {-90.0, -33.9, 0.0, 40.0, 52.25, 89.999, 90.0};
    const double times[] = {0.0, 1e-9, 5.999, 12.0, 23.9999999, 24.0, 30.5, -3.25, 1e6, nan};
    int compared = 0;
    for (const double lat : latitudes) {
        for (double alt = -10.0; alt <= 90.0; alt += 12.5) {
            for (double az = 0.0; az <= 360.0; az += 22.5) {
                double h = 0.0;
                double keptDec = 0.0;
                ASSERT_TRUE(ModuleHorizel::AltAzToHourAngle(lat, alt, az, h, keptDec));
                for (const double lst : times) {
                    double ra = -1.0;
                    double dec = -1.0;
                    double a = alt;
                    double z = az;
                    ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, lst, ra, dec, a, z, 1);
                    if (std::isnan(lst)) {
                        EXPECT_EQ(ra, -1.0) << "nothing written for a time that is no number";
                        continue;
                    }
                    EXPECT_TRUE(sameBits(ModuleHorizel::RAOfHourAngle(lst, h), ra))
                        << lat << " " << alt << " " << az << " " << lst;
                    EXPECT_TRUE(sameBits(keptDec, dec)) << lat << " " << alt << " " << az;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(AltAzToHourAngle, InputThatIsNoNumberWritesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double inputs[][3] = {{nan, 10, 10}, {40, nan, 10}, {40, 10, inf}, {-inf, 0, 0}};
    for (const auto &in : inputs) {
        double h = 7.0;
        double dec = 8.0;
        EXPECT_FALSE(ModuleHorizel::AltAzToHourAngle(in[0], in[1], in[2], h, dec));
        EXPECT_EQ(h, 7.0);
        EXPECT_EQ(dec, 8.0);
    }
}

} // namespace
