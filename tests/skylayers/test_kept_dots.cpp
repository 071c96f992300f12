// The azimuth, elevation and galactic grids and the horizon keep their dots between
// redraws while the place, the sidereal time, the projection and the horizon stay the
// same. Whatever changes, the next redraw must show exactly what a map drawing the new
// state for the first time shows.
#include "SkyLayersTestSupport.h"

#include "astro/HorizonProfile.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SkyTest;

namespace {

struct Limits
{
    double ra1;
    double ra2;
    double dec1;
    double dec2;
};

constexpr Limits kFullSky{23.99999, 0.0, 90.0, -90.0};

// Both maps share nothing but the profile's starting altitudes.
struct KeptDotsMap
{
    SkyFixture f{960, 480};
    HorizonProfile profile;

    KeptDotsMap()
    {
        f.map.display.ShowAZGrid = true;
        f.map.display.ShowELGrid = true;
        f.map.display.ShowGalGrid = true;
        f.view().ShowHorizon = kFlagTrue;
        profile.altitudeDeg.fill(10.0);
        f.sky->horizon = HorizonChoice{false, true, &profile};
    }
    void draw(const Limits &l) { f.map.ZoomTo(l.ra1, l.ra2, l.dec1, l.dec2); }
};

struct ChangeCase
{
    const char *name;
    std::function<void(KeptDotsMap &)> change;
    Limits after;
    bool visible = true; // the change moves something on the picture
    bool horizonFile = false; // the horizon file is chosen from the start
};

TEST(LayersKeptDots, RedrawAfterAChangeShowsWhatAFreshMapShows)
{
    const ChangeCase cases[] = {
        {"one clock tick of sidereal time",
         [](KeptDotsMap &m) { m.f.view().LMST += 1.0 / 3600.0; }, kFullSky, false},
        {"six minutes of sidereal time", [](KeptDotsMap &m) { m.f.view().LMST += 0.1; },
         kFullSky},
        {"sidereal time through 24 h", [](KeptDotsMap &m) { m.f.view().LMST = 23.95; },
         kFullSky},
        {"latitude", [](KeptDotsMap &m) { m.f.view().Latitude = 52.0; }, kFullSky},
        {"southern latitude", [](KeptDotsMap &m) { m.f.view().Latitude = -33.9; }, kFullSky},
        {"nothing, zoomed in", [](KeptDotsMap &) {}, Limits{8.0, 4.0, 60.0, 0.0}},
        {"nothing, across 0 h", [](KeptDotsMap &) {}, Limits{2.0, 22.0, 30.0, -30.0}},
        {"nothing, the whole sky panned across 0 h", [](KeptDotsMap &) {},
         Limits{2.39999, 2.4000001, 90.0, -90.0}},
        {"nothing, the whole sky panned once more", [](KeptDotsMap &) {},
         Limits{4.79999, 4.8000001, 90.0, -90.0}},
        {"observer's elevation", [](KeptDotsMap &m) { m.f.sky->oElevation = 3000.0; },
         kFullSky},
        {"horizon file chosen", [](KeptDotsMap &m) { m.f.sky->horizon.UseHorizonFile = true; },
         kFullSky},
        {"horizon file edited in place",
         [](KeptDotsMap &m) {
             for (size_t az = 90; az <= 270; ++az)
                 m.profile.altitudeDeg[az] = 30.0;
         },
         kFullSky, true, true},
        {"horizon file entry 0 edited (it closes the curve at 360)",
         [](KeptDotsMap &m) { m.profile.altitudeDeg[0] = 45.0; }, kFullSky, true, true},
    };
    for (const ChangeCase &c : cases) {
        KeptDotsMap kept;
        kept.f.sky->horizon.UseHorizonFile = c.horizonFile;
        kept.draw(kFullSky);
        const QImage before = kept.f.pic2().copy();
        c.change(kept);
        kept.draw(c.after);

        KeptDotsMap fresh;
        fresh.f.sky->horizon.UseHorizonFile = c.horizonFile;
        c.change(fresh);
        fresh.draw(c.after);

        EXPECT_TRUE(kept.f.pic2() == fresh.f.pic2()) << c.name;
        if (c.visible) {
            EXPECT_FALSE(kept.f.pic2() == before) << c.name << ": the change shows";
        }
        // Drawing the same state once more changes nothing.
        kept.draw(c.after);
        EXPECT_TRUE(kept.f.pic2() == fresh.f.pic2()) << c.name << ", drawn again";
    }
}

// The planets keep their positions by date: a new date moves them as on a fresh map.
TEST(LayersKeptDots, PlanetsFollowTheDate)
{
    auto planetsOn = [](SkyFixture &f) {
        f.map.display.ShowMercury = f.map.display.ShowVenus = f.map.display.ShowMars = true;
        f.map.display.ShowSaturn = f.map.display.ShowUranus = true;
        f.map.display.ShowNeptune = f.map.display.ShowPluto = true;
        f.view().ShowJupiter = kFlagTrue;
        f.sky->ShowJupiter = true;
    };
    for (const double days : {1.0 / 86400.0, 1.0, 40.0, -400.0}) {
        SkyFixture kept;
        planetsOn(kept);
        kept.map.ZoomTo(23.99999, 0.0, 90.0, -90.0);
        const QImage before = kept.pic2().copy();
        for (ViewRecord &v : kept.map.viewSet().Views)
            v.ViewDate += days;
        kept.map.ZoomTo(23.99999, 0.0, 90.0, -90.0);

        SkyFixture fresh;
        planetsOn(fresh);
        for (ViewRecord &v : fresh.map.viewSet().Views)
            v.ViewDate += days;
        fresh.map.ZoomTo(23.99999, 0.0, 90.0, -90.0);

        EXPECT_TRUE(kept.pic2() == fresh.pic2()) << days << " days on";
        EXPECT_DOUBLE_EQ(kept.sky->TaskJupRA, fresh.sky->TaskJupRA) << days << " days on";
        if (days >= 1.0) {
            EXPECT_FALSE(kept.pic2() == before) << days << " days on: the Moon or a planet moves";
        }
    }
}

// Two maps, each with its own layers: what one keeps never shows on the other.
TEST(LayersKeptDots, EachMapKeepsItsOwn)
{
    KeptDotsMap a;
    KeptDotsMap b;
    b.f.view().Latitude = -20.0;
    a.draw(kFullSky);
    b.draw(kFullSky);
    KeptDotsMap freshB;
    freshB.f.view().Latitude = -20.0;
    freshB.draw(kFullSky);
    EXPECT_TRUE(b.f.pic2() == freshB.f.pic2());
    EXPECT_FALSE(a.f.pic2() == b.f.pic2());
}

} // namespace
