// Our stand-in for the outside astronomy routines the program was built
// around, with their names and calling contracts, computed with ERFA.
//
// All angles are radians. A date `mj` is the day number m = UT date-time value
// - 1.625; each routine turns it back into the exact UT instant (m + 1.625)
// before it computes, so results are for the instant asked. Out arguments are
// pointers the routine writes; any of them may be nullptr when the caller does
// not want that value. Nothing here allocates or does I/O; what depends on the
// instant alone is kept per thread for the last instant asked, which changes no
// result.
#pragma once

namespace AstroLib {

// Offset between a date-time value and the day number these routines take.
inline constexpr double kDayNumberOffset = 1.625;

// Planet `p` (0 Mercury .. 7 Pluto) at day number mj, Mercury to Neptune from
// the VSOP87 theory (libnova), Pluto from its own series, the Earth from ERFA:
//   lpd0  heliocentric ecliptic longitude (rad), equinox of date
//   psi0  heliocentric ecliptic latitude (rad)
//   rp0   distance from the Sun (AU)
//   rho0  distance from the Earth (AU)
//   lam   geocentric ecliptic longitude (rad, 0..2pi), mean ecliptic and
//         equinox of date, corrected for light time (no aberration)
//   bet   geocentric ecliptic latitude (rad)
//   dia   apparent diameter (arcseconds)
//   mag   visual magnitude (approximate)
// An unknown code writes nothing.
void plans(double mj, int p, double *lpd0, double *psi0, double *rp0, double *rho0, double *lam,
           double *bet, double *dia, double *mag);

// Adds annual aberration to an ecliptic position of date, in place. `lsn`
// (the Sun's longitude) is accepted for the contract and not needed: the
// Earth's velocity is computed for mj.
void ab_ecl(double mj, double lsn, double *lam, double *bet);

// Ecliptic (lat, lng) to equatorial (ra 0..2pi, dec), both of the mean equinox
// of date.
void ecl_eq(double mj, double lat, double lng, double *ra, double *dec);

// Adds nutation to a mean RA/Dec of date, giving the true equator and
// equinox of date, in place. RA stays in 0..2pi.
void nut_eq(double mj, double *ra, double *dec);

// Precesses a mean RA/Dec from the equinox of day number mj1 to that of mj2,
// in place. RA stays in 0..2pi.
void precess(double mj1, double mj2, double *ra, double *dec);

// Mean RA/Dec of the equinox of day number mj to galactic (IAU 1958 system on
// J2000): latitude lt, longitude lg 0..2pi.
void eq_gal(double mj, double ra, double dec, double *lt, double *lg);

// Hour angle/declination to altitude/azimuth (azimuth from north through
// east, 0..2pi) at latitude lt.
void hadec_aa(double lt, double ha, double dec, double *alt, double *az);
// Altitude/azimuth to hour angle (0..2pi) and declination at latitude lt.
void aa_hadec(double lt, double alt, double az, double *ha, double *dec);

// Rising and setting of a fixed object at latitude lt, with the horizon
// lowered by dis (rad; 0 for the geometric horizon):
//   lstr, lsts  local sidereal times of rising and setting, in HOURS 0..24
//   azr, azs    azimuths of rising and setting (rad, from north through east)
//   status      0 rises and sets, 1 never rises, -1 never sets (circumpolar),
//               2 no answer (an input that is not a finite number)
// The outputs other than status are written only when status is 0.
void riset(double ra, double dec, double lt, double dis, double *lstr, double *lsts, double *azr,
           double *azs, int *status);

// ---- Time scale -------------------------------------------------------------

// TT - UT in seconds for a decimal year: the polynomials of Espenak and Meeus
// for 1800..2150, the long-term parabola outside. Good to a few seconds
// today, which moves no planet by more than a fraction of an arcsecond.
double deltaT(double year);

// Two-part Julian date (jd1 + jd2) of TT at the UT instant of day number mj.
void ttJulianDate(double mj, double &jd1, double &jd2);

} // namespace AstroLib
