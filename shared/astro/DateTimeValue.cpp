/*
 * Converts between calendar dates, QDateTime instants and a day count held in a double. The two
 * civil-date helpers work in whole days from 1970-01-01, and kZeroFromUnixEpoch shifts between
 * that origin and day 0 here. Days are split off with floor, so the time of day runs forward even
 * in negative values: -0.25 is 18:00 on 1899-12-29. toParts and toQDateTime clamp their input
 * first, while fromParts takes its arguments unchecked.
 */
#include "astro/DateTimeValue.h"
#include "text/CheckedNumber.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace DateTimeValue {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, int m, int d)
{
    // Years are counted from March so that the leap day falls last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int &year, int &month, int &day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes out the leap days gathered so far before dividing by 365; the last term keeps the
    // final day of the 400 years, doe 146096, in year 399.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Day number 0 of the date-time values (1899-12-30) counted from 1970-01-01.
constexpr long long kZeroFromUnixEpoch = -25569;

} // namespace

double fromParts(int year, int month, int day, int hour, int minute, double second)
{
    const long long days = daysFromCivil(year, month, day) - kZeroFromUnixEpoch;
    return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double clampToHandledRange(double value)
{
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, kMinValue, kMaxValue);
}

double dayOf(double value)
{
    return std::floor(value);
}

int secondsOfDay(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double seconds = std::round((value - std::floor(value)) * 86400.0);
    return ToInteger<int>(seconds);
}

Parts toParts(double value)
{
    Parts parts;
    if (std::isnan(value))
        return parts;
    value = clampToHandledRange(value);
    long long day = ToInteger<long long>(std::floor(value));
    int seconds = secondsOfDay(value);
    // Rounding can reach 86400, and the carry has to come before civilFromDays so that month and
    // year roll over too.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    civilFromDays(day + kZeroFromUnixEpoch, parts.year, parts.month, parts.day);
    parts.hour = seconds / 3600;
    parts.minute = seconds / 60 % 60;
    parts.second = seconds % 60;
    return parts;
}

double fromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const qint64 ms = dateTime.toMSecsSinceEpoch();
    const qint64 msPerDay = 86400000;
    // Split first so that the day count stays exact for any date.
    qint64 days = ms / msPerDay;
    qint64 rest = ms % msPerDay;
    // Division truncates towards zero, so an instant before 1970 needs a borrow: -1 ms becomes day
    // -1 with 86399999 ms.
    if (rest < 0) {
        rest += msPerDay;
        --days;
    }
    return static_cast<double>(days - kZeroFromUnixEpoch) + static_cast<double>(rest) / msPerDay;
}

QDateTime toQDateTime(double value)
{
    if (std::isnan(value))
        return {};
    value = clampToHandledRange(value);
    const double day = std::floor(value);
    const auto ms = ToInteger<qint64>(std::round((value - day) * 86400000.0));
    // ms may have rounded up to a full 86400000; the sum then lands on the next day without a
    // separate carry.
    const auto days = ToInteger<qint64>(day) + kZeroFromUnixEpoch;
    return QDateTime::fromMSecsSinceEpoch(days * 86400000 + ms, QTimeZone::utc());
}

} // namespace DateTimeValue
