#pragma once
// The telescope of one main window as its definition and its link describe it.
#include <QString>

namespace Horizel {

struct TelescopeSettings
{
    // The definition last read whole (full path).
    QString TelescopeFile;
    // Sent to the control point and shown in captions: the definition's NAME, else its
    // file name without folder and extension.
    QString TelescopeName;
    // The control point's address, port (1..65535) and log-on password.
    QString TelescopeIP = QStringLiteral("127.0.0.1");
    int TelescopePort = kDefaultPort;
    QString TelescopePW;
    // A local DDE telescope program instead of a control point.
    bool TelescopeIsDDE = false;
    // The control point is at another site: its site and clock reports are taken.
    bool TelescopeIsRemote = false;
    // On disconnect the control point is told to end ("UNLOADCP").
    bool TelescopeShutdown = false;
    // No actual position comes from the telescope: the beam follows the requested one.
    bool NonPositionReporting = false;
    // Site latitude in degrees, north positive (-999 until a definition or the control
    // point gives it); longitude in degrees, west positive 0..360.
    double TelescopeLatitude = -999.0;
    double TelescopeLongitude = 0.0;
    // Beam widths east-west and north-south, degrees.
    double TelescopeEWBW = 10.0;
    double TelescopeNSBW = 10.0;
    // The driver's identity: the control point's "DRIVERID:" report, or "DDE".
    QString TelescopeDriverID;

    static constexpr int kDefaultPort = 5566;
};

} // namespace Horizel
