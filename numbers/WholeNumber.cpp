#include "numbers/WholeNumber.h"

#include <cmath>

std::optional<long long> NearestWholeNumber(double value, double low, double high)
{
    // The default rounding mode takes halves to the even neighbour.
    const double rounded = std::nearbyint(value);
    // The largest 64-bit value rounds up to 2^63 as a double, which the type does not hold.
    if (!(rounded >= low && rounded <= high && rounded < 9223372036854775808.0))
        return std::nullopt;
    return ToInteger<long long>(rounded);
}
