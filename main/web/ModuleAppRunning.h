#pragma once
// Whether another of our programs runs for this user.
namespace ModuleAppRunning {

// True when a control point of this user is running (it holds its single-instance
// marker, see web/ControlPointMarker.h). The main program starts HL_Control_Point_1 for a
// telescope at 127.0.0.1 only when this is false.
bool ControlPointRunning();

} // namespace ModuleAppRunning
