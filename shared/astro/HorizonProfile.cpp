#include "astro/HorizonProfile.h"
#include "text/CheckedNumber.h"

#include <cmath>
#include <limits>

double HorizonProfile::altitudeAt(double azDeg) const
{
    if (!std::isfinite(azDeg))
        return std::numeric_limits<double>::quiet_NaN();
    double az = std::fmod(azDeg, 360.0);
    if (az < 0.0)
        az += 360.0;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    auto index = ToInteger<int>(std::nearbyint(az));
    if (index >= 360 || index < 0)
        index = 0;
    return altitudeDeg[static_cast<std::size_t>(index)];
}
