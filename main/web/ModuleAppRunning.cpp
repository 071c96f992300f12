/*
 * Asks ControlPointMarker, with its default wait of one second.
 */
#include "web/ModuleAppRunning.h"

#include "web/ControlPointMarker.h"

namespace ModuleAppRunning {

bool ControlPointRunning()
{
    return ControlPointMarker::isRunning();
}

} // namespace ModuleAppRunning
