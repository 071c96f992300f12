// Our stand-ins for the outside astronomy routines: rise and set, the
// horizon conversions, precession, nutation, aberration and galactic axes.
#include "astro/AstroLib.h"
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kD2R = kPi / 180.0;
constexpr double kArcsec = kD2R / 3600.0;

double dayNumber(double dateTimeValue)
{
    return dateTimeValue - AstroLib::kDayNumberOffset;
}

double wrapPi(double a)
{
    return std::remainder(a, 2.0 * kPi);
}

struct RisetCase
{
    const char *what;
    double decDeg, latDeg;
    int wantStatus;
};

TEST(Riset, StatusOrdinaryNeverRisingAndCircumpolar)
{
    const RisetCase cases[] = {
        {"equator at 45N", 0.0, 45.0, 0},
        {"far south at 45N", -60.0, 45.0, 1},
        {"far north at 45N", 60.0, 45.0, -1},
        {"south at 45S", -60.0, -45.0, -1},
        {"north at 45S", 60.0, -45.0, 1},
        {"above the north pole's horizon", 10.0, 90.0, -1},
        {"below the north pole's horizon", -10.0, 90.0, 1},
        {"near the pole, seen just north of the equator", 89.9999, 0.1, -1},
        {"just rising at 45N", -44.9, 45.0, 0},
    };
    for (const RisetCase &c : cases) {
        double lstr = -1, lsts = -1, azr = -1, azs = -1;
        int status = 99;
        AstroLib::riset(1.0, c.decDeg * kD2R, c.latDeg * kD2R, 0.0, &lstr, &lsts, &azr, &azs,
                        &status);
        EXPECT_EQ(status, c.wantStatus) << c.what;
        if (c.wantStatus != 0) {
            EXPECT_EQ(lstr, -1) << "outputs are left alone when there is no rising";
        }
    }
    double lstr = -1;
    int status = 99;
    AstroLib::riset(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.5, 0.0, &lstr, nullptr,
                    nullptr, nullptr, &status);
    EXPECT_EQ(status, 2);
}

