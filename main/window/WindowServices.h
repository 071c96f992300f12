#pragma once
// What the main window calls in the other subsystems of the main program: the sky map,
// the catalogues, the object information and watch windows, the telescope client, the
// observer, the settings reader, the news check and the planning tools.
//
// Each subsystem gives the window one object per main window through the
// WindowServicesFactory. Until a subsystem provides its own, the window uses the
// Pending... object of that interface: it does nothing that can be seen, and never
// pretends to have done the work (a loader loads nothing, a redraw draws nothing).
#include "views/ViewRecord.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Catalog {
struct TransitList;
}

namespace Horizel {

class FormMainCore;

// The four limits of a view: RA in hours of the left and right edge, Dec in degrees of
// the top and bottom edge.
struct MapLimits
{
    double RA1 = 0.0;
    double RA2 = 0.0;
    double Dec1 = 0.0;
    double Dec2 = 0.0;
};

// The sky map: drawing of Pic1, its projection, navigation, the view time, the dome
// view, the beam and the selected-point marker. The map owns the window's view records.
class MapService
{
public:
    virtual ~MapService() = default;
    // The map picture Pic1, created inside `parent`; nullptr leaves an empty map area.
    virtual QWidget *createMapWidget(QWidget *parent) = 0;
    // The window's view records (Views, CurrentView, KeepView).
    virtual ViewSet &views() = 0;
    // The size of the map picture Pic1 (and of its buffer) in pixels.
    virtual void setPictureSize(int /*widthPx*/, int /*heightPx*/) {}
    // A redraw runs (shut-down waits for it).
    virtual bool BusyDrawing() const = 0;
    // Redraw of the current view; with limits, they are stored into the current view first.
    virtual void RefreshView(const std::optional<MapLimits> &limits = std::nullopt) = 0;
    // The full map; no drawing when `noRedraw` is 1.
    virtual void ResetView(int noRedraw) = 0;
    virtual void SetViewtoRADEC(double raHours, double decDeg) = 0;
    virtual void SetViewtoMeridian() = 0;
    virtual void SetViewtoBeam() = 0;
    virtual void RedrawAntennas() = 0;
    // RA in hours of the sky point the readouts beside the map describe (the marked
    // point, or the last one under the map's or the dome's pointer); nullopt while there
    // is no map. The clock keeps that point's transit readouts current.
    virtual std::optional<double> pointerRA() const = 0;
    // That point never passes through the beam: its beam transit reads "Never".
    virtual bool pointerMissesBeam() const { return false; }
    // A point is marked on the map: the readouts are that point's.
    virtual bool pointMarked() const { return false; }
    // The readouts of that point (the marked one, else the last one under the map's or
    // the dome's pointer) made again for the current view's moment; their visibility
    // stays as it is.
    virtual void showPointReadouts() {}
    // RA (hours, x) and Dec (degrees, y) of the selected point; nullopt without a map.
    virtual std::optional<QPointF> pointerRADec() const { return std::nullopt; }
    virtual void SkyMap_UpdateSkymap() = 0;
    virtual void SkyMap_PlotBeam() = 0;
    virtual void ScrollLeft() = 0;
    virtual void ScrollRight() = 0;
    virtual void ScrollUp() = 0;
    virtual void ScrollDown() = 0;
    virtual void SizeDome() = 0;
    virtual void PositionDomeView() = 0;
    // The beam outline from the beam's centre and widths.
    virtual void CalcBeamEdge() = 0;
    // The beam dialog (pauses the clock for its duration).
    virtual void mnuBeamCharacteristics_Click() = 0;
    // Zooms the current view to these limits and redraws.
    virtual void ZoomTo(const MapLimits &limits) = 0;
    // Loads the background picture (and its temperature map); false when not loaded.
    virtual bool LoadBackground(const QString &path) = 0;
    // Loads the colour scheme that belongs to the background picture.
    virtual void LoadBackgroundColors() = 0;
    // Background colour of the map picture pic2, a colour number.
    virtual void setMapBackColor(qint32 color) = 0;
    // The background value grid: 721 columns by 361 rows; nullopt outside the grid.
    virtual std::optional<float> TemperatureMapValue(int column, int row) const = 0;

