#pragma once
// Values shared by every main window of the process: the real-time flag, the version
// text, whether the first window has drawn its tag, the observer's place and zone,
// and whether times are shown as local time.
#include <QString>

struct ProcessState
{
    // The views follow the clock. Switching one window to fixed time clears it for all.
    bool RealTime = true;
    // "major.minor.revision", composed at each window's start-up.
    QString VersionText;
    // Set once the first main window of the process has taken the tag "main_000000".
    bool FirstWindowCreated = false;

    // The observer, as the observer file and the observer window set it.
    // Longitude in degrees west-positive 0..360, latitude in degrees north-positive.
    double ObserverLongitude = 155.0;
    double ObserverLatitude = 19.0;
    // Hours east of UT of the observer's place.
    double ObserverTimeZone = 0.0;

    // The date picker and listed times show local time instead of UT (not stored).
    bool ShowLocalTime = false;
};

// The one instance of the process.
ProcessState &processState();
// Puts every value back to its start (tests start each case from a fresh process state).
void resetProcessState();
