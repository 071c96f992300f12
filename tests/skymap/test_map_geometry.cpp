// The projection and the view rectangle: refusals, wrap across 0 h, range tests,
// folding of the conversions and the order of the Dec limits.
#include "SkymapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using SkyMap::MapGeometry;
using SkymapTest::CallLog;
using SkymapTest::MapFixture;

namespace {

// One absolute tolerance serves hours, degrees and pixels alike. Limits that must come through
// unchanged are compared with EXPECT_EQ instead, and derived values such as spans and scales use
// the tolerance.
constexpr double kTol = 1e-9;

// ra1 is the left edge and ra2 the right one, and RA grows to the left, so ra1 below ra2 means the
// region crosses 0 h. The Dec pair is in degrees.
struct Region
{
    const char *name;
    double ra1, ra2, dec1, dec2;
    bool refused;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name instead of
// the bytes of the struct.
void PrintTo(const Region &r, std::ostream *os)
{
    *os << r.name;
}

class ZoomToRefusal : public testing::TestWithParam<Region>
{
};

TEST_P(ZoomToRefusal, RefusesTooSmallRegionsAndChangesNothing)
{
    const Region r = GetParam();
    MapFixture f;
    f.map.currentView().ShowBackground = kFlagFalse;
    f.map.ZoomTo(12, 10, 30, -30);
    // The three snapshots are copies, because the map's own objects may change during the zoom
    // under test. The earlier valid zoom gives them a real view to hold.
    const MapGeometry before = f.map.geometry();
    const ViewRecord viewBefore = f.map.currentView();
    const QImage bufferBefore = f.map.pic2();
    CallLog log;
    // The recorders go in after the set-up zoom, so the log holds only calls made by the zoom
    // under test and an empty log proves that nothing was drawn.
    SkymapTest::installRecorders(f.map, log);

    f.map.ZoomTo(r.ra1, r.ra2, r.dec1, r.dec2);

    // The static predicate gets the same limits as ZoomTo, which ties its verdict to what the map
    // really did.
    EXPECT_EQ(MapGeometry::regionRefused(r.ra1, r.ra2, r.dec1, r.dec2), r.refused) << r.name;
    if (r.refused) {
        EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("Region to small.")) << r.name;
        EXPECT_TRUE(log.calls.empty()) << r.name;
        EXPECT_EQ(f.map.geometry().RALeft, before.RALeft);
        EXPECT_EQ(f.map.geometry().RASpan, before.RASpan);
        EXPECT_EQ(f.map.geometry().DecTop, before.DecTop);
        EXPECT_EQ(f.map.currentView(), viewBefore) << r.name;
        EXPECT_EQ(f.map.pic2(), bufferBefore) << r.name;
    } else {
        EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("0 Radio Objects.")) << r.name;
        EXPECT_EQ(f.map.geometry().RALeft, r.ra1) << r.name;
        EXPECT_FALSE(log.calls.empty()) << r.name;
    }
}

// The cases bracket the limits from both sides: an RA span of 0.004 h is refused and 0.006 h
// accepted, a Dec span of 0.0019 refused and 0.003 accepted. Across 0 h the span needs 24 added
// first: 0.002 - 23.998 + 24 = 0.004. Tests are named by index because GoogleTest does not allow
// the spaces in the region names.
INSTANTIATE_TEST_SUITE_P(
    Regions, ZoomToRefusal,
    testing::Values(Region{"equal RA", 5, 5, 10, 20, true}, Region{"equal Dec", 6, 4, 10, 10, true},
                    Region{"RA span 0.004 h", 10.004, 10, 0, 10, true},
                    Region{"RA span 0.004 h across 0 h", 0.002, 23.998, 0, 10, true},
                    Region{"Dec span 0.0019", 12, 10, 0, 0.0019, true},
                    Region{"RA 0.006 h, Dec 0.003", 10.006, 10, 0, 0.003, false},
                    Region{"RA 0.006 h across 0 h, Dec 0.003", 0.003, 23.997, 0, 0.003, false}),
    [](const testing::TestParamInfo<Region> &p) { return std::to_string(p.index); });

