// Angular and numeric helpers, unit conversions and the planet codes.
#include "astro/Astronomy_Funcs.h"
#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

TEST(ArcSinArcCos, ClampsAndOffsets)
{
    // ArcSin's end value falls about 1.6e-15 short of pi/2, and the exact comparison fixes it.
    // Input beyond the ends is clamped, and 1.0 itself gives the same constant rather than what
    // std::asin returns.
    EXPECT_EQ(ModuleHorizel::ArcSin(1.0000001), 1.570796326794895);
    EXPECT_EQ(ModuleHorizel::ArcSin(-3.0), -1.570796326794895);
    EXPECT_EQ(ModuleHorizel::ArcSin(1.0), 1.570796326794895);
    EXPECT_NEAR(ModuleHorizel::ArcSin(0.5), std::asin(0.5), 1e-15);
    // The value at 0 is pi/2 rounded to nine decimals, about 2.05e-10 too large. The same excess
    // shows at both ends: 1.570796327 - 1.570796326794895 is 2.05e-10 for an argument of 1, and
    // the sum of the two is 3.141592653794895 for -1.
    EXPECT_EQ(ModuleHorizel::ArcCos(0.0), 1.570796327);
    EXPECT_NEAR(ModuleHorizel::ArcCos(1.0), 2.05e-10, 1e-12);
    EXPECT_NEAR(ModuleHorizel::ArcCos(-1.0), 3.141592653794895, 1e-15);
    EXPECT_NEAR(ModuleHorizel::ArcCos(0.5), std::acos(0.5), 1e-9);
}

TEST(Acos, OffsetNearMinusOneAndError)
{
    EXPECT_EQ(FormMain::Acos(1.0), 0.0);
    // At -1 the result stays about 0.0057 degrees short of 180, while at 1 it is exactly 0.
    EXPECT_NEAR(FormMain::Acos(-1.0) * 57.29577951308238, 179.99427, 1e-5);
    EXPECT_NEAR(FormMain::Acos(0.0), 3.14159265358979 / 2, 1e-12);
    // A cosine slightly above 1, as rounding can produce, is accepted; the limit lies between
    // 1.000000004 and 1.00000001. Unlike ArcSin, input beyond it throws instead of being clamped.
    EXPECT_NO_THROW(FormMain::Acos(1.000000004));
    EXPECT_THROW(FormMain::Acos(1.00000001), std::domain_error);
    EXPECT_THROW(FormMain::Acos(-2.0), std::domain_error);
}

// Right ascensions are in hours, declinations and the wanted separation in degrees: 6 hours along
// the equator make 90 degrees.
struct SepCase
{
    double ra1, dec1, ra2, dec2, want, tolerance;
};

TEST(AngSep, ReferenceValues)
{
    // The offset of Acos carries through to the separations. It is about 0.0057 degrees for
    // opposite points, 0.0000164 degrees at a separation of 1 degree and below the tolerance at 90
    // degrees. The pair at 40 and -40 is opposite too, being 12 hours apart with mirrored
    // declinations.
    const SepCase cases[] = {
        {0.0, 0.0, 0.0, 1.0, 1.0000164, 1e-6},
        {0.0, 0.0, 6.0, 0.0, 90.0, 1e-6},
        {0.0, 0.0, 12.0, 0.0, 179.99427, 1e-5},
        {3.0, 40.0, 15.0, -40.0, 179.99427, 1e-5},
        {0.0, 90.0, 7.0, 0.0, 90.0, 1e-6},
        {5.0, 20.0, 5.0, 20.0, 0.0, 0.0}, // cosine exactly 1
    };
    for (const SepCase &c : cases) {
        const double got = FormMain::AngSep(c.ra1, c.dec1, c.ra2, c.dec2);
        EXPECT_NEAR(got, c.want, c.tolerance) << c.ra1 << " " << c.dec1 << " " << c.ra2 << " "
                                              << c.dec2 << " want " << c.want << " got " << got;
    }
    // When rounding leaves the cosine just below 1 the offset shows: ~0.0057 deg.
    const double self = FormMain::AngSep(1.1, 33.3, 1.1, 33.3);
    EXPECT_TRUE(self == 0.0 || std::fabs(self - 0.0057) < 2e-4) << "got " << self;
}

