// The ephemeris track: circles, lines only between consecutive visible points, date
// labels every interval counted from the first point, and the label patterns.
#include "SkyLayersTestSupport.h"

#include "astro/DateTimeValue.h"

#include <gtest/gtest.h>

using namespace SkyTest;

namespace {

constexpr QRgb kTrack = 0xFFFFFF00u;         // Windows 65535, the default yellow
constexpr qint32 kLabelWindows = 0x00FF00FF; // magenta text
constexpr QRgb kLabel = 0xFFFF00FFu;

const double kDay1 = DateTimeValue::fromParts(2023, 3, 15, 6, 0, 0);

// Ten daily points along Dec 0 from RA 11.7 h westwards, 0.3 h apart; points 4 and 5
// lie at Dec 50, outside the view.
QVector<EphemerisPoint> tenDays()
{
    QVector<EphemerisPoint> track{EphemerisPoint{}};
    for (int i = 1; i <= 10; ++i)
        track.push_back({kDay1 + (i - 1), 12.0 - 0.3 * i, (i == 4 || i == 5) ? 50.0 : 0.0});
    return track;
}

struct TrackFixture : SkyFixture
{
    TrackFixture() : SkyFixture(1600, 480)
    {
        map.display.ShowEphem = true;
        sky->ForeColor = kLabelWindows;
        sky->EphemerisTrack = tenDays();
    }
    void draw() { map.ZoomTo(12.0, 8.7, 20, -20); }
    QPointF at(int i) const
    {
        const EphemerisPoint &p = sky->EphemerisTrack.at(i);
        return geo().toScreen(p.RA, p.Dec);
    }
    QString labelOf(int i) const
    {
        return QLatin1Char(' ') + SkyMap::formatDatePattern(sky->EphemerisTrack.at(i).DateTime,
                                                            QStringLiteral("MM/DD/YYYY"));
    }
};

TEST(LayersEphemeris, CirclesAndLinesBetweenConsecutiveVisiblePoints)
{
    TrackFixture f;
    f.sky->EphemerisLabelInterval = 0;
    f.draw();
    const QImage &img = f.pic2();
    for (int i : {1, 2, 3, 6, 7, 8, 9, 10}) {
        EXPECT_TRUE(colourNear(img, f.at(i) + QPointF(0, 4), kTrack, 1)) << "circle of point " << i;
        EXPECT_TRUE(colourNear(img, f.at(i), kTrack, 0)) << "centre of point " << i;
    }
    for (int i : {1, 2, 6, 7, 8, 9})
        EXPECT_TRUE(colourNear(img, (f.at(i) + f.at(i + 1)) / 2, kTrack, 0))
            << "line " << i << "-" << i + 1;
    // No line across the gap: points 3 and 6 are not joined.
    EXPECT_FALSE(colourNear(img, (f.at(3) + f.at(6)) / 2, kTrack, 2));
    EXPECT_EQ(countColour(img, kLabel), 0) << "interval 0 prints no label";
}

TEST(LayersEphemeris, LabelsEveryIntervalFromTheFirstPointAlsoAcrossHiddenPoints)
{
    TrackFixture f;
    f.sky->EphemerisLabelInterval = 2;
    f.sky->EphemerisLabelFormat = QStringLiteral("MM/DD/YYYY");
    f.draw();
    const QImage &img = f.pic2();
    // Labels fall on days 1, 3, 5, 7, 9; day 5 is hidden and prints none, yet the next
    // label still falls two days after it.
    for (int i : {1, 3, 7, 9})
        EXPECT_TRUE(textDrawn(img, f.at(i), f.labelOf(i), kLabel))
            << "label of point " << i << " " << f.labelOf(i).toStdString();
    for (int i : {2, 6, 8, 10})
        EXPECT_EQ(countColour(img, textBox(img, f.at(i), f.labelOf(i)), kLabel), 0)
            << "no label at point " << i;
    EXPECT_EQ(f.labelOf(1), QStringLiteral(" 03/15/2023"));
}

TEST(LayersEphemeris, PointSizeBelowOneDrawsRadiusOne)
{
    SkyFixture f(960, 480);
    f.map.display.ShowEphem = true;
    f.sky->EphemerisPointSize = 0;
    f.sky->EphemerisLabelInterval = 0;
    f.sky->EphemerisTrack = {EphemerisPoint{}, EphemerisPoint{kDay1, 12.0, 0.0}};
    f.map.ZoomTo(13, 11, 10, -10);
    const QPointF c = f.geo().toScreen(12.0, 0.0);
    const QImage &img = f.pic2();
    EXPECT_TRUE(colourNear(img, c + QPointF(1, 0), kTrack, 0));
    EXPECT_TRUE(colourNear(img, c + QPointF(0, -1), kTrack, 0));
    EXPECT_EQ(countColour(
                  img, QRect(SkyMap::pixelIndex(c.x()) - 6, SkyMap::pixelIndex(c.y()) - 6, 13, 13),
                  kTrack),
              countColour(img, kTrack))
        << "nothing beyond a few pixels";
    EXPECT_LE(countColour(img, kTrack), 13);
}

TEST(LayersEphemeris, FilledCircles)
{
    for (const bool fill : {false, true}) {
        SkyFixture f(960, 480);
        f.map.display.ShowEphem = true;
        f.sky->EphemerisFill = fill;
        f.sky->EphemerisPointSize = 8;
        f.sky->EphemerisColor = 0x000000FF;
        f.sky->EphemerisLabelInterval = 0;
        f.sky->EphemerisTrack = {EphemerisPoint{}, EphemerisPoint{kDay1, 12.0, 0.0}};
        f.map.ZoomTo(13, 11, 10, -10);
        const QPointF c = f.geo().toScreen(12.0, 0.0);
        EXPECT_EQ(colourNear(f.pic2(), c + QPointF(4, 3), 0xFFFF0000u, 0), fill) << "fill " << fill;
        EXPECT_TRUE(colourNear(f.pic2(), c + QPointF(8, 0), 0xFFFF0000u, 1)) << "fill " << fill;
    }
}

// A segment whose shorter way round the sky crosses the map's RA edge leaves the map at
// one edge and comes in at the other; nothing is drawn across the map. The same track in
// a view where that way lies inside is one line.
TEST(LayersEphemeris, ASegmentOverTheRAEdgeIsNotDrawnAcrossTheMap)
{
    SkyFixture f(960, 480);
    f.map.display.ShowEphem = true;
    f.sky->EphemerisLabelInterval = 0;
    f.sky->EphemerisTrack = {EphemerisPoint{}, EphemerisPoint{kDay1, 12.0, 0.0},
                             EphemerisPoint{kDay1 + 1, 13.0, 0.0}};
    // Nearly the whole sky with its left edge at 12.5 h: 12 h stands near the left edge,
    // 13 h near the right one.
    f.map.ZoomTo(12.5, 12.6, 10, -10);
    const QImage &img = f.pic2();
    const QPointF a = f.geo().toScreen(12.0, 0.0);
    const QPointF b = f.geo().toScreen(13.0, 0.0);
    ASSERT_LT(a.x(), 30.0);
    ASSERT_GT(b.x(), 930.0);
    const int y = SkyMap::pixelIndex(a.y());
    EXPECT_EQ(countColour(img, QRect(40, y - 1, 880, 3), kTrack), 0) << "a line across the map";
    EXPECT_TRUE(colourNear(img, QPointF(2, a.y()), kTrack, 0)) << "out at the left edge";
    EXPECT_TRUE(colourNear(img, QPointF(957, b.y()), kTrack, 0)) << "in at the right edge";

    SkyFixture inside(960, 480);
    inside.map.display.ShowEphem = true;
    inside.sky->EphemerisLabelInterval = 0;
    inside.sky->EphemerisTrack = f.sky->EphemerisTrack;
    inside.map.ZoomTo(14, 11, 10, -10);
    const QPointF c = inside.geo().toScreen(12.5, 0.0);
    EXPECT_TRUE(colourNear(inside.pic2(), c, kTrack, 0)) << "one line between the points";
}

TEST(LayersEphemeris, EmptyTrackOrSwitchedOffDrawsNothing)
{
    SkyFixture f;
    f.map.display.ShowEphem = true;
    f.map.ZoomTo(23.99999, 0, 90, -90);
    EXPECT_EQ(countColour(f.pic2(), kTrack), 0);

    TrackFixture g;
    g.map.display.ShowEphem = false;
    g.draw();
    EXPECT_EQ(countColour(g.pic2(), kTrack), 0);
}

TEST(LayersDatePattern, FieldsOfTheLabelPatterns)
{
    const double t = DateTimeValue::fromParts(2023, 3, 5, 13, 7, 9);
    struct Case
    {
        const char *pattern;
        const char *want;
    };
    for (const Case c :
         {Case{"MM/DD/YYYY", "03/05/2023"}, Case{"DD/MM/YYYY", "05/03/2023"},
          Case{"MM/DD/YY", "03/05/23"}, Case{"MM/DD", "03/05"}, Case{"MM/YY", "03/23"},
          Case{"MM/DD/YY HH:nn", "03/05/23 13:07"}, Case{"YY", "23"}, Case{"YYYY", "2023"},
          Case{"DD", "05"}, Case{"MM", "03"}, Case{"HH:nn", "13:07"}, Case{"HH:nn:ss", "13:07:09"},
          Case{"yyyy-mm-dd", "2023-03-05"}, Case{"", ""}, Case{"Day DD", "Day 05"}})
        EXPECT_EQ(SkyMap::formatDatePattern(t, QString::fromLatin1(c.pattern)),
                  QString::fromLatin1(c.want))
            << c.pattern;
}

} // namespace
