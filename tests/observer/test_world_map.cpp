// The world map's pointer mapping and its picture.
#include "observer/WorldMap.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct MapCase
{
    double x, y;
    double lat, lngWest;
};

TEST(WorldMap, PointerPositionsFollowThePlateCarree)
{
    const MapCase cases[] = {
        {0, 0, 90.0, 180.0},      // top-left corner
        {320, 160, 0.0, 0.0},     // Greenwich on the equator
        {400, 0, 90.0, 315.0},    // 45 degrees east is held as 315 west
        {160, 320, -90.0, 90.0},  // bottom edge, 90 west
        {640, 100, 33.75, 180.0}, // the right edge meets the left at the date line
    };
    for (const MapCase &c : cases) {
        const auto p = WorldMap::positionAt(c.x, c.y);
        ASSERT_TRUE(p) << c.x << "," << c.y;
        EXPECT_NEAR(p->latitude, c.lat, 1e-9) << "x=" << c.x << " y=" << c.y;
        EXPECT_NEAR(p->longitudeWest, c.lngWest, 1e-9) << "x=" << c.x << " y=" << c.y;
    }
    // Just short of the date line on the east side: 180 - 639 x 0.5625 = -179.4375,
    // held as 180.5625 west.
    EXPECT_NEAR(WorldMap::positionAt(639, 0)->longitudeWest, 180.5625, 1e-9);
}

TEST(WorldMap, BelowTheMapGivesNothing)
{
    EXPECT_FALSE(WorldMap::positionAt(100, 321));
    EXPECT_TRUE(WorldMap::positionAt(100, 320));
}

TEST(WorldMap, PositionTextInBothDisplays)
{
    const WorldMap::Position p{38.5, 79.75};
    EXPECT_EQ(WorldMap::positionText(p, true),
              QStringLiteral("Lat: 38:30:00.0   Lng:79:45:00.0 W"));
    EXPECT_EQ(WorldMap::positionText(p, false),
              QStringLiteral("Lat: 38:30:00.0   Lng:280:15:00.0 E"));
}

TEST(WorldMap, PictureDrawsTheGridOverTheEarth)
{
    QImage earth(640, 320, QImage::Format_RGB32);
    earth.fill(QColor(20, 60, 20));
    const QImage map = WorldMap::picture(earth);
    EXPECT_EQ(map.size(), QSize(640, 320));
    // Away from the lines the earth shows unchanged; the Greenwich meridian and the
    // equator are lighter, yet the earth still shows through them.
    EXPECT_EQ(map.pixelColor(10, 10), QColor(20, 60, 20));
    for (const QPoint at : {QPoint(320, 40), QPoint(40, 160)}) {
        const QColor line = map.pixelColor(at);
        EXPECT_GT(line.lightness(), QColor(20, 60, 20).lightness()) << at.x() << "," << at.y();
        EXPECT_GT(line.green(), line.red()) << at.x() << "," << at.y();
    }
}

TEST(WorldMap, EarthOfAnotherSizeIsScaledAndNoEarthLeavesTheSea)
{
    QImage earth(2048, 1024, QImage::Format_RGB32);
    earth.fill(QColor(200, 150, 90));
    const QImage scaled = WorldMap::picture(earth);
    EXPECT_EQ(scaled.size(), QSize(640, 320));
    EXPECT_EQ(scaled.pixelColor(10, 10), QColor(200, 150, 90));
    const QImage sea = WorldMap::picture(QImage());
    EXPECT_EQ(sea.size(), QSize(640, 320));
    EXPECT_EQ(sea.pixelColor(10, 10), QColor(24, 54, 96));
}

} // namespace
