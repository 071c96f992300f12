// Plugs every sky layer of this folder into its slot of a map: the coordinate grids,
// the sky lines, the Sun, Moon and planets, the ephemeris track, the tracking marker
// and the beam. The window keeps the returned state current and reads what the layers
// publish there (positions, BeamDecMin/Max).
#pragma once

#include "skymap/layers/sky/SkyLayerState.h"

#include <memory>

namespace SkyMap {

class MapView;

// Installs the layers on `map`, sharing `state` (a new one when null, which is
// returned). Also makes the state the owner of the beam outline: MapView::CalcBeamEdge
// rebuilds it from the map's beam centre and the state's widths, and it is built once
// here.
std::shared_ptr<SkyLayerState> installSkyLayers(MapView &map,
                                                std::shared_ptr<SkyLayerState> state = nullptr);

} // namespace SkyMap
