// The main map's projection: a plain equirectangular RA/Dec map stretched over
// a picture, right ascension increasing to the LEFT, declination upwards.
//
// MapGeometry is a value: the view rectangle, its spans, the two pixel scales,
// the wrap flag and the picture size. It knows nothing of widgets, so a layer,
// a test or the picture-saving command can project onto any QPaintDevice.
//
// Units: RA in hours, Dec in degrees, pixel coordinates as floating values with
// x = 0 at the left edge and y = 0 at the top edge.
//
// The conversions and range tests run for every point of every layer on every
// redraw: they are inline arithmetic on the cached fields, with no allocation.
#pragma once

#include <QPointF>

#include <cmath>

namespace SkyMap {

struct MapGeometry
{
    double RALeft = 23.99999;     // RA at the left edge (x = 0), hours
    double RARight = 0.0;         // RA at the right edge, hours
    double DecTop = 90.0;         // Dec at the top edge (y = 0): always the larger limit
    double DecBottom = -90.0;     // Dec at the bottom edge
    double RASpan = 23.99999;     // RALeft - RARight, or RALeft + 24 - RARight when wrapping
    double DecSpan = 180.0;       // DecTop - DecBottom
    double PixelsPerHour = 1.0;   // picture width / RASpan
    double PixelsPerDegree = 1.0; // picture height / DecSpan
    bool WrapsZeroHour = false;   // the view crosses 0 h (RALeft < RARight)
    int widthPx = 1;              // picture size the scales were taken from
    int heightPx = 1;

    // Field by field: what is kept for one projection serves only an equal one.
    bool operator==(const MapGeometry &) const = default;

    // Smallest region the map accepts: narrower or lower ones are refused.
    static constexpr double kMinRASpanHours = 0.005;
    static constexpr double kMinDecSpanDeg = 0.002;
    // The full-map RA width: just under 24 h, so that the left and right edges differ.
    static constexpr double kFullRASpan = 23.99999;

    // RA of pixel column x, brought once into 0..24.
    double Pix2RA(double x) const
    {
        double r = RALeft - x / PixelsPerHour;
        if (r > 24.0)
            r -= 24.0;
        if (r < 0.0)
            r += 24.0;
        return r;
    }

    // Dec of pixel row y; not clamped (below the bottom edge gives a Dec below DecBottom).
    double Pix2Dec(double y) const { return DecTop - y / PixelsPerDegree; }

    // Pixel column of an RA. A distance from the left edge: an RA just beyond the
    // left edge of an unwrapped view folds back inside, so callers that may pass a
    // position outside the view test InRangeX first.
    double RA2Pix(double ra) const
    {
        if (WrapsZeroHour && ra > RALeft)
            return (24.0 - ra + RALeft) * PixelsPerHour;
        return std::abs(RALeft - ra) * PixelsPerHour;
    }

    // Pixel row of a Dec; folds about the top edge like RA2Pix does about the left.
    double Dec2Pix(double dec) const { return std::abs(DecTop - dec) * PixelsPerDegree; }

    // Only a span of exactly 24 h holds every RA; a wrapped view has strict bounds,
    // an unwrapped one inclusive bounds.
    bool InRangeX(double ra) const
    {
        if (RASpan == 24.0)
            return true;
        if (WrapsZeroHour)
            return ra < RALeft || ra > RARight;
        return RARight <= ra && ra <= RALeft;
    }

    bool InRangeY(double dec) const { return DecBottom <= dec && dec <= DecTop; }

    bool InRangeXY(double ra, double dec) const
    {
        const bool x = InRangeX(ra);
        const bool y = InRangeY(dec);
        return x && y;
    }

    // Convenience for layers: the pixel position of (ra, dec).
    QPointF toScreen(double ra, double dec) const { return {RA2Pix(ra), Dec2Pix(dec)}; }

    // The menu item "Zoom Out" is enabled exactly when this holds.
    bool zoomOutEnabled() const { return RASpan < 23.99 && DecSpan < 179.99; }
    // The menu item "Zoom In" is enabled exactly when this holds.
    bool zoomInEnabled() const { return RASpan > 0.01 && DecSpan >= 0.01; }

    // RA span of a left/right pair of limits: ra1 + (24 - ra2) across 0 h, else ra1 - ra2.
    static double raSpanOf(double ra1, double ra2)
    {
        return ra1 < ra2 ? ra1 + (24.0 - ra2) : ra1 - ra2;
    }

    // True when the map refuses the region ("Region to small."): equal limits, or
    // a span below 0.005 h in RA or 0.002 degrees in Dec.
    static bool regionRefused(double ra1, double ra2, double dec1, double dec2)
    {
        return ra1 == ra2 || dec1 == dec2 || raSpanOf(ra1, ra2) < kMinRASpanHours ||
               std::abs(dec1 - dec2) < kMinDecSpanDeg;
    }

    // The geometry of a region on a picture of widthPx x heightPx pixels. ra1 is the
    // left edge, ra2 the right; dec1 and dec2 in either order. Limits are not
    // clamped to 0..24 h or -90..90 degrees and not tested for refusal.
    static MapGeometry fromLimits(double ra1, double ra2, double dec1, double dec2, int widthPx,
                                  int heightPx)
    {
        MapGeometry g;
        g.widthPx = widthPx;
        g.heightPx = heightPx;
        g.RALeft = ra1;
        g.RARight = ra2;
        g.WrapsZeroHour = ra1 < ra2;
        g.RASpan = raSpanOf(ra1, ra2);
        g.DecSpan = std::abs(dec1 - dec2);
        g.PixelsPerDegree = heightPx / g.DecSpan;
        g.PixelsPerHour = widthPx / g.RASpan;
        g.DecTop = dec1 > dec2 ? dec1 : dec2;
        g.DecBottom = dec1 > dec2 ? dec2 : dec1;
        return g;
    }

    // The whole sky: 23.99999 h .. 0 h, +90 .. -90, not wrapping.
    static MapGeometry fullMap(int widthPx, int heightPx)
    {
        MapGeometry g;
        g.widthPx = widthPx;
        g.heightPx = heightPx;
        g.PixelsPerDegree = heightPx / 180.0;
        g.PixelsPerHour = widthPx / kFullRASpan;
        return g;
    }
};

} // namespace SkyMap

// The projection under the names the rest of the program knows it by, for code
// that holds a geometry rather than the map.
namespace FormMain {

inline double Pix2RA(const SkyMap::MapGeometry &g, double x)
{
    return g.Pix2RA(x);
}
inline double Pix2Dec(const SkyMap::MapGeometry &g, double y)
{
    return g.Pix2Dec(y);
}
inline double RA2Pix(const SkyMap::MapGeometry &g, double ra)
{
    return g.RA2Pix(ra);
}
inline double Dec2Pix(const SkyMap::MapGeometry &g, double dec)
{
    return g.Dec2Pix(dec);
}
inline bool InRangeX(const SkyMap::MapGeometry &g, double ra)
{
    return g.InRangeX(ra);
}
inline bool InRangeY(const SkyMap::MapGeometry &g, double dec)
{
    return g.InRangeY(dec);
}
inline bool InRangeXY(const SkyMap::MapGeometry &g, double ra, double dec)
{
    return g.InRangeXY(ra, dec);
}

} // namespace FormMain
