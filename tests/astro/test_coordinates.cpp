// Sidereal time, RA/Dec <-> Alt/Az, galactic conversions and the hour-angle
// procedures: golden values and round trips over the whole sphere.
#include "astro/AstroLib.h"
#include "astro/DateTimeValue.h"
#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Great-circle distance in degrees between (ra1 h, dec1 deg) and (ra2, dec2),
// computed independently of the code under test (haversine form).
double separationDeg(double ra1, double dec1, double ra2, double dec2)
{
    const double d2r = kPi / 180.0;
    const double a1 = ra1 * 15.0 * d2r, a2 = ra2 * 15.0 * d2r;
    const double d1 = dec1 * d2r, dd2 = dec2 * d2r;
    const double h = std::pow(std::sin((dd2 - d1) / 2), 2) +
                     std::cos(d1) * std::cos(dd2) * std::pow(std::sin((a2 - a1) / 2), 2);
    return 2.0 * std::asin(std::min(1.0, std::sqrt(h))) / d2r;
}

// Distance between two azimuths, modulo 360.
double azDistance(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

struct LstCase
{
    double dateTime;
    double longitude;
    double want;
    double tolerance;
};

TEST(CalcLST, ReferenceValues)
{
    const LstCase cases[] = {
        {36526.0, 0.0, 6.66452, 1e-5},     // 2000-01-01 00:00 UT, Greenwich
        {36526.5, 0.0, 18.6973745, 1e-7},  // 12:00 UT
        {36526.5, 90.0, 12.6973745, 1e-7}, // 12:00 UT, 90 deg west
        {36526.5, 270.0, 0.6973745, 1e-7}, // 90 deg east: reduced into 0..24
        {36526.5 + 1.0 / 86400.0, 0.0, 18.6973745 + 1.002737908 / 3600.0, 1e-7}, // one second later
    };
    for (const LstCase &c : cases) {
        double lst = -1.0;
        ModuleHorizel::CalcLST(c.dateTime, c.longitude, lst);
        EXPECT_NEAR(lst, c.want, c.tolerance) << "date " << c.dateTime << " lng " << c.longitude
                                              << " want " << c.want << " got " << lst;
        EXPECT_DOUBLE_EQ(ModuleHorizel::CalcLST(c.dateTime, c.longitude), lst);
    }
}

// The cases above all fall on 2000-01-01, where the century count is 0 and the
// polynomial of the sidereal time at 0 h contributes nothing. Away from it the
// result must follow the IAU 1982 sidereal time, evaluated here by ERFA's own
// routine, to a fraction of a millisecond (the two differ only in how the
// ratio of sidereal to solar time is rounded).
TEST(CalcLST, AgreesWithTheIau1982SiderealTimeFrom1900To2100)
{
    double worst = 0.0;
    for (double d = 0.0; d < 73050.0; d += 37.3) {
        // A whole second, as CalcLST counts the time of day.
        const double day = std::floor(d);
        const double value = day + std::round((d - day) * 86400.0) / 86400.0;
        const double got = ModuleHorizel::CalcLST(value, 0.0);
        const double want =
            eraGmst82(DateTimeValue::kJulianDateOfZero, value) * 12.0 / kPi; // radians to hours
        const double diff = std::fabs(std::remainder(got - want, 24.0));
        worst = std::max(worst, diff);
        EXPECT_LT(diff, 1e-7) << "date-time " << value << " want " << want << " got " << got;
    }
    RecordProperty("worst_hours", std::to_string(worst));
}

TEST(CalcLST, TimeOfDayRoundsToTheNearestWholeSecond)
{
    const double base = DateTimeValue::fromParts(2021, 6, 1, 10, 20, 30);
    const double at = ModuleHorizel::CalcLST(base, 0.0);
    // 0.4 s either side stays on the same second; 0.6 s later is the next one.
    EXPECT_DOUBLE_EQ(ModuleHorizel::CalcLST(base + 0.4 / 86400.0, 0.0), at);
    EXPECT_DOUBLE_EQ(ModuleHorizel::CalcLST(base - 0.4 / 86400.0, 0.0), at);
    EXPECT_NEAR(ModuleHorizel::CalcLST(base + 0.6 / 86400.0, 0.0), at + 1.002737908 / 3600.0, 1e-9);
}

TEST(CalcLST, LastHalfSecondOfTheDayIsContinuous)
{
    // 23:59:59.7 rounds to second 86400 of its own day, which must be the
    // sidereal time of 0 h of the next day, not of 0 h of the same day.
    const double nextMidnight = DateTimeValue::fromParts(2010, 3, 21);
    const double lateInDay = nextMidnight - 0.3 / 86400.0;
    const double want = ModuleHorizel::CalcLST(nextMidnight, 0.0);
    const double got = ModuleHorizel::CalcLST(lateInDay, 0.0);
    EXPECT_NEAR(got, want, 2e-6) << "want " << want << " got " << got;
}

TEST(CalcLST, StaysInRangeOverCenturies)
{
    for (double d = -10000.0; d < 80000.0; d += 997.37) {
        for (double lng : {0.0, 1e-9, 123.4, 359.99}) {
            const double lst = ModuleHorizel::CalcLST(d, lng);
            EXPECT_GE(lst, 0.0) << d << " " << lng;
            EXPECT_LE(lst, 24.0) << d << " " << lng;
        }
    }
}

TEST(TimeOfLST, ExactStartOfDayAndLaterSameDay)
{
    const double day = 36526.0;
    const double lng = 30.0;
    const double lst0 = ModuleHorizel::CalcLST(day, lng);
    EXPECT_DOUBLE_EQ(ModuleHorizel::TimeOfLST(lst0, day + 0.75, lng), day);

    // An LST below that of 0 h comes round later on the same day.
    const double earlier = lst0 - 1.0;
    const double t = ModuleHorizel::TimeOfLST(earlier, day + 0.3, lng);
    EXPECT_GT(t, day);
    EXPECT_LT(t, day + 1.0);
    EXPECT_NEAR(t, day + (earlier + 24.0 - lst0) * 0.997269567 / 24.0, 1e-12);
    EXPECT_NEAR(ModuleHorizel::CalcLST(t, lng), earlier, 2e-4);

    const double later = lst0 + 2.5;
    const double t2 = ModuleHorizel::TimeOfLST(later, day, lng);
    EXPECT_NEAR(t2, day + 2.5 * 0.997269567 / 24.0, 1e-12);
}

TEST(TimeToTransit, ReferenceValues)
{
    EXPECT_DOUBLE_EQ(ModuleHorizel::TimeToTransit(5.0, 5.0), 0.0);
    EXPECT_NEAR(ModuleHorizel::TimeToTransit(5.0, 4.0), 0.9972695677 * 23.0 / 24.0, 1e-15);
    EXPECT_NEAR(ModuleHorizel::TimeToTransit(5.0, 6.0), 0.9972695677 / 24.0, 1e-15);
    EXPECT_NEAR(ModuleHorizel::TimeToTransit(23.5, 0.5), 0.9972695677 * -23.0 / 24.0 + 0.9972695677,
                1e-15);
}

struct AltAzCase
{
    double lat, lst, ra, dec;
    double wantAlt, wantAz;
    double tolerance;
};

TEST(ConvertALTAZRADEC, RaDecToAltAzReferenceValues)
{
    const AltAzCase cases[] = {
        {45.0, 0.0, 0.0, 0.0, 45.0, 180.0, 2e-8},  // on the meridian, south
        {0.0, 0.0, 6.0, 0.0, 0.0, 90.0, 1e-7},     // rising due east at the equator
        {0.0, 0.0, 18.0, 0.0, 0.0, 270.0, 1e-7},   // setting due west
        {52.0, 3.0, 3.0, 90.0, 52.0, 360.0, 2e-6}, // celestial pole
        {52.0, 7.0, 3.0, 90.0, 52.0, 360.0, 2e-6},
        {45.0, 10.0, 10.0, 45.0, 90.0, 0.0, 1e-5}, // zenith: any azimuth, alt 90
    };
    for (const AltAzCase &c : cases) {
        double ra = c.ra, dec = c.dec, alt = -999.0, az = -999.0;
        ModuleHorizel::ConvertALTAZRADEC(c.lat, 0.0, c.lst, ra, dec, alt, az, 0);
        EXPECT_NEAR(alt, c.wantAlt, c.tolerance)
            << "lat " << c.lat << " ra " << c.ra << " dec " << c.dec << " want alt " << c.wantAlt
            << " got " << alt;
        if (c.wantAlt < 89.0) {
            EXPECT_NEAR(azDistance(az, c.wantAz), 0.0, c.tolerance)
                << "lat " << c.lat << " ra " << c.ra << " dec " << c.dec << " want az " << c.wantAz
                << " got " << az;
        }
        EXPECT_GE(az, 0.0);
        EXPECT_LE(az, 360.0);
        EXPECT_EQ(ra, c.ra);
        EXPECT_EQ(dec, c.dec);
    }
}

TEST(ConvertALTAZRADEC, ReverseGivesRaJustBelow24NotZero)
{
    double ra = -1.0, dec = -1.0, alt = 45.0, az = 180.0;
    ModuleHorizel::ConvertALTAZRADEC(45.0, 0.0, 0.0, ra, dec, alt, az, 1);
    EXPECT_NEAR(dec, 0.0, 1e-7);
    EXPECT_LT(ra, 24.0);
    EXPECT_GT(ra, 24.0 - 3e-9) << "got " << ra;
    EXPECT_EQ(alt, 45.0);
    EXPECT_EQ(az, 180.0);
}

TEST(ConvertALTAZRADEC, ObserverAtAPoleGetsAltitudeEqualToDeclination)
{
    for (double lat : {90.0, -90.0}) {
        for (double dec : {-60.0, -10.0, 0.0, 33.3, 80.0}) {
            double ra = 7.0, d = dec, alt = -999.0, az = -999.0;
            ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, 1.0, ra, d, alt, az, 0);
            EXPECT_NEAR(alt, lat > 0 ? dec : -dec, 1e-6) << "lat " << lat << " dec " << dec;
            EXPECT_TRUE(std::isfinite(az));
            EXPECT_GE(az, 0.0);
            EXPECT_LE(az, 360.0);
        }
    }
}

