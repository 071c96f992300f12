// The sky lines: meridian, ecliptic, galactic equator, horizon (flat with the dip, or
// the profile) and the constellation segments with their seam filter.
#include "SkyLayersTestSupport.h"

#include "skymap/layers/sky/SkyLineLayers.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"

#include <gtest/gtest.h>

#include <QVector>

using namespace SkyTest;

namespace {

// Switches on one sky line at a time, zooms the map and looks for the line's colour in Pic2 at
// places worked out separately through the astro functions and toScreen. Flags, dates, elevation
// and tables must be set before ZoomTo, because the zoom draws the picture that is then read. The
// structs are rows of case tables, and the horizon tests share a view and a helper that turns
// altitude and azimuth into a pixel. The dip formula and the seam filter are also called directly,
// without a picture.
struct MeridianCase
{
    const char *name;
    double ra1;
    double ra2;
    double lmst;
    bool drawn;
};

TEST(LayersMeridian, DrawnOnlyWhenTheSiderealTimeIsInsideTheRARange)
{
    // RA falls from the left edge ra1 to the right edge ra2, so ra1 below ra2 means a view across
    // 0 h. From 2 to 22 it shows 2..0 and 24..22: 23.5 and 1.0 lie inside, 12.0 in the gap.
    const MeridianCase cases[] = {
        {"zoomed, sidereal time outside", 14, 10, 6, false},
        {"zoomed, sidereal time inside", 14, 10, 12, true},
        {"wrapped, east of 0 h", 2, 22, 23.5, true},
        {"wrapped, west of 0 h", 2, 22, 1.0, true},
        {"wrapped, outside", 2, 22, 12.0, false},
        {"full sky", 23.99999, 0, 6.0, true},
    };
    for (const MeridianCase &c : cases) {
        SkyFixture f(960, 480);
        f.view().ShowMeridian = kFlagTrue;
        f.view().LMST = c.lmst;
        f.map.ZoomTo(c.ra1, c.ra2, 60, -60);
        const QRgb red = rgbOf(f.sky->MeridianColor);
        const int n = countColour(f.pic2(), red);
        if (c.drawn) {
            const int x = SkyMap::pixelIndex(f.geo().RA2Pix(c.lmst));
            // One pixel of the 480 may be missing. The next check finds the same count in this
            // column as in the whole picture, so the line is one pixel wide and nothing else is
            // red.
            EXPECT_GE(countColour(f.pic2(), QRect(x, 0, 1, 480), red), 479) << c.name;
            EXPECT_EQ(n, countColour(f.pic2(), QRect(x, 0, 1, 480), red)) << c.name;
        } else {
            EXPECT_EQ(n, 0) << c.name;
        }
    }
}

// Elevation in metres and the wanted horizon altitude in degrees, which is zero or negative.
struct DipCase
{
    double elevationM;
    double want;
};

TEST(LayersHorizon, FlatHorizonDipsWithTheObserversElevation)
{
    // The dip grows with the square root of the elevation: from 10 m to 1000 m, a hundredfold, it
    // goes from 0.1015 to 1.015 degrees. An observer below sea level gets no dip.
    for (const DipCase c : {DipCase{0, 0}, DipCase{-50, 0}, DipCase{100, -0.32},
                            DipCase{1000, -1.01}, DipCase{10, -0.1015}}) {
        const double got = SkyMap::flatHorizonAltitude(c.elevationM);
        EXPECT_NEAR(got, c.want, 0.005)
            << "elevation " << c.elevationM << " m: want " << c.want << " got " << got;
        // The tolerance above would let a slightly positive altitude pass; this does not.
        EXPECT_LE(got, 0.0);
    }
}

// A view 200 pixels per degree around the south point of the horizon.
struct SouthHorizonView
{
    static constexpr double kTopDec = -48.0;
    // The constructor already draws the map, so elevation and horizon choice must be in the
    // fixture before the view is made. The 200 pixels per degree hold only for a picture 800 high,
    // over 4 degrees of declination.
    explicit SouthHorizonView(SkyFixture &f)
    {
        f.view().ShowHorizon = kFlagTrue;
        f.map.ZoomTo(6.5, 5.5, kTopDec, kTopDec - 4.0);
    }
};

// Gives the pixel of a point at the test site and sidereal time. ra and dec are filled by the
// conversion, though they stand before alt and az in its arguments; azimuth 180 is south and 0
// north.
QPointF horizonPixel(const MapGeometry &g, double alt, double az)
{
    double ra = 0.0;
    double dec = 0.0;
    ModuleHorizel::ConvertALTAZRADEC(kLatitude, kLongitude, kLmst, ra, dec, alt, az, 1);
    return g.toScreen(ra, dec);
}

TEST(LayersHorizon, FlatHorizonDrawnAtTheDipAltitude)
{
    // At 200 pixels per degree a dip of 0.32098 degree is 64 pixels, far more than the tolerances
    // used below.
    for (const DipCase c : {DipCase{0, 0.0}, DipCase{100, -0.32098}, DipCase{1000, -1.01494}}) {
        SkyFixture f(960, 800);
        f.sky->oElevation = c.elevationM;
        SouthHorizonView view(f);
        const QRgb cyan = rgbOf(f.sky->HorizonColor);
        const QPointF want = horizonPixel(f.geo(), c.want, 180);
        EXPECT_TRUE(colourNear(f.pic2(), want, cyan, 1))
            << c.elevationM << " m: want a horizon point at y " << want.y();
        // At elevation 0 the horizon itself lies at altitude 0, so its absence there can be asked
        // only of a raised observer.
        if (c.elevationM > 0) {
            const QPointF seaLevel = horizonPixel(f.geo(), 0, 180);
            EXPECT_FALSE(colourNear(f.pic2(), seaLevel, cyan, 3))
                << c.elevationM << " m: no point at altitude 0";
        }
    }
}

struct ProfileCase
{
    const char *name;
    bool use;
    bool loaded;
    bool given;
    double wantAlt;
};

TEST(LayersHorizon, ProfileOnlyWhenChosenLoadedAndGiven)
{
    HorizonProfile profile;
    // A level profile at 1 degree runs 200 pixels above the flat horizon, so the two curves cannot
    // be mistaken for each other.
    profile.altitudeDeg.fill(1.0);
    const ProfileCase cases[] = {
        {"chosen and loaded", true, true, true, 1.0},
        {"loaded, not chosen", false, true, true, 0.0},
        {"chosen, not loaded", true, false, true, 0.0},
        {"chosen and loaded but none given", true, true, false, 0.0},
    };
    for (const ProfileCase &c : cases) {
        SkyFixture f(960, 800);
        f.sky->horizon.UseHorizonFile = c.use;
        f.sky->horizon.HorizonFileLoaded = c.loaded;
        // Only a pointer is handed over, so the profile is declared outside the loop and outlives
        // each fixture.
        f.sky->horizon.profile = c.given ? &profile : nullptr;
        SouthHorizonView view(f);
        const QRgb cyan = rgbOf(f.sky->HorizonColor);
        EXPECT_TRUE(colourNear(f.pic2(), horizonPixel(f.geo(), c.wantAlt, 180), cyan, 1)) << c.name;
        const double otherAlt = c.wantAlt == 0.0 ? 1.0 : 0.0;
        EXPECT_FALSE(colourNear(f.pic2(), horizonPixel(f.geo(), otherAlt, 180), cyan, 3)) << c.name;
    }
}

TEST(LayersHorizon, AzimuthThreeSixtyClosesTheCurveOnAzimuthZero)
{
    HorizonProfile profile;
    profile.altitudeDeg.fill(1.0);
    // Entry 0 differs from its neighbours and from entry 360, so the curve at north shows which
    // entry was used.
    profile.altitudeDeg[0] = 1.5;
    profile.altitudeDeg[360] = 7.0; // never filled by the reader; must not be used
    SkyFixture f(960, 800);
    f.sky->horizon = HorizonChoice{true, true, &profile};
    f.view().ShowHorizon = kFlagTrue;
    // The north point: RA = sidereal time + 12 h, Dec = 90 - latitude + altitude.
    f.map.ZoomTo(18.5, 17.5, 59.0, 49.0);
    const QRgb cyan = rgbOf(f.sky->HorizonColor);
    // Ten degrees over 800 pixels make 80 pixels per degree, which puts 1.5 and 7.0 degrees 440
    // pixels apart.
    EXPECT_TRUE(colourNear(f.pic2(), horizonPixel(f.geo(), 1.5, 0), cyan, 1));
    EXPECT_FALSE(colourNear(f.pic2(), horizonPixel(f.geo(), 7.0, 0), cyan, 3));
}

TEST(LayersEcliptic, PointsEveryHalfDegreeThroughTheLibrary)
{
    SkyFixture f;
    f.view().ShowEcliptic = kFlagTrue;
    // The ecliptic is drawn for the working view's date.
    f.map.ZoomTo(23.99999, 0, 90, -90);
    const QRgb green = rgbOf(f.sky->EclipticColor);
    // (Longitude 0 lies at 0 h, the right edge of the full map, one pixel outside.)
    for (double lambda : {0.5, 90.0, 181.5, 270.0, 359.5}) {
        double ra = 0.0;
        double dec = 0.0;
        // The library takes and returns radians, while the map wants RA in hours: longitude 90
        // gives an RA of 90 degrees, and dividing by 15 makes 6 h.
        AstroLib::ecl_eq(kPinnedDate - 1.625, 0.0, Astronomy_Funcs::DegToRad(lambda), &ra, &dec);
        const QPointF pos =
            f.geo().toScreen(Astronomy_Funcs::RadToDeg(ra) / 15.0, Astronomy_Funcs::RadToDeg(dec));
        EXPECT_TRUE(colourNear(f.pic2(), pos, green, 0)) << "lambda " << lambda;
    }
    // At 90 degrees the ecliptic reaches the obliquity, near +23.44 degrees at 6 h.
    EXPECT_TRUE(colourNear(f.pic2(), f.geo().toScreen(6.0, 23.44), green, 1));
    const int n = countColour(f.pic2(), green);
    // Half-degree steps make 720 points round the circle. With one pixel for each, a finer step or
    // thicker points would exceed the limit.
    EXPECT_LE(n, 720);
    EXPECT_GT(n, 500);
}

TEST(LayersGalacticEquator, OnePointPerDegreeOfLongitude)
{
    SkyFixture f;
    f.view().ShowGalacticEquator = kFlagTrue;
    f.map.ZoomTo(23.99999, 0, 90, -90);
    const QRgb blue = rgbOf(f.sky->GalacticEquatorColor);
    for (double l : {0.0, 45.0, 200.0}) {
        double ra = 0.0;
        double dec = 0.0;
        // This conversion already gives hours and degrees, so the result goes to toScreen
        // unchanged.
        ModuleHorizel::GalToRADEC(l, 0.0, ra, dec);
        EXPECT_TRUE(colourNear(f.pic2(), f.geo().toScreen(ra, dec), blue, 0)) << "l " << l;
    }
    // Longitudes 0 to 360 with both ends counted make 361 points.
    EXPECT_LE(countColour(f.pic2(), blue), 361);
}

// seg lists both RAs first and then both declinations: {5.0, 5.5, 0, 70} ends at 70 degrees, above
// the view's top edge at 60.
struct SegmentCase
{
    const char *name;
    double viewRa1;
    double viewRa2;
    Catalog::ConstellationSegment seg;
    bool drawn;
};

TEST(LayersConstellations, SegmentsAcrossTheSeamOnlyOnAViewThatWraps)
{
    const SegmentCase cases[] = {
        {"across 0 h, full sky", 23.99999, 0, {23.9, 0.1, 10, 12}, false},
        {"across 0 h, wrapped view", 1.0, 23.0, {23.9, 0.1, 10, 12}, true},
        {"ordinary segment", 23.99999, 0, {5.0, 5.5, 0, 10}, true},
        {"equal RA", 23.99999, 0, {5.0, 5.0, 0, 20}, false},
        {"one star outside", 6.0, 4.0, {5.0, 5.5, 0, 70}, false},
    };
    for (const SegmentCase &c : cases) {
        SkyFixture f;
        // The segment under test sits at index 1 behind an empty one, because element 0 of the
        // table is not drawn.
        const QVector<Catalog::ConstellationSegment> lines{Catalog::ConstellationSegment{}, c.seg};
        f.sky->ConstellationLines = &lines;
        f.map.display.ShowConstellations = true;
        f.map.ZoomTo(c.viewRa1, c.viewRa2, 60, -60);
        const QImage &img = f.pic2();
        const QRgb magenta = rgbOf(f.sky->ConstellationColor);
        const QPointF a = f.geo().toScreen(c.seg.RA1, c.seg.Dec1);
        const QPointF b = f.geo().toScreen(c.seg.RA2, c.seg.Dec2);
        if (c.drawn) {
            // The middle of the segment is probed for the line colour, since white star points sit
            // on its ends.
            EXPECT_TRUE(colourNear(img, (a + b) / 2.0, magenta, 1)) << c.name;
            EXPECT_TRUE(colourNear(img, a, 0xFFFFFF, 0)) << c.name << ": star A";
            EXPECT_TRUE(colourNear(img, b, 0xFFFFFF, 0)) << c.name << ": star B";
        } else {
            EXPECT_EQ(countColour(img, magenta), 0) << c.name;
            EXPECT_EQ(countColour(img, 0xFFFFFF), 0) << c.name;
        }
    }
}

TEST(LayersConstellations, ElementZeroAndAMissingTableDrawNothing)
{
    SkyFixture f;
    // The same segment is drawn when it stands at index 1, so here only its place in the table
    // keeps it out.
    const QVector<Catalog::ConstellationSegment> lines{{5.0, 5.5, 0, 10}};
    f.sky->ConstellationLines = &lines;
    f.map.display.ShowConstellations = true;
    f.map.ZoomTo(23.99999, 0, 90, -90);
    EXPECT_EQ(countColour(f.pic2(), rgbOf(f.sky->ConstellationColor)), 0);

    f.sky->ConstellationLines = nullptr;
    f.map.ZoomTo(23.99999, 0, 90, -90);
    EXPECT_EQ(countColour(f.pic2(), rgbOf(f.sky->ConstellationColor)), 0);
}

TEST(LayersConstellations, SeamFilterComparesTrueAndDrawnSeparation)
{
    const MapGeometry full = MapGeometry::fullMap(960, 480);
    const MapGeometry wrapped = MapGeometry::fromLimits(1.0, 23.0, 60, -60, 960, 480);
    // The stars are 0.2 h apart on the sky but 23.8 h apart on the full map, where the line would
    // cross the whole picture. On the wrapped view 24 h meets 0 h, so both separations are 0.2 h.
    EXPECT_FALSE(SkyMap::constellationSegmentDrawn(full, 23.9, 0.1));
    EXPECT_TRUE(SkyMap::constellationSegmentDrawn(wrapped, 23.9, 0.1));
    EXPECT_TRUE(SkyMap::constellationSegmentDrawn(full, 5.0, 5.5));
    // Equal RAs are refused on both maps, so a segment running straight up in declination is left
    // out.
    EXPECT_FALSE(SkyMap::constellationSegmentDrawn(full, 7.0, 7.0));
    EXPECT_FALSE(SkyMap::constellationSegmentDrawn(wrapped, 0.5, 0.5));
}

} // namespace
