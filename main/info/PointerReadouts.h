#pragma once
// The readouts of the sky point under the pointer, on the main map and on the dome
// view, the arrows that mark that point on the other picture, and the decision a
// rubber-band drag on the map comes to. Pure: the window shows the results.
#include "skymap/MapGeometry.h"

#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace Info {

// What the readouts read of the window.
struct ReadoutContext
{
    double latitude = 0.0;   // degrees north, of the current view
    double lmst = 0.0;       // hours, of the current view
    double viewDate = 0.0;   // UT date-time value of the current view
    bool transitsAt = false; // transit readouts as times of day (else time left)
    bool localTime = false;  // the window shows local time
    double timeZone = 0.0;   // observer's zone, hours east of UT
    double beamRA = 0.0;     // hours
    // Declination range of the beam outline drawn last (degrees).
    double beamMinDec = 92.0;
    double beamMaxDec = -92.0;
    // The background value at (column 0..720, row 0..360); nullopt without one.
    std::function<std::optional<float>(int column, int row)> temperature;
};

struct PointerReadouts
{
    QString LBLRA, LBLDEC, LBLAlt, LBLAZ;
    // Left as they are when nullopt (the point is off the background grid).
    std::optional<QString> LBLBKG, LBLglng, LBLglat;
    QString LBLNextTransit, LBLNextBeamTransit;
    double elevation = 0.0; // degrees
    double azimuth = 0.0;   // degrees 0..360
    double ra = 0.0;        // hours
    double dec = 0.0;       // degrees
};

// The background grid cell of (ra hours, dec degrees): x the column 720 - 30 ra, y the
// row (dec + 90) x 2, each rounded to the nearest whole number (halves to even);
// nullopt when either is negative or the cell lies beyond column 720 or row 360.
std::optional<QPoint> backgroundCell(double raHours, double decDeg);
// A background value as the map shows it: "#####0.0", or the general number form when
// that would take more than 8 characters.
QString mapBackgroundText(float value);
// The time of day of a date-time value as "HH:nn:ss", rounded to the second.
QString timeOfDayText(double dateTime);
// A transit `days` away: the time left, or with transitsAt the time of day of the
// transit (local time when the window shows it).
QString transitText(double days, const ReadoutContext &ctx);

// The readouts of the map pointer at (ra, dec).
PointerReadouts mapReadouts(double raHours, double decDeg, const ReadoutContext &ctx);

// Dome units (x right, y up) of elevation e and azimuth A: radius 1 - e / 90, angle
// A + 90 degrees from the +x axis (north up, east to the left).
QPointF domePoint(double elevationDeg, double azimuthDeg);
// The elevation and azimuth of a dome point (the inverse of domePoint): the centre
// reads 90 and 360, due north 360, east 90, south 180, west 270.
struct DomeSkyPoint
{
    double elevation = 90.0;
    double azimuth = 360.0;
};
DomeSkyPoint domeInverse(double x, double y);
// The readouts of the dome pointer at dome point (x, y); nullopt outside the horizon
// circle (elevation below 0).
std::optional<PointerReadouts> domeReadouts(double x, double y, const ReadoutContext &ctx);

// The arrow marking a point: three lines from P to (X + a, Y + a), (X + b, Y) and
// (X, Y + b). On the map a = 8 and b = 5 pixels; on the dome 0.08 and 0.05 units.
QVector<QLineF> arrowLines(QPointF p, double a, double b);
inline constexpr double kMapArrowA = 8.0;
inline constexpr double kMapArrowB = 5.0;
inline constexpr double kDomeArrowA = 0.08;
inline constexpr double kDomeArrowB = 0.05;

// The four lines of a box from one corner to the opposite one.
QVector<QLineF> boxLines(QPointF from, QPointF to);

// What a left-button release after a drag on the map does.
enum class ZoomOutcome {
    Zoom,     // zoom to the limits
    TooSmall, // redraw unchanged, "Select larger region"
    Click,    // a click or a drag along one axis: clear the status line, redraw
};
struct ZoomDecision
{
    ZoomOutcome outcome = ZoomOutcome::Click;
    double ra1 = 0.0; // left edge, hours
    double ra2 = 0.0; // right edge, hours
    double dec1 = 0.0;
    double dec2 = 0.0;
};
ZoomDecision decideZoom(const SkyMap::MapGeometry &geo, double startX, double startY, double endX,
                        double endY);

} // namespace Info
