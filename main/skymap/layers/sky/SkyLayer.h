// Base of the sky layers: a map layer that reads and publishes through the window's
// SkyLayerState.
#pragma once

#include "skymap/MapLayer.h"
#include "skymap/layers/sky/SkyLayerState.h"

#include <memory>
#include <utility>

namespace SkyMap {

class SkyLayer : public MapLayer
{
public:
    explicit SkyLayer(std::shared_ptr<SkyLayerState> state) : m_state(std::move(state)) {}

protected:
    SkyLayerState &state() const { return *m_state; }

private:
    std::shared_ptr<SkyLayerState> m_state;
};

} // namespace SkyMap
