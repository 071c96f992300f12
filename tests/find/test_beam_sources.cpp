// The objects in the beam with a fixture catalogue at a fixed instant: which are listed,
// in which order and with which rows, across 0 h and at the pole, and the status words.
#include "InfoTestSupport.h"

#include "info/ObjectSearch.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astrotext/AngleText.h"

#include <gtest/gtest.h>

namespace {

using InfoTest::pulsar;
using InfoTest::source;

// An observer at latitude 40, a beam of `widthDeg` at (alt, az) for sidereal time `lst`.
struct BeamFixture
{
    QVector<Catalog::SourceRecord> sources;
    QVector<Catalog::PulsarRecord> pulsars;
    BeamEdge edge;
    Info::BeamListInput in;
    QVector<Info::SourceListEntry> list;

    BeamFixture(double alt, double az, double lst, float widthDeg = 10.0f,
                double date = DateTimeValue::fromParts(2024, 3, 1, 0))
    {
        in.sources = &sources;
        in.pulsars = &pulsars;
        in.ShowPulsars = true;
        in.filters.MinFlux = 0.0;
        in.beam.BeamAlt = alt;
        in.beam.BeamAz = az;
        in.beam.NsBw = widthDeg;
        in.beam.EwBw = widthDeg;
        double ra = 0.0;
        double dec = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(40.0, 75.0, lst, ra, dec, alt, az, 1);
        in.beam.BeamRA = ra;
        in.beam.BeamDEC = dec;
        FormMain::CalcBeamEdge(in.beam, edge);
        in.edge = &edge;
        in.view0 = SkySite{40.0, 75.0, lst};
        in.viewDate = date;
        in.latitude = 40.0;
        in.longitude = 75.0;
    }
    Info::BeamListResult run() { return Info::GetBeamSources(in, list); }
    static QStringList names(const Info::BeamListResult &r)
    {
        QStringList n;
        for (const Info::ListRow &row : r.rows)
            n << row.name();
        return n;
    }
    // The solar-system bodies of the fixture's date must lie outside a fixture's beam.
    void expectNoSolarSystemBody()
    {
        double ra = 0.0;
        double dec = 0.0;
        ModuleHorizel::PlanetRADEC(in.viewDate, 3, ra, dec);
        ASSERT_FALSE(FormMain::IsInBeam(ra, dec, in.beam, edge, in.view0, in.horizon));
        double mRA = 0.0, mDec = 0.0, sRA = 0.0, sDec = 0.0;
        ModuleMoon::ParallaxSite site;
        site.latitudeDeg = 40.0;
        site.longitudeDeg = 75.0;
        ModuleMoon::SunMoonPosition(in.viewDate, site, mRA, mDec, sRA, sDec);
        ASSERT_FALSE(FormMain::IsInBeam(mRA, mDec, in.beam, edge, in.view0, in.horizon));
        ASSERT_FALSE(FormMain::IsInBeam(sRA, sDec, in.beam, edge, in.view0, in.horizon));
    }
};

TEST(BeamSources, AcrossZeroHoursInTableOrderWithTheirRows)
{
    // Beam on the meridian, 60 degrees up: RA = LST 0.1 h, Dec 10.
    BeamFixture f(60.0, 180.0, 0.1);
    ASSERT_NEAR(f.in.beam.BeamDEC, 10.0, 1e-9);
    f.expectNoSolarSystemBody();
    f.sources = {source(0.0, 0.0, 5.0, QStringLiteral("EMPTY")), // RA 0, Dec 0: never
                 source(0.25, 10.0, 12.3, QStringLiteral("EAST"), 1420.4),
                 source(0.10, 14.0, 1.0, QStringLiteral("NORTH")),
                 source(0.10, 16.0, 1.0, QStringLiteral("TOO FAR")),
                 source(12.0, 10.0, 1.0, QStringLiteral("OPPOSITE")),
                 source(23.95, 10.0, 2.0, QStringLiteral("WEST"))};
    f.pulsars = {pulsar(QStringLiteral("J0006+1000"), 0.1, 10.0, 0.0, 3.2, 56.79, 0.714),
                 pulsar(QStringLiteral("J0007+1000"), 0.12, 10.0, 5.0),
                 pulsar(QStringLiteral("J0008+5000"), 0.13, 50.0, 5.0)};
    const Info::BeamListResult r = f.run();
    EXPECT_EQ(BeamFixture::names(r),
              QStringList({"EAST", "NORTH", "WEST", "J0006+1000 (p)", "J0007+1000 (p)"}));
    ASSERT_EQ(f.list.size(), 6);
    EXPECT_EQ(Info::beamStatusText(r), QStringLiteral(" 5 Catalog  Sources Found"));
    EXPECT_EQ(Info::beamTitle(r.count), QStringLiteral("Objects in Beam -  5"));

    // The catalogue row shows the frequency as a plain number.
    EXPECT_EQ(r.rows[0].columns[3], QStringLiteral("1420.4"));
    EXPECT_EQ(r.rows[0].columns[4], QStringLiteral("0012.30"));
    EXPECT_EQ(r.rows[0].columns[1], ModuleHorizel::FormatRA(0.25));
    EXPECT_EQ(f.list[1].ShortName, QStringLiteral("EAST           "));
    EXPECT_EQ(f.list[1].HelpPage, QString(100, QChar(0)));

    // A pulsar without S400: "1400" and S1400 in janskys; both fluxes in the entry.
    EXPECT_EQ(r.rows[3].columns[3], QStringLiteral("1400"));
    EXPECT_EQ(r.rows[3].columns[4], QStringLiteral("00.00320"));
    const Info::SourceListEntry &p = f.list[4];
    EXPECT_EQ(p.Flux[0], 0.0);
    EXPECT_EQ(p.Flux[1], 3.2);
    EXPECT_EQ(p.IsPulsar, -1);
    EXPECT_EQ(p.Names.trimmed(), QStringLiteral("Pulsar  Disp =  56.79  Per =  .714"));
    EXPECT_EQ(p.HelpPage, QString(100, u' '));

    // With the pulsar layer off, or the filters hiding a pulsar, it is not listed.
    f.in.filters.MinFlux = 1.0;
    EXPECT_EQ(BeamFixture::names(f.run()),
              QStringList({"EAST", "NORTH", "WEST", "J0007+1000 (p)"}));
    f.in.ShowPulsars = false;
    EXPECT_EQ(f.run().count, 3);
}

TEST(BeamSources, AtThePole)
{
    // Beam due north at the latitude's elevation: centred on the celestial pole.
    BeamFixture f(40.0, 0.0, 3.0);
    ASSERT_NEAR(f.in.beam.BeamDEC, 90.0, 1e-6);
    f.expectNoSolarSystemBody();
    f.sources = {source(1.0, 87.0, 1.0, QStringLiteral("A")),
                 source(7.0, 86.0, 1.0, QStringLiteral("B")),
                 source(13.0, 84.0, 1.0, QStringLiteral("OUT")),
                 source(19.0, 89.99, 1.0, QStringLiteral("C"))};
    const Info::BeamListResult r = f.run();
    EXPECT_EQ(BeamFixture::names(r), QStringList({"A", "B", "C"}));
}

TEST(BeamSources, TheSunComesLastButIsNamedFirst)
{
    const double date = DateTimeValue::fromParts(2024, 6, 1, 12);
    double mRA = 0.0, mDec = 0.0, sunRA = 0.0, sunDec = 0.0;
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = 40.0;
    site.longitudeDeg = 75.0;
    ModuleMoon::SunMoonPosition(date, site, mRA, mDec, sunRA, sunDec);
    // The Sun on the meridian: elevation 90 - 40 + Dec.
    BeamFixture f(50.0 + sunDec, 180.0, sunRA, 2.0f, date);
    f.sources = {source(sunRA, sunDec + 0.3, 1.0, QStringLiteral("BESIDE THE SUN"))};
    const Info::BeamListResult r = f.run();
    EXPECT_EQ(BeamFixture::names(r), QStringList({"BESIDE THE SUN", "Sun"}));
    EXPECT_TRUE(r.sunFound);
    EXPECT_FALSE(r.jupiterFound);
    EXPECT_EQ(Info::beamStatusText(r), QStringLiteral("Sun  2 Catalog  Sources Found"));
    EXPECT_EQ(f.list[2].HelpPage.trimmed(), QStringLiteral("radiosun.htm"));
    EXPECT_DOUBLE_EQ(f.list[2].RA, sunRA);
    ASSERT_TRUE(r.moonComputed);
    EXPECT_DOUBLE_EQ(r.moonRA, mRA);

    // The words come in their fixed order whatever the rows' order.
    {
        Info::BeamListResult words;
        words.sunFound = words.jupiterFound = words.moonFound = true;
        words.count = 3;
        EXPECT_EQ(Info::beamStatusText(words),
                  QStringLiteral("Sun Jupiter Moon  3 Catalog  Sources Found"));
    }
}

TEST(BeamSources, AWideBeamStopsAtTheListsCapacityAndSaysSo)
{
    BeamFixture f(90.0, 0.0, 6.0, 60.0f);
    f.expectNoSolarSystemBody();
    for (int i = 0; i < Info::kSourceListCapacity + 3; ++i)
        f.sources.append(source(6.0 + (i % 100) * 0.01, 40.0 + (i / 100) * 0.01, 1.0,
                                QStringLiteral("S%1").arg(i)));
    const Info::BeamListResult r = f.run();
    EXPECT_EQ(r.count, Info::kSourceListCapacity);
    EXPECT_TRUE(r.full);
    EXPECT_EQ(f.list.size(), Info::kSourceListCapacity + 1);
    EXPECT_TRUE(Info::beamStatusText(r).endsWith(Info::listFullNote()));
}

TEST(BeamSources, NothingInTheBeam)
{
    BeamFixture f(60.0, 180.0, 0.1);
    f.expectNoSolarSystemBody();
    const Info::BeamListResult r = f.run();
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(f.list.size(), 1);
    EXPECT_EQ(Info::beamStatusText(r), QStringLiteral(" 0 Catalog  Sources Found"));
    EXPECT_EQ(Info::beamTitle(0), QStringLiteral("Objects in Beam -  0"));
}

} // namespace
