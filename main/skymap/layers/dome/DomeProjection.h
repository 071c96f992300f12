// The dome view's frame and projection: a polar azimuth/elevation projection of the
// sky above the observer onto the unit disc, zenith at the centre, horizon on the rim,
// north at the top, east at the left, south at the bottom and west at the right (the
// sky seen looking up).
//
// Dome coordinates run from -1 at the left to +1 at the right and from +1 at the top to
// -1 at the bottom; one unit of radius is 90 degrees of altitude. On a picture of
// W x H pixels the dome point (x, y) is the pixel ((x + 1) W / 2, (1 - y) H / 2); a
// radius is taken along the horizontal scale (r W / 2 pixels), so circles stay round.
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <optional>
#include <vector>

namespace SkyMap {

// The normal dome: 334 pixels wide and 333 high.
inline constexpr int kDomeWidthPx = 334;
inline constexpr int kDomeHeightPx = 333;

// FormMain.SkyMap_AzAlt2Polar: altitude and azimuth (degrees) to the dome point. An
// altitude of 0 or less gives no point: the function returns false and leaves x and y
// as they are. r = 1 - altitude / 90; the angle is the azimuth + 90 degrees (less 360
// while above 360); x = r cos, y = r sin. Azimuth 0 lands at (0, r), 90 at (-r, 0), 180
// at (0, -r), 270 at (r, 0).
bool SkyMap_AzAlt2Polar(double thisalt, double thisaz, double &thisx, double &thisy);

// The same formula without the altitude test (the colour-reference background and the
// horizon profile also place points at or below the horizon).
QPointF domePolar(double altDeg, double azDeg);

// A dome picture's pixel frame.
struct DomeFrame
{
    int W = kDomeWidthPx;
    int H = kDomeHeightPx;

    QPointF toPixel(double x, double y) const { return {(x + 1.0) * W / 2.0, (1.0 - y) * H / 2.0}; }
    QPointF toPixel(QPointF p) const { return toPixel(p.x(), p.y()); }
    QPointF centre() const { return {W / 2.0, H / 2.0}; }
    double radiusPx(double r) const { return r * W / 2.0; }
};

// FormMain.SizeDome: a normal dome is 334 x 333 pixels; an enlarged one is a square as
// high as the map picture's outer height.
QSize domeSize(bool enlarged, int pic1OuterHeightPx);

// FormMain.PositionDomeView: the top-left corner of the dome in the map picture for
// corner `position` (0 left top, 1 right top, 2 right bottom, 3 left bottom). The
// bottom corners are at the top edge while the dome is enlarged. Any other position
// gives nullopt: the dome stays where it is.
std::optional<QPoint> domeCorner(int position, bool enlarged, QSize pic1Inner, QSize dome);

// One disc of the sky gradient, drawn filled (outline and fill in its colour).
struct GradientDisc
{
    double radius = 0.0; // dome units
    QColor color;
};

// The sky gradient for the Sun at `sunAltitudeDeg`: b = the altitude rounded (halves to
// even), at least 1; discs of radius 1.00, 0.98, ... 0.12 (the step added in double
// precision while the radius is at least 0.1), each RGB(b, b, min(255, round(255 r b))),
// largest first.
std::vector<GradientDisc> skyGradientDiscs(double sunAltitudeDeg);

} // namespace SkyMap
