// The information windows and object watches of the object information: the page of a
// listed object and its window, closing and reopening those windows, the watches with
// their file, the flux plot command and the drops on the map.
#include "window/WindowInfo.h"

#include "window/FormHyperInfo.h"
#include "window/FormMainCore.h"
#include "window/FormObjectWatch.h"
#include "window/OpenWindows.h"
#include "window/SkyServices.h"

#include "info/FluxPlotCommand.h"
#include "info/MapDrops.h"
#include "info/ObjectWatches.h"
#include "info/SourceList.h"
#include "platform/Prompter.h"

namespace Horizel {

namespace {

// MoreInfo() puts this tag on the windows it opens. The code below finds information windows by
// their tag in the list of loaded windows and keeps no pointers to them.
const QString kHypeTag = QStringLiteral("HYPE");
const QString kWatchTag = QStringLiteral("Object Watch");

// Searches the list of loaded windows afresh on each call and returns nullptr when none has the
// tag. The closing loops below rely on this: they unload the window found and ask again, so an
// unloaded window must be gone from the list or they would not end.
QWidget *firstWithTag(const QString &tag)
{
    for (QWidget *w : OpenWindows::loaded()) {
        if (OpenWindows::tagOf(w) == tag)
            return w;
    }
    return nullptr;
}

// The order is that of OpenWindows::loaded(), and ShowObjectWatch() counts in it. A tagged window
// of another class is left out.
QList<FormObjectWatch *> watchWindows()
{
    QList<FormObjectWatch *> out;
    for (QWidget *w : OpenWindows::loaded()) {
        if (OpenWindows::tagOf(w) == kWatchTag) {
            if (auto *watch = qobject_cast<FormObjectWatch *>(w))
                out.append(watch);
        }
    }
    return out;
}

// Entry 0 is never accepted, so the usable entries start at 1: a list of size 4 gives 1 to 3, and
// a list of size 0 or 1 gives none.
bool validEntry(int index)
{
    return index > 0 && index < Info::SourceList().size();
}

} // namespace

// Gathers what a page depends on from two view records: the current view gives the place, zone and
// moment shown, while record 0, the working view, gives the place and date of the work fields.
Info::InfoPageInput WindowInfoService::infoPageInput() const
{
    Info::InfoPageInput in;
    const ViewRecord &view = m_core.views().current();
    const ViewRecord &working = m_core.views().Views[0];
    const MainWindowState &s = m_core.state;
    in.longitude = view.Longitude;
    in.latitude = view.Latitude;
    in.timeZone = view.TimeZone;
    in.lmst = view.LMST;
    in.viewDate = view.ViewDate;
    in.workLongitude = working.Longitude;
    in.workLatitude = working.Latitude;
    in.workDate = working.ViewDate;
    in.showBeam = s.settings.ShowBeam;
    // The beam of the page's own moment and place (a page rebuilt for a new time is
    // made before the redraw has moved the window's beam).
    const QPointF beam = m_core.beamCentre(view);
    in.beamRA = beam.x();
    in.beamDec = beam.y();
    in.beamAz = s.settings.BeamAz;
    in.beamAlt = s.settings.BeamAlt;
    // The declinations the beam sweeps as the sky turns: its centre plus and minus half
    // its north-south width.
    in.beamMinDec = beam.y() - s.settings.NsBw / 2.0;
    // With a beam centre at 20 degrees and a width of 4, the limits are 18 and 22.
    in.beamMaxDec = beam.y() + s.settings.NsBw / 2.0;
    // With no format in the settings, the one InfoPageInput starts with stays in force.
    if (!s.settings.DateFormat.isEmpty())
        in.dateFormat = s.settings.DateFormat;
    in.displayWest = s.settings.DisplayWest;
    return in;
}

// Builds the page, writes it to disk and only then creates the window, so a failed write leaves a
// message and no empty window. An index outside the list is ignored without a message.
void WindowInfoService::MoreInfo(int index)
{
    if (!validEntry(index))
        return;
    // The entry is held by reference until its window is shown, so nothing in between may refill
    // the source list.
    Info::SourceListEntry &entry = Info::SourceList()[index];
    const Info::InfoPageInput input = infoPageInput();
    // Remembers the place and zone these pages were computed for; pagesFollowTheObserver()
    // compares them with the current view to decide whether the pages are out of date.
    m_pagesPlace = PagesPlace{input.latitude, input.longitude, input.timeZone};
    const Info::InfoPageText page = Info::infoPageText(entry, input);
    // A Moon position worked out for the page is handed to the map's layers too, so that both use
    // the same one. Without a map this step is skipped.
    if (page.moonComputed) {
        if (SkyMapService *map = sky()) {
            map->skyLayers().MoonRA = page.moonRA;
            map->skyLayers().MoonDec = page.moonDec;
        }
    }
    const std::optional<QString> more = Info::morePage(entry, Info::helpFolder());
    const QString path = Info::infoPagePath();
    QString error;
    if (!Info::writeInfoPage(path, page.html, &error)) {
        Platform::prompter().message(QStringLiteral("Could not write the information page ") +
                                         path + QStringLiteral(":\r\n") + error,
                                     Platform::MsgButtons::Ok);
        return;
    }
    auto *window = new FormHyperInfo();
    window->setProperty("Tag", kHypeTag);
    // The name is stored trimmed, and the lookups depend on it: BringHypeForward() compares it
    // exactly, and UpdateHypeWindows() checks it against the trimmed name of the list entry.
    window->hHypeName = entry.ShortName.trimmed();
    window->SearchIndex = index;
    window->setWindowTitle(entry.ShortName);
    window->setMoreFile(more.value_or(QString()));
    window->showPage(path);
    window->show();
}

// Rebuilds the pages when the latitude, longitude or zone differs from the remembered one. A zone
// going from 1 to 2 is enough; a new date alone is not. With no information window left the
// remembered place is dropped, and later calls return at once until MoreInfo() sets it again.
void WindowInfoService::pagesFollowTheObserver()
{
    if (!m_pagesPlace || m_core.state.Loading || m_core.state.Closing)
        return;
    if (!firstWithTag(kHypeTag)) {
        m_pagesPlace.reset();
        return;
    }
    const ViewRecord &view = m_core.views().current();
    if (PagesPlace{view.Latitude, view.Longitude, view.TimeZone} == *m_pagesPlace)
        return;
    UpdateHypeWindows();
}

void WindowInfoService::RemoveHypeWindows()
{
    while (QWidget *w = firstWithTag(kHypeTag))
        FormHyperInfo::unload(w);
}

// Works in three steps: note the names while closing the windows, list the objects again, then
// reopen by name. Names are kept instead of indexes because the new listing may put an object at
// another position.
void WindowInfoService::UpdateHypeWindows()
{
    QStringList noted;
    while (QWidget *w = firstWithTag(kHypeTag)) {
        if (auto *info = qobject_cast<FormHyperInfo *>(w)) {
            const QVector<Info::SourceListEntry> &list = Info::SourceList();
            // The list may have been filled again since the window opened: its own name
            // then tells which object it showed.
            const int i = info->SearchIndex;
            // The index is trusted only while the entry there still has the window's name.
            // Otherwise the trimmed name is brought back to the list's fixed length, since the
            // search below compares names untrimmed.
            if (i >= 0 && i < list.size() && list[i].ShortName.trimmed() == info->hHypeName)
                noted.append(list[i].ShortName);
            else
                noted.append(Info::SourceListEntry::fixedText(
                    info->hHypeName, Info::SourceListEntry::kShortNameLength));
        }
        FormHyperInfo::unload(w);
    }
    if (InfoPointSet)
        DoInfo(ListAt::LastPoint);
    if (!noted.isEmpty()) {
        const qsizetype count = Info::SourceList().size();
        for (qsizetype i = 0; i < count; ++i) {
            // Windows come back in list order, not in the order they were open. The size is tested
            // again on each pass because count was taken before MoreInfo() ran.
            for (const QString &name : std::as_const(noted)) {
                if (!name.trimmed().isEmpty() && i < Info::SourceList().size() &&
                    Info::SourceList()[i].ShortName == name)
                    MoreInfo(static_cast<int>(i));
            }
        }
    }
    if (focusMainWindow)
        focusMainWindow();
}

void WindowInfoService::BringHypeForward(const QString &HypeName)
{
    for (QWidget *w : OpenWindows::loaded()) {
        if (OpenWindows::tagOf(w) != kHypeTag)
            continue;
        auto *info = qobject_cast<FormHyperInfo *>(w);
        if (info && info->hHypeName == HypeName) {
            info->show();
            info->raise();
            info->activateWindow();
            return;
        }
    }
}

// An index of 0 or more takes name and position from the source list and overrides the other
// arguments; a negative one uses the arguments as given. Text is returned only when the window
// could not be created. A bad index, a watch already open and a full set all return nullopt.
std::optional<QString> WindowInfoService::AddObjectWatch(int Lindex, QString tName, double tra,
                                                         double tdec, bool AutoLoad, bool OnTop)
{
    if (Lindex > -1) {
        if (!validEntry(Lindex))
            return std::nullopt;
        const Info::SourceListEntry &e = Info::SourceList()[Lindex];
        tra = e.RA;
        tdec = e.Dec;
        tName = e.ShortName;
        // A watch added from the list starts without automatic loading, so SaveObjectWatches()
        // skips it unless that flag is set later.
        AutoLoad = false;
        OnTop = false;
    }
    int others = 0;
    for (FormObjectWatch *w : watchWindows()) {
        // Names match without regard to case or outer spaces, so "m31 " finds "M31". The watch
        // already open is shown again, even if hidden, and keeps its own position and settings.
        if (w->wObjectName.trimmed().compare(tName.trimmed(), Qt::CaseInsensitive) == 0) {
            w->wHidden = false;
            w->show();
            return std::nullopt;
        }
        ++others;
    }
    // No match was found, so others now counts all open watches: with 8 open, a ninth is refused.
    if (others >= 8) {
        Platform::prompter().message(QStringLiteral("Max number of Object Watches is 8."),
                                     Platform::MsgButtons::Ok);
        return std::nullopt;
    }
    QString error;
    FormObjectWatch *w = FormObjectWatch::create(&error);
    if (!w)
        return error;
    const ViewRecord &working = m_core.views().Views[0];
    w->wObjectRA = tra;
    w->wObjectDEC = tdec;
    w->wObjectName = tName;
    w->wTime = working.ViewDate;
    w->wlmst = working.LMST;
    w->wLat = working.Latitude;
    w->wLng = working.Longitude;
    w->wTZ = working.TimeZone;
    w->wAutoStart = AutoLoad;
    w->SetMeOnTop(OnTop);
    w->show();
    // Comes after the object, time and place have been filled in, so the update works with this
    // watch's values.
    w->UpdateAll();
    return std::nullopt;
}

void WindowInfoService::ShowObjectWatch(int oIndex)
{
    const QList<FormObjectWatch *> watches = watchWindows();
    // Positions count from 1: with three watches, 1 to 3 are accepted and 1 means watches[0].
    if (oIndex < 1 || oIndex > watches.size())
        return;
    FormObjectWatch *w = watches[oIndex - 1];
    if (w->isMinimized())
        w->showNormal();
    w->wHidden = false;
    w->show();
    w->raise();
}

void WindowInfoService::SaveObjectWatches()
{
    QVector<Info::WatchRecord> records;
    for (FormObjectWatch *w : watchWindows()) {
        // Only watches marked for automatic loading are kept. If there are none, an empty set of
        // records is still passed to the writer.
        if (!w->wAutoStart)
            continue;
        Info::WatchRecord r;
        r.ShortName = Info::watchNameField(w->wObjectName);
        r.RA = w->wObjectRA;
        r.Dec = w->wObjectDEC;
        r.OnTop = w->onTopChecked();
        records.append(r);
    }
    QString error;
    if (!Info::writeWatchFile(Info::watchesPath(), records, &error))
        Platform::prompter().message(
            QStringLiteral("There was error saving your Object Watch File:\r\n") + error,
            Platform::MsgButtons::Ok);
}

void WindowInfoService::LoadWatches()
{
    const Info::WatchFileContent content = Info::readWatchFile(Info::watchesPath());
    auto fail = [](const QString &why) {
        Platform::prompter().message(
            QStringLiteral("There was error loading your Watch Object File:\r\n") + why,
            Platform::MsgButtons::Ok);
    };
    if (!content.ok) {
        fail(content.error);
        return;
    }
    for (const Info::WatchRecord &r : content.records) {
        // The negative index makes AddObjectWatch() use the record's own values, and true marks
        // the watch to be saved again. The first window that cannot be created ends the loading;
        // those opened before it stay.
        if (const auto error = AddObjectWatch(-99, r.ShortName, r.RA, r.Dec, true, r.OnTop)) {
            fail(*error);
            return;
        }
    }
}

// Lists at most 8 names of each kind in the order of the loaded windows, the order
// ShowObjectWatch() also counts in.
WindowInfoService::WindowMenuEntries WindowInfoService::windowMenuEntries()
{
    WindowMenuEntries out;
    for (QWidget *w : OpenWindows::loaded()) {
        const QString tag = OpenWindows::tagOf(w);
        if (tag == kWatchTag && out.watches.size() < 8) {
            out.watches.append(w->property("wObjectName").toString());
        } else if (tag == kHypeTag && out.infos.size() < 8) {
            if (auto *info = qobject_cast<FormHyperInfo *>(w))
                out.infos.append(info->hHypeName);
        }
    }
    return out;
}

void WindowInfoService::mnuListMoreInfo_Click()
{
    if (const auto entry = selectedEntry())
        MoreInfo(*entry);
}

void WindowInfoService::mnuListAddWatch_Click()
{
    const auto entry = selectedEntry();
    if (!entry)
        return;
    if (const auto error = AddObjectWatch(*entry))
        Platform::prompter().message(QStringLiteral("The watch could not be opened:\r\n") + *error,
                                     Platform::MsgButtons::Ok);
}

void WindowInfoService::mnuPlotFlux_Click()
{
    const auto entry = selectedEntry();
    if (!entry)
        return;
    const auto request = Info::fluxPlotRequest(Info::SourceList()[*entry]);
    if (!request) {
        Platform::prompter().message(QStringLiteral("Not enough data to plot flux."),
                                     Platform::MsgButtons::Ok);
        return;
    }
    // The opener is a process-wide function that PlanningToolWindows sets in its constructor;
    // while it is empty, the command does nothing.
    if (const Info::FluxPlotOpener &open = Info::fluxPlotOpener())
        open(*request);
}

// The source name tells which of three things was dropped: the pop-up's caption, the editor's
// record handle or the picture label. Other names are ignored.
void WindowInfoService::Pic1_DragDrop(const QString &sourceName, double x, double y,
                                      const QByteArray *record)
{
    if (sourceName == QLatin1String(Info::kPopupCaptionSource)) {
        SkyMapService *map = sky();
        if (!map)
            return;
        const SkyMap::MapView &view = map->mapView();
        const auto moved = Info::popupDroppedAt(
            popupGeometry(), QSize(view.pictureWidth(), view.pictureHeight()), x, y, SrcListGrabX);
        if (!moved)
            return;
        // The new place is stored before writePopup is called, so the stored geometry is right
        // even when no writer is set.
        m_popup = *moved;
        if (writePopup)
            writePopup(*moved);
        return;
    }
    if (sourceName == QLatin1String(Info::kEditorHandleSource)) {
        WindowCatalogs *cat = catalogs();
        if (!cat)
            return;
        const auto dragged = Info::draggedSourceRecord(record, Info::dragSourcePath());
        if (!dragged)
            return;
        if (Platform::prompter().message(
                QStringLiteral("Add this source record to current loaded source file?"),
                Platform::MsgButtons::YesNo) == Platform::MsgResult::Yes)
            cat->sources.InsertSourceRecord(*dragged);
        // Reached after either answer, while a drop without a readable record has already
        // returned.
        m_core.touch();
        return;
    }
    if (sourceName == QLatin1String(Info::kPictureLabelSource)) {
        if (dropPictureLabel)
            dropPictureLabel(x, y);
    }
}

} // namespace Horizel
