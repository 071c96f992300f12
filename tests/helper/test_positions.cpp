// Positions, rise and set, and transits of the helper object, against the core's own
// routines and the sky's geometry, at northern and southern sites.
#include "HelperTestSupport.h"

#include "helper_library/HLHelper.h"
#include "helper_library/ModAstroSubs.h"

#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astro/RiseSet.h"

#include <barrier>
#include <cmath>
#include <thread>

using namespace HelperTest;

namespace {

using Positions = HelperFixture;

constexpr double kHalfSiderealDay = 0.498639756;
// The sidereal time is counted in whole seconds.
constexpr double kOneSecondOfLST = 1.1 / 3600.0;

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Hours between two sidereal times, the short way round.
double lstGap(double a, double b)
{
    return std::fabs(std::remainder(a - b, 24.0));
}

TEST_F(Positions, UpdateRADECOfPlanetsSunAndPluto)
{
    const double when = ut(2024, 5, 4, 3, 0);
    {
        // A new object without a code is Mercury.
        HLHelper h;
        setSite(h, 52.0, 0.0, when);
        h.call(s("UpdateRADEC"));
        double ra = 0.0, dec = 0.0;
        ModuleHorizel::PlanetRADEC(when, 0, ra, dec);
        EXPECT_EQ(num(h.get(s("RA"))), ra);
        EXPECT_EQ(num(h.get(s("Dec"))), dec);
    }
    {
        // Saturn for another date than UTDate.
        HLHelper h;
        setSite(h, 52.0, 0.0, when);
        h.let(s("PlanetName"), s("Saturn"));
        h.call(s("UpdateRADEC"), {dateArg(when + 40.0)});
        double ra = 0.0, dec = 0.0;
        ModuleHorizel::PlanetRADEC(when + 40.0, 4, ra, dec);
        EXPECT_EQ(num(h.get(s("RA"))), ra);
        EXPECT_EQ(num(h.get(s("Dec"))), dec);
    }
    {
        HLHelper h;
        setSite(h, -33.9, 208.8, when);
        h.let(s("PlanetNum"), 10);
        h.call(s("UpdateRADEC"));
        double moonRA = 0.0, moonDec = 0.0, sunRA = 0.0, sunDec = 0.0;
        ModuleMoon::SunMoonPosition(when, ModuleMoon::ParallaxSite{}, moonRA, moonDec, sunRA,
                                    sunDec);
        EXPECT_EQ(num(h.get(s("RA"))), sunRA);
        EXPECT_EQ(num(h.get(s("Dec"))), sunDec);
    }
    {
        // Pluto keeps the position the client gave it.
        HLHelper h;
        setSite(h, 52.0, 0.0, when);
        h.let(s("RA"), 20.25);
        h.let(s("Dec"), -23);
        h.let(s("PlanetNum"), 7);
        h.call(s("UpdateRADEC"));
        EXPECT_EQ(h.get(s("RA")), QVariant(20.25));
        EXPECT_EQ(h.get(s("Dec")), QVariant(-23));
    }
}

TEST_F(Positions, TheMoonIsCorrectedForTheSiteStateNotTheDate)
{
    // The parallax is made with the site and the sidereal time the helper objects of
    // this thread hold (UTDate's), also when the position is for another date.
    const double utDate = ut(2024, 2, 14, 22, 0);
    const double other = utDate + 0.25;
    HLHelper h;
    setSite(h, 52.0, 358.5, utDate);
    h.let(s("PlanetNum"), 11);
    h.call(s("UpdateRADEC"), {dateArg(other)});

    const ModuleMoon::ParallaxSite held{52.0, 358.5, ModuleHorizel::CalcLST(utDate, 358.5)};
    double moonRA = 0.0, moonDec = 0.0, sunRA = 0.0, sunDec = 0.0;
    ModuleMoon::SunMoonPosition(other, held, moonRA, moonDec, sunRA, sunDec);
    EXPECT_EQ(num(h.get(s("RA"))), moonRA);
    EXPECT_EQ(num(h.get(s("Dec"))), moonDec);

    // The main program's rule (the date's own sidereal time) gives another place.
    double mainRA = 0.0, mainDec = 0.0;
    ModuleMoon::SunMoonPosition(other, ModuleMoon::ParallaxSite{52.0, 358.5, std::nullopt}, mainRA,
                                mainDec, sunRA, sunDec);
    EXPECT_GT(std::fabs(mainDec - moonDec) + std::fabs(mainRA - moonRA), 1e-3);

    // Rise and set of the Moon on UTDate's day, with the same site state.
    double rise = 0.0, set = 0.0, riseAz = 0.0, setAz = 0.0;
    ModuleMoon::MoonRiseSet(utDate, 52.0, 358.5, held, rise, set, riseAz, setAz);
    EXPECT_EQ(h.get(s("RiseDate")), dateArg(rise));
    EXPECT_EQ(h.get(s("SetDate")), dateArg(set));
    EXPECT_EQ(num(h.get(s("RiseAz"))), riseAz);
    EXPECT_EQ(num(h.get(s("SetAz"))), setAz);
}

TEST_F(Positions, RiseAndSetAreForUTDatesDay)
{
    const double utDate = ut(2024, 6, 21, 12, 0);
    HLHelper h;
    setSite(h, 52.0, 0.0, utDate);
    h.let(s("PlanetNum"), 10);
    h.call(s("UpdateRADEC"), {dateArg(utDate + 100.0)});
    double rise = 0.0, set = 0.0, riseAz = 0.0, setAz = 0.0;
    ModuleMoon::SunRiseSet(utDate, 52.0, 0.0, rise, set, riseAz, setAz);
    EXPECT_EQ(h.get(s("RiseDate")), dateArg(rise));
    EXPECT_EQ(h.get(s("SetDate")), dateArg(set));
    EXPECT_EQ(std::floor(num(h.get(s("RiseDate")))), std::floor(utDate));
    EXPECT_NEAR(num(h.get(s("RiseAz"))), 49.0, 2.0); // north of east at midsummer

    // A fixed object: from the rise and set sidereal times of UTDate's day.
    h.let(s("PlanetNum"), -1);
    h.let(s("RA"), 5.5);
    h.let(s("Dec"), 10);
    h.call(s("UpdateRADEC"));
    double riseLST = 0.0, setLST = 0.0;
    int status = 0;
    FormMain::ObjectRiseSet(5.5, 10.0, 52.0, riseLST, setLST, riseAz, setAz, status);
    ASSERT_EQ(status, FormMain::kRisesAndSets);
    EXPECT_EQ(h.get(s("RiseDate")), dateArg(ModuleHorizel::TimeOfLST(riseLST, utDate, 0.0)));
    EXPECT_EQ(h.get(s("SetDate")), dateArg(ModuleHorizel::TimeOfLST(setLST, utDate, 0.0)));
    EXPECT_EQ(num(h.get(s("RiseAz"))), riseAz);
    EXPECT_EQ(num(h.get(s("SetAz"))), setAz);
    EXPECT_NEAR(ModuleHorizel::CalcLST(num(h.get(s("RiseDate"))), 0.0), riseLST, kOneSecondOfLST);

    // One that never rises has no rise or set, as the Sun and Moon searches say it.
    h.let(s("Dec"), -60);
    h.call(s("UpdateRADEC"));
    EXPECT_EQ(h.get(s("RiseDate")), dateArg(-1.0));
    EXPECT_EQ(h.get(s("SetDate")), dateArg(-1.0));
    EXPECT_EQ(num(h.get(s("RiseAz"))), 0.0);
}

struct TransitCase
{
    double lat;
    double dec;
    double transitEL;
    int status;
    double lowerEL;
};

TEST_F(Positions, TransitOfAFixedPositionAtNorthernAndSouthernSites)
{
    const TransitCase cases[] = {
        {52.0, 40.0, 78.0, 1, 2.0},    // 40 > 38: circumpolar
        {52.0, -40.0, -2.0, -1, 2.0},  // never rises
        {52.0, 38.0, 76.0, 0, 0.0},    // on the edge: not circumpolar
        {-33.0, -60.0, 63.0, 1, 3.0},  // -60 < -57: circumpolar in the south
        {-33.0, 50.0, 173.0, 0, -7.0}, // rises low in the north
        {-33.0, 60.0, 183.0, -1, 3.0}, // never rises in the south
        {0.0, 90.0, 180.0, 0, 0.0},    // on the equator, the pole on the horizon
    };
    const double lng = 250.0;
    const double start = ut(2024, 9, 1, 3, 7);
    for (const TransitCase &c : cases) {
        HLHelper h;
        setSite(h, c.lat, lng, start);
        h.let(s("PlanetNum"), -1);
        h.let(s("RA"), 14.5);
        h.let(s("Dec"), c.dec);
        const QVariant t = h.call(s("NextTransit"));
        ASSERT_TRUE(Platform::isDateVariant(t)) << t.typeName();
        const double transit = num(t);
        // The next moment after the start at which the RA is on the meridian.
        EXPECT_GE(transit, start);
        EXPECT_LT(transit, start + 0.9972695677);
        EXPECT_LT(lstGap(ModuleHorizel::CalcLST(transit, lng), 14.5), kOneSecondOfLST);

        EXPECT_DOUBLE_EQ(num(h.get(s("TransitEL"))), c.transitEL) << c.lat << " " << c.dec;
        EXPECT_EQ(h.get(s("TransitStatus")).toInt(), c.status) << c.lat << " " << c.dec;
        EXPECT_DOUBLE_EQ(num(h.get(s("TransitELlower"))), c.lowerEL) << c.lat << " " << c.dec;
        const double lower = num(h.get(s("NextLowerTransit")));
        if (c.status == 1) {
            // half a sidereal day from the upper one, and still after the start
            EXPECT_NEAR(std::fabs(lower - transit), kHalfSiderealDay, 1e-9);
            EXPECT_GT(lower, start);
            EXPECT_LT(lstGap(ModuleHorizel::CalcLST(lower, lng), 2.5), 2.0 * kOneSecondOfLST);
        } else {
            EXPECT_EQ(lower, 0.0);
        }
    }
}

TEST_F(Positions, LowerCulminationBeforeAndAfterTheUpperTransit)
{
    const double lng = 0.0;
    const double start = ut(2024, 1, 15, 0, 0);
    const double lst = ModuleHorizel::CalcLST(start, lng);
    for (const double hoursAhead : {3.0, 20.0}) {
        HLHelper h;
        setSite(h, 60.0, lng, start);
        h.let(s("PlanetNum"), -1);
        h.let(s("RA"), std::fmod(lst + hoursAhead, 24.0));
        h.let(s("Dec"), 50);
        const double transit = num(h.call(s("NextTransit")));
        const double lower = num(h.get(s("NextLowerTransit")));
        if (hoursAhead < 12.0)
            EXPECT_NEAR(lower, transit + kHalfSiderealDay, 1e-9); // the lower one comes after
        else
            EXPECT_NEAR(lower, transit - kHalfSiderealDay, 1e-9); // it comes first
        EXPECT_GT(lower, start);
    }
}

TEST_F(Positions, NextTransitArguments)
{
    const double lng = 20.0;
    const double utDate = ut(2024, 4, 1, 0, 0);
    const double start = ut(2024, 4, 3, 18, 30);
    HLHelper h;
    setSite(h, 45.0, lng, utDate);
    h.let(s("PlanetNum"), -1);
    h.let(s("RA"), 18);
    h.let(s("Dec"), 30);
    const double lmstBefore = num(h.get(s("LMST")));

    // From a given start; the LMST held does not move. A number start gives a number.
    const QVariant t = h.call(s("NextTransit"), {start});
    EXPECT_EQ(t.metaType(), QMetaType::fromType<double>());
    EXPECT_DOUBLE_EQ(num(t),
                     start + ModAstroSubs::DaysToTransit(ModuleHorizel::CalcLST(start, lng), 18.0));
    EXPECT_EQ(num(h.get(s("LMST"))), lmstBefore);

    // The object code argument is not used: the object stays the fixed position.
    EXPECT_EQ(h.call(s("NextTransit"), {start, 11}), t);

    // North (its presence, whatever its value) asks the lower crossing, at RA + 12 h;
    // TransitEL still describes the upper one.
    const QVariant lower = h.call(s("NextTransit"), {start, Platform::missingArgument(), false});
    EXPECT_LT(lstGap(ModuleHorizel::CalcLST(num(lower), lng), 6.0), kOneSecondOfLST);
    EXPECT_DOUBLE_EQ(num(h.get(s("TransitEL"))), 75.0);

    // Codes 8 and 9 name nothing: no transit, and TransitEL stays.
    h.let(s("PlanetNum"), 9);
    EXPECT_FALSE(h.call(s("NextTransit"), {start}).isValid());
    EXPECT_DOUBLE_EQ(num(h.get(s("TransitEL"))), 75.0);
    EXPECT_EQ(num(h.get(s("NextLowerTransit"))), 0.0);
}

TEST_F(Positions, DaysToTransit)
{
    // On the meridian now: the transit is the start itself.
    EXPECT_EQ(ModAstroSubs::DaysToTransit(6.0, 6.0), 0.0);
    // Six sidereal hours ahead.
    EXPECT_NEAR(ModAstroSubs::DaysToTransit(0.0, 6.0), 0.9972695677 / 4.0, 1e-12);
    // Just past: nearly a sidereal day.
    EXPECT_NEAR(ModAstroSubs::DaysToTransit(6.0, 5.999), 0.9972695677 * (1.0 - 0.001 / 24.0),
                1e-12);
    // Lower crossings: RA 18 h targets 6 h, RA 12 h targets 24 h, which is 0 h.
    EXPECT_EQ(ModAstroSubs::DaysToTransit(6.0, 18.0, true), 0.0);
    EXPECT_EQ(ModAstroSubs::DaysToTransit(0.0, 12.0, true), 0.0);
    EXPECT_DOUBLE_EQ(ModAstroSubs::DaysToTransit(5.0, 12.0, true),
                     ModAstroSubs::DaysToTransit(5.0, 0.0));
}

TEST_F(Positions, PlanetTransitMovesThePlanetToTheStart)
{
    const double start = ut(2024, 11, 5, 10, 0);
    HLHelper h;
    setSite(h, -31.3, 210.9, start - 3.0);
    h.let(s("PlanetNum"), 3);
    const double transit = num(h.call(s("NextTransit"), {dateArg(start)}));
    double ra = 0.0, dec = 0.0;
    ModuleHorizel::PlanetRADEC(start, 3, ra, dec);
    EXPECT_EQ(num(h.get(s("RA"))), ra);
    EXPECT_EQ(num(h.get(s("Dec"))), dec);
    EXPECT_DOUBLE_EQ(transit,
                     start + ModAstroSubs::DaysToTransit(ModuleHorizel::CalcLST(start, 210.9), ra));
    EXPECT_DOUBLE_EQ(num(h.get(s("TransitEL"))), FormMain::TransitElevation(dec, -31.3));
}

struct SunCase
{
    double lat;
    double when;
    double staleDec; // a Dec the client left in the object
    int status;
};

TEST_F(Positions, SunTransitJudgesTheSeasonByItsDeclinationAtTransit)
{
    // At polar sites the Sun is circumpolar in summer and never rises in winter,
    // whatever Dec the object held before.
    const SunCase cases[] = {
        {80.0, ut(2024, 6, 21, 0, 0), -40.0, 1},  {80.0, ut(2024, 12, 21, 0, 0), 40.0, -1},
        {-80.0, ut(2024, 12, 21, 0, 0), 40.0, 1}, {-80.0, ut(2024, 6, 21, 0, 0), -40.0, -1},
        {52.0, ut(2024, 3, 20, 0, 0), 80.0, 0},
    };
    const double lng = 15.0;
    for (const SunCase &c : cases) {
        HLHelper h;
        setSite(h, c.lat, lng, c.when);
        h.let(s("Dec"), c.staleDec);
        h.let(s("PlanetNum"), 10);
        const QVariant t = h.call(s("NextTransit"));
        double transit = 0.0, ra = 0.0, dec = 0.0;
        ModuleMoon::SunTransit(c.when, lng, transit, ra, dec);
        EXPECT_EQ(t, dateArg(transit));
        EXPECT_EQ(num(h.get(s("TransitEL"))), FormMain::TransitElevation(dec, c.lat));
        EXPECT_EQ(h.get(s("TransitStatus")).toInt(), c.status) << c.lat << " " << c.when;
        EXPECT_DOUBLE_EQ(num(h.get(s("TransitELlower"))), std::fabs(c.lat) + std::fabs(dec) - 90.0);
        if (c.status == 1) {
            EXPECT_TRUE(Platform::isDateVariant(h.get(s("NextLowerTransit"))));
        }
        // the transit does not touch the object's own RA and Dec
        EXPECT_EQ(h.get(s("Dec")), QVariant(c.staleDec));
    }
}

TEST_F(Positions, MoonTransitUsesTheSiteState)
{
    const double when = ut(2024, 8, 10, 4, 0);
    HLHelper h;
    setSite(h, 35.0, 106.6, when);
    h.let(s("PlanetNum"), 11);
    const QVariant t = h.call(s("NextTransit"));
    double transit = 0.0, ra = 0.0, dec = 0.0;
    ModuleMoon::MoonTransit(when, 106.6, ModAstroSubs::parallaxSite(), transit, ra, dec);
    EXPECT_EQ(t, dateArg(transit));
    EXPECT_EQ(num(h.get(s("TransitEL"))), FormMain::TransitElevation(dec, 35.0));
}

// The Moon as the helper gives it for a site that objects of this thread set up.
double moonDecFor(double latDeg, double lngDeg, double when)
{
    HLHelper h;
    setSite(h, latDeg, lngDeg, when);
    h.let(s("PlanetNum"), 11);
    h.call(s("UpdateRADEC"));
    return num(h.get(s("Dec")));
}

double expectedMoonDec(double latDeg, double lngDeg, double when)
{
    double moonRA = 0.0, moonDec = 0.0, sunRA = 0.0, sunDec = 0.0;
    ModuleMoon::SunMoonPosition(
        when, ModuleMoon::ParallaxSite{latDeg, lngDeg, ModuleHorizel::CalcLST(when, lngDeg)},
        moonRA, moonDec, sunRA, sunDec);
    return moonDec;
}

TEST_F(Positions, ObjectsOfOneThreadShareTheSite)
{
    const double when = ut(2024, 2, 14, 22, 0);
    HLHelper first;
    setSite(first, -45.0, 290.0, when);
    // A second object without a site of its own: the Moon's parallax is made for the
    // site the first one set, its own latitude (empty) only serves the rise and set.
    HLHelper second;
    second.let(s("PlanetNum"), 11);
    second.call(s("UpdateRADEC"), {dateArg(when)});
    EXPECT_EQ(num(second.get(s("Dec"))), expectedMoonDec(-45.0, 290.0, when));
}

TEST_F(Positions, ObjectsOnTwoThreadsKeepTheirOwnSite)
{
    const double when = ut(2024, 2, 14, 22, 0);
    // Each thread sets its site, both wait until both have, then each computes.
    std::barrier sync(2);
    double got[2] = {0.0, 0.0};
    const double lat[2] = {60.0, -60.0};
    const double lng[2] = {10.0, 200.0};
    auto run = [&](int i) {
        HLHelper h;
        setSite(h, lat[i], lng[i], when);
        h.let(s("PlanetNum"), 11);
        sync.arrive_and_wait();
        h.call(s("UpdateRADEC"));
        got[i] = num(h.get(s("Dec")));
        sync.arrive_and_wait();
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(got[i], expectedMoonDec(lat[i], lng[i], when)) << i;
    // ... and the two differ by the parallax, about a degree
    EXPECT_GT(std::fabs(got[0] - got[1]), 0.5);
    // This thread's site is untouched.
    EXPECT_EQ(ModAstroSubs::site().SiteLat, 0.0);
    EXPECT_EQ(moonDecFor(60.0, 10.0, when), got[0]);
}

} // namespace
