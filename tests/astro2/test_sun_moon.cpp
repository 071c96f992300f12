// The Sun and Moon series: day numbers, the module's angle helpers, the two
// worked dates, the parallax correction and the optional outputs.
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using ModuleMoon::ParallaxSite;

// Checks the Sun and Moon series from three sides: small helpers against known values, the
// geocentric result against two worked dates, and the site-dependent routine against that
// geocentric result. SunMoonGeocentricPosition returns an optional that is tested before it is
// read, while SunMoonPosition writes through its arguments, so those tests preload or compare
// outputs to see what was written. Parallax is measured as the difference between the two routines
// at one moment and one sidereal time. Date-times are counted in days, right ascensions in hours,
// other angles in degrees.
struct DayCase
{
    int year, month, day;
    double want;
};

TEST(ModuleMoon, DayNumbers)
{
    // The values end in .5 and step by one per calendar day: 1899-12-31 gives -0.5 and 1900-01-01
    // gives 0.5. A century on, 100 * 365 days plus 24 leap days (1904 to 1996) adds 36524, hence
    // 36524.5. 1582-10-04 and 1582-10-15 differ by just 1 because they are consecutive days across
    // the calendar change.
    const std::vector<DayCase> cases = {
        {1900, 1, 1, 0.5},         {2000, 1, 1, 36524.5},   {1582, 10, 4, -115860.5},
        {1582, 10, 15, -115859.5}, {1583, 1, 1, -115781.5}, {1992, 4, 12, 33704.5},
        {1899, 12, 31, -0.5},
    };
    for (const DayCase &c : cases) {
        const std::optional<double> got = ModuleMoon::DayNumber(c.year, c.month, c.day);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(got.has_value()) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_DOUBLE_EQ(*got, c.want) << c.year << "-" << c.month << "-" << c.day;
    }
    // The ten dates dropped in the change to the Gregorian calendar have no number, so the result
    // must be empty rather than a neighbouring day's value.
    for (int day = 5; day <= 14; ++day)
        EXPECT_FALSE(ModuleMoon::DayNumber(1582, 10, day).has_value()) << "1582-10-" << day;
}

TEST(ModuleMoon, AngleHelpersUseTheModuleConstants)
{
    EXPECT_DOUBLE_EQ(ModuleMoon::DegToRad(180.0), 180.0 * 0.01745329252);
    // The tolerance is tight enough to tell the module's truncated constant from true pi: 180 *
    // 0.01745329252 is 3.1415926536, about 1e-11 above pi. Swapping in a more exact constant would
    // fail here.
    EXPECT_NEAR(ModuleMoon::DegToRad(180.0), 3.1415926536, 1e-12);
    EXPECT_DOUBLE_EQ(ModuleMoon::RadToDeg(1.0), 57.29577951);
    EXPECT_DOUBLE_EQ(ModuleMoon::ArcSin(1.0), 1.5707963267948966);
    EXPECT_DOUBLE_EQ(ModuleMoon::ArcSin(-1.0), -1.5707963267948966);
    EXPECT_NEAR(ModuleMoon::ArcSin(0.5), std::asin(0.5), 1e-15);
    EXPECT_THROW(ModuleMoon::ArcSin(1.1), std::domain_error);
    // NaN compares false with everything, so a plain check for below -1 or above 1 would let it
    // through; it has to be refused as well.
    EXPECT_THROW(ModuleMoon::ArcSin(std::nan("")), std::domain_error);
}