TEST(ConvertALTAZRADEC, InputThatIsNoNumberWritesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double ra = nan, dec = 10.0, alt = 1.5, az = 2.5;
    ModuleHorizel::ConvertALTAZRADEC(45.0, 0.0, 3.0, ra, dec, alt, az, 0);
    EXPECT_EQ(alt, 1.5);
    EXPECT_EQ(az, 2.5);
    ra = 4.0;
    ModuleHorizel::ConvertALTAZRADEC(nan, 0.0, 3.0, ra, dec, alt, az, 0);
    EXPECT_EQ(alt, 1.5);
    alt = std::numeric_limits<double>::infinity();
    ModuleHorizel::ConvertALTAZRADEC(45.0, 0.0, 3.0, ra, dec, alt, az, 1);
    EXPECT_EQ(ra, 4.0);
    EXPECT_EQ(dec, 10.0);
}

TEST(ConvertALTAZRADEC, RoundTripsOnAGridIncludingPolesAndZenith)
{
    double worst = 0.0;
    for (double lat = -90.0; lat <= 90.0; lat += 15.0) {
        for (double lst : {0.0, 5.25, 17.9}) {
            for (double dec = -90.0; dec <= 90.0; dec += 10.0) {
                for (double ra = 0.0; ra < 24.0; ra += 1.5) {
                    double r = ra, d = dec, alt = 0.0, az = 0.0;
                    ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, lst, r, d, alt, az, 0);
                    ASSERT_TRUE(std::isfinite(alt) && std::isfinite(az));
                    double ra2 = -1.0, dec2 = -999.0;
                    ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, lst, ra2, dec2, alt, az, 1);
                    ASSERT_GE(ra2, 0.0);
                    ASSERT_LE(ra2, 24.0);
                    if (std::fabs(lat) == 90.0) {
                        // At a pole the azimuth carries no hour angle: only the
                        // declination survives the trip.
                        EXPECT_NEAR(dec2, dec, 1e-5) << "lat " << lat << " dec " << dec;
                        continue;
                    }
                    const double sep = separationDeg(ra, dec, ra2, dec2);
                    worst = std::max(worst, sep);
                    EXPECT_LT(sep, 2e-5) << "lat " << lat << " lst " << lst << " ra " << ra
                                         << " dec " << dec << " back " << ra2 << " " << dec2;
                }
            }
        }
    }
    RecordProperty("worst_separation_deg", std::to_string(worst));
}

