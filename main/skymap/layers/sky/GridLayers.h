// The coordinate grids of the main map: the RA/Dec grid with its labels, and the
// azimuth, elevation and galactic grids. The last three are curves on the RA/Dec map
// and are drawn as rows of single points, one conversion per point, so that no curve
// has to be split where it leaves the map or crosses 0 h: a point outside the view is
// simply not set.
#pragma once

#include "skymap/layers/sky/LocalSkyKey.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "skymap/layers/sky/SkyLayer.h"

#include <optional>
#include <vector>

namespace SkyMap {

// RA lines every hour between the view's declination limits and Dec lines every 10
// degrees from +80 to -80 across the whole picture, in GridColor. Hour lines are
// labelled "HHh" at even hours, or at every hour when the RA span is at most 12 h;
// Dec lines "DD deg." at multiples of 20, or all when the Dec span is at most 90.
// Leaves the text colour at GridColor.
class RADecGridLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;
};

// The dots and labels of a local-sky grid as last made, under the key they were made for.
struct LocalGridDots
{
    struct Label
    {
        QPointF pos;
        int value;
    };
    std::optional<LocalSkyKey> key;
    DotList dots;
    std::vector<Label> labels; // in the order they are printed
    LocalSkyPoints points;     // the grid's points for the latitude last drawn
};

// Azimuth lines every 10 degrees from the zenith down to the horizon, one point per
// degree of altitude, labelled with the azimuth where they meet the horizon.
class AZGridLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;

private:
    LocalGridDots m_kept;
};

// Elevation circles at 10..80 degrees, one point per degree of azimuth, each labelled
// on the south and the north meridian. No horizon circle (that is the horizon layer).
class ELGridLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;

private:
    LocalGridDots m_kept;
};

// Galactic meridians every 10 degrees of longitude and parallels every 10 degrees of
// latitude (poles included), points 0.2 degrees apart, in GalacticEquatorColor.
class GalacticGridLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;

private:
    // What the rows of the points depend on: a recentred or panned view keeps them.
    struct DecProjection
    {
        double top;
        double bottom;
        double pixelsPerDegree;
        bool operator==(const DecProjection &) const = default;
    };
    // The grid is fixed on the sky: its dots change only with the projection.
    std::optional<MapGeometry> m_keptFor;
    DotList m_dots;
    // A point of the grid inside the view's declinations, with its pixel row.
    struct RowedPoint
    {
        double ra;
        int row;
    };
    // The points with a finite RA inside the view's declinations and their pixel rows,
    // for the declination part of the projection they were worked out for; in order of
    // RA, so that the tests of the columns' loop go the same way for long runs.
    std::optional<DecProjection> m_rowsFor;
    std::vector<RowedPoint> m_rowed;
};

} // namespace SkyMap
