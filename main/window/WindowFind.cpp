// The catalogue searches of one main window: the object search, the sources in the
// beam and the drift-scan transit list, on the window's tables, beam and views.
#include "window/WindowFind.h"

#include "window/FormMainCore.h"
#include "window/SkyServices.h"
#include "window/WindowDialogs.h"
#include "window/WindowInfo.h"

#include "astro/ModuleHorizel.h"
#include "catalog/TransitList.h"
#include "dialogs/ToolCommands.h"
#include "info/ObjectSearch.h"
#include "info/SourceList.h"
#include "platform/Prompter.h"

namespace Horizel {

namespace {

// All three searches take their pulsar limits from here, so the name search, the beam list and the
// transit list filter by the same values of the view they are given.
Info::PulsarFilters filtersOf(const ViewRecord &view)
{
    // The filters the map's pulsar layer draws with.
    Info::PulsarFilters f;
    f.MinFlux = view.PulsarMinFlux;
    f.MaxFlux = view.PulsarMaxFlux;
    f.MinDispersion = view.PulsarMinDispersion;
    f.MaxDispersion = view.PulsarMaxDispersion;
    f.MinPeriod = view.PulsarMinPeriod;
    f.MaxPeriod = view.PulsarMaxPeriod;
    return f;
}

} // namespace

// ---- The window's catalogue service hands the searches over ---------------------------

WindowFind &SkyCatalogService::find()
{
    // Built at the first search and kept from then on. The catalogues are shared, not copied, so a
    // table loaded later is seen by the next search.
    if (!m_find)
        m_find = std::make_shared<WindowFind>(m_core, m_catalogs);
    return *m_find;
}

void SkyCatalogService::GetBeamSources()
{
    find().GetBeamSources();
}

void SkyCatalogService::FindObject(const QString &Oname, bool hidelist)
{
    find().FindObject(Oname, hidelist);
}

// The dialogs object serves as the command's host, and its FindObject further down leads back to
// this service with the list shown. A map service of another type leaves the command without
// effect.
void SkyCatalogService::mnuFindObject_Click()
{
    if (auto *map = dynamic_cast<SkyMapService *>(&m_core.map()))
        ToolCommands::mnuFindObject_Click(map->dialogs());
}

bool SkyCatalogService::GetTransitList(Catalog::TransitList &list, bool IsBeamTransit)
{
    return find().GetTransitList(list, IsBeamTransit);
}

void WindowDialogs::FindObject(const QString &upperCaseName)
{
    m_core.catalog().FindObject(upperCaseName, false);
}

// ---- WindowFind -----------------------------------------------------------------------

WindowFind::WindowFind(FormMainCore &core, std::shared_ptr<WindowCatalogs> catalogs)
    : m_core(core), m_catalogs(std::move(catalogs))
{
    // The core is the context object, so the connection ends by itself if the core goes first. The
    // lambda holds a bare this, which is why the destructor has to cut the connection in the other
    // case.
    m_watch = QObject::connect(&m_core, &FormMainCore::controlsChanged, &m_core,
                               [this] { checkBeamListClosed(); });
}

WindowFind::~WindowFind()
{
    QObject::disconnect(m_watch);
}

// Gives null when the core's map is of another type. Each search therefore tests the result before
// it does anything else.
SkyMapService *WindowFind::map() const
{
    return dynamic_cast<SkyMapService *>(&m_core.map());
}

WindowInfoService *WindowFind::info() const
{
    return dynamic_cast<WindowInfoService *>(&m_core.info());
}

// Takes the old marker off, searches with the current view's filters and lets the hits replace the
// program's source list. The first hit is then brought into view and marked, or a message says
// that nothing was found.
void WindowFind::FindObject(const QString &Oname, bool hidelist)
{
    SkyMapService *sky = map();
    if (!sky || m_core.state.Closing)
        return;
    FormMainControls &c = m_core.controls;
    WindowInfoService *pop = info();

    sky->runOnMap([](SkyMap::MapView &m) {
        m.MarkPoint = false;
        m.PointHere(0.0, 0.0);
    });

    const ViewSet &views = m_core.views();
    Info::SearchInput in;
    // Pointers into the shared tables, valid for the search because m_catalogs keeps the tables
    // alive.
    in.sources = &m_catalogs->sources.Sources;
    in.SourceFileLoaded = m_catalogs->sources.SourceFileLoaded;
    in.pulsars = &m_catalogs->pulsars.Pulsars;
    in.PulsarFileLoaded = m_catalogs->pulsars.PulsarFileLoaded;
    in.ShowPulsars = m_core.state.settings.ShowPulsars;
    in.filters = filtersOf(views.current());
    in.view0Date = views.Views[0].ViewDate;
    in.currentViewDate = views.current().ViewDate;
    in.latitude = views.current().Latitude;
    in.longitude = views.current().Longitude;

    const Info::SearchResult r = Info::FindObject(Oname, in, Info::SourceList());
    c.txtLBLSrcList = QStringLiteral("Find Source: ") + r.searchText;
    // The map's Moon position is replaced only when this search worked one out; otherwise the
    // layer keeps what it had.
    if (r.moonComputed) {
        sky->skyLayers().MoonRA = r.moonRA;
        sky->skyLayers().MoonDec = r.moonDec;
    }
    // With hidelist the old rows are still replaced, by none, so the pop-up cannot show rows of an
    // earlier list. The hits themselves stay in the source list.
    if (pop)
        pop->showRowsInEntryOrder(hidelist ? QVector<Info::ListRow>() : r.rows);

    if (r.count > 0) {
        // Hits start at index 1, as entry 0 is not used: a single hit is entry 1. The entry is
        // copied, so the steps below do not depend on the shared list staying unchanged.
        const Info::SourceListEntry first = Info::SourceList()[1];
        const SkyMap::MapView &view = sky->mapView();
        if (!view.InRangeX(first.RA) || !view.InRangeY(first.Dec))
            sky->SetViewtoRADEC(first.RA, first.Dec);
        // The pixels are worked out only now, after a possible recentring, because RA2Pix and
        // Dec2Pix depend on the view that is shown.
        sky->runOnMap([&first](SkyMap::MapView &m) {
            m.PointerX = m.RA2Pix(first.RA);
            m.PointerY = static_cast<float>(m.Dec2Pix(first.Dec));
            m.MarkPoint = true;
            m.PointHere(m.PointerX, m.PointerY);
        });
        c.ListView1Visible = !hidelist;
    } else {
        c.ListView1Visible = false;
        // Announces the hidden list before the message comes up. The touch at the end covers the
        // status text set after it.
        m_core.touch();
        Platform::prompter().message(Info::notFoundMessage(r.searchText), Platform::MsgButtons::Ok);
    }
    c.LBLStatus = Info::findStatusText(r);
    m_core.touch();
}

// Turns the beam's direction into RA and Dec for the view's time, lists what lies inside and shows
// the rows. m_running refuses a second call during the first and keeps checkBeamListClosed from
// acting on the half-made list.
void WindowFind::GetBeamSources()
{
    SkyMapService *sky = map();
    if (!sky || m_core.state.Closing || m_running)
        return;
    m_running = true;
    FormMainControls &c = m_core.controls;
    MainWindowState &s = m_core.state;
    SkyMap::SharedState &shared = SkyMap::sharedState();
    ViewSet &views = m_core.views();
    ViewRecord &view = views.current();

    // The views stop following the clock while the list is made; the flags the user
    // sees stay off until the list is closed.
    if (!m_beamListSuspended) {
        // Saved only once per open list. A second beam list made while the first is open finds the
        // check and the view's flag already off; saving again would turn a remembered true into
        // false and lose the user's setting.
        m_beamListSuspended = true;
        m_wasRealTime = shared.RealTimeMode;
        m_wasTicked = c.mnuRealTimeChecked;
        m_viewWasRealTime = view.RealTime;
        m_suspendedView = static_cast<int>(views.currentIndex());
    }
    // These two come back at the end of this call, unlike the check and the view's flag, which
    // stay off until checkBeamListClosed returns them.
    const bool realTime = shared.RealTimeMode;
    const bool clockWasRunning = m_core.Timer1.isActive();
    shared.RealTimeMode = false;
    c.mnuRealTimeChecked = false;
    view.RealTime = 0;
    m_core.Timer1.stop();

    {
        // The conversion works on local copies and only RA and Dec are stored back, so the beam's
        // altitude and azimuth in the settings stay as the user set them.
        double ra = s.BeamRA;
        double dec = s.BeamDEC;
        double alt = s.settings.BeamAlt;
        double az = s.settings.BeamAz;
        ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, ra, dec, alt, az,
                                         1);
        s.BeamRA = ra;
        s.BeamDEC = dec;
    }