TEST(ConvertALTAZRADEC, AltAzRoundTripsIncludingZenithAndHorizon)
{
    for (double lat = -75.0; lat <= 75.0; lat += 25.0) {
        for (double alt = -90.0; alt <= 90.0; alt += 15.0) {
            for (double az = 0.0; az < 360.0; az += 30.0) {
                double ra = 0.0, dec = 0.0, a = alt, z = az;
                ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, 11.0, ra, dec, a, z, 1);
                double alt2 = -999.0, az2 = -999.0;
                ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, 11.0, ra, dec, alt2, az2, 0);
                // Compare as points on the sphere (azimuth as a longitude).
                const double sep = separationDeg(az / 15.0, alt, az2 / 15.0, alt2);
                EXPECT_LT(sep, 2e-5) << "lat " << lat << " alt " << alt << " az " << az << " back "
                                     << alt2 << " " << az2;
            }
        }
    }
}

TEST(ConvertALTAZRADEC, AgreesWithAnIndependentFormula)
{
    const double d2r = kPi / 180.0;
    for (double lat : {-33.0, 0.0, 38.5, 61.0}) {
        for (double h = 0.25; h < 24.0; h += 2.0) {
            for (double dec : {-50.0, -5.0, 20.0, 70.0}) {
                double ra = 24.0 - h, d = dec, alt = 0.0, az = 0.0;
                ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, 0.0, ra, d, alt, az, 0);
                const double ha = h * 15.0 * d2r;
                const double sinAlt = std::sin(lat * d2r) * std::sin(dec * d2r) +
                                      std::cos(lat * d2r) * std::cos(dec * d2r) * std::cos(ha);
                const double wantAlt = std::asin(sinAlt) / d2r;
                // Azimuth from north through east.
                const double y = -std::sin(ha) * std::cos(dec * d2r);
                const double x = std::sin(dec * d2r) * std::cos(lat * d2r) -
                                 std::cos(dec * d2r) * std::sin(lat * d2r) * std::cos(ha);
                double wantAz = std::atan2(y, x) / d2r;
                if (wantAz < 0)
                    wantAz += 360.0;
                EXPECT_NEAR(alt, wantAlt, 1e-6) << lat << " " << h << " " << dec;
                EXPECT_NEAR(azDistance(az, wantAz), 0.0, 1e-6)
                    << lat << " " << h << " " << dec << " want " << wantAz << " got " << az;
            }
        }
    }
}

