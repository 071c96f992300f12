/*
 * Drives the nested event-loop waits of waitUntil() and waitFor() with real Qt timers and checks
 * which result ends each one: Done, TimedOut, Aborted or GuardGone. Timers started before a wait
 * fire inside it, and their callbacks set the flag, delete the guard or start a further wait. The
 * later tests cover nesting, where an outer wait can return only after the inner one has unwound.
 * activeWaitDepth() must be back at 0 afterwards, since the tests share one thread and one
 * application.
 */
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Platform;

TEST(Wait, ConditionMetByEventsEndsTheWait)
{
    // Timers keep firing during the wait: three ticks make the condition true.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    const WaitResult r = waitUntil([&] { return ticks >= 3; }, 10000);
    EXPECT_EQ(r, WaitResult::Done);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(activeWaitDepth(), 0);
}

TEST(Wait, AlreadyTrueReturnsAtOnceWithoutTimeLimit)
{
    // A limit of 0 or -1 makes no difference here, because the condition is looked at before any
    // time is counted.
    EXPECT_EQ(waitUntil([] { return true; }, 0), WaitResult::Done);
    EXPECT_EQ(waitUntil([] { return true; }, -1), WaitResult::Done);
}

TEST(Wait, DeadlinePasses)
{
    EXPECT_EQ(waitUntil([] { return false; }, 30), WaitResult::TimedOut);
    EXPECT_EQ(waitUntil([] { return false; }, 0), WaitResult::TimedOut);
    // A null condition counts as one that does not come true, so the wait runs to its limit.
    EXPECT_EQ(waitUntil(nullptr, 5), WaitResult::TimedOut);
}

TEST(Wait, AbortFlagSetDuringTheWaitEndsIt)
{
    bool abort = false;
    QTimer::singleShot(5, [&] { abort = true; });
    // The flag is passed by address, so a change made by a timer during the wait is seen. Nothing
    // resets it before the next call.
    EXPECT_EQ(waitUntil([] { return false; }, 10000, &abort), WaitResult::Aborted);
    // a flag already set ends it before any event runs
    EXPECT_EQ(waitUntil([] { return false; }, 10000, &abort), WaitResult::Aborted);
}

TEST(Wait, ConditionMetWinsOverAbort)
{
    bool abort = true;
    // The flag is set from the start, so Done shows that the condition is checked before the flag.
    EXPECT_EQ(waitUntil([] { return true; }, 1000, &abort), WaitResult::Done);
}

TEST(Wait, GuardDestroyedEndsTheWait)
{
    auto *guard = new QObject;
    QTimer::singleShot(5, guard, [guard] { delete guard; });
    EXPECT_EQ(waitUntil([] { return false; }, 10000, nullptr, guard), WaitResult::GuardGone);
}

TEST(Wait, GuardWindowClosedWithDeleteOnCloseEndsTheWait)
{
    auto *window = new QWidget;
    // Closing such a window deletes it through a deferred delete event, so the wait has to deliver
    // that event for the guard to vanish.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QTimer::singleShot(5, window, [window] { window->close(); });
    EXPECT_EQ(waitUntil([] { return false; }, 10000, nullptr, window), WaitResult::GuardGone);
}

TEST(Wait, WaitForRunsEventsForTheTimeGiven)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    // Running out of time is the normal end of waitFor(), hence Done where waitUntil() would say
    // TimedOut.
    EXPECT_EQ(waitFor(40), WaitResult::Done);
    EXPECT_GT(ticks, 0);
    bool abort = false;
    QTimer::singleShot(5, [&] { abort = true; });
    EXPECT_EQ(waitFor(10000, &abort), WaitResult::Aborted);
}

TEST(Wait, NestedWaitRunsToItsEndThenTheOuterOneReturns)
{
    std::vector<std::string> order;
    int depthInside = 0;
    bool innerDone = false;
    QTimer::singleShot(1, [&] {
        // Read before the inner wait begins, so only the outer one counts: 1.
        depthInside = activeWaitDepth();
        QTimer::singleShot(150, [&] { innerDone = true; });
        const WaitResult inner = waitUntil([&] { return innerDone; }, 10000);
        order.push_back(inner == WaitResult::Done ? "inner done" : "inner other");
    });
    // The outer deadline (30 ms) passes while the inner wait still runs.
    const WaitResult outer = waitUntil([] { return false; }, 30);
    order.push_back(outer == WaitResult::TimedOut ? "outer timed out" : "outer other");
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"inner done", "outer timed out"}));
    EXPECT_EQ(activeWaitDepth(), 0);
}

