// The all-sky dome view of one main window: a small azimuth/elevation picture of the
// sky above the observer, shown in a corner of the map picture and redrawn whenever
// the map is (MapView::setDome plugs it into the redraw cycle).
//
// The redraw paints, in this order: the background (a sky gradient tinted by the Sun's
// altitude, or the background picture's colour reference), the AZ/EL grid, the RA/Dec
// grid, the compass letters, constellation lines, stars, radio sources, pulsars, the
// horizon profile and labels; then the ecliptic, Jupiter, the Sun, the Moon and the
// planets. Every position is converted for the working view (Views(0)); only points
// above the horizon are drawn, but for the colour-reference background (altitude 0 or
// more) and the horizon profile. The layer switches and the flux threshold come from
// the current view, the ecliptic and beam switches from Views(0).
//
// PicSkyMap is the visible dome; PicSkyMap2 keeps the last full drawing without the
// beam, so the beam overlay is one copy and at most 720 dots.
#pragma once

#include "skymap/MapLayer.h"
#include "skymap/layers/dome/DomeProjection.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
struct MainSettings;
struct ViewRecord;

namespace SkyMap {

class DomeColorReference;
struct SkyLayerState;
struct CatalogLayerState;
struct StockPictures;

class DomeView : public QObject, public MapDome
{
    Q_OBJECT

public:
    // The dome reads the window's colours, horizon, constellation figures, beam outline
    // and symbols from `sky`, and its tables, colours and pulsar filters from `catalog`
    // (both kept current by the window; a null state draws without what it holds, in
    // the default colours). `reference` is the background's colour table.
    DomeView(std::shared_ptr<DomeColorReference> reference, std::shared_ptr<SkyLayerState> sky,
             std::shared_ptr<CatalogLayerState> catalog, QObject *parent = nullptr);
    ~DomeView() override;

    struct Hooks
    {
        // FormMain.SkyMap_DrawObjectLabels for label `index` (1..last, enabled) of the
        // current view, drawn onto the dome picture through `frame`.
        std::function<void(QPainter &painter, const DomeFrame &frame, MapView &map, int index)>
            drawObjectLabel;
    };
    Hooks hooks;

    // ---- DomeGeometry ----------------------------------------------------------------
    // (ShowDomeView is MapView::ShowDomeView.)
    bool DomeEnlarged = false;
    int DomePosition = 0;
    bool DomeBackground = false;
    bool ShowDomeALTAZ = true;
    bool ShowDomeRADEC = false;
    // The pointer marker drawn on the dome by its mouse handler is on the picture; every
    // redraw clears it.
    bool DomeMarkerDrawn = false;

    // The persisted fields ("DomeBackground", "DomePosition", "ShowDomeRADEC",
    // "ShowDomeALTAZ") from and into the window's settings.
    void loadSettings(const MainSettings &settings);
    void saveSettings(MainSettings &settings) const;

    // ---- Pictures and placement ------------------------------------------------------
    const QImage &PicSkyMap() const { return m_pic; }
    // The arrow that marks the map pointer's sky point, at a dome point (x right, y up),
    // drawn in invert mode over the picture on the screen only; every full redraw of
    // the dome takes it away.
    void setPointerArrow(std::optional<QPointF> domePoint);
    const std::optional<QPointF> &pointerArrow() const { return m_pointerArrow; }
    // What the screen shows: the picture with the arrow over it.
    QImage screenPicture() const;
    const QImage &PicSkyMap2() const { return m_clean; }
    // Top-left corner of the dome in the map picture.
    QPoint position() const { return m_position; }
    // FormMain.SizeDome: sizes both pictures from DomeEnlarged and the map picture.
    void SizeDome(const MapView &map);
    // FormMain.PositionDomeView: moves the dome into the corner DomePosition names.
    void PositionDomeView(const MapView &map);

    // ---- Redraws -------------------------------------------------------------------------
    // FormMain.SkyMap_UpdateSkymap: the full redraw, with the clock off meanwhile.
    void SkyMap_UpdateSkymap(MapView &map);
    // FormMain.SkyMap_PlotBeam: the beam outline straight onto PicSkyMap (never into the
    // clean copy) when Views(0) shows the beam.
    void SkyMap_PlotBeam(MapView &map);
    // MapDome.
    void updateSkymap(MapView &map) override { SkyMap_UpdateSkymap(map); }
    void redrawBeam(MapView &map, bool showBeam) override;

    // ---- Commands of the dome and its pop-up menu ---------------------------------------
    // "Show &Dome View" (also the dome's "X" and "Remove Dome View").
    void mnuShowDomeView_Click(MapView &map);
    void mnuDomeALTAZ_Click(MapView &map);
    void mnuDomeRADEC_Click(MapView &map);
    void mnuDomeBackground_Click(MapView &map);
    // "Left Top", "Right Top", "Right Bottom", "Left Bottom": corner 0..3, no redraw.
    void setDomePosition(int corner, const MapView &map);
    // cmdDomeSize: enlarge or shrink, place and redraw.
    void cmdDomeSize_Click(MapView &map);
    QString cmdDomeSizeCaption() const;
    QString cmdDomeSizeToolTip() const;

    // The Sun's, Moon's and Jupiter's RA (hours) and Dec (degrees) the dome draws, for
    // the current view's date; the Moon as seen from the current view's place.
    struct SolarSystemPositions
    {
        double sunRA = 0.0, sunDec = 0.0;
        double moonRA = 0.0, moonDec = 0.0;
        double jupRA = 0.0, jupDec = 0.0;
    };
    static SolarSystemPositions solarSystemPositions(const ViewRecord &view);

signals:
    // The dome picture changed: repaint it.
    void pictureChanged();
    // The dome's size or corner changed.
    void geometryChanged();
    // The menu checks or the size button's caption changed.
    void stateChanged();

private:
    struct Pass;
    void drawSkyGrid(Pass &pass);
    void drawColorReference(QImage &picture, const ViewRecord &view0) const;
    void drawGradient(Pass &pass);
    void drawALTAZGrid(Pass &pass);
    void drawRADECGrid(Pass &pass);
    void drawCompass(Pass &pass);
    void drawConstellations(Pass &pass);
    void plotStars(Pass &pass);
    void drawSources(Pass &pass);
    void drawPulsars(Pass &pass);
    void drawHorizon(Pass &pass);
    void drawEcliptic(Pass &pass);
    void plotSymbol(Pass &pass, double ra, double dec, const QImage &symbol);
    void plotSun(Pass &pass);
    void drawPlanet(Pass &pass, int code);
    void plotBeam(Pass &pass);
    const StockPictures &pictures() const;

    std::shared_ptr<DomeColorReference> m_reference;
    std::shared_ptr<SkyLayerState> m_sky;
    std::shared_ptr<CatalogLayerState> m_catalog;
    std::unique_ptr<StockPictures> m_ownPictures;
    QImage m_pic;
    QImage m_clean;
    QPoint m_position;
    std::optional<QPointF> m_pointerArrow;
};

} // namespace SkyMap
