#pragma once
// The computation behind the tracking table: the checks of its boxes, and for one
// object and a span of time the elevation and azimuth at each step with the table row,
// the chart position and the chart's time labels. No widget in here.
#include <QString>

#include <optional>
#include <vector>

namespace TrackingSteps {

// The object: a fixed RA/Dec, or a body whose position moves during the table.
enum class Body { Fixed, Sun, Moon, Jupiter };
// "Sun", "Moon" and "Jupiter" (exactly so) select the body; anything else is Fixed.
Body bodyOf(const QString &name);
// The caption of the window for the object: "Tracking Table", with "     the Sun",
// "     the Moon" or "     Jupiter" after it for a body.
QString caption(Body body);

// The message of the first box that is not acceptable, or nothing when all are. The
// values are the boxes' numbers; `altMaxText` is the maximum box as typed.
std::optional<QString> checkBoxes(double intervalMin, double durationHours, double altMin,
                                  double altMax, const QString &altMaxText);

// RA (hours) and Dec (degrees) from the RA and Declination boxes, or the message that
// says which box is not a position (empty, unreadable, or out of 0..24 h / -90..90 deg).
struct Position
{
    double raHours = 0.0;
    double decDeg = 0.0;
};
struct PositionRead
{
    std::optional<Position> position;
    QString message;
};
PositionRead readPosition(QString raText, QString decText);

// One step of the table.
struct Step
{
    double t = 0.0;  // date-time in the selected time system (as listed)
    double el = 0.0; // degrees
    double az = 0.0; // degrees 0..360
    QString row;     // the table row (listed only inside the elevation band)
    QString label;   // "HH:nn" when the chart labels this step, else empty
};

struct Request
{
    Body body = Body::Fixed;
    Position fixed;           // used for Body::Fixed
    double start = 0.0;       // date-time in the selected time system
    bool ut = true;           // the start and the rows are UT (else local time)
    double timeZoneHours = 0; // hours east of UT, fractions applied exactly
    double intervalMin = 15;
    double durationHours = 24;
    double latitudeDeg = 0;
    double longitudeWestDeg = 0;
};

// Local time to UT (t less the time zone) unless the times are UT.
double Ctime(double t, bool ut, double timeZoneHours);

// Every step from the start to the end of the span, the end included.
std::vector<Step> compute(const Request &request);

// Whether a step's elevation lies in the listed band (both ends included).
inline bool listed(double el, double altMin, double altMax)
{
    return el >= altMin && el <= altMax;
}

// The chart's x of an azimuth: centred north, azimuths below 180 go beyond 360.
inline double chartX(double az, bool centerNorth)
{
    return centerNorth && az < 180.0 ? az + 360.0 : az;
}

// The pointer readout over the chart at (x, y) in chart units.
QString pointerReadout(double x, double y);

// The date of a date-time value in the user's date order ("MM/DD/YYYY" or "DD/MM/YYYY").
QString formatDate(double t, const QString &dateFormat);
// "HH:nn" and "HH:nn:SS" of a date-time value.
QString formatHourMinute(double t);

} // namespace TrackingSteps