TEST(MapGeometry, WrappedViewAcrossZeroHours)
{
    MapFixture f(480, 240);
    f.map.ZoomTo(1, 23, -10, 10);
    const MapGeometry &g = f.map.geometry();
    EXPECT_TRUE(g.WrapsZeroHour);
    EXPECT_NEAR(g.RASpan, 2.0, kTol);
    EXPECT_EQ(g.DecTop, 10.0);
    EXPECT_EQ(g.DecBottom, -10.0);
    // The view is 2 h by 20 degrees on 480 x 240 pixels, which gives 480 / 2 = 240 pixels per hour
    // and 240 / 20 = 12 per degree.
    EXPECT_NEAR(g.PixelsPerHour, 240.0, kTol);
    EXPECT_NEAR(g.PixelsPerDegree, 12.0, kTol);
    // Distance is counted from the left edge at 1 h. 23.5 h lies 1 + 24 - 23.5 = 1.5 h to the
    // right of it, at pixel 360, and 0.5 h lies at pixel 120.
    EXPECT_NEAR(f.map.RA2Pix(23.5), 1.5 * g.PixelsPerHour, kTol);
    EXPECT_NEAR(f.map.RA2Pix(0.5), 0.5 * g.PixelsPerHour, kTol);

    struct Case
    {
        double ra;
        bool in;
    };
    // On a wrapped view both edges, 23 h and 1 h, are out of range, unlike the inclusive edges of
    // an unwrapped view. 0 h itself is inside.
    for (const Case c : {Case{23.5, true}, Case{0.5, true}, Case{23, false}, Case{1, false},
                         Case{12, false}, Case{0, true}, Case{23.999, true}}) {
        EXPECT_EQ(f.map.InRangeX(c.ra), c.in) << "ra " << c.ra;
    }
    // The record carries the same limits.
    EXPECT_EQ(f.map.currentView().RA1, 1.0);
    EXPECT_EQ(f.map.currentView().RA2, 23.0);
    EXPECT_EQ(f.map.currentView().Dec1, 10.0);
    EXPECT_EQ(f.map.currentView().Dec2, -10.0);
}

TEST(MapGeometry, UnwrappedBoundsAreInclusive)
{
    const MapGeometry g = MapGeometry::fromLimits(10, 8, 20, -20, 400, 200);
    EXPECT_FALSE(g.WrapsZeroHour);
    EXPECT_TRUE(g.InRangeX(10));
    EXPECT_TRUE(g.InRangeX(8));
    EXPECT_TRUE(g.InRangeX(9));
    EXPECT_FALSE(g.InRangeX(10.0001));
    EXPECT_FALSE(g.InRangeX(7.9999));
    EXPECT_TRUE(g.InRangeY(20));
    EXPECT_TRUE(g.InRangeY(-20));
    EXPECT_FALSE(g.InRangeY(20.0001));
    EXPECT_TRUE(g.InRangeXY(9, 0));
    EXPECT_FALSE(g.InRangeXY(9, 30));
    EXPECT_FALSE(g.InRangeXY(11, 0));
}

TEST(MapGeometry, OnlyAnExact24HourSpanHoldsEveryRA)
{
    const MapGeometry full = MapGeometry::fromLimits(23.99999, 0, 90, -90, 480, 240);
    // 23.999995 falls in the sliver between the left edge at 23.99999 and 24 h, so the nearly full
    // map leaves it out.
    EXPECT_FALSE(full.InRangeX(23.999995));
    EXPECT_TRUE(full.InRangeX(23.99999));
    const MapGeometry all = MapGeometry::fromLimits(24, 0, 90, -90, 480, 240);
    EXPECT_EQ(all.RASpan, 24.0);
    EXPECT_TRUE(all.InRangeX(23.999995));
    // Even -3, which is no normal RA, passes, so an exact 24 h span accepts a value without
    // comparing it with the edges.
    EXPECT_TRUE(all.InRangeX(-3));
}

TEST(MapGeometry, ConversionsFoldAboutTheTopAndLeftEdges)
{
    const MapGeometry g = MapGeometry::fromLimits(10, 6, 60, 20, 400, 200);
    // At 5 pixels per degree, Dec 70 and Dec 50 both lie 10 degrees from the top edge at 60 and
    // both give pixel 50. A pixel alone therefore can't show that a position is outside the view;
    // the range tests must decide that.
    EXPECT_NEAR(g.Dec2Pix(70), g.Dec2Pix(50), kTol);
    EXPECT_NEAR(g.Dec2Pix(70), 10 * g.PixelsPerDegree, kTol);
    EXPECT_NEAR(g.RA2Pix(11), g.RA2Pix(9), kTol);
    EXPECT_FALSE(g.InRangeX(11));
    EXPECT_FALSE(g.InRangeY(70));
}

TEST(MapGeometry, PixelsBeyondTheEdgesAreNotClamped)
{
    const MapGeometry g = MapGeometry::fromLimits(4, 0, 30, -30, 400, 200);
    // The scale is 100 pixels per hour, so pixel 410 lies 0.1 h beyond the right edge at 0 h and
    // comes back wrapped as 23.9 h. Dec has no wrap: 30 pixels below the bottom is 9 degrees more,
    // giving -39.
    const double ra = g.Pix2RA(410);
    EXPECT_GT(ra, 23.5);
    EXPECT_LT(ra, 24.0);
    EXPECT_NEAR(ra, 24.0 - 10.0 / g.PixelsPerHour, kTol);
    EXPECT_NEAR(g.Pix2Dec(230), -30.0 - 30.0 / g.PixelsPerDegree, kTol);
    EXPECT_LT(g.Pix2Dec(230), g.DecBottom);
}

