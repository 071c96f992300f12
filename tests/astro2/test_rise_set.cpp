// Transits, rise and set of the Sun and the Moon, fixed objects, and the
// elevation at transit.
//
// Reference times are from `aa`, S. L. Moshier's Astronomical Almanac 5.6
// (Debian package astronomical-almanac), input time UT. aa times the rise and
// set of the upper limb with refraction, so our rise of the centre at altitude
// 0 (no refraction) comes a few minutes after aa's rise and our set a few
// minutes before aa's set; the windows below allow for that.
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astro/RiseSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ModuleMoon::kNoCrossing;
using ModuleMoon::ParallaxSite;

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 1.0 / 1440.0;

// Green Bank, West Virginia.
constexpr double kGreenBankLat = 38.4331;
constexpr double kGreenBankLng = 79.8397; // west-positive

enum class Body { Sun, Moon };

struct Position
{
    double ra = 0, dec = 0, alt = 0, az = 0, lst = 0;
};

Position positionAt(Body body, double t, double lat, double lng, const ParallaxSite &site)
{
    Position p;
    double moonRA = 0, moonDec = 0, sunRA = 0, sunDec = 0;
    ModuleMoon::SunMoonPosition(t, site, moonRA, moonDec, sunRA, sunDec);
    p.ra = body == Body::Sun ? sunRA : moonRA;
    p.dec = body == Body::Sun ? sunDec : moonDec;
    p.lst = ModuleHorizel::CalcLST(t, lng);
    ModuleHorizel::ConvertALTAZRADEC(lat, lng, p.lst, p.ra, p.dec, p.alt, p.az, 0);
    return p;
}

std::string timeText(double t)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(t);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return buffer;
}

TEST(Transit, SunAgreesWithTheAlmanac)
{
    struct Case
    {
        double start, lng, want;
    };
    const std::vector<Case> cases = {
        // Longitude 0, 2000-01-01: transit 12:03:17.0 UT.
        {DateTimeValue::fromParts(2000, 1, 1), 0.0,
         DateTimeValue::fromParts(2000, 1, 1, 12, 3, 17.0)},
        // Green Bank, 2026-03-20: transit 17:26:43.7 UT, at the equinox,
        // where the Sun's RA moves slowest.
        {DateTimeValue::fromParts(2026, 3, 20), kGreenBankLng,
         DateTimeValue::fromParts(2026, 3, 20, 17, 26, 43.7)},
    };
    for (const Case &c : cases) {
        double t = 0, ra = 0, dec = 0;
        ModuleMoon::SunTransit(c.start, c.lng, t, ra, dec);
        EXPECT_NEAR(t, c.want, 5 * kSecond)
            << "want " << timeText(c.want) << " got " << timeText(t);
    }
}

TEST(Transit, MoonAgreesWithTheAlmanac)
{
    // Green Bank, 2026-03-20: transit 18:45:19.4 UT; longitude 0 at the
    // equator, 2000-01-01: 08:00:54.4 UT.
    struct Case
    {
        double start, lat, lng, want;
    };
    const std::vector<Case> cases = {
        {DateTimeValue::fromParts(2026, 3, 20), kGreenBankLat, kGreenBankLng,
         DateTimeValue::fromParts(2026, 3, 20, 18, 45, 19.4)},
        {DateTimeValue::fromParts(2000, 1, 1), 0.0, 0.0,
         DateTimeValue::fromParts(2000, 1, 1, 8, 0, 54.4)},
    };
    for (const Case &c : cases) {
        double t = 0, ra = 0, dec = 0;
        ModuleMoon::MoonTransit(c.start, c.lng, ParallaxSite{c.lat, c.lng, std::nullopt}, t, ra,
                                dec);
        EXPECT_NEAR(t, c.want, 60 * kSecond)
            << "want " << timeText(c.want) << " got " << timeText(t);
    }
}

