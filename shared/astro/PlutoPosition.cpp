/*
 * Evaluates Pluto's series: three angles linear in t are mixed by each term's integer multipliers
 * into one argument, whose sine and cosine correct longitude, latitude and radius together.
 */
#include "astro/PlutoSeries.h"

#include <cmath>

namespace PlutoSeries {

void heliocentric(double t, double &lonDeg, double &latDeg, double &radiusAu)
{
    constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
    const Constants &c = kConstants;
    const double j = c.J0 + c.J_rate * t;
    const double s = c.S0 + c.S_rate * t;
    const double p = c.P0 + c.P_rate * t;
    double lon = c.lon0 + c.lon_rate * t;
    double lat = c.lat0;
    double rad = c.rad0;
    for (const Term &term : kTerms) {
        const double a = (term.J * j + term.S * s + term.P * p) * kDegToRad;
        const double sinA = std::sin(a);
        const double cosA = std::cos(a);
        lon += term.lon_sin * sinA + term.lon_cos * cosA;
        lat += term.lat_sin * sinA + term.lat_cos * cosA;
        rad += term.rad_sin * sinA + term.rad_cos * cosA;
    }
    // The longitude is not reduced to 0..360: lon_rate * t is added unwrapped.
    lonDeg = lon;
    latDeg = lat;
    radiusAu = rad;
}

} // namespace PlutoSeries
