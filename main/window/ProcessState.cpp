/*
 * Holds the process-wide record and resets it together with the map's shared state.
 */
#include "window/ProcessState.h"

#include "skymap/MapView.h"

namespace {
ProcessState g_state;
} // namespace

ProcessState &processState()
{
    return g_state;
}

void resetProcessState()
{
    g_state = ProcessState{};
    SkyMap::sharedState().reset();
}
