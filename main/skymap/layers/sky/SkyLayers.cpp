/*
 * Fills a map's layer slots with the sky layers and ties them together through one shared state:
 * what one layer leaves there, such as a body's position or the text colour, another can read. The
 * same state feeds a hook on the map that rebuilds the beam outline. The outline is built once
 * before the state is returned, so it exists from the start.
 */
#include "skymap/layers/sky/SkyLayers.h"

#include "skymap/MapView.h"
#include "skymap/layers/sky/BeamLayers.h"
#include "skymap/layers/sky/EphemerisLayer.h"
#include "skymap/layers/sky/GridLayers.h"
#include "skymap/layers/sky/SkyLineLayers.h"
#include "skymap/layers/sky/SolarSystemLayers.h"

#include <utility>

namespace SkyMap {

std::shared_ptr<SkyLayerState> installSkyLayers(MapView &map, std::shared_ptr<SkyLayerState> state)
{
    // Every layer below must get the same object, so a null argument is replaced before the first
    // one is made.
    if (!state)
        state = std::make_shared<SkyLayerState>();

    map.setLayer(LayerSlot::DrawGrid, std::make_shared<RADecGridLayer>(state));
    map.setLayer(LayerSlot::DrawMeridian, std::make_shared<MeridianLayer>(state));
    map.setLayer(LayerSlot::DrawHorizon, std::make_shared<HorizonLayer>(state));
    map.setLayer(LayerSlot::DrawEcliptic, std::make_shared<EclipticLayer>(state));
    map.setLayer(LayerSlot::DrawELGrid, std::make_shared<ELGridLayer>(state));
    map.setLayer(LayerSlot::DrawAZGrid, std::make_shared<AZGridLayer>(state));
    map.setLayer(LayerSlot::DrawGalacticGrid, std::make_shared<GalacticGridLayer>(state));
    map.setLayer(LayerSlot::DrawGalacticEquator, std::make_shared<GalacticEquatorLayer>(state));
    map.setLayer(LayerSlot::DrawMoon, std::make_shared<MoonLayer>(state));
    map.setLayer(LayerSlot::DrawJupiter, std::make_shared<JupiterLayer>(state));
    map.setLayer(LayerSlot::DrawSun, std::make_shared<SunLayer>(state));
    map.setLayer(LayerSlot::DrawEphem, std::make_shared<EphemerisLayer>(state));
    map.setLayer(LayerSlot::DrawPlanet, std::make_shared<PlanetLayer>(state));
    map.setLayer(LayerSlot::DrawConstellations, std::make_shared<ConstellationLayer>(state));
    map.setLayer(LayerSlot::DrawTrackingLines, std::make_shared<TrackingLinesLayer>(state));
    map.setLayer(LayerSlot::DrawBeamCenter, std::make_shared<BeamCenterLayer>(state));
    map.setLayer(LayerSlot::DrawBeam, std::make_shared<BeamLayer>(state));

    // The map outlives the hook it holds; the state is kept alive by the layers.
    std::weak_ptr<SkyLayerState> weak = state;
    map.CalcBeamEdge = [&map, weak] {
        // Held weakly, so the hook does not prolong the state's life; once the last owner is gone,
        // lock() gives null and the call does nothing.
        if (const auto s = weak.lock())
            calcBeamEdge(map, *s);
    };
    calcBeamEdge(map, *state);
    return state;
}

} // namespace SkyMap
