// What a curve fixed on the local sky (the azimuth and elevation grids, the horizon)
// depends on once it is drawn: the place, the sidereal time and the projection. Layers
// keep the dots they made under such a key and set them again while it holds, so a
// redraw of an unchanged view converts nothing; in real time the sidereal time moves
// every second and the dots are made afresh. Compared value by value (a value that is
// not a number never matches, so it is never kept).
#pragma once

#include "skymap/MapGeometry.h"
#include "skymap/MapLayer.h"
#include "skymap/MapView.h"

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

} // namespace SkyMap