// The conversion by the letter of its definition: arcsines through
// atan(x / sqrt(1 - x^2)), the cosine of the altitude through cos(), sines and
// cosines from the C library. The routine takes the library arcsine,
// sqrt(1 - s^2) and its own sines and cosines (astro/FastTrig.h), which agree
// with these to a bit or two. Altitudes and declinations agree to 1e-11
// degrees. The azimuth (or hour angle) comes from an arccosine whose argument
// is divided by the cosine of the altitude (or declination): its rounding,
// some 1e-15 over that cosine, moves the angle by that over the angle's sine,
// and by up to the square root of twice it on the meridian, where the
// arccosine is ill-conditioned; the two forms may differ by that much.
void convertByTheLetter(double latDeg, double lstHours, double &ra, double &dec, double &alt,
                        double &az, int direction)
{
    const double d2r = 0.017453292519943278;
    const double r2d = 57.29577951308238;
    const double sinLat = std::sin(latDeg * d2r);
    const double cosLat = std::cos(latDeg * d2r);
    auto rotate = [&](double a, double b, double &x, double &y) {
        const double s = sinLat * std::sin(a) + cosLat * std::cos(a) * std::cos(b);
        x = (s == 1.0) ? 1.570796327 : ModuleHorizel::ArcSin(s);
        double d = std::cos(x) * cosLat;
        if (d < 1e-20)
            d = 1e-20;
        y = ModuleHorizel::ArcCos((std::sin(a) - s * sinLat) / d);
        if (std::sin(b) > 0.0)
            y = 6.283185308 - y;
    };
    double x = 0.0, y = 0.0;
    if (direction == 0) {
        double h = lstHours - ra;
        while (h < 0.0)
            h += 24.0;
        rotate(dec * d2r, h * d2r * 15.0, x, y);
        az = y * r2d;
        while (az > 360.0)
            az -= 360.0;
        alt = x * r2d;
    } else {
        rotate(alt * d2r, az * d2r, x, y);
        dec = x * r2d;
        ra = lstHours - y * r2d / 15.0;
        while (ra < 0.0)
            ra += 24.0;
        while (ra > 24.0)
            ra -= 24.0;
    }
}

