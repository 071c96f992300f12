#include "window/WindowObserver.h"

#include "window/FormMainCore.h"

#include "astro/DateTimeValue.h"
#include "platform/Clock.h"
#include "skymap/MapView.h"

#include <QWidget>

namespace Horizel {

namespace {

// The observers of the process's main windows, first created first. The place and zone
// are the process's; each window holds a copy in its view and its caption.
QList<WindowObserverService *> &observers()
{
    static QList<WindowObserverService *> list;
    return list;
}

} // namespace

WindowObserverService::WindowObserverService(FormMainCore &core) : m_core(core), m_window(*this)
{
    observers().append(this);
}

WindowObserverService::~WindowObserverService()
{
    observers().removeAll(this);
}

WindowObserverService *WindowObserverService::openWindowsObserver() const
{
    for (WindowObserverService *o : observers()) {
        if (o != this && !o->m_core.state.Loading && !o->m_core.state.Closing)
            return o;
    }
    return nullptr;
}

void WindowObserverService::observerChanged()
{
    for (WindowObserverService *o : observers()) {
        if (o == this || o->m_core.state.Loading || o->m_core.state.Closing)
            continue;
        // The observer file and the longitude display are the process's too.
        o->m_core.state.settings.ObserverFileName = m_core.state.settings.ObserverFileName;
        o->m_core.state.settings.DisplayWest = m_core.state.settings.DisplayWest;
        o->m_window.takeObserverOf(m_window);
        o->showViewMomentInPicker();
        o->m_core.map().optionsChanged();
        o->m_core.touch();
    }
    // Every window brings its buttons, pickers, pages and watches in line.
    SkyMap::sharedState().announce();
}

void WindowObserverService::LoadObserver(const QString &path, bool noRefresh)
{
    // A new window of a running program takes the observer the open windows compute
    // with: read again from the file, it would replace, for every window, a place or zone
    // applied but not saved.
    if (m_core.state.Loading) {
        if (WindowObserverService *open = openWindowsObserver()) {
            m_core.state.settings.ObserverFileName = open->m_core.state.settings.ObserverFileName;
            m_core.state.settings.DisplayWest = open->m_core.state.settings.DisplayWest;
            m_window.takeObserverOf(open->m_window, true);
            m_core.map().optionsChanged();
            return;
        }
    }
    // Loading here means the process's first window: no observer is in use yet.
    m_window.LoadObserver(path, noRefresh, m_core.state.Loading);
    // The map takes the new place and elevation at its next redraw.
    m_core.map().optionsChanged();
    if (!m_core.state.Loading)
        observerChanged();
}

void WindowObserverService::UpdateObserverLabel()
{
    m_window.UpdateObserverLabel();
}

void WindowObserverService::askFirstUseLocation()
{
    m_window.askFirstUseLocation();
}

void WindowObserverService::MnuObserver_Click()
{
    m_window.MnuObserver_Click();
    showViewMomentInPicker();
    m_core.touch();
    observerChanged();
}

void WindowObserverService::showViewMomentInPicker()
{
    // The picker shows the view's moment in the zone the observer has now, so that the
    // update button applies that same moment and the map stays where it is.
    const SkyMap::SharedState &shared = SkyMap::sharedState();
    m_core.DTPick_Change(m_core.views().current().ViewDate +
                         (shared.ShowLocalTime ? shared.ObserverTimeZone / 24.0 : 0.0));
}

double &WindowObserverService::ObserverLatitude()
{
    return SkyMap::sharedState().ObserverLatitude;
}

double &WindowObserverService::ObserverLongitude()
{
    return SkyMap::sharedState().ObserverLongitude;
}

double &WindowObserverService::ObserverTimeZone()
{
    return SkyMap::sharedState().ObserverTimeZone;
}

QString &WindowObserverService::ObserverFileName()
{
    return m_core.state.settings.ObserverFileName;
}

bool &WindowObserverService::DisplayWest()
{
    return m_core.state.settings.DisplayWest;
}

bool &WindowObserverService::DetectTZ()
{
    return m_core.state.settings.DetectTZ;
}

double &WindowObserverService::TimeZone()
{
    return m_core.state.TimeZone;
}

ViewRecord &WindowObserverService::currentView()
{
    return m_core.views().current();
}

const ViewRecord &WindowObserverService::workingView() const
{
    return m_core.views().Views[0];
}

void WindowObserverService::RefreshView()
{
    m_core.refreshView();
}

void WindowObserverService::LoadHorizonFile(const QString &path)
{
    m_core.catalog().LoadHorizonFile(path);
}

bool WindowObserverService::clockEnabled() const
{
    return m_core.Timer1.isActive();
}

void WindowObserverService::setClockEnabled(bool enabled)
{
    if (enabled)
        m_core.Timer1.start();
    else
        m_core.Timer1.stop();
}

void WindowObserverService::requestFullRedraw()
{
    m_core.state.UpdateCounter = m_core.state.settings.UpdateInterval;
}

void WindowObserverService::setObserverCaption(const QString &text)
{
    m_core.controls.LBLObserver = text;
    m_core.touch();
}

void WindowObserverService::setLmstCaption(const QString &text)
{
    m_core.controls.LBLlmst = text;
    m_core.touch();
}

double WindowObserverService::localClockNow() const
{
    return FormMainCore::clockLocal();
}

QWidget *WindowObserverService::dialogParent()
{
    return qobject_cast<QWidget *>(m_core.parent());
}

} // namespace Horizel
