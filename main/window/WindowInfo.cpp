/*
 * Lists the sky objects around the pointer, around the last such point or over the whole view, and
 * runs the pop-up that shows them. DoInfo gathers the filters, has the program's source list
 * filled and keeps the matching text rows. Since another window can refill that list, a selected
 * row is traced back to its entry by its key each time a command needs it. Commands that move the
 * marker or the beam recentre the map first and convert to pixels afterwards. Changes go into the
 * core's controls record and are announced with touch.
 */
#include "window/WindowInfo.h"
#include "window/TrappedStep.h"

#include "window/FormMainCore.h"
#include "window/SkyServices.h"

#include "info/SourceList.h"
#include "info/StarInfo.h"
#include "platform/Prompter.h"

#include <QtGlobal>

#include <exception>

namespace Horizel {

namespace {

// View records keep their switches as 16-bit numbers; any value but zero, 1 and -1 alike, means
// on.
bool isSet(qint16 flag)
{
    return flag != 0;
}

// The designed places of the pop-up's parts in map pixels.
Info::PopupGeometry designedPopup()
{
    Info::PopupGeometry g;
    // The list starts where the caption ends, 40 + 20 = 60, with the same left edge and width. The
    // close box ends at 444 + 11 = 455, five pixels inside the caption's right edge at 460.
    g.caption = QRect(40, 40, 420, 20);
    g.close = QRect(444, 40, 11, 15);
    g.list = QRect(40, 60, 420, 160);
    return g;
}

} // namespace

WindowInfoService::WindowInfoService(FormMainCore &core) : m_core(core), m_popup(designedPopup())
{
    m_stateChanged = QObject::connect(&SkyMap::sharedState(), &SkyMap::SharedState::changed,
                                      &m_core, [this] { pagesFollowTheObserver(); });
}

WindowInfoService::~WindowInfoService()
{
    // The shared state belongs to the whole program and can outlive this service, whose bare this
    // the lambda holds.
    QObject::disconnect(m_stateChanged);
}

SkyMapService *WindowInfoService::sky() const
{
    return dynamic_cast<SkyMapService *>(&m_core.map());
}

WindowCatalogs *WindowInfoService::catalogs() const
{
    auto *c = dynamic_cast<SkyCatalogService *>(&m_core.catalog());
    return c ? &c->catalogs() : nullptr;
}

// The window's real widgets have the say once readPopup is set, so a pop-up that was moved is seen
// where it is now; m_popup serves only without them.
Info::PopupGeometry WindowInfoService::popupGeometry() const
{
    return readPopup ? readPopup() : m_popup;
}

// Gathers the filters for one listing. The switches for sources, Moon and Sun belong to the view,
// those for planets and pulsars to the settings. Without a catalogue service the table pointers
// keep their defaults.
Info::ListingInput WindowInfoService::listingInput() const
{
    Info::ListingInput in;
    const ViewRecord &view = m_core.views().current();
    const MainSettings &st = m_core.state.settings;
    if (WindowCatalogs *c = catalogs()) {
        in.sources = &c->sources.Sources;
        in.pulsars = &c->pulsars.Pulsars;
    }
    in.showSources = isSet(view.ShowSource);
    in.minFlux = view.MinFlux;
    // The planets are told apart by position alone, Mercury first and Pluto last without the
    // Earth, so the order must not change.
    in.showPlanet = {st.ShowMercury, st.ShowVenus,  st.ShowMars,    st.ShowJupiter,
                     st.ShowSaturn,  st.ShowUranus, st.ShowNeptune, st.ShowPluto};
    in.showMoon = isSet(view.ShowMoon);
    in.showSun = isSet(view.ShowSun);
    in.showPulsars = st.ShowPulsars;
    // The filters the map's pulsar layer draws with.
    in.pulsarMinFlux = view.PulsarMinFlux;
    in.pulsarMaxFlux = view.PulsarMaxFlux;
    in.pulsarMinDispersion = view.PulsarMinDispersion;
    in.pulsarMaxDispersion = view.PulsarMaxDispersion;
    in.pulsarMinPeriod = view.PulsarMinPeriod;
    in.pulsarMaxPeriod = view.PulsarMaxPeriod;
    in.viewDate = view.ViewDate;
    in.latitude = view.Latitude;
    in.longitude = view.Longitude;
    return in;
}

// Lists the objects of the chosen region into the program's source list and shows them, or hides
// the pop-up and says that there are none. Information windows of the previous listing are closed
// either way.
void WindowInfoService::DoInfo(ListAt where)
{
    SkyMapService *map = sky();
    if (!map || m_core.state.Closing)
        return;
    // A new listing ends the information windows of the old one.
    RemoveHypeWindows();
    const SkyMap::MapView &view = map->mapView();
    const SkyMap::MapGeometry &geo = view.geometry();
    Info::ListWindow window;
    switch (where) {
    case ListAt::Pointer:
        // Kept as sky coordinates, not pixels, so that a later LastPoint listing covers the same
        // place of the sky after the view has moved. The spans are the current view's each time,
        // so the region follows the zoom.
        InfoPointRA = view.Pix2RA(view.PointerX);
        InfoPointDec = view.Pix2Dec(view.PointerY);
        InfoPointSet = true;
        window = Info::windowAround(InfoPointRA, InfoPointDec, geo.RASpan, geo.DecSpan);
        break;
    case ListAt::LastPoint:
        window = Info::windowAround(InfoPointRA, InfoPointDec, geo.RASpan, geo.DecSpan);
        break;
    case ListAt::WholeView:
        window = Info::windowWholeView(geo);
        break;
    }

    const Info::ListingResult result =
        Info::listObjects(window, listingInput(), Info::SourceList());
    if (result.moonComputed) {
        map->skyLayers().MoonRA = result.moonRA;
        map->skyLayers().MoonDec = result.moonDec;
    }
    // The rows are replaced even when the listing is empty, and they must be in place before
    // LocateList, which does nothing without rows.
    m_rows.setRows(result.rows);
    ++m_rowsVersion;

    FormMainControls &c = m_core.controls;
    if (result.count >= 1) {
        const QString text = Info::countText(result.count);
        c.txtLBLSrcList = text;
        c.LBLStatus = text;
        LocateList(QPointF(view.PointerX, view.PointerY));
        c.ListView1Visible = true;
        m_core.touch();
        return;
    }
    // Hidden and announced before the message, so that no old list is left standing beside it.
    c.ListView1Visible = false;
    m_core.touch();
    Platform::prompter().message(Info::noSourcesMessage(m_core.views().current().MinFlux),
                                 Platform::MsgButtons::Ok);
}

// Leaves the visibility to the caller: the object search may fill the rows and keep the pop-up
// hidden.
void WindowInfoService::showRowsInEntryOrder(const QVector<Info::ListRow> &rows)
{
    m_rows.setRowsInEntryOrder(rows);
    ++m_rowsVersion;
    m_core.touch();
}

// Starts from the pop-up's present place, lets Info::LocateList adjust it to the picture size and
// the object's pixel, then stores it and hands it to the widgets. While the window loads or
// closes, or without rows, nothing moves.
void WindowInfoService::LocateList(std::optional<QPointF> objectPx)
{
    const MainWindowState &s = m_core.state;
    SkyMapService *map = sky();
    if (s.Loading || s.Closing || !map || m_rows.rows().isEmpty())
        return;
    const SkyMap::MapView &view = map->mapView();
    if (!objectPx) {
        const auto entry = GetSrcListIndex();
        const QVector<Info::SourceListEntry> &list = Info::SourceList();
        // A row whose entry is gone leaves the pop-up where it is.
        if (!entry || *entry <= 0 || *entry >= list.size())
            return;
        objectPx = QPointF(view.RA2Pix(list[*entry].RA), view.Dec2Pix(list[*entry].Dec));
    }
    Info::PopupGeometry g = popupGeometry();
    Info::LocateList(g, QSize(view.pictureWidth(), view.pictureHeight()), *objectPx);
    m_popup = g;
    if (writePopup)
        writePopup(g);
}

// Looks the selected row up by the key in its text, because the rows can be sorted differently
// from the source list. The result can still be 0, which callers that need a listed object must
// refuse.
std::optional<int> WindowInfoService::GetSrcListIndex() const
{
    if (m_rows.selected() < 0)
        return std::nullopt;
    return Info::GetSrcListIndex(Info::rowKey(m_rows.selectedText()));
}

// Without a selected row it returns silently; a row whose entry has gone is named in the status
// line as well. Callers need only test for an empty result.
std::optional<int> WindowInfoService::selectedEntry()
{
    if (m_rows.selected() < 0)
        return std::nullopt;
    const auto entry = GetSrcListIndex();
    // Entry 0 is never filled: a match there is no listed object either.
    if (entry && *entry > 0)
        return entry;
    m_core.controls.LBLStatus =
        Info::rowKey(m_rows.selectedText()) + QStringLiteral(" is no longer listed.");
    m_core.touch();
    return std::nullopt;
}

void WindowInfoService::PointToRADEC(double raHours, double decDeg)
{
    SkyMapService *map = sky();
    if (!map)
        return;
    map->runOnMap([&](SkyMap::MapView &m) {
        // The old marker goes before the view can move, while its stored pixels still fit the map
        // that is shown.
        if (m.MarkerDrawn) {
            m.MarkPoint = false;
            m.PointHere(m.PointerX, m.PointerY);
        }
    });
    const SkyMap::MapView &view = map->mapView();
    if (!(view.InRangeX(raHours) && view.InRangeY(decDeg)))
        map->SetViewtoRADEC(raHours, decDeg);
    map->runOnMap([&](SkyMap::MapView &m) {
        // Converted after the possible recentring; pixels taken earlier would belong to the old
        // view.
        m.PointerX = m.RA2Pix(raHours);
        m.PointerY = static_cast<float>(m.Dec2Pix(decDeg));
        m.MarkPoint = true;
        m.PointHere(m.PointerX, m.PointerY);
    });
    m_core.touch();
}

void WindowInfoService::PointToObject(int entry)
{
    const QVector<Info::SourceListEntry> &list = Info::SourceList();
    // Valid entries run from 1 to size - 1. With a list of size 4, entries 1 to 3 pass, while 0
    // and 4 do nothing.
    if (entry <= 0 || entry >= list.size())
        return;
    PointToRADEC(list[entry].RA, list[entry].Dec);
}

void WindowInfoService::MoveBeamToObject(int entry)
{
    SkyMapService *map = sky();
    const QVector<Info::SourceListEntry> &list = Info::SourceList();
    if (!map || entry <= 0 || entry >= list.size())
        return;
    // Copied out first, so that recentring the view cannot affect the position in use.
    const double ra = list[entry].RA;
    const double dec = list[entry].Dec;
    const SkyMap::MapView &view = map->mapView();
    if (!view.InRangeX(ra) || !view.InRangeY(dec))
        map->SetViewtoRADEC(ra, dec);
    map->runOnMap([&](SkyMap::MapView &m) {
        m.PointerX = m.RA2Pix(ra);
        m.PointerY = static_cast<float>(m.Dec2Pix(dec));
    });
    // Runs after the pointer is on the object. While placeBeam is not set, only the view and the
    // pointer change.
    if (placeBeam)
        placeBeam();
    m_core.touch();
}

void WindowInfoService::ListView1_ColumnClick(const QString &headerText)
{
    m_rows.columnClick(headerText);
    ++m_rowsVersion;
    m_core.touch();
}

void WindowInfoService::hideList()
{
    m_core.controls.ListView1Visible = false;
    m_core.touch();
}

// Ends before the map is touched when no row is selected or its entry is gone.
void WindowInfoService::mnuListPointTo_Click()
{
    const auto entry = selectedEntry();
    if (!entry)
        return;
    LocateList();
    PointToObject(*entry);
}

void WindowInfoService::mnuListMoveBeamTo_Click()
{
    const auto entry = selectedEntry();
    if (!entry)
        return;
    LocateList();
    MoveBeamToObject(*entry);
}

// Offered by default, even with no row or a lost entry. Only the exact names Moon, Jupiter and
// Sun, spaces trimmed, are refused: " Sun " gives false, "Saturn" gives true.
bool WindowInfoService::plotFluxOffered()
{
    const auto entry = GetSrcListIndex();
    const QVector<Info::SourceListEntry> &list = Info::SourceList();
    if (!entry || *entry >= list.size())
        return true;
    const QString name = list[*entry].ShortName.trimmed();
    return name != QLatin1String("Moon") && name != QLatin1String("Jupiter") &&
           name != QLatin1String("Sun");
}

void WindowInfoService::mnuDomeMoreInfo_Click()
{
    SkyMapService *map = sky();
    if (!map)
        return;
    // DoInfo lists around the pointer, so the pointer is first put on the stored arrow position.
    map->runOnMap([&](SkyMap::MapView &m) {
        m.PointerX = map->MapArrowX;
        m.PointerY = map->MapArrowY;
    });
    DoInfo(ListAt::Pointer);
}

// Finds the star nearest the pointer, marks it and shows its description, with the clock paused
// until the message is closed.
void WindowInfoService::mnuStarInfo_Click()
{
    SkyMapService *map = sky();
    WindowCatalogs *cat = catalogs();
    if (!map || !cat)
        return;
    SkyMap::SharedState &shared = SkyMap::sharedState();
    FormMainControls &c = m_core.controls;
    ViewRecord &view = m_core.views().current();

    // Pause: the view stops following the clock and the clock stops, until the end.
    const bool clockWasRunning = m_core.Timer1.isActive();
    const bool wasRealTime = shared.RealTimeMode;
    const bool wasTicked = c.mnuRealTimeChecked;
    const qint16 viewWasRealTime = view.RealTime;
    // The destructor gives the time flags back on every way out, the early return without a star
    // included. The view is held by reference, so its flag returns to the same record.
    struct Resume
    {
        std::function<void()> fn;
        ~Resume() { fn(); }
    } resume{[&] {
        shared.RealTimeMode = wasRealTime;
        c.mnuRealTimeChecked = wasTicked;
        view.RealTime = viewWasRealTime;
        if (clockWasRunning && !m_core.state.Closing)
            m_core.Timer1.start();
        m_core.touch();
    }};
    shared.RealTimeMode = false;
    c.mnuRealTimeChecked = false;
    view.RealTime = 0;
    m_core.Timer1.stop();

    trapped("star info marker", [&] {
        map->runOnMap([](SkyMap::MapView &m) {
            m.MarkPoint = false;
            m.PointHere(m.PointerX, m.PointerY);
        });
    });

    // Set inside the step but declared outside it; if it is still empty afterwards, the message
    // below appears and no star is read.
    std::optional<int> star;
    const QVector<Catalog::StarRecord> &stars = cat->stars.Stars;
    trapped("nearest star", [&] {
        const SkyMap::MapView &v = map->mapView();
        star = Info::nearestStar(stars, v.Pix2RA(v.PointerX), v.Pix2Dec(v.PointerY),
                                 v.geometry().RASpan);
    });
    if (!star) {
        Platform::prompter().message(QStringLiteral("No star near pointer"),
                                     Platform::MsgButtons::Ok);
        return;
    }
    const Catalog::StarRecord &s = stars[*star];
    trapped("star marker", [&] {
        map->runOnMap([&](SkyMap::MapView &m) {
            m.MarkPoint = true;
            m.PointHere(m.RA2Pix(s.RA), m.Dec2Pix(s.Dec));
        });
    });
    trapped("star description", [&] {
        c.LBLStatus = Info::starDescription(s.Info);
        m_core.touch();
    });
    // Shown last, with the marker and the status text already set.
    trapped("star message",
            [&] { Platform::prompter().message(Info::starMessage(s), Platform::MsgButtons::Ok); });
}

} // namespace Horizel
