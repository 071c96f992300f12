// Periodic terms of the Moon's longitude, latitude and horizontal parallax.
// The tables are generated into MoonSeries.cpp by data/gen_moon_series.py from
// data/moon_series.tsv.
#pragma once

namespace MoonSeries {

// One term: coefficient (degrees) x E^ePower x sin or cos of the argument
// m*M + mp*M' + d*D + f*F, where M is the Sun's mean anomaly, M' the Moon's,
// D the mean elongation and F the argument of latitude. Longitude and
// latitude terms are sines, parallax terms cosines.
struct Term
{
    double coefficient;
    int m, mp, d, f;
    int ePower;
};

inline constexpr int kLongitudeCount = 50;
inline constexpr int kLatitudeCount = 45;
// The first parallax term is the constant 0.950724 (every multiplier 0).
inline constexpr int kParallaxCount = 31;

// The largest multipliers (in size) of M, M', D and F in the tables: the
// evaluation prepares the multiples of each argument up to these.
inline constexpr int kMaxM = 2;
inline constexpr int kMaxMp = 4;
inline constexpr int kMaxD = 4;
inline constexpr int kMaxF = 3;

extern const Term kLongitude[kLongitudeCount];
extern const Term kLatitude[kLatitudeCount];
extern const Term kParallax[kParallaxCount];

} // namespace MoonSeries
