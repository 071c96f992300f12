// The computer clock's zone. The zone is a property of the process, so the
// checks run in a child copy of this executable started under a chosen TZ.
#include "astro/ModuleHorizel.h"

#include "ChildCase.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

bool inChild()
{
    return ChildCase::inChildCase();
}

void expectChildPasses(const char *zone, const char *testName)
{
    ChildCase::expectChildPasses(QStringLiteral("TimeZoneChild.") + QString::fromLatin1(testName),
                                 {{QStringLiteral("TZ"), QString::fromLatin1(zone)}});
}

TEST(TimeZoneChild, NewYork)
{
    if (!inChild())
        GTEST_SKIP() << "runs only as a child of GetTimeZone.*";
    // Standard time: five hours west of UT; daylight time: four.
    EXPECT_EQ(ModuleHorizel::GetTimeZoneAt(utc(2023, 1, 15, 12, 0)), -5.0);
    EXPECT_EQ(ModuleHorizel::GetTimeZoneAt(utc(2023, 7, 15, 12, 0)), -4.0);
    // Either side of the change on 2023-03-12 at 2:00 local (07:00 UT).
    EXPECT_EQ(ModuleHorizel::GetTimeZoneAt(utc(2023, 3, 12, 6, 59)), -5.0);
    EXPECT_EQ(ModuleHorizel::GetTimeZoneAt(utc(2023, 3, 12, 7, 1)), -4.0);
    // A local-time instant is taken as the instant it names.
    EXPECT_EQ(ModuleHorizel::GetTimeZoneAt(QDateTime(QDate(2023, 7, 15), QTime(12, 0))), -4.0);
    const double now = ModuleHorizel::GetTimeZone();
    EXPECT_TRUE(now == -5.0 || now == -4.0) << now;
}

TEST(TimeZoneChild, Kolkata)
{
    if (!inChild())
        GTEST_SKIP() << "runs only as a child of GetTimeZone.*";
    EXPECT_EQ(ModuleHorizel::GetTimeZoneAt(utc(2023, 1, 15, 12, 0)), 5.5);
    EXPECT_EQ(ModuleHorizel::GetTimeZone(), 5.5);
}

TEST(TimeZoneChild, Utc)
{
    if (!inChild())
        GTEST_SKIP() << "runs only as a child of GetTimeZone.*";
    EXPECT_EQ(ModuleHorizel::GetTimeZoneAt(utc(2023, 7, 15, 12, 0)), 0.0);
    EXPECT_EQ(ModuleHorizel::GetTimeZone(), 0.0);
}

TEST(GetTimeZone, NewYorkWinterAndSummer)
{
    expectChildPasses("America/New_York", "NewYork");
}

TEST(GetTimeZone, HalfHourZone)
{
    expectChildPasses("Asia/Kolkata", "Kolkata");
}

TEST(GetTimeZone, Utc)
{
    expectChildPasses("UTC", "Utc");
}

TEST(GetTimeZone, InvalidInstantGivesZero)
{
    EXPECT_EQ(ModuleHorizel::GetTimeZoneAt(QDateTime()), 0.0);
}

} // namespace
