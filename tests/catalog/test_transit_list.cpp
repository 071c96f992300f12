// The drift-scan transit list: which bodies drift through the beam's declination band,
// in which order, and when they transit, enter and leave the beam.
#include "catalog/TransitList.h"

#include "CatalogTestSupport.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astro/RiseSet.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Catalog::GetTransitList;
using Catalog::TransitInput;
using Catalog::TransitList;
using CatalogTest::source;

constexpr double kSiderealDay = 0.9972695677;
constexpr double kDegToRad = 0.017453292519943278;

// The Earth rotation angle (radians) at a UT date-time value, from ERFA: the turning of
// the sky measured apart from the program's own sidereal-time constants.
double earthRotation(double t)
{
    return eraEra00(2415018.5, t);
}

// The moment at which the sky has turned `angleRad` from where it stood at `from`
// (negative: before `from`).
double whenTurned(double from, double angleRad)
{
    const double target = earthRotation(from) + angleRad;
    double t = from;
    // Taking a turn for a solar day leaves under 0.3 % of the rest at each step.
    for (int i = 0; i < 30; ++i)
        t += std::remainder(target - earthRotation(t), 2.0 * M_PI) / (2.0 * M_PI);
    return t;
}

QString named(const QString &name)
{
    return QStringLiteral("Name = ") + name + QStringLiteral("\r\n");
}

Catalog::PulsarRecord pulsar(const QString &jname, double ra, double dec, double s400,
                             double dm = 10.0, double p0 = 0.5)
{
    Catalog::PulsarRecord p;
    p.JName = jname.leftJustified(Catalog::PulsarRecord::kTextLength, u' ', true);
    p.RAHours = ra;
    p.DecDeg = dec;
    p.S400 = s400;
    p.DM = dm;
    p.P0 = p0;
    return p;
}

// A beam at Dec +40 whose outline spans 30..50, a view on 2024-03-20 at LMST 6 h.
struct Fixture
{
    QVector<Catalog::SourceRecord> sources;
    QVector<Catalog::PulsarRecord> pulsars;
    TransitInput in;

    Fixture()
    {
        in.sources = &sources;
        in.pulsars = &pulsars;
        in.BeamRA = 3.0;
        in.BeamDEC = 40.0;
        in.EwBw = 10.0f;
        in.NsBw = 20.0f;
        in.BeamDecMin = 30.0;
        in.BeamDecMax = 50.0;
        in.LMST = 6.0;
        in.ViewDate = DateTimeValue::fromParts(2024, 3, 20, 12);
        in.Longitude = 0.0;
        in.Latitude = 50.0;
    }
    // Half the time through the beam for a body at `dec`: the time the sky takes to turn
    // the beam's half width in hour angle at that declination.
    double halfDuration(double dec) const
    {
        const double a = in.EwBw / 2.0;
        const double b = in.NsBw / 2.0;
        const double q = (dec - in.BeamDEC) * (dec - in.BeamDEC);
        const double w = std::sqrt(std::fabs((1.0 - q / (b * b)) * a * a));
        const double haRad = w / std::fabs(std::cos(dec * kDegToRad)) * kDegToRad;
        return whenTurned(in.ViewDate, haRad) - in.ViewDate;
    }
};