TEST(Riset, TimesInHoursAndAzimuths)
{
    // An object on the equator rises six sidereal hours before it transits,
    // due east, and sets six hours after, due west.
    const double raHours = 3.0;
    double lstr = 0, lsts = 0, azr = 0, azs = 0;
    int status = 99;
    AstroLib::riset(raHours * 15.0 * kD2R, 0.0, 45.0 * kD2R, 0.0, &lstr, &lsts, &azr, &azs,
                    &status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(lstr, 21.0, 1e-9);
    EXPECT_NEAR(lsts, 9.0, 1e-9);
    EXPECT_NEAR(azr / kD2R, 90.0, 1e-9);
    EXPECT_NEAR(azs / kD2R, 270.0, 1e-9);

    // Elsewhere the object stands on the horizon at the times given.
    for (double lat : {-50.0, 20.0, 63.0}) {
        for (double dec : {-20.0, 5.0, 25.0}) {
            AstroLib::riset(raHours * 15.0 * kD2R, dec * kD2R, lat * kD2R, 0.0, &lstr, &lsts, &azr,
                            &azs, &status);
            ASSERT_EQ(status, 0) << lat << " " << dec;
            for (auto [lst, az] : {std::pair{lstr, azr}, std::pair{lsts, azs}}) {
                double ra = raHours, d = dec, alt = 0, azDeg = 0;
                ModuleHorizel::ConvertALTAZRADEC(lat, 0.0, lst, ra, d, alt, azDeg, 0);
                EXPECT_NEAR(alt, 0.0, 1e-6) << lat << " " << dec << " lst " << lst;
                EXPECT_NEAR(azDeg, az / kD2R, 1e-5) << lat << " " << dec;
            }
        }
    }
}

TEST(Riset, HorizonDisplacementWidensTheDay)
{
    double r0 = 0, s0 = 0, r1 = 0, s1 = 0;
    int st0 = 9, st1 = 9;
    AstroLib::riset(0.0, 10 * kD2R, 40 * kD2R, 0.0, &r0, &s0, nullptr, nullptr, &st0);
    AstroLib::riset(0.0, 10 * kD2R, 40 * kD2R, 0.5 * kD2R, &r1, &s1, nullptr, nullptr, &st1);
    ASSERT_EQ(st0, 0);
    ASSERT_EQ(st1, 0);
    EXPECT_LT(r1, r0);
    EXPECT_GT(s1, s0);
}

TEST(HorizonConversions, RoundTripAndConvention)
{
    double alt = 0, az = 0;
    // On the meridian south of the zenith: azimuth 180.
    AstroLib::hadec_aa(45 * kD2R, 0.0, 0.0, &alt, &az);
    EXPECT_NEAR(alt / kD2R, 45.0, 1e-9);
    EXPECT_NEAR(az / kD2R, 180.0, 1e-9);
    // West of the meridian (positive hour angle) the azimuth is above 180.
    AstroLib::hadec_aa(45 * kD2R, 1.0, 0.0, &alt, &az);
    EXPECT_GT(az / kD2R, 180.0);

    for (double lat = -80.0; lat <= 80.0; lat += 20.0) {
        for (double ha = 0.1; ha < 2 * kPi; ha += 0.7) {
            for (double dec = -1.4; dec < 1.5; dec += 0.35) {
                AstroLib::hadec_aa(lat * kD2R, ha, dec, &alt, &az);
                double ha2 = 0, dec2 = 0;
                AstroLib::aa_hadec(lat * kD2R, alt, az, &ha2, &dec2);
                EXPECT_GE(ha2, 0.0);
                EXPECT_LT(ha2, 2 * kPi);
                EXPECT_NEAR(wrapPi(ha2 - ha), 0.0, 1e-9) << lat << " " << ha << " " << dec;
                EXPECT_NEAR(dec2, dec, 1e-9);
            }
        }
    }
}

TEST(Precess, MeeusThetaPersei)
{
    // J. Meeus, Astronomical Algorithms, example 21.b: theta Persei from J2000
    // to 2028 Nov 13.19 gives 2h46m11.331s +49d20'54.54". The star's proper
    // motion over those 28.867 years is applied first, since precess has none.
    const double years = (2462088.69 - 2451545.0) / 365.25;
    double ra = (2.0 + 44.0 / 60 + 11.986 / 3600) * 15.0 * kD2R + 0.03425 * years * 15.0 * kArcsec;
    double dec = (49.0 + 13.0 / 60 + 42.48 / 3600) * kD2R - 0.0895 * years * kArcsec;
    const double from = dayNumber(2451545.0 - DateTimeValue::kJulianDateOfZero);
    const double to = dayNumber(2462088.69 - DateTimeValue::kJulianDateOfZero);
    AstroLib::precess(from, to, &ra, &dec);
    const double wantRa = (2.0 + 46.0 / 60 + 11.331 / 3600) * 15.0 * kD2R;
    const double wantDec = (49.0 + 20.0 / 60 + 54.54 / 3600) * kD2R;
    EXPECT_NEAR((ra - wantRa) * std::cos(wantDec) / kArcsec, 0.0, 0.1);
    EXPECT_NEAR((dec - wantDec) / kArcsec, 0.0, 0.1);

    // And back again.
    AstroLib::precess(to, from, &ra, &dec);
    double ra2 = ra, dec2 = dec;
    AstroLib::precess(from, from, &ra2, &dec2);
    EXPECT_NEAR(ra2, ra, 1e-12);
    EXPECT_NEAR(dec2, dec, 1e-12);
}

TEST(Precess, FiftyYearsOnTheEquinox)
{
    // 1950 to 2000 moves the equinox point by about 3.07 s of RA and 20.04"
    // of declination per year.
    double ra = 0.0, dec = 0.0;
    AstroLib::precess(dayNumber(DateTimeValue::fromParts(1950, 1, 1)),
                      dayNumber(DateTimeValue::fromParts(2000, 1, 1)), &ra, &dec);
    EXPECT_NEAR(ra / kD2R * 240.0, 50 * 3.0733, 0.2); // seconds of time
    EXPECT_NEAR(dec / kArcsec, 50 * 20.04, 0.5);
}

TEST(EqGal, GalacticCentreAndPole)
{
    const double j2000 = dayNumber(36526.5);
    double lt = 1, lg = 1;
    // IAU galactic centre, FK5 J2000: 17h45m37.224s -28d56'10.23".
    AstroLib::eq_gal(j2000, 266.405100 * kD2R, -28.936175 * kD2R, &lt, &lg);
    EXPECT_NEAR(lt / kD2R, 0.0, 1e-3);
    EXPECT_NEAR(std::fabs(wrapPi(lg)) / kD2R, 0.0, 1e-3);
    AstroLib::eq_gal(j2000, 192.859508 * kD2R, 27.128336 * kD2R, &lt, &lg);
    EXPECT_NEAR(lt / kD2R, 90.0, 1e-3);
    // The position's own equinox is honoured: the same point given for 2050
    // (precessed there) comes out at the same galactic position.
    double ra = 266.405100 * kD2R, dec = -28.936175 * kD2R;
    const double y2050 = dayNumber(DateTimeValue::fromParts(2050, 1, 1));
    AstroLib::precess(j2000, y2050, &ra, &dec);
    AstroLib::eq_gal(y2050, ra, dec, &lt, &lg);
    EXPECT_NEAR(lt / kD2R, 0.0, 1e-3);
    EXPECT_NEAR(std::fabs(wrapPi(lg)) / kD2R, 0.0, 1e-3);
}

TEST(EclEq, SolsticePointGivesTheObliquity)
{
    double ra = 0, dec = 0;
    AstroLib::ecl_eq(dayNumber(36526.5), 0.0, kPi / 2, &ra, &dec);
    EXPECT_NEAR(ra / kD2R, 90.0, 1e-9);
    EXPECT_NEAR(dec / kD2R, 23.4392794, 1e-6); // 84381.406"
    AstroLib::ecl_eq(dayNumber(36526.5), kPi / 2, 0.0, &ra, &dec);
    EXPECT_NEAR(dec / kD2R, 90.0 - 23.4392794, 1e-6);
    EXPECT_NEAR(ra / kD2R, 270.0, 1e-9);
}

// Ecliptic coordinates of date of an equatorial position, for the checks below.
void toEcliptic(double ra, double dec, double eps, double &lam, double &bet)
{
    bet = std::asin(std::sin(dec) * std::cos(eps) - std::cos(dec) * std::sin(eps) * std::sin(ra));
    lam = std::atan2(std::sin(ra) * std::cos(eps) + std::tan(dec) * std::sin(eps), std::cos(ra));
}

TEST(NutationAndAberration, MatchTheAlmanacForJupiter2000)
{
    // Reference: the astronomical-almanac program (aa v5.6) for Jupiter,
    // 2000-01-01 0h UT: nutation dRA -0.821s dDec -7.40"; annual aberration
    // dRA 0.357s dDec 1.59", at RA 1h35m24s Dec +8d35'.
    const double m = dayNumber(36526.0);
    const double ra0 = (1.0 + 35.0 / 60 + 24.0 / 3600) * 15 * kD2R;
    const double dec0 = (8.0 + 35.0 / 60) * kD2R;

    double ra = ra0, dec = dec0;
    AstroLib::nut_eq(m, &ra, &dec);
    EXPECT_NEAR((ra - ra0) / kD2R * 240.0, -0.821, 0.01);
    EXPECT_NEAR((dec - dec0) / kArcsec, -7.40, 0.05);

    double lam = 0, bet = 0;
    toEcliptic(ra0, dec0, 23.4392794 * kD2R, lam, bet);
    double raA = 0, decA = 0, raB = 0, decB = 0;
    AstroLib::ecl_eq(m, bet, lam, &raA, &decA);
    AstroLib::ab_ecl(m, 0.0, &lam, &bet);
    AstroLib::ecl_eq(m, bet, lam, &raB, &decB);
    EXPECT_NEAR((raB - raA) / kD2R * 240.0, 0.357, 0.01);
    EXPECT_NEAR((decB - decA) / kArcsec, 1.59, 0.05);
}

TEST(TimeScale, DeltaT)
{
    struct Case
    {
        double year, want, tolerance;
    };
    // Observed values (seconds) from the almanacs.
    const Case cases[] = {{1900.0, -2.7, 0.5},
                          {1950.0, 29.1, 0.5},
                          {1990.0, 56.9, 0.5},
                          {2000.0, 63.8, 0.5},
                          {2020.0, 69.4, 3.0}};
    for (const Case &c : cases)
        EXPECT_NEAR(AstroLib::deltaT(c.year), c.want, c.tolerance) << c.year;
    // Continuous enough across the joins of the polynomials.
    for (double y : {1860.0, 1900.0, 1920.0, 1941.0, 1961.0, 1986.0, 2005.0, 2050.0, 2150.0})
        EXPECT_NEAR(AstroLib::deltaT(y - 1e-6), AstroLib::deltaT(y), 2.0) << y;

    double jd1 = 0, jd2 = 0;
    AstroLib::ttJulianDate(dayNumber(36526.5), jd1, jd2);
    EXPECT_NEAR((jd1 + jd2 - 2451545.0) * 86400.0, AstroLib::deltaT(2000.0), 0.01);
}

} // namespace