TEST(Transit, StartAfterTheTransitGivesTheNextDay)
{
    const double day = DateTimeValue::fromParts(2026, 3, 20);
    double sameDay = 0, nextDay = 0, ra = 0, dec = 0;
    ModuleMoon::SunTransit(day + 17.0 / 24.0, kGreenBankLng, sameDay, ra, dec);
    ModuleMoon::SunTransit(day + 18.0 / 24.0, kGreenBankLng, nextDay, ra, dec);
    EXPECT_NEAR(sameDay, DateTimeValue::fromParts(2026, 3, 20, 17, 26, 43.7), 20 * kSecond)
        << timeText(sameDay);
    EXPECT_NEAR(nextDay - sameDay, 1.0, 60 * kSecond) << timeText(nextDay);
}

// The result is the first evaluated moment at or just past the meridian, at
// or after the start, for starts all round the clock; every search ends. The
// days chosen have the Sun and, at new Moon, the Moon passing 0 h of RA.
TEST(Transit, EveryStartEndsAtTheMeridian)
{
    const double first = DateTimeValue::fromParts(2025, 3, 17);
    const std::vector<double> longitudes = {0.0, kGreenBankLng, 210.25, 359.9};
    for (Body body : {Body::Sun, Body::Moon}) {
        for (double lng : longitudes) {
            const ParallaxSite site{45.0, lng, std::nullopt};
            for (int i = 0; i < 120; ++i) {
                const double start = first + i * 37.0 * kMinute + i * 0.173;
                double t = 0, ra = 0, dec = 0;
                if (body == Body::Sun)
                    ModuleMoon::SunTransit(start, lng, t, ra, dec);
                else
                    ModuleMoon::MoonTransit(start, lng, site, t, ra, dec);
                const Position p = positionAt(body, t, 45.0, static_cast<float>(lng), site);
                const std::string where = std::string(body == Body::Sun ? "Sun" : "Moon") +
                                          " from " + timeText(start) + " at " +
                                          std::to_string(lng) + ": " + timeText(t);
                EXPECT_GE(t, start) << where;
                EXPECT_LT(t - start, 1.1) << where;
                EXPECT_EQ(p.ra, ra) << where;
                // Reached or just past the meridian, to the second the
                // sidereal time counts in.
                const double hourAngle = std::remainder(p.lst - p.ra, 24.0);
                EXPECT_GE(hourAngle, 0.0) << where;
                EXPECT_LE(hourAngle, 1.5 / 3600.0) << where;
            }
        }
    }
}

// Every returned transit is one: the hour angle there is zero to the one
// second the sidereal time counts in (at or just past the meridian). Starts
// are spread over a century at irregular times of day, for sites all round the
// world, so the searches meet every case: a carry that lands a fraction of a
// second below 0 h of sidereal time, a body whose RA passes 24 h, the
// equinoxes where the Sun's RA moves slowest.
TEST(Transit, HourAngleIsZeroAtEveryReturnedTransit)
{
    const double first = DateTimeValue::fromParts(1950, 1, 1);
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    const struct
    {
        double lat, lng;
    } sites[] = {
        {38.4331, kGreenBankLng}, {-33.9, 341.6}, {52.2, 0.0}, {0.0, 180.0}, {64.8, 147.7}};
    constexpr int kStarts = 2000;
    constexpr double kSecondOfLst = 1.0 / 3600.0;
    for (Body body : {Body::Sun, Body::Moon}) {
        int misses = 0;
        double worst = 0.0;
        for (const auto &s : sites) {
            const ParallaxSite site{s.lat, s.lng, std::nullopt};
            for (int i = 0; i < kStarts; ++i) {
                // About 18 days apart, each at an unrelated time of day.
                const double start = first + i * 18.26 + std::fmod(i * golden, 1.0);
                double t = 0, ra = 0, dec = 0;
                if (body == Body::Sun)
                    ModuleMoon::SunTransit(start, s.lng, t, ra, dec);
                else
                    ModuleMoon::MoonTransit(start, s.lng, site, t, ra, dec);
                const Position p = positionAt(body, t, s.lat, s.lng, site);
                // The search takes its longitude in single precision.
                const double lst = ModuleHorizel::CalcLST(t, static_cast<float>(s.lng));
                const double hourAngle = std::remainder(lst - p.ra, 24.0);
                worst = std::max(worst, std::fabs(hourAngle));
                const bool ok = t >= start && t - start < 1.05 && p.ra == ra && p.dec == dec &&
                                hourAngle >= 0.0 && hourAngle <= 1.5 * kSecondOfLst;
                if (!ok && ++misses <= 5) {
                    ADD_FAILURE() << (body == Body::Sun ? "Sun" : "Moon") << " from "
                                  << timeText(start) << " at " << s.lng << ": " << timeText(t)
                                  << ", hour angle " << hourAngle * 3600.0 << " s";
                }
            }
        }
        EXPECT_EQ(misses, 0) << (body == Body::Sun ? "Sun" : "Moon") << ", worst hour angle "
                             << worst * 3600.0 << " s";
    }
}

