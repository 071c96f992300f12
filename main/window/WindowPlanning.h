#pragma once
// The ephemeris import, fringe and dispersion calculators and FITS conversion of one
// main window: which of them the program has, showing each the way the Tools menu
// asks, and the ephemeris window's exchange with the map's track.
#include "dialogs/ToolCommands.h"
#include "skymap/layers/sky/EphemerisPoint.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

namespace Horizel {

class FormMainCore;
class SkyMapService;

class PlanningToolWindows
{
public:
    PlanningToolWindows(FormMainCore &core, SkyMapService &map, bool &ephemerisCancelled);

    // Whether `window` is one of these.
    static bool hasToolWindow(ToolWindow window);
    // Shows it; false when `window` is none of these.
    bool showToolWindow(ToolWindow window, QWidget *parent);
    void copyEphemerisTrackToPoints();
    int copyEphemerisPointsToTrack();

private:
    FormMainCore &m_core;
    SkyMapService &m_map;
    bool &m_ephemerisCancelled;
    QVector<EphemerisPoint> m_ephemerisPoints{EphemerisPoint{}};
    QPointer<QWidget> m_fringe;
    QPointer<QWidget> m_fits;
};

} // namespace Horizel
