#include "window/ProcessState.h"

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
}
