// The east-west two-element interferometer: fringe spacing and period from the
// baseline and wavelength, the declination of a given period, the period-vs-
// declination curve and the drift-scan response of an adding or phase-switching pair.
#pragma once

#include <QPointF>

#include <vector>

namespace FringeMath {

inline constexpr double kPi = 3.14159265358979;
inline constexpr double kFeetPerMetre = 3.28;
inline constexpr double kSpeedOfLight = 299792458.0; // m/s

// Fringe spacing on the sky in degrees for a baseline and wavelength in metres.
double fringeSpacingDeg(double baselineM, double wavelengthM);
// The shortest fringe period in minutes (a source on the equator): four minutes per
// degree of spacing.
double minimumPeriodMin(double baselineM, double wavelengthM);
// The period in minutes at declination decDeg.
double periodMin(double pMinMin, double decDeg);

// The arccosine of x in radians; x <= -1 gives pi and x >= 1 gives 0.
double SafeArcCos(double x);

// The response of a point source drifting through a Gaussian beam of full width
// hpbwDeg at half power: 1501 samples (hour angle in hours, response) over
// -hmax..+hmax, hmax = hpbwDeg x beamWidths / 30.
std::vector<QPointF> patternSamples(double hpbwDeg, double baselineM, double decDeg, double freqMHz,
                                    bool phaseSwitching, double beamWidths);

} // namespace FringeMath
