// The Sun and the Moon from short analytic series: apparent RA/Dec of the Sun,
// the Moon's RA/Dec corrected for parallax at the observer's place, and the
// Moon's phase, apparent diameter and distance.
//
// Every series takes UT itself as its time argument (no correction to
// dynamical time). Nutation is applied to both bodies; the Moon is corrected
// for parallax in altitude only; there is no refraction. The module keeps its
// own rounded constants (below) and uses them for every conversion between
// degrees and radians, so results match the values the program has always
// shown. Nothing here allocates or does I/O, and no result depends on earlier
// calls: each thread keeps only the last date's nutation and obliquity, the
// numbers a fresh computation gives.
#pragma once

#include <optional>

namespace ModuleMoon {

// The module's own constants, used as written in place of exact values.
inline constexpr double kDegToRad = 0.01745329252;
inline constexpr double kRadToDeg = 57.29577951;
inline constexpr double kPi = 3.14159265358979;
inline constexpr double kTwoPi = 6.283185308;            // Moon's and Sun's longitudes, Sun's RA
inline constexpr double kTwoPiMoonRA = 2.0 * kPi;        // the Moon's right ascension
inline constexpr double kHalfPiElongation = 1.570796327; // elongation of the Moon
inline constexpr double kEarthRadiusKm = 6378.14;
inline constexpr double kMoonMeanDistanceKm = 384401.0;
inline constexpr double kMoonMeanDiameterDeg = 0.5181;

// x * 0.01745329252, so DegToRad(180) is 3.1415926536, not pi.
inline double DegToRad(double x)
{
    return x * kDegToRad;
}
// x * 57.29577951.
inline double RadToDeg(double x)
{
    return x * kRadToDeg;
}
// atan(x / (sqrt(1 - x*x) + 1e-20)) in radians; +-1 gives +-pi/2. Throws
// std::domain_error for |x| > 1 (or not a number): there is no clamp.
double ArcSin(double x);

// Day number DJ (Julian Day - 2415020) of 0 h UT of a calendar date: Gregorian
// from 1582-10-15 on, Julian up to 1582-10-04. Empty for 1582-10-05..14, the
// days the calendar switch skipped. 1900-01-01 gives 0.5.
std::optional<double> DayNumber(int year, int month, int day);

// Where the Moon's parallax correction is made: the observer's latitude
// (degrees, north positive) and west-positive longitude (degrees 0..360), and
// the local sidereal time to use (hours). When `lstHours` is empty the
// sidereal time is computed from the date (ModuleHorizel::CalcLST); the helper
// library passes the sidereal time its site holds instead.
struct ParallaxSite
{
    double latitudeDeg = 0.0;
    double longitudeDeg = 0.0;
    std::optional<double> lstHours;
};

// Everything one evaluation of the series gives before the Moon's parallax
// correction. Angles in degrees unless said otherwise.
struct SunMoonGeocentric
{
    double dayNumber = 0.0;         // DJ of 0 h UT of the date
    double hoursUT = 0.0;           // UT hours of the date, whole seconds
    double nutationLongitude = 0.0; // delta psi
    double nutationObliquity = 0.0; // delta epsilon
    double obliquity = 0.0;         // true obliquity of the ecliptic
    double moonLongitude = 0.0;     // 0..360, mean equinox of date, no nutation
    double moonLatitude = 0.0;
    double moonParallax = 0.0;   // horizontal parallax
    double sunLongitude = 0.0;   // geometric, 0..360, mean equinox of date
    double moonRA = 0.0;         // hours 0..24, geocentric, with nutation
    double moonDec = 0.0;        // geocentric
    double sunRA = 0.0;          // hours 0..24, apparent
    double sunDec = 0.0;         // apparent
    double moonPhase = 0.0;      // illuminated fraction 0..1 in steps of 0.001
    double moonDiameter = 0.0;   // apparent diameter
    double moonDistanceKm = 0.0; // from the Earth's centre
};

// The series for a UT date-time value. Empty for a date from 1582-10-05 to
// 1582-10-14 and for a value that is not a finite date-time of the years
// 100..9999.
std::optional<SunMoonGeocentric> SunMoonGeocentricPosition(double DateUT);

// For a UT date-time value: the Moon's RA (hours 0..24) and Dec (degrees) as
// seen from `site` (its altitude lowered by the horizontal parallax times the
// cosine of the altitude), the Sun's apparent RA (hours 0..24) and Dec
// (degrees), and, for each optional output given, the Moon's illuminated
// fraction (0..1 in steps of 0.001), apparent diameter (degrees) and distance
// from the Earth's centre (km). An omitted output is not written. For the
// dates SunMoonGeocentricPosition leaves empty nothing is written at all.
void SunMoonPosition(double DateUT, const ParallaxSite &site, double &MoonRA, double &MoonDec,
                     double &SunRA, double &SunDec, double *MoonPhase = nullptr,
                     double *MoonDiameter = nullptr, double *MoonDistance = nullptr);

} // namespace ModuleMoon