    WindowInfoService *pop = info();
    c.txtLBLSrcList = QStringLiteral("Objects in Beam");
    if (pop) {
        const SkyMap::MapView &m = sky->mapView();
        pop->LocateList(QPointF(m.RA2Pix(s.BeamRA), m.Dec2Pix(s.BeamDEC)));
    }

    const SkyMap::SkyLayerState &layers = sky->skyLayers();
    Info::BeamListInput in;
    in.sources = &m_catalogs->sources.Sources;
    in.pulsars = &m_catalogs->pulsars.Pulsars;
    in.ShowPulsars = s.settings.ShowPulsars;
    in.filters = filtersOf(view);
    in.beam.BeamAlt = s.settings.BeamAlt;
    in.beam.BeamAz = s.settings.BeamAz;
    in.beam.NsBw = s.settings.NsBw;
    in.beam.EwBw = s.settings.EwBw;
    in.beam.BeamRA = s.BeamRA;
    in.beam.BeamDEC = s.BeamDEC;
    in.edge = &layers.beamEdge;
    // The site comes from view 0 whichever view is current, while the date, latitude and longitude
    // below are the current view's.
    const ViewRecord &view0 = views.Views[0];
    in.view0 = SkySite{view0.Latitude, view0.Longitude, view0.LMST};
    in.horizon = layers.horizon;
    in.viewDate = view.ViewDate;
    in.latitude = view.Latitude;
    in.longitude = view.Longitude;

