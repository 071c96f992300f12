/*
 * Turns altitude and azimuth into points on the unit disc and works out the dome picture's size,
 * its corner in the map picture and the discs of its sky gradient. The functions keep no state;
 * each result depends on the arguments alone.
 */
#include "skymap/layers/dome/DomeProjection.h"
#include "text/CheckedNumber.h"

#include <algorithm>
#include <cmath>

namespace SkyMap {

namespace {
// pi / 180 with pi = 3.14159265358979, as the dome has always used it.
constexpr double kDomeDegToRad = 0.017453292519943278;
} // namespace

QPointF domePolar(double altDeg, double azDeg)
{
    const double r = 1.0 - altDeg / 90.0;
    double t = azDeg + 90.0;
    while (t > 360.0)
        t -= 360.0;
    t *= kDomeDegToRad;
    return {r * std::cos(t), r * std::sin(t)};
}

bool SkyMap_AzAlt2Polar(double thisalt, double thisaz, double &thisx, double &thisy)
{
    // Negated so that an altitude that is not a number is refused as well.
    if (!(thisalt > 0.0))
        return false;
    const QPointF p = domePolar(thisalt, thisaz);
    thisx = p.x();
    thisy = p.y();
    return true;
}

QSize domeSize(bool enlarged, int pic1OuterHeightPx)
{
    if (enlarged)
        return {pic1OuterHeightPx, pic1OuterHeightPx};
    return {kDomeWidthPx, kDomeHeightPx};
}

std::optional<QPoint> domeCorner(int position, bool enlarged, QSize pic1Inner, QSize dome)
{
    const int right = pic1Inner.width() - dome.width();
    const int bottom = enlarged ? 0 : pic1Inner.height() - dome.height();
    switch (position) {
    case 0:
        return QPoint(0, 0);
    case 1:
        return QPoint(right, 0);
    case 2:
        return QPoint(right, bottom);
    case 3:
        return QPoint(0, bottom);
    default:
        return std::nullopt;
    }
}

std::vector<GradientDisc> skyGradientDiscs(double sunAltitudeDeg)
{
    double b = std::nearbyint(sunAltitudeDeg);
    // Also catches a value that is not a number, which would pass a plain b < 1.0 test unnoticed.
    if (!(b >= 1.0))
        b = 1.0;
    const int rg = ToInteger<int>(std::min(b, 255.0));
    std::vector<GradientDisc> discs;
    for (double r = 1.0; r >= 0.1; r -= 0.02) {
        // From b = 9 on even the innermost disc reaches 255 (255 x 0.12 x 9 = 275), so the
        // gradient becomes one flat colour.
        const double blue = std::min(255.0, std::nearbyint(255.0 * r * b));
        discs.push_back({r, QColor(rg, rg, ToInteger<int>(blue))});
    }
    return discs;
}

} // namespace SkyMap
