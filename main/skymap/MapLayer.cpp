/*
 * Translates layer slots to names and back through one shared table, so both directions agree.
 */
#include "skymap/MapLayer.h"

#include <QLatin1String>

#include <array>

namespace SkyMap {

namespace {

// Indexed by LayerSlot value, so the names must keep the enum's order; a forgotten one still
// compiles and leaves a null entry at the end.
constexpr std::array<const char *, kLayerSlotCount> kSlotNames = {
    "DrawGrid",        "DrawStars",  "DrawMeridian",       "DrawHorizon",         "DrawEcliptic",
    "DrawELGrid",      "DrawAZGrid", "DrawGalacticGrid",   "DrawGalacticEquator", "DrawMoon",
    "DrawJupiter",     "DrawSun",    "DrawPulsars",        "DrawEphem",           "DrawSources",
    "DrawObjectLabel", "DrawPlanet", "DrawConstellations", "DrawTrackingLines",   "DrawBeamCenter",
    "DrawBeam"};

} // namespace

const char *layerSlotName(LayerSlot slot)
{
    const int i = static_cast<int>(slot);
    // Count is 21, one past the last index, so it is turned away here.
    if (i < 0 || i >= kLayerSlotCount)
        return nullptr;
    return kSlotNames[static_cast<size_t>(i)];
}

std::optional<LayerSlot> layerSlotFromName(QStringView name)
{
    for (int i = 0; i < kLayerSlotCount; ++i) {
        // The matching index is the slot's value: "DrawMoon" stops at 9.
        if (name == QLatin1String(kSlotNames[static_cast<size_t>(i)]))
            return static_cast<LayerSlot>(i);
    }
    return std::nullopt;
}

} // namespace SkyMap
