// The Sun and the geocentric Moon of our series against an independent
// high-precision ephemeris, over 1950-2050.
//
// Reference: apparent geocentric RA/Dec, true equator and equinox of date, from
// `aa`, S. L. Moshier's Astronomical Almanac 5.6 (Debian package
// astronomical-almanac; planets and Moon fitted to JPL DE404), run with TDT set
// equal to UT so that it evaluates its theory at the same time argument as our
// series, which take UT itself. The table is printed by make_aa_reference.py.
//
// Our Sun is apparent (nutation and aberration); the Moon before its parallax
// correction is geocentric with nutation, which differs from aa's apparent
// place only by the Moon's tiny aberration. Both are compared on the sky.
#include "astro/DateTimeValue.h"
#include "astro/ModuleMoon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// One row of the table. The rows are filled by position, five integers and then four doubles, so
// reordering the fields would still compile and silently swap right ascensions with declinations
// or the Sun with the Moon.
struct Reference
{
    // UT, to the minute. There is no seconds field, so the test passes 0 for the seconds.
    int year, month, day, hour, minute;
    double sunRA, sunDec;   // hours, degrees
    double moonRA, moonDec; // hours, degrees
};

// clang-format off
const Reference kReference[] = {
    {1950, 1, 1, 0, 0, 18.7256258, -23.070767, 3.8964969, 24.151414},
    {1951, 8, 14, 7, 17, 9.5399567, 14.597075, 18.8757328, -27.382433},
    {1953, 3, 28, 14, 34, 0.4663617, 3.023519, 11.0935836, 2.611058},
    {1955, 11, 8, 21, 51, 14.8831864, -16.548286, 10.6824561, 2.761714},
    {1956, 6, 21, 4, 8, 5.9818928, 23.443583, 16.3213117, -21.563064},
    {1958, 2, 2, 11, 25, 21.0393675, -16.880153, 7.2461203, 17.503489},
    {1960, 9, 15, 18, 42, 11.5655217, 2.817406, 7.6755431, 17.230964},
    {1961, 4, 30, 1, 59, 2.4728144, 14.655369, 14.0137147, -7.800689},
    {1963, 12, 11, 8, 16, 17.1706458, -22.950272, 13.7993194, -5.736636},
    {1965, 7, 25, 15, 33, 8.3154756, 19.615739, 5.4473689, 24.090917},
    {1966, 3, 7, 22, 50, 23.1975453, -5.167561, 12.0762828, 4.186964},
    {1968, 10, 18, 5, 7, 13.5368372, -9.638006, 10.6331519, 11.729747},
    {1970, 6, 1, 12, 24, 4.5993406, 22.040486, 2.3519083, 18.743386},
    {1972, 1, 13, 19, 41, 19.6360361, -21.528461, 17.3354269, -26.810389},
    {1973, 8, 27, 2, 58, 10.3740300, 10.151831, 9.4212214, 11.446506},
    {1975, 4, 9, 9, 15, 1.1627497, 7.404881, 23.4616042, 1.713211},
    {1977, 11, 21, 16, 32, 15.8032364, -19.992008, 0.8756222, 5.654933},
    {1978, 7, 4, 23, 49, 6.9144622, 22.840100, 6.5635850, 18.246044},
    {1980, 2, 15, 6, 6, 21.8646425, -12.949844, 20.8124967, -16.009658},
    {1982, 9, 29, 13, 23, 12.3715383, -2.411331, 21.8568625, -16.767178},
    {1983, 5, 12, 20, 40, 3.2749019, 18.151925, 3.3704639, 15.570792},
    {1985, 12, 24, 3, 57, 18.1658872, -23.423208, 3.6624006, 21.310014},
    {1987, 8, 6, 10, 14, 9.0599989, 16.792233, 18.0634222, -28.550897},
    {1988, 3, 19, 17, 31, 23.9591086, -0.265847, 1.2837092, 10.893092},
    {1990, 10, 31, 0, 48, 14.3325861, -13.962683, 23.7656856, 2.992972},
    {1992, 6, 13, 7, 5, 5.4568367, 23.228697, 15.8357672, -22.829731},
    {1994, 1, 26, 14, 22, 20.5861300, -18.670908, 7.6843475, 17.298811},
    {1995, 9, 8, 21, 39, 11.1262453, 5.614425, 22.8353025, -3.501367},
    {1997, 4, 22, 4, 56, 1.9953314, 12.204983, 13.5751611, -7.392358},
    {1999, 12, 3, 11, 13, 16.6165064, -22.067014, 13.4575981, -3.844911},
    {2000, 7, 16, 18, 30, 7.7612758, 21.218722, 19.9086950, -21.017003},
    {2002, 2, 28, 1, 47, 22.7246036, -8.086744, 11.4666644, 8.891381},
    {2004, 10, 10, 8, 4, 13.0666767, -6.815169, 10.3206311, 15.397717},
    {2005, 5, 25, 15, 21, 4.1691422, 21.042808, 17.9148364, -28.165308},
    {2007, 1, 5, 22, 38, 19.1004336, -22.573242, 9.1262667, 19.505686},
    {2009, 8, 19, 5, 55, 9.9088283, 12.717278, 8.8104903, 16.883331},
    {2011, 4, 1, 12, 12, 0.7001903, 4.518519, 23.1718972, 0.051167},
    {2012, 11, 12, 19, 29, 15.2259317, -17.957892, 14.1482233, -15.026778},
    {2014, 6, 27, 2, 46, 6.3923958, 23.324456, 6.2021175, 18.775539},
    {2016, 2, 7, 9, 3, 21.3633236, -15.429714, 20.2064133, -15.851283},
    {2017, 9, 21, 16, 20, 11.9308778, 0.449586, 13.1188192, -2.674081},
    {2019, 5, 4, 23, 37, 2.7836600, 16.101978, 2.9034067, 11.846431},
    {2021, 12, 16, 6, 54, 17.6024636, -23.324431, 3.4004064, 17.813833},
    {2022, 7, 30, 13, 11, 8.6515606, 18.428314, 10.0944714, 17.001847},
    {2024, 3, 11, 20, 28, 23.4951406, -3.270119, 0.7846592, 4.752247},
    {2026, 10, 24, 3, 45, 13.9085644, -11.734186, 0.1910439, 4.529781},
    {2027, 6, 6, 10, 2, 4.9507036, 22.648772, 6.5687181, 26.162097},
    {2029, 1, 18, 17, 19, 20.0695469, -20.374889, 22.9240889, -1.914092},
    {2031, 8, 31, 0, 36, 10.6093286, 8.774067, 21.2892169, -10.511331},
    {2033, 4, 14, 7, 53, 1.5246586, 9.561244, 13.1940431, -7.771936},
    {2034, 11, 26, 14, 10, 16.1605203, -21.012361, 4.8652275, 17.493033},
    {2036, 7, 8, 21, 27, 7.2487675, 22.315922, 19.5518811, -19.435972},
    {2038, 2, 20, 4, 44, 22.2429328, -10.891767, 10.7987597, 11.894331},
    {2039, 10, 3, 11, 1, 12.6189897, -4.000553, 1.5605297, 5.525836},
    {2041, 5, 17, 18, 18, 3.6618042, 19.532750, 17.1858417, -25.898419},
    {2043, 12, 29, 1, 35, 18.5224981, -23.240433, 16.6244894, -27.019683},
    {2044, 8, 10, 8, 52, 9.3877400, 15.316492, 22.4788886, -10.126711},
    {2046, 3, 25, 15, 9, 0.3140917, 2.038844, 15.0695203, -22.601094},
    {2048, 11, 4, 22, 26, 14.7152775, -15.790808, 13.5129353, -13.947822},
    {2050, 6, 19, 5, 43, 5.8674403, 23.418222, 5.7767706, 20.323453},
};
// clang-format on

