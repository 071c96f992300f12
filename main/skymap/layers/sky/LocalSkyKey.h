// What a curve fixed on the local sky (the azimuth and elevation grids, the horizon)
// depends on once it is drawn: the place, the sidereal time and the projection. Layers
// keep the dots they made under such a key and set them again while it holds, so a
// redraw of an unchanged view converts nothing. In real time the sidereal time moves
// every second: the dots are made afresh then, from hour angles kept for the latitude
// (LocalSkyPoints), so only the RA is worked out again. Keys are compared value by
// value (a value that is not a number never matches, so it is never kept).
#pragma once

#include "skymap/MapGeometry.h"
#include "skymap/MapLayer.h"
#include "skymap/MapView.h"

#include "astro/ModuleHorizel.h"

#include <cmath>
#include <vector>

namespace SkyMap {

struct LocalSkyKey
{
    double latitude = 0.0;
    double longitude = 0.0;
    double lmst = 0.0;
    MapGeometry geo;

    bool operator==(const LocalSkyKey &) const = default;

    // The current view's place and sidereal time, with the projection being drawn.
    static LocalSkyKey of(const MapPaintContext &ctx)
    {
        const ViewRecord &view = ctx.map.currentView();
        return LocalSkyKey{view.Latitude, view.Longitude, view.LMST, ctx.geo};
    }
};


// An alt/az point of a local-sky curve, degrees.
struct AltAzPoint
{
    double alt;
    double az;
    bool operator==(const AltAzPoint &) const = default;
};

// The points of a local-sky curve kept as hour angle and Dec, which depend on the
// latitude only: when the sidereal time moves on, only the RA is worked out again.
// forEach gives every point's RA/Dec exactly as ModuleHorizel::ConvertALTAZRADEC gives
// it (0 h, 0 degrees where that leaves its outputs alone).
class LocalSkyPoints
{
public:
    template<typename Visit>
    void forEach(double latitude, double lmst, const std::vector<AltAzPoint> &altAz, Visit &&visit)
    {
        if (!m_have || !(m_latitude == latitude) || m_altAz != altAz) {
            m_have = false;
            m_points.clear();
            m_points.reserve(altAz.size());
            for (const AltAzPoint &p : altAz) {
                Point q;
                q.ok = ModuleHorizel::AltAzToHourAngle(latitude, p.alt, p.az, q.hourAngle, q.dec);
                m_points.push_back(q);
            }
            m_altAz = altAz;
            m_latitude = latitude;
            m_have = true;
        }
        const bool timeOk = std::isfinite(lmst);
        for (const Point &q : m_points) {
            if (timeOk && q.ok)
                visit(ModuleHorizel::RAOfHourAngle(lmst, q.hourAngle), q.dec);
            else
                visit(0.0, 0.0);
        }
    }

private:
    struct Point
    {
        double hourAngle = 0.0;
        double dec = 0.0;
        bool ok = false;
    };
    bool m_have = false;
    double m_latitude = 0.0;
    std::vector<AltAzPoint> m_altAz;
    std::vector<Point> m_points;
};

} // namespace SkyMap
