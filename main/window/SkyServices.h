#pragma once
// The sky map and the catalogues of one main window on the map and catalogue libraries.
//
// Who owns what: the window's settings (MainWindowState::settings) own every option
// (colours, layer switches, beam centre and widths, centring modes, pulsar switch) and
// the window owns the beam's RA/Dec, the tracked object and its flags; the map owns the
// view records, the projection, the pictures, the selected point and the marker; the
// catalogue tables are the catalogue service's. The map takes the window's values over
// when an operation on it starts (pushWindowState) and gives back what the operation
// changed of them (the centring modes, the beam centre) when it ends; the map's
// controls reach the window's controls as they change. Nothing else copies them.
#include "window/WindowServices.h"

#include "astro/HorizonProfile.h"
#include "catalog/HorizonLoader.h"
#include "catalog/PulsarCatalog.h"
#include "catalog/SourceCatalog.h"
#include "catalog/StarCatalog.h"
#include "info/PointerReadouts.h"
#include "labels/LabelLayer.h"
#include "skymap/MapView.h"
#include "skymap/layers/catalog/CatalogLayers.h"
#include "skymap/layers/dome/BackgroundDomeInstall.h"
#include "skymap/layers/sky/SkyLayerState.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace Horizel {

class FormMainCore;
class WindowDialogs;
class WindowFind;

// The program's one horizon profile, shared by every main window.
HorizonProfile &programHorizonProfile();

// The catalogue tables of one main window: loaded by its catalogue service, drawn by the
// layers of its map.
struct WindowCatalogs
{
    WindowCatalogs() : horizon(programHorizonProfile()) {}
    Catalog::StarCatalog stars;
    Catalog::SourceCatalog sources;
    Catalog::PulsarCatalog pulsars;
    Catalog::HorizonLoader horizon;
};

class SkyMapService : public MapService
{
public:
    SkyMapService(FormMainCore &core, std::shared_ptr<WindowCatalogs> catalogs);
    ~SkyMapService() override;

    SkyMap::MapView &mapView() { return m_map; }
    SkyMap::SkyLayerState &skyLayers() { return *m_sky; }
    SkyMap::CatalogLayerState &catalogLayers() { return *m_catalogLayers; }
    SkyMap::BackgroundPicture &background() { return *m_backgroundAndDome->background; }
    SkyMap::DomeView &dome() { return *m_backgroundAndDome->dome; }
    // The labels of the map and the dome (the active-label controls plug in here).
    Labels::LabelLayer &labels() { return *m_labels; }
    // The display dialogs and tool commands of the window, on this map.
    WindowDialogs &dialogs();

    // Runs `fn` as one operation on the map (the map takes the window's values over
    // first and gives back what it changed of them afterwards).
    void runOnMap(const std::function<void(SkyMap::MapView &)> &fn);
    // The same for the beam command, which also changes the beam's centre, widths and
    // switches; they go back into the settings.
    void runBeamCommand(const std::function<void(SkyMap::MapView &, SkyMap::SkyLayerState &)> &fn);

    QWidget *createMapWidget(QWidget *parent) override;
    ViewSet &views() override { return m_map.viewSet(); }
    void setPictureSize(int widthPx, int heightPx) override
    {
        m_map.setPictureSize(widthPx, heightPx);
    }
    bool BusyDrawing() const override { return m_map.BusyDrawing; }
    void RefreshView(const std::optional<MapLimits> &limits = std::nullopt) override;
    void ResetView(int noRedraw) override;
    void SetViewtoRADEC(double raHours, double decDeg) override;
    void SetViewtoMeridian() override;
    void SetViewtoBeam() override;
    void RedrawAntennas() override;
    std::optional<double> pointerRA() const override;
    bool pointerMissesBeam() const override { return m_readoutPoint && m_readoutMissesBeam; }
    bool pointMarked() const override { return m_map.MarkerDrawn; }
    void showPointReadouts() override;
    std::optional<QPointF> pointerRADec() const override;
    void SkyMap_UpdateSkymap() override;
    void SkyMap_PlotBeam() override;
    void ScrollLeft() override;
    void ScrollRight() override;
    void ScrollUp() override;
    void ScrollDown() override;
    void SizeDome() override;
    void PositionDomeView() override;
    void CalcBeamEdge() override;
    void mnuBeamCharacteristics_Click() override;
    void ZoomTo(const MapLimits &limits) override;
    bool LoadBackground(const QString &path) override;
    void LoadBackgroundColors() override;
    void setMapBackColor(qint32 color) override;
    std::optional<float> TemperatureMapValue(int column, int row) const override;

    void ZoomIn50() override;
    void ZoomOut() override;
    void cmdUndo_Click() override;
    void Unload() override;
    void holdRedraws(bool held) override { m_map.holdRedraws(held); }
    void optionsChanged() override;

    bool SetFixedTime() override;
    bool SetRealTime(bool reopenInfo) override;
    bool mnuRealTime_Click() override;
    bool cmdTime_Click() override;
    void cmdUpdateSkyTime_Click() override;
    void setDTPickValue(double value) override;
    void DTPick_KeyDown(int qtKey) override;
    void clockTickViewTime() override;
    bool followSharedState() override;

