#include "platform/Wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <optional>

namespace Platform {

namespace {

// Waits nest when a handler that runs inside one wait starts another. Past this depth
// something keeps re-entering itself; refuse rather than grow the stack without end.
constexpr int kMaxWaitDepth = 64;

thread_local int t_depth = 0;

struct DepthGuard
{
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

// Without an event loop to run (no application object) the wait still honours its
// condition, deadline and abort flag; it just cannot deliver events meanwhile.
WaitResult waitWithoutLoop(const std::function<bool()> &done, int timeoutMs, const bool *abortFlag,
                           QObject *guard, int pollMs)
{
    QPointer<QObject> watched(guard);
    const bool guarded = guard != nullptr;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done && done())
            return WaitResult::Done;
        if (abortFlag && *abortFlag)
            return WaitResult::Aborted;
        if (guarded && watched.isNull())
            return WaitResult::GuardGone;
        if (timeoutMs >= 0 && clock.elapsed() >= timeoutMs)
            return WaitResult::TimedOut;
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
}

} // namespace

WaitResult waitUntil(const std::function<bool()> &done, int timeoutMs, const bool *abortFlag,
                     QObject *guard, int pollMs)
{
    if (pollMs < 1)
        pollMs = 1;
    if (t_depth >= kMaxWaitDepth) {
        qWarning("Platform::waitUntil: waits nested %d deep; this one is refused.", t_depth);
        return WaitResult::TimedOut;
    }
    DepthGuard depth;
    const int myDepth = t_depth;

    if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance())
        return waitWithoutLoop(done, timeoutMs, abortFlag, guard, pollMs);

    QPointer<QObject> watched(guard);
    const bool guarded = guard != nullptr;
    QEventLoop loop;
    std::optional<WaitResult> result;
    QElapsedTimer clock;
    clock.start();

    auto finish = [&](WaitResult r) {
        if (!result) {
            result = r;
            // Quitting a loop that does not run yet would only wake the event loop
            // for nothing: a wait ended by its first look returns at once.
            if (loop.isRunning())
                loop.quit();
        }
    };
    // The order says which reason wins when several hold at once: a condition met is
    // never reported as a failure.
    auto check = [&] {
        if (result)
            return;
        if (done && done())
            finish(WaitResult::Done);
        else if (abortFlag && *abortFlag)
            finish(WaitResult::Aborted);
        else if (guarded && watched.isNull())
            finish(WaitResult::GuardGone);
        else if (timeoutMs >= 0 && clock.elapsed() >= timeoutMs)
            finish(WaitResult::TimedOut);
    };

    check();
    if (result)
        return *result;

    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (t_depth == myDepth)
            check();
    });
    poll.start();

    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    if (timeoutMs >= 0) {
        QObject::connect(&deadline, &QTimer::timeout, &loop, check);
        deadline.start(timeoutMs);
    }

    QMetaObject::Connection guardConnection;
    if (guarded) {
        guardConnection = QObject::connect(guard, &QObject::destroyed, &loop,
                                           [&] { finish(WaitResult::GuardGone); });
    }

    // Look again each time the queue has been drained, so a condition set by an event
    // ends the wait at once rather than at the next poll. Only the innermost wait looks:
    // an outer one's condition is not run from inside another wait's handlers.
    QMetaObject::Connection drained = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (t_depth == myDepth)
                check();
        });

    // DeferredDelete events posted during the wait (a window closed with delete-on-close)
    // are handled here too, so a guard window that closes really does go.
    loop.exec(QEventLoop::AllEvents);

    QObject::disconnect(drained);
    if (guardConnection)
        QObject::disconnect(guardConnection);
    if (!result)
        check();
    // Only the application quitting ends the loop without a reason of ours.
    return result.value_or(WaitResult::Aborted);
}

WaitResult waitFor(int ms, const bool *abortFlag, QObject *guard)
{
    const WaitResult r = waitUntil(nullptr, ms < 0 ? 0 : ms, abortFlag, guard);
    return r == WaitResult::TimedOut ? WaitResult::Done : r;
}

int activeWaitDepth()
{
    return t_depth;
}

} // namespace Platform
