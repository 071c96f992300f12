#pragma once
// "Yield while waiting": a nested event loop that runs until a condition holds, a
// deadline passes, an abort flag is set or a guarding object (a window) is destroyed.
// Events (timers, sockets, other windows' clocks) keep flowing during the wait.
#include <QObject>

#include <functional>

namespace Platform {

enum class WaitResult { Done, TimedOut, Aborted, GuardGone };

// Polls `done` every `pollMs` and whenever an event arrives. `abortFlag` may be null.
// `guard` may be null; when it is destroyed during the wait the wait ends at once.
WaitResult waitUntil(const std::function<bool()> &done, int timeoutMs,
                     const bool *abortFlag = nullptr, QObject *guard = nullptr, int pollMs = 10);
// Processes events for `ms` milliseconds (or until aborted / the guard is gone).
WaitResult waitFor(int ms, const bool *abortFlag = nullptr, QObject *guard = nullptr);
// How many waits are running nested inside each other right now.
int activeWaitDepth();

} // namespace Platform
