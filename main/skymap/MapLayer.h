// One layer of the main map: a class that draws onto a QPainter through the
// projection. The full redraw (MapView::DrawStuff) lists the slots below in one
// function, in order, and that order is the z-order; it tests each slot's guard
// (the view's layer flags, the window's display flags) and calls the layer
// plugged into the slot. An empty slot is simply not drawn, so layers can be
// added one by one:
//
//     map.setLayer(SkyMap::LayerSlot::DrawStars, std::make_unique<StarLayer>(stars));
//     map.setLayer(u"DrawStars", ...);   // the same, by the slot's name
//
// A layer leaves the painter as it found it (save/restore), so the next layer
// starts with a transparent fill and a 1-pixel pen. A layer that cannot draw (a
// missing catalogue, a damaged file) reports through MapView::setStatusText
// and returns; an exception that escapes a layer ends the redraw cleanly (the
// busy flag and the clock are given back) and is shown in the status line.
#pragma once

#include <QStringView>

#include <optional>

class QPainter;

namespace SkyMap {

class MapView;
struct MapGeometry;

// Where a slot's drawing goes: the buffer (pic2, kept between redraws) or the
// screen picture (Pic1, overwritten by the next copy of the buffer).
enum class PaintTarget { Buffer, Screen };

// The slots of the main map, in drawing order. Everything up to and including
// DrawTrackingLines goes into the buffer; DrawBeamCenter and DrawBeam go onto
// the screen picture after the buffer was copied there (and into the buffer
// when a picture of the map is saved).
enum class LayerSlot : int {
    DrawGrid,            // RA/Dec grid                 guard: view ShowGrid
    DrawStars,           // stars                       guard: view ShowStars
    DrawMeridian,        // meridian                    guard: view ShowMeridian
    DrawHorizon,         // horizon                     guard: view ShowHorizon
    DrawEcliptic,        // ecliptic                    guard: view ShowEcliptic
    DrawELGrid,          // elevation grid              guard: window ShowELGrid
    DrawAZGrid,          // azimuth grid                guard: window ShowAZGrid
    DrawGalacticGrid,    // galactic grid               guard: window ShowGalGrid
    DrawGalacticEquator, // galactic equator            guard: view ShowGalacticEquator
    DrawMoon,            // Moon                        guard: view ShowMoon
    DrawJupiter,         // Jupiter (picture layer)     guard: view ShowJupiter
    DrawSun,             // Sun                         guard: view ShowSun
    DrawPulsars,         // pulsars                     always called; tests ShowPulsars itself
    DrawEphem,       // ephemeris track             guard: window ShowEphem (check of mnuShowEphem)
    DrawSources,     // radio sources               guard: view ShowSource
    DrawObjectLabel, // labels, once per label      guard: window ShowLabels
    DrawPlanet,      // planets, once per code      guard: window ShowMercury .. ShowPluto
    DrawConstellations, // constellation lines         guard: window ShowConstellations
    DrawTrackingLines,  // marker on the tracked object guard: window TrackingOn
    DrawBeamCenter,     // beam centre cross (screen)  guard: view ShowBeam and MarkBeamCenter
    DrawBeam,           // beam outline (screen)       guard: view ShowBeam
    Count
};

inline constexpr int kLayerSlotCount = static_cast<int>(LayerSlot::Count);

// The slot's name as used above ("DrawStars"); nullptr for Count.
const char *layerSlotName(LayerSlot slot);
// The slot of a name, exact case; nullopt for an unknown name.
std::optional<LayerSlot> layerSlotFromName(QStringView name);

// What a layer gets for one call.
struct MapPaintContext
{
    QPainter &painter;      // onto `target`, in the picture's pixels
    const MapGeometry &geo; // the projection of the view being drawn
    MapView &map;           // the map's state: views, beam, flags, RadioObjectCount
    PaintTarget target = PaintTarget::Buffer;
    // DrawPlanet: the planet code (0 Mercury .. 7 Pluto, never 3);
    // DrawObjectLabel: the label index (1 .. last); -1 otherwise.
    int item = -1;
    // DrawBeam: the sidereal time (hours) to draw the outline for.
    double lmst = 0.0;
};

class MapLayer
{
public:
    virtual ~MapLayer() = default;
    virtual void draw(MapPaintContext &ctx) = 0;
    // DrawObjectLabel only: label ctx.item is disabled but still holds an
    // active-label control; give it back (the redraw then zeroes the slot number).
    virtual void release(MapPaintContext &ctx) { (void)ctx; }
};

// The dome view seen from the main map's redraw cycle (the dome itself is drawn
// elsewhere). Plugged in with MapView::setDome.
class MapDome
{
public:
    virtual ~MapDome() = default;
    // Redraw the whole dome view (the refresh of the main map does this while
    // the dome view is switched on).
    virtual void updateSkymap(MapView &map) = 0;
    // Put the clean dome picture back and draw the beam on it afresh when
    // `showBeam` (the beam overlay does this while the dome view is visible).
    virtual void redrawBeam(MapView &map, bool showBeam) = 0;
};

} // namespace SkyMap