// Tolerance note: the worked values are given to the digits shown; each check
// allows half a unit of the last digit.
TEST(ModuleMoon, ReferenceDate2000January1Noon)
{
    const double when = DateTimeValue::fromParts(2000, 1, 1, 12, 0, 0);
    const auto g = ModuleMoon::SunMoonGeocentricPosition(when);
    ASSERT_TRUE(g.has_value());
    // The input is noon, yet the number equals the one for 2000-01-01 in DayNumbers, so this field
    // identifies the calendar day and leaves out the time of day.
    EXPECT_DOUBLE_EQ(g->dayNumber, 36524.5);
    // Nutation is held in degrees; the factor 3600 turns it into arcseconds.
    EXPECT_NEAR(g->nutationLongitude * 3600.0, -13.96, 0.005);
    EXPECT_NEAR(g->nutationObliquity * 3600.0, -5.76, 0.005);
    EXPECT_NEAR(g->sunRA, 18.7517, 0.00005);
    EXPECT_NEAR(g->sunDec, -23.0328, 0.00005);
    EXPECT_NEAR(g->moonRA, 14.8295, 0.00005);
    EXPECT_NEAR(g->moonDec, -10.8973, 0.00005);
    EXPECT_NEAR(g->moonPhase, 0.23, 0.005);
    EXPECT_NEAR(g->moonDiameter, 0.4949, 0.00005);
    EXPECT_EQ(std::lround(g->moonDistanceKm), 402429);

    // The full routine writes the same Sun and optional outputs.
    double moonRA = 0, moonDec = 0, sunRA = 0, sunDec = 0, phase = 0, diameter = 0, distance = 0;
    ModuleMoon::SunMoonPosition(when, ParallaxSite{38.4331, 79.8397, std::nullopt}, moonRA, moonDec,
                                sunRA, sunDec, &phase, &diameter, &distance);
    // Equality is exact because both routines must give the same Sun. The Moon's RA and Dec are
    // left out, since the site shifts them by parallax.
    EXPECT_EQ(sunRA, g->sunRA);
    EXPECT_EQ(sunDec, g->sunDec);
    EXPECT_EQ(phase, g->moonPhase);
    EXPECT_EQ(diameter, g->moonDiameter);
    EXPECT_EQ(distance, g->moonDistanceKm);
}

TEST(ModuleMoon, ReferenceDate1992April12)
{
    const double when = DateTimeValue::fromParts(1992, 4, 12, 0, 0, 0);
    const auto g = ModuleMoon::SunMoonGeocentricPosition(when);
    ASSERT_TRUE(g.has_value());
    EXPECT_NEAR(g->moonLongitude, 133.1616, 0.00005);
    EXPECT_NEAR(g->moonLatitude, -3.2293, 0.00005);
    EXPECT_NEAR(g->moonParallax, 0.99197, 0.000005);
    EXPECT_EQ(std::lround(g->moonDistanceKm), 368417);
    EXPECT_NEAR(g->moonRA, 8.9792, 0.00005);
    EXPECT_NEAR(g->moonDec, 13.7685, 0.00005);
    // The phase comes rounded to thousandths, so it can be compared far more tightly than the
    // other values.
    EXPECT_NEAR(g->moonPhase, 0.679, 1e-9);
    EXPECT_NEAR(g->sunRA, 1.3771, 0.00005);
    EXPECT_NEAR(g->sunDec, 8.6963, 0.00005);
}

TEST(ModuleMoon, PhaseIsAlwaysAMultipleOfOneThousandth)
{
    const double first = DateTimeValue::fromParts(2024, 1, 1);
    for (int i = 0; i < 400; ++i) {
        // 400 steps of 0.37 day cover about 148 days, roughly five lunations, and the time of day
        // changes at each step.
        const double when = first + i * 0.37;
        const auto g = ModuleMoon::SunMoonGeocentricPosition(when);
        ASSERT_TRUE(g.has_value());
        EXPECT_GE(g->moonPhase, 0.0);
        EXPECT_LE(g->moonPhase, 1.0);
        // Thousandths have no exact binary form, so the scaled value is compared with its nearest
        // integer within a small tolerance.
        EXPECT_NEAR(g->moonPhase * 1000.0, std::round(g->moonPhase * 1000.0), 1e-9)
            << "date-time " << when;
        EXPECT_GE(g->moonRA, 0.0);
        EXPECT_LT(g->moonRA, 24.0);
        EXPECT_GE(g->sunRA, 0.0);
        EXPECT_LT(g->sunRA, 24.0);
    }
}

