// Texts of the readouts.
#include "window/ReadoutText.h"

#include <gtest/gtest.h>

using namespace ReadoutText;

// Only the day's fraction counts, and rounding may wrap: 0.9999999 is 86399.99 s, which becomes
// 86400 and shows as midnight.
TEST(WindowReadoutText, TimeOfDayRoundsToTheSecond)
{
    EXPECT_EQ(formatTimeOfDay(0.5), QStringLiteral("12:00:00"));
    EXPECT_EQ(formatTimeOfDay(1.0 / 86400.0 * 3661.4), QStringLiteral("01:01:01"));
    EXPECT_EQ(formatTimeOfDay(0.9999999), QStringLiteral("00:00:00"));
    EXPECT_EQ(formatTimeOfDay(46000.25), QStringLiteral("06:00:00"));
}
