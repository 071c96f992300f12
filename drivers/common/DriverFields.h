#pragma once
// The numbers a driver takes from its host (positions, limits, time-outs, the site) and from
// its device (positions) have the domains the control point also holds them to. A value
// outside its field is refused with error 380 "Invalid property value" and never reaches
// the device: the host is another program, and any program may speak the link.
#include "telescope/AxisFields.h"

#include <QString>

#include <optional>

namespace DriverCommon {
namespace Fields = ::AxisFields;

// The number a device's answer begins with, read as the leading-number reading reads it
// (blanks skipped, "&H" hexadecimal and "&O" octal, anything after the number ignored, so
// "123.4 deg" is 123.4). nullopt when the answer does not begin with a number ("nan",
// "ERROR", "inf", "", "-") or its number is too large for a double ("1e999"): such an
// answer tells no position, and is never taken as 0.
std::optional<double> deviceNumber(const QString &answer);
} // namespace DriverCommon
