// Planet positions against an independent ephemeris, and the Pluto series.
#include "astro/AstroLib.h"
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astro/PlutoSeries.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

// One almanac place: right ascension in hours, minutes and seconds, declination in degrees,
// minutes and seconds. The sign of the declination has its own field because an integer cannot
// hold -0, so a place at -0 degrees 30 minutes would otherwise turn up north of the equator.
struct Reference
{
    int year, month, day, hour, minute; // UT
    int code;
    int raH, raM;
    double raS;
    int decSign, decD, decM;
    double decS;
};

// Apparent geocentric RA and Dec, true equator and equinox of date, from the
// astronomical-almanac program (Debian package astronomical-almanac, `aa`
// v5.6, positions fitted to JPL DE404), run with input time type UT and
// longitude 0, latitude 45; the "Apparent:" line of its report. That is the
// same kind of place PlanetRADEC gives (light time, aberration, precession
// and nutation to the date). The dates were picked before any comparison.
// The planetary theory behind Mercury..Neptune is good to a few arcseconds
// for the inner planets and to about 1.5' at worst for Saturn and Uranus over
// 1900-2100, so a miss here by a little is the theory, a miss by a lot a bug.
const Reference kReferences[] = {
    {1990, 6, 15, 12, 0, 0, 4, 16, 23.249, 1, 19, 37, 9.93},
    {1990, 6, 15, 12, 0, 1, 3, 7, 30.036, 1, 15, 32, 20.99},
    {1990, 6, 15, 12, 0, 2, 0, 43, 42.675, 1, 2, 32, 33.04},
    {1990, 6, 15, 12, 0, 3, 7, 9, 2.661, 1, 22, 40, 49.77},
    {1990, 6, 15, 12, 0, 4, 19, 43, 35.646, -1, 21, 11, 25.76},
    {1990, 6, 15, 12, 0, 5, 18, 35, 38.460, -1, 23, 30, 48.95},
    {1990, 6, 15, 12, 0, 6, 18, 59, 12.429, -1, 21, 51, 49.11},
    {1990, 6, 15, 12, 0, 7, 15, 10, 0.051, -1, 1, 15, 8.53},
    {2000, 1, 1, 0, 0, 0, 18, 4, 52.917, -1, 24, 22, 43.17},
    {2000, 1, 1, 0, 0, 1, 15, 57, 5.358, -1, 18, 18, 49.05},
    {2000, 1, 1, 0, 0, 2, 22, 0, 34.851, -1, 13, 19, 20.50},
    {2000, 1, 1, 0, 0, 3, 1, 35, 23.988, 1, 8, 35, 4.53},
    {2000, 1, 1, 0, 0, 4, 2, 35, 6.255, 1, 12, 36, 56.53},
    {2000, 1, 1, 0, 0, 5, 21, 9, 47.950, -1, 17, 1, 40.06},
    {2000, 1, 1, 0, 0, 6, 20, 21, 39.477, -1, 19, 13, 2.03},
    {2000, 1, 1, 0, 0, 7, 16, 45, 36.365, -1, 11, 23, 34.09},
    {2010, 3, 20, 6, 30, 0, 0, 20, 17.739, 1, 1, 20, 30.02},
    {2010, 3, 20, 6, 30, 1, 0, 59, 47.432, 1, 5, 21, 58.18},
    {2010, 3, 20, 6, 30, 2, 8, 15, 18.227, 1, 23, 11, 11.23},
    {2010, 3, 20, 6, 30, 3, 23, 4, 22.478, -1, 6, 59, 6.28},
    {2010, 3, 20, 6, 30, 4, 12, 9, 18.720, 1, 1, 47, 16.90},
    {2010, 3, 20, 6, 30, 5, 23, 49, 11.049, -1, 1, 57, 15.78},
    {2010, 3, 20, 6, 30, 6, 21, 58, 53.511, -1, 12, 47, 16.68},
    {2010, 3, 20, 6, 30, 7, 18, 22, 23.161, -1, 18, 13, 29.63},
    {2024, 8, 10, 18, 0, 0, 10, 12, 9.182, 1, 6, 11, 21.34},
    {2024, 8, 10, 18, 0, 1, 10, 36, 51.274, 1, 10, 19, 7.72},
    {2024, 8, 10, 18, 0, 2, 4, 51, 21.312, 1, 22, 3, 3.51},
    {2024, 8, 10, 18, 0, 3, 4, 59, 45.663, 1, 22, 1, 11.50},
    {2024, 8, 10, 18, 0, 4, 23, 19, 25.420, -1, 6, 41, 14.06},
    {2024, 8, 10, 18, 0, 5, 3, 39, 19.313, 1, 19, 14, 38.89},
    {2024, 8, 10, 18, 0, 6, 0, 0, 22.808, -1, 1, 23, 11.46},
    {2024, 8, 10, 18, 0, 7, 20, 13, 35.373, -1, 23, 13, 32.65},
    {2035, 11, 3, 3, 0, 0, 14, 11, 50.080, -1, 12, 14, 31.50},
    {2035, 11, 3, 3, 0, 1, 16, 2, 58.318, -1, 21, 11, 48.20},
    {2035, 11, 3, 3, 0, 2, 23, 26, 28.150, -1, 5, 55, 44.22},
    {2035, 11, 3, 3, 0, 3, 2, 57, 4.429, 1, 15, 25, 59.32},
    {2035, 11, 3, 3, 0, 4, 9, 24, 57.841, 1, 15, 59, 56.14},
    {2035, 11, 3, 3, 0, 5, 7, 5, 18.935, 1, 22, 57, 31.78},
    {2035, 11, 3, 3, 0, 6, 1, 26, 39.742, 1, 7, 13, 58.07},
    {2035, 11, 3, 3, 0, 7, 21, 30, 41.202, -1, 23, 29, 43.45},
    {1925, 9, 30, 21, 15, 0, 12, 10, 10.083, 1, 0, 42, 2.13},
    {1925, 9, 30, 21, 15, 1, 14, 58, 35.756, -1, 18, 16, 52.67},
    {1925, 9, 30, 21, 15, 2, 12, 6, 23.946, 1, 0, 17, 14.25},
    {1925, 9, 30, 21, 15, 3, 18, 58, 28.623, -1, 23, 7, 7.12},
    {1925, 9, 30, 21, 15, 4, 14, 42, 31.066, -1, 13, 32, 38.16},
    {1925, 9, 30, 21, 15, 5, 23, 35, 19.903, -1, 3, 32, 16.85},
    {1925, 9, 30, 21, 15, 6, 9, 45, 20.930, 1, 13, 53, 21.27},
    {1925, 9, 30, 21, 15, 7, 7, 2, 58.597, 1, 20, 49, 19.70},
    {2070, 4, 4, 4, 4, 0, 1, 40, 10.787, 1, 13, 54, 38.27},
    {2070, 4, 4, 4, 4, 1, 22, 9, 7.853, -1, 11, 17, 39.99},
    {2070, 4, 4, 4, 4, 2, 6, 10, 49.373, 1, 25, 20, 50.88},
    {2070, 4, 4, 4, 4, 3, 0, 30, 45.139, 1, 2, 8, 35.74},
    {2070, 4, 4, 4, 4, 4, 13, 4, 10.538, -1, 3, 51, 30.04},
    {2070, 4, 4, 4, 4, 5, 17, 31, 40.595, -1, 23, 21, 21.23},
    {2070, 4, 4, 4, 4, 6, 6, 35, 38.727, 1, 22, 13, 51.00},
    {2070, 4, 4, 4, 4, 7, 0, 37, 28.030, -1, 13, 22, 28.52},
    // Pluto across the range of its series.
    {1905, 5, 1, 0, 0, 7, 5, 20, 4.383, 1, 15, 1, 19.01},
    {1950, 2, 14, 12, 0, 7, 9, 27, 57.139, 1, 23, 42, 4.20},
    {2060, 9, 9, 9, 0, 7, 23, 56, 5.876, -1, 17, 15, 55.72},
    {2095, 12, 31, 12, 0, 7, 2, 9, 56.055, -1, 5, 4, 28.50},
};

