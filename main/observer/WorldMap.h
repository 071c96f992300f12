#pragma once
// The observer window's world map: plate carree, 0.5625 degrees per pixel, north up,
// the top-left pixel at latitude 90 and longitude 180 (640 by 320 pixels cover the
// globe, Greenwich at x = 320). The picture is a latitude/longitude grid drawn at run
// time; no coastline data is shipped with the program.
#include <QImage>
#include <QString>

#include <optional>

namespace WorldMap {

inline constexpr double kDegreesPerPixel = 0.5625;
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 320;

struct Position
{
    double latitude = 0.0;      // degrees, north positive
    double longitudeWest = 0.0; // degrees west-positive, 0..360
};

// The map position under the pointer at (x, y) pixels of the window; nullopt below the
// map (latitude under -90).
std::optional<Position> positionAt(double x, double y);

// LBLLatLng's text for a pointer position: "Lat: " ... "   Lng:" ... " W" in west
// display, the east longitude and " E" otherwise.
QString positionText(const Position &p, bool displayWest);

// The map picture, kWidth by kHeight: sea colour, a grid every 15 degrees, the
// equator, the tropics, the polar circles and the Greenwich meridian, with labels.
QImage picture();

} // namespace WorldMap