TEST(TransitList, SourcesInTheBandInTableOrderWithTheirTimes)
{
    Fixture f;
    f.sources = {source(1.0, 40.0, 12.5, named(QStringLiteral("ALPHA"))),
                 source(2.0, 20.0, 3.0, named(QStringLiteral("TOO SOUTH"))),
                 source(6.0, 30.0, 4.0, named(QStringLiteral("ON MERIDIAN"))),
                 source(0.0, 0.0, 0.0), // an empty record is no source
                 source(6.01, 50.0, 5.0,
                        named(QStringLiteral("PAST")) + named(QStringLiteral("SECOND NAME")))};
    TransitList list;
    GetTransitList(list, f.in);

    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.xtName, (QVector<QString>{"", "ALPHA", "ON MERIDIAN", "PAST"}));
    EXPECT_EQ(list.xtRA, (QVector<double>{0.0, 1.0, 6.0, 6.01}));
    EXPECT_EQ(list.xtDec, (QVector<double>{0.0, 40.0, 30.0, 50.0}));
    ASSERT_EQ(list.xtFlux.size(), 4);
    EXPECT_EQ(list.xtFlux[1], 12.5);
    EXPECT_EQ(list.xtFlux[3], 5.0);

    // RA 1 h is 19 sidereal hours after LMST 6 h; RA = LMST transits now.
    EXPECT_NEAR(list.xtXt[1] - f.in.ViewDate, kSiderealDay * 19.0 / 24.0, 1e-9);
    EXPECT_DOUBLE_EQ(list.xtXt[2], f.in.ViewDate);
    EXPECT_NEAR(list.xtXt[3] - f.in.ViewDate, kSiderealDay * 0.01 / 24.0, 1e-9);

    // On the centre's declination the object enters when the sky has still (EwBw / 2) /
    // cos(dec) degrees of hour angle to turn before its transit, and leaves that much after.
    const double haRad = 5.0 / std::cos(40.0 * kDegToRad) * kDegToRad;
    constexpr double kSecond = 1.0 / 86400.0;
    EXPECT_NEAR(list.xtEnter[1], whenTurned(list.xtXt[1], -haRad), 0.1 * kSecond);
    EXPECT_NEAR(list.xtLeave[1], whenTurned(list.xtXt[1], haRad), 0.1 * kSecond);
    // On the edge of the north-south half width the width is 0.
    EXPECT_NEAR(list.xtLeave[2] - list.xtXt[2], 0.0, 1e-9);
    EXPECT_NEAR(list.xtLeave[3] - list.xtXt[3], f.halfDuration(50.0), 1e-6);
}

TEST(TransitList, BeamTransitTimesEveryRowAtTheBeamsRA)
{
    Fixture f;
    f.sources = {source(3.5, 40.0, 1.0, named(QStringLiteral("A")))};
    f.pulsars = {pulsar(QStringLiteral("J0330+40"), 3.5, 40.0, 20.0)};
    f.in.ShowPulsars = true;
    TransitList list;
    GetTransitList(list, f.in, true);
    ASSERT_GE(list.count(), 2);
    EXPECT_NEAR(list.xtXt[1] - f.in.ViewDate, kSiderealDay * 0.5 / 24.0, 1e-9);
    // A pulsar too: half a sidereal hour after the beam's RA of 3 h, not 21.5 hours
    // after the meridian's.
    EXPECT_EQ(list.xtName[2], QStringLiteral("[p] J0330+40       "));
    EXPECT_NEAR(list.xtXt[2] - f.in.ViewDate, kSiderealDay * 0.5 / 24.0, 1e-9);
    EXPECT_NEAR(list.xtLeave[2] - list.xtXt[2], f.halfDuration(40.0), 1e-6);
}

// The Sun and the Moon in beam-transit mode: each row's time is the moment the body
// stands at the beam's hour angle, found from the body's own position at that time.
TEST(TransitList, BeamTransitTimesTheSunAndTheMoonAtTheBeam)
{
    Fixture f;
    f.in.ViewDate = DateTimeValue::fromParts(2024, 3, 20, 12);
    f.in.Longitude = 80.0;
    f.in.Latitude = 38.4;
    f.in.LMST = ModuleHorizel::CalcLST(f.in.ViewDate, f.in.Longitude);
    // A beam 30 degrees of hour angle east of the meridian, wide enough north-south to
    // hold both bodies.
    f.in.BeamRA = std::fmod(f.in.LMST + 2.0, 24.0);
    f.in.BeamDEC = 0.0;
    f.in.NsBw = 80.0f;
    f.in.BeamDecMin = -40.0;
    f.in.BeamDecMax = 40.0;
    TransitList list;
    GetTransitList(list, f.in, true);
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = f.in.Latitude;
    site.longitudeDeg = f.in.Longitude;
    const double beamHA = f.in.LMST - f.in.BeamRA; // hours, west positive
    int found = 0;
    for (int i = 1; i <= list.count(); ++i) {
        const bool moon = list.xtName[i] == QStringLiteral("Moon");
        if (!moon && list.xtName[i] != QStringLiteral("Sun"))
            continue;
        ++found;
        const double t = list.xtXt[i];
        double moonRA = 0.0, moonDec = 0.0, sunRA = 0.0, sunDec = 0.0;
        ModuleMoon::SunMoonPosition(t, site, moonRA, moonDec, sunRA, sunDec);
        const double ra = moon ? moonRA : sunRA;
        // The body's hour angle at its row's time, by the sky's turning since the view.
        const double turnedHours =
            std::remainder(earthRotation(t) - earthRotation(f.in.ViewDate), 2.0 * M_PI) /
            (2.0 * M_PI) * 24.0;
        const double ha = std::remainder(f.in.LMST + turnedHours - ra, 24.0);
        // Within 2 s of time (30 arc seconds of hour angle).
        EXPECT_NEAR(ha, beamHA, 2.0 / 3600.0) << list.xtName[i].toStdString();
        EXPECT_NEAR(list.xtRA[i], ra, 1e-3) << list.xtName[i].toStdString();
    }
    EXPECT_EQ(found, 2);
}

