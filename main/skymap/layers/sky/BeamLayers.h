// The antenna beam on the main map: its outline (with the declination range it covers),
// the beam-centre cross, the pointer marker on the tracked object, and the beam
// characteristics command.
#pragma once

#include "skymap/layers/sky/SkyLayer.h"

#include "astro/Beam.h"

#include <QString>

#include <array>
#include <functional>

class QPainter;

namespace SkyMap {

class MapView;
struct MapGeometry;

// The beam of `map` as the astronomy core takes it: the map's centre elevation,
// azimuth, RA and Dec with the state's widths.
BeamGeometry beamGeometryOf(const MapView &map, const SkyLayerState &state);

// Rebuilds state.beamEdge from the map's beam centre and the state's widths.
void calcBeamEdge(const MapView &map, SkyLayerState &state);

// The outline: for each of the 360 outline steps, both sides converted to RA/Dec for
// the working view's place and ctx.lmst, each set as a 3-pixel point in the beam colour
// when inside the view. BeamDecMin/BeamDecMax take the range of the first sides, also
// for points outside the view. Unless the immediate task runs (TaskRunState -1) the
// antenna readouts get BeamAlt ("#0.00") and BeamAz ("##0.00"). The one-second clock is
// off while it draws.
class BeamLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;

private:
    // The outline's points as hour angle and Dec, which depend on the latitude and the
    // outline alone: as the clock moves the sidereal time on, only the RA is worked out
    // again, exactly as the full conversion gives it.
    struct Side
    {
        double hourAngle = 0.0;
        double dec = 0.0;
        bool ok = false; // the conversion gives a position (else it leaves RA and Dec alone)
    };
    bool m_haveSides = false;
    double m_sidesLatitude = 0.0;
    std::array<BeamEdgePoint, BeamEdge::kPoints> m_sidesOf{};
    std::array<std::array<Side, 2>, BeamEdge::kPoints> m_sides{};
};

// The cross symbol at the beam centre (map BeamRA, BeamDEC).
class BeamCenterLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;
};

// Moves the pointer marker onto the tracked object (TrackingRA, TrackingDec): takes a
// shown marker away, and marks the object when it lies inside the view.
class TrackingLinesLayer : public SkyLayer
{
public:
    using SkyLayer::SkyLayer;
    void draw(MapPaintContext &ctx) override;
};

// Copies the cross symbol (mask AND, cross OR) centred on (cxRA, cxDec) when that lies
// inside `geo`; true when it was copied.
bool DrawCross(QPainter &painter, const MapGeometry &geo, const StockPictures &pictures,
               double cxRA, double cxDec);

// What the beam dialog edits.
struct BeamDialogValues
{
    double BeamAlt = 0.0;
    double BeamAz = 0.0;
    float NsBw = 0.0f;
    float EwBw = 0.0f;
    bool ShowBeam = false;
    bool MarkBeamCenter = false;
};

// The window's side of the beam characteristics command.
struct BeamCommandHooks
{
    // Shows the beam dialog modally; it changes the values only when confirmed.
    std::function<void(BeamDialogValues &values)> showPlaceBeam;
    // Shows or hides the menu item mnuPlaceBeam.
    std::function<void(bool visible)> setPlaceBeamMenuVisible;
    // The source-list pop-up: its title, whether it is visible, and its refresh with
    // the sources in the beam.
    std::function<QString()> sourceListTitle;
    std::function<bool()> sourceListVisible;
    std::function<void()> GetBeamSources;
};

// "&Beam Characteristics": with the clock and real time held off, the dialog edits the
// beam; the outline is rebuilt, the view's beam flag follows the dialog, the beam centre
// is converted for the current view and the map refreshed; then the clock and real time
// are given back, the widths and centre are stored in the settings, and an open
// beam-source list is refreshed.
void mnuBeamCharacteristics_Click(MapView &map, SkyLayerState &state,
                                  const BeamCommandHooks &hooks);

} // namespace SkyMap
