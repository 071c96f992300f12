#pragma once
// The state of one main window: its views, its options as the settings store holds
// them, tag, flags, clock values, beam, tracked object and selected point. Every subsystem of the
// main window reads and sets these fields through the window's FormMainCore; process-wide values
// are in ProcessState.
#include "settings/MainSettings.h"
#include "telescope/TelescopeSettings.h"

#include <QString>

namespace Horizel {

// The view records are the map's (FormMainCore::views()); the Sun's and the Moon's
// positions of the last redraw and the selected point too (MapService).
struct MainWindowState
{
    // The options, one member per settings key (UpdateInterval, CenterOnMeridian,
    // CenterOnBeam, ShowBeam, BeamAlt, BeamAz, NsBw, EwBw, TransitsAt, DetectTZ,
    // ShowTelescopePanel, AutoNews, DisplayWest, LastTelescopeLoaded, ...).
    MainSettings settings;

    // "main_000000" for the first main window of the process, else "main_" and six digits.
    QString Tag;

    // Start-up under way: the clock ignores its ticks and the layout does nothing.
    bool Loading = false;
    // Set first thing at shut-down and never cleared: clock, redraws and socket
    // handlers return at once.
    bool Closing = false;
    // A clock tick (or shut-down) is under way; redraws then leave the undo copy alone.
    bool ClockBusy = false;
    // A connect to the control point is running; the clock skips its ticks meanwhile.
    bool Connecting = false;
    bool Connected = false;
    // Connect at the next clock tick (from the setting ConnectToScopeOnStartUp).
    bool ConnectPending = false;
    // The map's pop-up menu is open; the clock skips its ticks meanwhile.
    bool PopupMenuOpen = false;
    // Escape, or shut-down: long waits end when they see it.
    bool AbortRequested = false;
    // The first periodic refresh (with the one automatic news check) has happened.
    bool FirstRefreshDone = false;
    // The telescope client waits for the control point to confirm a stop.
    bool StoppingTasks = false;

    // The dome view is shown enlarged (not stored).
    bool DomeLarge = false;

    // Seconds counted since the last periodic refresh.
    int UpdateCounter = 0;

    // The tracked object: RA in hours, Dec in degrees.
    bool Tracking = false;
    QString TrackingName;
    double TrackingRA = 0.0;
    double TrackingDec = 0.0;

    // The beam centre on the sky (RA hours, Dec degrees); its place on the local sky
    // and its widths are settings.BeamAlt, BeamAz, EwBw, NsBw. The clock moves it every
    // second; the map draws it where these say.
    double BeamRA = 0.0;
    double BeamDEC = 0.0;

    // The observer's time zone as the settings copied it, hours east of UT.
    double TimeZone = 0.0;
    // The telescope as its definition and its link describe it (when it reports no
    // position, NonPositionReporting, the clock moves the beam itself).
    TelescopeSettings telescope;
    QString AutomationLogFile;
};

} // namespace Horizel
