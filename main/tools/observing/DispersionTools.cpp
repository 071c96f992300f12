/*
 * Turns a dispersion measure into a delay and back through the same difference of inverse squares,
 * with the frequencies checked before InvSquare divides by them.
 */
#include "observing/DispersionTools.h"

#include <cmath>

namespace modDispersionTools {

namespace {
const QString kFrequencies = QStringLiteral("Frequencies must be > 0 MHz.");
}

double InvSquare(double x)
{
    return 1.0 / (x * x);
}

double DispersionDelaySeconds(double dm, double f1, double f2)
{
    const QString source = QStringLiteral("DispersionDelaySeconds");
    if (dm < 0.0)
        throw DispersionError(5, source, QStringLiteral("DM must be >= 0."));
    if (f1 <= 0.0 || f2 <= 0.0)
        throw DispersionError(5, source, kFrequencies);
    // For dm 10, f1 400 and f2 800 this is 4.6875e-6 * 41488.08, about 0.194 s; swapping the
    // frequencies only flips the sign.
    return (InvSquare(f1) - InvSquare(f2)) * (dm * kDispersionConstant);
}

double DmFromDelayAbs(double delay, double f1, double f2)
{
    const QString source = QStringLiteral("DmFromDelayAbs");
    if (f1 <= 0.0 || f2 <= 0.0)
        throw DispersionError(5, source, kFrequencies);
    const double d = std::fabs(InvSquare(f1) - InvSquare(f2));
    // Equal frequencies give exactly 0 here, which would otherwise be the divisor below.
    if (d == 0.0)
        throw DispersionError(11, source, QStringLiteral("Frequencies must be different."));
    return std::fabs(delay) / (d * kDispersionConstant);
}

} // namespace modDispersionTools