// Angle between two RA (hours)/Dec (degrees) positions, in degrees.
double separation(double ra1, double dec1, double ra2, double dec2)
{
    // Radians per degree. Right ascension is first multiplied by 15 to turn hours into degrees, so
    // 6 h becomes 90 degrees and then pi/2. The final division by k turns the result back into
    // degrees.
    const double k = M_PI / 180.0;
    const double a1 = ra1 * 15.0 * k, d1 = dec1 * k, a2 = ra2 * 15.0 * k, d2 = dec2 * k;
    // Both positions become unit vectors and x, y, z is the difference between them. Working with
    // vectors needs no special case where right ascension wraps from 24 h to 0 h, and it shrinks
    // differences in right ascension towards the poles as the sky does.
    const double x = std::cos(d1) * std::cos(a1) - std::cos(d2) * std::cos(a2);
    const double y = std::cos(d1) * std::sin(a1) - std::cos(d2) * std::sin(a2);
    const double z = std::sin(d1) - std::sin(d2);
    // The straight chord between two points on the unit sphere is 2 sin(angle / 2), which is
    // inverted here. From 0 h to 6 h on the equator the difference is (1, -1, 0), the chord
    // 1.41421, its half 0.70711, the arcsine 45 degrees and the result 90. An arccosine of the dot
    // product would lose digits at the tiny angles compared here, because the cosine is almost
    // flat near 1.
    return 2.0 * std::asin(std::sqrt(x * x + y * y + z * z) / 2.0) / k;
}

