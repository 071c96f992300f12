/*
 * Checks that a hand-moved clock can replace the one behind Platform::clock(), and that
 * setClock(nullptr) restores the system clock.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Clock, FakeClockStandsStillUntilMovedAndSystemClockComesBack)
{
    const QDateTime pinned(QDate(2024, 3, 20), QTime(3, 6, 0), Qt::UTC);
    FakeClock fake(pinned);
    setClock(&fake);
    EXPECT_EQ(Platform::clock().nowUtc(), pinned);
    EXPECT_EQ(Platform::clock().nowUtc(), pinned);
    fake.advanceSecs(90);
    EXPECT_EQ(Platform::clock().nowUtc(), pinned.addSecs(90));
    // Steps add up: 90 s and 500 ms make 90500 ms after the pinned time.
    fake.advanceMs(500);
    EXPECT_EQ(Platform::clock().nowUtc(), pinned.addMSecs(90500));
    EXPECT_EQ(Platform::clock().nowLocal().toUTC(), pinned.addMSecs(90500));
    setClock(nullptr);
    EXPECT_NE(dynamic_cast<SystemClock *>(&Platform::clock()), nullptr);
}
