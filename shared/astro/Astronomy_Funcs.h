// Unit conversions, the sidereal drift rate and the planet codes.
//
// The conversions use pi written as 3.14159265358979, so that values agree
// with those the rest of the program stores and compares.
#pragma once

#include <QString>

namespace Astronomy_Funcs {

double DegToRad(double x);   // x * pi / 180
double RadToDeg(double x);   // x * 180 / pi
double HoursToDeg(double x); // x * 15
double DegToHours(double x); // x / 15
double HoursToRad(double x); // DegToRad(HoursToDeg(x))
double RadToHours(double x); // DegToHours(RadToDeg(x))

// Degrees of hour angle per minute of time that a source at declination
// `decDeg` drifts through a fixed beam: cos(dec) * 0.250684477.
double SiderealDriftRate(double decDeg);

// Planet codes: 0 Mercury .. 7 Pluto (the codes AstroLib::plans takes),
// 10 Sun, 11 Moon; -1 for anything else (a fixed position).
inline constexpr short kNoPlanet = -1;
inline constexpr short kSun = 10;
inline constexpr short kMoon = 11;

// Code of a name in any case, blanks around ignored; -1 when it names no body
// of the table (an empty name included).
short PlanetCodeFromName(const QString &name);
// Display name ("Mercury" .. "Pluto", "Sun", "Moon") or an empty text.
QString PlanetNameFromCode(int code);

} // namespace Astronomy_Funcs