TEST(ConvertALTAZRADEC, AgreesWithItsDefinition)
{
    constexpr double kD2R = kPi / 180.0;
    // The tolerance of an azimuth or hour angle `angleDeg` from an arccosine
    // whose argument was divided by the cosine of `heightDeg`.
    auto angleTolerance = [](double angleDeg, double heightDeg) {
        const double rounding = 2e-14 / std::cos(heightDeg * kD2R);
        const double sinAngle = std::fabs(std::sin(angleDeg * kD2R));
        return 1e-11 + std::min(rounding / sinAngle, std::sqrt(2.0 * rounding)) / kD2R;
    };
    double worst = 0.0;
    for (double lat : {-90.0, -61.3, -20.0, 0.0, 38.4331, 52.0, 77.7, 90.0}) {
        const bool observerAtPole = std::fabs(lat) == 90.0;
        for (double lst : {0.0, 7.25, 19.9}) {
            for (double a = -90.0; a <= 90.0; a += 7.5) {
                for (double b = 0.0; b < 360.0; b += 11.25) {
                    double ra = b / 15.0, dec = a, alt = 0, az = 0;
                    double ra2 = ra, dec2 = dec, alt2 = 0, az2 = 0;
                    ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, lst, ra, dec, alt, az, 0);
                    convertByTheLetter(lat, lst, ra2, dec2, alt2, az2, 0);
                    const double dAlt = std::fabs(alt - alt2);
                    worst = std::max(worst, dAlt);
                    EXPECT_LT(dAlt, 1e-11) << lat << " " << lst << " " << a << " " << b;
                    // At the zenith, or for an observer at a pole, the
                    // azimuth has no meaning.
                    if (std::fabs(alt2) < 89.999 && !observerAtPole) {
                        EXPECT_LT(azDistance(az, az2), angleTolerance(az2, alt2))
                            << lat << " " << lst << " " << a << " " << b;
                    }

                    double rb = 0, db = 0, rb2 = 0, db2 = 0, altIn = a, azIn = b;
                    ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, lst, rb, db, altIn, azIn, 1);
                    convertByTheLetter(lat, lst, rb2, db2, altIn, azIn, 1);
                    const double dDec = std::fabs(db - db2);
                    worst = std::max(worst, dDec);
                    EXPECT_LT(dDec, 1e-11) << lat << " " << lst << " " << a << " " << b;
                    if (std::fabs(db2) < 89.999 && !observerAtPole) {
                        const double hourAngle = (lst - rb2) * 15.0;
                        EXPECT_LT(std::fabs(std::remainder(rb - rb2, 24.0)) * 15.0,
                                  angleTolerance(hourAngle, db2))
                            << lat << " " << lst << " " << a << " " << b;
                    }
                }
            }
        }
    }
    RecordProperty("worst_deg", std::to_string(worst));
}

