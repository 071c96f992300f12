#pragma once
// The numbers a driver takes from its host (positions, limits, time-outs, the site) and from
// its device (positions) have the domains the control point also holds them to. A value
// outside its field is refused with error 380 "Invalid property value" and never reaches
// the device: the host is another program, and any program may speak the link.
#include "telescope/AxisFields.h"

namespace DriverCommon {
namespace Fields = ::AxisFields;
} // namespace DriverCommon
