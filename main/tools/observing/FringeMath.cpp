/*
 * Works out fringe figures by closed formulas with no shared state: the spacing feeds the shortest
 * period, which periodMin then stretches for a declination, while patternSamples derives its own
 * phase from the delay between the antennas.
 */
#include "observing/FringeMath.h"

#include <cmath>

namespace FringeMath {

double fringeSpacingDeg(double baselineM, double wavelengthM)
{
    return (180.0 / kPi) / (baselineM / wavelengthM);
}

double minimumPeriodMin(double baselineM, double wavelengthM)
{
    return 4.0 * fringeSpacingDeg(baselineM, wavelengthM);
}

double periodMin(double pMinMin, double decDeg)
{
    return pMinMin / std::cos(decDeg * kPi / 180.0);
}

double SafeArcCos(double x)
{
    // The ends are answered first because the quotient below would divide by zero there.
    if (x <= -1.0)
        return kPi;
    if (x >= 1.0)
        return 0.0;
    double q = 1.0 - x * x;
    if (q < 0.0)
        q = 0.0;
    return std::atan(-x / std::sqrt(q)) + 2.0 * std::atan(1.0);
}

std::vector<QPointF> patternSamples(double hpbwDeg, double baselineM, double decDeg, double freqMHz,
                                    bool phaseSwitching, double beamWidths)
{
    // The sky turns 15 degrees an hour, so half the span is divided by 15: a 3 degree beam over 2
    // beamWidths gives 0.2 h either side.
    const double hmax = hpbwDeg * beamWidths / 30.0;
    const double sigma = hpbwDeg / 2.0 / std::sqrt(2.0 * std::log(2.0));
    const double cosDec = std::cos(decDeg * kPi / 180.0);
    std::vector<QPointF> out;
    out.reserve(1501);
    for (int k = 0; k <= 1500; ++k) {
        const double h = k * (2.0 * hmax / 1500.0) - hmax;
        const double ha = kPi / 12.0 * h;
        const double tau = (baselineM / kSpeedOfLight) * cosDec * std::sin(ha);
        const double phi = 2.0 * kPi * freqMHz * 1e6 * tau;
        const double response = phaseSwitching ? std::sin(phi) : std::cos(phi) + 1.0;
        const double beam = std::exp(-(15.0 * h) * (15.0 * h) / (2.0 * sigma * sigma));
        out.emplace_back(h, response * beam);
    }
    return out;
}

} // namespace FringeMath