// Great-circle distance in arcminutes between two places given in hours and degrees. It uses the
// haversine form, which keeps its precision for tiny angles, where the arc cosine of a number
// close to 1 would lose most of its digits.
double separationArcmin(double ra1h, double dec1, double ra2h, double dec2)
{
    const double d2r = kPi / 180.0;
    const double a1 = ra1h * 15 * d2r, a2 = ra2h * 15 * d2r;
    // A pair on either side of 0 h needs no special care: a whole turn in a2 - a1 shifts the
    // halved angle by pi, and the squared sine stays the same.
    const double h =
        std::pow(std::sin((dec2 - dec1) * d2r / 2), 2) +
        std::cos(dec1 * d2r) * std::cos(dec2 * d2r) * std::pow(std::sin((a2 - a1) / 2), 2);
    return 2.0 * std::asin(std::sqrt(h)) / d2r * 60.0;
}

TEST(PlanetRADEC, AgreesWithTheAlmanacWithinAnArcminute)
{
    double worst = 0.0;
    for (const Reference &r : kReferences) {
        const double ut = DateTimeValue::fromParts(r.year, r.month, r.day, r.hour, r.minute);
        // For the first row, 4 h 16 m 23.249 s becomes 4 + 0.266667 + 0.006458 = 4.273125 hours.
        const double wantRa = r.raH + r.raM / 60.0 + r.raS / 3600.0;
        // The sign applies to the whole sum and not to the degrees alone: -1, 21, 11, 25.76 gives
        // -21.19049, where -21 + 11/60 would land on the wrong side of -21.
        const double wantDec = r.decSign * (r.decD + r.decM / 60.0 + r.decS / 3600.0);
        // NaN as the starting value exposes an output that is not written: the separation becomes
        // NaN, and EXPECT_LT fails because a comparison with NaN is false.
        double ra = std::numeric_limits<double>::quiet_NaN();
        double dec = std::numeric_limits<double>::quiet_NaN();
        ModuleHorizel::PlanetRADEC(ut, r.code, ra, dec);
        const double sep = separationArcmin(ra, dec, wantRa, wantDec);
        // std::max keeps its first argument when the second is NaN, so worst covers the
        // separations that are numbers; the check below reports the others.
        worst = std::max(worst, sep);
        EXPECT_LT(sep, 1.0) << r.year << "-" << r.month << "-" << r.day << " " << r.hour << ":"
                            << r.minute << " code " << r.code << " want " << wantRa << " h "
                            << wantDec << " deg, got " << ra << " h " << dec << " deg (" << sep
                            << "')";
    }
    RecordProperty("worst_arcmin", std::to_string(worst));
    // The separations are in arcminutes, hence the factor 60 for the printed arcseconds; the
    // recorded property stays in arcminutes.
    std::cout << "worst separation " << worst * 60.0 << " arcsec\n";
}

