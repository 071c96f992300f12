// Date-time values: day counts from 1899-12-30 with the time as the fraction.
#include "astro/DateTimeValue.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(DateTimeValue, KnownDays)
{
    EXPECT_EQ(DateTimeValue::fromParts(1899, 12, 30), 0.0);
    EXPECT_EQ(DateTimeValue::fromParts(1900, 1, 1), 2.0);
    EXPECT_EQ(DateTimeValue::fromParts(2000, 1, 1), 36526.0);
    EXPECT_EQ(DateTimeValue::fromParts(2000, 1, 1, 12), 36526.5);
    EXPECT_EQ(DateTimeValue::fromParts(2024, 2, 29, 18), 45351.75);
    // Julian days begin at noon, so the .5 of this value disappears: 36526.5 + 2415018.5 =
    // 2451545.0.
    EXPECT_EQ(DateTimeValue::toJulianDate(36526.5), 2451545.0);
}

TEST(DateTimeValue, PartsRoundToTheNearestSecond)
{
    const double v = DateTimeValue::fromParts(2024, 2, 29, 23, 59, 59.4);
    DateTimeValue::Parts p = DateTimeValue::toParts(v);
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 59);
    // 23 * 3600 + 59 * 60 + 59 = 86399; the 0.4 s is rounded off here just as in toParts.
    EXPECT_EQ(DateTimeValue::secondsOfDay(v), 86399);

    // 23:59:59.6 carries into the next day.
    p = DateTimeValue::toParts(DateTimeValue::fromParts(2024, 2, 29, 23, 59, 59.6));
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.hour, 0);
    EXPECT_EQ(p.second, 0);
    // secondsOfDay does not wrap as toParts does: 86399.6 rounds to 86400, a full day, so a caller
    // that divides by 3600 can get hour 24.
    EXPECT_EQ(DateTimeValue::secondsOfDay(DateTimeValue::fromParts(2024, 2, 29, 23, 59, 59.6)),
              86400);
}

TEST(DateTimeValue, QDateTimeRoundTrip)
{
    const QDateTime t(QDate(1987, 10, 19), QTime(13, 45, 7, 250), QTimeZone::utc());
    const double v = DateTimeValue::fromQDateTime(t);
    // The tolerance of 1e-10 day is under 9 microseconds, while the way back on the next line must
    // restore the milliseconds exactly.
    EXPECT_NEAR(v, DateTimeValue::fromParts(1987, 10, 19, 13, 45, 7.25), 1e-10);
    EXPECT_EQ(DateTimeValue::toQDateTime(v), t);

    // Another zone names the same instant.
    const QDateTime zoned(QDate(1987, 10, 19), QTime(15, 45, 7, 250), QTimeZone(7200));
    // 15:45:07.250 two hours (7200 s) east of UTC is 13:45:07.250 UTC, so the conversion has to go
    // by the instant and not by the clock reading.
    EXPECT_NEAR(DateTimeValue::fromQDateTime(zoned), v, 1e-10);

    // Before 1970 and before 1899.
    const QDateTime old(QDate(1850, 3, 1), QTime(6, 0), QTimeZone::utc());
    EXPECT_EQ(DateTimeValue::toQDateTime(DateTimeValue::fromQDateTime(old)), old);
    // An invalid date-time gives 0.0, which is also midnight of 1899-12-30; the number alone
    // cannot tell the two apart.
    EXPECT_EQ(DateTimeValue::fromQDateTime(QDateTime()), 0.0);
}

// Values from damaged files or absurd arithmetic: the split and the conversions give
// defined results (the nearest end of the handled years, or nothing for NaN).
TEST(DateTimeValue, HostileValuesAreClampedNeverOverflow)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        int year;
        int month;
        int day;
    } cases[] = {{1e300, 9999, 12, 31}, {inf, 9999, 12, 31},  {1e15, 9999, 12, 31},
                 {-1e300, 100, 1, 1},   {-inf, 100, 1, 1},    {-1e15, 100, 1, 1},
                 {nan, 1899, 12, 30},   {2958465.9999999, 9999, 12, 31}};
    // The last case lies about 9 ms before the year 10000. Rounding to the nearest second would
    // carry it over, so the limit must still hold after rounding.
    for (const auto &c : cases) {
        const DateTimeValue::Parts p = DateTimeValue::toParts(c.value);
        EXPECT_EQ(p.year, c.year) << c.value;
        EXPECT_EQ(p.month, c.month) << c.value;
        EXPECT_EQ(p.day, c.day) << c.value;
        const QDateTime q = DateTimeValue::toQDateTime(c.value);
        // NaN is where the two conversions part: toParts falls back to the date of day 0,
        // toQDateTime returns an invalid value.
        if (std::isnan(c.value)) {
            EXPECT_FALSE(q.isValid());
        } else {
            ASSERT_TRUE(q.isValid()) << c.value;
            EXPECT_EQ(q.date().year(), c.year) << c.value;
        }
        EXPECT_GE(DateTimeValue::secondsOfDay(c.value), 0);
        EXPECT_LE(DateTimeValue::secondsOfDay(c.value), 86400);
    }
    EXPECT_TRUE(DateTimeValue::inHandledRange(0.0));
    EXPECT_TRUE(DateTimeValue::inHandledRange(DateTimeValue::kMaxValue));
    EXPECT_FALSE(DateTimeValue::inHandledRange(nan));
    EXPECT_FALSE(DateTimeValue::inHandledRange(DateTimeValue::kMinValue - 1));
    EXPECT_EQ(DateTimeValue::fromParts(100, 1, 1), DateTimeValue::kMinValue);
    EXPECT_EQ(DateTimeValue::fromParts(9999, 12, 31, 23, 59, 59), DateTimeValue::kMaxValue);
}

} // namespace
