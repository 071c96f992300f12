#pragma once
// The domains of the numbers that describe a telescope's axes and site, as the control point
// and the drivers both take them from outside: positions, the limits of a definition,
// pointing errors, time-outs and the site. A value outside its field is refused where it
// enters, with a message naming the field and the value, and never stored.
#include "text/CheckedNumber.h"

namespace AxisFields {

// Degrees. An azimuth of a rotator that turns past a full circle (up to two turns from
// anywhere within one turn either way); an elevation, above 90 over the zenith, which the
// limit check flips.
constexpr NumberField azimuth(QStringView name)
{
    return {name, -360.0, 720.0};
}
constexpr NumberField elevation(QStringView name)
{
    return {name, -90.0, 180.0};
}
// Where the azimuth and elevation ranges of a definition start, and how wide and high they
// reach.
constexpr NumberField azimuthStart(QStringView name)
{
    return {name, -360.0, 360.0};
}
constexpr NumberField azimuthRange(QStringView name)
{
    return {name, 0.0, 720.0};
}
constexpr NumberField elevationStart(QStringView name)
{
    return {name, -90.0, 90.0};
}
constexpr NumberField elevationRange(QStringView name)
{
    return {name, 0.0, 180.0};
}
// An allowed pointing error or a beam width, degrees.
constexpr NumberField angle(QStringView name)
{
    return {name, 0.0, 360.0};
}
// A time-out in seconds, up to a day; a pause in milliseconds, up to a day.
constexpr NumberField timeOutSeconds(QStringView name)
{
    return {name, 0.0, 86400.0};
}
constexpr NumberField delayMs(QStringView name)
{
    return {name, 0.0, 86400000.0};
}
// The site: latitude north positive, longitude west positive (either sign).
constexpr NumberField latitude(QStringView name)
{
    return LatitudeField(name);
}
constexpr NumberField longitude(QStringView name)
{
    return {name, -360.0, 360.0};
}

} // namespace AxisFields
