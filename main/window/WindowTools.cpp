/*
 * Opens the tracking table and the drift-scan table of one main window and supplies them with its
 * sky data. Each is built when first requested, kept, and brought forward on later requests. The
 * tracking table gets starting values once and a function for the site; the drift table asks a
 * host object that reads the window's state at each call and drives its map. Both are told when
 * the shared state changes.
 */
#include "window/WindowTools.h"

#include "window/FormMainCore.h"
#include "window/ProcessState.h"
#include "window/SkyServices.h"
#include "window/WindowInfo.h"

#include "catalog/TransitList.h"
#include "dialogs/GoToState.h"
#include "planning/FormDrift.h"
#include "planning/FormTracking.h"
#include "skymap/MapView.h"

namespace Horizel {

namespace {

SkyMap::SharedState &shared(SkyMapService &map)
{
    // A view without a shared state of its own falls back on the one from SkyMap::sharedState().
    SkyMap::MapView &view = map.mapView();
    return view.shared ? *view.shared : SkyMap::sharedState();
}

// The drift-scan table on this window's working view, beam and catalogues.
class WindowDriftHost : public DriftHost
{
public:
    WindowDriftHost(FormMainCore &core, SkyMapService &map) : m_core(core), m_map(map) {}

    double DTPick() const override { return m_map.mapView().controls().DTPickValue; }
    bool ShowLocalTime() const override { return shared(m_map).ShowLocalTime; }
    double pickerOffset() const override
    {
        // The offset is in days: a zone of -6 hours gives -6 / 24 = -0.25 while local time is
        // shown, and 0 otherwise.
        const SkyMap::SharedState &st = shared(m_map);
        return st.ShowLocalTime ? st.ObserverTimeZone / 24.0 : 0.0;
    }
    QString DateFormat() const override { return m_core.state.settings.DateFormat; }
    void SaveKeepView() override
    {
        m_map.runOnMap([](SkyMap::MapView &m) { m.SaveKeepView(); });
    }
    void RemoteUpdate(double dateTime) override
    {
        m_map.runOnMap([dateTime](SkyMap::MapView &m) { m.RemoteUpdate(dateTime); });
        m_core.touch();
    }
    void RestoreKeepView(bool suppressHypeWindows) override
    {
        m_map.runOnMap(
            [suppressHypeWindows](SkyMap::MapView &m) { m.RestoreKeepView(suppressHypeWindows); });
        m_core.touch();
    }
    bool GetTransitList(DriftTable::Transits &list, bool beamTransit) override
    {
        return WindowTools::transitList(m_core, list, beamTransit);
    }
    DriftTable::CellContext cellContext() const override
    {
        DriftTable::CellContext c;
        c.DateFormat = m_core.state.settings.DateFormat;
        c.latitudeDeg = m_core.views().current().Latitude;
        c.BeamDEC = m_core.state.BeamDEC;
        return c;
    }
    DriftTable::HeaderValues headerValues() const override
    {
        const MainSettings &s = m_core.state.settings;
        DriftTable::HeaderValues h;
        h.ObserverLatitude = shared(m_map).ObserverLatitude;
        h.ObserverLongitude = shared(m_map).ObserverLongitude;
        h.DisplayWest = s.DisplayWest;
        h.BeamAlt = s.BeamAlt;
        h.BeamAz = s.BeamAz;
        h.NsBw = s.NsBw;
        h.EwBw = s.EwBw;
        return h;
    }
    void PointToRADEC(double raHours, double decDeg) override
    {
        // PointToRADEC is reached through WindowInfoService, not through the type info() returns;
        // with another kind of service the request is dropped.
        if (auto *info = dynamic_cast<WindowInfoService *>(&m_core.info()))
            info->PointToRADEC(raHours, decDeg);
    }

private:
    FormMainCore &m_core;
    SkyMapService &m_map;
};

} // namespace

WindowTools::WindowTools(FormMainCore &core, SkyMapService &map) : m_core(core), m_map(map)
{
}

WindowTools::~WindowTools()
{
    // Deleted in the body, before the members go: the drift window was built on m_driftHost, which
    // must still exist while that window is destroyed.
    delete m_tracking;
    delete m_drift;
}

// Must agree with showToolWindow: a kind answered true here without a case there would open
// nothing.
bool WindowTools::hasToolWindow(ToolWindow window)
{
    switch (window) {
    case ToolWindow::Tracking:
        return true;
    case ToolWindow::Drift:
        return true;
    default:
        return false;
    }
}

void WindowTools::showToolWindow(ToolWindow window)
{
    switch (window) {
    case ToolWindow::Tracking:
        showTracking();
        break;
    case ToolWindow::Drift:
        showDrift();
        break;
    default:
        break;
    }
}

void WindowTools::bringForward(QWidget *window)
{
    if (!window)
        return;
    // Clears only the minimised bit, so a maximised window comes back maximised; the show that
    // follows covers a window that was hidden.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowTools::showTracking()
{
    if (!m_tracking) {
        const GoToValues &g = goToState();
        TrackingInputs in;
        in.TrackingTableObject = g.GoToName;
        in.SelectedRA = g.GoToRA;
        in.SelectedDec = g.GoToDec;
        in.DTPick = m_map.mapView().controls().DTPickValue;
        FormMainCore *core = &m_core;
        SkyMapService *map = &m_map;
        // The function captures the core and the map, not this object, and reads the site on each
        // call, so later changes of site or date format are seen. Both must outlive the tracking
        // window.
        auto *tracking = new FormTracking(in, [core, map] {
            TrackingSite site;
            site.ObserverLatitude = shared(*map).ObserverLatitude;
            site.ObserverLongitude = shared(*map).ObserverLongitude;
            site.TimeZone = shared(*map).ObserverTimeZone;
            site.DateFormat = core->state.settings.DateFormat;
            site.VersionText = processState().VersionText;
            return site;
        });
        m_tracking = tracking;
        // With the window as context object Qt drops the connection when the window is destroyed,
        // so the captured pointer is not used after that.
        QObject::connect(&shared(m_map), &SkyMap::SharedState::changed, tracking,
                         [tracking] { tracking->followSiteZone(); });
    }
    bringForward(m_tracking);
}

void WindowTools::showDrift()
{
    if (!m_drift) {
        m_driftHost = std::make_unique<WindowDriftHost>(m_core, m_map);
        auto *drift = new FormDrift(*m_driftHost);
        m_drift = drift;
        QObject::connect(&shared(m_map), &SkyMap::SharedState::changed, drift,
                         [drift] { drift->followTimeDisplay(); });
    }
    bringForward(m_drift);
}

bool WindowTools::transitList(FormMainCore &core, DriftTable::Transits &list, bool beamTransit)
{
    Catalog::TransitList found;
    // On failure the caller's list is left as it was; on success the seven columns below are
    // replaced together, so none is left over from an earlier result.
    if (!core.catalog().GetTransitList(found, beamTransit))
        return false;
    list.names = found.xtName;
    list.ras = found.xtRA;
    list.decs = found.xtDec;
    list.enters = found.xtEnter;
    list.leaves = found.xtLeave;
    list.transits = found.xtXt;
    list.fluxes = found.xtFlux;
    return true;
}

} // namespace Horizel