TEST(RADiff, ShortestWayRound)
{
    struct Case
    {
        double a, b, want;
    };
    // A plain difference above 12 hours goes the other way round: 23.5 and 0.5 differ by 23, so
    // the answer is 24 - 23 = 1. Exactly 12 stays 12.
    const Case cases[] = {{23.5, 0.5, 1.0},  {2.0, 5.0, 3.0}, {5.0, 2.0, 3.0},
                          {0.0, 12.0, 12.0}, {7.0, 7.0, 0.0}, {1.0, 20.0, 5.0}};
    for (const Case &c : cases) {
        // The copies let the last two checks of the loop catch a function that changes its
        // arguments.
        double a = c.a, b = c.b;
        EXPECT_DOUBLE_EQ(ModuleHorizel::RADiff(a, b), c.want) << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(FormMain::MinRAdiff(a, b), c.want) << c.a << " " << c.b;
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST(AbsDiff, SignCases)
{
    // With opposite signs the magnitudes add up (3 + 2 = 5), with equal signs they subtract (5 - 3
    // = 2); the order of the arguments makes no difference.
    EXPECT_EQ(ModuleHorizel::AbsDiff(-3.0, 2.0), 5.0);
    EXPECT_EQ(ModuleHorizel::AbsDiff(2.0, -3.0), 5.0);
    EXPECT_EQ(ModuleHorizel::AbsDiff(-3.0, -5.0), 2.0);
    EXPECT_EQ(ModuleHorizel::AbsDiff(4.5, 1.0), 3.5);
    EXPECT_EQ(ModuleHorizel::AbsDiff(0.0, -2.0), 2.0);
    EXPECT_EQ(ModuleHorizel::AbsDiff(7.0, 7.0), 0.0);
}

TEST(Log10AndFlux, ValuesAndErrors)
{
    EXPECT_NEAR(ModuleHorizel::Log10(1000.0), 3.0, 1e-14);
    EXPECT_NEAR(ModuleHorizel::Log10(2.0), 0.30102999566, 1e-11);
    // Zero and negative input throw, where std::log10 would return minus infinity or NaN.
    EXPECT_THROW(ModuleHorizel::Log10(0.0), std::domain_error);
    EXPECT_THROW(ModuleHorizel::Log10(-1.0), std::domain_error);

    // The index is passed as a positive number and applied with a minus sign, so a source with
    // index 0.7 gets weaker towards higher frequencies: 100 at 408 becomes about 41.77 at 1420.
    const double want = 100.0 * std::pow(1420.0 / 408.0, -0.7);
    const double got = ModuleHorizel::FluxAtFreq(0.7, 408.0, 100.0, 1420.0);
    EXPECT_NEAR(got, want, 1e-10) << "want " << want << " got " << got;
    EXPECT_NEAR(got, 41.77, 0.01);
    // With both frequencies equal the ratio is 1, so the flux comes back unchanged whatever the
    // index.
    EXPECT_DOUBLE_EQ(ModuleHorizel::FluxAtFreq(-0.3, 100.0, 5.0, 100.0), 5.0);
    EXPECT_THROW(ModuleHorizel::FluxAtFreq(0.7, 0.0, 100.0, 1420.0), std::domain_error);
    EXPECT_THROW(ModuleHorizel::FluxAtFreq(0.7, 408.0, 100.0, 0.0), std::domain_error);
    EXPECT_THROW(ModuleHorizel::FluxAtFreq(0.7, -408.0, 100.0, 1420.0), std::domain_error);
}

TEST(UnitConversions, UseTheStoredPi)
{
    // This pi has 15 digits and lies about 3e-15 below the true value. The exact comparisons
    // depend on the conversions using the same constant; M_PI could change the last bits.
    const double pi = 3.14159265358979;
    EXPECT_EQ(Astronomy_Funcs::DegToRad(180.0), 180.0 * pi / 180.0);
    EXPECT_EQ(Astronomy_Funcs::RadToDeg(1.0), 180.0 / pi);
    EXPECT_EQ(Astronomy_Funcs::HoursToDeg(2.5), 37.5);
    EXPECT_EQ(Astronomy_Funcs::DegToHours(37.5), 2.5);
    EXPECT_NEAR(Astronomy_Funcs::HoursToRad(12.0), pi, 1e-15);
    EXPECT_NEAR(Astronomy_Funcs::RadToHours(pi), 12.0, 1e-13);
    // Hours from -30 to 30 must come back as they went in, so the conversions may not reduce them
    // to the range 0 to 24.
    for (double h = -30.0; h < 30.0; h += 1.7)
        EXPECT_NEAR(Astronomy_Funcs::RadToHours(Astronomy_Funcs::HoursToRad(h)), h, 1e-13);
}

TEST(SiderealDriftRate, EquatorAndSixty)
{
    // The rate falls with the cosine of the declination: cos 60 = 0.5 gives half the equatorial
    // value, on either side of the equator.
    EXPECT_DOUBLE_EQ(Astronomy_Funcs::SiderealDriftRate(0.0), 0.250684477);
    EXPECT_NEAR(Astronomy_Funcs::SiderealDriftRate(60.0), 0.250684477 / 2.0, 1e-12);
    EXPECT_NEAR(Astronomy_Funcs::SiderealDriftRate(-60.0), 0.250684477 / 2.0, 1e-12);
}

TEST(PlanetCodes, FromName)
{
    struct Case
    {
        const char *name;
        short code;
    };
    // Upper and lower case count the same and spaces around the name are dropped, but a leading
    // tab is not. The whole name has to match, so "Jupiter X" gives -1, as do Earth and a blank
    // name.
    const Case cases[] = {
        {"MERCURY", 0}, {"venus", 1},   {"Mars", 2},  {"  jupiter  ", 3}, {"SATURN", 4},
        {"Uranus", 5},  {"neptune", 6}, {"PLUTO", 7}, {"Sun", 10},        {" moon", 11},
        {"Earth", -1},  {"", -1},       {"   ", -1},  {"Jupiter X", -1},  {"\tMars", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Astronomy_Funcs::PlanetCodeFromName(QString::fromLatin1(c.name)), c.code)
            << "name '" << c.name << "'";
    }
}

TEST(PlanetCodes, NameFromCode)
{
    const char *names[] = {"Mercury", "Venus",  "Mars",    "Jupiter",
                           "Saturn",  "Uranus", "Neptune", "Pluto"};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(Astronomy_Funcs::PlanetNameFromCode(code), QString::fromLatin1(names[code]));
    EXPECT_EQ(Astronomy_Funcs::PlanetNameFromCode(10), QStringLiteral("Sun"));
    EXPECT_EQ(Astronomy_Funcs::PlanetNameFromCode(11), QStringLiteral("Moon"));
    // Codes 8 and 9 are a gap between Pluto (7) and the Sun (10), so a range check from 0 to 11
    // would not be enough to validate a code.
    for (int code : {8, 9, -1, 12, 100})
        EXPECT_TRUE(Astronomy_Funcs::PlanetNameFromCode(code).isEmpty()) << code;
    // Every name goes back to its code.
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11}) {
        EXPECT_EQ(Astronomy_Funcs::PlanetCodeFromName(Astronomy_Funcs::PlanetNameFromCode(code)),
                  code);
    }
}

