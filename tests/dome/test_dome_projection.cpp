// The dome's projection, frame, size, corner and sky gradient.
#include "skymap/layers/dome/DomeProjection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SkyMap;

namespace {

// Checks the geometry behind the dome picture with plain numbers: altitude and azimuth go to a
// unit disc with the zenith at its centre, and from there to pixels, a picture size, a corner
// position and the discs of the sky gradient. The tests share no state, so each one stands alone,
// and a changed sign or scale shows up as a wrong number.
constexpr double kTol = 1e-12;

TEST(DomeProjection, ZenithCardinalsAndRadii)
{
    // The radius is (90 - alt) / 90 and the point is (-r sin az, r cos az), so azimuth 90 falls on
    // the left: alt 30, az 450 gives r = 2/3 and x = -2/3.
    const struct
    {
        double alt, az, x, y;
    } cases[] = {
        {90, 0, 0, 0},          {90, 123, 0, 0},
        {45, 0, 0, 0.5},        {45, 90, -0.5, 0},
        {45, 180, 0, -0.5},     {45, 270, 0.5, 0},
        {1e-9, 0, 0, 1.0},      {60, 360, 0, 1.0 / 3},
        {30, 450, -2.0 / 3, 0}, {30, 315, std::sqrt(0.5) * 2 / 3, std::sqrt(0.5) * 2 / 3},
    };
    for (const auto &c : cases) {
        double x = 99;
        double y = 99;
        ASSERT_TRUE(SkyMap_AzAlt2Polar(c.alt, c.az, x, y)) << c.alt << " " << c.az;
        // The altitude of 1e-9 gives a radius about 1.1e-11 short of 1, which kTol would reject.
        EXPECT_NEAR(x, c.x, 1e-9) << "alt " << c.alt << " az " << c.az << " want x " << c.x;
        EXPECT_NEAR(y, c.y, 1e-9) << "alt " << c.alt << " az " << c.az << " want y " << c.y;
    }
}

TEST(DomeProjection, NothingAtOrBelowTheHorizon)
{
    // NaN compares false with everything, so it is refused only while the check accepts alt > 0
    // instead of rejecting alt <= 0.
    for (const double alt : {0.0, -0.0, -1e-12, -45.0, -90.0, std::nan("")}) {
        double x = 7;
        double y = 8;
        EXPECT_FALSE(SkyMap_AzAlt2Polar(alt, 30.0, x, y)) << alt;
        // A refused point must leave the caller's outputs untouched.
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 8);
    }
}

TEST(DomeProjection, AzimuthsAboveThreeSixtyMatchTheReducedAngle)
{
    for (double az = 0; az <= 90; az += 7.5) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_TRUE(SkyMap_AzAlt2Polar(20, az, x1, y1));
        ASSERT_TRUE(SkyMap_AzAlt2Polar(20, az + 360, x2, y2));
        EXPECT_NEAR(x1, x2, 1e-9) << az;
        EXPECT_NEAR(y1, y2, 1e-9) << az;
    }
}

TEST(DomeProjection, PolarFormulaAlsoPlacesPointsOnAndBelowTheHorizon)
{
    const QPointF rim = domePolar(0, 90);
    EXPECT_NEAR(rim.x(), -1, kTol);
    EXPECT_NEAR(rim.y(), 0, kTol);
    // There is no horizon check here: altitude -9 gives 99 / 90 = 1.1.
    const QPointF below = domePolar(-9, 180);
    EXPECT_NEAR(below.x(), 0, kTol);
    EXPECT_NEAR(below.y(), -1.1, kTol);
}

TEST(DomeFrame, PixelsOfDomePoints)
{
    const DomeFrame f{334, 333};
    EXPECT_EQ(f.toPixel(-1, 1), QPointF(0, 0));
    EXPECT_EQ(f.toPixel(1, -1), QPointF(334, 333));
    EXPECT_EQ(f.toPixel(0, 0), QPointF(167, 166.5));
    // Radii scale with half the width, 0.5 * 334 / 2; the height would give 83.25.
    EXPECT_EQ(f.radiusPx(0.5), 83.5);
}

TEST(DomeSize, NormalAndEnlarged)
{
    EXPECT_EQ(domeSize(false, 700), QSize(334, 333));
    EXPECT_EQ(domeSize(true, 700), QSize(700, 700));
}

TEST(DomeCorner, FourCornersAndTheEnlargedTopEdge)
{
    // The far edges are 1000 - 334 = 666 and 600 - 333 = 267.
    const QSize pic(1000, 600);
    const QSize dome(334, 333);
    const struct
    {
        int pos;
        bool enlarged;
        std::optional<QPoint> want;
    } cases[] = {
        {0, false, QPoint(0, 0)},   {1, false, QPoint(666, 0)}, {2, false, QPoint(666, 267)},
        {3, false, QPoint(0, 267)}, {2, true, QPoint(666, 0)},  {3, true, QPoint(0, 0)},
        {4, false, std::nullopt},   {-1, false, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(domeCorner(c.pos, c.enlarged, pic, dome), c.want) << c.pos << " " << c.enlarged;
}

TEST(DomeSkyGradient, FortyFiveDiscsTintedByTheSun)
{
    const auto low = skyGradientDiscs(1.4);
    ASSERT_EQ(low.size(), 45u);
    EXPECT_NEAR(low.front().radius, 1.0, kTol);
    EXPECT_NEAR(low.back().radius, 0.12, 1e-9);
    EXPECT_EQ(low.front().color, QColor(1, 1, 255));
    EXPECT_EQ(low.back().color, QColor(1, 1, 31));
    // Below the horizon it is the same as just above it.
    EXPECT_EQ(skyGradientDiscs(-30).back().color, QColor(1, 1, 31));
    // 1.5 rounds to 2 (halves to even): the sky is no longer the darkest.
    EXPECT_EQ(skyGradientDiscs(1.5).back().color, QColor(2, 2, 61));

    for (const GradientDisc &d : skyGradientDiscs(45))
        EXPECT_EQ(d.color, QColor(45, 45, 255)) << d.radius;
}

} // namespace
