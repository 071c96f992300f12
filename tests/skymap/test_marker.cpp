// The animated pointer marker: its four XOR dots, their creeping and edge rules, the
// readouts and the reference label.
#include "SkymapTestSupport.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"

#include <gtest/gtest.h>

#include <set>

using SkymapTest::MapFixture;

namespace {

// Both colours are opaque ARGB, as QImage::pixel returns them. On a black map an XOR dot shows in
// its own colour, and drawing the same dot again restores black.
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kRed = 0xFFFF0000u;

// A black map on a W x H picture with a view drawn and the marker cleared.
struct MarkerFixture : MapFixture
{
    MarkerFixture(int w = 200, int h = 150) : MapFixture(w, h)
    {
        // At the default 200 x 150 pixels this view has 50 pixels per hour and 2.5 per degree. It
        // is drawn before pic1 is refreshed, so the marker tests start from a finished picture.
        map.ZoomTo(14, 10, 30, -30);
        map.refreshPic1();
    }
    // Marks (x, y) as the point commands do.
    void mark(double x, double y) { map.markPoint(x, y); }
    // Reads a fresh screen image at each call, so dots that are not in pic1 are seen too. A
    // position outside the picture returns false, the same as a pixel of another colour.
    bool red(int x, int y) const
    {
        const QImage s = map.screenImage();
        return s.valid(x, y) && s.pixel(x, y) == kRed;
    }
};

// The pixels a dot at (x, y) covers: x-2..x+1 by y-2..y+1.
void expectDot(const QImage &img, int x, int y, QRgb colour)
{
    // Checks the full 4 x 4 square. Pixels off the picture are skipped, so a dot cut by an edge is
    // checked only where it is visible.
    for (int yy = y - 2; yy <= y + 1; ++yy) {
        for (int xx = x - 2; xx <= x + 1; ++xx) {
            if (img.valid(xx, yy)) {
                EXPECT_EQ(img.pixel(xx, yy), colour) << "pixel " << xx << "," << yy;
            }
        }
    }
}

TEST(Marker, FirstDrawingPutsFourDotsFiftyPixelsOut)
{
    MarkerFixture f;
    f.mark(100, 75);
    const SkyMap::MarkerState &m = f.map.marker;
    EXPECT_EQ(m.CentreX, 100);
    EXPECT_EQ(m.CentreY, 75);
    EXPECT_EQ(m.LeftX, 50);
    EXPECT_EQ(m.RightX, 150);
    EXPECT_EQ(m.TopY, 25);
    EXPECT_EQ(m.BottomY, 125);
    EXPECT_TRUE(f.map.MarkerDrawn);
    EXPECT_TRUE(f.map.markerTimerActive());
    // They are in the persistent image.
    const QImage &pic = f.map.pic1();
    expectDot(pic, 50, 75, kRed);
    expectDot(pic, 150, 75, kRed);
    expectDot(pic, 100, 25, kRed);
    expectDot(pic, 100, 125, kRed);
    // The left dot covers x = 48 to 51, so 47 and 52 are its nearest uncovered neighbours. The
    // marked point itself stays free of any dot.
    EXPECT_EQ(pic.pixel(47, 75), kBlack);
    EXPECT_EQ(pic.pixel(52, 75), kBlack);
    EXPECT_EQ(pic.pixel(100, 75), kBlack);
}

TEST(Marker, TicksCreepFivePixelsAndJumpBackEveryTwoSeconds)
{
    MarkerFixture f;
    f.mark(100, 75);
    std::vector<int> lefts;
    std::vector<int> rights;
    // Twenty ticks cover two full rounds, so the jump back to the start is seen twice.
    for (int i = 0; i < 20; ++i) {
        f.map.markerTick();
        lefts.push_back(f.map.marker.LeftX);
        rights.push_back(f.map.marker.RightX);
        // The current dots are on the screen only.
        if (f.map.marker.LeftX != f.map.marker.LeftStartX) {
            // At its start position the dot belongs to pic1, so that case is skipped. At the
            // creeping positions the dot must show on the screen while pic1 stays black there,
            // which lets it move without altering the stored map.
            EXPECT_TRUE(f.red(f.map.marker.LeftX, 75)) << "tick " << i;
            EXPECT_EQ(f.map.pic1().pixel(f.map.marker.LeftX, 75), kBlack) << "tick " << i;
        }
    }
    // Nine steps of 5 take the left dot from 50 to 95. The tenth would reach the centre at 100 and
    // returns to 50 instead. The right dot mirrors this: 150 - 45 = 105 at index 8, then 150
    // again.
    const std::vector<int> wantLeft = {55, 60, 65, 70, 75, 80, 85, 90, 95, 50,
                                       55, 60, 65, 70, 75, 80, 85, 90, 95, 50};
    EXPECT_EQ(lefts, wantLeft);
    EXPECT_EQ(rights[0], 145);
    EXPECT_EQ(rights[8], 105);
    EXPECT_EQ(rights[9], 150);
}

TEST(Marker, LeftDotNearTheEdgeIsDrawnOnlyFromTwoPixelsIn)
{
    MarkerFixture f;
    f.mark(30, 75);
    // 30 - 50 = -20: positions are kept as they come out, even outside the picture, and the dot
    // creeps into view from there.
    EXPECT_EQ(f.map.marker.LeftX, -20);
    std::set<int> drawnAt;
    std::set<int> seen;
    for (int i = 0; i < 10; ++i) {
        f.map.markerTick();
        const int x = f.map.marker.LeftX;
        seen.insert(x);
        // Gathers the positions where the dot is really visible, to compare with all the positions
        // it passed through.
        if (x >= 0 && f.red(x, 75))
            drawnAt.insert(x);
        // The other three dots are on screen at every position.
        EXPECT_TRUE(f.red(f.map.marker.RightX, 75) ||
                    f.map.marker.RightX == f.map.marker.RightStartX)
            << "tick " << i;
        EXPECT_TRUE(f.red(30, f.map.marker.TopY) || f.map.marker.TopY == f.map.marker.TopStartY)
            << "tick " << i;
        EXPECT_TRUE(f.red(30, f.map.marker.BottomY) ||
                    f.map.marker.BottomY == f.map.marker.BottomStartY)
            << "tick " << i;
    }
    EXPECT_EQ(seen, (std::set<int>{-20, -15, -10, -5, 0, 5, 10, 15, 20, 25}));
    // 0 is reached but missing here: a dot there would cover x = -2 to 1 and so cross the left
    // edge. 5 is the first position that is drawn.
    EXPECT_EQ(drawnAt, (std::set<int>{5, 10, 15, 20, 25}));
    // At x = 0 nothing was drawn at all on that row's left edge.
    EXPECT_FALSE(f.red(0, 75));
}

TEST(Marker, AtTheTopLeftCornerOnlyRightAndBottomDotsAppear)
{
    MarkerFixture f;
    f.mark(0, 0);
    for (int i = 0; i < 10; ++i) {
        f.map.markerTick();
        const QImage s = f.map.screenImage();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                if (s.pixel(x, y) == kRed) {
                    // The right dot creeps from x = 50 to 5 and covers x - 2 onwards, so no red
                    // may lie left of 3. Its centre row is y = 0, which leaves rows 0 and 1
                    // visible. The bottom dot is the same with the axes exchanged, while the left
                    // and top dots stay at negative positions.
                    const bool onRightDotRow = y <= 1 && x >= 3;
                    const bool onBottomDotColumn = x <= 1 && y >= 3;
                    EXPECT_TRUE(onRightDotRow || onBottomDotColumn)
                        << "stray red at " << x << "," << y << " tick " << i;
                }
    }
}

TEST(Marker, DotsNearTheRightAndBottomEdgesStayInside)
{
    MarkerFixture f(200, 150);
    f.mark(160, 120);
    // The right dot starts at 210 and the bottom one at 170: outside, not drawn.
    EXPECT_EQ(f.map.pic1().pixel(199, 120), kBlack);
    for (int i = 0; i < 10; ++i) {
        f.map.markerTick();
        const int rx = f.map.marker.RightX;
        const int by = f.map.marker.BottomY;
        // From 210 the right dot passes 205 and 200, so 195 is the first position that reaches
        // this check. The bottom dot starts at 170 and is first checked at 145.
        if (rx != f.map.marker.RightStartX && rx < 200) {
            EXPECT_EQ(f.red(rx, 120), rx < 198) << "right dot at " << rx;
        }
        if (by != f.map.marker.BottomStartY && by < 150) {
            EXPECT_EQ(f.red(160, by), by < 148) << "bottom dot at " << by;
        }
    }
}

TEST(Marker, ClearingTheMarkRemovesDotsAndStopsTheTimer)
{
    MarkerFixture f;
    f.mark(100, 75);
    f.map.markerTick();
    const int x = f.map.marker.LeftX;
    ASSERT_TRUE(f.red(x, 75));
    f.map.MarkPoint = false;
    // Clearing MarkPoint changes nothing on the screen by itself. The next tick sees the flag,
    // removes the creeping dots, stops the timer and resets the label.
    f.map.markerTick();
    EXPECT_FALSE(f.red(x, 75));
    EXPECT_FALSE(f.map.MarkerDrawn);
    EXPECT_FALSE(f.map.markerTimerActive());
    EXPECT_EQ(f.map.controls().LBLREF, QStringLiteral("Reference - Pointer"));
    // The first four dots stay in the map's image until the buffer is copied again.
    EXPECT_TRUE(f.red(50, 75));
    // A new drawing replaces the stored image and with it the four start dots.
    f.map.ZoomTo(14, 10, 30, -30);
    EXPECT_FALSE(f.red(50, 75));
}

TEST(Marker, RemovingWithNothingDrawnOnlyStopsTheTimer)
{
    MarkerFixture f;
    const QImage before = f.map.screenImage();
    f.map.MarkPoint = false;
    // PointHere with MarkPoint cleared takes the removal path. With no dots drawn it must not XOR
    // at the old positions, since that would paint dots instead of erasing them; hence the
    // comparison of the whole screen.
    f.map.PointHere(10, 10);
    EXPECT_FALSE(f.map.markerTimerActive());
    EXPECT_EQ(f.map.controls().LBLREF, QStringLiteral("Reference - Pointer"));
    EXPECT_EQ(f.map.screenImage(), before);
}

TEST(Marker, WhileTrackingTheReferenceLabelIsLeftAlone)
{
    MarkerFixture f;
    f.mark(100, 75);
    ASSERT_EQ(f.map.controls().LBLREF, QStringLiteral("Reference - Selected Point"));
    f.map.TrackingOn = true;
    f.map.MarkPoint = false;
    // This removes the marker as usual, but with TrackingOn set the label must keep its text.
    f.map.markerTick();
    EXPECT_EQ(f.map.controls().LBLREF, QStringLiteral("Reference - Selected Point"));
}

TEST(Marker, ATickIgnoresItsPositionAndKeepsTheSelectedPoint)
{
    MarkerFixture f;
    f.mark(100, 75);
    const double ra = f.map.SelectedRA;
    const double dec = f.map.SelectedDec;
    // While a marker is drawn, PointHere acts as a tick: the given position is ignored, the
    // selection stays and the left dot moves from 50 to 55.
    f.map.PointHere(20, 20);
    EXPECT_EQ(f.map.marker.CentreX, 100);
    EXPECT_EQ(f.map.SelectedRA, ra);
    EXPECT_EQ(f.map.SelectedDec, dec);
    EXPECT_EQ(f.map.marker.LeftX, 55);

    // Moving the marker: the command removes the old one first.
    f.mark(40, 30);
    EXPECT_EQ(f.map.marker.CentreX, 40);
    EXPECT_EQ(f.map.marker.LeftX, -10);
    EXPECT_NE(f.map.SelectedRA, ra);
}

TEST(Marker, CentreRoundsHalvesToEven)
{
    MarkerFixture f;
    // Rounding halves away from zero, as std::round does, would give 31 and 41 here. 31.5 and 41.5
    // go up to 32 and 42 because those are the even neighbours.
    f.mark(30.5, 40.5);
    EXPECT_EQ(f.map.marker.CentreX, 30);
    EXPECT_EQ(f.map.marker.CentreY, 40);
    f.mark(31.5, 41.5);
    EXPECT_EQ(f.map.marker.CentreX, 32);
    EXPECT_EQ(f.map.marker.CentreY, 42);
}

TEST(Marker, ReadoutsOfAPointOnTheMeridian)
{
    MarkerFixture f(240, 120);
    f.map.currentView().LMST = 12;
    f.map.currentView().Latitude = 40;
    f.map.currentView().Longitude = 0;
    // 12 h, +20: transits 70 degrees up, due south.
    f.mark(f.map.RA2Pix(12), f.map.Dec2Pix(20));
    EXPECT_NEAR(f.map.SelectedRA, 12.0, 1e-9);
    EXPECT_NEAR(f.map.SelectedDec, 20.0, 1e-9);
    EXPECT_EQ(f.map.controls().LBLRA, ModuleHorizel::FormatRA(12.0));
    EXPECT_EQ(f.map.controls().LBLDEC, ModuleHorizel::FormatDEC(20.0));
    EXPECT_EQ(f.map.controls().LBLAlt, ModuleHorizel::FormatALT(70.0));
    EXPECT_EQ(f.map.controls().LBLAZ, ModuleHorizel::FormatAZ(180.0));
    EXPECT_EQ(f.map.controls().LBLREF, QStringLiteral("Reference - Selected Point"));

    // North of the zenith the azimuth is 0.
    f.mark(f.map.RA2Pix(12), f.map.Dec2Pix(25));
    double ra = 12;
    double dec = 25;
    double alt = 0;
    double az = 0;
    // Dec 25 is still south of the zenith at latitude 40, so it transits at 90 - (40 - 25) = 75
    // degrees with azimuth 180.
    ModuleHorizel::ConvertALTAZRADEC(40, 0, 12, ra, dec, alt, az, 0);
    EXPECT_NEAR(alt, 75.0, 1e-6);
    EXPECT_NEAR(az, 180.0, 1e-6);
}

TEST(Marker, TimerTickDoesNothingWhileClosing)
{
    MarkerFixture f;
    f.mark(100, 75);
    f.map.Unloading = true;
    f.map.markerTick();
    // 50 is the start position; a tick that ran would have moved the dot to 55.
    EXPECT_EQ(f.map.marker.LeftX, 50);
}

TEST(Marker, ZoomRemovesTheMarker)
{
    MarkerFixture f;
    f.mark(100, 75);
    f.map.ZoomTo(13, 11, 20, -20);
    // Marker positions are pixels, so after a zoom the same pixel would point to another place in
    // the sky. MarkPoint is cleared as well as the dots, so a later tick can't bring the marker
    // back.
    EXPECT_FALSE(f.map.MarkPoint);
    EXPECT_FALSE(f.map.MarkerDrawn);
    EXPECT_FALSE(f.map.markerTimerActive());
}

} // namespace