// Walks the whole table and checks each row for both bodies. The tolerance checks are EXPECTs, so
// a row that is off does not hide the rows after it, and the worst separations describe the full
// century.
TEST(SunMoonReference, AgreesWithTheAlmanacFrom1950To2050)
{
    // 0.01 degrees is 36 seconds of arc, roughly a quarter of an hour of the Sun's yearly motion.
    constexpr double kSunTolerance = 0.01;  // degrees
    // 0.05 degrees is 3 minutes of arc. The Moon moves about half a degree an hour, so this equals
    // some six minutes of its motion; a slip of an hour in the time argument would fail clearly.
    constexpr double kMoonTolerance = 0.05; // degrees
    double worstSun = 0.0;
    double worstMoon = 0.0;
    for (const Reference &r : kReference) {
        const double when = DateTimeValue::fromParts(r.year, r.month, r.day, r.hour, r.minute, 0);
        const auto g = ModuleMoon::SunMoonGeocentricPosition(when);
        // The position comes back as an optional. This has to be an ASSERT, which leaves the test
        // at once, because the lines below dereference g.
        ASSERT_TRUE(g.has_value());
        // Computed place first, table place second. The order does not change the result, since
        // only squares of the differences are used.
        const double sun = separation(g->sunRA, g->sunDec, r.sunRA, r.sunDec);
        const double moon = separation(g->moonRA, g->moonDec, r.moonRA, r.moonDec);
        // Label for failure messages. The numbers are not padded, so the first row reads "1950-1-1
        // 0:0 UT".
        const std::string at = std::to_string(r.year) + "-" + std::to_string(r.month) + "-" +
                               std::to_string(r.day) + " " + std::to_string(r.hour) + ":" +
                               std::to_string(r.minute) + " UT";
        // The comparison is strict, and a NaN separation fails it too, because every ordering
        // comparison with NaN is false.
        EXPECT_LT(sun, kSunTolerance) << at << ": Sun want RA " << r.sunRA << " Dec " << r.sunDec
                                      << ", got RA " << g->sunRA << " Dec " << g->sunDec;
        EXPECT_LT(moon, kMoonTolerance)
            << at << ": Moon want RA " << r.moonRA << " Dec " << r.moonDec << ", got RA "
            << g->moonRA << " Dec " << g->moonDec;
        // With the running maximum as first argument, std::max keeps it when the new value is NaN.
        // The summary can therefore look normal in such a run; the EXPECT_LT above is what reports
        // the bad row.
        worstSun = std::max(worstSun, sun);
        worstMoon = std::max(worstMoon, moon);
    }
    // Stored with the test result, for instance in the XML report, so the margin left under the
    // tolerance can be followed even while the test passes. An ASSERT that ends the loop early
    // skips this summary.
    RecordProperty("worst_sun_deg", std::to_string(worstSun));
    RecordProperty("worst_moon_deg", std::to_string(worstMoon));
    std::printf("worst Sun %.5f deg, worst Moon %.5f deg\n", worstSun, worstMoon);
}

} // namespace