TEST(Wait, OuterConditionIsNotPolledFromInsideAnInnerWait)
{
    bool outerFlag = false;
    int outerChecksDuringInner = 0;
    bool inInner = false;
    QTimer::singleShot(1, [&] {
        inInner = true;
        outerFlag = true; // the outer condition holds now, but the inner wait goes on
        waitFor(30);
        inInner = false;
    });
    const WaitResult r = waitUntil(
        [&] {
            if (inInner)
                ++outerChecksDuringInner;
            return outerFlag;
        },
        10000);
    EXPECT_EQ(r, WaitResult::Done);
    EXPECT_EQ(outerChecksDuringInner, 0);
}

TEST(Wait, RunawayNestingIsRefusedNotAStackOverflow)
{
    int deepest = 0;
    bool refusedSeen = false;
    // Each look at the condition starts another wait with the same condition. At depth 64 the next
    // call is refused with TimedOut and does not call dive, so that level returns true and the
    // others unwind as Done. It is a std::function because a lambda cannot name itself.
    std::function<bool()> dive = [&] {
        deepest = std::max(deepest, activeWaitDepth());
        if (waitUntil(dive, 1000) == WaitResult::TimedOut)
            refusedSeen = true;
        return true;
    };
    EXPECT_EQ(waitUntil(dive, 1000), WaitResult::Done);
    EXPECT_EQ(deepest, 64);
    EXPECT_TRUE(refusedSeen);
    EXPECT_EQ(activeWaitDepth(), 0);
}

TEST(Wait, QuitDuringANestedWaitEndsItAndReachesTheMainLoop)
{
    // Both start as Done so that a callback that did not run fails the checks below.
    WaitResult inner = WaitResult::Done;
    WaitResult after = WaitResult::Done;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(5, [] { QCoreApplication::exit(7); });
        inner = waitUntil([] { return false; }, 60000);
        // A wait begun after the quit does not hold the program up either.
        after = waitUntil([] { return false; }, 60000);
    });
    // If the wait swallowed the quit, this would never return.
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(inner, WaitResult::Aborted);
    EXPECT_EQ(after, WaitResult::Aborted);
    EXPECT_EQ(activeWaitDepth(), 0);
    // Waits work again once the application runs on.
    EXPECT_EQ(waitUntil([] { return true; }, 1000), WaitResult::Done);
}

TEST(Wait, IdleWaitDoesNotSpin)
{
    // With nothing happening, the condition is looked at on the poll and when the queue
    // drains: a few times per poll interval, not thousands of times as a busy loop would.
    int looks = 0;
    EXPECT_EQ(waitUntil(
                  [&] {
                      ++looks;
                      return false;
                  },
                  200, nullptr, nullptr, 10),
              WaitResult::TimedOut);
    // 200 ms at a poll of 10 ms gives about 20 looks, so the bound leaves roughly tenfold room.
    EXPECT_LT(looks, 200) << "looks: " << looks;
}

TEST(Wait, OuterGuardDestroyedDuringAnInnerWaitIsNoticed)
{
    auto *window = new QObject;
    WaitResult inner = WaitResult::TimedOut;
    QTimer::singleShot(1, [&] {
        // The guard goes at about 6 ms while waitFor(40) still runs. The outer wait learns of it
        // only when that ends, and must not touch the deleted object by then.
        QTimer::singleShot(5, window, [window] { delete window; });
        inner = waitFor(40);
    });
    EXPECT_EQ(waitUntil([] { return false; }, 10000, nullptr, window), WaitResult::GuardGone);
    EXPECT_EQ(inner, WaitResult::Done);
}

TEST(Wait, TimerFiredInsideAnInnerWaitStartsAThirdOne)
{
    std::vector<int> depths;
    bool innermostDone = false;
    QTimer::singleShot(1, [&] {
        depths.push_back(activeWaitDepth());
        QTimer::singleShot(1, [&] {
            depths.push_back(activeWaitDepth());
            QTimer::singleShot(5, [&] { innermostDone = true; });
            waitUntil([&] { return innermostDone; }, 10000);
        });
        // One flag ends all three waits; they return innermost first.
        waitUntil([&] { return innermostDone; }, 10000);
    });
    EXPECT_EQ(waitUntil([&] { return innermostDone; }, 10000), WaitResult::Done);
    EXPECT_EQ(depths, (std::vector<int>{1, 2}));
    EXPECT_EQ(activeWaitDepth(), 0);
}
