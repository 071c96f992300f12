#pragma once
// The planning and conversion tool windows of one main window: which of them the
// program has, and showing each the way the Tools menu asks (one window of its kind
// brought forward, or a new one at each use). Each tool's own opener lives in a
// function of its own below, so that tools join without touching one another.
#include "dialogs/ToolCommands.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DriftHost;
namespace DriftTable {
struct Transits;
}

namespace Horizel {

class FormMainCore;
class SkyMapService;

class WindowTools
{
public:
    WindowTools(FormMainCore &core, SkyMapService &map);
    ~WindowTools();

    static bool hasToolWindow(ToolWindow window);
    void showToolWindow(ToolWindow window);
    // The window's transit list (FormMain.GetTransitList) in the drift-scan table's form;
    // false when the window has nothing to list from.
    static bool transitList(FormMainCore &core, DriftTable::Transits &list, bool beamTransit);
    // The open windows (null while closed).
    QWidget *trackingWindow() const { return m_tracking; }
    QWidget *driftWindow() const { return m_drift; }

private:
    // Shows `window`, restored from minimised, and brings it forward.
    static void bringForward(QWidget *window);

    void showTracking();
    void showDrift();

    FormMainCore &m_core;
    SkyMapService &m_map;
    QPointer<QWidget> m_tracking;
    QPointer<QWidget> m_drift;
    std::unique_ptr<DriftHost> m_driftHost;
};

} // namespace Horizel