TEST(TransitList, AcrossZeroHours)
{
    Fixture f;
    f.in.LMST = 23.95;
    f.sources = {source(0.05, 40.0, 1.0, named(QStringLiteral("JUST AFTER"))),
                 source(23.9, 40.0, 1.0, named(QStringLiteral("JUST BEFORE")))};
    TransitList list;
    GetTransitList(list, f.in);
    ASSERT_EQ(list.count(), 2);
    EXPECT_NEAR(list.xtXt[1] - f.in.ViewDate, kSiderealDay * 0.1 / 24.0, 1e-9);
    EXPECT_NEAR(list.xtXt[2] - f.in.ViewDate, kSiderealDay * (1.0 - 0.05 / 24.0), 1e-9);
    // Entering before 0 h and leaving after it is one passage, not split.
    EXPECT_LT(list.xtEnter[1], list.xtXt[1]);
    EXPECT_GT(list.xtLeave[1], list.xtXt[1]);
}

TEST(TransitList, NearThePolesTheDriftTimeIsBounded)
{
    Fixture f;
    f.in.BeamDEC = 85.0;
    f.in.BeamDecMin = 70.0;
    f.in.BeamDecMax = 90.0;
    f.sources = {source(1.0, 89.9999999, 1.0, named(QStringLiteral("NEAR POLE"))),
                 source(2.0, 90.0, 1.0, named(QStringLiteral("POLE"))),
                 source(3.0, 75.0, 1.0, named(QStringLiteral("LOWER")))};
    TransitList list;
    GetTransitList(list, f.in);
    ASSERT_EQ(list.count(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(std::isfinite(list.xtEnter[i]) && std::isfinite(list.xtLeave[i])) << i;
        EXPECT_LE(list.xtLeave[i] - list.xtXt[i], Catalog::kMaxHalfDurationDays) << i;
    }
    EXPECT_NEAR(list.xtLeave[2] - list.xtXt[2], Catalog::kMaxHalfDurationDays, 1e-9);
    EXPECT_NEAR(list.xtLeave[3] - list.xtXt[3], f.halfDuration(75.0), 1e-6);
}

TEST(TransitList, PulsarsFollowTheSwitchAndTheFilters)
{
    Fixture f;
    f.in.PulsarMinFlux = 10.0;
    f.pulsars = {pulsar(QStringLiteral("J0100+40"), 1.0, 40.0, 20.0),
                 pulsar(QStringLiteral("J0200+40"), 2.0, 40.0, 0.0),            // no S400
                 pulsar(QStringLiteral("J0300+40"), 3.0, 40.0, 20.0, 200000.0), // DM
                 pulsar(QStringLiteral("J0400+40"), 4.0, 40.0, 20.0, 0.0, 0.0), // no DM, P0
                 pulsar(QStringLiteral("J0500+10"), 5.0, 10.0, 20.0),           // out of band
                 pulsar(QStringLiteral("EMPTY"), 0.0, 0.0, 20.0)};
    TransitList off;
    GetTransitList(off, f.in);
    for (const QString &name : off.xtName)
        EXPECT_FALSE(name.startsWith(QStringLiteral("[p]"))) << name.toStdString();

    f.in.ShowPulsars = true;
    TransitList list;
    GetTransitList(list, f.in);
    QStringList pulsarNames;
    for (const QString &name : list.xtName) {
        if (name.startsWith(QStringLiteral("[p]")))
            pulsarNames << name.trimmed();
    }
    EXPECT_EQ(pulsarNames, QStringList({"[p] J0100+40", "[p] J0400+40"}));
    // Pulsars grow the flux array without a value.
    EXPECT_FALSE(list.xtFlux[1].has_value());

    f.in.PulsarMinFlux = 0.0;
    TransitList all;
    GetTransitList(all, f.in);
    EXPECT_EQ(all.xtName[2].trimmed(), QStringLiteral("[p] J0200+40"));
}

TEST(TransitList, TheSunAtTheBeamsDeclinationEndsTheListWithoutAFluxSlot)
{
    Fixture f;
    f.in.ViewDate = DateTimeValue::fromParts(2024, 12, 21, 0);
    double transit = 0.0;
    double sunRA = 0.0;
    double sunDec = 0.0;
    ModuleMoon::SunTransit(f.in.ViewDate, f.in.Longitude, transit, sunRA, sunDec);
    f.in.BeamDEC = sunDec;
    f.in.BeamDecMin = sunDec - 5.0;
    f.in.BeamDecMax = sunDec + 5.0;
    f.in.NsBw = 4.0f;
    f.sources = {source(1.0, sunDec, 2.0, named(QStringLiteral("NEIGHBOUR")))};
    TransitList list;
    GetTransitList(list, f.in);

    ASSERT_GE(list.count(), 2);
    EXPECT_EQ(list.xtName[1], QStringLiteral("NEIGHBOUR"));
    EXPECT_EQ(list.xtName[2], QStringLiteral("Sun"));
    EXPECT_DOUBLE_EQ(list.xtRA[2], sunRA);
    EXPECT_DOUBLE_EQ(list.xtDec[2], sunDec);
    EXPECT_EQ(list.xtFlux.size(), 2);
    EXPECT_NEAR(list.xtXt[2] - f.in.ViewDate, ModuleHorizel::TimeToTransit(f.in.LMST, sunRA), 1e-9);
    // The Moon is far from -23 degrees on that day.
    EXPECT_FALSE(list.xtName.contains(QStringLiteral("Moon")));
}

TEST(TransitList, LocalTimeAndEarlierEntries)
{
    Fixture f;
    f.sources = {source(6.0, 40.0, 1.0, named(QStringLiteral("A")))};
    TransitList list;
    list.xtName.append(QStringLiteral("KEPT"));
    list.xtRA.append(9.0);
    list.xtDec.append(9.0);
    list.xtEnter.append(1.0);
    list.xtLeave.append(2.0);
    list.xtXt.append(1.5);
    list.xtFlux.append(7.0);
    f.in.ShowLocalTime = true;
    f.in.ObserverTimeZone = -5.0;
    GetTransitList(list, f.in);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.xtName[1], QStringLiteral("KEPT"));
    EXPECT_NEAR(list.xtXt[2], f.in.ViewDate - 5.0 / 24.0, 1e-9);
}