    std::optional<QPointF> lastSunPosition() const override;
    std::optional<QPointF> lastMoonPosition() const override;
    void markerTick() override { m_map.markerTick(); }

    QImage mapPicture(bool withBeam, double lmstHours) override;
    QImage domePicture() override;
    QWidget *createDomeWidget(QWidget *pic1) override;

    void Pic1_MouseDown(double x, double y, int button) override;
    void Pic1_MouseMove(double x, double y, int buttons) override;
    void Pic1_MouseUp(double x, double y, int button) override;
    // The pointer on the dome view, at a dome point (x right, y up, horizon radius 1).
    void PicSkyMap_MouseMove(double x, double y) override;
    std::optional<QPointF> pointerSkyPoint() const override
    {
        return QPointF(PointerRA, PointerDec);
    }
    std::optional<QPointF> mapArrowPoint() const override { return QPointF(MapArrowX, MapArrowY); }

    // The sky point under the pointer (RA hours, Dec degrees), from the last move on
    // the map or the dome view.
    double PointerRA = 0.0;
    double PointerDec = 0.0;
    // Where the arrow for the dome pointer's sky point goes on the map (pixels); kept
    // after the arrow is gone.
    double MapArrowX = 0.0;
    double MapArrowY = 0.0;
    // The rubber band of a left-button drag, as the map's mouse handling keeps it.
    bool MapButtonDown = false;
    double ZoomStartX = 0.0;
    double ZoomStartY = 0.0;
    double ZoomEndX = 0.0;
    double ZoomEndY = 0.0;
    bool ZoomBoxShown() const { return m_map.overlayShown(SkyMap::MapView::Overlay::ZoomBox); }
    bool MapArrowShown() const { return m_map.overlayShown(SkyMap::MapView::Overlay::MapArrow); }
    bool DomeArrowShown() const;
    // What the pointer readouts read of the window now.
    Info::ReadoutContext readoutContext() const;

private:
    // Every operation on the map runs inside one: the map takes the window's values over
    // at the start of the outermost one and gives back what it changed at its end.
    class Operation
    {
    public:
        explicit Operation(SkyMapService &service);
        ~Operation();
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;

    private:
        SkyMapService &m_service;
    };

    void pushWindowState();
    void pullMapState();
    void onMapControlsChanged();
    void pulsarLayerOff();
    void setPointerCursor(QWidget *widget, bool crosshair);
    void showReadouts(const Info::PointerReadouts &r);
    // The texts of showReadouts, leaving the labels' visibility alone.
    void writeReadouts(const Info::PointerReadouts &r);
    // The readouts of a point the map has just marked.
    void showMarkedPoint(double raHours, double decDeg);

    FormMainCore &m_core;
    std::shared_ptr<WindowCatalogs> m_catalogs;
    SkyMap::MapView m_map;
    std::shared_ptr<SkyMap::SkyLayerState> m_sky;
    std::shared_ptr<SkyMap::CatalogLayerState> m_catalogLayers;
    std::unique_ptr<SkyMap::BackgroundAndDome> m_backgroundAndDome;
    std::shared_ptr<Labels::LabelLayer> m_labels;
    std::unique_ptr<WindowDialogs> m_dialogs;
    // The map's controls as last passed on to the window.
    SkyMap::MapControls m_seen;
    int m_operationDepth = 0;
    // RA (hours) of the point the readouts were last written for, and whether that
    // point's beam transit read "Never"; unset until readouts were first written.
    std::optional<double> m_readoutPoint;
    double m_readoutDec = 0.0;
    bool m_readoutMissesBeam = false;

    QPointer<QWidget> m_pic1;
    QPointer<QWidget> m_domeWidget;
};

class SkyCatalogService : public CatalogService
{
public:
    SkyCatalogService(FormMainCore &core, std::shared_ptr<WindowCatalogs> catalogs);

    WindowCatalogs &catalogs() { return *m_catalogs; }

    void LoadStars() override;
    void LoadConstellations() override;
    void LoadSources(const QString &path) override;
    void LoadPulsars(const QString &path) override;
    void LoadHorizonFile(const QString &path) override;
    void GetBeamSources() override;
    bool SourceFileChanged() const override;
    void clearSourceFileChanged() override;
    QString Sourcefile() const override;
    bool SaveSrcCatAs(const QString &path) override;
    void mnuFindObject_Click() override;
    void FindObject(const QString &Oname, bool hidelist) override;
    bool GetTransitList(Catalog::TransitList &list, bool IsBeamTransit) override;
    // The window's object search, beam list and transit list.
    WindowFind &find();
    void mnuSourceFile_Click() override;
    void mnuHorizonFile_Click() override;

private:
    FormMainCore &m_core;
    std::shared_ptr<WindowCatalogs> m_catalogs;
    std::shared_ptr<WindowFind> m_find;
};

// The services of a main window with the sky map, the catalogues, the background
// picture and the dome view, the observer and the telescope definition; the other
// subsystems stay pending.
WindowServices skyWindowServices(FormMainCore &core);

} // namespace Horizel