TEST(ModuleMoon, OmittedOutputsChangeNothingElse)
{
    const double when = DateTimeValue::fromParts(2026, 3, 5, 17, 45, 12);
    const ParallaxSite site{52.0, 358.5, std::nullopt};
    double a[4] = {};
    double b[4] = {};
    // -7 cannot be a real phase, diameter or distance, so a value still at -7 later means the
    // output was not written.
    double phase = -7, diameter = -7, distance = -7;
    ModuleMoon::SunMoonPosition(when, site, a[0], a[1], a[2], a[3]);
    ModuleMoon::SunMoonPosition(when, site, b[0], b[1], b[2], b[3], &phase, &diameter, &distance);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], b[i]) << "output " << i;
    EXPECT_NE(phase, -7);
    EXPECT_NE(diameter, -7);
    EXPECT_NE(distance, -7);

    // Only the phase asked for.
    double onlyPhase = -7;
    ModuleMoon::SunMoonPosition(when, site, b[0], b[1], b[2], b[3], &onlyPhase);
    EXPECT_EQ(onlyPhase, phase);
}

TEST(ModuleMoon, SkippedCalendarDaysAndBadValuesWriteNothing)
{
    const std::vector<double> values = {
        DateTimeValue::fromParts(1582, 10, 10, 6, 0, 0),
        std::nan(""),
        std::numeric_limits<double>::infinity(),
        1e12,
        -1e9,
    };
    for (double when : values) {
        // Each output starts with its own impossible value, so a write to one of them, or a mix-up
        // between two, shows up.
        double moonRA = -1, moonDec = -2, sunRA = -3, sunDec = -4, phase = -5, dia = -6, dist = -7;
        ModuleMoon::SunMoonPosition(when, ParallaxSite{}, moonRA, moonDec, sunRA, sunDec, &phase,
                                    &dia, &dist);
        EXPECT_EQ(moonRA, -1);
        EXPECT_EQ(moonDec, -2);
        EXPECT_EQ(sunRA, -3);
        EXPECT_EQ(sunDec, -4);
        EXPECT_EQ(phase, -5);
        EXPECT_EQ(dia, -6);
        EXPECT_EQ(dist, -7);
    }
    // The days on either side of the gap are computed.
    EXPECT_TRUE(ModuleMoon::SunMoonGeocentricPosition(DateTimeValue::fromParts(1582, 10, 4)));
    EXPECT_TRUE(ModuleMoon::SunMoonGeocentricPosition(DateTimeValue::fromParts(1582, 10, 15)));
}

// Altitude of the topocentric Moon at `site`, and of the geocentric one.
void moonAltitudes(double when, const ParallaxSite &site, double &topoAlt, double &geoAlt,
                   double &parallax)
{
    // A failed ASSERT leaves only this helper, not the calling test, which would go on with the
    // values it passed in.
    const auto g = ModuleMoon::SunMoonGeocentricPosition(when);
    ASSERT_TRUE(g.has_value());
    parallax = g->moonParallax;
    double moonRA = 0, moonDec = 0, sunRA = 0, sunDec = 0;
    ModuleMoon::SunMoonPosition(when, site, moonRA, moonDec, sunRA, sunDec);
    // The site must carry an explicit sidereal time; dereferencing an empty optional is undefined.
    // Both conversions share this value, so the altitudes differ by parallax alone.
    const double lst = *site.lstHours;
    double az = 0;
    double ra = g->moonRA, dec = g->moonDec;
    ModuleHorizel::ConvertALTAZRADEC(site.latitudeDeg, site.longitudeDeg, lst, ra, dec, geoAlt, az,
                                     0);
    ModuleHorizel::ConvertALTAZRADEC(site.latitudeDeg, site.longitudeDeg, lst, moonRA, moonDec,
                                     topoAlt, az, 0);
}

