// The imported ephemeris track on the main map: a circle at every point inside the
// view, consecutive visible points joined by lines, and date labels every
// EphemerisLabelInterval days counted from the first point.
#pragma once

#include "skymap/layers/sky/SkyLayer.h"

namespace SkyMap {

// Points 1..last of EphemerisTrack. A point after one that was not drawn starts with a
// dot, not a line across the gap; a segment whose shorter way round the sky crosses the
// map's RA edge is drawn out at one edge and in at the other. A point whose time has come
// for a label moves the label clock even when it lies outside the view (its label is then
// not printed).
class EphemerisLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;
};

} // namespace SkyMap
