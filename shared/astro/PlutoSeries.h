// Periodic series of Pluto's heliocentric position on the J2000 mean ecliptic
// and equinox, valid 1885-2099. The table itself is generated into
// PlutoSeries.cpp by data/gen_pluto_series.py from data/pluto_series.tsv.
#pragma once

namespace PlutoSeries {

// Angles in degrees, rates in degrees per Julian century of TT from J2000,
// radius in AU.
struct Constants
{
    double J0, J_rate;     // Jupiter's mean longitude
    double S0, S_rate;     // Saturn's
    double P0, P_rate;     // Pluto's
    double lon0, lon_rate; // longitude, before the periodic terms
    double lat0;           // latitude, before the periodic terms
    double rad0;           // radius, before the periodic terms
};

// One term: argument a = J*J + S*S + P*P; each of longitude, latitude and
// radius gains sin*sin(a) + cos*cos(a).
struct Term
{
    int J, S, P;
    double lon_sin, lon_cos;
    double lat_sin, lat_cos;
    double rad_sin, rad_cos;
};

inline constexpr int kTermCount = 43;
extern const Constants kConstants;
extern const Term kTerms[kTermCount];

// Heliocentric ecliptic longitude and latitude (degrees) and radius (AU) at
// t Julian centuries of TT from J2000. Allocates nothing.
void heliocentric(double t, double &lonDeg, double &latDeg, double &radiusAu);

} // namespace PlutoSeries