// A search that cannot end on the meridian reports no transit rather than the
// moment it gave up at: here the next transit falls after the last day the
// series cover (9999-12-31).
TEST(Transit, SearchThatCannotReachTheMeridianReportsNoTransit)
{
    const double lastEvening = DateTimeValue::fromParts(9999, 12, 31, 18, 0, 0);
    double t = 0, ra = 5, dec = 5;
    ModuleMoon::SunTransit(lastEvening, 0.0, t, ra, dec);
    EXPECT_EQ(t, kNoCrossing) << timeText(t);
    EXPECT_EQ(ra, 0.0);
    EXPECT_EQ(dec, 0.0);
    ModuleMoon::MoonTransit(lastEvening + 0.25, 0.0, ParallaxSite{}, t, ra, dec);
    EXPECT_EQ(t, kNoCrossing) << timeText(t);

    // The same day's transit, still ahead at the start, is found.
    ModuleMoon::SunTransit(lastEvening - 0.5, 0.0, t, ra, dec);
    EXPECT_NEAR(t, DateTimeValue::fromParts(9999, 12, 31, 12, 0, 0), 0.5 / 24.0) << timeText(t);
}

TEST(Transit, BadStartComesBackUnchanged)
{
    double t = 0, ra = 5, dec = 5;
    ModuleMoon::SunTransit(std::nan(""), 0.0, t, ra, dec);
    EXPECT_TRUE(std::isnan(t));
    EXPECT_EQ(ra, 0.0);
    ModuleMoon::MoonTransit(45000.0, std::numeric_limits<double>::infinity(), ParallaxSite{}, t, ra,
                            dec);
    EXPECT_EQ(t, 45000.0);
}

void checkCrossings(Body body, double date, double lat, double lng, const ParallaxSite &site,
                    double rise, double set, double riseAz, double setAz)
{
    const double start = std::floor(date);
    const std::string where = std::string(body == Body::Sun ? "Sun" : "Moon") + " on " +
                              timeText(start) + " at " + std::to_string(lat) + ", " +
                              std::to_string(lng);
    if (rise != kNoCrossing) {
        ASSERT_GE(rise, start) << where;
        ASSERT_LE(rise, start + 1.0 + 1e-9) << where;
        const Position at = positionAt(body, rise, lat, lng, site);
        EXPECT_GE(at.alt, 0.0) << where << " rise " << timeText(rise);
        EXPECT_EQ(at.az, riseAz) << where;
        EXPECT_GT(rise, start) << where << ": a rise needs a negative altitude before it";
        const Position before = positionAt(body, rise - kMinute, lat, lng, site);
        EXPECT_LT(before.alt, 0.0) << where << " rise " << timeText(rise);
    }
    if (set != kNoCrossing) {
        ASSERT_GE(set, start) << where;
        ASSERT_LE(set, start + 1.0 + 1e-9) << where;
        const Position at = positionAt(body, set, lat, lng, site);
        EXPECT_LE(at.alt, 0.0) << where << " set " << timeText(set);
        EXPECT_EQ(at.az, setAz) << where;
        if (set > start) {
            const Position before = positionAt(body, set - kMinute, lat, lng, site);
            EXPECT_GT(before.alt, 0.0) << where << " set " << timeText(set);
        }
    }
}

