#pragma once
// "Yield while waiting": a nested event loop that runs until a condition holds, a
// deadline passes, an abort flag is set or a guarding object (a window) is destroyed.
// Events (timers, sockets, other windows' clocks) keep flowing during the wait.
#include <QObject>

#include <functional>

namespace Platform {

enum class WaitResult { Done, TimedOut, Aborted, GuardGone };

// Polls `done` every `pollMs` and whenever the pending events have been handled.
// `done` may be empty (then only the other reasons end the wait). `timeoutMs` < 0 waits
// without a deadline. `abortFlag` may be null. `guard` may be null; when it is destroyed
// during the wait (also through deleteLater) the wait ends at once.
// When several reasons hold at once, Done wins over Aborted over GuardGone over TimedOut.
//
// Nesting: a handler that runs during a wait may start another wait. The inner wait runs
// to its own end; the outer one is frozen meanwhile: its condition and abort flag are not
// polled (but for one look when its deadline passes, so that a condition met is never
// reported as a time-out), while its deadline and guard are still noticed. It ends, or
// goes on waiting, right after the inner wait has returned. Waits nested more than 64
// deep are refused (TimedOut at once, with a warning), so a handler that keeps
// re-entering itself cannot exhaust the stack. If the application quits during a wait,
// the wait returns Aborted.
WaitResult waitUntil(const std::function<bool()> &done, int timeoutMs,
                     const bool *abortFlag = nullptr, QObject *guard = nullptr, int pollMs = 10);
// Processes events for `ms` milliseconds: Done when the time has passed, Aborted or
// GuardGone when cut short.
WaitResult waitFor(int ms, const bool *abortFlag = nullptr, QObject *guard = nullptr);
// How many waits are running nested inside each other right now.
int activeWaitDepth();

} // namespace Platform