    // Navigation around the selected point and the view history.
    virtual void ZoomIn50() {}
    virtual void ZoomOut() {}
    virtual void cmdUndo_Click() {}

    // The window is closing: no redraw starts any more and the marker stops.
    virtual void Unload() {}
    // While held, view changes draw nothing (see SkyMap::MapView::holdRedraws).
    virtual void holdRedraws(bool /*held*/) {}
    // The window's options (settings, display checks) changed; the map takes them over.
    virtual void optionsChanged() {}

    // View time. The map switches fixed and real time itself (clock, real-time flag,
    // its controls) and returns true; false: there is no map and the window does it.
    virtual bool SetFixedTime() { return false; }
    virtual bool SetRealTime(bool /*reopenInfo*/) { return false; }
    virtual bool mnuRealTime_Click() { return false; }
    virtual bool cmdTime_Click() { return false; }
    // The picked time becomes the view's (the update button of fixed time).
    virtual void cmdUpdateSkyTime_Click() {}
    // The date picker's value as shown (UT, or local time when ShowLocalTime).
    virtual void setDTPickValue(double /*value*/) {}
    // A key in the date picker (a Qt key code); Enter takes the picked time.
    virtual void DTPick_KeyDown(int /*qtKey*/) {}
    // The view-time share of a clock tick: the view's sidereal time from the clock and,
    // in real time, its date and the picker's value.
    virtual void clockTickViewTime() {}
    // The map's time buttons, clock and picker follow the process's state (mode, zone,
    // UT/Local). False: the map has none, and the window does it itself.
    virtual bool followSharedState() { return false; }

    // The Sun's and the Moon's RA (hours) and Dec (degrees) of the last redraw.
    virtual std::optional<QPointF> lastSunPosition() const { return std::nullopt; }
    virtual std::optional<QPointF> lastMoonPosition() const { return std::nullopt; }
    // One frame of the selected-point marker.
    virtual void markerTick() {}

    // The map as drawn off screen; with `withBeam` the beam is first drawn onto it for
    // the sidereal time `lmstHours`.
    virtual QImage mapPicture(bool /*withBeam*/, double /*lmstHours*/) { return {}; }
    virtual QImage domePicture() { return {}; }
    // The dome view picture PicSkyMap, created inside the map picture; nullptr: none.
    virtual QWidget *createDomeWidget(QWidget * /*pic1*/) { return nullptr; }

