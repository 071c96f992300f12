// The sky lines of the main map: the local meridian, the ecliptic, the galactic
// equator, the horizon (flat with the observer's dip, or the horizon profile) and the
// constellation figures. Curves are rows of single points, one conversion per point;
// constellation segments are straight lines, filtered so that none is drawn the long
// way across the map.
#pragma once

#include "skymap/layers/sky/LocalSkyKey.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "skymap/layers/sky/SkyLayer.h"

#include <QPointF>

#include <array>
#include <optional>
#include <vector>

namespace SkyMap {

// Altitude of the flat horizon, degrees: the geometric dip for an observer
// `elevationM` metres above a sphere of 6372.8 km, or 0 at sea level and below.
// 100 m gives about -0.32, 1000 m about -1.01.
double flatHorizonAltitude(double elevationM);

// True when a constellation segment between two RAs (hours) is drawn on `geo`: its RA
// separation as drawn must stay close to the true one (t > 0.8 s), which drops
// segments that would cross the map edge or the 0 h seam, and segments of equal RA.
// Both ends must already be inside the view.
bool constellationSegmentDrawn(const MapGeometry &geo, double ra1, double ra2);

// One vertical line at the view's sidereal time, between its declination limits.
class MeridianLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;
};

// 720 points of the ecliptic (every half degree of longitude) for the working view's
// date, through the astronomy library's ecliptic-to-equator conversion. The points of
// the last date drawn are kept: the map redraws the same date many times.
class EclipticLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;

private:
    bool m_haveDate = false;
    double m_dayNumber = 0.0;
    std::vector<QPointF> m_raDec; // x: RA in hours, y: Dec in degrees
};

// 361 points of galactic latitude 0, one per degree of galactic longitude.
class GalacticEquatorLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;
};

// 361 horizon points 2 pixels wide, one per degree of azimuth (360 closes the curve
// on 0): the profile's altitude while the profile is chosen and loaded, else the flat
// horizon lowered by the observer's dip.
class HorizonLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;

private:
    // The dots as last made, for the place, time, projection and altitudes they were
    // made from.
    std::optional<LocalSkyKey> m_key;
    std::array<double, 361> m_altitudes{};
    DotList m_dots{2};
    std::vector<AltAzPoint> m_altAz;
    LocalSkyPoints m_points;
};

// Each segment 1..last whose two stars are both inside the view and that passes
// constellationSegmentDrawn: a line in ConstellationColor and the two stars as white
// 2-pixel points.
class ConstellationLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;
};

} // namespace SkyMap