    const Info::BeamListResult r = Info::GetBeamSources(in, Info::SourceList());
    if (r.moonComputed) {
        sky->skyLayers().MoonRA = r.moonRA;
        sky->skyLayers().MoonDec = r.moonDec;
    }
    if (pop)
        pop->showRowsInEntryOrder(r.rows);
    // Without a hit the visibility stays as it was. If the pop-up was hidden, the next
    // controlsChanged finds no open beam list and the suspended flags come back.
    if (r.count >= 1)
        c.ListView1Visible = true;
    c.LBLStatus = Info::beamStatusText(r);
    c.txtLBLSrcList = Info::beamTitle(r.count);

    sky->runOnMap([](SkyMap::MapView &m) {
        m.MarkPoint = false;
        m.PointHere(m.PointerX, m.PointerY);
        m.MarkerDrawn = false;
    });
    shared.RealTimeMode = realTime;
    // The clock restarts only if it ran before, and not when the window has begun to close in the
    // meantime.
    if (clockWasRunning && !s.Closing)
        m_core.Timer1.start();
    // Cleared before the last touch, so that a controlsChanged from here on is no longer ignored
    // by checkBeamListClosed.
    m_running = false;
    m_core.touch();
}

// Runs at every controlsChanged and leaves at once unless a beam list holds flags back.
void WindowFind::checkBeamListClosed()
{
    if (!m_beamListSuspended || m_running)
        return;
    const FormMainControls &c = m_core.controls;
    // The list counts as open while it is visible and its title contains "Beam", so any title for
    // a beam list must keep that word. An object search that sets "Find Source: M31" thus ends the
    // suspension.
    if (c.ListView1Visible && c.txtLBLSrcList.contains(QStringLiteral("Beam")))
        return;
    // Cleared before anything is written, so a further change signal cannot restore the flags
    // twice.
    m_beamListSuspended = false;
    // Switched to fixed time meanwhile: the time command has set the flags itself.
    if (SkyMap::sharedState().RealTimeMode != m_wasRealTime)
        return;
    m_core.controls.mnuRealTimeChecked = m_wasTicked;
    ViewSet &views = m_core.views();
    // The flag returns to the view that was current when the list opened, not to the one current
    // now. Opened in view 1 and closed in view 0, it is Views[1] that gets its value back.
    if (m_suspendedView >= 0 && m_suspendedView < ViewSet::kViewCount)
        views.Views[static_cast<size_t>(m_suspendedView)].RealTime = m_viewWasRealTime;
    m_core.touch();
}

// True means only that the list was made, and it may still be empty; on false the caller's list is
// untouched. The beam's RA and Dec are used as last stored, not converted afresh.
bool WindowFind::GetTransitList(Catalog::TransitList &list, bool IsBeamTransit)
{
    SkyMapService *sky = map();
    if (!sky)
        return false;
    const ViewRecord &view = m_core.views().current();
    const MainWindowState &s = m_core.state;
    const MainSettings &st = s.settings;
    const SkyMap::SharedState &shared = SkyMap::sharedState();
    const SkyMap::SkyLayerState &layers = sky->skyLayers();
    const Info::PulsarFilters f = filtersOf(view);

    Catalog::TransitInput in;
    in.sources = &m_catalogs->sources.Sources;
    in.pulsars = &m_catalogs->pulsars.Pulsars;
    in.ShowPulsars = st.ShowPulsars;
    in.PulsarMinFlux = f.MinFlux;
    in.PulsarMaxFlux = f.MaxFlux;
    in.PulsarMinDispersion = f.MinDispersion;
    in.PulsarMaxDispersion = f.MaxDispersion;
    in.PulsarMinPeriod = f.MinPeriod;
    in.PulsarMaxPeriod = f.MaxPeriod;
    in.BeamRA = s.BeamRA;
    in.BeamDEC = s.BeamDEC;
    in.EwBw = st.EwBw;
    in.NsBw = st.NsBw;
    // The beam's declination limits are kept with the map's layers, which is why this search needs
    // a map.
    in.BeamDecMin = layers.BeamDecMin;
    in.BeamDecMax = layers.BeamDecMax;
    in.LMST = view.LMST;
    in.ViewDate = view.ViewDate;
    in.Longitude = view.Longitude;
    in.Latitude = view.Latitude;
    in.ShowLocalTime = shared.ShowLocalTime;
    in.ObserverTimeZone = shared.ObserverTimeZone;
    Catalog::GetTransitList(list, in, IsBeamTransit);
    return true;
}

} // namespace Horizel