// The sine and cosine of the latitude are kept from call to call; the result
// for one observer must not depend on whom the routine served before.
TEST(ConvertALTAZRADEC, ResultDoesNotDependOnThePreviousCall)
{
    auto convert = [](double lat) {
        double ra = 3.3, dec = 21.0, alt = 0, az = 0;
        ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, 5.0, ra, dec, alt, az, 0);
        return std::pair{alt, az};
    };
    const auto first = convert(52.0);
    EXPECT_NE(convert(-33.0), first);
    EXPECT_EQ(convert(52.0), first);
    EXPECT_EQ(convert(52.0), first);
    // Minus zero and zero are one latitude.
    EXPECT_EQ(convert(-0.0), convert(0.0));
}

TEST(HADEC2ALTAZ, AgreesWithConvertALTAZRADEC)
{
    for (double lat : {-40.0, 10.0, 52.0}) {
        for (double ra = 0.5; ra < 24.0; ra += 3.0) {
            for (double dec : {-30.0, 0.0, 45.0}) {
                double r = ra, d = dec, alt = 0.0, az = 0.0;
                ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, 6.0, r, d, alt, az, 0);
                double alt2 = 0.0, az2 = 0.0;
                ModuleHorizel::HADEC2ALTAZ(lat, 0.0, 6.0, ra, dec, alt2, az2);
                EXPECT_NEAR(alt2, alt, 1e-6);
                EXPECT_NEAR(azDistance(az2, az), 0.0, 1e-6);
            }
        }
    }
}

TEST(Galactic, CentreAndPoleOfTheJ2000System)
{
    // The galactic centre direction (l 0, b 0) at RA 266.40499, Dec -28.93617
    // on the J2000 equator; the 1950 constants put it 0.7 deg away.
    double ra = 0.0, dec = 0.0;
    ModuleHorizel::GalToRADEC(0.0, 0.0, ra, dec);
    EXPECT_NEAR(ra * 15.0, 266.40499, 2e-5) << "got " << ra;
    EXPECT_NEAR(dec, -28.93617, 2e-5) << "got " << dec;
    double l = -1.0, b = -1.0;
    ModuleHorizel::RADECToGal(l, b, ra, dec);
    EXPECT_NEAR(std::min(l, 360.0 - l), 0.0, 1e-6) << "got " << l;
    EXPECT_NEAR(b, 0.0, 1e-6);

    // The north galactic pole, and the north celestial pole at l 122.93192.
    ModuleHorizel::GalToRADEC(123.0, 90.0, ra, dec);
    EXPECT_NEAR(dec, 27.12825, 1e-6);
    EXPECT_NEAR(ra * 15.0, 192.85948, 1e-6);
    ModuleHorizel::RADECToGal(l, b, 7.0, 90.0);
    EXPECT_NEAR(l, 122.93192, 1e-5);
    EXPECT_NEAR(b, 27.12825, 1e-6);
}

// The whole sky against ERFA's galactic system (IAU 1958 on the ICRS), both
// ways. ERFA builds its rotation from the same pole and node, so the two agree
// to rounding.
TEST(Galactic, AgreesWithErfaOverTheSky)
{
    double worst = 0.0;
    for (double dec = -89.0; dec <= 89.0; dec += 7.0) {
        for (double ra = 0.1; ra < 24.0; ra += 0.7) {
            double l = 0.0, b = 0.0;
            ModuleHorizel::RADECToGal(l, b, ra, dec);
            double wantL = 0.0, wantB = 0.0;
            eraIcrs2g(ra * 15.0 * kPi / 180.0, dec * kPi / 180.0, &wantL, &wantB);
            const double sep =
                separationDeg(l / 15.0, b, wantL * 12.0 / kPi, wantB * 180.0 / kPi) * 3600.0;
            worst = std::max(worst, sep);
            EXPECT_LT(sep, 1e-3) << "ra " << ra << " dec " << dec << " got l " << l << " b " << b;

            double ra2 = 0.0, dec2 = 0.0;
            ModuleHorizel::GalToRADEC(wantL * 180.0 / kPi, wantB * 180.0 / kPi, ra2, dec2);
            EXPECT_LT(separationDeg(ra2, dec2, ra, dec) * 3600.0, 1e-3)
                << "l " << wantL << " b " << wantB << " got " << ra2 << " " << dec2;
        }
    }
    RecordProperty("worst_arcsec", std::to_string(worst));
}