TEST(ModuleMoon, ParallaxLowersTheMoonByTheCosineOfItsAltitude)
{
    const double when = DateTimeValue::fromParts(2010, 6, 1, 3, 0, 0);
    const auto g = ModuleMoon::SunMoonGeocentricPosition(when);
    ASSERT_TRUE(g.has_value());

    // Moon in the zenith: the sidereal time is its RA, the latitude its Dec.
    {
        // Hour angle 0 with latitude equal to declination puts the altitude at 90 degrees, where
        // the cosine is 0 and the position must not move.
        const ParallaxSite site{g->moonDec, 10.0, g->moonRA};
        double moonRA = 0, moonDec = 0, sunRA = 0, sunDec = 0;
        ModuleMoon::SunMoonPosition(when, site, moonRA, moonDec, sunRA, sunDec);
        EXPECT_NEAR(moonDec, g->moonDec, 1e-6);
        // The remainder handles the wrap at 24 h: 23.9999999 and 0.0000001 count as close.
        EXPECT_NEAR(std::remainder(moonRA - g->moonRA, 24.0), 0.0, 1e-6);
    }
    // Moon on the horizon (hour angle 6 h at the equator): lowered by the whole
    // horizontal parallax.
    {
        double lst = g->moonRA + 6.0;
        // Keeps the sidereal time below 24 h; an RA of 20 h gives 26, which becomes 2.
        if (lst >= 24.0)
            lst -= 24.0;
        const ParallaxSite site{0.0, 10.0, lst};
        double topo = 0, geo = 0, p = 0;
        moonAltitudes(when, site, topo, geo, p);
        EXPECT_NEAR(geo, 0.0, 0.5);
        EXPECT_NEAR(geo - topo, p * std::cos(geo * M_PI / 180.0), 1e-6);
        EXPECT_GT(p, 0.9);
        EXPECT_LT(p, 1.0);
    }
    // Half way up: lowered by p cos(alt).
    {
        const ParallaxSite site{45.0, 10.0, g->moonRA + 2.0};
        double topo = 0, geo = 0, p = 0;
        moonAltitudes(when, site, topo, geo, p);
        // The tight tolerance pins the first-order rule based on the geocentric altitude. Using
        // the apparent altitude in the cosine instead would change the result by thousandths of a
        // degree at middle altitudes and fail.
        EXPECT_NEAR(geo - topo, p * std::cos(geo * M_PI / 180.0), 1e-6);
    }
}

TEST(ModuleMoon, SiderealTimeFromTheDateOrFromTheSite)
{
    // A site without a sidereal time takes it from the date; given the same
    // value explicitly, the results are identical.
    const double when = DateTimeValue::fromParts(2031, 11, 20, 22, 10, 0);
    const double lng = 284.5;
    const double lst = ModuleHorizel::CalcLST(when, lng);
    double a[4] = {}, b[4] = {}, c[4] = {};
    ModuleMoon::SunMoonPosition(when, ParallaxSite{-33.9, lng, std::nullopt}, a[0], a[1], a[2],
                                a[3]);
    ModuleMoon::SunMoonPosition(when, ParallaxSite{-33.9, lng, lst}, b[0], b[1], b[2], b[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], b[i]) << "output " << i;
    // Another sidereal time moves only the Moon.
    ModuleMoon::SunMoonPosition(when, ParallaxSite{-33.9, lng, lst + 3.0}, c[0], c[1], c[2], c[3]);
    // Three more hours of sidereal time change the Moon's hour angle and so its parallax shift.
    // Indexes 2 and 3 hold the Sun, which gets no such correction and must match exactly.
    EXPECT_NE(c[0], a[0]);
    EXPECT_EQ(c[2], a[2]);
    EXPECT_EQ(c[3], a[3]);
}

} // namespace
