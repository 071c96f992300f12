// Astronomy procedures of the main window that touch none of its state, kept
// as free functions so the helper library and the tests reach them without a
// window. Units as in astro/ModuleHorizel.h.
#pragma once

namespace FormMain {

// Hour angle in hours (not reduced into 0..24) of ra (h), dec (deg) for an
// observer at west-positive longitude lngDeg, latitude latDeg at a UT
// date-time value.
double RADEC2HA(double RAhr, double decDeg, double LNGdeg, double LATdeg, double UTdate);

// Hour angle in hours (as AstroLib::aa_hadec gives it, not reduced) of an
// altitude/azimuth in degrees at latitude LATdeg.
double ALTAZ2HA(double Altdeg, double Azdeg, double LATdeg);

// The geographic point with the object in its zenith: latitude = dec, and a
// west-positive longitude in degrees 0..360.
void GeoSubPoint(double raHours, double decDeg, double utDateTime, double &latitudeDeg,
                 double &longitudeDeg);

// Arccosine in radians with the small offset that keeps it defined at +-1:
// Acos(-1) is 179.99427 deg. Throws std::domain_error for |x| > 1.000000005.
double Acos(double x);

// Angular separation in degrees of (ra1 h, dec1 deg) and (ra2 h, dec2 deg).
double AngSep(double ra1, double dec1, double ra2, double dec2);

// Shortest difference of two right ascensions in hours (0..12).
double MinRAdiff(double rxa, double rxb);

} // namespace FormMain
