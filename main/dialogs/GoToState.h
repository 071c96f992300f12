#pragma once
// The go-to values shared by the go-to dialog and its callers ("Manual RADEC Entry",
// "Manual AZEL Entry", the tracking table): set before the dialog is shown, read after
// it closes. One set per process; they keep their values for the program's run, so the
// elevation/azimuth boxes show the last elevation and azimuth entered.
#include <QString>

struct GoToValues
{
    // Elevation/azimuth entry (true) or RA/Dec entry (false).
    bool GoToAltAzMode = false;
    // The dialog was left with Cancel; cleared when it opens.
    bool GoToCancelled = false;
    // Hours and degrees, in and out.
    float GoToRA = 0.0f;
    float GoToDec = 0.0f;
    // Degrees; kept from the last entry (callers do not set them).
    float GoToAlt = 0.0f;
    float GoToAz = 0.0f;
    // Of the current view: sidereal time in hours, longitude (west-positive degrees),
    // latitude in degrees.
    float GoToLST = 0.0f;
    float GoToLongitude = 0.0f;
    float GoToLatitude = 0.0f;
    // The object the tracking table is opened for ("Sun", "Moon", "Jupiter" are
    // followed); empty for a fixed position.
    QString GoToName;
};

// The one set of the process.
GoToValues &goToState();
// Puts every value back to its start (tests).
void resetGoToState();