    // The mouse on the map picture: x, y in its pixels; buttons 1 left, 2 right, 4 middle.
    virtual void Pic1_MouseDown(double /*x*/, double /*y*/, int /*button*/) {}
    virtual void Pic1_MouseMove(double /*x*/, double /*y*/, int /*buttons*/) {}
    virtual void Pic1_MouseUp(double /*x*/, double /*y*/, int /*button*/) {}
    // The pointer on the dome view, at a dome point (x right, y up, the horizon at
    // radius 1).
    virtual void PicSkyMap_MouseMove(double /*x*/, double /*y*/) {}
    // The sky point under the pointer (RA hours, Dec degrees) of the last move on the
    // map or the dome, and the map pixel of the arrow the dome pointer last drew.
    virtual std::optional<QPointF> pointerSkyPoint() const { return std::nullopt; }
    virtual std::optional<QPointF> mapArrowPoint() const { return std::nullopt; }
};

// Catalogues and source data.
class CatalogService
{
public:
    virtual ~CatalogService() = default;
    virtual void LoadStars() = 0;
    virtual void LoadConstellations() = 0;
    virtual void LoadSources(const QString &path) = 0;
    virtual void LoadPulsars(const QString &path) = 0;
    virtual void LoadHorizonFile(const QString &path) = 0;
    // Lists the objects inside the beam into the source-list pop-up.
    virtual void GetBeamSources() = 0;
    // The loaded source catalogue was changed and not saved.
    virtual bool SourceFileChanged() const = 0;
    virtual void clearSourceFileChanged() = 0;
    // The catalogue's path (FormMain.Sourcefile).
    virtual QString Sourcefile() const = 0;
    // Writes the catalogue to `path`; reports its own errors; false when not written.
    virtual bool SaveSrcCatAs(const QString &path) = 0;
    virtual void mnuFindObject_Click() = 0;
    // FormMain.FindObject: lists the objects of that name; with `hidelist` the pop-up
    // stays hidden (the task editor reads the source list itself).
    virtual void FindObject(const QString & /*Oname*/, bool /*hidelist*/) {}
    // FormMain.GetTransitList: appends the transits of the current view's day to `list`
    // (see catalog/TransitList.h); false when the window has no catalogues to list.
    virtual bool GetTransitList(Catalog::TransitList & /*list*/, bool /*IsBeamTransit*/)
    {
        return false;
    }
    // "Radio Source &File" and "Load Horizon &File": choose a file and load it.
    virtual void mnuSourceFile_Click() {}
    virtual void mnuHorizonFile_Click() {}
};

// Object information and the object-watch windows.
class InfoService
{
public:
    virtual ~InfoService() = default;
    virtual void LoadWatches() = 0;
    virtual void SaveObjectWatches() = 0;
    // Lists the objects near the pointer, or every object in the view.
    virtual void DoInfo(bool wholeView) = 0;
    // Reopens the information windows (real-time mode switched on).
    virtual void reopenInfoWindows() = 0;
};

// The telescope client and task list.
class TelescopeService
{
public:
    virtual ~TelescopeService() = default;
    // Closes any connection and forgets the loaded telescope.
    virtual void ClearTelescope() = 0;
    // Reads a telescope definition; no message when it cannot be read.
    virtual void LoadTelescopeDefinition(const QString &path) = 0;
    // Sets and clears Connecting, sets Connected on success, reports its own failures.
    virtual void ConnectToTelescope() = 0;
    virtual void DisconnectFromScope() = 0;
    // The control-point socket reports a connection.
    virtual bool socketConnected() const = 0;
    virtual void UpdateTaskMenus() = 0;
    // Tasks becomes one slot holding a new immediate task.
    virtual void resetTasks() = 0;

