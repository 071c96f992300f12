#pragma once
// One step of a longer command (start-up, shut-down, a menu command that goes on
// whatever one step does): a failure is logged and the command's next step runs.
#include <QtGlobal>

#include <exception>

namespace Horizel {

template <typename Fn> void trapped(const char *what, Fn &&fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        qWarning("Main window: %s failed: %s", what, e.what());
    } catch (...) {
        qWarning("Main window: %s failed.", what);
    }
}

} // namespace Horizel
