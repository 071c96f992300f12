#pragma once
// The numbers the control point takes from outside (the client's words, the telescope
// definition, the driver's values and reports, the task records and files, the operator's
// boxes) have the domains the drivers also hold them to.
#include "telescope/AxisFields.h"

namespace ControlPoint {
namespace Fields = ::AxisFields;
} // namespace ControlPoint
