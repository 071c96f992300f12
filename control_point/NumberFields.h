#pragma once
// The domains of the numbers the control point takes from outside: the client's words, the
// telescope definition, the driver's values and reports, the task records and files, and
// the operator's boxes. A value outside its field is refused where it enters (with a
// message naming the field and the value) and never stored.
#include "text/CheckedNumber.h"

namespace ControlPoint::Fields {

// An azimuth in degrees: 0..360, and beyond on a rotator that turns past a full circle
// (an azimuth range of up to two turns, starting anywhere within one turn either way).
constexpr NumberField azimuth(QStringView name)
{
    return {name, -360.0, 720.0};
}
// An elevation in degrees; above 90 a position over the zenith, which the limit check
// flips.
constexpr NumberField elevation(QStringView name)
{
    return {name, -90.0, 180.0};
}
// An allowed pointing error or a beam width, degrees.
constexpr NumberField angle(QStringView name)
{
    return {name, 0.0, 360.0};
}
// A site longitude, degrees west positive, either sign.
constexpr NumberField longitude(QStringView name)
{
    return {name, -360.0, 360.0};
}
// A time-out in seconds: up to a day.
constexpr NumberField timeOutSeconds(QStringView name)
{
    return {name, 0.0, 86400.0};
}
// A pause in milliseconds: up to a day.
constexpr NumberField delayMs(QStringView name)
{
    return {name, 0.0, 86400000.0};
}
// The limits of a definition: where the azimuth range starts and how wide it is, where the
// elevation range starts and how high it reaches.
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
} // namespace ControlPoint::Fields