TEST(RiseSet, SunAgreesWithTheAlmanac)
{
    struct Case
    {
        double date, lat, lng, aaRise, aaSet;
    };
    const std::vector<Case> cases = {
        // Equator at longitude 0, 2000-01-01: rises 05:59:32.4, sets 18:07:01.5 UT.
        {DateTimeValue::fromParts(2000, 1, 1, 15, 0, 0), 0.0, 0.0,
         DateTimeValue::fromParts(2000, 1, 1, 5, 59, 32.4),
         DateTimeValue::fromParts(2000, 1, 1, 18, 7, 1.5)},
        // Green Bank, 2026-03-20: rises 11:22:43.5, sets 23:31:22.1 UT.
        {DateTimeValue::fromParts(2026, 3, 20), kGreenBankLat, kGreenBankLng,
         DateTimeValue::fromParts(2026, 3, 20, 11, 22, 43.5),
         DateTimeValue::fromParts(2026, 3, 20, 23, 31, 22.1)},
    };
    for (const Case &c : cases) {
        double rise = 0, set = 0, riseAz = 0, setAz = 0;
        ModuleMoon::SunRiseSet(c.date, c.lat, c.lng, rise, set, riseAz, setAz);
        EXPECT_GT(rise - c.aaRise, 2 * kMinute) << "rise " << timeText(rise);
        EXPECT_LT(rise - c.aaRise, 7 * kMinute) << "rise " << timeText(rise);
        EXPECT_GT(c.aaSet - set, 2 * kMinute) << "set " << timeText(set);
        EXPECT_LT(c.aaSet - set, 7 * kMinute) << "set " << timeText(set);
        // Whole minutes of the day.
        EXPECT_NEAR(std::remainder(rise * 1440.0, 1.0), 0.0, 1e-6);
        EXPECT_NEAR(std::remainder(set * 1440.0, 1.0), 0.0, 1e-6);
        checkCrossings(Body::Sun, c.date, c.lat, c.lng, ParallaxSite{}, rise, set, riseAz, setAz);
    }
}

TEST(RiseSet, MoonRiseAgreesWithTheAlmanac)
{
    // Green Bank, 2026-03-20: the Moon rises 11:58:34.6 UT.
    const double date = DateTimeValue::fromParts(2026, 3, 20);
    const ParallaxSite site{kGreenBankLat, kGreenBankLng, std::nullopt};
    double rise = 0, set = 0, riseAz = 0, setAz = 0;
    ModuleMoon::MoonRiseSet(date, kGreenBankLat, kGreenBankLng, site, rise, set, riseAz, setAz);
    const double aaRise = DateTimeValue::fromParts(2026, 3, 20, 11, 58, 34.6);
    EXPECT_GT(rise - aaRise, 1 * kMinute) << timeText(rise);
    EXPECT_LT(rise - aaRise, 8 * kMinute) << timeText(rise);
    checkCrossings(Body::Moon, date, kGreenBankLat, kGreenBankLng, site, rise, set, riseAz, setAz);
}

TEST(RiseSet, PolarNightAndMidnightSunHaveNoCrossings)
{
    struct Case
    {
        int year, month, day;
        double lat;
    };
    const std::vector<Case> cases = {
        {2025, 12, 21, 80.0}, // polar night
        {2025, 6, 21, 80.0},  // midnight sun
        {2025, 6, 21, -75.0}, // polar night in the south
        {2025, 12, 21, -75.0}, {2025, 12, 21, 90.0},
    };
    for (const Case &c : cases) {
        double rise = 0, set = 0, riseAz = 5, setAz = 5;
        ModuleMoon::SunRiseSet(DateTimeValue::fromParts(c.year, c.month, c.day, 9, 30, 0), c.lat,
                               15.0, rise, set, riseAz, setAz);
        EXPECT_EQ(rise, kNoCrossing)
            << c.year << "-" << c.month << "-" << c.day << " lat " << c.lat;
        EXPECT_EQ(set, kNoCrossing) << c.year << "-" << c.month << "-" << c.day << " lat " << c.lat;
        EXPECT_EQ(riseAz, 0.0);
        EXPECT_EQ(setAz, 0.0);
    }
}