TEST(PlanetRADEC, WritesBothOutputsForEveryCode)
{
    const double ut = DateTimeValue::fromParts(2031, 5, 6, 7, 8);
    // Codes 0 to 7 run from Mercury to Pluto. RA must lie in the half-open range from 0 to 24, so
    // a result that rounds up to 24.0 has to come out as 0.
    for (int code = 0; code <= 7; ++code) {
        double ra = std::numeric_limits<double>::quiet_NaN();
        double dec = std::numeric_limits<double>::quiet_NaN();
        ModuleHorizel::PlanetRADEC(ut, code, ra, dec);
        EXPECT_TRUE(std::isfinite(ra)) << code;
        EXPECT_TRUE(std::isfinite(dec)) << code;
        EXPECT_GE(ra, 0.0);
        EXPECT_LT(ra, 24.0);
        EXPECT_LE(std::fabs(dec), 90.0);
    }
}

TEST(Plans, OutputsAreConsistent)
{
    // plans counts its days from another origin than DateTimeValue, so the offset must be
    // subtracted before the call; PlanetRADEC, by contrast, is given the date value as it is.
    const double m = DateTimeValue::fromParts(2000, 1, 1) - AstroLib::kDayNumberOffset;
    double lpd = 0, psi = 0, rp = 0, rho = 0, lam = 0, bet = 0, dia = 0, mag = 0;
    // Jupiter: the almanac gives distance 4.6133919 AU, diameter 42.68",
    // magnitude -2.6, heliocentric radius 4.965 AU.
    AstroLib::plans(m, 3, &lpd, &psi, &rp, &rho, &lam, &bet, &dia, &mag);
    // rho is the distance from the Earth and rp the distance from the Sun, both in AU. The
    // tolerances for diameter and magnitude are wider, as the almanac figures are rounded.
    EXPECT_NEAR(rho, 4.6134, 0.001);
    EXPECT_NEAR(rp, 4.9653, 0.001);
    EXPECT_NEAR(dia, 42.68, 0.3);
    EXPECT_NEAR(mag, -2.6, 0.2);
    // lam is an angle in radians, reduced to one turn.
    EXPECT_GE(lam, 0.0);
    EXPECT_LT(lam, 2 * kPi);

    // An unknown code writes nothing.
    double untouched = 123.0;
    // Code 8 comes just after Pluto and -1 just before Mercury, the two nearest misses. The marker
    // 123.0 is passed for lam and bet in the first call and for lam in the second, and must
    // survive both.
    AstroLib::plans(m, 8, nullptr, nullptr, nullptr, nullptr, &untouched, &untouched, nullptr,
                    nullptr);
    AstroLib::plans(m, -1, nullptr, nullptr, nullptr, nullptr, &untouched, nullptr, nullptr,
                    nullptr);
    EXPECT_EQ(untouched, 123.0);
}