TEST(TransitList, AddToTransitListTakesTheNorthSouthHalfWidthInclusive)
{
    Fixture f;
    TransitList list;
    Catalog::AddToTransitList(1.0, 30.0, QStringLiteral("EDGE"), list, f.in);
    Catalog::AddToTransitList(1.0, 29.999, QStringLiteral("OUT"), list, f.in);
    Catalog::AddToTransitList(1.0, 50.0, QStringLiteral("TOP"), list, f.in);
    EXPECT_EQ(list.xtName, (QVector<QString>{"", "EDGE", "TOP"}));
    EXPECT_EQ(list.xtFlux.size(), 1);
}

TEST(TransitList, HalfBWRA)
{
    struct Case
    {
        double dec;
        double beamDec;
        float ew;
        float ns;
        double want;
    } cases[] = {
        {10.0, 10.0, 0.0f, 10.0f, 0.0},                               // no width
        {10.0, 10.0, 10.0f, -1.0f, 0.0},                              // no width
        {0.0, 0.0, 30.0f, 10.0f, 1.0},                                // 15 deg = 1 h
        {60.0, 60.0, 15.0f, 10.0f, 0.5 / std::cos(60.0 * kDegToRad)}, // 1/cos(Dec)
        {3.0, 0.0, 30.0f, 10.0f, std::sqrt(1.0 - 9.0 / 25.0) / std::cos(3.0 * kDegToRad)},
        {6.0, 0.0, 30.0f, 10.0f, 0.0}, // beyond the north-south half width
        {90.0, 88.0, 10.0f, 10.0f, 12.0},
        {89.999999, 88.0, 10.0f, 10.0f, 12.0},
    };
    for (const Case &c : cases) {
        const double got = Catalog::HalfBWRA(c.dec, c.beamDec, c.ew, c.ns);
        EXPECT_NEAR(got, c.want, 1e-9) << "dec " << c.dec << " beam " << c.beamDec;
    }
}

} // namespace
