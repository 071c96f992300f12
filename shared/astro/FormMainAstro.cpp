/*
 * Computes hour angles, the point on Earth beneath an object, and angular separations. RADEC2HA
 * goes through altitude and azimuth and ends in ALTAZ2HA, so both give hour angles in the same
 * form. AngSep relies on Acos to absorb a cosine that rounding has pushed just past 1.
 */
#include "astro/FormMainAstro.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"

#include <cmath>
#include <stdexcept>

namespace FormMain {

double RADEC2HA(double RAhr, double decDeg, double LNGdeg, double LATdeg, double UTdate)
{
    const double lst = ModuleHorizel::CalcLST(UTdate, LNGdeg);
    double ra = RAhr;
    double dec = decDeg;
    double alt = 0.0;
    double az = 0.0;
    ModuleHorizel::ConvertALTAZRADEC(LATdeg, LNGdeg, lst, ra, dec, alt, az, 0);
    return ALTAZ2HA(alt, az, LATdeg);
}

double ALTAZ2HA(double Altdeg, double Azdeg, double LATdeg)
{
    double ha = 0.0;
    double dec = 0.0;
    AstroLib::aa_hadec(Astronomy_Funcs::DegToRad(LATdeg), Astronomy_Funcs::DegToRad(Altdeg),
                       Astronomy_Funcs::DegToRad(Azdeg), &ha, &dec);
    return Astronomy_Funcs::RadToHours(ha);
}

void GeoSubPoint(double raHours, double decDeg, double utDateTime, double &latitudeDeg,
                 double &longitudeDeg)
{
    latitudeDeg = decDeg;
    const double gst = ModuleHorizel::CalcLST(utDateTime, 0.0);
    double lng = gst - raHours;
    // CalcLST gives 0..24, so one addition is enough for an RA in 0..24: sidereal time 2 h and RA
    // 5 h give -3, then 21 h, or 315 degrees west.
    if (lng < 0.0)
        lng += 24.0;
    lng *= 15.0;
    if (lng > 360.0)
        lng -= 360.0;
    longitudeDeg = lng;
}

double Acos(double x)
{
    // Without this case the offset in the radicand would give about 1e-4 rad instead of 0.
    if (x == 1.0)
        return 0.0;
    // The added 1e-8 keeps the root real a hair beyond +-1.
    const double radicand = -x * x + 1.00000001;
    // Negated so that a NaN throws as well.
    if (!(radicand > 0.0))
        throw std::domain_error("arccosine of a number beyond 1");
    return std::atan(-x / std::sqrt(radicand)) + 2.0 * std::atan(1.0);
}

double AngSep(double ra1, double dec1, double ra2, double dec2)
{
    const double d1 = dec1 * ModuleHorizel::kDegToRad;
    const double d2 = dec2 * ModuleHorizel::kDegToRad;
    const double a1 = 15.0 * ra1 * ModuleHorizel::kDegToRad;
    const double a2 = 15.0 * ra2 * ModuleHorizel::kDegToRad;
    // The cosine is even and periodic, so right ascensions on either side of 0 h need no wrapping.
    const double c = std::sin(d1) * std::sin(d2) + std::cos(d2) * std::cos(d1) * std::cos(a1 - a2);
    return Acos(c) * ModuleHorizel::kRadToDeg;
}

double MinRAdiff(double rxa, double rxb)
{
    return ModuleHorizel::RADiff(rxa, rxb);
}

} // namespace FormMain
