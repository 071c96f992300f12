// The azimuth, elevation and galactic grids and the horizon keep their dots between
// redraws while the place, the sidereal time, the projection and the horizon stay the
// same. Whatever changes, the next redraw must show exactly what a map drawing the new
// state for the first time shows.
#include "SkyLayersTestSupport.h"

#include "astro/HorizonProfile.h"
#include "astro/ModuleHorizel.h"
#include "skymap/layers/sky/GridLayers.h"
#include "skymap/layers/sky/SolarSystemLayers.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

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
    bool visible = true;      // the change moves something on the picture
    bool horizonFile = false; // the horizon file is chosen from the start
};

TEST(LayersKeptDots, RedrawAfterAChangeShowsWhatAFreshMapShows)
{
    const ChangeCase cases[] = {
        {"one clock tick of sidereal time", [](KeptDotsMap &m) { m.f.view().LMST += 1.0 / 3600.0; },
         kFullSky, false},
        {"six minutes of sidereal time", [](KeptDotsMap &m) { m.f.view().LMST += 0.1; }, kFullSky},
        {"sidereal time through 24 h", [](KeptDotsMap &m) { m.f.view().LMST = 23.95; }, kFullSky},
        {"latitude", [](KeptDotsMap &m) { m.f.view().Latitude = 52.0; }, kFullSky},
        {"southern latitude", [](KeptDotsMap &m) { m.f.view().Latitude = -33.9; }, kFullSky},
        {"nothing, zoomed in", [](KeptDotsMap &) {}, Limits{8.0, 4.0, 60.0, 0.0}},
        {"nothing, across 0 h", [](KeptDotsMap &) {}, Limits{2.0, 22.0, 30.0, -30.0}},
        {"nothing, the whole sky panned across 0 h", [](KeptDotsMap &) {},
         Limits{2.39999, 2.4000001, 90.0, -90.0}},
        {"nothing, the whole sky panned once more", [](KeptDotsMap &) {},
         Limits{4.79999, 4.8000001, 90.0, -90.0}},
        {"observer's elevation", [](KeptDotsMap &m) { m.f.sky->oElevation = 3000.0; }, kFullSky},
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

// The clock redraws the map for a date a few seconds on, and a planet keeps the pixel it
// had while it cannot have left it. Tick after tick, on the whole sky and zoomed so close
// that each tick moves a planet by about a third of a pixel (it crosses pixels and the
// edges of the view), and across jumps of the date, each planet must land exactly where
// a layer that never drew before puts it.
TEST(LayersKeptDots, PlanetsOnTheClockLandWhereAFreshMapPutsThem)
{
    constexpr double kTick = 16.0 / 86400.0;
    const std::vector<double> steps = [&] {
        std::vector<double> out(60, kTick);
        out.insert(out.end(), {-kTick, 0.0, 0.3, -1.0, 1e-9, 40.0 * kTick});
        out.insert(out.end(), 60, -kTick);
        return out;
    }();
    SkyFixture f{320, 160};
    for (const int code : {0, 1, 2, 4, 5, 6, 7}) {
        double ra = 0;
        double dec = 0;
        ModuleHorizel::PlanetRADEC(kPinnedDate, code, ra, dec);
        const double degreesPerTick = SkyMap::planetMotionBoundDegPerDay(code) / 2.0 * kTick;
        // The whole sky, then about a third of a pixel per tick at the planet's fastest.
        for (const double decSpan : {0.0, 160.0 * degreesPerTick * 3.0}) {
            if (decSpan == 0.0)
                f.map.ZoomTo(kFullSky.ra1, kFullSky.ra2, kFullSky.dec1, kFullSky.dec2);
            else
                zoomAround(f, ra, dec, decSpan / 15.0 * 2.0, decSpan);
            SkyMap::PlanetLayer kept(f.sky);
            QImage blank(f.geo().widthPx, f.geo().heightPx, QImage::Format_RGB32);
            blank.fill(Qt::black);
            double date = kPinnedDate;
            int drawn = 0;
            for (size_t i = 0; i < steps.size(); ++i) {
                date += steps[i];
                f.map.workingView().ViewDate = date;
                auto draw = [&](SkyMap::PlanetLayer &layer) {
                    QImage img = blank.copy();
                    QPainter p(&img);
                    SkyMap::MapPaintContext ctx{p,    f.geo(), f.map, SkyMap::PaintTarget::Buffer,
                                                code, 0.0};
                    layer.draw(ctx);
                    return img;
                };
                SkyMap::PlanetLayer fresh(f.sky);
                const QImage want = draw(fresh);
                ASSERT_TRUE(draw(kept) == want)
                    << "planet " << code << ", span " << decSpan << " deg, step " << i;
                drawn += want != blank;
            }
            EXPECT_GT(drawn, 0) << "planet " << code << " is on the map";
        }
    }
}

// The galactic grid point by point: each point on the pixel of its own projection when
// its declination and RA are in the view and both pixel coordinates are finite. The
// points are made as the layer makes them.
QImage galacticGridByEachPoint(const SkyMap::MapGeometry &g, const QImage &blank,
                               const QColor &colour)
{
    static const std::vector<QPointF> points = [] {
        std::vector<QPointF> out;
        auto add = [&](double l, double b) {
            double ra = 0.0;
            double dec = 0.0;
            ModuleHorizel::GalToRADEC(l, b, ra, dec);
            out.emplace_back(ra, dec);
        };
        for (int l = 0; l <= 360; l += 10)
            for (double b = 90.0; b >= -90.0; b -= 0.2)
                add(l, b);
        for (int b = 90; b >= -90; b -= 10)
            for (double l = 0.0; l <= 360.0; l += 0.2)
                add(l, b);
        return out;
    }();
    QImage img = blank.copy();
    for (const QPointF &p : points) {
        const double ra = p.x();
        const double dec = p.y();
        if (!g.InRangeY(dec) || !g.InRangeX(ra))
            continue;
        const double x = g.RA2Pix(ra);
        const double y = g.Dec2Pix(dec);
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const int px = SkyMap::pixelIndex(x);
        const int py = SkyMap::pixelIndex(y);
        if (px >= 0 && py >= 0 && px < img.width() && py < img.height())
            img.setPixelColor(px, py, colour);
    }
    return img;
}

// The clock recentres the whole sky on the meridian tick after tick, and the galactic
// grid's layer finds the columns of its points a run at a time. Through ticks across
// 0 h, pans, zooms, views of exactly 24 h and edges exactly on a point's RA, the kept
// layer and a layer that never drew before must both set each point where its own
// projection puts it.
TEST(LayersKeptDots, GalacticGridOnTheClockLandsWhereEachPointsProjectionPutsIt)
{
    constexpr int kW = 1920;
    constexpr int kH = 1080;
    auto centredOn = [](double ra, double span, double dec1, double dec2) {
        auto wrap = [](double h) { return h >= 24.0 ? h - 24.0 : h < 0.0 ? h + 24.0 : h; };
        return SkyMap::MapGeometry::fromLimits(wrap(ra + span / 2), wrap(ra - span / 2), dec1, dec2,
                                               kW, kH);
    };
    std::vector<SkyMap::MapGeometry> views;
    // A clock tick of sidereal time every 16 seconds, through 0 h.
    for (int i = 0; i < 40; ++i)
        views.push_back(centredOn(23.9 + i * 16.0 / 3600.0, 23.99999, 90.0, -90.0));
    for (const Limits &l : {Limits{8.0, 4.0, 60.0, 0.0}, Limits{2.0, 22.0, 30.0, -30.0},
                            Limits{2.39999, 2.4000001, 90.0, -90.0}, kFullSky,
                            Limits{13.1, 12.6, 40.0, 20.0}, Limits{1.2, 0.5, -40.0, -80.0}})
        views.push_back(SkyMap::MapGeometry::fromLimits(l.ra1, l.ra2, l.dec1, l.dec2, kW, kH));
    // Edges exactly on the RA of a point of the grid (where the galactic equator
    // crosses the celestial one, and a pole's meridian).
    double ra0 = 0.0;
    double dec0 = 0.0;
    ModuleHorizel::GalToRADEC(0.0, 0.0, ra0, dec0);
    double ra1 = 0.0;
    double dec1 = 0.0;
    ModuleHorizel::GalToRADEC(120.0, 30.0, ra1, dec1);
    views.push_back(SkyMap::MapGeometry::fromLimits(ra0, ra1, 90.0, -90.0, kW, kH));
    views.push_back(SkyMap::MapGeometry::fromLimits(ra1, ra0, 70.0, -70.0, kW, kH));
    // Exactly 24 h, unwrapped with its left edge inside the day (a V of columns) and
    // wrapped.
    SkyMap::MapGeometry day = SkyMap::MapGeometry::fromLimits(12.0, 0.0, 90.0, -90.0, kW, kH);
    day.RASpan = 24.0;
    views.push_back(day);
    day.WrapsZeroHour = true;
    day.RALeft = 6.0;
    day.RARight = 6.0;
    views.push_back(day);
    views.push_back(centredOn(5.0, 23.99999, 90.0, -90.0));
    // Narrow pictures: long runs on each column, the same columns on both sides of 12 h.
    for (const int width : {40, 61, 97, 160, 333}) {
        SkyMap::MapGeometry narrow =
            SkyMap::MapGeometry::fromLimits(12.0, 0.0, 90.0, -90.0, width, 90);
        narrow.RASpan = 24.0;
        narrow.PixelsPerHour = width / 24.0;
        views.push_back(narrow);
        views.push_back(SkyMap::MapGeometry::fromLimits(3.0, 3.5, 90.0, -90.0, width, 90));
    }

    SkyFixture f{kW, kH};
    f.sky->GalacticEquatorColor = 0x40C0FF;
    const QColor colour = SkyMap::windowsColor(f.sky->GalacticEquatorColor);
    auto blankFor = [](const SkyMap::MapGeometry &g) {
        QImage img(g.widthPx, g.heightPx, QImage::Format_RGB32);
        img.fill(Qt::black);
        return img;
    };
    auto draw = [&](SkyMap::GalacticGridLayer &layer, const SkyMap::MapGeometry &g) {
        QImage img = blankFor(g);
        QPainter p(&img);
        SkyMap::MapPaintContext ctx{p, g, f.map, SkyMap::PaintTarget::Buffer, -1, 0.0};
        layer.draw(ctx);
        return img;
    };
    SkyMap::GalacticGridLayer kept(f.sky);
    for (size_t i = 0; i < views.size(); ++i) {
        const QImage blank = blankFor(views[i]);
        const QImage want = galacticGridByEachPoint(views[i], blank, colour);
        ASSERT_FALSE(want == blank) << "view " << i;
        SkyMap::GalacticGridLayer fresh(f.sky);
        EXPECT_TRUE(draw(fresh, views[i]) == want) << "view " << i << ", a fresh layer";
        ASSERT_TRUE(draw(kept, views[i]) == want) << "view " << i << ", the kept layer";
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