TEST(Galactic, RoundTripsOnAGridIncludingThePoles)
{
    for (double b = -90.0; b <= 90.0; b += 10.0) {
        for (double l = 0.0; l < 360.0; l += 15.0) {
            double ra = -1.0, dec = -999.0;
            ModuleHorizel::GalToRADEC(l, b, ra, dec);
            ASSERT_GE(ra, 0.0);
            ASSERT_LE(ra, 24.0);
            double l2 = -1.0, b2 = -999.0;
            ModuleHorizel::RADECToGal(l2, b2, ra, dec);
            ASSERT_GE(l2, 0.0);
            ASSERT_LE(l2, 360.0);
            const double sep = separationDeg(l / 15.0, b, l2 / 15.0, b2);
            EXPECT_LT(sep, 2e-5) << "l " << l << " b " << b << " back " << l2 << " " << b2;
        }
    }
    for (double dec = -90.0; dec <= 90.0; dec += 10.0) {
        for (double ra = 0.0; ra < 24.0; ra += 1.0) {
            double l = 0.0, b = 0.0;
            ModuleHorizel::RADECToGal(l, b, ra, dec);
            double ra2 = 0.0, dec2 = 0.0;
            ModuleHorizel::GalToRADEC(l, b, ra2, dec2);
            EXPECT_LT(separationDeg(ra, dec, ra2, dec2), 2e-5)
                << "ra " << ra << " dec " << dec << " back " << ra2 << " " << dec2;
        }
    }
}

TEST(FormMainHourAngle, ALTAZ2HAAndRADEC2HA)
{
    // An object on the meridian to the south has hour angle 0 (or 24).
    const double ha = FormMain::ALTAZ2HA(45.0, 180.0, 45.0);
    EXPECT_NEAR(std::min(ha, 24.0 - ha), 0.0, 1e-9);
    // Due west on the horizon at the equator: 6 h.
    EXPECT_NEAR(FormMain::ALTAZ2HA(0.0, 270.0, 0.0), 6.0, 1e-9);
    EXPECT_NEAR(FormMain::ALTAZ2HA(0.0, 90.0, 0.0), 18.0, 1e-9);

    const double ut = DateTimeValue::fromParts(2022, 2, 3, 4, 5, 6);
    const double lng = 75.0, lat = 40.0;
    for (double ra : {1.0, 7.5, 13.0, 20.0}) {
        const double want = std::fmod(ModuleHorizel::CalcLST(ut, lng) - ra + 48.0, 24.0);
        const double got = FormMain::RADEC2HA(ra, 12.0, lng, lat, ut);
        const double diff = std::fabs(got - want);
        EXPECT_LT(std::min(diff, 24.0 - diff), 1e-6)
            << "ra " << ra << " want " << want << " got " << got;
    }
}

TEST(GeoSubPoint, ReferenceValues)
{
    const double ut = DateTimeValue::fromParts(2015, 7, 1, 12);
    const double gst = ModuleHorizel::CalcLST(ut, 0.0);
    double lat = 0.0, lng = -1.0;
    FormMain::GeoSubPoint(gst, 23.0, ut, lat, lng);
    EXPECT_EQ(lat, 23.0);
    EXPECT_NEAR(lng, 0.0, 1e-9);
    double ra = gst + 1.0;
    FormMain::GeoSubPoint(ra, -5.0, ut, lat, lng);
    EXPECT_EQ(lat, -5.0);
    EXPECT_NEAR(lng, 345.0, 1e-9);
    FormMain::GeoSubPoint(std::fmod(gst + 18.0, 24.0), 0.0, ut, lat, lng);
    EXPECT_NEAR(lng, 90.0, 1e-9); // six hours west of Greenwich
}

} // namespace
