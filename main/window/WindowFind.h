#pragma once
// The catalogue searches of one main window: an object found by name, the objects in
// the beam (both into the program's source list and the list pop-up) and the
// drift-scan transit list.
#include <QObject>
#include <QString>

#include <memory>

namespace Catalog {
struct TransitList;
}

namespace Horizel {

class FormMainCore;
class SkyMapService;
class WindowInfoService;
struct WindowCatalogs;

class WindowFind
{
public:
    WindowFind(FormMainCore &core, std::shared_ptr<WindowCatalogs> catalogs);
    ~WindowFind();
    WindowFind(const WindowFind &) = delete;
    WindowFind &operator=(const WindowFind &) = delete;

    // FormMain.FindObject: lists the objects of that name, centres the view on the first
    // when it lies outside and marks it. With `hidelist` the pop-up stays hidden and
    // empty (the task editor reads the source list itself).
    void FindObject(const QString &Oname, bool hidelist = false);

    // FormMain.GetBeamSources: lists every object inside the beam. The views stop
    // following the clock while the list is open: the real-time check and the current
    // view's flag read "off" until the list is closed or replaced, then come back.
    void GetBeamSources();

    // FormMain.GetTransitList for the current view; false without a map.
    bool GetTransitList(Catalog::TransitList &list, bool IsBeamTransit);

private:
    SkyMapService *map() const;
    WindowInfoService *info() const;
    // The beam list was closed or replaced: give back the flags it suspended.
    void checkBeamListClosed();

    FormMainCore &m_core;
    std::shared_ptr<WindowCatalogs> m_catalogs;
    QMetaObject::Connection m_watch;

    // The time-mode flags as they were before the beam list opened.
    bool m_running = false;
    bool m_beamListSuspended = false;
    bool m_wasRealTime = false;
    bool m_wasTicked = false;
    qint16 m_viewWasRealTime = 0;
    int m_suspendedView = 0;
};

} // namespace Horizel
