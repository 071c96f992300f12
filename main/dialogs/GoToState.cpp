/*
 * Holds the process's single go-to set; a reset assigns in place, so references from goToState()
 * stay valid.
 */
#include "dialogs/GoToState.h"

namespace {
GoToValues g_goTo;
} // namespace

GoToValues &goToState()
{
    return g_goTo;
}

void resetGoToState()
{
    g_goTo = GoToValues{};
}
