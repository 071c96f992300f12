// The Sun, the Moon, Jupiter and the other planets on the main map, placed for the
// date of the view, and the object-selection command that switches them.
#pragma once

#include "skymap/layers/sky/SkyLayer.h"

#include <QtGlobal>

#include <array>
#include <optional>

namespace SkyMap {

class MapView;

// Radius in pixels of the Sun's disc: a quarter degree across when zoomed in, never
// below 8 pixels.
double sunRadiusPx(double pixelsPerDegree);

// Planet positions (PlanetRADEC from 0 h, 0 degrees, codes 0..7) kept by date: the
// series are long, and a redraw for the same date (the clock held, a zoom, a layer
// switched) needs the same positions again. A date that is not a number never matches.
class KeptPlanetPositions
{
public:
    void positionOf(double utDateTime, int code, double &raHours, double &decDeg);

private:
    struct Entry
    {
        bool have = false;
        double date = 0.0;
        double ra = 0.0;
        double dec = 0.0;
    };
    std::array<Entry, 8> m_entries{};
};

// The Sun for the current view's date: a yellow disc outlined in magenta when its
// centre lies inside the view. Publishes TaskSunRA/Dec and (from the same series)
// MoonRA/Dec and TaskMoonRA/Dec whether or not it is drawn.
class SunLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;
};

// The Moon's picture for the current view's date; publishes MoonRA/Dec and
// TaskMoonRA/Dec.
class MoonLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;
};

// Jupiter's picture for the current view's date while the window's ShowJupiter is set;
// publishes TaskJupRA/Dec.
class JupiterLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;

private:
    KeptPlanetPositions m_kept;
};

// Where a planet's dot and name go on a map: drawn or not, and the pixel they are set
// at.
struct PlanetPlacement
{
    bool drawn = false;
    int x = 0;
    int y = 0;
};

// The most a planet (code 0..7) can move across the sky in a day, in degrees: twice its
// greatest speed relative to the Earth over its least distance from the Earth (Venus:
// some 66 km/s at 0.255 AU, 8.5 degrees a day; Neptune: 36 km/s at 28.7 AU, 0.04). The
// changes of aberration, nutation and precession are far smaller. Any other code: 0.
double planetMotionBoundDegPerDay(int code);

// The placement of a planet on `geo` for a moment `days` (TT days) away from one at
// which it was at (raHours, decDeg), when a motion of at most `degreesPerDay` over
// that time cannot move it off that placement; nullopt when it might, or for values
// that are not numbers. A box of that motion round the old position holds the new one,
// and when no edge of the view crosses the box and both of its corners fall on the
// same pixel, so does every point inside it.
std::optional<PlanetPlacement> placementNearby(const MapGeometry &geo, double raHours,
                                               double decDeg, double days, double degreesPerDay);

// Planet ctx.item (0..7) for the WORKING view's date: a white 6-pixel point with the
// planet's name printed beside it. A code without a name draws nothing. The clock
// redraws the map for a date a few seconds on, which moves no planet by more than a
// small part of a pixel: its position is worked out again only when it may have moved
// onto another pixel or across an edge of the view (placementNearby).
class PlanetLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;

private:
    // The last position worked out for each code and its TT instant (two-part Julian
    // date).
    struct Known
    {
        bool have = false;
        double jd1 = 0.0;
        double jd2 = 0.0;
        double ra = 0.0;
        double dec = 0.0;
    };
    KeptPlanetPositions m_kept;
    std::array<Known, 8> m_known{};
};

// The object-selection dialog's choice: entry i = 1 shows, any other value hides.
// Indexes 0..7 the planets (3 Jupiter), 10 Sun, 11 Moon, 13 stars, 14 constellations,
// 15 meridian, 16 galactic equator, 17 ecliptic (a view flag only). Sets the window's
// flags, copies them into the current view and refreshes the map.
void PlanetDisplay(MapView &map, SkyLayerState &state, const std::array<qint16, 18> &ShowThese);

} // namespace SkyMap