    // The commands that need only the telescope definition: "&Telescope" (choose a
    // definition) and "Create/Edit  Telescope Definition" (the editor). False: the
    // service has neither, and the window leaves both items off.
    virtual bool hasDefinitionCommands() const { return false; }
    virtual void mnuSelectTelescope_Click() {}
    virtual void mnuCreateTelescope_Click() {}
};

// The observer location (observer file and FormObserver).
class ObserverService
{
public:
    virtual ~ObserverService() = default;
    // Reads the observer file into the process's observer values and every view.
    virtual void LoadObserver(const QString &path, bool noRefresh) = 0;
    // Writes the observer caption LBLObserver.
    virtual void UpdateObserverLabel() = 0;
    // The first-use question: FormObserver modal with chkDetectTZ and ChkMakeDefault
    // ticked and cmdCancel disabled, so the user must confirm a location.
    virtual void askFirstUseLocation() = 0;
    // The daylight-saving rule of the observer (FormMain.oDSTRule).
    virtual int oDSTRule() const = 0;
    // The observer's height above sea level in metres (FormMain.oElevation).
    virtual double oElevation() const { return 0.0; }
    // "&Observer": the observer dialog, then the map for the new place.
    virtual void MnuObserver_Click() {}
};

// The settings reader and writer of the main program ("&Load Settings", "&Save
// Settings"); by default the settings library's.
class SettingsService
{
public:
    virtual ~SettingsService() = default;
    virtual void GetDefaults() = 0;
    virtual void SaveDefaults() = 0;
};

// The news check on the web.
class NewsService
{
public:
    virtual ~NewsService() = default;
    // mode 0: the automatic check of the first periodic refresh.
    virtual void CheckForNews(int mode) = 0;
};

// The planning and conversion tools.
class ToolsService
{
public:
    virtual ~ToolsService() = default;
    // Empties the ephemeris point arrays to their one element.
    virtual void clearEphemeris() = 0;
};

struct WindowServices
{
    std::unique_ptr<MapService> map;
    std::unique_ptr<CatalogService> catalog;
    std::unique_ptr<InfoService> info;
    std::unique_ptr<TelescopeService> telescope;
    std::unique_ptr<ObserverService> observer;
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<NewsService> news;
    std::unique_ptr<ToolsService> tools;
};

// Makes the services of one main window; each may be left null, and the window then
// uses the matching Pending... object.
using WindowServicesFactory = std::function<WindowServices(FormMainCore &)>;

// ---- Stand-ins until each subsystem provides its own ---------------------------------

// No map yet: no map widget, nothing is drawn, no projection. It keeps the view records.
class PendingMapService : public MapService
{
public:
    QWidget *createMapWidget(QWidget *) override { return nullptr; }
    ViewSet &views() override { return m_views; }
    bool BusyDrawing() const override { return false; }
    void RefreshView(const std::optional<MapLimits> &) override {}
    void ResetView(int) override {}
    void SetViewtoRADEC(double, double) override {}
    void SetViewtoMeridian() override {}
    void SetViewtoBeam() override {}
    void RedrawAntennas() override {}
    std::optional<double> pointerRA() const override { return std::nullopt; }
    void SkyMap_UpdateSkymap() override {}
    void SkyMap_PlotBeam() override {}
    void ScrollLeft() override {}
    void ScrollRight() override {}
    void ScrollUp() override {}
    void ScrollDown() override {}
    void SizeDome() override {}
    void PositionDomeView() override {}
    void CalcBeamEdge() override {}
    void mnuBeamCharacteristics_Click() override {}
    void ZoomTo(const MapLimits &) override {}
    bool LoadBackground(const QString &) override { return false; }
    void LoadBackgroundColors() override {}
    void setMapBackColor(qint32) override {}
    std::optional<float> TemperatureMapValue(int, int) const override { return std::nullopt; }

private:
    ViewSet m_views;
};

// No catalogues yet: nothing is loaded, so nothing is ever changed or saved.
class PendingCatalogService : public CatalogService
{
public:
    void LoadStars() override {}
    void LoadConstellations() override {}
    void LoadSources(const QString &) override {}
    void LoadPulsars(const QString &) override {}
    void LoadHorizonFile(const QString &) override {}
    void GetBeamSources() override {}
    bool SourceFileChanged() const override { return false; }
    void clearSourceFileChanged() override {}
    QString Sourcefile() const override { return {}; }
    bool SaveSrcCatAs(const QString &) override { return false; }
    void mnuFindObject_Click() override {}
};

// No object information yet: no watch windows are opened or written.
class PendingInfoService : public InfoService
{
public:
    void LoadWatches() override {}
    void SaveObjectWatches() override {}
    void DoInfo(bool) override {}
    void reopenInfoWindows() override {}
};

// No telescope client yet: it never connects, so Connected stays clear.
class PendingTelescopeService : public TelescopeService
{
public:
    void ClearTelescope() override {}
    void LoadTelescopeDefinition(const QString &) override {}
    void ConnectToTelescope() override {}
    void DisconnectFromScope() override {}
    bool socketConnected() const override { return false; }
    void UpdateTaskMenus() override {}
    void resetTasks() override {}
};

// No observer file reader or observer window yet: the observer keeps its values.
class PendingObserverService : public ObserverService
{
public:
    void LoadObserver(const QString &, bool) override {}
    void UpdateObserverLabel() override {}
    void askFirstUseLocation() override {}
    int oDSTRule() const override { return 0; }
};

// No web news check yet.
class PendingNewsService : public NewsService
{
public:
    void CheckForNews(int) override {}
};

// No planning tools yet: there are no ephemeris arrays to empty.
class PendingToolsService : public ToolsService
{
public:
    void clearEphemeris() override {}
};

} // namespace Horizel