TEST(MapGeometry, RoundTripsInsideTheView)
{
    for (const auto &g :
         {MapGeometry::fromLimits(10, 6, 60, 20, 400, 200),
          MapGeometry::fromLimits(1, 22, 45, -45, 640, 300), MapGeometry::fullMap(1920, 1080)}) {
        // The right edge is left out of the RA loop, while the Dec loop runs to the bottom edge
        // inclusive. Steps of 37.5 and 12.25 also try fractional pixels.
        for (double x = 0; x < g.widthPx; x += 37.5) {
            const double ra = g.Pix2RA(x);
            // x = 0 is exempt because it maps to the left limit, which a wrapped view counts as
            // out of range.
            EXPECT_TRUE(g.InRangeX(ra) || x == 0) << "x " << x;
            EXPECT_NEAR(g.RA2Pix(ra), x, 1e-7) << "x " << x << " ra " << ra;
        }
        for (double y = 0; y <= g.heightPx; y += 12.25)
            EXPECT_NEAR(g.Dec2Pix(g.Pix2Dec(y)), y, 1e-7) << "y " << y;
    }
}

TEST(MapGeometry, DecLimitsMayComeBottomFirst)
{
    MapFixture f;
    // The limits are put in order before they are stored, so both the geometry and the view record
    // hold the top first.
    f.map.ZoomTo(8, 6, -20, 30);
    EXPECT_EQ(f.map.geometry().DecTop, 30.0);
    EXPECT_EQ(f.map.geometry().DecBottom, -20.0);
    EXPECT_EQ(f.map.currentView().Dec1, 30.0);
    EXPECT_EQ(f.map.currentView().Dec2, -20.0);
    EXPECT_NEAR(f.map.geometry().DecSpan, 50.0, kTol);
}

TEST(MapGeometry, ZoomMenusFollowTheSpans)
{
    MapFixture f;
    f.map.ZoomTo(23.99999, 0, 90, -90);
    EXPECT_FALSE(f.map.controls().MnuZoomOutEnabled);
    EXPECT_TRUE(f.map.controls().mnuZoomHereEnabled);

    f.map.ZoomTo(12.01, 12.0, 10, -10);
    // 12.01 - 12.0 is not exactly 0.01 in binary, hence the slightly larger bound.
    EXPECT_LE(f.map.geometry().RASpan, 0.0100001);
    EXPECT_FALSE(f.map.controls().mnuZoomHereEnabled);
    EXPECT_TRUE(f.map.controls().MnuZoomOutEnabled);

    // A middle-sized view must switch both menus on again, so the flags have to be set at each
    // zoom and not just cleared.
    f.map.ZoomTo(14, 10, 10, -10);
    EXPECT_TRUE(f.map.controls().mnuZoomHereEnabled);
    EXPECT_TRUE(f.map.controls().MnuZoomOutEnabled);
}

TEST(MapGeometry, FreeFunctionsMatchTheMembers)
{
    // A wrapped geometry is used, and the results must be exactly equal, without tolerance.
    const MapGeometry g = MapGeometry::fromLimits(1, 22, 45, -45, 640, 300);
    EXPECT_EQ(FormMain::Pix2RA(g, 123), g.Pix2RA(123));
    EXPECT_EQ(FormMain::Pix2Dec(g, 77), g.Pix2Dec(77));
    EXPECT_EQ(FormMain::RA2Pix(g, 23.2), g.RA2Pix(23.2));
    EXPECT_EQ(FormMain::Dec2Pix(g, 12), g.Dec2Pix(12));
    EXPECT_EQ(FormMain::InRangeX(g, 12), g.InRangeX(12));
    EXPECT_EQ(FormMain::InRangeY(g, 50), g.InRangeY(50));
    EXPECT_EQ(FormMain::InRangeXY(g, 0.5, 0), g.InRangeXY(0.5, 0));
}

TEST(MapGeometry, ClosingWindowIgnoresZoomTo)
{
    MapFixture f;
    f.map.ZoomTo(12, 10, 30, -30);
    f.map.Unloading = true;
    // These limits would normally be refused with a message. The unchanged status shows that a
    // closing window returns before the size check; the valid zoom below shows that it doesn't
    // move the view either.
    f.map.ZoomTo(5, 5, 1, 1);
    EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("0 Radio Objects."));
    f.map.ZoomTo(20, 18, 30, -30);
    EXPECT_EQ(f.map.geometry().RALeft, 12.0);
}

} // namespace
