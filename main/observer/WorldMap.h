#pragma once
// The observer window's world map: plate carree, 0.5625 degrees per pixel, north up,
// the top-left pixel at latitude 90 and longitude 180 (640 by 320 pixels cover the
// globe, Greenwich at x = 320). The picture is a picture of the Earth with the same
// edges (Observer/WorldMap.jpg, made at build time from a satellite mosaic) with a
// latitude/longitude grid drawn over it at run time.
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

// Observer/WorldMap.jpg in the program folder: the picture of the Earth under the grid.
QString earthPicturePath();

// A plate carree picture of the whole Earth (any size, 2:1, west edge at 180 W, north
// edge at 90 N) scaled to kWidth by kHeight by area averaging; a null image for a null
// source.
QImage scaledEarth(const QImage &source);

// The map picture, kWidth by kHeight: `earth` (scaled when it has another size; the sea
// colour when it is null) with a grid every 15 degrees, the equator, the tropics, the
// polar circles and the Greenwich meridian, with labels, drawn over it.
QImage picture(const QImage &earth);

// picture() of the program folder's earth picture; a missing or unreadable file leaves
// the grid on the sea colour, so the window still works.
QImage picture();

} // namespace WorldMap
