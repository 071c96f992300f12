// Tracking and manual moves of a main window: following a point of the sky in real time
// (with an immediate TRACK task at a linked telescope), the stop, Place Beam on the map
// and the dome, and the parts of the control point's reports that reach the window (the
// requested and reported position boxes, the end of a task, a remote telescope's clock).
#include "window/FormMainCore.h"
#include "window/SkyServices.h"
#include "window/WindowObserver.h"
#include "window/WindowTelescope.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/NumberPicture.h"
#include "info/SourceList.h"
#include "platform/Prompter.h"
#include "platform/Wait.h"
#include "skymap/MapView.h"

namespace Horizel {

namespace {

// Clears a flag when the scope ends, however it ends.
class ClearOnExit
{
public:
    explicit ClearOnExit(bool &flag) : m_flag(flag) {}
    ~ClearOnExit() { m_flag = false; }
    ClearOnExit(const ClearOnExit &) = delete;
    ClearOnExit &operator=(const ClearOnExit &) = delete;

private:
    bool &m_flag;
};

} // namespace

void WindowTelescopeService::wireReports()
{
    TaskReportParser &p = m_link.parser();
    p.requestedPosition = [this](bool elevation, const QString &text) {
        (elevation ? m_core.controls.txtMoveToALT : m_core.controls.txtMoveToAZ) = text;
    };
    p.antennaReadout = [this](bool elevation, const QString &text) {
        (elevation ? m_core.controls.LBLAntALT : m_core.controls.LBLAntAz) = text;
    };
    p.tasksEnded = [this] {
        // Tracking ended at the control point: the window leaves it too.
        trackingEndedThere();
        if (isSet(m_core.views().current().ShowBeam))
            m_core.map().RedrawAntennas();
    };
    p.remoteClock = [this](double telescopeTime) {
        const TelescopeSettings &t = m_core.state.telescope;
        // The views take the telescope's clock once: a later report of the same clock
        // shifts them no further.
        const double shift = telescopeTime - FormMainCore::clockUT();
        const double change = shift - m_remoteShift;
        m_remoteShift = shift;
        LocalizeSViews(t.TelescopeLatitude, t.TelescopeLongitude, change);
        if (auto *observer = dynamic_cast<WindowObserverService *>(&m_core.observer()))
            observer->window().oBLocation = t.TelescopeName;
        m_core.observer().UpdateObserverLabel();
        m_core.touch();
    };
}

void WindowTelescopeService::linkLost()
{
    // The control point's tracking task is lost with the link: the window leaves tracking
    // as at the end of the task, rather than go on moving requested positions nobody
    // receives.
    trackingEndedThere();
    // The state line covers the closed status list: the line that says the link is gone
    // is seen there, not the control point's last message. A control point that ends the
    // log-on for want of the password has said why; that stays.
    if (m_link.runItems().LBLRotStat != ReportParser::passwordRefused())
        m_link.runItems().showState(m_lastStatus);
    m_core.touch();
}

void WindowTelescopeService::trackingEndedThere()
{
    // The clock runs on as it did.
    if (!m_core.state.Tracking)
        return;
    const bool clockOn = m_core.Timer1.isActive();
    StopTrackingLocal();
    if (clockOn)
        m_core.Timer1.start();
    else
        m_core.Timer1.stop();
}

void WindowTelescopeService::LocalizeSViews(double latitude, double longitude, double shift)
{
    for (ViewRecord &view : m_core.views().Views) {
        view.Latitude = latitude;
        view.Longitude = longitude;
        view.ViewDate += shift;
    }
    m_core.map().RefreshView();
    SkyMap::SharedState &shared = SkyMap::sharedState();
    shared.ObserverLongitude = longitude;
    shared.ObserverLatitude = latitude;
    shared.announce();
}

// ---- Tracking ----------------------------------------------------------------------------

void WindowTelescopeService::TrackThisObject(int entry)
{
    const QVector<Info::SourceListEntry> &list = Info::SourceList();
    if (entry <= 0 || entry >= list.size())
        return;
    MainWindowState &s = m_core.state;
    s.TrackingRA = list[entry].RA;
    s.TrackingDec = list[entry].Dec;
    QString name = list[entry].ShortName;
    name.remove(QChar(0));
    s.TrackingName = name.trimmed();
    m_core.controls.cmdStopTrackingVisible = true;
    StartTracking(s.TrackingName);
}

void WindowTelescopeService::mnuTrack_Click()
{
    trackPoint(m_core.map().pointerRADec());
}

void WindowTelescopeService::mnuDomeTrack_Click()
{
    trackPoint(m_core.map().pointerSkyPoint());
}

void WindowTelescopeService::trackPoint(const std::optional<QPointF> &point)
{
    if (!point)
        return;
    MainWindowState &s = m_core.state;
    s.TrackingRA = point->x();
    s.TrackingDec = point->y();
    // A point of the map has no name: a listed object tracked before leaves none behind.
    s.TrackingName.clear();
    StartTracking();
}

void WindowTelescopeService::StartTracking(const std::optional<QString> &name)
{
    MainWindowState &s = m_core.state;
    s.Tracking = true;
    m_core.map().SetViewtoRADEC(s.TrackingRA, s.TrackingDec);
    m_core.SetRealTime();
    m_core.controls.DTPickEnabled = false;
    m_core.Timer1.start();
    m_core.controls.cmdStopTrackingVisible = true;
    TrackingMenus = true;
    m_core.touch();
    m_link.ROT_RunImmediateTask(QStringLiteral("TRACK"), s.TrackingRA, s.TrackingDec, name);
    m_core.touch();
}

void WindowTelescopeService::StopTracking()
{
    const bool clockOn = m_core.Timer1.isActive();
    m_core.Timer1.stop();
    // The control point answers with "RUNNINGTASKS:0" later; nothing waits for it.
    if (m_client.socketConnected())
        m_client.sendLine(QStringLiteral("STOPTASKS:"));
    StopTrackingLocal();
    if (clockOn)
        m_core.Timer1.start();
}

void WindowTelescopeService::StopTrackingLocal()
{
    FormMainControls &c = m_core.controls;
    MainWindowState &s = m_core.state;
    c.mnuRealTimeChecked = isSet(m_core.views().current().RealTime);
    s.Tracking = false;
    s.TrackingName.clear();
    c.cmdStopTrackingVisible = false;
    TrackingMenus = false;
    // The redraw also enables the date picker exactly in fixed time.
    m_core.refreshView();
    m_core.touch();
}

// ---- Place Beam --------------------------------------------------------------------------

void WindowTelescopeService::mnuPlaceBeam_Click()
{
    const auto point = m_core.map().pointerRADec();
    if (!point)
        return;
    placeBeamAt(point->x(), point->y());
}

void WindowTelescopeService::mnuDomePlaceBeam_Click()
{
    // At the map place of the dome pointer's sky point, where its arrow stands.
    if (auto *sky = dynamic_cast<SkyMapService *>(&m_core.map())) {
        sky->runOnMap([sky](SkyMap::MapView &m) {
            m.PointerX = sky->MapArrowX;
            m.PointerY = sky->MapArrowY;
        });
    }
    mnuPlaceBeam_Click();
}

void WindowTelescopeService::placeBeamAt(double ra, double dec)
{
    MainWindowState &s = m_core.state;
    FormMainControls &c = m_core.controls;
    if (s.Connected && linkState().TaskRunState != 0) {
        Platform::prompter().message(QStringLiteral("Stop Tasks Running before manual move."));
        return;
    }
    auto elevationAzimuth = [&] {
        double r = ra;
        double d = dec;
        double el = 0.0;
        double az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(observerLatitude(), observerLongitude(),
                                         m_core.views().current().LMST, r, d, el, az, 0);
        return std::pair<double, double>(el, az);
    };
    const QString elPicture = QStringLiteral("#0.00");
    const QString azPicture = QStringLiteral("##0.00");

    if (m_client.socketConnected() || s.Connected) {
        if (ManualMovePending) {
            // Another move is being composed and sent; this one follows it. Escape or
            // closing the window gives it up.
            m_link.runItems().showState(QStringLiteral("Manual Move Pending"));
            m_core.touch();
            // Only an Escape pressed while this one waits gives it up.
            s.AbortRequested = false;
            Platform::waitUntil([this] { return !ManualMovePending; }, -1, &s.AbortRequested,
                                &m_core);
            if (ManualMovePending || s.Closing)
                return;
        }
        const auto [el, az] = elevationAzimuth();
        ManualMovePending = true;
        ClearOnExit pending(ManualMovePending);
        c.txtMoveToALT = NumberPicture::format(el, elPicture);
        c.txtMoveToAZ = NumberPicture::format(az, azPicture);
        m_core.touch();
        m_link.ROT_RunImmediateTask(QStringLiteral("AZEL"), ra, dec, QStringLiteral("AZEL"), az,
                                    el);
    }
    if (!s.Connected || s.telescope.NonPositionReporting) {
        const auto [el, az] = elevationAzimuth();
        s.settings.BeamAlt = el;
        s.settings.BeamAz = az;
        s.BeamRA = ra;
        s.BeamDEC = dec;
        c.txtMoveToAZ = NumberPicture::format(az, azPicture);
        c.txtMoveToALT = NumberPicture::format(el, elPicture);
    }
    UpdateDDE();
    m_core.map().CalcBeamEdge();
    ViewRecord &view = m_core.views().current();
    view.ShowBeam = -1;
    m_core.map().ZoomTo({view.RA1, view.RA2, view.Dec1, view.Dec2});
    if (c.txtLBLSrcList.contains(QStringLiteral("Beam")) && c.ListView1Visible)
        m_core.catalog().GetBeamSources();
    m_core.refreshView();
    m_core.touch();
}

} // namespace Horizel
