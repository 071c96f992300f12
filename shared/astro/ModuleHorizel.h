// Coordinate conversions, sidereal time, the clock's time zone and the small
// numeric helpers of the astronomy core.
//
// Units everywhere: right ascension, hour angle and sidereal time in hours;
// declination, latitude, altitude and azimuth in degrees; longitude in degrees
// west-positive 0..360 (an east longitude E is 360 - E); azimuth from north
// through east (0 north, 90 east, 180 south, 270 west). Date-time values are
// day counts from 1899-12-30 00:00 UT with the time of day as the fraction
// (see astro/DateTimeValue.h).
//
// Apart from SystemClockTZ and TZBias nothing here keeps state that could
// change a result (ConvertALTAZRADEC keeps, per thread, the sine and cosine of
// the last latitude); nothing allocates or does I/O except FileReadable and
// the time-zone readers, since the conversions, CalcLST and PlanetRADEC run
// inside the map's drawing loops.
#pragma once

#include <QString>

class QDateTime;

namespace ModuleHorizel {

// The conversion factors the routines use as written.
inline constexpr double kDegToRad = 0.017453292519943278;
inline constexpr double kRadToDeg = 57.29577951308238;

// ---- Time-zone bias of the computer's clock --------------------------------

// Zone of the computer's clock in hours east of UT. Set by the settings reader
// and the observer window, or from GetTimeZone() on every clock tick.
extern double SystemClockTZ;
// Days added to the computer clock's local date-time to give UT; equals
// -SystemClockTZ / 24 after UpdateTZBias(). Only touched on the UI thread.
extern double TZBias;

// Sets TZBias from SystemClockTZ.
void UpdateTZBias();

// Hours east of UT of the computer's clock now, daylight saving included.
// 0 when the system has no usable time zone.
double GetTimeZone();
// The same at a given instant. 0 when the system has no usable time zone or
// the instant is invalid.
double GetTimeZoneAt(const QDateTime &instant);

// ---- Sidereal time ----------------------------------------------------------

// Local sidereal time in hours 0..24 for a UT date-time value and a
// west-positive longitude in degrees. The time of day is taken in whole
// seconds, rounded to the nearest second; the last half second of a day counts
// as second 86400 of that day, so the result stays continuous.
void CalcLST(double utDateTime, double longitudeDeg, double &lstHours);
// Convenience form of CalcLST returning the value.
double CalcLST(double utDateTime, double longitudeDeg);

// Date-time on the day of `date` (its whole part) at which the local sidereal
// time equals `lstHours`; never earlier than 0 h of that day.
double TimeOfLST(double lstHours, double date, double longitudeDeg);

// Days until right ascension `raHours` next crosses the meridian, given the
// local sidereal time now: 0 up to one sidereal day (0.9972695677 days).
double TimeToTransit(double lstNowHours, double raHours);

// ---- RA/Dec <-> Alt/Az ------------------------------------------------------

// direction 0: reads ra (h), dec (deg) and writes alt, az (deg).
// direction != 0: reads alt, az and writes ra (0..24 h), dec.
// Nothing else is written. `longitude` is accepted and not used. Never fails:
// at the zenith, at a celestial pole or for an observer at a pole the result is
// finite; an input that is not a finite number leaves every output unchanged.
void ConvertALTAZRADEC(double latitudeDeg, double longitude, double lstHours, double &ra,
                       double &dec, double &alt, double &az, short direction);

// The two halves of ConvertALTAZRADEC's Alt/Az -> RA/Dec, for curves fixed on the local
// sky that are drawn again as the sidereal time moves: AltAzToHourAngle gives the hour
// angle (hours, before it is brought into a day) and the Dec of alt, az (deg) at a
// latitude, and is false, writing nothing, for an input that is not a finite number;
// RAOfHourAngle gives the RA (0..24 h) of that hour angle at a sidereal time. Together
// they give exactly what ConvertALTAZRADEC gives.
bool AltAzToHourAngle(double latitudeDeg, double alt, double az, double &hourAngle,
                      double &dec);
double RAOfHourAngle(double lstHours, double hourAngle);

// Alt/Az (deg) of ra (h), dec (deg) through AstroLib::hadec_aa. The longitude
// and the last argument are accepted and not used.
void HADEC2ALTAZ(double latitudeDeg, double longitude, double lstHours, double raHours,
                 double decDeg, double &altDeg, double &azDeg, double unused = 0.0);

// ---- Galactic <-> equatorial ------------------------------------------------
// The galactic system on the J2000 equator (pole RA 192.85948, Dec 27.12825;
// the north celestial pole at l = 122.93192), the equator the catalogues and
// the map use.

// l, b in degrees -> ra in hours 0..24, dec in degrees.
void GalToRADEC(double lDeg, double bDeg, double &raHours, double &decDeg);
// ra (h), dec (deg) -> l in degrees 0..360, b in degrees. Outputs come first.
void RADECToGal(double &lDeg, double &bDeg, double raHours, double decDeg);

// ---- Planets ----------------------------------------------------------------

// Apparent geocentric RA (hours, not reduced into 0..24) and Dec (degrees),
// equinox and true equator of date, of planet code 0..7 (Mercury..Pluto) at a
// UT date-time value. The code is not checked: callers send only 0..7.
void PlanetRADEC(double utDateTime, int code, double &raHours, double &decDeg);

// ---- Numeric helpers --------------------------------------------------------

// Arcsine in radians; |x| >= 1 gives +-1.570796326794895.
double ArcSin(double x);
// 1.570796327 - ArcSin(x): ArcCos(1) is 2.05e-10, not 0.
double ArcCos(double x);
// Shortest difference of two right ascensions in hours (0..12).
double RADiff(double ra1Hours, double ra2Hours);
// Larger minus smaller.
double AbsDiff(double a, double b);
// Base-10 logarithm. Throws std::domain_error for x <= 0 (or not a number).
double Log10(double x);
// Flux at frequency f from flux s0 at f0 and spectral index alpha:
// s0 * (f / f0) ^ -alpha. Throws std::domain_error unless f / f0 > 0.
double FluxAtFreq(double alpha, double f0, double s0, double f);
// True when the file can be opened for reading; never fails.
bool FileReadable(const QString &path);

} // namespace ModuleHorizel