TEST(PlutoSeries, WorkedExample)
{
    // 1992-10-13 0h TD (JD 2448908.5): l 232.74009, b 14.58769, r 29.711383.
    const double t = (2448908.5 - 2451545.0) / 36525.0;
    // t counts Julian centuries of 36525 days from JD 2451545.0, here -2636.5 / 36525 =
    // -0.0721834; dates before that epoch are negative.
    double l = 0, b = 0, r = 0;
    PlutoSeries::heliocentric(t, l, b, r);
    // The series may return a longitude of more than one turn, so whole turns are removed first.
    // fmod keeps the sign of its argument: a longitude of -127.25991, the same direction, would
    // not pass here.
    EXPECT_NEAR(std::fmod(l, 360.0), 232.74009, 1e-5);
    EXPECT_NEAR(b, 14.58769, 1e-5);
    EXPECT_NEAR(r, 29.711383, 1e-6);
}

TEST(PlutoSeries, CompiledTableMatchesItsSource)
{
    // The path is a macro that has to be defined when the test is compiled. A missing file fails
    // the test instead of skipping it.
    QFile file(QStringLiteral(HORIZEL_PLUTO_SERIES_TSV));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << HORIZEL_PLUTO_SERIES_TSV;
    int row = -1; // the header comes first
    while (!file.atEnd()) {
        // Trimming takes off the line end, but trailing tabs as well, so a row with an empty last
        // column is caught by the column count below.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The header raises row from -1 to 0 and is skipped. The first data line then finds 0,
        // raises it to 1 and goes on, so from here row is the number of data lines read and row -
        // 1 the index into kTerms.
        if (row++ < 0)
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        ASSERT_EQ(f.size(), 9) << line.toStdString();
        // This has to be an ASSERT placed before the table access: a file with too many rows must
        // end the test before kTerms is read past its end.
        ASSERT_LT(row - 1, PlutoSeries::kTermCount);
        const PlutoSeries::Term &t = PlutoSeries::kTerms[row - 1];
        EXPECT_EQ(t.J, f[0].toInt());
        EXPECT_EQ(t.S, f[1].toInt());
        EXPECT_EQ(t.P, f[2].toInt());
        const double values[] = {t.lon_sin, t.lon_cos, t.lat_sin, t.lat_cos, t.rad_sin, t.rad_cos};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(values[i], f[3 + i].toDouble()) << "row " << row << " column " << 3 + i;
    }
    // Catches a file with fewer rows than the table, which the loop alone would accept.
    EXPECT_EQ(row, PlutoSeries::kTermCount);
}

} // namespace
