#pragma once
// The control point's own small text helpers. They differ on purpose from the main
// program's routines of the same names (LatLng::FormatLatDMS and friends): the control
// point shows the site as it always has, and reads task times its own way.
#include <QString>

#include <optional>

namespace ControlPoint {

namespace LatLng {

// Latitude in degrees (north positive) as "D:MM:SS.S". The sign rides on the whole
// degrees only (-0.5 gives "0:30:00.0"), and nothing is carried: 10.0166666 gives
// "10:00:60.0". "." is the decimal point.
QString FormatLatitude(double degrees);

// Longitude in degrees (west positive, 0..360) as "D:MM:SS.S": the degrees rounded down,
// seconds that round to 60 carried into the minutes (10.0166666 gives "10:01:00.0"),
// minutes never carried into the degrees (359.99999 gives "359:60:00.0").
QString FormatLongitude(double degrees);

} // namespace LatLng

namespace FileRoutines {

// The text with every character of code 0..31 removed (CR, LF and TAB too), all others
// kept in order.
QString StripControlChars(const QString &text);

// A time of day as a fraction of a day: "hh:mm:ss", "hh:mm", a general colon form
// ("7:5:9" is 7 h 5 min 9 s; "7:30" is 7 h and 30 s), ":30:00" read as "00:30:00", or a
// bare number (1..24 hours; between 0 and 1 a fraction of a day). Colon forms are not
// range-checked. nullopt when the text is none of these (0, 25, -3, empty, letters).
std::optional<double> ParseTimeOfDay(const QString &text);

} // namespace FileRoutines

} // namespace ControlPoint
