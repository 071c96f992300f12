// Date-time values: days from 1899-12-30 00:00 with the time of day as the
// fraction, in UT unless said otherwise. They are treated as a plain linear
// day count (floor gives the day, the rest the time of day), which is the
// usual form for every date after 1899-12-30.
#pragma once

#include <QDateTime>

namespace DateTimeValue {

// Julian date of date-time value 0 (1899-12-30 00:00).
inline constexpr double kJulianDateOfZero = 2415018.5;

// The date-time values the program handles: 1 January 100 00:00 to 31 December 9999
// 23:59:59. Files and fields that hold a date outside them are damaged; the
// conversions below take a value outside them as the nearest end.
inline constexpr double kMinValue = -657434.0;
inline constexpr double kMaxValue = 2958465.0 + 86399.0 / 86400.0;
// True for a finite value within kMinValue..kMaxValue.
inline bool inHandledRange(double value)
{
    return value >= kMinValue && value <= kMaxValue;
}
// The value brought into kMinValue..kMaxValue; NaN gives 0.
double clampToHandledRange(double value);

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
// of the next day). A value outside the handled range is taken as its nearest end;
// NaN gives the parts of 0. Allocates nothing.
Parts toParts(double value);

// Whole part (the day) and the seconds of the day, 0..86400 rounded to the
// nearest second; 86400 for the last half second of a day. For a value that is
// not finite, dayOf gives the value itself and secondsOfDay 0. Allocates nothing.
double dayOf(double value);
int secondsOfDay(double value);

// Conversions to and from QDateTime. fromQDateTime takes the instant (any time
// spec) and gives its UT value; toQDateTime gives a UTC QDateTime, to the
// millisecond, a value outside the handled range taken as its nearest end. An
// invalid QDateTime, and a value that is NaN, give 0 and an invalid QDateTime.
double fromQDateTime(const QDateTime &dateTime);
QDateTime toQDateTime(double value);

// Julian date of a date-time value.
inline double toJulianDate(double value)
{
    return value + kJulianDateOfZero;
}

} // namespace DateTimeValue
