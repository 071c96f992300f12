// Date-time values: days from 1899-12-30 00:00 with the time of day as the
// fraction, in UT unless said otherwise. They are treated as a plain linear
// day count (floor gives the day, the rest the time of day), which is the
// usual form for every date after 1899-12-30.
#pragma once

#include <QDateTime>

namespace DateTimeValue {

// Julian date of date-time value 0 (1899-12-30 00:00).
inline constexpr double kJulianDateOfZero = 2415018.5;

// Calendar parts of a date-time value, rounded to the nearest whole second.
struct Parts
{
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Date-time value of a calendar date and time of day (Gregorian calendar).
double fromParts(int year, int month, int day, int hour = 0, int minute = 0, double second = 0.0);
// Calendar parts, rounded to the nearest second (23:59:59.6 becomes 0:00:00
// of the next day). Allocates nothing.
Parts toParts(double value);

// Whole part (the day) and the seconds of the day, 0..86400 rounded to the
// nearest second; 86400 for the last half second of a day. Allocates nothing.
double dayOf(double value);
int secondsOfDay(double value);

// Conversions to and from QDateTime. fromQDateTime takes the instant (any time
// spec) and gives its UT value; toQDateTime gives a UTC QDateTime, to the
// millisecond. An invalid QDateTime gives 0.
double fromQDateTime(const QDateTime &dateTime);
QDateTime toQDateTime(double value);

// Julian date of a date-time value.
inline double toJulianDate(double value)
{
    return value + kJulianDateOfZero;
}

} // namespace DateTimeValue