TEST(RiseSet, TheMoonSkipsARiseAndASetEachMonth)
{
    // Over a month each day's crossings obey their definitions; on one day the
    // Moon, up at 0 h, sets but does not rise again, and on another it rises
    // but does not set.
    const ParallaxSite site{kGreenBankLat, kGreenBankLng, std::nullopt};
    const double first = DateTimeValue::fromParts(2026, 4, 1);
    int setOnly = 0;
    int riseOnly = 0;
    for (int i = 0; i < 31; ++i) {
        const double date = first + i;
        double rise = 0, set = 0, riseAz = 0, setAz = 0;
        ModuleMoon::MoonRiseSet(date, kGreenBankLat, kGreenBankLng, site, rise, set, riseAz, setAz);
        checkCrossings(Body::Moon, date, kGreenBankLat, kGreenBankLng, site, rise, set, riseAz,
                       setAz);
        if (rise == kNoCrossing && set != kNoCrossing) {
            ++setOnly;
            EXPECT_GE(positionAt(Body::Moon, date, kGreenBankLat, kGreenBankLng, site).alt, 0.0);
        }
        if (set == kNoCrossing && rise != kNoCrossing) {
            ++riseOnly;
            EXPECT_LT(positionAt(Body::Moon, date, kGreenBankLat, kGreenBankLng, site).alt, 0.0);
        }
    }
    EXPECT_GE(setOnly, 1);
    EXPECT_GE(riseOnly, 1);
}

TEST(RiseSet, SunCrossingsObeyTheirDefinitionsAllYear)
{
    const double first = DateTimeValue::fromParts(2025, 1, 1);
    const std::vector<double> latitudes = {-60.0, -20.0, 0.0, 38.4331, 65.0};
    for (double lat : latitudes) {
        for (int i = 0; i < 365; i += 23) {
            const double date = first + i;
            double rise = 0, set = 0, riseAz = 0, setAz = 0;
            ModuleMoon::SunRiseSet(date, lat, 100.0, rise, set, riseAz, setAz);
            checkCrossings(Body::Sun, date, lat, 100.0, ParallaxSite{}, rise, set, riseAz, setAz);
        }
    }
}

TEST(RiseSet, BadInputHasNoCrossings)
{
    double rise = 0, set = 0, riseAz = 0, setAz = 0;
    ModuleMoon::SunRiseSet(std::nan(""), 10.0, 10.0, rise, set, riseAz, setAz);
    EXPECT_EQ(rise, kNoCrossing);
    EXPECT_EQ(set, kNoCrossing);
    ModuleMoon::MoonRiseSet(45000.0, std::nan(""), 10.0, ParallaxSite{}, rise, set, riseAz, setAz);
    EXPECT_EQ(rise, kNoCrossing);
    EXPECT_EQ(set, kNoCrossing);
}

TEST(ObjectRiseSet, StatusAndCrossings)
{
    double riseLst = -1, setLst = -1, riseAz = -1, setAz = -1;
    int status = 99;
    // On the equator an object on the celestial equator rises due east 6 h
    // before it transits and sets due west 6 h after.
    FormMain::ObjectRiseSet(3.0, 0.0, 0.0, riseLst, setLst, riseAz, setAz, status);
    EXPECT_EQ(status, FormMain::kRisesAndSets);
    EXPECT_NEAR(riseLst, 21.0, 1e-6);
    EXPECT_NEAR(setLst, 9.0, 1e-6);
    EXPECT_NEAR(riseAz, 90.0, 1e-6);
    EXPECT_NEAR(setAz, 270.0, 1e-6);

    // Circumpolar and never rising.
    FormMain::ObjectRiseSet(3.0, 80.0, 50.0, riseLst, setLst, riseAz, setAz, status);
    EXPECT_EQ(status, FormMain::kNeverSets);
    FormMain::ObjectRiseSet(3.0, -80.0, 50.0, riseLst, setLst, riseAz, setAz, status);
    EXPECT_EQ(status, FormMain::kNeverRises);
    EXPECT_EQ(riseAz, 0.0);
    EXPECT_EQ(setAz, 0.0);
}

TEST(TransitElevation, IsNotFolded)
{
    struct Case
    {
        double dec, lat, want;
    };
    const std::vector<Case> cases = {
        {60.0, 40.0, 110.0},  // culminates at 70 degrees, north
        {-60.0, 40.0, -10.0}, // never rises
        {0.0, 0.0, 90.0},     {-33.0, -33.0, 90.0}, {40.0, 52.0, 78.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(FormMain::TransitElevation(c.dec, c.lat), c.want)
            << "dec " << c.dec << " lat " << c.lat;
}

} // namespace
