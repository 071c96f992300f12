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

TEST(WorldMap, PictureCoversTheGlobeWithGreenwichInTheMiddle)
{
    const QImage map = WorldMap::picture();
    EXPECT_EQ(map.size(), QSize(640, 320));
    // The Greenwich meridian and the equator are drawn brighter than the sea.
    const QColor sea = map.pixelColor(10, 10);
    EXPECT_GT(map.pixelColor(320, 40).lightness(), sea.lightness());
    EXPECT_GT(map.pixelColor(40, 160).lightness(), sea.lightness());
}

} // namespace