TEST(FileReadable, ExistingMissingEmptyAndUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    {
        // The inner block closes the file, which puts the byte on disk before FileReadable looks
        // at it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_TRUE(ModuleHorizel::FileReadable(path));
    EXPECT_FALSE(ModuleHorizel::FileReadable(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(ModuleHorizel::FileReadable(QString()));
    EXPECT_FALSE(ModuleHorizel::FileReadable(dir.path())) << "a folder is no readable file";

    const QString locked = dir.filePath(QStringLiteral("locked.txt"));
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // With the owner's write bit alone left, an ordinary user can no longer open the file for
    // reading.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    QFile probe(locked);
    // Trying the open directly shows whether the permissions have any effect for this user; where
    // they have none, the check below would fail for no fault of FileReadable and is skipped.
    const bool rootCanRead = probe.open(QIODevice::ReadOnly); // root ignores the mode bits
    probe.close();
    if (!rootCanRead) {
        EXPECT_FALSE(ModuleHorizel::FileReadable(locked));
    }
}

TEST(TimeZoneBias, FollowsSystemClockTZ)
{
    // SystemClockTZ and TZBias are shared by the whole program, so the test puts them back at the
    // end. The checks between are EXPECTs for that reason: a failing ASSERT would leave the
    // function before the restore.
    const double saved = ModuleHorizel::SystemClockTZ;
    ModuleHorizel::SystemClockTZ = -5.0;
    ModuleHorizel::UpdateTZBias();
    // The bias is the zone in days with its sign turned: -5 hours gives 5 / 24 = 0.208333. It
    // follows SystemClockTZ when UpdateTZBias is called, hence the call after each assignment, the
    // restoring one included.
    EXPECT_NEAR(ModuleHorizel::TZBias, 0.208333, 1e-6);
    ModuleHorizel::SystemClockTZ = 5.5;
    ModuleHorizel::UpdateTZBias();
    EXPECT_DOUBLE_EQ(ModuleHorizel::TZBias, -5.5 / 24.0);
    ModuleHorizel::SystemClockTZ = saved;
    ModuleHorizel::UpdateTZBias();
}

} // namespace
